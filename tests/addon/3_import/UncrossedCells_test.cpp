// The grid's kept segments against comparing every pair and against the
// sweep: random sets with shared ends, T junctions, collinear overlaps and
// survey coordinates, a few long lines beside short ones, segments that meet
// nothing, and the grid declining when too many segments are long.
#include "addon/3_import/base/UncrossedCells.hpp"
#include "framework/geometry/VF_SegmentSweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using Segs = std::vector<VF_Segment2D>;

VF_Segment2D Seg(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }

// The later one asks, as the importers do.
bool Crosses(const Segs& s, std::uint32_t i, std::uint32_t j)
{
    API_Coord at;
    return s[j].IntersectNoExt(s[i], at) != 0;
}

// A segment with a coordinate that is not finite meets nothing (the test
// alone would let NaN through).
bool Finite(const VF_Segment2D& g)
{
    return std::isfinite(g.start.x) && std::isfinite(g.start.y) && std::isfinite(g.end.x) && std::isfinite(g.end.y);
}

std::vector<char> KeptByEveryPair(const Segs& s)
{
    std::vector<char> keep(s.size(), 1);
    for (std::uint32_t j = 0; j < s.size(); ++j)
        for (std::uint32_t i = 0; i < j && keep[j]; ++i)
            if (keep[i] && Finite(s[i]) && Finite(s[j]) && Crosses(s, i, j))
                keep[j] = 0;
    return keep;
}

CellWindow WindowOf(const Segs& s, double cell)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& g : s)
        for (const API_Coord& p : {g.start, g.end})
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
    if (x0 > x1)
        return {};
    return {CellIndex::CellOf(x0, cell), CellIndex::CellOf(y0, cell), CellIndex::CellOf(x1, cell),
            CellIndex::CellOf(y1, cell), 4 * s.size() + 4096};
}

// True when the grid took the set; then its answer is checked.
bool ExpectAgrees(const Segs& s, double cell, const std::string& what, const CellWindow* window = nullptr)
{
    const auto crosses = [&](std::uint32_t i, std::uint32_t j) { return Crosses(s, i, j); };
    std::vector<char> keep;
    if (!UncrossedCells::KeepFirstUncrossed(s, cell, window ? *window : WindowOf(s, cell), keep, crosses))
        return false;
    EXPECT_TRUE(keep == KeptByEveryPair(s)) << what;
    EXPECT_TRUE(keep == VF_SegmentSweep::KeepFirstUncrossed(s, crosses)) << what;
    return true;
}

TEST(UncrossedCells, RandomSetsAgreeWithEveryPairAndTheSweep)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        // Small integer grids make shared ends, T junctions, verticals and
        // collinear overlaps common; short steps make survey-like polylines.
        const int grid = round % 3 == 0 ? 6 : (round % 3 == 1 ? 40 : 1000);
        const double offset = round % 4 == 3 ? 6.6e6 : 0.0;
        std::uniform_int_distribution<int> c(0, grid), step(-3, 3);
        Segs s;
        const int n = 30 + round * 6;
        for (int k = 0; k < n; ++k) {
            if (!s.empty() && k % 5 != 0) {
                const API_Coord from = s.back().end;
                s.push_back({from, {from.x + step(rng), from.y + step(rng)}});
            } else {
                const double x = offset + c(rng), y = offset + c(rng);
                s.push_back(Seg(x, y, x + step(rng), y + step(rng)));
            }
        }
        // Cells from far below to far above a segment's length: the long
        // ones held apart, or the grid declining.
        for (const double cell : {0.7, 3.0, 8.0, 50.0}) {
            const bool took = ExpectAgrees(s, cell, "round " + std::to_string(round) + " cell " + std::to_string(cell));
            if (cell >= 8.0)
                EXPECT_TRUE(took) << round;
        }
    }
}

