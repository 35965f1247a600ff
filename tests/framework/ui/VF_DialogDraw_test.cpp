/*
 * Checks the small previews of pens, fills and line types by reading back the drawing operations
 * the simulated host recorded. A line type is first registered through AddLineType, then drawn
 * into the list-box cell from Cell(), and Drawn() returns the operations for that same cell. The
 * lists grow until ClearDisplayLists is called, so a test that draws repeatedly clears them in
 * between. Expected coordinates are relative to the cell: x runs from 0 to 99, y from 0 to 15, and
 * lines lie on row 7.
 */
#include "framework/core/VF_Attribute.hpp"
#include "host/script/SimHost.hpp"

#include <memory>
#include "framework/ui/VF_DialogDraw.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <cmath>
#include <cstring>

using Op = SimHost::DrawOp;

namespace {

constexpr short kDlg = 6101;

// A list-box cell 100 pixels wide and 16 high.
DG::ListBoxUpdateEventArg Cell()
{
    // The cell starts at x = 10 in its dialog, yet the expected drawings start at 0, which shows
    // that the origin is moved to the cell.
    DGUpdateData data{{10, 0, 110, 16}, 1, 1, false};
    return DG::ListBoxUpdateEventArg(kDlg, 3, data);
}

// Dialog, item and the two ones must match what Cell() passes, or the tests would look at another
// cell's list.
const std::vector<Op>& Drawn() { return SimHost::DisplayList(kDlg, 3, 1, 1); }

API_LinetypeType AddLineType(API_LtypTypeID type, double height, std::vector<API_DashItems> dashes,
                             std::vector<API_LineItems> items = {}, double period = 0, std::int32_t flags = 0,
                             double defineScale = 1.0)
{
    return SimHost::AddLineType(type, height, std::move(dashes), std::move(items), period, flags, defineScale);
}

API_LineItems Item(API_LtypItemID kind, double p, double len, API_Coord beg, API_Coord end = {0, 0}, double r = 0)
{
    API_LineItems it;
    // Clears the fields not set below, so an item carries no stray values from the stack.
    std::memset(&it, 0, sizeof it);
    it.itemType = kind;
    it.itemCenterOffs = p;
    it.itemLength = len;
    it.itemBegPos = beg;
    it.itemEndPos = end;
    it.itemRadius = r;
    return it;
}

// Flattens the line operations to four numbers each, x1, y1, x2, y2, and skips other kinds, so a
// whole run of dashes compares as one vector.
std::vector<double> Lines(const std::vector<Op>& ops, std::size_t from = 0)
{
    std::vector<double> v;
    for (std::size_t i = from; i < ops.size(); ++i)
        if (ops[i].kind == Op::Kind::Line)
            v.insert(v.end(), ops[i].v.begin(), ops[i].v.end());
    return v;
}

class DialogDrawTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        host_ = std::make_unique<SimHost>();
        // Counted once the host exists, so that TearDown compares against a baseline that includes
        // whatever creating it allocated.
        handles_ = SimHost::LiveHandles();
    }
    void TearDown() override
    {
        // Both checks must come before the host is destroyed, while the counts still describe what
        // the test left behind. A preview has to release its definition handles on failure paths
        // too.
        EXPECT_EQ(SimHost::LiveHandles(), handles_) << "definition handles left";
        EXPECT_EQ(SimHost::OpenDrawingContexts(), 0);
        host_.reset();
        UiKitFixture::TearDown();
    }
    std::size_t handles_ = 0;
    std::unique_ptr<SimHost> host_;
};

TEST_F(DialogDrawTest, PenSwatchFillsTheCellWithTheTruncatedColourAndFramesItInBlack)
{
    const API_RGBColor pen{1.0, 0.5, 0.0};
    VF_Attribute::DlgPenPreview(Cell(), pen, nullptr);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0].kind, Op::Kind::FillRect);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(Drawn()[0].fore, Gfx::Color(255, 127, 0));
    // The cell's rectangle (0, 0, 15, 99) as left, top, right, bottom.
    EXPECT_EQ(Drawn()[0].v, (std::vector<double>{0, 0, 99, 15}));
    EXPECT_EQ(Drawn()[1].kind, Op::Kind::FrameRect);
    EXPECT_EQ(Drawn()[1].fore, Gfx::Color(0, 0, 0));
    EXPECT_EQ(Drawn()[1].width, 1);
}

