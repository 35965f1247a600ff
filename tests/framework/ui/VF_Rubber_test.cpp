/*
 * Calls the rubber line and cursor glyph callbacks directly and checks the lines and arcs they
 * draw. Each call goes through a helper that hands the callback a cursor position and returns what
 * the host recorded. The other inputs are shared state: gRubberData supplies the start point,
 * thickness, angle and box corners, and the project's zoom box sets the glyph scale. Tests change
 * these between calls, and the fixture resets them.
 */
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/script/SimHost.hpp"

#include <memory>
#include "framework/ui/VF_Rubber.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <array>
#include <cmath>

namespace {

using Line = SimHost::RubberLine;

// Calls a callback once with the cursor at (x, y) and answers what it drew.
SimHost::RubberInvocation Call(VF_RubberProc proc, double x, double y, double z = 0)
{
    API_RubberLineInfo info{};
    info.actCoord = {x, y, z};
    // The callback has to run between begin and end, so that what it draws is recorded as one
    // invocation. The last recorded one is then this call's.
    SimHost::BeginRubberInvocation();
    proc(&info);
    SimHost::EndRubberInvocation();
    return SimHost::RubberInvocations().back();
}

// Reduces each line to its x and y ends, in drawing order. Height and thickness are dropped, so
// tests that care about them read the invocation itself.
std::vector<std::array<double, 4>> Plan(const SimHost::RubberInvocation& inv)
{
    std::vector<std::array<double, 4>> out;
    for (const Line& l : inv.lines)
        out.push_back({l.x1, l.y1, l.x2, l.y2});
    return out;
}

int gUserCalls = 0;
void CountUser(API_RubberLineInfo const*) { ++gUserCalls; }

class RubberTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        host_ = std::make_unique<SimHost>();
        SimHost::Project().zoomBox = API_Box{0, 0, 40, 30};  // scale 1.0
        VF_RubberData_Reset();
        gUserCalls = 0;
    }
    void TearDown() override
    {
        VF_RubberData_Reset();
        // The host object is released before the base fixture is torn down, the reverse of the
        // order in SetUp.
        host_.reset();
        UiKitFixture::TearDown();
    }
    std::unique_ptr<SimHost> host_;
};

TEST_F(RubberTest, RubberLineRunsFromTheStartPointAndChainsTheUserCallback)
{
    // After a reset the start point is the origin.
    auto inv = Call(VF_Rubber_Line, 3, 4, 5);
    ASSERT_EQ(inv.lines.size(), 1u);
    EXPECT_EQ(Plan(inv)[0], (std::array<double, 4>{0, 0, 3, 4}));
    EXPECT_EQ(inv.lines[0].z2, 5);
    EXPECT_EQ(gUserCalls, 0);
    gRubberData.startPoint = {1, 1, 2};
    gRubberData.userProc = CountUser;
    gRubberData.lineThick = 3;
    inv = Call(VF_Rubber_Line, 3, 4);
    EXPECT_EQ(inv.lines[0].z1, 2);
    EXPECT_EQ(inv.lines[0].lineThick, 3);
    EXPECT_EQ(gUserCalls, 1);
}

TEST_F(RubberTest, ShapesFollowTheirTables)
{
    gRubberData.startPoint = {1, 1, 7};
    // A diagonal from the start is a tie: horizontal.
    EXPECT_EQ(Plan(Call(VF_Rubber_Line_Horz_Vert, 3, 3))[0], (std::array<double, 4>{1, 1, 3, 1}));
    // From (1, 1) the cursor is 1 away in x and 4 in y, so the line turns vertical and keeps the
    // start's x.
    EXPECT_EQ(Plan(Call(VF_Rubber_Line_Horz_Vert, 2, 5))[0], (std::array<double, 4>{1, 1, 1, 5}));
    // The start lies at height 7, but the far end takes the cursor's height, which is 0 here.
    EXPECT_EQ(Call(VF_Rubber_Line_Horizontal, 4, 9).lines[0].z2, 0);
    // Both legs end in the corner (1, 5), made of the start's x and the cursor's y. The long side
    // is not drawn.
    EXPECT_EQ(Plan(Call(VF_Rubber_Right_Triangle_Small_Legs, 4, 5)),
              (std::vector<std::array<double, 4>>{{1, 1, 1, 5}, {4, 5, 1, 5}}));
    const auto rect = Plan(Call(VF_Rubber_Rectangle, 4, 3));
    EXPECT_EQ(rect, (std::vector<std::array<double, 4>>{{1, 1, 4, 1}, {4, 1, 4, 3}, {4, 3, 1, 3}, {1, 3, 1, 1}}));
    // Rotated by 0: the same rectangle.
    gRubberData.angle = 0;
    const auto rot = Plan(Call(VF_Rubber_Rectangle_Rotate, 4, 3));
    ASSERT_EQ(rot.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rot[i][k], rect[i][k], 1e-9);
    // Rotated by 90 degrees the corners swap sides.
    gRubberData.angle = M_PI / 2;
    const auto rot90 = Plan(Call(VF_Rubber_Rectangle_Rotate, 4, 3));
    // The opposite corners stay at (1, 1) and (4, 3), but the first side now follows the turned
    // axis and ends at (1, 3) instead of (4, 1).
    EXPECT_NEAR(rot90[0][2], 1, 1e-9);
    EXPECT_NEAR(rot90[0][3], 3, 1e-9);
    gRubberData.boxCorner1 = {0, 0, 0};
    gRubberData.boxCorner2 = {2, 1, 0};
    // The box moves by the cursor minus the start, (2, 3) - (1, 1) = (1, 2). Its lower side from
    // (0, 0) to (2, 0) therefore lands on (1, 2) to (3, 2).
    EXPECT_EQ(Plan(Call(VF_Rubber_Rectangle_Translate, 2, 3))[0], (std::array<double, 4>{1, 2, 3, 2}));
}

