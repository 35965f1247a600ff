/*
 * Checks VF_HPoly, a polygon whose first contour is the outline and whose others are holes, and
 * its exchange with the host's polygon record through VF_Poly2DAC. Contours come in as node lists,
 * where a node of status -1 repeats the first point and ends the contour, or as raw coordinate,
 * end and arc arrays. The first tests cover reading, the relation of two polygons and the
 * centroid; the later ones convert to the record and back and compare areas, arcs and contour
 * counts.
 */
#include "framework/geometry/VF_HPoly.hpp"
#include "host/script/SimHost.hpp"
#include "framework/geometry/VF_Poly2DAC.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>


namespace {


VF_List<VF_CoordLong> Nodes(const std::vector<VF_CoordLong>& v)
{
    VF_List<VF_CoordLong> l;
    for (const VF_CoordLong& n : v)
        l.AddData(n, -1);
    return l;
}

// Builds the outline counter-clockwise and the centred hole clockwise, in a single node list split
// by the -1 nodes. For size 100 and hole 60 the hole starts at (100 - 60) / 2 = 20 and ends at 80;
// a hole of 0 leaves the plain square.
VF_HPoly SquareWithHole(double x0, double y0, double size, double hole)
{
    VF_List<VF_CoordLong> nodes = Nodes({{{x0, y0}, 15}, {{x0 + size, y0}, 15}, {{x0 + size, y0 + size}, 15},
                                         {{x0, y0 + size}, 15}, {{x0, y0}, -1}});
    if (hole > 0) {
        const double a = x0 + (size - hole) / 2, b = y0 + (size - hole) / 2;
        for (VF_CoordLong n : std::vector<VF_CoordLong>{{{a, b}, 15}, {{a, b + hole}, 15}, {{a + hole, b + hole}, 15},
                                                         {{a + hole, b}, 15}, {{a, b}, -1}})
            nodes.AddData(n, -1);
    }
    VF_HPoly p;
    p.Set(nodes, 2);
    return p;
}

// A list without a closing -1 node still yields its contour with all three vertices. An empty list
// yields one contour without vertices, the same as a default polygon, so contour 0 can be used in
// both cases.
TEST(VF_HPoly, NodeListsSplitIntoContoursAtEachEnd)
{
    EXPECT_EQ(SquareWithHole(0, 0, 10, 4).GetCount(), 2);
    VF_List<VF_CoordLong> open = Nodes({{{0, 0}, 15}, {{1, 0}, 15}, {{1, 1}, 15}});
    VF_HPoly p;
    p.Set(open, 2);
    EXPECT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p[0].vertices.GetCount(), 3);
    VF_List<VF_CoordLong> empty;
    p.Set(empty, 0);
    ASSERT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p[0].vertices.GetCount(), 0);
    EXPECT_EQ(VF_HPoly().GetCount(), 1);
}

TEST(VF_HPoly, RawArraysReadEveryContourWithOneOrientation)
{
    // Square outline and a triangular hole, both counter-clockwise, closing coordinates included.
    const API_Coord coords[] = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 2}, {5, 2}, {2, 5}, {2, 2}};
    // The outline takes coordinates 1 to 5 and the hole 6 to 9. The closing coordinate of each is
    // dropped on reading, which leaves four and three vertices.
    const int pends[] = {0, 5, 9};
    const API_PolyArc arcs[] = {{2, 3, 1.0}};
    VF_HPoly p;
    ASSERT_TRUE(p.Set(9, 1, 0, coords, arcs, pends, VF_Poly_Orientation_Clockwise));
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p[0].vertices.GetCount(), 4);
    EXPECT_EQ(p[1].vertices.GetCount(), 3);
    EXPECT_EQ(p[0].arcs.GetCount(), 1);
    EXPECT_GT(p[0].Area(), 0);  // holes are not turned the other way: every contour clockwise
    EXPECT_GT(p[1].Area(), 0);
}

