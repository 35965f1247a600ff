// The settings, information, message and forced-update dialogs through the
// scripted user, the settings dialog also from the settings sub-palette.
#include "addon/4_front/SettsDlg.hpp"

#include <filesystem>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/SubPalettes.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Preferences.hpp"
#include "framework/core/VF_UniString.hpp"
#include "tests/addon/AddonFixture.hpp"

using namespace HostScript;
namespace fs = std::filesystem;

namespace {

std::string Text(short dialId, short item) { return DGGetItemText(dialId, item).ToCStr(GS::CC_UTF8); }
std::string U8(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }
VF_String Str(const char* s) { return VF_String(s, VF_String::EncUTF8); }

class SettsDlgTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        OpenPalette();
    }
    // Gives the result the latest modal dialog ended with. -99 stands for no modal dialog having
    // run, so a missing dialog shows up as a wrong number and back() is not called on an empty
    // list.
    static short LastClose() { return SimHost::ModalRuns().empty() ? -99 : SimHost::ModalRuns().back().result; }
};

// Follows a value through the whole round: changed in gMain, stored by item 13, wiped from memory,
// read back on opening, then replaced by item 14.
TEST_F(SettsDlgTest, StoreFromTheSettingsSubPaletteComesBackAtTheNextOpening)
{
    HostUser::PaletteClick(kToolsPltDialog, 5);
    ASSERT_NE(gCSettingsPlt.state.dialId, 0);
    gMain.roadData.id = Str("MYROAD");
    gMain.globalData.cameraDistance = 14.0;
    // The script is queued before the click, because the modal dialog opens and ends inside that
    // click.
    ExpectDialog(32557, {Act::Run([](short id) {
                             EXPECT_EQ(DGGetDialogTitle(id).ToCStr(GS::CC_UTF8), "Settings");
                             // There is no OK here: the dialog is left through Cancel, Store, Load
                             // or the extra button.
                             EXPECT_FALSE(DGIsItemVisible(id, 1));
                             EXPECT_TRUE(DGIsItemVisible(id, 2));
                             EXPECT_EQ(Text(id, 2), "Cancel");
                             EXPECT_EQ(Text(id, 13), "Store the current settings");
                             EXPECT_EQ(Text(id, 14), "Load the library's settings");
                             EXPECT_EQ(Text(id, 5), "Store: the current settings of every kind");
                             short w = 0, h = 0;
                             DGGetDialogClientSize(id, &w, &h);
                             EXPECT_EQ(w, 340);
                             EXPECT_EQ(h, 263);
                         }),
                         Act::Click(13)});
    HostUser::PaletteClick(gCSettingsPlt.state.dialId, 5);
    EXPECT_EQ(LastClose(), 0);  // ended by the host's abort

    HostUser::ChooseMenu(32501, 1);  // hides
    gCToolsPlt.DoClose();
    // The id is emptied while the palette is closed, so MYROAD can only come back from the store.
    gMain.roadData.id = Str("");
    OpenPalette();
    EXPECT_EQ(U8(gMain.roadData.id), "MYROAD");
    EXPECT_DOUBLE_EQ(gMain.globalData.cameraDistance, 14.0);

    // Loading gives the part's values back, now and at the next opening.
    HostUser::PaletteClick(kToolsPltDialog, 5);
    ExpectDialog(32557, {Act::Click(14)});
    HostUser::PaletteClick(gCSettingsPlt.state.dialId, 5);
    EXPECT_EQ(U8(gMain.roadData.id), "ROAD");
    // If loading changed only gMain, this second opening would bring MYROAD back from the store.
    gCToolsPlt.DoClose();
    OpenPalette();
    EXPECT_EQ(U8(gMain.roadData.id), "ROAD");
}

// The return value is false for each of these endings, so a caller must read base.extraButton to
// tell the extra button from Store or Cancel.
TEST_F(SettsDlgTest, ShowDialogAnswersFalseForStoreCancelAndTheExtraButton)
{
    CSettsDlg dlg;
    ExpectDialog(32557, {Act::Click(13)});
    EXPECT_FALSE(dlg.ShowDialog());
    EXPECT_FALSE(dlg.base.extraButton);
    ExpectDialogCancel(32557);
    EXPECT_FALSE(dlg.ShowDialog());

    // The extra button keeps the position, which the next opening takes.
    ExpectDialog(32557, {Act::Run([](short id) { DGSetDialogClientPosition(id, 120, 80); }), Act::Click(15)});
    EXPECT_FALSE(dlg.ShowDialog());
    EXPECT_TRUE(dlg.base.extraButton);
    EXPECT_EQ(dlg.base.savedX, 120);
    EXPECT_EQ(dlg.base.savedY, 80);
    // The same dlg object is shown again, since the saved position lives in its base.
    ExpectDialog(32557, {Act::Run([](short id) {
                             short x = 0, y = 0;
                             DGGetDialogClientPosition(id, &x, &y);
                             EXPECT_EQ(x, 120);
                             EXPECT_EQ(y, 80);
                         }),
                         Act::Click(2)});
    EXPECT_FALSE(dlg.ShowDialog());
    // The flag was true before this run, so cancelling must have cleared it.
    EXPECT_FALSE(dlg.base.extraButton);
}

