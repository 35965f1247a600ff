// The terrain settings dialog through the scripted user: the depth colours'
// swatches (drawn, picked, written only where they changed and are in use),
// their enabling with the level check boxes, and the level test on OK.
#include "addon/2_sites/terrain/TerrainDlg.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/NewDisplay.hpp"
#include "tests/addon/SettingsDialogFixture.hpp"

#include <string>
#include <vector>

using namespace HostScript;
using Op = HostDrawing::DrawOp;

namespace {

// The dialog every script here answers. The items used below are 28, 31, 35 and 39 for the levels
// from highest to lowest, 29, 32, 36 and 40 for the swatches beside them, and the check boxes 33
// and 37 for the second and the first middle level.
constexpr short kDialog = 32547;
constexpr API_RGBColor kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

// A record with rising levels, 100, 110, 120 and 130, and four distinct colours, so a mixed-up
// index shows. The colours run the other way from the levels: depthColour[1] goes with middle2
// (swatch 32) and depthColour[2] with middle1 (swatch 36).
ContourLineData Contour(short useMiddle1, short useMiddle2)
{
    ContourLineData c{};
    c.useMiddle1 = useMiddle1;
    c.useMiddle2 = useMiddle2;
    c.depthHighest = 130;
    c.middle2 = 120;
    c.middle1 = 110;
    c.depthLowest = 100;
    c.depthColour[0] = kRed;
    c.depthColour[1] = kGreen;
    c.depthColour[2] = kBlue;
    c.depthColour[3] = kWhite;
    return c;
}

// The fill colour the swatch of `item` was drawn with last.
Gfx::Color Swatch(short dialId, short item)
{
    const std::vector<Op>& ops = HostDrawing::DisplayList(dialId, item);
    // Searched from the end, because a swatch drawn twice may hold both fills and the later one is
    // what the user sees.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->kind == Op::Kind::FillRect)
            return it->fore;
    ADD_FAILURE() << "swatch " << item << " not drawn";
    // A colour no test expects, so the caller's comparison fails as well instead of passing by
    // chance.
    return Gfx::Color(1, 2, 3);
}

bool Enabled(short dialId, short item) { return DGIsItemEnabled(dialId, item); }

// A missing item gives -1, which cannot be mistaken for an item that was redrawn 0 times.
int Redraws(short dialId, short item)
{
    const HostDialogs::Item* it = HostDialogs::FindItem(dialId, item);
    return it != nullptr ? it->redraws : -1;
}

// Flags 18 to 21 follow depthColour[0] to [3]; picking through swatch 36, for example, sets
// flag[20].
std::vector<int> ColourFlags(const CTerrainDlg& dlg)
{
    return {dlg.contourChanges.flag[18], dlg.contourChanges.flag[19], dlg.contourChanges.flag[20],
            dlg.contourChanges.flag[21]};
}

// Exact comparison is enough here, since the components used are 0 and 1 and a picked 65535 has to
// arrive as exactly 1.
bool Same(const API_RGBColor& a, const API_RGBColor& b)
{
    return a.f_red == b.f_red && a.f_green == b.f_green && a.f_blue == b.f_blue;
}

class TerrainDlgTest : public SettingsDialogFixture {
protected:
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        terrain.Default();
    }
    // The range and the gradient go in as addresses of locals, so anything the dialog writes there
    // is dropped; the tests judge by the result, the contour record and the change flags.
    bool Show(CTerrainDlg& dlg, ContourLineData& contour, short mode, double low = 100, double high = 130)
    {
        short gradiente = 0;
        return dlg.ShowDialog(&terrain, &contour, mode, -1, &low, &high, &gradiente);
    }
    TerrainData terrain;
};

