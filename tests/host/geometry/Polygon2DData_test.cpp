/*
 * Tests the operations on polygon records: orienting, bounding box, copying, arc lookup and the
 * integrity check. Make builds a record in which vertices, contour ends, arcs and user data are
 * handles counted from 1, with slot 0 unused, and in which each contour repeats its first vertex
 * at its end. The user data of a vertex or edge is its own index, so after a reordering it tells
 * where the entry came from. Each test frees its records itself, and the fixture compares the
 * number of live handles to catch leaks.
 */
#include "host/geometry/Polygon2DData.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Hooks.hpp"

namespace {

using Geometry::Int32;

// Builds a record from rings (first vertex not repeated); arcs as {ring,
// edge, sweep}; every vertex's user data is its 1-based index as 8 bytes.
struct ArcSpec {
    // Ring and edge count from 0 here, whereas the record counts from 1; Make converts them.
    int ring;
    int edge;
    double sweep;
};

Geometry::Polygon2DData Make(const std::vector<std::vector<API_Coord>>& rings, const std::vector<ArcSpec>& arcs = {})
{
    Geometry::Polygon2DData p;
    Geometry::InitPolygon2DData(&p, 8, 8, 8);
    Int32 total = 0;
    for (const auto& r : rings)
        total += static_cast<Int32>(r.size()) + 1;
    p.nVertices = total;
    p.vertices = reinterpret_cast<API_Coord**>(BMAllocateHandle((total + 1) * sizeof(API_Coord), ALLCLEAR, 0));
    p.nContours = static_cast<Int32>(rings.size());
    // Entry 0 stays at the 0 that ALLCLEAR leaves, so that contour c can be taken as ends[c - 1] +
    // 1 to ends[c] for the first contour too.
    p.contourEnds = reinterpret_cast<Int32**>(BMAllocateHandle((p.nContours + 1) * sizeof(Int32), ALLCLEAR, 0));
    p.vertexData = BMAllocateHandle((total + 1) * 8, ALLCLEAR, 0);
    p.edgeData = BMAllocateHandle((total + 1) * 8, ALLCLEAR, 0);
    std::vector<Int32> starts;
    Int32 k = 0;
    for (std::size_t c = 0; c < rings.size(); ++c) {
        // A square followed by a triangle takes vertices 1 to 5 and 6 to 9, giving starts 1 and 6
        // and ends 5 and 9.
        starts.push_back(k + 1);
        for (const API_Coord& v : rings[c])
            (*p.vertices)[++k] = v;
        (*p.vertices)[++k] = rings[c][0];
        (*p.contourEnds)[c + 1] = k;
    }
    for (Int32 i = 0; i <= total; ++i) {
        long long id = i;
        std::memcpy(*p.vertexData + i * 8, &id, 8);
        std::memcpy(*p.edgeData + i * 8, &id, 8);
    }
    p.nArcs = static_cast<Int32>(arcs.size());
    p.arcs = reinterpret_cast<Geometry::PolyArcRec**>(
        BMAllocateHandle((p.nArcs + 1) * sizeof(Geometry::PolyArcRec), ALLCLEAR, 0));
    for (std::size_t a = 0; a < arcs.size(); ++a) {
        // Ring 0, edge 1 gives an arc from vertex 2 to 3. The last edge of a ring needs no
        // wrap-around, because its end is the repeated first vertex.
        const Int32 beg = starts[arcs[a].ring] + arcs[a].edge;
        (*p.arcs)[a + 1] = {beg, beg + 1, arcs[a].sweep};
    }
    return p;
}

long long DataAt(GSHandle h, Int32 i)
{
    long long v;
    std::memcpy(&v, *h + i * 8, 8);
    return v;
}

// Shoelace sum over the straight edges, positive for a counter-clockwise contour; arcs are
// ignored. The loop stops before the last vertex because that one only closes the contour.
double SignedArea(const Geometry::Polygon2DData& p, int contour)
{
    const Int32 first = (*p.contourEnds)[contour - 1] + 1, last = (*p.contourEnds)[contour];
    double s = 0;
    for (Int32 i = first; i < last; ++i) {
        const API_Coord a = (*p.vertices)[i], b = (*p.vertices)[i + 1];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

// The count is taken before and after each test, so a record that is not freed fails the test that
// made it.
class Polygon2DDataTest : public ::testing::Test {
protected:
    void SetUp() override { handles_ = HostMemory::LiveHandles(); }
    void TearDown() override { EXPECT_EQ(HostMemory::LiveHandles(), handles_); }
    std::size_t handles_ = 0;
};

TEST_F(Polygon2DDataTest, OrientTurnsOutlineCounterClockwiseAndHolesClockwiseCarryingUserData)
{
    // Outline clockwise, hole counter-clockwise: both must turn.
    auto p = Make({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {4, 2}, {4, 4}}}, {{0, 1, -0.5}});
    ASSERT_EQ(Geometry::OrientPolygon2DData(&p), NoError);
    EXPECT_TRUE(p.status & Geometry::Polygon2DData_Oriented);
    EXPECT_GT(SignedArea(p, 1), 0);
    EXPECT_LT(SignedArea(p, 2), 0);
    // Vertex 2 was (0,10); after reversal of 1..5 it sits at index 4 with its data.
    EXPECT_EQ((*p.vertices)[4].y, 10);
    EXPECT_EQ(DataAt(p.vertexData, 4), 2);
    EXPECT_EQ((*p.vertices)[1].x, 0);
    EXPECT_EQ((*p.vertices)[5].x, 0);
    // The arc on edge 2 -> 3 runs now on edge 3 -> 4, the other way round, with its edge data.
    EXPECT_EQ((*p.arcs)[1].begIndex, 3);
    EXPECT_EQ((*p.arcs)[1].endIndex, 4);
    EXPECT_DOUBLE_EQ((*p.arcs)[1].arcAngle, 0.5);
    // Edge e runs from vertex e to e + 1, so reversing 1..5 moves it to 5 - e, here 2 to 3, while
    // vertex i moves to 6 - i. Edge data therefore shifts differently from vertex data.
    EXPECT_EQ(DataAt(p.edgeData, 3), 2);
    EXPECT_TRUE(Geometry::CheckPolygon2DDataIntegrity(p));
    Geometry::FreePolygon2DData(&p);
}

TEST_F(Polygon2DDataTest, BoundBoxIncludesArcBulges)
{
    // Edge (10,0) -> (10,10) bulging outwards by a half circle reaches x = 15.
    auto p = Make({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {{0, 1, 3.141592653589793}});
    // The chord is 10 long, so the half circle has radius 5 around (10, 5) and reaches 10 + 5 =
    // 15; the vertices alone would give 10.
    ASSERT_EQ(Geometry::GetPolygon2DDataBoundBox(&p), NoError);
    EXPECT_NEAR(p.boundBox.xMax, 15, 1e-9);
    EXPECT_NEAR(p.boundBox.yMax, 10, 1e-9);
    EXPECT_NEAR(p.boundBox.xMin, 0, 1e-9);
    EXPECT_TRUE(p.status & Geometry::Polygon2DData_BoundBoxValid);
    Geometry::FreePolygon2DData(&p);
}

TEST_F(Polygon2DDataTest, CopyIsDeepAndFindArcLooksUpByBeginVertex)
{
    auto p = Make({{{0, 0}, {10, 0}, {10, 10}}}, {{0, 2, 1.0}});
    Geometry::Polygon2DData q;
    Geometry::InitPolygon2DData(&q, 8, 8, 8);
    ASSERT_EQ(Geometry::CopyPolygon2DData(&q, p), NoError);
    (*p.vertices)[1].x = 99;
    EXPECT_EQ((*q.vertices)[1].x, 0);
    // Edge 2 of the triangle starts at vertex 3 and ends at the closing vertex 4; vertex 2 begins
    // only a straight edge.
    ASSERT_NE(Geometry::FindArc(*q.arcs, q.nArcs, 3), nullptr);
    EXPECT_EQ(Geometry::FindArc(*q.arcs, q.nArcs, 3)->arcAngle, 1.0);
    EXPECT_EQ(Geometry::FindArc(*q.arcs, q.nArcs, 2), nullptr);
    Geometry::FreePolygon2DData(&p);
    Geometry::FreePolygon2DData(&q);
}

TEST_F(Polygon2DDataTest, IntegrityRejectsMalformedRecords)
{
    // The indices refer to the record built below: the square holds vertices 1 to 5 and the hole 6
    // to 9. Arc {5, 6} thus joins the end of one contour to the start of the next, and a sweep of
    // 6.3 is just over a full turn of about 6.283.
    struct Case {
        const char* what;
        void (*spoil)(Geometry::Polygon2DData&);
    } cases[] = {
        {"valid", [](Geometry::Polygon2DData&) {}},
        {"not closed", [](Geometry::Polygon2DData& p) { (*p.vertices)[5].x += 1e-6; }},
        {"ends not increasing", [](Geometry::Polygon2DData& p) { (*p.contourEnds)[1] = 0; }},
        {"hole of two distinct vertices", [](Geometry::Polygon2DData& p) { (*p.vertices)[8] = (*p.vertices)[6]; }},
        {"arc across contours", [](Geometry::Polygon2DData& p) { (*p.arcs)[1] = {5, 6, 1.0}; }},
        {"arc end not next", [](Geometry::Polygon2DData& p) { (*p.arcs)[1].endIndex = 4; }},
        {"null sweep", [](Geometry::Polygon2DData& p) { (*p.arcs)[1].arcAngle = 1e-6; }},
        {"full-turn sweep", [](Geometry::Polygon2DData& p) { (*p.arcs)[1].arcAngle = 6.3; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because spoil changes the record in place.
        auto p = Make({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {4, 2}, {4, 4}}}, {{0, 1, 0.5}});
        c.spoil(p);
        EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), std::string(c.what) == "valid") << c.what;
        Geometry::FreePolygon2DData(&p);
    }
    // A two-vertex contour is a circle when both edges are arcs.
    auto circle = Make({{{0, 0}, {2, 0}}}, {{0, 0, 3.14159}, {0, 1, 3.14159}});
    // Vertices 1 and 2 plus the closing 3 make two edges, and both carry a half turn. Without arcs
    // two distinct vertices enclose nothing, which is why the hole in the table above is refused.
    EXPECT_TRUE(Geometry::CheckPolygon2DDataIntegrity(circle));
    Geometry::FreePolygon2DData(&circle);
}

}  // namespace