// The settings command first brings the floor plan to the front. It stays there after the dialog
// is cancelled; the 3D window is not restored.
TEST_F(SettsDlgTest, SettingsCommandFromThe3DWindowAndWhenTheWindowCannotChange)
{
    ASSERT_EQ(Host().UserSwitchWindow(API_WindowType_3D), NoError);
    ExpectDialogCancel(32557);
    gMain.Settings();
    // Starts as None, so the floor plan answer must come from the query.
    API_WindowTypeID kind = API_WindowType_None;
    ASSERT_EQ(VF_Database::WindowType(kind), NoError);
    EXPECT_EQ(kind, API_WindowType_FloorPlan);

    ASSERT_EQ(Host().UserSwitchWindow(API_WindowType_3D), NoError);
    // With the window change failing, the command ends in an alert. The count of modal runs taken
    // before the call proves that the settings dialog was not opened.
    HostCalls::InjectFailure("ACAPI_Automate 'CHWD'", APIERR_GENERAL);
    const std::size_t runs = SimHost::ModalRuns().size();
    ExpectAlert(1);
    gMain.Settings();
    EXPECT_EQ(SimHost::ModalRuns().size(), runs);
}

// Runs the dialog twice: through the menu's command, where only the closing item can be seen, and
// directly, where OK must answer true.
TEST_F(SettsDlgTest, InformationShowsTheVersionLines)
{
    ExpectDialog(32529, {Act::Run([](short id) {
                             EXPECT_EQ(Text(id, 1), "OK");
                             EXPECT_FALSE(DGIsItemVisible(id, 2));
                             EXPECT_EQ(Text(id, 3), "Add-on:");
                             EXPECT_EQ(Text(id, 6), "LantovaPlus 3 (AC25)");
                             EXPECT_EQ(Text(id, 7), "3.1.0");
                             EXPECT_EQ(Text(id, 8), "2026-12-13");
                         }),
                         Act::Click(1)});
    gMain.ShowInfos();
    EXPECT_EQ(LastClose(), 1);
    CDlgInfos infos;
    ExpectDialog(32529, {Act::Click(1)});
    EXPECT_TRUE(infos.ShowDialog());
}

TEST_F(SettsDlgTest, MessageDialogShowsItsTextAndCloses)
{
    CDamDlg dam;
    ExpectDialog(32563, {Act::Run([](short id) {
                             EXPECT_EQ(Text(id, 4), "The operation could not be completed.");
                             EXPECT_FALSE(DGIsItemVisible(id, 2));
                         }),
                         Act::Click(1)});
    EXPECT_TRUE(dam.ShowDialog());
    // The dialog id falls back to 0 once the dialog has closed.
    EXPECT_EQ(dam.base.dialId, 0);
    // Called directly with no dialog open: the handler hands back the item number it was given.
    EXPECT_EQ(dam.MsgClick(2), 2);
}

// Button and box are independent: button 1 answers true and button 2 false, while dontAsk follows
// the box whichever button closes the dialog.
TEST_F(SettsDlgTest, ForcedUpdateQuestionRemembersTheBox)
{
    struct Case {
        bool box;
        short button;
        bool result;
        bool dontAsk;
    };
    // All four pairs of box and button.
    const Case cases[] = {{true, 2, false, true}, {false, 1, true, false}, {true, 1, true, true}, {false, 2, false, false}};
    CForceUpdDlg dlg;
    for (const Case& c : cases) {
        // The trace number joins button and box: 21 is button 2 with the box ticked, 10 is button
        // 1 without.
        SCOPED_TRACE(c.button * 10 + c.box);
        // Starts as the opposite of the expected value, so a dialog that left the field alone
        // would fail each case.
        dlg.dontAsk = !c.dontAsk;  // cleared on opening whatever it held
        std::vector<HostScript::DialogAction> actions{Act::Run([](short id) {
            EXPECT_EQ(Text(id, 1), "Update");
            EXPECT_EQ(Text(id, 5), "Do not ask again");
            EXPECT_FALSE(DGGetCheckBoxState(id, 5));
        })};
        // The box opens unticked, so one toggle ticks it and none leaves it clear.
        if (c.box)
            actions.push_back(Act::Toggle(5));
        actions.push_back(Act::Click(c.button));
        ExpectDialog(32574, actions);
        EXPECT_EQ(dlg.ShowDialog(), c.result);
        EXPECT_EQ(dlg.dontAsk, c.dontAsk);
    }
}

}  // namespace