TEST_F(TerrainDlgTest, SwatchesShowTheColoursAndThePickerReplacesOne)
{
    ContourLineData contour = Contour(1, 1);
    // The script draws the four swatches itself before looking at their fills. Those scripted
    // redraws are not counted by Redraws, which is why item 36 still stands at 0 and reaches 1
    // only after the pick.
    ExpectDialog(kDialog, {Act::Redraw(29), Act::Redraw(32), Act::Redraw(36), Act::Redraw(40), Act::Run([](short id) {
                               EXPECT_EQ(Swatch(id, 29), Gfx::Color(255, 0, 0));
                               EXPECT_EQ(Swatch(id, 32), Gfx::Color(0, 255, 0));
                               EXPECT_EQ(Swatch(id, 36), Gfx::Color(0, 0, 255));
                               EXPECT_EQ(Swatch(id, 40), Gfx::Color(255, 255, 255));
                               EXPECT_EQ(Redraws(id, 36), 0);
                           }),
                           Act::ClickUserItem(36), Act::Redraw(36), Act::Run([](short id) {
                               // Still open, the picked colour redrawn.
                               EXPECT_EQ(Redraws(id, 36), 1);
                               EXPECT_EQ(Swatch(id, 36), Gfx::Color(0, 255, 0));
                           }),
                           Act::Click(1)});
    // The picker answers in components up to 65535, the record holds 0 to 1 and the drawing 0 to
    // 255, so this one green is checked as 65535, 1 and 255.
    ExpectColour(0, 65535, 0);
    CTerrainDlg dlg;
    ASSERT_TRUE(Show(dlg, contour, 1));
    EXPECT_TRUE(Same(contour.depthColour[2], kGreen));
    EXPECT_TRUE(Same(contour.depthColour[0], kRed));
    EXPECT_EQ(ColourFlags(dlg), (std::vector<int>{0, 0, 1, 0}));
    // The picker was opened on the swatch's former blue, not on a fixed colour.
    EXPECT_EQ(HostCalls::CallsNamed("DGGetColor").back().detail, "0 0 65535");
}

TEST_F(TerrainDlgTest, CancelledPickerAndAnUnchangedColourAreNoChange)
{
    ContourLineData contour = Contour(1, 1);
    ExpectDialog(kDialog, {Act::ClickUserItem(29), Act::ClickUserItem(40), Act::Run([](short id) {
                               EXPECT_EQ(Redraws(id, 29), 0);
                               EXPECT_EQ(Redraws(id, 40), 1);
                           }),
                           Act::Click(1)});
    // Answers are used in the order queued: the cancel goes to item 29 and the white to item 40.
    // White is what item 40 already had, so it is redrawn but its flag stays 0.
    ExpectColourCancel();
    ExpectColour(65535, 65535, 65535);
    CTerrainDlg dlg;
    ASSERT_TRUE(Show(dlg, contour, 1));
    EXPECT_EQ(ColourFlags(dlg), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Same(contour.depthColour[0], kRed));
}