TEST(UncrossedCells, AFewLongLinesAcrossShortOnesAndLinesThatMeetNothing)
{
    Segs s;
    // A frame and two diagonals over a field of short strokes, at survey
    // coordinates; the diagonals come late, after strokes they cross.
    const double x0 = 6.6e6, y0 = 1.2e6;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(0.0, 100.0), d(-1.5, 1.5);
    s.push_back(Seg(x0, y0, x0 + 100, y0));
    s.push_back(Seg(x0 + 100, y0, x0 + 100, y0 + 100));
    for (int k = 0; k < 400; ++k) {
        const double x = x0 + at(rng), y = y0 + at(rng);
        s.push_back(Seg(x, y, x + d(rng), y + d(rng)));
        if (k == 200) {
            s.push_back(Seg(x0, y0, x0 + 100, y0 + 100));
            s.push_back(Seg(x0, y0 + 100, x0 + 100, y0));
        }
    }
    s.push_back(Seg(x0 + 10, y0 + 10, x0 + 10, y0 + 10));  // no length
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.push_back(Seg(nan, y0, x0 + 50, y0 + 50));  // not finite
    s.push_back(Seg(x0 - 1, y0 + 0.5, x0 + 2, y0 - 0.5));  // across the frame's corner
    EXPECT_TRUE(ExpectAgrees(s, 4.0, "frame"));
    std::vector<char> keep;
    ASSERT_TRUE(UncrossedCells::KeepFirstUncrossed(s, 4.0, WindowOf(s, 4.0), keep,
                                                   [&](std::uint32_t i, std::uint32_t j) { return Crosses(s, i, j); }));
    EXPECT_EQ(keep[s.size() - 3], 1);  // meet nothing: kept
    EXPECT_EQ(keep[s.size() - 2], 1);
    EXPECT_EQ(keep.back(), 0);
    // Without a window every cell lies in the hash table: the same answer.
    const CellWindow none{};
    EXPECT_TRUE(ExpectAgrees(s, 4.0, "no window", &none));
}

TEST(UncrossedCells, DeclinesManyLongLinesAndCellsOfNoSize)
{
    Segs s;
    for (int k = 0; k < 40; ++k)
        s.push_back(Seg(k, 0, k + 0.5, 100));
    std::vector<char> keep;
    const auto crosses = [&](std::uint32_t i, std::uint32_t j) { return Crosses(s, i, j); };
    EXPECT_FALSE(UncrossedCells::KeepFirstUncrossed(s, 1.0, WindowOf(s, 1.0), keep, crosses));
    EXPECT_TRUE(keep.empty());
    EXPECT_FALSE(UncrossedCells::KeepFirstUncrossed(s, 0.0, {}, keep, crosses));
    EXPECT_FALSE(UncrossedCells::KeepFirstUncrossed(s, std::numeric_limits<double>::infinity(), {}, keep, crosses));
    EXPECT_TRUE(UncrossedCells::KeepFirstUncrossed(s, 200.0, WindowOf(s, 200.0), keep, crosses));
}

// The long lines counted only once the first of them comes: a field of short
// strokes read first, then as many long lines as the grid takes or one more.
// One more declines with the answer untouched, however far the grid got.
TEST(UncrossedCells, LongLinesThatComeLateAreCountedAllTheSame)
{
    for (const std::size_t longOnes : {UncrossedCells::kMostLong, UncrossedCells::kMostLong + 1}) {
        Segs s;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> at(0.0, 100.0), d(-1.0, 1.0);
        for (int k = 0; k < 300; ++k) {
            const double x = at(rng), y = at(rng);
            s.push_back(Seg(x, y, x + d(rng), y + d(rng)));
        }
        for (std::size_t k = 0; k < longOnes; ++k)
            s.push_back(Seg(0.5 + 6.0 * double(k), -1, 3.5 + 6.0 * double(k), 101));
        s.push_back(Seg(50, 50.2, 50.6, 50.9));  // short ones after them still ask the long ones
        const auto crosses = [&](std::uint32_t i, std::uint32_t j) { return Crosses(s, i, j); };
        std::vector<char> keep(3, 7);
        const bool took = UncrossedCells::KeepFirstUncrossed(s, 4.0, WindowOf(s, 4.0), keep, crosses);
        EXPECT_EQ(took, longOnes <= UncrossedCells::kMostLong) << longOnes;
        if (took)
            EXPECT_TRUE(ExpectAgrees(s, 4.0, "late long lines"));
        else
            EXPECT_EQ(keep, std::vector<char>(3, 7));
    }
}

// The cell of a coordinate is the floor of its quotient, clamped far out:
// at and beside whole cells on both sides of zero, and beyond the clamp.
TEST(UncrossedCells, CellOfIsTheFloorOfTheQuotient)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 2.4, -2.4, 4.8, -4.8, std::nextafter(4.8, 0.0), std::nextafter(-4.8, 0.0),
                             1e-300, -1e-300, 6.6e6, -6.6e6 - 0.3, 9.9e18, -9.9e18, 3.9e18 * 2.4, -3.9e18 * 2.4,
                             1e300, -1e300, inf, -inf};
    for (const double cell : {2.4, 1.0, 0.01}) {
        for (const double v : values) {
            const double expected = std::clamp(std::floor(v / cell), -4e18, 4e18);
            EXPECT_EQ(CellIndex::CellOf(v, cell), static_cast<std::int64_t>(expected)) << v << " / " << cell;
        }
    }
}

}  // namespace