TEST_F(RubberTest, GlyphsAreScaledByTheWindowAndCollapseWithoutOne)
{
    auto plus = Plan(Call(VF_Cursor_Plus, 10, 20));
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_NEAR(plus[0][0], 10.55, 1e-12);
    EXPECT_NEAR(plus[0][1], 21, 1e-12);
    SimHost::Project().zoomBox = API_Box{0, 0, 80, 30};  // scale 2
    plus = Plan(Call(VF_Cursor_Plus, 10, 20));
    // Twice the window width doubles the glyph: the end is 2.5 above the cursor, which would be
    // 1.25 at scale 1.
    EXPECT_NEAR(plus[1][3], 22.5, 1e-12);
    EXPECT_EQ(Call(VF_Cursor_ArrowUp, 0, 0).lines.size(), 7u);
    EXPECT_EQ(Call(VF_Cursor_PolyClose, 0, 0).lines.size(), 13u);
    EXPECT_EQ(Call(VF_Cursor_PolyOpen, 0, 0).lines.size(), 11u);
    gRubberData.secondLineThick = 4;
    EXPECT_EQ(Call(VF_Cursor_Parallel, 0, 0).lines[1].lineThick, 4);

    SimHost::Project().zoomBox = API_Box{5, 5, 5, 9};  // no width: scale 0
    // At scale 0 each glyph line shrinks to a point at the cursor, so a window without width gives
    // no stray lines or invalid numbers.
    for (VF_RubberProc glyph : {VF_Cursor_Plus, VF_Cursor_NumberTwo, VF_Cursor_PolyOpen})
        for (const auto& l : Plan(Call(glyph, 10, 20)))
            EXPECT_EQ(l, (std::array<double, 4>{10, 20, 10, 20}));
    const auto arc = Call(VF_Cursor_Arc, 10, 20);
    ASSERT_EQ(arc.arcs.size(), 1u);
    EXPECT_EQ(arc.arcs[0].cx, 10);
    // The arc differs from the glyph lines: its radius stays 0.5125 even at scale 0.
    EXPECT_EQ(arc.arcs[0].r, 0.5125);
    EXPECT_EQ(arc.arcs[0].ratio, 1);
    // Angles that add up to pi make the arc symmetrical about the vertical through its centre.
    EXPECT_NEAR(arc.arcs[0].endAng, M_PI - arc.arcs[0].begAng, 1e-15);
}

TEST_F(RubberTest, DigitArcsCloseTheDigitOutlines)
{
    // Offset (-1, 0.5) at scale 1, cursor at the origin.
    auto near = [](double x, double y, double gx, double gy) {
        // Moves a glyph point by the offset before comparing, so the points below can be given in
        // the digit's own coordinates. For example, (0.24, 0.8) is expected at (-0.76, 1.3).
        return std::hypot(x - (gx - 1), y - (gy + 0.5)) < 0.006;
    };
    const auto one = Plan(Call(VF_Cursor_NumberOne, 0, 0));
    // Six lines come first and the arc's three segments follow at 6 to 8. The checks take the
    // start of the first segment and the end of the last, where the arc must meet the outline.
    ASSERT_EQ(one.size(), 6u + 3u);
    EXPECT_TRUE(near(one[6][0], one[6][1], 0.24, 0.8));
    EXPECT_TRUE(near(one[8][2], one[8][3], 0.51, 0.99));
    const auto two = Plan(Call(VF_Cursor_NumberTwo, 0, 0));
    // After the same six lines, the four arcs have 4, 5, 3 and 3 segments and so begin at 6, 10,
    // 15 and 18. Changing one segment count shifts the indexes of all arcs after it.
    ASSERT_EQ(two.size(), 6u + 4u + 5u + 3u + 3u);
    EXPECT_TRUE(near(two[6][0], two[6][1], 0.59, 0.53));   // T1 from P1
    EXPECT_TRUE(near(two[9][2], two[9][3], 0.29, 0.69));   // to P5
    EXPECT_TRUE(near(two[10][0], two[10][1], 0.65, 0.43)); // T2 from P7
    EXPECT_TRUE(near(two[14][2], two[14][3], 0.18, 0.69)); // to P6
    EXPECT_TRUE(near(two[15][0], two[15][1], 0.32, 0.35)); // T3 from P0
    EXPECT_TRUE(near(two[17][2], two[17][3], 0.14, 0.0));  // to P2
    EXPECT_TRUE(near(two[18][0], two[18][1], 0.38, 0.26)); // T4 from P8
    EXPECT_TRUE(near(two[20][2], two[20][3], 0.27, 0.12)); // to P9
}

}  // namespace