TEST_F(TerrainDlgTest, ColoursOfUnusedLevelsAreNeitherShownNorWritten)
{
    // Level 1 turned off after its colour was picked: that colour stays.
    ContourLineData contour = Contour(1, 0);
    ExpectDialog(kDialog, {Act::Run([](short id) {
                               EXPECT_FALSE(Enabled(id, 32));
                               EXPECT_TRUE(Enabled(id, 36));
                           }),
                           Act::ClickUserItem(36), Act::Toggle(37), Act::Run([](short id) {
                               // Turning level 1 off also disables the check box of level 2, item
                               // 33: the second middle level is available only while the first is
                               // in use.
                               EXPECT_FALSE(Enabled(id, 36));
                               EXPECT_FALSE(Enabled(id, 32));
                               EXPECT_FALSE(Enabled(id, 33));
                           }),
                           Act::Click(1)});
    ExpectColour(65535, 0, 0);
    CTerrainDlg dlg;
    ASSERT_TRUE(Show(dlg, contour, 1));
    // The red picked for level 1 is dropped on OK because the level is no longer used by then.
    EXPECT_TRUE(Same(contour.depthColour[2], kBlue));
    EXPECT_EQ(ColourFlags(dlg), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(contour.useMiddle1, 0);
}

TEST_F(TerrainDlgTest, DefaultsModeWritesColoursButNoLevels)
{
    // Mode 0: the level edits stay disabled, the second level's swatch follows
    // its check box alone, and its colour is written once that level is used.
    gDlgCmd = 1;
    ContourLineData contour = Contour(1, 0);
    // A value outside the 100 to 130 range passed to the dialog, so a level written back by
    // mistake would replace the 5 and be noticed.
    contour.depthHighest = 5;
    ExpectDialog(kDialog, {Act::Toggle(33), Act::Run([](short id) {
                               EXPECT_TRUE(Enabled(id, 32));
                               EXPECT_FALSE(Enabled(id, 31));
                           }),
                           Act::ClickUserItem(32), Act::Click(1)});
    ExpectColour(0, 0, 0);
    CTerrainDlg dlg;
    ASSERT_TRUE(Show(dlg, contour, 0));
    EXPECT_EQ(ColourFlags(dlg), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_TRUE(Same(contour.depthColour[1], (API_RGBColor{0, 0, 0})));
    EXPECT_EQ(contour.depthHighest, 5);
    EXPECT_EQ(dlg.contourChanges.flag[17], 0);
}

TEST_F(TerrainDlgTest, ExtraButtonKeepsTheRecordsColours)
{
    ContourLineData contour = Contour(1, 1);
    // Item 48 closes the dialog with a false result and sets extraButton, so the black picked just
    // before must reach neither the record nor the flags.
    ExpectDialog(kDialog, {Act::ClickUserItem(29), Act::Click(48)});
    ExpectColour(0, 0, 0);
    CTerrainDlg dlg;
    EXPECT_FALSE(Show(dlg, contour, 1));
    EXPECT_TRUE(dlg.base.extraButton);
    EXPECT_TRUE(Same(contour.depthColour[0], kRed));
    EXPECT_EQ(ColourFlags(dlg), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TerrainDlgTest, LevelsMustRiseThroughTheLevelsInUse)
{
    // Opened in mode 1 on 100 ... 130 the levels are proposed in thirds; the
    // case then types its levels (39, 35, 31, 28) and check boxes and presses OK.
    struct Case {
        bool level1, level2;
        double lowest, middle1, middle2, highest;
        bool accepted;
    };
    // Neighbouring levels in use must rise strictly: 110 and 110 fail in the second case. Levels
    // switched off are skipped, so the fifth case passes with middle1 at 130 above the highest
    // level of 101, since only 100 < 101 counts; 100 and 100 in the last case fail.
    const Case cases[] = {
        {true, true, 100, 110, 120, 130, true},
        {true, true, 100, 110, 110, 130, false},
        {true, false, 100, 110, 125, 130, true},
        {true, false, 100, 110, 120, 110, false},
        {false, false, 100, 130, 100, 101, true},
        {false, false, 100, 110, 120, 100, false},
    };
    for (const Case& c : cases) {
        // Each case starts with both middle levels on, so one toggle of a check box always means
        // off.
        ContourLineData contour = Contour(1, 1);
        std::vector<DialogAction> actions{Act::Run([](short id) {
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 39), 100);
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 35), 110);
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 31), 120);
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 28), 130);
        })};
        actions.push_back(Act::TypeReal(39, c.lowest));
        actions.push_back(Act::TypeReal(35, c.middle1));
        actions.push_back(Act::TypeReal(31, c.middle2));
        actions.push_back(Act::TypeReal(28, c.highest));
        // Level 2 is switched off before level 1, because switching level 1 off disables item 33.
        if (!c.level2)
            actions.push_back(Act::Toggle(33));
        if (!c.level1)
            actions.push_back(Act::Toggle(37));
        actions.push_back(Act::Click(1));
        // A refused OK leaves the dialog open with the script used up; autoCancel then ends it,
        // and Show returns false.
        ExpectDialog(kDialog, actions, /*autoCancel=*/true);
        if (!c.accepted)
            ExpectAlert(1);
        CTerrainDlg dlg;
        EXPECT_EQ(Show(dlg, contour, 1), c.accepted) << c.lowest << " " << c.middle1 << " " << c.highest;
    }
}

}  // namespace