TEST(VF_HPoly, RelationsWithHoles)
{
    // The answers are seen from the polygon the method is called on: -1 apart, 0 crossing, 1 when
    // the other lies in its filled area, 2 when it lies in the other's. Swapping the two therefore
    // exchanges 1 and 2. In the fifth case the other's hole runs from 15 to 85 and so surrounds
    // the 20 to 80 hole; in the last it runs from 30 to 70, and the part from 20 to 30 covers some
    // of the ring's hole.
    const VF_HPoly ring = SquareWithHole(0, 0, 100, 60);  // hole from 20 to 80
    struct Case {
        VF_HPoly other;
        int fromRing, fromOther;
    } cases[] = {
        {SquareWithHole(40, 40, 10, 0), -1, -1},  // inside the hole: apart
        {SquareWithHole(15, 40, 10, 0), 0, 0},    // across the hole's edge
        {SquareWithHole(5, 5, 10, 0), 1, 2},      // in the filled area
        {SquareWithHole(200, 0, 5, 0), -1, -1},
        {SquareWithHole(10, 10, 80, 70), 1, 2},   // a ring inside the ring, its hole around the hole
        {SquareWithHole(10, 10, 80, 40), 0, 0},   // its filled part covers some of the hole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ring.Intersect(c.other, 1e-7), c.fromRing) << c.other[0].vertices[0].x;
        EXPECT_EQ(c.other.Intersect(ring, 1e-7), c.fromOther) << c.other[0].vertices[0].x;
    }
}

// The hole is the left half of the square: (100 * 5 - 50 * 2.5) / 50 = 7.5. Both contours are
// listed in the same direction, so it is the position in the list that makes the second one a
// hole.
TEST(VF_HPoly, CentroidSubtractsHoles)
{
    VF_List<VF_CoordLong> nodes = Nodes({{{0, 0}, 15}, {{10, 0}, 15}, {{10, 10}, 15}, {{0, 10}, 15}, {{0, 0}, -1},
                                         {{0, 0}, 15}, {{5, 0}, 15}, {{5, 10}, 15}, {{0, 10}, 15}, {{0, 0}, -1}});
    VF_HPoly p;
    p.Set(nodes, 2);
    const API_Coord c = p.Centroid();
    EXPECT_DOUBLE_EQ(c.x, 7.5);
    EXPECT_DOUBLE_EQ(c.y, 5);
}

using VF_Poly2DACTest = ::testing::Test;

TEST_F(VF_Poly2DACTest, ContourEndingWithAnArcRepeatsItsFirstVertexOnce)
{
    VF_Poly p;
    p.AddEdge(0, 0, false, 1e-7);
    p.AddEdge(10, 0, false, 1e-7);
    p.AddEdge(10, 10, false, 1e-7);
    // The arc leads back to the start and closes the contour. The record must then count four
    // vertices, three corners and one closing repeat; adding the repeat again after the arc would
    // make five.
    p.AddArcEdge(0, 0, 0.5, true, 1e-7);
    {
        VF_Poly2DAC rec;
        ASSERT_TRUE(rec.Set(p));
        const Geometry::Polygon2DData& d = rec.Data();
        EXPECT_EQ(d.nVertices, 4);
        EXPECT_EQ(d.nArcs, 1);
        EXPECT_EQ(d.nContours, 1);
        EXPECT_EQ((*d.vertices)[4].x, (*d.vertices)[1].x);
        EXPECT_EQ(std::memcmp(*d.vertexData + 8, "    \0\0\0\0", 8), 0);
        VF_Poly2DAC part;
        // Contours are numbered from 1, so 0 and 2 are both out of range for a record with one
        // contour.
        EXPECT_FALSE(rec.GetPoly(0, part));
        EXPECT_FALSE(rec.GetPoly(2, part));
        ASSERT_TRUE(rec.GetPoly(1, part));
        EXPECT_TRUE(part.Equals(rec));
        VF_List<VF_CoordLong> nodes;
        rec.GetCoordLongList(nodes);
        std::vector<long> st;
        for (long i = 0; i < nodes.GetCount(); ++i)
            st.push_back(nodes[i].status);
        EXPECT_EQ(st.front(), 0);
        EXPECT_EQ(st.back(), -1);
        EXPECT_EQ(std::count(st.begin(), st.end(), 1), 1);
        VF_Poly2DAC again;
        ASSERT_TRUE(again.Set(nodes));
        EXPECT_TRUE(again.Equals(rec));
    }
}

