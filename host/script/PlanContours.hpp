// The contour lines of a terrain for the plan drawing: where the upward
// faces of its body cross the levels k × interval, at a round interval that
// gives about `perRange` lines over its height range.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/model3d/Body.hpp"

namespace HostPlan {

struct ContourLevel {
    double z = 0;
    bool index = false;  // every fifth level, drawn heavier
    std::vector<std::pair<API_Coord, API_Coord>> pieces;
    std::size_t longest = 0;  // the piece its label sits on
};

struct ContourLines {
    double interval = 0;              // 0: the body has no slope to draw
    std::vector<ContourLevel> levels;  // from low to high, levels without a piece left out
};

// A face is planar, so a level crosses it along one straight line: the
// crossings of its edges, ordered along that line, pair up into the pieces
// inside the face, holes included. Faces seen edge-on, from below or flat
// give none.
ContourLines Contours(const Model3D::Body& body, double perRange);

// A level as it is traced without keeping its pieces.
struct TracedLevel {
    double z = 0;
    bool index = false;
    std::size_t pieces = 0;
    std::pair<API_Coord, API_Coord> longest{};  // the first of the longest pieces
};

// The same levels, each piece handed to `piece(level, a, b)` as it is found
// (faces in the body's order, a face's levels from low to high) rather than
// kept: a large terrain's pieces are hundreds of megabytes. `level` indexes
// `levels`, which holds every level from the lowest to the highest, those
// without a piece too; a level's count and longest piece already count the
// piece handed over. Sets the interval (0: no slope to draw) before the
// first piece, so that a writer of the pieces knows how its levels read.
using PieceSink = std::function<void(std::size_t level, const API_Coord& a, const API_Coord& b)>;
void TraceContours(const Model3D::Body& body, double perRange, std::vector<TracedLevel>& levels, double& interval,
                   const PieceSink& piece);

// 1, 2 or 5 times a power of ten, at most `limit` (1 when the limit is not
// a positive number).
double RoundLength(double limit);

}  // namespace HostPlan
