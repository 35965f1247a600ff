// Contour lines of a terrain's body for the plan: pieces where each level
// crosses an upward face, holes left out, nothing for faces that are flat,
// face down or name a vertex the body lacks.
#include "host/script/PlanContours.hpp"

#include <gtest/gtest.h>

namespace {

// A face on the plane z = x over the square 0 … 10 with a hole 4 … 6 in its
// middle; `up` false turns it face down.
Model3D::Body SlopeWithHole(bool up)
{
    Model3D::Body b;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {0, 0}, {10, 0}, {10, 10}, {0, 10}, {4, 4}, {6, 4}, {6, 6}, {4, 6}})
        b.vertices.push_back({x, y, x});
    Model3D::Face f;
    f.contours = up ? std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3}, {4, 7, 6, 5}}
                    : std::vector<std::vector<std::uint32_t>>{{0, 3, 2, 1}, {4, 5, 6, 7}};
    b.faces.push_back(f);
    return b;
}

TEST(PlanContours, LevelsCrossUpwardFacesAroundTheirHoles)
{
    // A range of 10 over about 8 lines: an interval of 1, levels 0 … 10. A
    // vertex on a level counts as below it, so the lowest edge (x = 0) is
    // drawn once, by the face above it, and the highest not at all.
    const HostPlan::ContourLines lines = HostPlan::Contours(SlopeWithHole(true), 8);
    EXPECT_EQ(lines.interval, 1);
    ASSERT_EQ(lines.levels.size(), 10u);
    EXPECT_EQ(lines.levels.front().z, 0);
    for (const HostPlan::ContourLevel& level : lines.levels) {
        // Half-open again: the hole's left edge (x = 4) lies below level 4's
        // line, its right edge (x = 6) does not reach above level 6.
        const bool throughHole = level.z >= 4 && level.z < 6;
        ASSERT_EQ(level.pieces.size(), throughHole ? 2u : 1u) << level.z;
        double length = 0;
        for (const auto& [a, b] : level.pieces) {
            EXPECT_EQ(a.x, level.z);  // on the plane z = x
            EXPECT_EQ(b.x, level.z);
            length += std::abs(b.y - a.y);
        }
        EXPECT_DOUBLE_EQ(length, throughHole ? 8 : 10) << level.z;
        EXPECT_EQ(level.index, level.z == 0 || level.z == 5);
    }
}

TEST(PlanContours, FlatDownwardAndBrokenBodiesGiveNone)
{
    EXPECT_TRUE(HostPlan::Contours(SlopeWithHole(false), 8).levels.empty());
    Model3D::Body flat = SlopeWithHole(true);
    for (Model3D::Point3& v : flat.vertices)
        v.z = 3;
    EXPECT_TRUE(HostPlan::Contours(flat, 8).levels.empty());
    Model3D::Body broken = SlopeWithHole(true);
    Model3D::Face f;
    f.contours = {{0, 1, 99}};
    broken.faces.push_back(f);
    EXPECT_TRUE(HostPlan::Contours(broken, 8).levels.empty());
}

TEST(PlanContours, RoundLengthsAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double limit, length;
    };
    for (const Case& c : {Case{0.4, 0.2}, Case{0.5, 0.5}, Case{0.99, 0.5}, Case{1, 1}, Case{3, 2}, Case{7.5, 5},
                          Case{1234, 1000}, Case{0, 1}, Case{-2, 1}})
        EXPECT_DOUBLE_EQ(HostPlan::RoundLength(c.limit), c.length) << c.limit;
}

}  // namespace
