// The survey-point settings dialog through the scripted user: what it shows,
// the code number's normalising, the change flags, the extra button and the
// layer check on OK.
#include "addon/2_sites/terrain/PtDlg.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "tests/addon/SettingsDialogFixture.hpp"

#include <string>
#include <vector>

using namespace HostScript;

namespace {

std::string Text(short dialId, short item) { return DGGetItemText(dialId, item).ToCStr(); }

std::string Utf8(VF_String const& s) { return VF_ToUniString(s).ToCStr(); }

// Default() runs first so that the three assignments after it survive. The prefix "Point" and the
// pen 4 that the tests expect therefore come from Default(), while the number 7, the level 1.5 and
// the comment "well" come from here.
PointData Record()
{
    PointData r;
    r.Default();
    r.codeNumber = 7;
    r.level = 1.5;
    r.comment = VF_String("well", VF_String::EncASCII);
    return r;
}

// Copies the flag array so that one comparison covers all six and also catches a flag raised by
// mistake. As the tests below show, index 0 is the pen, 3 the code number and 5 the level, while 2
// and 4 belong to the prefix and the comment.
std::vector<int> Flags(CPtDlg const& dlg)
{
    return std::vector<int>(std::begin(dlg.changes.flag), std::end(dlg.changes.flag));
}

using PtDlgTest = SettingsDialogFixture;

TEST_F(PtDlgTest, ShowsTheRecordAndOkWithoutEditsWritesNothing)
{
    PointData r = Record();
    // The script must be queued before ShowDialog, which returns only once the dialog has closed.
    // The checks run inside it, while the items still exist.
    ExpectDialog(32555, {Act::Run([](short id) {
                             EXPECT_EQ(Text(id, 4), "New element");
                             EXPECT_EQ(Text(id, 1), "OK");
                             EXPECT_EQ(Text(id, 8), "Level");
                             EXPECT_EQ(Text(id, 13), "Comment");
                             EXPECT_EQ(Text(id, 12), "00007");
                             EXPECT_EQ(Text(id, 11), "Point");
                             EXPECT_EQ(Text(id, 14), "well");
                             EXPECT_EQ(DGGetItemValLong(id, 17), 4);
                             EXPECT_EQ(DGGetItemValLong(id, 18), 4);
                             EXPECT_EQ(DGGetItemValLong(id, 20), 1);
                             EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 9), 1.5);
                         }),
                         Act::Click(1)});
    CPtDlg dlg;
    // OK answers true even when nothing was edited, so the result alone does not tell a caller
    // that the record changed; the flags do.
    EXPECT_TRUE(dlg.ShowDialog(&r));
    EXPECT_EQ(Flags(dlg), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.codeNumber, 7);
    // The id is back at 0 once the dialog has closed.
    EXPECT_EQ(dlg.base.dialId, 0);
}

TEST_F(PtDlgTest, HeaderFollowsTheMode)
{
    struct Case {
        short mode;
        long count;
        std::string header;
    };
    // Modes 1 and 2 have fixed texts, while 3 and 7 put the count into theirs.
    for (const Case& c : {Case{1, 0, "Default"}, Case{2, 0, "New element"}, Case{3, 12, "Editing 12 selected elements"},
                          Case{7, 3, "Editing 3 selected elements"}}) {
        gDlgCmd = c.mode;
        gMain.selectionCount = c.count;
        EXPECT_EQ(Utf8(DlgFrame::HeaderText(c.mode, c.count)), c.header);
    }
    // ShowDialog takes only the record, so the mode and the count reach the header through these
    // two globals and must be set before the call.
    gDlgCmd = 3;
    gMain.selectionCount = 12;
    PointData r = Record();
    ExpectDialog(32555, {Act::Run([](short id) { EXPECT_EQ(Text(id, 4), "Editing 12 selected elements"); }),
                         Act::Click(2)});
    CPtDlg dlg;
    EXPECT_FALSE(dlg.ShowDialog(&r));
}

