// A constrained Delaunay triangulation of plan points on flat arrays, for the
// common case of a mesh body: distinct points, constraints that meet only at
// their ends. Triangles hold three vertices, three neighbouring half-edges and
// a constrained bit per edge; an infinite vertex closes the hull with "ghost"
// triangles, so the hull needs no case of its own. Exact predicates, and ties
// of four points on one circle broken by the same symbolic perturbation as the
// general triangulation, so both give the same triangles for the same input in
// any insertion order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Model3D {

class PlanTriangulation {
public:
    // Triangulates `n` points read in place: point k's x and y are the two
    // doubles at xy + k * stride (stride counted in doubles). The points must
    // outlive the triangulation. Inserted in the order given (give them in
    // spatial order: each is found by walking from the last). A point at the
    // position of one inserted before it is left out of the triangulation and
    // listed in `same` as (point, vertex) in the order met; without `same`,
    // or when the points do not span an area, false.
    bool Build(const double* xy, std::size_t stride, std::size_t n,
               std::vector<std::pair<std::uint32_t, std::uint32_t>>* same = nullptr);

    // Makes the edge between vertices a and b a constraint. False, with the
    // triangulation unchanged, when the segment passes through another vertex
    // or crosses a constraint; in the first case, with `through` given, that
    // vertex (the first from a) goes there, else kNoVertex.
    static constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;
    bool Constrain(std::uint32_t a, std::uint32_t b, std::uint32_t* through = nullptr);

    // Triangles by slot: 0 .. TriangleCount() - 1, ghosts among them.
    std::size_t TriangleCount() const { return tri_.size() / 3; }
    std::uint32_t Ghost() const { return ghost_; }
    // A triangle with vertex v as a corner (the ghost's is a ghost triangle).
    std::size_t TriangleAt(std::uint32_t v) const { return vtri_[v]; }
    bool IsGhost(std::size_t t) const
    {
        return tri_[3 * t] == ghost_ || tri_[3 * t + 1] == ghost_ || tri_[3 * t + 2] == ghost_;
    }
    // Corner i (counter-clockwise); edge i lies opposite it.
    std::uint32_t Vertex(std::size_t t, int i) const { return tri_[3 * t + i]; }
    // The triangle across edge i.
    std::size_t Neighbor(std::size_t t, int i) const { return adj_[3 * t + i] / 3; }
    bool Constrained(std::size_t t, int i) const { return (flags_[t] >> i & 1) != 0; }
    // A byte per triangle for the caller, carried over when constraints
    // retriangulate a region (all of whose triangles share it) and by flips.
    std::uint8_t& Mark(std::size_t t) { return mark_[t]; }
    std::uint8_t Mark(std::size_t t) const { return mark_[t]; }

    void Clear();

    // An order to insert `n` points in (read as for Build): along a Hilbert
    // curve over their bounding box, so that each point lies near the one
    // before it and the walk to it is short. Points in one cell of the curve
    // keep their given order. The triangles do not depend on the order; only
    // the time does.
    static void SpatialOrder(const double* xy, std::size_t stride, std::size_t n, std::vector<std::uint32_t>& order);

private:
    const double* xy_ = nullptr;
    std::size_t stride_ = 2;
    std::uint32_t ghost_ = 0;
    std::vector<std::uint32_t> tri_;   // 3 per triangle
    std::vector<std::uint32_t> adj_;   // 3 per triangle: the twin half-edge (3 * triangle + edge)
    std::vector<std::uint8_t> flags_;  // constrained bits 0-2, bit 7 while in a cavity
    std::vector<std::uint8_t> mark_;
    std::vector<std::uint32_t> vtri_;  // a triangle at each vertex (the ghost's last)
    std::uint32_t last_ = 0;           // a finite triangle to walk from
    // Scratch reused from one insertion to the next.
    std::vector<std::uint32_t> cavity_, boundary_, stack_;

    double X(std::uint32_t v) const { return xy_[v * stride_]; }
    double Y(std::uint32_t v) const { return xy_[v * stride_ + 1]; }
    int Orient(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;
    int InCircle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const;
    // The rare cases the plain computation cannot decide, out of line.
    [[gnu::noinline]] int OrientExactly(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;
    [[gnu::noinline]] int InCircleExactly(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const;
    bool Between(std::uint32_t a, std::uint32_t p, std::uint32_t b) const;
    [[gnu::always_inline]] bool Conflicts(std::uint32_t t, std::uint32_t p) const;
    bool Insert(std::uint32_t p, std::uint32_t& same);
    bool Locate(std::uint32_t p, std::uint32_t& t, std::uint32_t& same) const;
    void Link(std::uint32_t h, std::uint32_t g)
    {
        adj_[h] = g;
        adj_[g] = h;
    }
    bool Flippable(std::uint32_t h) const;
    void Flip(std::uint32_t h);
    void Legalize();
};

}  // namespace Model3D
