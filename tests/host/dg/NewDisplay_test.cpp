/*
 * Checks that drawing done in dialog update handlers and in rubber-band callbacks is recorded and
 * can be read back. A scripted redraw sends DGMsg_Update to the callback, which draws through a
 * context object; the test then reads the display list stored for that item or list cell. Rubber
 * drawings go through the API selectors instead and are grouped by callback call. The expected
 * numbers follow from the list layout set at init, so that layout and the checks have to change
 * together.
 */
#include "host/dg/Hooks.hpp"
#include "host/api/GraphicInput.hpp"
#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/answers/Answers.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <cstring>

using namespace HostScript;
using Op = HostDrawing::DrawOp;

namespace {

constexpr short kDlg = 5102;

short Draw(short message, short dialId, short item, DGUserData, DGMessageData data)
{
    if (message == DGMsg_Init) {
        DGListSetTabFieldCount(dialId, 2, 1);
        // The field runs from 10 to 110, which gives the cell width of 100 checked in the update
        // branch; the height of 16 is set below.
        DGListSetTabFieldData(dialId, 2, 1, 10, 110, DGTab_Left, DGTab_NoTruncate, false, true);
        // List 2 has its field marked as owner-drawn, so its cell content is drawn by the update
        // branch of this callback.
        DGListSetTabFieldOwnerDrawFlag(dialId, 2, 1, true);
        DGListSetItemHeight(dialId, 2, 16);
        DGListInsertItem(dialId, 2, DG_LIST_END);
    }
    if (message == DGMsg_Update && item == 2) {
        DG::ListBoxUpdateEventArg arg(dialId, item, *reinterpret_cast<const DGUpdateData*>(data));
        EXPECT_EQ(arg.GetWidth(), 100);
        EXPECT_EQ(arg.GetHeight(), 16);
        NewDisplay::ListBoxUpdateEventContext ctx(arg);
        ctx.SetForeColor(Gfx::Color(255, 127, 0));
        ctx.SetLineWidth(2);
        ctx.MoveTo(1, 2);
        // Only the line is recorded, as 1, 2, 30, 2. MoveTo adds no entry of its own but supplies
        // the start point, and the pen ends at x = 30.
        ctx.LineTo(30, 2);
        double x = 0, y = 0;
        ctx.GetPenPosition(x, y);
        EXPECT_EQ(x, 30);
        const std::uint8_t pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        ctx.SetFillPattern(pattern);
        ctx.FillPolygon({{0, 0}, {5, 0}, {5, 5}, {0, 0}});
        ctx.DrawArc({3, 4, 2, 0, 3.14});
    }
    if (message == DGMsg_Update && item == 3) {
        DG::UserItemUpdateEventArg arg(dialId, item, *reinterpret_cast<const DGUpdateData*>(data));
        NewDisplay::UserItemUpdateNativeContext ctx(arg);
        ctx.FrameRect(0, 0, arg.GetWidth(), arg.GetHeight());
    }
    return message == DGMsg_Click ? item : 0;
}

class NewDisplayTest : public UiFixture {};

TEST_F(NewDisplayTest, DrawingCallsAreRecordedPerItemAndCell)
{
    HostResources::DialogResource def;
    def.number = kDlg;
    def.width = 200;
    def.height = 100;
    for (auto [n, kind] : {std::pair<short, const char*>{1, "button"}, {2, "listbox"}, {3, "useritem"}}) {
        HostResources::DialogItem d;
        d.number = n;
        d.kind = kind;
        def.items.push_back(d);
    }
    HostResources::AddDialog(def);
    ExpectDialog(kDlg, {Act::Redraw(2), Act::Redraw(3), Act::Click(1)});
    DGModalDialog(0, kDlg, 0, Draw, 0);

    // The list is kept per row and tab field, here row 1 and field 1. Its three entries are the
    // line, the polygon and the arc, in drawing order.
    const auto& cell = HostDrawing::DisplayList(kDlg, 2, 1, 1);
    ASSERT_EQ(cell.size(), 3u);
    EXPECT_EQ(cell[0].kind, Op::Kind::Line);
    EXPECT_EQ(cell[0].v, (std::vector<double>{1, 2, 30, 2}));
    EXPECT_EQ(cell[0].fore, Gfx::Color(255, 127, 0));
    EXPECT_EQ(cell[0].width, 2);
    EXPECT_TRUE(cell[1].patterned);
    EXPECT_EQ(cell[1].pattern[1], 0x55);
    // Four polygon points are stored flat as x and y, which makes 8 values; the repeated closing
    // point is kept.
    EXPECT_EQ(cell[1].v.size(), 8u);
    EXPECT_EQ(cell[2].kind, Op::Kind::Arc);
    EXPECT_EQ(HostDrawing::DisplayList(kDlg, 3).size(), 1u);
    // The contexts are locals of the update branches, so each must have been closed when its block
    // ended.
    EXPECT_EQ(HostDrawing::OpenContexts(), 0);
}

// Draws one line and one arc at the current cursor position. The records are zeroed first, so
// fields not set here, such as the line's start point, are 0.
void Rubber(const API_RubberLineInfo* info)
{
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    line.c2 = info->actCoord;
    line.lineThick = 1;
    ACAPI_Interface('DRLI', &line);
    API_RubberArcType arc;
    std::memset(&arc, 0, sizeof arc);
    arc.origC = info->actCoord;
    arc.r = 0.5;
    ACAPI_Interface('DRAR', &arc);
}

TEST_F(NewDisplayTest, RubberDrawingsAreGroupedByCallbackInvocation)
{
    // The two listed positions make the callback run twice. The second run sees (4, 5), which is
    // why calls[1] holds a line ending there and one arc.
    ExpectPoint(1, 1, {{2, 3, 0}, {4, 5, 0}});
    API_GetPointType rec;
    std::memset(&rec, 0, sizeof rec);
    ASSERT_EQ(ACAPI_Interface('IPOI', &rec, reinterpret_cast<void*>(&Rubber)), NoError);
    const auto& calls = HostDrawing::RubberInvocations();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].lines.size(), 1u);
    EXPECT_EQ(calls[1].lines[0].x2, 4);
    EXPECT_EQ(calls[1].lines[0].y2, 5);
    ASSERT_EQ(calls[1].arcs.size(), 1u);
    EXPECT_EQ(calls[1].arcs[0].r, 0.5);
}

}  // namespace