TEST_F(PtDlgTest, CodeNumberIsShownWithFiveDigitsAndNormalisedWhileTyped)
{
    struct Case {
        std::int64_t stored;
        std::string shown;
        std::string typed;   // empty: no edit
        std::string after;   // the item's text after typing
        std::int64_t read;   // the number OK stores
        int flag;
    };
    // The shown text and the number read from it follow different rules. A stored 123456 is shown
    // whole but read as its first five digits, 12345, which differs from the record and raises the
    // flag without any typing. A typed letter becomes 0, so 12a4 turns into 1204 and is not padded
    // again. Seven plain digits stay in the item and are cut only when read, but with a letter
    // among them the text itself is cut too: 1x34567 becomes 10345.
    const std::vector<Case> cases = {
        {12345, "12345", "", "12345", 12345, 0},
        {123456, "123456", "", "123456", 12345, 1},
        {7, "00007", "12a4", "1204", 1204, 1},
        {7, "00007", "1234567", "1234567", 12345, 1},
        {7, "00007", "1x34567", "10345", 10345, 1},
        {7, "00007", "", "00007", 7, 0},
    };
    for (const Case& c : cases) {
        PointData r = Record();
        r.codeNumber = c.stored;
        std::vector<DialogAction> actions;
        actions.push_back(Act::Run([c](short id) { EXPECT_EQ(Text(id, 12), c.shown); }));
        // An empty string here means that no typing is scripted, so clearing the item needs the
        // separate test below.
        if (!c.typed.empty())
            actions.push_back(Act::Type(12, c.typed));
        actions.push_back(Act::Run([c](short id) { EXPECT_EQ(Text(id, 12), c.after) << c.typed; }));
        actions.push_back(Act::Click(1));
        ExpectDialog(32555, actions);
        CPtDlg dlg;
        EXPECT_TRUE(dlg.ShowDialog(&r));
        EXPECT_EQ(r.codeNumber, c.read) << c.typed;
        EXPECT_EQ(dlg.changes.flag[3], c.flag) << c.typed;
    }
}

TEST_F(PtDlgTest, AnEmptyNumberReadsAsZero)
{
    PointData r = Record();
    // The emptied item stays empty instead of being refilled with zeros. Reading it gives 0, which
    // differs from the stored 7 and so counts as a change.
    ExpectDialog(32555, {Act::Type(12, ""), Act::Run([](short id) { EXPECT_EQ(Text(id, 12), ""); }), Act::Click(1)});
    CPtDlg dlg;
    EXPECT_TRUE(dlg.ShowDialog(&r));
    EXPECT_EQ(r.codeNumber, 0);
    EXPECT_EQ(dlg.changes.flag[3], 1);
}

