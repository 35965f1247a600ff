#include "framework/geometry/VF_Poly.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <numbers>
#include <vector>

#include "host/script/SimHost.hpp"
#include "tests/support/CommandOutput.hpp"
#include "tests/support/Oracles.hpp"

namespace {

VF_Poly FromPoints(const std::vector<API_Coord>& pts, bool close = true)
{
    VF_List<API_Coord> list;
    for (const API_Coord& p : pts)
        list.AddData(p, -1);
    VF_Poly poly;
    poly.Set(list, close);
    return poly;
}

std::vector<long> Statuses(const VF_List<VF_CoordLong>& list)
{
    std::vector<long> out;
    for (long i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i].status);
    return out;
}

// Square (0,0) (10,0) (10,10) (0,10), counter-clockwise, its edge 1 bulging
// outwards by a half circle around (10,5).
VF_Poly SquareWithArc()
{
    VF_Poly p;
    p.AddEdge(0, 0, false, 1e-7);
    p.AddEdge(10, 0, false, 1e-7);
    p.AddArcEdge(10, 10, std::numbers::pi, false, 1e-7);
    p.AddEdge(0, 10, false, 1e-7);
    p.AddEdge(0, 0, true, 1e-7);
    return p;
}

TEST(VF_Poly, AreaSignFollowsOrientation)
{
    VF_Poly sq = FromPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(sq.Area(), -1.0);
    EXPECT_FALSE(sq.positiveArea);
    sq.SetOrientation(VF_Poly_Orientation_Clockwise);
    EXPECT_DOUBLE_EQ(sq.Area(), 1.0);
    EXPECT_TRUE(sq.positiveArea);
    const std::vector<API_Coord> expected = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sq.vertices[i].x, expected[i].x);
        EXPECT_EQ(sq.vertices[i].y, expected[i].y);
    }
    // The half-disc counts with its chords, no chord more than 1 mm off.
    const VF_Poly arcSq = SquareWithArc();
    EXPECT_NEAR(arcSq.Area(), -(100 + std::numbers::pi * 25 / 2), 0.001 * std::numbers::pi * 5);
    // Reversing keeps the arc between the same points, the other way round.
    VF_Poly turned = arcSq;
    turned.SetOrientation(VF_Poly_Orientation_Clockwise);
    EXPECT_NEAR(turned.Area(), -arcSq.Area(), 1e-9);
    const VF_Arc* arc = turned.EdgeArc(2);  // now the edge (10,10) -> (10,0)
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Coord(arc->begAng).y, 10, 1e-9);
    // Survey coordinates keep the area exact.
    VF_Poly far = FromPoints({{6.5e6, 5.9e6}, {6.5e6 + 0.1, 5.9e6}, {6.5e6 + 0.1, 5.9e6 + 0.1}, {6.5e6, 5.9e6 + 0.1}});
    EXPECT_NEAR(far.Area(), -0.01, 1e-9);
}

TEST(VF_Poly, ReadingPointsAndAddingEdges)
{
    VF_Poly closed = FromPoints({{0, 0}, {4, 0}, {4, 4}, {0, 0}}, false);
    EXPECT_EQ(closed.vertices.GetCount(), 3);
    EXPECT_EQ(closed.edges.GetCount(), 3);
    VF_Poly open = FromPoints({{0, 0}, {4, 0}, {4, 4}}, false);
    EXPECT_EQ(open.vertices.GetCount(), 3);
    EXPECT_EQ(open.edges.GetCount(), 2);

    VF_Poly p;
    EXPECT_TRUE(p.AddEdge(0, 0, true, 1e-7));
    EXPECT_TRUE(p.AddEdge(1, 0, true, 1e-7));
    EXPECT_FALSE(p.AddEdge(0, 0, true, 1e-7));  // two vertices cannot close
    EXPECT_TRUE(p.AddEdge(1, 0, true, 1e-7));   // same as the last: ignored
    EXPECT_EQ(p.vertices.GetCount(), 2);
    EXPECT_TRUE(p.AddEdge(1, 1, true, 1e-7));
    EXPECT_TRUE(p.AddEdge(0, 0, true, 1e-7));  // closes without a vertex
    EXPECT_EQ(p.vertices.GetCount(), 3);
    EXPECT_EQ(p.edges.GetCount(), 3);
    EXPECT_FALSE(p.AddEdge(5, 5, false, 1e-7));  // closed contours take no more
}

