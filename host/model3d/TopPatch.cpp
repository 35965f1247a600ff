/*
 * Finds the terrain triangles near a plan window and builds a small closed solid from them. A grid
 * index is filled once in the constructor and then answers queries for the faces whose plan boxes
 * meet a window; it reads the corners from the body again each time, so the body must stay alive
 * and unchanged. Such an ascending face list can go to the patch builder, which copies the
 * triangles, hangs walls from their rim and closes the bottom. A separate test tells whether an
 * outline runs round a whole box.
 */
#include "host/model3d/TopPatch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Model3D {

PlanBox TopIndex::BoxOf(std::size_t face) const
{
    // Starts inverted, so the first corner sets all four bounds.
    PlanBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    auto add = [&](std::uint32_t v) {
        const Point3& p = body_.vertices[v];
        b.xMin = std::min(b.xMin, p.x), b.xMax = std::max(b.xMax, p.x);
        b.yMin = std::min(b.yMin, p.y), b.yMax = std::max(b.yMax, p.y);
    };
    // The flat corner list saves the walk through faces and contours. It is empty when the body's
    // leading triangles don't cover all top faces, and the contour is then read instead.
    if (!triangles_.empty()) {
        add(triangles_[3 * face]), add(triangles_[3 * face + 1]), add(triangles_[3 * face + 2]);
        return b;
    }
    for (std::uint32_t v : body_.faces[face].contours[0])
        add(v);
    return b;
}

// Takes the extent of all faces first, because cell size and cell numbers depend on it, then
// counts the entries per cell and fills them in.
TopIndex::TopIndex(const Body& body, std::size_t topFaces)
    : topFaces_(std::min(topFaces, body.faces.size())), body_(body)
{
    if (body.faces.LeadingTriangles().size() >= 3 * topFaces_)
        triangles_ = body.faces.LeadingTriangles().first(3 * topFaces_);
    PlanBox all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::size_t f = 0; f < topFaces_; ++f) {
        const PlanBox b = BoxOf(f);
        all.xMin = std::min(all.xMin, b.xMin), all.xMax = std::max(all.xMax, b.xMax);
        all.yMin = std::min(all.yMin, b.yMin), all.yMax = std::max(all.yMax, b.yMax);
    }
    // Leaves `starts_` empty; Meeting returns early on the same condition and so never reads it.
    if (topFaces_ == 0)
        return;
    // About one triangle per cell.
    const double w = std::max(all.xMax - all.xMin, 1e-9), h = std::max(all.yMax - all.yMin, 1e-9);
    // For example 5000 faces over 100 by 50 give sqrt(5000 / 5000) = 1, hence 101 columns and 51
    // rows. The lower bounds keep a flat or tiny extent from dividing by zero.
    cell_ = std::max(std::sqrt(w * h / static_cast<double>(topFaces_)), 1e-9);
    x0_ = all.xMin, y0_ = all.yMin;
    // The extra column takes the points on the far edge. The cap bounds the memory and keeps cell
    // numbers within 16 bits; what lies past the last column is counted in it.
    nx_ = std::clamp<std::size_t>(static_cast<std::size_t>(w / cell_) + 1, 1, 4096);
    ny_ = std::clamp<std::size_t>(static_cast<std::size_t>(h / cell_) + 1, 1, 4096);
    starts_.assign(nx_ * ny_ + 1, 0);
    // Each face's cells (columns and rows, below 4096 each) found once, then
    // counted and filled from the list: a terrain's index is made whenever
    // its body is read, and its triangles' corners lie all over memory.
    std::vector<std::array<std::uint16_t, 4>> cells(topFaces_);
    for (std::size_t f = 0; f < topFaces_; ++f) {
        const PlanBox b = BoxOf(f);
        const std::array<std::uint16_t, 4> r{
            static_cast<std::uint16_t>(CellX(b.xMin)), static_cast<std::uint16_t>(CellX(b.xMax)),
            static_cast<std::uint16_t>(CellY(b.yMin)), static_cast<std::uint16_t>(CellY(b.yMax))};
        cells[f] = r;
        for (std::size_t j = r[2]; j <= r[3]; ++j)
            for (std::size_t i = r[0]; i <= r[1]; ++i)
                ++starts_[j * nx_ + i + 1];
    }
    // Each count was stored one place on, so the running sum gives each cell's start: counts 2, 0,
    // 1 become 0, 2, 2, 3, and cell c owns the items from `starts_[c]` up to `starts_[c + 1]`.
    for (std::size_t c = 1; c < starts_.size(); ++c)
        starts_[c] += starts_[c - 1];
    items_.resize(starts_.back());
    // A write position per cell, kept apart so that `starts_` survives the filling.
    std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
    for (std::size_t f = 0; f < topFaces_; ++f) {
        const std::array<std::uint16_t, 4>& r = cells[f];
        for (std::size_t j = r[2]; j <= r[3]; ++j)
            for (std::size_t i = r[0]; i <= r[1]; ++i)
                items_[fill[j * nx_ + i]++] = static_cast<std::uint32_t>(f);
    }
}

// Coordinates off the grid go to the nearest edge column. Faces and query boxes pass through the
// same clamping, so a face stays findable even where the grid was capped.
std::size_t TopIndex::CellX(double x) const
{
    const double c = std::floor((x - x0_) / cell_);
    return c <= 0 ? 0 : std::min(static_cast<std::size_t>(c), nx_ - 1);
}

std::size_t TopIndex::CellY(double y) const
{
    const double c = std::floor((y - y0_) / cell_);
    return c <= 0 ? 0 : std::min(static_cast<std::size_t>(c), ny_ - 1);
}