TEST_F(PtDlgTest, OnlyRealChangesAreWrittenAndFlagged)
{
    // Level below the tolerance, the comment edited, the prefix too long.
    PointData r = Record();
    // The level is off by 1e-8 and must be ignored. The prefix has 25 letters, of which the record
    // takes the first 20, A to T.
    ExpectDialog(32555, {Act::TypeReal(9, 1.50000001), Act::Type(14, "Well"),
                         Act::Type(11, "ABCDEFGHIJKLMNOPQRSTUVWXY"), Act::Click(1)});
    CPtDlg dlg;
    EXPECT_TRUE(dlg.ShowDialog(&r));
    EXPECT_EQ(Flags(dlg), (std::vector<int>{0, 0, 1, 0, 1, 0}));
    EXPECT_DOUBLE_EQ(r.level, 1.5);
    EXPECT_EQ(Utf8(r.comment), "Well");  // letter case counts
    EXPECT_EQ(Utf8(r.codePrefix), "ABCDEFGHIJKLMNOPQRST");

    PointData s = Record();
    // The other side of the tolerance: a difference of 2e-7 is written and flagged.
    ExpectDialog(32555, {Act::TypeReal(9, 1.5000002), Act::Click(1)});
    CPtDlg again;
    EXPECT_TRUE(again.ShowDialog(&s));
    EXPECT_EQ(Flags(again), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(s.level, 1.5000002);
}

TEST_F(PtDlgTest, PenEditAndPenControlKeepInStep)
{
    PointData r = Record();
    // Each of the two pen items is edited once and the other is read straight after, which covers
    // both directions. The later edit wins, so OK stores 3 and not 12, and the pair raises a
    // single flag.
    ExpectDialog(32555, {Act::TypeLong(17, 12), Act::Run([](short id) { EXPECT_EQ(DGGetItemValLong(id, 18), 12); }),
                         Act::Pick(18, 3), Act::Run([](short id) { EXPECT_EQ(DGGetItemValLong(id, 17), 3); }),
                         Act::Click(1)});
    CPtDlg dlg;
    EXPECT_TRUE(dlg.ShowDialog(&r));
    EXPECT_EQ(r.pen, 3);
    EXPECT_EQ(Flags(dlg), (std::vector<int>{1, 0, 0, 0, 0, 0}));
}

TEST_F(PtDlgTest, ExtraButtonAndCancelLeaveTheRecord)
{
    PointData r = Record();
    // Item 21 closes the dialog with false, as Cancel does; only extraButton tells the two apart.
    ExpectDialog(32555, {Act::Type(14, "changed"), Act::TypeLong(17, 9), Act::Click(21)});
    CPtDlg dlg;
    EXPECT_FALSE(dlg.ShowDialog(&r));
    EXPECT_TRUE(dlg.base.extraButton);
    EXPECT_EQ(Utf8(r.comment), "well");
    EXPECT_EQ(r.pen, 4);
    EXPECT_FALSE(dlg.changes.Any());
    EXPECT_EQ(Utf8(dlg.work.comment), "changed");  // the working copy took the controls

    // The same dialog object is shown again, so this also proves that extraButton is cleared and
    // does not linger from the first run.
    ExpectDialog(32555, {Act::Type(14, "changed"), Act::Click(2)});
    EXPECT_FALSE(dlg.ShowDialog(&r));
    EXPECT_FALSE(dlg.base.extraButton);
    EXPECT_EQ(Utf8(r.comment), "well");
}

TEST_F(PtDlgTest, OkOnAHiddenLayerAsksAndStaysOpenWhenTheUserDeclines)
{
    const API_AttributeIndex hidden = Host().AddLayer("Survey", 0x1);
    PointData r = Record();
    r.layer = hidden;
    // The first OK is declined and must not close the dialog, or the second click would have
    // nothing to act on. The comment typed before the refusal has to survive it.
    ExpectDialog(32555, {Act::Type(14, "changed"), Act::Click(1),
                         Act::Run([](short id) { EXPECT_NE(id, 0); }),  // still open
                         Act::Click(1)});
    // The answers are used up in order, one for each OK.
    ExpectAlert(2, -2);  // declined
    ExpectAlert(1, -2);  // agreed
    CPtDlg dlg;
    EXPECT_TRUE(dlg.ShowDialog(&r));
    EXPECT_EQ(Utf8(r.comment), "changed");
    // Agreeing to the hidden layer is not an edit: the record already had that layer, so its flag
    // stays 0.
    EXPECT_EQ(dlg.changes.flag[1], 0);
}

TEST_F(PtDlgTest, SavedPositionIsRestoredOnlyWhenOneIsSaved)
{
    PointData r = Record();
    CPtDlg dlg;
    // A zero in one coordinate alone does not make the position count as unsaved; the 40 in the
    // other is still restored.
    dlg.base.savedX = 0;
    dlg.base.savedY = 40;
    ExpectDialog(32555, {Act::Run([](short id) {
                             short x = 0, y = 0;
                             DGGetDialogClientPosition(id, &x, &y);
                             EXPECT_EQ(y, 40);
                         }),
                         Act::Click(2)});
    EXPECT_FALSE(dlg.ShowDialog(&r));
}

}  // namespace
