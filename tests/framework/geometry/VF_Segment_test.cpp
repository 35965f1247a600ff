#include "framework/geometry/VF_Line2D.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Segment3D.hpp"
#include "framework/geometry/VF_Vector2D.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/CommandOutput.hpp"
#include "tests/support/Oracles.hpp"

namespace {


TEST(VF_Segment2D, IntersectionsCrossTouchAndApart)
{
    struct Case {
        VF_Segment2D a, b;
        int expected;
    } cases[] = {
        {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, 1},         // crossing
        {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, 2},         // meet at an endpoint
        {{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, 2},         // collinear overlap
        {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, 0},         // collinear apart
        {{{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}, 2},         // T junction
        {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, 0},         // parallel
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Intersect_ChkTouch(c.b, 1e-7), c.expected) << c.b.start.x << "," << c.b.start.y;

    API_Coord p{9, 9};
    const VF_Segment2D s{{0, 0}, {2, 2}};
    EXPECT_EQ(s.Intersect({0, 2}, {2, 0}, p), 1);
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);
    p = {9, 9};
    EXPECT_EQ(s.Intersect({3, 0}, {3, 5}, p), 0);
    EXPECT_EQ(p.x, 9);  // untouched
    // Two segments of one polyline fold back over each other: sharing a vertex hides it.
    const VF_Segment2D fold{{1, 0}, {0, 0}};
    EXPECT_EQ(VF_Segment2D({{0, 0}, {1, 0}}).IntersectNoExt(fold, p), 0);
    VF_List<VF_Segment2D> list;
    EXPECT_FALSE(s.IntersectNoExt(list));
    list.AddData({{2, 2}, {3, 0}}, -1);
    list.AddData({{0, 2}, {2, 0}}, -1);
    EXPECT_TRUE(s.IntersectNoExt(list));
}

// Pairs of segments a kilometre long and a tenth of a millimetre long, near
// the origin and at national-grid coordinates, with GEOS's verdict beside
// ours. Coordinates are exact in binary (sizes are powers of two), so GEOS's
// exact answer is the true one: a fine detail stays as fine as it is drawn,
// and a long segment far from the origin meets what it meets.
TEST(VF_Segment2D, CrossTouchAndApartAsGEOSJudgesThemAtEveryScale)
{
    if (!Oracles::PythonHas("osgeo.ogr"))
        ORACLE_MISSING("GDAL's python bindings", "python3-gdal");
    struct Shape {
        const char* what;
        VF_Segment2D a, b;  // in units of the size
        int expected;
        API_Coord crossing;  // where a crossing pair crosses
    };
    const Shape shapes[] = {
        {"crossing", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, 1, {1, 1}},
        {"crossing at a shallow angle", {{0, 0}, {4, 0}}, {{0, -0.125}, {4, 0.125}}, 1, {2, 0}},
        {"ends meeting", {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, 2, {}},
        {"an end on a slanted segment", {{0, 0}, {2, 1}}, {{1, 0.5}, {0, 3}}, 2, {}},
        {"collinear, overlapping", {{0, 0}, {2, 1}}, {{1, 0.5}, {3, 1.5}}, 2, {}},
        {"collinear, apart", {{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, 0, {}},
        {"parallel, an eighth of their length apart", {{0, 0}, {2, 0}}, {{0, 0.125}, {2, 0.125}}, 0, {}},
        {"an end an eighth short of the other", {{0, 0}, {2, 0}}, {{1, 0.125}, {1, 2}}, 0, {}},
    };
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1024, 0}, {1024, 6.5e6}, {1.0 / 8192, 0}, {1.0 / 8192, 6.5e6}};
    struct Row {
        std::string what;
        VF_Segment2D a, b;
        int expected;
        API_Coord crossing;
    };
    std::vector<Row> rows;
    for (const Scale& k : scales)
        for (const Shape& sh : shapes) {
            auto at = [&](API_Coord q) { return API_Coord{k.offset + k.size * q.x, k.offset + k.size * q.y}; };
            rows.push_back({std::string(sh.what) + ", size " + std::to_string(k.size) + ", offset " +
                                std::to_string(k.offset),
                            {at(sh.a.start), at(sh.a.end)},
                            {at(sh.b.start), at(sh.b.end)},
                            sh.expected,
                            at(sh.crossing)});
        }
    // One line of WKT a pair, one call of GEOS for them all: 0 apart, 1 crossing, 2 meeting otherwise.
    const std::string file = ::testing::TempDir() + "segment_pairs.wkt";
    {
        std::ofstream wkt(file);
        wkt.precision(17);
        auto line = [&](const VF_Segment2D& s) {
            wkt << "LINESTRING(" << s.start.x << " " << s.start.y << "," << s.end.x << " " << s.end.y << ")";
        };
        for (const Row& r : rows) {
            line(r.a);
            wkt << ";";
            line(r.b);
            wkt << "\n";
        }
    }
    const std::string verdicts = Oracles::Output(
        Oracles::kPython +
        " -c 'import sys; from osgeo import ogr\n"
        "def v(a, b): return 0 if not a.Intersects(b) else 1 if a.Crosses(b) else 2\n"
        "print(\"\".join(str(v(*[ogr.CreateGeometryFromWkt(w) for w in l.strip().split(\";\")])) "
        "for l in open(sys.argv[1])))' " +
        file);
    ASSERT_EQ(verdicts.size(), rows.size() + 1) << verdicts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.what);
        ASSERT_EQ(verdicts[i] - '0', r.expected) << "the case is not what it says";
        EXPECT_EQ(r.a.Intersect_ChkTouch(r.b, 1e-7), r.expected);
        EXPECT_EQ(r.b.Intersect_ChkTouch(r.a, 1e-7), r.expected);
        API_Coord p{};
        if (r.expected == 1) {
            ASSERT_EQ(r.a.Intersect(r.b.start, r.b.end, p), 1);
            EXPECT_NEAR(p.x, r.crossing.x, 1e-6);
            EXPECT_NEAR(p.y, r.crossing.y, 1e-6);
        } else if (r.expected == 0) {
            EXPECT_EQ(r.a.Intersect(r.b.start, r.b.end, p), 0);
        }
        // A detail drawn finer than a millimetre is no point on the other segment.
        const bool endOn = r.expected == 2;
        EXPECT_EQ(r.a.CoordLieOn(r.b.start, 1e-7) || r.a.CoordLieOn(r.b.end, 1e-7) ||
                      r.b.CoordLieOn(r.a.start, 1e-7) || r.b.CoordLieOn(r.a.end, 1e-7),
                  endOn);
    }
}

// A point computed onto a long slanted segment far from the origin is off it
// by the coordinates' rounding (up to half a nanometre there, a kilometre's
// worth of cross product): it still lies on the segment and touches it.
TEST(VF_Segment2D, APointRoundedOntoALongSegmentFarAwayTouchesIt)
{
    for (const double offset : {0.0, 6.5e6}) {
        SCOPED_TRACE(offset);
        const API_Coord a{offset + 0.1, offset + 0.7}, b{offset + 1000.3, offset + 700.9};
        const VF_Segment2D s{a, b};
        for (const double f : {0.37, 0.5, 0.61, 0.93}) {
            const API_Coord q{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
            EXPECT_TRUE(s.CoordLieOn(q, 1e-7)) << f;
            EXPECT_EQ(s.Intersect_ChkTouch({q, {q.x - 300, q.y + 500}}, 1e-7), 2) << f;
            EXPECT_EQ(s.Intersect_ChkTouch({{q.x - 300, q.y + 500}, {q.x + 300, q.y - 500}}, 1e-7), 1) << f;
        }
    }
}

TEST(VF_Segment2D, PointsOnAndAlong)
{
    const VF_Segment2D s{{0, 0}, {4, 3}};
    EXPECT_TRUE(s.CoordLieOn({2, 1.5}, 1e-7));
    EXPECT_FALSE(s.CoordLieOn({8, 6}, 1e-7));
    EXPECT_FALSE(VF_Segment2D({{1, 1}, {1, 1}}).CoordLieOn({1, 1}, 1e-7));
    API_Coord p = s.CoordAtDistance(10);  // beyond the end: extrapolated
    EXPECT_NEAR(p.x, 8, 1e-12);
    EXPECT_NEAR(p.y, 6, 1e-12);
    p = VF_Segment2D::CoordAtDistance({4, 3}, {0, 0}, 2.5);
    EXPECT_NEAR(p.x, 2, 1e-12);
    EXPECT_NEAR(p.y, 1.5, 1e-12);
    p = VF_Segment2D({{1, 1}, {1, 1}}).CoordAtDistance(5);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    EXPECT_DOUBLE_EQ(VF_Segment2D::AngleRad(0.0, -1.0, 1e-7), 1.5 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(VF_Segment2D::AngleRad(-1.0, 0.0, 1e-7), std::numbers::pi);
    EXPECT_DOUBLE_EQ(VF_Segment2D::AngleRad(1.0, 0.0, 1e-7), 0.0);
    EXPECT_DOUBLE_EQ(VF_Segment2D::AngleRad(API_Coord{0, 0}, API_Coord{0, -1}, 1e-7), 1.5 * std::numbers::pi);
}

TEST(VF_Segment2D, BisectorHalvesTheAngleAtTheSharedVertex)
{
    VF_Line2D line{};
    EXPECT_FALSE(VF_Segment2D({{0, 0}, {1, 0}}).Bisector({{5, 5}, {6, 6}}, line));
    ASSERT_TRUE(VF_Segment2D({{0, 0}, {4, 0}}).Bisector({{0, 0}, {0, 2}}, line));
    // The bisector of the right angle at the origin is y = x.
    EXPECT_NEAR(line.a * 1 + line.b * 1 + line.c, 0, 1e-9);
    EXPECT_NEAR(line.c, 0, 1e-9);
}

TEST(VF_Line2D, ParallelLinesMeetFarAway)
{
    const VF_Line2D y0 = VF_Line2D::Through({0, 0}, {1, 0});
    const VF_Line2D y1 = VF_Line2D::Through({0, 1}, {1, 1});
    const API_Coord p = y0.Intersect(y1, 1e-7);
    EXPECT_DOUBLE_EQ(p.x, -1e8);
    EXPECT_DOUBLE_EQ(p.y, 0);
    VF_Line2D other = y1;
    EXPECT_TRUE(y0.IsParallelTo(other, 1e-7));
    VF_Line2D vertical = VF_Line2D::Through({0, 0}, {0, 1});
    EXPECT_FALSE(y0.IsParallelTo(vertical, 1e-7));
    const API_Coord foot = VF_Line2D::Through({0, 0}, {2, 2}).PerpendicularFoot({2, 0});
    EXPECT_NEAR(foot.x, 1, 1e-9);
    EXPECT_NEAR(foot.y, 1, 1e-9);
}

TEST(VF_Vector2D, ParallelWithRatio)
{
    double r = 0;
    EXPECT_TRUE(VF_Vector2D({-2, -4}).IsParallelTo({1, 2}, &r, 1e-7));
    EXPECT_DOUBLE_EQ(r, -2);
    EXPECT_TRUE(VF_Vector2D({0, 3}).IsParallelTo({0, 1}, &r, 1e-7));
    EXPECT_DOUBLE_EQ(r, 3);
    EXPECT_FALSE(VF_Vector2D({1, 0}).IsParallelTo({0, 0}, &r, 1e-7));
    EXPECT_FALSE(VF_Vector2D({1, 1}).IsParallelTo({1, 2}, &r, 1e-7));
}

TEST(VF_Segment3D, HeightsAlongTheSegment)
{
    const VF_Segment3D s{{0, 0, 10}, {4, 0, 20}};
    EXPECT_DOUBLE_EQ(s.CoordZ({1, 0, 0}, 1e-7), 12.5);
    EXPECT_DOUBLE_EQ(s.CoordZ({8, 0, 0}, 1e-7), 30);  // extrapolated
    EXPECT_DOUBLE_EQ(s.CoordZ({0, 0, 0}, 1e-7), 10);
    const API_Coord3D p = s.CoordAtDistance(1);
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.z, 10);
}

}  // namespace