TEST_F(DialogDrawTest, FillSwatchIsAPatternPolygonInBlackOverWhite)
{
    API_FilltypeType fill;
    std::memset(&fill, 0, sizeof fill);
    const std::uint8_t pattern[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    std::memcpy(fill.bitPat, pattern, 8);
    VF_Attribute::DlgFillTypePreview(Cell(), fill, nullptr);
    ASSERT_EQ(Drawn().size(), 2u);
    const Op& poly = Drawn()[0];
    EXPECT_EQ(poly.kind, Op::Kind::FillPolygon);
    EXPECT_TRUE(poly.patterned);
    EXPECT_EQ(std::memcmp(poly.pattern, pattern, 8), 0);
    EXPECT_EQ(poly.fore, Gfx::Color(0, 0, 0));
    EXPECT_EQ(poly.back, Gfx::Color(255, 255, 255));
    // The polygon is closed by repeating its first corner, hence five points.
    EXPECT_EQ(poly.v, (std::vector<double>{0, 0, 99, 0, 99, 15, 0, 15, 0, 0}));
}

TEST_F(DialogDrawTest, NullTargetDrawsNothing)
{
    VF_Dialog_Draw target(nullptr, VF_Rect{0, 0, 10, 10}, VF_Dialog_UserItem);
    VF_Attribute::PreviewPen(target, API_RGBColor{1, 1, 1}, nullptr);
    // The check is that no list exists for any cell, not just that this one is empty.
    EXPECT_TRUE(SimHost::DisplayLists().empty());
}

TEST_F(DialogDrawTest, LineTypeScaleFollowsItsHeight)
{
    // One dash of 100 units: the first dash ends at 100 * s pixels.
    struct Case {
        double height;
        std::int32_t flags;
        double defineScale;
        double dashEnd;
    } cases[] = {
        {10.0, 0, 1.0, 80},  // s = 0.7963684
        {1.0, 0, 1.0, 99},   // s = 2.822: capped at the cell's end
        {0.01, 0, 1.0, 99},
        // Scale-independent: f = 1000 / 2000 = 0.5, h' = 8, s = 0.5 * 7.963684 / 8.
        {16.0, APILine_ScaleIndependent, 2000.0, 50},
        // A define scale of 0 cannot scale: drawn as without the flag.
        {10.0, APILine_ScaleIndependent, 0.0, 80},
    };
    // The scale s is 7.963684 / height, held at 2.822. Height 10 gives a dash end of 79.6, drawn
    // at 80. Height 1 would give 7.96, so the limit applies, and 282 pixels are cut at 99. The
    // scale-independent case gives s = 0.498 and an end of 49.8, drawn at 50.
    for (const Case& c : cases) {
        // Without this, Drawn()[0] would still be the first case's dash.
        SimHost::ClearDisplayLists();
        const API_LinetypeType lt = AddLineType(API_LtypDashed, c.height, {{100.0, 100.0}}, {}, 0, c.flags, c.defineScale);
        ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), lt, nullptr), NoError);
        ASSERT_FALSE(Drawn().empty()) << c.height;
        EXPECT_EQ(Drawn()[0].v, (std::vector<double>{0, 7, c.dashEnd, 7})) << "height " << c.height;
    }
}

// Positions add up unrounded and are rounded just for drawing, so errors do not build up along the
// cell. A dash whose two ends round to the same pixel is widened by one: 0 to 1, and 71 to 72.
TEST_F(DialogDrawTest, DashesAlternateWithGapsAndATinyDashStillShowsOnePixel)
{
    // s = 2.822 (height 1): dash 0.1 -> 0.28 px, gap 10 -> 28.22 px.
    const API_LinetypeType lt = AddLineType(API_LtypDashed, 1.0, {{0.1, 10.0}, {5.0, 10.0}});
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), lt, nullptr), NoError);
    // x: 0.28 (round 0 -> one pixel), 28.5 start 29 ... 28.5 + 14.11 = 42.61 -> 43, gap to 70.83 -> 71,
    // 71.11 -> 71 (one pixel), gap to 99.33 reaches the end (99).
    EXPECT_EQ(Lines(Drawn()), (std::vector<double>{0, 7, 1, 7, 29, 7, 43, 7, 71, 7, 72, 7}));
}

