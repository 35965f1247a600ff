/*
 * Checks how VF_Arc is built from two end points plus a centre, a sweep or a third point, and what
 * is then derived from it: length, point tests and chord points. Direction lives in the angles,
 * since a clockwise arc has endAng below begAng, so most checks read the signed difference. Input
 * that defines no usable arc, such as equal angles, a tiny sweep or collinear points, has to give
 * the null arc. GetArcCos and GetArcCos3D replace the contents of the list they are given.
 */
#include "framework/geometry/VF_Arc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


TEST(VF_Arc, CentreFormTakesTheAskedDirection)
{
    VF_Arc arc;
    arc.Set({1, 0}, {0, 1}, API_Coord{0, 0}, false);
    EXPECT_DOUBLE_EQ(arc.begAng, 0);
    EXPECT_DOUBLE_EQ(arc.endAng, std::numbers::pi / 2);
    // Clockwise from 0 to the same end point means going down: the end angle becomes π/2 - 2π =
    // -3π/2. Length drops the sign and gives 1.5π.
    arc.Set({1, 0}, {0, 1}, API_Coord{0, 0}, true);
    EXPECT_DOUBLE_EQ(arc.endAng, std::numbers::pi / 2 - 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(arc.Length(), 1.5 * std::numbers::pi);
    // Same angle: the null arc, never a full circle.
    arc.Set({1, 0}, {2, 0}, API_Coord{0, 0}, false);
    EXPECT_TRUE(arc.IsNull());
    EXPECT_EQ(arc.ratio, 1.0);
}

TEST(VF_Arc, SweepFormPutsAHalfCircleCentreOnTheChord)
{
    VF_Arc arc;
    arc.Set({0, 0}, {2, 0}, std::numbers::pi);
    EXPECT_NEAR(arc.centre.x, 1, 1e-12);
    EXPECT_NEAR(arc.centre.y, 0, 1e-12);
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    arc.Set({1, 0}, {0, 1}, std::numbers::pi / 2);
    EXPECT_NEAR(arc.centre.x, 0, 1e-12);
    EXPECT_NEAR(arc.centre.y, 0, 1e-12);
    // Coord takes an absolute angle, not an offset from begAng, so endAng leads back to the end
    // point.
    const API_Coord end = arc.Coord(arc.endAng);
    EXPECT_NEAR(end.x, 0, 1e-12);
    EXPECT_NEAR(end.y, 1, 1e-12);
    // The radius is half the chord over sin(sweep / 2), here about 200000 for a chord of 1; a
    // sweep this small counts as straight.
    arc.Set({0, 0}, {1, 0}, 5e-6);
    EXPECT_TRUE(arc.IsNull());
}

TEST(VF_Arc, ThreePointFormPassesTheThirdPoint)
{
    VF_Arc arc;
    // The third point lies off the shorter arc from (1,0) to (0,1): the long way, clockwise.
    arc.Set({1, 0}, {0, 1}, API_Coord{-1, 0}, nullptr);
    EXPECT_NEAR(arc.endAng - arc.begAng, -1.5 * std::numbers::pi, 1e-12);
    arc.Set({1, 0}, {0, 1}, API_Coord{std::sqrt(0.5), std::sqrt(0.5)}, nullptr);
    EXPECT_NEAR(arc.endAng - arc.begAng, std::numbers::pi / 2, 1e-12);
    // With a direction passed in, the third point only fixes the circle. It lies on the short way,
    // yet the clockwise request wins and the arc takes the long way round.
    bool cw = true;
    arc.Set({1, 0}, {0, 1}, API_Coord{std::sqrt(0.5), std::sqrt(0.5)}, &cw);
    EXPECT_NEAR(arc.endAng - arc.begAng, -1.5 * std::numbers::pi, 1e-12);
}

TEST(VF_Arc, CollinearPointsMakeAStraightEdgeNotAnInfiniteCircle)
{
    // Imported data often carries a "middle" point on the chord itself.
    VF_Arc arc;
    arc.Set({0, 0}, {10, 0}, API_Coord{5, 0}, nullptr);
    EXPECT_TRUE(arc.IsNull());
    EXPECT_TRUE(VF_Arc::IsCollinear({0, 0}, {5, 5}, {10, 10}));
    // An offset of 0.001 on a chord of 10 is still a real arc, with a radius of about 12500, so
    // the collinear test has to be finer than that.
    EXPECT_FALSE(VF_Arc::IsCollinear({0, 0}, {5, 0.001}, {10, 0}));
    const API_Coord c = VF_Arc::Origin(API_Coord{0, 0}, API_Coord{5, 0}, API_Coord{10, 0});
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    // Survey-sized coordinates keep the centre precise.
    const API_Coord far = VF_Arc::Origin(API_Coord{6.5e6 + 1, 5.9e5}, API_Coord{6.5e6, 5.9e5 + 1}, API_Coord{6.5e6 - 1, 5.9e5});
    // Squares of such coordinates are near 4e13, where neighbouring doubles lie about 0.008 apart.
    // This margin holds only if the centre is computed from differences between the points.
    EXPECT_NEAR(far.x, 6.5e6, 1e-9);
    EXPECT_NEAR(far.y, 5.9e5, 1e-9);
}

TEST(VF_Arc, IsPointOverToleratesBelowTheLowerAngleOnly)
{
    VF_Arc arc;
    arc.Set({1, 0}, {0, 1}, API_Coord{0, 0}, false);  // 0 … π/2
    // The tolerance widens the arc at its lower angle but not at its upper one: 0.0005 rad before
    // 0 is accepted, 0.0005 past π/2 is not. The last point fails on distance, being about 1.105
    // from the centre.
    const double tol = 1e-3;
    auto at = [](double a) { return API_Coord{std::cos(a), std::sin(a)}; };
    EXPECT_TRUE(arc.IsPointOver(at(0.7), tol));
    EXPECT_TRUE(arc.IsPointOver(at(-0.5e-3), tol));
    EXPECT_FALSE(arc.IsPointOver(at(std::numbers::pi / 2 + 0.5e-3), tol));
    EXPECT_FALSE(arc.IsPointOver(at(2.0), tol));
    EXPECT_FALSE(arc.IsPointOver({1.1, 0.1}, tol));
}

TEST(VF_Arc, LengthOfCirclesAndEllipses)
{
    VF_Arc arc;
    arc.Set({2, 0}, {0, 2}, API_Coord{0, 0}, false);
    EXPECT_DOUBLE_EQ(arc.Length(), std::numbers::pi);
    // With two radii the length is the sweep times the root of the mean of their squares: √((4 +
    // 1) / 2) = √2.5. It is an approximation, not the exact elliptic integral.
    arc.radius2 = 1;
    arc.ratio = 0.5;
    EXPECT_DOUBLE_EQ(arc.Length(), std::numbers::pi / 2 * std::sqrt(2.5));
}

TEST(VF_Arc, ChordsByCountAndOnTheAbsoluteGrid)
{
    VF_Arc arc;
    arc.Set({1, 0}, {std::cos(1.0), std::sin(1.0)}, API_Coord{0, 0}, false);
    VF_List<API_Coord> pts;
    arc.GetArcCos(pts, 8, 8, 0.5);
    // The grid step here is π/32, about 0.098 rad, so 10 grid points fit into 1 rad; the exact
    // start and end make 12.
    ASSERT_EQ(pts.GetCount(), 12);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_NEAR(pts[k].x, std::cos(k * std::numbers::pi / 32), 1e-12);
        EXPECT_NEAR(pts[k].y, std::sin(k * std::numbers::pi / 32), 1e-12);
    }
    EXPECT_NEAR(pts[11].x, std::cos(1.0), 1e-12);
    // Clockwise, negative start: the same grid points walked downwards.
    arc.Set({std::cos(1.0), -std::sin(1.0)}, {1, 0}, API_Coord{0, 0}, false);  // from -1 rad up to 0
    arc.Set({1, 0}, {std::cos(1.0), -std::sin(1.0)}, API_Coord{0, 0}, true);
    arc.GetArcCos(pts, 8, 8, 0.5);
    ASSERT_EQ(pts.GetCount(), 12);
    EXPECT_NEAR(pts[1].y, -std::sin(std::numbers::pi / 32), 1e-12);
    // Bad counts or limit: nothing at all.
    arc.GetArcCos(pts, 0, 8, 0.5);
    EXPECT_EQ(pts.GetCount(), 0);
    // Equal parts.
    arc.Set({1, 0}, {-1, 0}, API_Coord{0, 0}, false);
    // Four parts need five points, and the middle one is the top of the half circle. With zero
    // parts a single point remains.
    arc.GetArcCos(pts, 4);
    ASSERT_EQ(pts.GetCount(), 5);
    EXPECT_NEAR(pts[2].x, 0, 1e-12);
    EXPECT_NEAR(pts[2].y, 1, 1e-12);
    arc.GetArcCos(pts, 0);
    EXPECT_EQ(pts.GetCount(), 1);
    VF_List<API_Coord3D> pts3;
    // A leftover entry that must be gone afterwards: two parts give exactly three points, placed
    // at z = 0.
    pts3.AddData({9, 9, 9}, -1);
    arc.GetArcCos3D(pts3, 2);
    ASSERT_EQ(pts3.GetCount(), 3);
    EXPECT_EQ(pts3[0].z, 0);
}

}  // namespace