std::vector<std::uint32_t> TopIndex::Meeting(const PlanBox& box) const
{
    std::vector<std::uint32_t> out;
    if (topFaces_ == 0)
        return out;
    const std::size_t i0 = CellX(box.xMin), i1 = CellX(box.xMax), j0 = CellY(box.yMin), j1 = CellY(box.yMax);
    for (std::size_t j = j0; j <= j1; ++j)
        for (std::size_t i = i0; i <= i1; ++i) {
            const std::size_t c = j * nx_ + i;
            for (std::uint32_t k = starts_[c]; k < starts_[c + 1]; ++k) {
                // A shared cell only makes the face a candidate, so its own box is compared as
                // well; touching edges count as meeting.
                const PlanBox b = BoxOf(items_[k]);
                if (b.xMax >= box.xMin && b.xMin <= box.xMax && b.yMax >= box.yMin && b.yMin <= box.yMax)
                    out.push_back(items_[k]);
            }
        }
    // A face that spans several cells was found once in each of them.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// On false the patch may be empty or half built, so its contents are only meaningful after true.
bool PatchBody(const Body& body, const std::vector<std::uint32_t>& triangles, double zBottom, Body& patch)
{
    patch = Body{};
    if (triangles.empty())
        return false;
    // From body vertex to patch vertex, one map per level, so that neighbouring faces share their
    // corners instead of getting copies.
    std::unordered_map<std::uint32_t, std::uint32_t> top, bottom;
    auto topOf = [&](std::uint32_t v) {
        auto [it, added] = top.try_emplace(v, static_cast<std::uint32_t>(patch.vertices.size()));
        if (added)
            patch.vertices.push_back(body.vertices[v]);
        return it->second;
    };
    auto bottomOf = [&](std::uint32_t v) {
        auto [it, added] = bottom.try_emplace(v, static_cast<std::uint32_t>(patch.vertices.size()));
        if (added)
            patch.vertices.push_back({body.vertices[v].x, body.vertices[v].y, zBottom});
        return it->second;
    };
    // The direction matters: 1 to 2 and 2 to 1 give different keys.
    auto key = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; };
    std::unordered_set<std::uint64_t> edges;
    for (std::uint32_t f : triangles) {
        const ContourView c = body.faces[f].contours[0];
        if (c.size() != 3 || body.faces[f].contours.size() != 1)
            return false;
        for (std::size_t i = 0; i < 3; ++i)
            edges.insert(key(c[i], c[(i + 1) % 3]));
    }
    patch.faces.reserve(3 * triangles.size(), 12 * triangles.size());
    for (std::uint32_t f : triangles) {
        const ContourView c = body.faces[f].contours[0];
        patch.faces.AddTriangle(topOf(c[0]), topOf(c[1]), topOf(c[2]));
    }
    // Walls down from the patch's rim, each as the body's skirt quads are built.
    std::unordered_map<std::uint32_t, int> leaving;
    for (std::uint32_t f : triangles) {
        const ContourView c = body.faces[f].contours[0];
        for (std::size_t i = 0; i < 3; ++i) {
            const std::uint32_t a = c[i], b = c[(i + 1) % 3];
            // Neighbours with the same winding run along their common edge in opposite directions,
            // so an edge whose reverse is present lies inside the patch and gets no wall.
            if (edges.count(key(b, a)) != 0)
                continue;
            if (++leaving[a] > 1)
                return false;  // two rims meet at one vertex
            // The wall runs from b to a at the top, against the triangle's a to b, and from a to b
            // below, against the reversed bottom triangle. Each shared edge is thus used once in
            // each direction, which closes the surface.
            const std::uint32_t quad[4] = {bottomOf(a), bottomOf(b), topOf(b), topOf(a)};
            patch.faces.AddContour(ContourView(quad, 4));
            patch.faces.EndFace();
        }
    }
    for (std::uint32_t f : triangles) {
        const ContourView c = body.faces[f].contours[0];
        // The last two corners are swapped so that the face looks down.
        patch.faces.AddTriangle(bottomOf(c[0]), bottomOf(c[2]), bottomOf(c[1]));
    }
    patch.heightField = body.heightField;
    patch.trusted = body.trusted;
    return true;
}

// May answer false for a contour that does frame the box, since edges are judged by their bounding
// boxes: a diagonal from (0,0) to (10,10) rejects a box at x 8 to 9, y 1 to 2, though it misses
// it.
bool ContourFramesBox(const std::vector<Point2>& outline, const PlanBox& box)
{
    const std::size_t n = outline.size();
    if (n < 3)
        return false;
    // A margin well above the rounding of the tests below.
    const double m = 1e-6 * (1 + std::max({std::fabs(box.xMin), std::fabs(box.xMax), std::fabs(box.yMin),
                                           std::fabs(box.yMax)}));
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 &a = outline[i], &b = outline[(i + 1) % n];
        if (std::max(a.x, b.x) >= box.xMin - m && std::min(a.x, b.x) <= box.xMax + m &&
            std::max(a.y, b.y) >= box.yMin - m && std::min(a.y, b.y) <= box.yMax + m)
            return false;
    }
    // No edge near the box: it lies wholly inside or wholly outside.
    const Point2 p{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2 &a = outline[i], &b = outline[j];
        // Counts the edges crossed to the right of the box's centre; an odd count means inside.
        // The strict comparison on both ends counts a corner at the centre's height once and skips
        // level edges, so the division never meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace Model3D
