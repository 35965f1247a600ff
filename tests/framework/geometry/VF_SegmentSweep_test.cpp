// The sweep's candidate pairs against every pair compared: on random and on
// degenerate sets (shared ends, T junctions, many lines through one point,
// collinear overlaps, verticals, survey coordinates) every pair the crossing
// test accepts is a candidate, and the kept segments are those of the
// comparison of every pair.
#include "framework/geometry/VF_SegmentSweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

namespace {

using Segs = std::vector<VF_Segment2D>;

bool Crosses(const Segs& s, std::uint32_t i, std::uint32_t j)
{
    API_Coord at;
    return s[i].IntersectNoExt(s[j], at) != 0;
}

std::vector<char> KeptByEveryPair(const Segs& s)
{
    std::vector<char> keep(s.size(), 1);
    for (std::uint32_t i = 0; i < s.size(); ++i)
        if (keep[i])
            for (std::uint32_t j = i + 1; j < s.size(); ++j)
                if (keep[j] && Crosses(s, i, j))
                    keep[j] = 0;
    return keep;
}

void ExpectAgrees(const Segs& s, const std::string& what)
{
    const auto pairs = VF_SegmentSweep::CandidatePairs(s);
    const std::set<VF_SegmentSweep::Pair> found(pairs.begin(), pairs.end());
    EXPECT_EQ(found.size(), pairs.size()) << what << ": a pair handed out twice";
    long missed = 0;
    for (std::uint32_t i = 0; i < s.size(); ++i)
        for (std::uint32_t j = i + 1; j < s.size(); ++j)
            if ((Crosses(s, i, j) || Crosses(s, j, i)) && !found.count({i, j}))
                ++missed;
    EXPECT_EQ(missed, 0) << what;
    const auto kept = VF_SegmentSweep::KeepFirstUncrossed(
        s, [&](std::uint32_t i, std::uint32_t j) { return Crosses(s, i, j); });
    EXPECT_TRUE(kept == KeptByEveryPair(s)) << what;
}

VF_Segment2D Seg(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y2}}; }

TEST(VF_SegmentSweep, RandomSetsAgreeWithComparingEveryPair)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        // Small integer grids make shared ends, T junctions, verticals,
        // collinear overlaps and bundles through one point common.
        const int grid = round % 3 == 0 ? 4 : (round % 3 == 1 ? 12 : 1000);
        const double offset = round % 4 == 3 ? 6.6e6 : 0.0;  // survey coordinates
        std::uniform_int_distribution<int> c(0, grid);
        Segs s;
        const int n = 20 + round * 5;
        for (int k = 0; k < n; ++k) {
            if (round % 5 == 4 && !s.empty() && k % 4 != 0) {  // polylines
                const API_Coord from = s.back().end;
                s.push_back({from, {offset + c(rng), offset + c(rng)}});
            } else {
                s.push_back(Seg(offset + c(rng), offset + c(rng), offset + c(rng), offset + c(rng)));
            }
        }
        ExpectAgrees(s, "round " + std::to_string(round));
    }
}

TEST(VF_SegmentSweep, DegenerateSetsAgreeWithComparingEveryPair)
{
    struct Case {
        const char* what;
        Segs segs;
    };
    Segs star, grid, fan, chain, verticals;
    for (int k = 0; k < 24; ++k) {
        const double a = k * 0.1309;  // lines through (3, 4), and lines ending there
        star.push_back(Seg(3 - 5 * std::cos(a), 4 - 5 * std::sin(a), 3 + 5 * std::cos(a), 4 + 5 * std::sin(a)));
        fan.push_back(Seg(3, 4, 3 + 5 * std::cos(a * 2), 4 + 5 * std::sin(a * 2)));
    }
    fan.insert(fan.end(), star.begin(), star.begin() + 6);
    for (int k = 0; k < 12; ++k) {
        grid.push_back(Seg(0, k, 11, k));
        grid.push_back(Seg(k, 0, k, 11));
        verticals.push_back(Seg(k % 3, k, k % 3, k + 5));
        verticals.push_back(Seg(-1, k + 0.5, 4, k + 0.5));
    }
    for (int k = 0; k < 30; ++k)  // a zigzag folding back over itself
        chain.push_back(Seg(k % 7, (k * 3) % 5, (k + 1) % 7, ((k + 1) * 3) % 5));
    const Case cases[] = {
        {"star", star},
        {"fan", fan},
        {"grid", grid},
        {"verticals", verticals},
        {"chain", chain},
        {"collinear", {Seg(0, 0, 4, 0), Seg(1, 0, 6, 0), Seg(2, 0, 3, 0), Seg(2, -1, 2, 1), Seg(6, 0, 8, 0)}},
        {"T junctions", {Seg(0, 0, 10, 10), Seg(5, 5, 5, 0), Seg(5, 5, 0, 10), Seg(2, 2, 2, 8), Seg(8, 8, 9, 0)}},
        {"no length", {Seg(1, 1, 1, 1), Seg(0, 0, 2, 2), Seg(0, 2, 2, 0)}},
        {"one", {Seg(0, 0, 1, 1)}},
        {"none", {}},
    };
    for (const Case& c : cases)
        ExpectAgrees(c.segs, c.what);
    // Coordinates that are no number or infinite are left out (the crossing
    // test would find such a segment crossing everything): callers refuse
    // them before.
    const auto pairs = VF_SegmentSweep::CandidatePairs(
        {Seg(NAN, 0, 1, 1), Seg(0, 0, 2, 2), Seg(0, 2, INFINITY, 0), Seg(0, 2, 2, 0)});
    EXPECT_EQ(pairs, (std::vector<VF_SegmentSweep::Pair>{{1, 3}}));
}

TEST(VF_SegmentSweep, ParallelLinesAreNeighboursOnly)
{
    // Long diagonal lines side by side: each is compared with the next only,
    // so the candidates grow with the lines, not with their square.
    Segs s;
    for (int k = 0; k < 2000; ++k)
        s.push_back(Seg(k, 0, k + 2000, 2000));
    const auto pairs = VF_SegmentSweep::CandidatePairs(s);
    EXPECT_LE(pairs.size(), 2 * s.size());
    const auto kept = VF_SegmentSweep::KeepFirstUncrossed(s, [&](std::uint32_t i, std::uint32_t j) {
        return Crosses(s, i, j);
    });
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 1), 2000);
}

}  // namespace
