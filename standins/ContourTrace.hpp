// Contour lines of a triangulated surface, exact on it: the surface is linear
// on each triangle, so a level crosses a triangle in one straight segment
// between two of its edges. Segments that share an edge crossing are joined
// into polylines across the triangles, each segment to at most one before
// and one after it; a polyline that comes back to its start is closed. Each
// triangle is visited once for all the levels it spans, so the work grows
// with the triangles plus the output, not their product, and the memory
// beside the surface with the output alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/types/ApiBase.hpp"

namespace ContourTrace {

// The levels: every multiple of `step` from `first` × step on, `count` of
// them. Multiples of the step make the lines of two surfaces comparable and
// their labels round.
struct Levels {
    double step = 0.0;
    std::int64_t first = 0;
    std::int64_t count = 0;
    double Level(std::int64_t index) const { return static_cast<double>(first + index) * step; }
};

// Levels sets its answer only when the settings describe a drawable set: a
// finite positive step and finite bounds in order; `lowest` == `highest`
// gives the one level there when it is a multiple.
enum class LevelsResult { Ok, BadStep, BadRange, TooMany };
// At most this many levels: far more than a plan can show, and few enough
// that a hostile range cannot make the tracer loop for ever.
constexpr std::int64_t kMaxLevels = 10000;
LevelsResult MakeLevels(double lowest, double highest, double step, Levels& out);

// A triangulated surface: vertices, and three vertex indices per triangle.
// Triangles may come in either orientation; vertical ones (no plan area) are
// skipped.
struct Surface {
    std::vector<API_Coord3D> vertices;
    std::vector<std::uint32_t> triangles;
};

struct Line {
    std::int64_t levelIndex = 0;  // index into the levels
    bool closed = false;          // closed lines do not repeat their first point
    std::vector<API_Coord> points;
};

// Every contour line of the surface at the levels, higher ground on the left
// of each line's direction. Vertices exactly on a level count as above it, so
// a line through a vertex is traced once. At most 2^25 vertices.
std::vector<Line> Trace(const Surface& surface, const Levels& levels);

// Merges vertices with equal coordinates, so that triangles that came as
// separate faces still share their edges.
void Weld(Surface& surface);

}  // namespace ContourTrace
