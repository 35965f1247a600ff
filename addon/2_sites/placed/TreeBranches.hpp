// The branch hierarchy of a procedural tree: every branch's position along
// its parent, its azimuth and elevation, its length and its level, laid out
// as the array parameters of the tree part (row 0 the trunk, then the
// branches depth first), with the box and the height of all branch tips.
// The counts are checked before anything is generated: a level count below 1
// would never reach its last level, and the row count grows as n to the
// power of the level count.
#pragma once

#include "addon/2_sites/placed/TreeFrames.hpp"

#include <cstdint>
#include <functional>
#include <vector>

class VF_Params;

namespace TreeBranches {

// The most rows a tree may have, and the most levels: beyond them the arrays
// no longer fit a part's parameters sensibly.
constexpr long kMaxRows = 4096;
constexpr long kMaxLevels = 32;

// R = 1 + n + n² + … + n^C; false (R untouched) when n or C is below 1, C is
// above kMaxLevels or R would exceed kMaxRows.
bool RowCount(long n, long levels, long& rows);

using Frame = TreeFrames::Frame;

struct Arrays {
    long rows = 0;    // R
    long levels = 0;  // C; the three angle arrays have C + 1 columns
    std::vector<double> position, azimuth, elevation;  // R × (C+1), row by row
    std::vector<double> length, level;                 // R
    double maxHeight = 0;
    double box[2][2] = {{0, 0}, {0, 0}};  // [0] lowest x, y; [1] highest x, y
};

// A uniform draw in [0, 1); the placement uses the C library's rand().
using Draw = std::function<double()>;
double LibraryDraw();

// Generates the arrays for n branches per node, C levels and the opening
// angle (degrees; negative selects the second growth style). False, with
// nothing generated, when the counts are refused by RowCount.
bool Generate(long n, long levels, double angleDegrees, const Draw& draw, Arrays& out);

// Writes the arrays and the counts into a tree part's parameters: the five
// arrays resized, enne_rami, enne_cicli, angolo (radians), max_height and
// XY_box. False when the part lacks an array or a write fails.
bool Write(const Arrays& a, long n, double angleDegrees, VF_Params& params);

}  // namespace TreeBranches