TEST_F(DialogDrawTest, DashPassesStopAfterAHundredRepetitions)
{
    // With zero lengths the position does not advance, so the end of the cell is never reached and
    // the pass limit has to end the loop: 100 passes of two dashes make 200 operations.
    const API_LinetypeType lt = AddLineType(API_LtypDashed, 1.0, {{0.0, 0.0}, {0.0, 0.0}});
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), lt, nullptr), NoError);
    EXPECT_EQ(Drawn().size(), 200u);
    // An empty dash list must draw nothing and still report success.
    const API_LinetypeType none = AddLineType(API_LtypDashed, 1.0, {});
    SimHost::ClearDisplayLists();
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), none, nullptr), NoError);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(DialogDrawTest, SolidLineRunsAcrossTheCellAndAnUnreadableDefinitionDrawsNothing)
{
    const API_LinetypeType solid = AddLineType(API_LtypSolid, 1.0, {});
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), solid, nullptr), NoError);
    EXPECT_EQ(Lines(Drawn()), (std::vector<double>{0, 7, 99, 7}));
    SimHost::ClearDisplayLists();
    API_LinetypeType missing = solid;
    // No line type was registered under this index, so the preview has to hand the host's error
    // back to its caller.
    missing.head.index = 999;
    EXPECT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), missing, nullptr), APIERR_BADINDEX);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(DialogDrawTest, SymbolLineItemsAreCutAtTheCellEndAndCirclesPastItAreLeftOut)
{
    // Height 1: s = 2.822. Period 30 units: origins 0, 84.66, then past 99.
    const API_LinetypeType lt =
        AddLineType(API_LtypSymbol, 1.0, {},
                    {Item(API_LtypItem_Line, 0, 0, {0, 0}, {10, 2}),            // 0..28 px, crosses at 2nd pass
                     Item(API_LtypItem_Circle, 0, 0, {2, 0}, {0, 0}, 1.0),      // right side at 8.47 px
                     Item(API_LtypItem_Separator, 1.0, 0, {0, 0})},
                    30.0);
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), lt, nullptr), NoError);
    const auto& ops = Drawn();
    // Pass 1: line (0,7)-(28,13); circle: a dot at (8,7) then an arc; tick (3,8)-(3,3) (Y = 7 +- 4 -> rounded).
    // Pass 2 (x0 = 84.66): line from 85 cut at 99: Yc = (99*(12.644-7) + 113*7 - 85*12.644) / 28 ...
    ASSERT_GE(ops.size(), 6u);
    // The far end is 10 * 2.822 = 28.22 and 7 + 2 * 2.822 = 12.64, rounded to (28, 13).
    EXPECT_EQ(ops[0].v, (std::vector<double>{0, 7, 28, 13}));
    EXPECT_EQ(ops[1].v, (std::vector<double>{8, 7, 8, 7}));
    EXPECT_EQ(ops[2].kind, Op::Kind::Arc);
    // The arc's centre is 2 * 2.822 = 5.64, rounded to 6, while its radius stays unrounded.
    EXPECT_EQ(ops[2].v[0], 6);
    EXPECT_NEAR(ops[2].v[2], 2.822, 1e-9);
    EXPECT_NEAR(ops[2].v[4], 2 * M_PI, 1e-12);
    // The separator sits 1 unit along, 2.822 rounded to 3, and reaches 4 pixels to either side of
    // row 7.
    EXPECT_EQ(ops[3].v, (std::vector<double>{3, 11, 3, 3}));
    // The second line is cut exactly at xEnd = 99.
    const double Y1 = 7, Y2 = 2 * 2.822 + 7;
    const double X1 = 85, X2 = 113;
    // Height at x = 99 on the line from (85, 7) to (113, 12.644): about 9.82, drawn at 10. The x
    // values are the rounded ends, while the far height is not rounded.
    const double Yc = (99 * (Y2 - Y1) + X2 * Y1 - X1 * Y2) / (X2 - X1);
    EXPECT_EQ(ops[4].v, (std::vector<double>{85, 7, 99, std::floor(Yc + 0.5)}));
    // The second circle (right side at 93.13 px) is inside; no third pass.
    EXPECT_EQ(ops[5].kind, Op::Kind::Line);
    // Starts after the first pass, whose operations are 0 to 3.
    for (std::size_t i = 4; i < ops.size(); ++i) {
        if (ops[i].kind == Op::Kind::Arc) {
            EXPECT_LE(ops[i].v[0] + ops[i].v[2], 99.5);
        }
    }
}

TEST_F(DialogDrawTest, ACirclePastTheCellEndIsNotDrawnAtAll)
{
    // The period of 1000 units is 2822 pixels, so a single pass falls inside the cell.
    const API_LinetypeType lt =
        AddLineType(API_LtypSymbol, 1.0, {}, {Item(API_LtypItem_Circle, 0, 0, {34, 0}, {0, 0}, 1.0)}, 1000.0);
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), lt, nullptr), NoError);
    // Its right side at round(35 * 2.822) = 99 fits; move it a unit further and nothing is drawn.
    EXPECT_EQ(Drawn().size(), 2u);
    SimHost::ClearDisplayLists();
    // The right side is now 36 * 2.822 = 101.6, past 99. Unlike a line, a circle is not cut there:
    // both its dot and its arc are left out.
    const API_LinetypeType past =
        AddLineType(API_LtypSymbol, 1.0, {}, {Item(API_LtypItem_Circle, 0, 0, {35, 0}, {0, 0}, 1.0)}, 1000.0);
    ASSERT_EQ(VF_Attribute::DlgLineTypePreview(Cell(), past, nullptr), NoError);
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace
