/*
 * Checks polygon triangulation first on plain rings, then through the API selector that works on
 * memo handles. A result counts as right when its triangles all turn counter-clockwise and their
 * areas add up to the ring's own area. Bad rings must come back as APIERR_BADPOLY. The plain rings
 * leave out the repeated closing point, while the memo's contour has to carry it.
 */
#include "host/geometry/Triangulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <cstring>

namespace {

// Shoelace sum: positive for a counter-clockwise ring, negative for a clockwise one. The modulo
// joins the last vertex to the first.
double RingArea(const std::vector<API_Coord>& v)
{
    double s = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const API_Coord& a = v[i];
        const API_Coord& b = v[(i + 1) % v.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

double TrianglesArea(const std::vector<API_Coord>& t, bool& allCcw)
{
    double s = 0;
    allCcw = true;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const double a = ((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
        // A zero-area triangle fails this as well as a clockwise one, so slivers without area
        // cannot hide in a correct total.
        allCcw = allCcw && a > 0;
        s += a;
    }
    return s;
}

TEST(Triangulation, RandomStarPolygonsAreCoveredExactly)
{
    // The fixed seed makes each run test the same rings.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    for (int round = 0; round < 100; ++round) {
        // Gives rings of 3 to 42 vertices.
        const int n = 3 + round % 40;
        std::vector<API_Coord> ring;
        // Large survey coordinates: the predicates must still decide ears right.
        for (int i = 0; i < n; ++i) {
            // Angles rise evenly and radii stay between 15 and 50, so the ring goes round its
            // centre once and cannot cross itself.
            const double a = 2 * 3.141592653589793 * i / n, r = radius(rng) * 50;
            ring.push_back({6.5e6 + r * std::cos(a), 5.9e5 + r * std::sin(a)});
        }
        // Odd rounds go in clockwise, yet the triangles must still come out counter-clockwise.
        // This is why the expected area is taken without its sign.
        if (round % 2)
            std::reverse(ring.begin(), ring.end());
        std::vector<API_Coord> tris;
        ASSERT_EQ(HostGeometry::TriangulateSimplePolygon(ring, tris), NoError) << round;
        bool ccw = false;
        EXPECT_NEAR(TrianglesArea(tris, ccw), std::fabs(RingArea(ring)), 1e-6 * std::fabs(RingArea(ring)));
        EXPECT_TRUE(ccw);
        // A simple polygon of n vertices splits into n - 2 triangles of three corners each.
        EXPECT_EQ(tris.size(), 3u * (n - 2));
    }
}

TEST(Triangulation, ConcaveAndCollinearRings)
{
    // A comb with straight vertices along its base.
    const std::vector<API_Coord> comb = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<API_Coord> tris;
    ASSERT_EQ(HostGeometry::TriangulateSimplePolygon(comb, tris), NoError);
    bool ccw = false;
    // The 3 by 3 outline less the 1 by 2 notch: 9 - 2 = 7.
    EXPECT_DOUBLE_EQ(TrianglesArea(tris, ccw), 7.0);
    EXPECT_TRUE(ccw);
}

TEST(Triangulation, RefusesBadRings)
{
    // Area alone would not sort these out: the bow tie's lobes cancel to 0, but the ring with the
    // touching vertex still has an area of 8.
    const std::vector<std::vector<API_Coord>> bad = {
        {{0, 0}, {1, 0}},                                  // two vertices
        {{0, 0}, {1, 0}, {1, 0}, {0, 0}},                  // duplicates only
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},                  // bow tie
        {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}},          // vertex touching an edge
        {{0, 0}, {4, 0}, {2, 0}, {2, 3}},                  // folds back on itself
    };
    for (const auto& ring : bad) {
        std::vector<API_Coord> tris;
        EXPECT_EQ(HostGeometry::TriangulateSimplePolygon(ring, tris), APIERR_BADPOLY);
    }
}

}  // namespace

#include "host/types/ApiElements.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

namespace {

TEST(TriangulationSelector, TripAnswersAHandleOfTrianglesOrBadPoly)
{
    const std::size_t before = HostMemory::LiveHandles();
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Coordinates and contour ends count from 1, so five points take six slots and one contour
    // takes two. Clearing leaves slot 0 of both at zero.
    memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(6 * sizeof(API_Coord), ALLCLEAR, 0));
    memo.pends = reinterpret_cast<std::int32_t**>(BMAllocateHandle(2 * sizeof(std::int32_t), ALLCLEAR, 0));
    const API_Coord square[5] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    for (int i = 0; i < 5; ++i)
        (*memo.coords)[i + 1] = square[i];
    (*memo.pends)[1] = 5;
    API_Coord** tris = nullptr;
    ASSERT_EQ(ACAPI_Goodies('TRIP', &memo, &tris), NoError);
    ASSERT_NE(tris, nullptr);
    // Four distinct corners give two triangles, so six coordinates, with no unused slot in front.
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(tris)), static_cast<GSSize>(6 * sizeof(API_Coord)));
    BMKillHandle(reinterpret_cast<GSHandle>(tris));
    // Not closed: the last coordinate does not repeat the first.
    (*memo.coords)[5] = {0, 1};
    // Cleared so that the check below shows that the refused call handed back no handle.
    tris = nullptr;
    EXPECT_EQ(ACAPI_Goodies('TRIP', &memo, &tris), APIERR_BADPOLY);
    EXPECT_EQ(tris, nullptr);
    // Contour end beyond the coordinates: refused without reading past them.
    (*memo.pends)[1] = 40;
    EXPECT_EQ(ACAPI_Goodies('TRIP', &memo, &tris), APIERR_BADPOLY);
    BMKillHandle(reinterpret_cast<GSHandle>(memo.coords));
    BMKillHandle(reinterpret_cast<GSHandle>(memo.pends));
    // The count returns to its start only if the refused calls, too, left no handle behind.
    EXPECT_EQ(HostMemory::LiveHandles(), before);
    EXPECT_TRUE(HostLog::Violations().empty());
}

}  // namespace