TEST(VF_Poly, NodeListsInTheThreeNotations)
{
    const VF_Poly p = SquareWithArc();
    struct Case {
        int mode;
        std::vector<long> statuses;
    } cases[] = {
        {0, {15, 79, 900, 3015, 15, -1}},
        {1, {0, 0, 2, 0, 0, -1}},
        {2, {15, 15, 900, 3015, 3015, 15, -1}},
        {7, {15, 15, 15, 15}},  // unknown notation: arcs write nothing, no end mark
    };
    for (const Case& c : cases) {
        VF_List<VF_CoordLong> list;
        p.GetCoordLongList(list, c.mode);
        EXPECT_EQ(Statuses(list), c.statuses) << "mode " << c.mode;
        if (c.mode > 2)
            continue;
        // Read back: the same contour with its arc.
        VF_Poly back;
        back.Set(list, c.mode);
        EXPECT_EQ(back.vertices.GetCount(), 4) << c.mode;
        EXPECT_EQ(back.arcs.GetCount(), 1) << c.mode;
        EXPECT_NEAR(back.Area(), p.Area(), 1e-6) << c.mode;
        EXPECT_TRUE(back.IsEqual(p, 1e-7)) << c.mode;
    }
    VF_List<VF_CoordLong> list;
    p.GetCoordLongList(list, 1);
    EXPECT_NEAR(list[2].c.x, 15, 1e-12);  // the arc's middle point
    EXPECT_NEAR(list[2].c.y, 5, 1e-12);
}

TEST(VF_Poly, ContourEndingWithAnArc)
{
    VF_Poly p;
    p.AddEdge(0, 0, false, 1e-7);
    p.AddEdge(10, 0, false, 1e-7);
    p.AddEdge(10, 10, false, 1e-7);
    p.AddArcEdge(0, 0, -0.5, true, 1e-7);  // clockwise closing arc
    VF_List<VF_CoordLong> list;
    p.GetCoordLongList(list, 0);
    EXPECT_EQ(Statuses(list), (std::vector<long>{15, 15, 79, 900, 3015}));
    VF_Poly back;
    back.Set(list, 0);
    ASSERT_EQ(back.arcs.GetCount(), 1);
    EXPECT_GT(back.arcs[0].Sweep(), 0);  // notation 0 always reads counter-clockwise arcs
    EXPECT_EQ(back.vertices.GetCount(), 3);
    list.Reset();
    p.GetCoordLongList(list, 2);
    EXPECT_EQ(Statuses(list), (std::vector<long>{15, 15, 15, 900, 3015, 3015, -1}));
    back.Set(list, 2);
    EXPECT_EQ(back.vertices.GetCount(), 3);
    EXPECT_TRUE(back.IsEqual(p, 1e-7));
    // Without any -1 the reading runs to the end; the list is not emptied by the writer.
    p.GetCoordLongList(list, 2);
    EXPECT_EQ(list.GetCount(), 14);
}

TEST(VF_Poly, CollinearArcPointInImportedDataGivesAStraightEdge)
{
    VF_List<VF_CoordLong> list;
    for (VF_CoordLong n : std::vector<VF_CoordLong>{{{0, 0}, 0}, {{5, 0}, 2}, {{10, 0}, 0}, {{10, 10}, 0}, {{0, 0}, -1}})
        list.AddData(n, -1);
    VF_Poly p;
    p.Set(list, 1);
    EXPECT_EQ(p.arcs.GetCount(), 0);
    EXPECT_EQ(p.vertices.GetCount(), 3);
    EXPECT_DOUBLE_EQ(p.Area(), -50);
    EXPECT_TRUE(std::isfinite(p.Get2DBox().xMax));
}