TEST_F(VF_Poly2DACTest, RoundTripThroughTheHostRecordKeepsHolesAndArcs)
{
    VF_HPoly p = SquareWithHole(0, 0, 10, 4);
    VF_List<VF_CoordLong> withArc = Nodes({{{0, 0}, 15}, {{10, 0}, 15}, {{15, 5}, 900}, {{20, 5}, 3015},
                                           {{10, 10}, 3015}, {{0, 10}, 15}, {{0, 0}, -1}, {{3, 3}, 15}, {{3, 7}, 15},
                                           {{7, 7}, 15}, {{7, 3}, 15}, {{3, 3}, -1}});
    // Set replaces the two contours that p already had, so the count stays 2.
    p.Set(withArc, 2);
    ASSERT_EQ(p.GetCount(), 2);
    VF_Poly2DAC rec;
    ASSERT_TRUE(rec.Set(p));
    EXPECT_EQ(rec.Data().nContours, 2);
    EXPECT_EQ(rec.Data().nArcs, 1);
    VF_Poly2DAC outline, hole;
    ASSERT_TRUE(rec.GetPoly(1, outline));
    ASSERT_TRUE(rec.GetPoly(2, hole));
    // Taken out alone, every contour is an outline: counter-clockwise.
    EXPECT_FALSE(outline.IsClockwise());
    EXPECT_FALSE(hole.IsClockwise());
    VF_HPoly back;
    ASSERT_TRUE(back.Set(rec, true));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_GT(back[0].Area(), 0);
    EXPECT_GT(back[1].Area(), 0);
    // The areas are compared without sign, since the direction of a contour may change on the way
    // through the record.
    EXPECT_NEAR(std::fabs(back[0].Area()), std::fabs(p[0].Area()), 1e-9);
    EXPECT_EQ(back[0].arcs.GetCount(), 1);
    VF_Polys2DAC many;
    many.AddData(rec, -1);
    many.AddData(rec, -1);
    ASSERT_TRUE(back.Set(many, false));
    // Two records of two contours each are gathered into one polygon of four.
    EXPECT_EQ(back.GetCount(), 4);
}

TEST_F(VF_Poly2DACTest, EqualsIgnoresTheStartingVertex)
{
    VF_Poly2DAC a, b;
    ASSERT_TRUE(a.Set(Nodes({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 10}, 0}, {{0, 0}, -1}})));
    // The same cycle of corners, begun at (10, 10). In the third polygon below one corner is moved
    // from (10, 0) to (10, 1), which has to be noticed.
    ASSERT_TRUE(b.Set(Nodes({{{10, 10}, 0}, {{0, 10}, 0}, {{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, -1}})));
    EXPECT_TRUE(a.Equals(b));
    VF_Poly2DAC c;
    ASSERT_TRUE(c.Set(Nodes({{{10, 10}, 0}, {{0, 10}, 0}, {{0, 0}, 0}, {{10, 1}, 0}, {{10, 10}, -1}})));
    EXPECT_FALSE(a.Equals(c));
    // Degenerate input is refused and leaves nothing behind.
    VF_Poly2DAC bad;
    // Only two different points remain once the closing one is set aside, too few for a polygon.
    EXPECT_FALSE(bad.Set(Nodes({{{0, 0}, 0}, {{1, 0}, 0}, {{0, 0}, -1}})));
    EXPECT_EQ(bad.Data().nVertices, 0);
    (void)std::numbers::pi;
}

}  // namespace
