// The body of a mesh element: a constrained Delaunay triangulation of its
// outline vertices, level lines and level points, closed by vertical skirt
// faces and a bottom polygon. Also the triangulation of planar faces with holes
// that the solid operations need.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/model3d/Body.hpp"

namespace Model3D {

struct MeshNode {
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;  // above the mesh's base
};

// Nodes where the caller keeps them: records `stride` bytes apart, each
// starting with the node's x, y and height as three doubles. A terrain's
// level coordinates are read in place rather than copied node by node.
struct MeshNodeArray {
    const void* first = nullptr;
    std::size_t stride = sizeof(MeshNode);
    std::size_t size = 0;
    MeshNode operator[](std::size_t i) const
    {
        MeshNode n;
        std::memcpy(&n, static_cast<const unsigned char*>(first) + i * stride, sizeof n);
        return n;
    }
};

struct MeshInput {
    // Outline first, then holes; each contour once, without repeating its first node.
    std::vector<std::vector<MeshNode>> contours;
    // Level lines; a line of one node is a level point.
    std::vector<std::vector<MeshNode>> levelLines;
    // More level lines, read in place, after those above: line k holds the
    // nodes from levelEnds[k] up to levelEnds[k + 1] of `levelNodes` (ends
    // beyond the nodes are cut short; a line that ends before it begins is empty).
    MeshNodeArray levelNodes;
    std::span<const std::int32_t> levelEnds;
    double baseZ = 0.0;  // absolute z of height 0 (story elevation + mesh level)
    double skirt = 0.0;  // how far the bottom lies below baseZ
};

struct MeshBuildResult {
    bool ok = false;
    std::string error;               // why nothing was built
    std::vector<std::string> notes;  // merged points with differing heights, points left out
    Body body;
    std::size_t topTriangles = 0;    // the first faces of the body are the top triangles
    bool compact = false;            // built on the compact triangulation (see UseCompactTriangulation)
};

MeshBuildResult BuildMeshBody(const MeshInput& input);

// Mesh bodies are built on a compact triangulation where the input allows it
// (distinct nodes, constraints meeting only at their ends) and on the general
// one otherwise; both give the same body. Off, every build takes the general
// way: for comparing the two.
void UseCompactTriangulation(bool on);

// Triangulates one planar face (outline and holes of `body`) into vertex-index
// triples with the face's orientation. False when the face is degenerate.
bool TriangulateFace(const std::vector<Point3>& vertices, FaceView face,
                     std::vector<std::array<std::uint32_t, 3>>& triangles);

}  // namespace Model3D