TEST(VF_Poly, PointLocationWithEdgesAndVertices)
{
    const VF_Poly sq = FromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        API_Coord p;
        long result;
        long edge;
    } cases[] = {
        {{5, 5}, 1, 0},
        {{15, 5}, -1, 0},
        {{5, 0}, 0, 1},     // on the bottom edge
        {{10, 5}, 0, 2},    // on the right edge
        {{10, 10}, 0, 2},   // on a vertex: its incoming edge
        {{0, 0}, 0, 1},     // first vertex, reported with its outgoing edge
        {{-5, 0}, -1, 0},   // level with the bottom, outside
        {{-5, 10}, -1, 0},  // level with the top, outside
    };
    for (const Case& c : cases) {
        long edge = -7;
        EXPECT_EQ(sq.CoordInside(c.p, edge, 1e-7), c.result) << c.p.x << "," << c.p.y;
        EXPECT_EQ(edge, c.edge) << c.p.x << "," << c.p.y;
    }
    // A point level with a lower vertex of a slanted edge counts no crossing there.
    const VF_Poly diamond = FromPoints({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    long edge = 0;
    EXPECT_EQ(diamond.CoordInside({2, 5}, edge, 1e-7), 1);
    EXPECT_EQ(diamond.CoordInside({-2, 5}, edge, 1e-7), -1);
    VF_List<API_Coord> ring;
    for (API_Coord p : std::vector<API_Coord>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        ring.AddData(p, -1);
    EXPECT_EQ(VF_Poly::CoordInside(ring, {5, 5}, 1e-7), 1);
    EXPECT_EQ(VF_Poly::CoordInside(ring, {0, 5}, 1e-7), 0);
}

TEST(VF_Poly, RelationsOfTwoContours)
{
    const VF_Poly big = FromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const VF_Poly small = FromPoints({{2, 2}, {4, 2}, {4, 4}, {2, 4}});
    const VF_Poly crossing = FromPoints({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    const VF_Poly apart = FromPoints({{30, 30}, {31, 30}, {31, 31}});
    bool touch = true;
    EXPECT_EQ(big.Intersect(small, 1e-7, &touch), 1);
    EXPECT_FALSE(touch);
    EXPECT_EQ(small.Intersect(big, 1e-7, &touch), 2);
    EXPECT_EQ(big.Intersect(crossing, 1e-7, &touch), 0);
    EXPECT_FALSE(touch);
    EXPECT_EQ(big.Intersect(apart, 1e-7, &touch), -1);
    // Squares sharing one edge: touching only, unless a first vertex lies on the other.
    const VF_Poly beside = FromPoints({{20, 0}, {20, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(big.Intersect(beside, 1e-7, &touch), 0);
    EXPECT_TRUE(touch);
    const VF_Poly besideOn = FromPoints({{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    EXPECT_EQ(big.Intersect(besideOn, 1e-7, &touch), 1);
    EXPECT_TRUE(touch);
    EXPECT_EQ(big.Intersect(beside, 1e-7, nullptr), 0);
    // Open contours relate to nothing.
    EXPECT_EQ(big.Intersect(FromPoints({{1, 1}, {2, 2}, {3, 1}}, false), 1e-7, &touch), -1);
}

// At national-grid coordinates a point rounded onto a nearly level edge is
// on it (its rounding, read across a slope of 1:1000, is a thousand times
// larger), and contours a tenth of a millimetre across relate as drawn.
TEST(VF_Poly, PointsAndContoursFarFromTheOriginJudgedAtTheirScale)
{
    const double o = 6.5e6;
    const VF_Poly field = FromPoints({{o, o}, {o + 1000, o + 1}, {o + 1000, o + 500}, {o, o + 500}});
    for (const double f : {0.37, 0.5, 0.61, 0.93}) {
        long edge = 0;
        EXPECT_EQ(field.CoordInside({o + f * 1000, o + f * 1}, edge, 1e-7), 0) << f;
        EXPECT_EQ(edge, 1) << f;
    }
    const double u = 1.0 / 8192;  // about 0.12 mm
    auto square = [&](double x) { return FromPoints({{o + x, o}, {o + x + u, o}, {o + x + u, o + u}, {o + x, o + u}}); };
    bool touch = true;
    EXPECT_EQ(square(0).Intersect(square(u + u / 8), 1e-7, &touch), -1);  // an eighth of its side apart
    EXPECT_FALSE(touch);
    EXPECT_NE(square(0).Intersect(square(u), 1e-7, &touch), -1);  // sharing a side
    EXPECT_TRUE(touch);
}

TEST(VF_Poly, CyclicEquality)
{
    const VF_Poly a = FromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(a.IsEqual(FromPoints({{10, 10}, {0, 10}, {0, 0}, {10, 0}}), 1e-7));  // shifted start
    EXPECT_TRUE(a.IsEqual(FromPoints({{10, 0}, {0, 0}, {0, 10}, {10, 10}}), 1e-7));  // other direction
    EXPECT_FALSE(a.IsEqual(FromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 11}}), 1e-7));
    EXPECT_FALSE(a.IsEqual(FromPoints({{0, 0}, {10, 0}, {0, 10}}), 1e-7));
    // A repeated vertex value must not stop the search early.
    const VF_Poly rep = FromPoints({{0, 0}, {5, 0}, {0, 0}, {0, 5}});
    EXPECT_TRUE(rep.IsEqual(FromPoints({{0, 0}, {0, 5}, {0, 0}, {5, 0}}), 1e-7));
    // Arcs: the same bulge matches, a straight edge never matches an arc.
    const VF_Poly arcs = SquareWithArc();
    VF_Poly turned = arcs;
    turned.SetOrientation(VF_Poly_Orientation_Clockwise);
    EXPECT_TRUE(arcs.IsEqual(turned, 1e-7));
    EXPECT_FALSE(arcs.IsEqual(a, 1e-7));
    VF_Poly other;
    other.AddEdge(0, 0, false, 1e-7);
    other.AddEdge(10, 0, false, 1e-7);
    other.AddArcEdge(10, 10, std::numbers::pi / 2, false, 1e-7);
    other.AddEdge(0, 10, false, 1e-7);
    other.AddEdge(0, 0, true, 1e-7);
    EXPECT_FALSE(arcs.IsEqual(other, 1e-7));
}

TEST(VF_Poly, PointsAlongEdges)
{
    const VF_Poly p = SquareWithArc();
    API_Coord q = p.GetPointOnEdge(1, 4, false);
    EXPECT_DOUBLE_EQ(q.x, 4);
    q = p.GetPointOnEdge(1, 4, true);
    EXPECT_DOUBLE_EQ(q.x, 6);
    q = p.GetPointOnEdge(2, 5 * std::numbers::pi / 2, false);  // a quarter of the half circle
    EXPECT_NEAR(q.x, 15, 1e-9);
    EXPECT_NEAR(q.y, 5, 1e-9);
    q = p.GetPointOnEdge(2, 5 * std::numbers::pi / 4, true);  // from (10,10) backwards
    EXPECT_NEAR(q.x, 10 + 5 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(q.y, 5 + 5 * std::sqrt(0.5), 1e-9);
    q = p.GetPointOnEdge(2, 5 * std::numbers::pi, false);
    EXPECT_DOUBLE_EQ(q.y, 10);
}

TEST(VF_Poly, ArcChordsOnTheGrid)
{
    const VF_Poly p = SquareWithArc();
    VF_Poly chords;
    p.GetPolyWithArcsSegmented(chords, 100.0);  // chord longer than the arc: its end point still comes
    EXPECT_EQ(chords.arcs.GetCount(), 0);
    EXPECT_EQ(chords.vertices.GetCount(), 4);  // the grid (4π) has no point on the arc: only its end
    EXPECT_TRUE(chords.IsClosed());
    p.GetPolyWithArcsSegmented(chords, 4, 0.0);
    EXPECT_EQ(chords.vertices.GetCount(), 4 + 3);  // π/4 grid: 7π/4, 2π, 9π/4
    EXPECT_NEAR(chords.vertices[3].x, 15, 1e-12);
    p.GetPolyWithArcsSegmented(chords, -1, 0.0);
    EXPECT_EQ(chords.vertices.GetCount(), 0);
    p.GetPolyWithArcsSegmented(chords, 0, 0.001);
    // 1 mm sagitta on r = 5: 79 parts asked, the grid gives π/128: 127 inner points.
    EXPECT_EQ(chords.vertices.GetCount(), 4 + 127);
    // Two arcs of one circle share their grid points.
    VF_List<VF_CoordLong> nodes;
    for (VF_CoordLong n : std::vector<VF_CoordLong>{{{1, 0}, 79}, {{0, 0}, 900}, {{-1, 0}, 3079}, {{0, 0}, 900}, {{1, 0}, 3015}})
        nodes.AddData(n, -1);
    VF_Poly circle;
    circle.Set(nodes, 0);
    ASSERT_EQ(circle.vertices.GetCount(), 2);
    ASSERT_TRUE(circle.IsClosed());
    circle.GetPolyWithArcsSegmented(chords, 8, 8, 0.5);
    ASSERT_EQ(chords.vertices.GetCount(), 16);
    for (long i = 0; i < 16; ++i) {
        EXPECT_NEAR(chords.vertices[i].x, std::cos(i * std::numbers::pi / 8), 1e-12);
        EXPECT_NEAR(chords.vertices[i].y, std::sin(i * std::numbers::pi / 8), 1e-12);
    }
    VF_Poly split = p;
    split.SplitArcsToLineSegments(36, 0);
    EXPECT_EQ(split.arcs.GetCount(), 0);
    EXPECT_FALSE(split.positiveArea);
    VF_List<VF_CoordLong> seg;
    p.GetCoordLongListArcSeg(seg, 15, 3015, 4, 2, 100.0);
    EXPECT_EQ(Statuses(seg), (std::vector<long>{15, 15, 3015, 15, 15, 15}));
}

TEST(VF_Poly, CleaningSpikesAndCollapses)
{
    VF_Poly spike = FromPoints({{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}});
    EXPECT_EQ(spike.RemoveIrregularities(1e-7), 1);
    EXPECT_EQ(spike.vertices.GetCount(), 4);
    EXPECT_EQ(spike.vertices[2].y, 5);
    VF_Poly clean = FromPoints({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(clean.RemoveIrregularities(1e-7), 0);
    VF_Poly tiny = FromPoints({{0, 0}, {1e-9, 0}, {0, 1e-9}});
    EXPECT_EQ(tiny.RemoveIrregularities(1e-7), 2);
    VF_Poly shortEdge = FromPoints({{0, 0}, {10, 0}, {10, 1e-9}, {10, 10}});
    EXPECT_TRUE(shortEdge.CheckTooShortEdges(1e-7));
    EXPECT_EQ(shortEdge.RemoveIrregularities(1e-7), 1);
    EXPECT_EQ(shortEdge.vertices.GetCount(), 3);
    EXPECT_FALSE(shortEdge.CheckTooShortEdges(1e-7));
}

TEST(VF_Poly, SelfIntersection)
{
    EXPECT_FALSE(FromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).SelfIntersect());
    EXPECT_TRUE(FromPoints({{0, 0}, {10, 10}, {10, 0}, {0, 10}}).SelfIntersect());
    EXPECT_TRUE(FromPoints({{0, 0}, {10, 0}, {5, 0}, {5, 5}}).SelfIntersect());  // folds back
    EXPECT_TRUE(FromPoints({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}).SelfIntersect());  // touches
    EXPECT_FALSE(SquareWithArc().SelfIntersect());
}

// The outline of a band 6 m wide along a gentle wave (radius 125 m at least),
// a node every 12.5 cm, with GEOS's verdict beside ours: a long, finely drawn
// band is as valid to us as to GEOS, and a fault in it is found.
TEST(VF_Poly, SelfIntersectionOfALongFineBandAsGEOSJudgesIt)
{
    if (!Oracles::PythonHas("osgeo.ogr"))
        ORACLE_MISSING("GDAL's python bindings", "python3-gdal");
    const int nodes = 2000;
    auto band = [&](double along) {
        std::vector<API_Coord> left, right;
        const double k = 2 * std::numbers::pi / 250.0;
        for (int i = 0; i < nodes; ++i) {
            const double x = along + 250.0 * i / (nodes - 1), y = 10 * std::sin(k * x), dy = 10 * k * std::cos(k * x);
            const double l = std::hypot(1.0, dy), nx = -dy / l, ny = 1 / l;
            left.push_back({x + 3 * nx, y + 3 * ny});
            right.push_back({x - 3 * nx, y - 3 * ny});
        }
        left.insert(left.end(), right.rbegin(), right.rend());
        return left;
    };
    struct Case {
        const char* what;
        std::vector<API_Coord> ring;
    };
    std::vector<Case> cases = {{"the band", band(0)}, {"far from the origin", band(6.5e5)}};
    cases.push_back({"one right node pulled across the left edge", band(0)});
    cases.back().ring[2 * nodes - 1 - nodes / 3].y += 7.0;
    cases.push_back({"one left node on the next one's line, doubling back", band(0)});
    cases.back().ring[nodes / 2] = cases.back().ring[nodes / 2 - 2];
    // One line of WKT a case, one call of GEOS for them all.
    const std::string file = ::testing::TempDir() + "bands.wkt";
    {
        std::ofstream wkt(file);
        wkt.precision(17);
        for (const Case& c : cases) {
            wkt << "LINESTRING(";
            for (const API_Coord& q : c.ring)
                wkt << q.x << " " << q.y << ",";
            wkt << c.ring[0].x << " " << c.ring[0].y << ")\n";
        }
    }
    const std::string verdicts = Oracles::Output(Oracles::kPython +
                                        " -c 'import sys; from osgeo import ogr; "
                                        "print(\"\".join(str(int(ogr.CreateGeometryFromWkt(l).IsSimple())) "
                                        "for l in open(sys.argv[1])))' " +
                                        file);
    ASSERT_EQ(verdicts.size(), cases.size() + 1) << verdicts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(verdicts[i] == '0' || verdicts[i] == '1') << verdicts;
        EXPECT_EQ(FromPoints(cases[i].ring).SelfIntersect(), verdicts[i] == '0');
    }
}

TEST(VF_Poly, TriangulationThroughTheHost)
{
    VF_List<VF_Triangle> tris;
    SimHost::ClearCallLog();
    EXPECT_FALSE(FromPoints({{0, 0}, {1, 0}, {1, 1}}, false).Triangulate(tris));
    EXPECT_FALSE(FromPoints({{0, 0}, {1, 0}}).Triangulate(tris));
    EXPECT_TRUE(SimHost::CallLog().empty());
    ASSERT_TRUE(FromPoints({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}).Triangulate(tris));
    ASSERT_EQ(tris.GetCount(), 3);
    double area = 0;
    for (long i = 0; i < tris.GetCount(); ++i) {
        const API_Coord* c = tris[i].c;
        area += ((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y)) / 2;
    }
    EXPECT_DOUBLE_EQ(area, 100 - 35);
}

TEST(VF_Poly, CentroidAndBox)
{
    double cx = 0, cy = 0, a = 0;
    const API_Coord c = FromPoints({{0, 0}, {4, 0}, {4, 2}, {0, 2}}).Centroid(&cx, &cy, &a);
    EXPECT_DOUBLE_EQ(c.x, 2);
    EXPECT_DOUBLE_EQ(cy, 1);
    EXPECT_DOUBLE_EQ(a, 8);  // positive for counter-clockwise
    const API_Coord flat = FromPoints({{0, 0}, {4, 0}, {8, 0}}).Centroid(nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(flat.x, 4);  // no area: the mean, not an infinite point
    const VF_Box box = SquareWithArc().Get2DBox();
    EXPECT_NEAR(box.xMax, 15, 1e-12);
    EXPECT_NEAR(box.yMax, 10, 1e-12);
    EXPECT_EQ(VF_Poly().Get2DBox().xMax, 0);
}

}  // namespace
