#include "framework/geometry/VF_Line2D.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Segment3D.hpp"
#include "framework/geometry/VF_Vector2D.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
