// The part of a terrain body that a small plan window can reach. A cut that
// keeps only a few small holes of the plan (a probe under the cursor) needs
// the terrain's triangles near those holes, not the whole terrain: the solid
// operations then run on a patch of a few triangles and give the same solid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/model3d/Body.hpp"

namespace Model3D {

struct PlanBox {
    double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;
};

// A uniform grid over the plan boxes of a height-field body's top triangles
// (its first `topFaces` faces, each a single triangle). It reads the body's
// triangles again when asked, so the body must outlive it; it keeps no box of
// its own per triangle (a terrain of millions of them is held once).
class TopIndex {
public:
    TopIndex(const Body& body, std::size_t topFaces);
    // The top triangles whose plan box meets `box` (edges included), ascending.
    std::vector<std::uint32_t> Meeting(const PlanBox& box) const;

private:
    std::size_t topFaces_ = 0;
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> starts_;  // per cell, into items_
    std::vector<std::uint32_t> items_;
    const Body& body_;
    std::span<const std::uint32_t> triangles_;  // the corners of the top faces when they lead the body as triangles
    PlanBox BoxOf(std::size_t face) const;
    std::size_t CellX(double x) const;
    std::size_t CellY(double y) const;
};

// The body's solid over the top triangles `triangles` (the patch): those
// triangles, a vertical wall under each patch edge that no other patch
// triangle shares (as the body's own skirt runs) and, at `zBottom`, each
// triangle again facing down. False when the patch is empty or touches itself
// at a single vertex (it would not be a manifold).
bool PatchBody(const Body& body, const std::vector<std::uint32_t>& triangles, double zBottom, Body& patch);

// True when `box` lies strictly inside the closed contour `outline` and no
// edge of the contour comes near it (a frame around the whole box).
bool ContourFramesBox(const std::vector<Point2>& outline, const PlanBox& box);

}  // namespace Model3D
