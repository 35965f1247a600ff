/*
 * Plays a user and a host against the tool palette and its sub-palettes. Clicks, menu choices,
 * palette messages and project notifications go in; open dialogs, button pictures, enabled items,
 * menu texts and the host's call log are read back. The palettes and the mode flags are globals,
 * so a test that flips a flag sets it back by hand. Answers to dialogs and alerts must be queued
 * before the click that brings them up, because the click returns only when the command is done.
 */
#include "addon/4_front/ToolsPlt.hpp"

#include <gmock/gmock.h>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/ProjectNotify.hpp"
#include "addon/4_front/SubPalettes.hpp"
#include "host/api/Menus.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/api/Selectors.hpp"
#include "host/os/Hooks.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/types/ApiDatabase.hpp"
#include "tests/addon/AddonFixture.hpp"

using ::testing::HasSubstr;

namespace {

class ToolsPltTest : public AddonFixture {
protected:
    // The palette is opened last, after the add-on is loaded, so each test starts with a tool
    // palette on screen and no scripted answers of its own.
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        OpenPalette();
    }
    void Click(short dialId, short item, unsigned mods = 0) { HostUser::PaletteClick(dialId, item, mods); }
    // Which sub-palettes are open, by dialog.
    static std::vector<short> OpenSubs()
    {
        // A sub-palette counts as open while its dialog id is not 0. Comparing the list with a
        // single id therefore also proves that no other sub-palette is open.
        std::vector<short> open;
        ForEachSubPlt([&](auto& plt) {
            if (plt.state.dialId != 0)
                open.push_back(plt.state.dialId);
        });
        return open;
    }
};

// The keys of the SOSI chord: control and shift.
constexpr unsigned kChordKeys = OS::Key_Control | OS::Key_Shift;

// Failed is not a window kind: it stands for the host refusing to say which window is in front.
enum class Win { Plan, Section, Worksheet, Failed };

// Each row puts a window in front, sends the window change notification and compares the whole
// palette state with the table.
TEST_F(ToolsPltTest, WindowSetupFollowsTheWindowKindAndTheSOSIMode)
{
    struct Case {
        Win window;
        bool sosi;
        bool visible;      // after setup, starting from hidden (plan, section) or visible (worksheet)
        bool inputs, earth, urban, settings, update;
        bool readout;
    };
    // SOSI mode turns the visibility round: on a plan the palette appears normally and stays
    // hidden in SOSI mode, on a worksheet it is the other way about. The enabled buttons depend on
    // the window alone. The Failed rows equal the Plan rows, so an unknown window is treated as a
    // floor plan.
    const Case cases[] = {
        {Win::Plan, false, true, true, true, true, true, true, true},
        {Win::Plan, true, false, true, true, true, true, true, true},
        {Win::Section, false, true, false, true, false, false, true, false},
        {Win::Section, true, false, false, true, false, false, true, false},
        {Win::Worksheet, false, false, true, false, false, false, false, false},
        {Win::Worksheet, true, true, true, false, false, false, false, false},
        {Win::Failed, false, true, true, true, true, true, true, true},
        {Win::Failed, true, false, true, true, true, true, true, true},
    };
    const API_WindowInfo section = Host().AddSectionDatabase();
    const API_WindowInfo sheet = Host().AddWorksheet("Sheet", "W1");
    for (const Case& c : cases) {
        // The trace number is twice the window kind plus the mode: a section in SOSI mode reads 3.
        SCOPED_TRACE(static_cast<int>(c.window) * 2 + c.sosi);
        gIsACNorvegian = c.sosi;
        Click(kToolsPltDialog, 3);  // a sub-palette open: setup closes it
        // The worksheet rows start visible and the others hidden. In normal mode setup must
        // therefore change the visibility, and in SOSI mode it must leave it as it was.
        if (c.window == Win::Worksheet)
            DGShowModelessDialog(kToolsPltDialog, 0);
        else
            DGHideModelessDialog(kToolsPltDialog);
        // Injected failures are cleared before the window is chosen and again after the
        // notification, so the refusal meets only the setup under test and not the checks or the
        // next row.
        HostCalls::ClearInjections();
        switch (c.window) {
        case Win::Plan: Host().SetWindow(API_WindowType_FloorPlan); break;
        case Win::Section: Host().SetWindow(API_WindowType_Section, section.databaseUnId); break;
        case Win::Worksheet: Host().SetWindow(API_WindowType_Worksheet, sheet.databaseUnId); break;
        case Win::Failed: HostCalls::InjectFailure("ACAPI_Database 'GWIN'", APIERR_GENERAL); break;
        }
        Notify_Project_Proc(APINotify_ChangeWindow, 0);
        HostCalls::ClearInjections();
        EXPECT_TRUE(OpenSubs().empty());
        EXPECT_EQ(Visible(kToolsPltDialog), c.visible);
        EXPECT_EQ(gCToolsPlt.inpEnabled, c.inputs);
        EXPECT_EQ(gCToolsPlt.earthEnabled, c.earth);
        EXPECT_EQ(gCToolsPlt.urbanEnabled, c.urban);
        EXPECT_EQ(gCToolsPlt.settEnabled, c.settings);
        EXPECT_EQ(gCToolsPlt.updEnabled, c.update);
        // Items 7 to 14 form the coordinate readout and are switched together.
        for (short i = 7; i <= 14; ++i)
            EXPECT_EQ(ItemEnabled(kToolsPltDialog, i), c.readout) << "item " << i;
    }
    gIsACNorvegian = false;
    Host().SetWindow(API_WindowType_FloorPlan);
}

// In a section only the earth button among the sub-palette openers works, and it opens a different
// palette, 32405, from the 32402 used on a plan.
TEST_F(ToolsPltTest, SectionWindowEarthOpensTheSectionPaletteOthersAreDisabled)
{
    const API_WindowInfo section = Host().AddSectionDatabase();
    Host().SetWindow(API_WindowType_Section, section.databaseUnId);
    Notify_Project_Proc(APINotify_ChangeWindow, 0);
    EXPECT_EQ(Picture(kToolsPltDialog, 2), "Pal_Input_Dis.jpg");
    EXPECT_EQ(Picture(kToolsPltDialog, 4), "Pal_Urban_Dis.jpg");
    EXPECT_EQ(Picture(kToolsPltDialog, 5), "Pal_Settings_Dis.jpg");
    // Clicking a disabled button must be refused by the palette's own handling: nothing opens.
    for (short item : {2, 4, 5}) {
        Click(kToolsPltDialog, item);
        EXPECT_TRUE(OpenSubs().empty());
    }
    Click(kToolsPltDialog, 3);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32405});
    // The newest registration is the sub-palette just opened. Its flags must name the section
    // window alone, or the host would also keep it for other windows.
    EXPECT_EQ(HostPalettes::Registered().back().flags, APIPalFlag_Section);
    EXPECT_EQ(Picture(kToolsPltDialog, 3), "Pal_Earth_Press.jpg");
    // The host's close message closes only that palette.
    HostUser::PaletteMessage(32405, APIPalMsg_Close);
    EXPECT_TRUE(OpenSubs().empty());
    EXPECT_TRUE(HostDialogs::IsOpen(kToolsPltDialog));
}

// The worksheet counterpart: only the inputs button works and it opens 32406.
TEST_F(ToolsPltTest, WorksheetInputsOpensTheWorksheetPaletteAndUpdateIsDisabled)
{
    const API_WindowInfo sheet = Host().AddWorksheet("Sheet", "W1");
    Host().SetWindow(API_WindowType_Worksheet, sheet.databaseUnId);
    Notify_Project_Proc(APINotify_ChangeWindow, 0);
    EXPECT_FALSE(Visible(kToolsPltDialog));
    // Setup hides the tool palette on a worksheet in normal mode, so the test shows it again
    // before it can click.
    DGShowModelessDialog(kToolsPltDialog, 0);
    EXPECT_EQ(Picture(kToolsPltDialog, 6), "Pal_Update_Dis.jpg");
    Click(kToolsPltDialog, 2);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32406});
    EXPECT_EQ(HostPalettes::Registered().back().flags, APIPalFlag_Worksheet);
    HostUser::PaletteMessage(32406, APIPalMsg_Close);
    EXPECT_TRUE(OpenSubs().empty());
}

// One sub-palette at most is open at a time: its own button closes it, another button replaces it.
TEST_F(ToolsPltTest, ButtonsToggleTheirPaletteAndSwitchBetweenPalettes)
{
    Click(kToolsPltDialog, 2);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32401});
    EXPECT_EQ(Picture(kToolsPltDialog, 2), "Pal_Input_Press.jpg");
    Click(kToolsPltDialog, 2);
    EXPECT_TRUE(OpenSubs().empty());
    EXPECT_EQ(Picture(kToolsPltDialog, 2), "Pal_Input.jpg");
    // Opened a third time so that the switch below starts with a palette to close.
    Click(kToolsPltDialog, 2);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32401});

    Click(kToolsPltDialog, 4);
    // The list holds 32403 alone, so opening the new palette also closed 32401.
    EXPECT_EQ(OpenSubs(), std::vector<short>{32403});
    Click(kToolsPltDialog, 3);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32402});
    Click(kToolsPltDialog, 5);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32404});
    // Hiding the palette closes its sub-palette.
    HostUser::ChooseMenu(32501, 1);
    EXPECT_TRUE(OpenSubs().empty());
}

// The chord on the About button is taken as a mode switch only while the mode is off. After that
// the same click is an ordinary About click.
TEST_F(ToolsPltTest, TheSOSIChordSwitchesTheModeOnceThenAboutShowsItsWindow)
{
    // No dialog is queued here, because the first chord click shows none.
    Click(kToolsPltDialog, 1, kChordKeys);
    EXPECT_TRUE(gIsACNorvegian);
    // With the mode on, the inputs button leads to 32407 instead of 32401.
    Click(kToolsPltDialog, 2);
    EXPECT_EQ(OpenSubs(), std::vector<short>{32407});
    HostScript::ExpectDialog(32730, {HostScript::Act::Click(1)});
    Click(kToolsPltDialog, 1, kChordKeys);
    EXPECT_TRUE(gIsACNorvegian);
    // The About click closed the inputs palette opened above.
    EXPECT_TRUE(OpenSubs().empty());
    // One more flag than the chord is no chord.
    HostScript::ExpectDialog(32730, {HostScript::Act::Click(1)});
    // The mode is cleared first, so a chord wrongly accepted would be seen turning it on. The keys
    // must match exactly; control and shift held together with another key do not count.
    gIsACNorvegian = false;
    Click(kToolsPltDialog, 1, kChordKeys | OS::Key_Option);
    EXPECT_FALSE(gIsACNorvegian);
}

// The edition flag selects which palette the inputs button opens, here 32575 with 13 buttons.
TEST_F(ToolsPltTest, TheAustrianEditionsInputsPaletteImportsAnASCGrid)
{
    gIsACAustrian = true;
    Click(kToolsPltDialog, 2);
    // The flag is needed only while the palette is being opened, so it is put back before the
    // checks, and a failed ASSERT cannot carry it into another test.
    gIsACAustrian = false;
    ASSERT_EQ(OpenSubs(), std::vector<short>{32575});
    EXPECT_EQ(CInputsASCPlt::Def().count, 13);
    // Thirteen buttons of 50, less one, make 649.
    EXPECT_EQ(HostDialogs::Find(32575)->height, 50 * 13 - 1);
    EXPECT_EQ(HostDialogs::Find(32575)->width, 49);
    HostScript::ExpectFilesCancel();
    Click(32575, 5);
    Click(32575, 13);
    // Exactly one launch after two clicks: the cancelled file choice launched nothing and the last
    // button opened the guide.
    ASSERT_EQ(HostLaunch::URLs().size(), 1u);
    EXPECT_THAT(HostLaunch::URLs()[0], HasSubstr("Documentation/INT_LantovaPlus_31.pdf"));
}

// Every button of every sub-palette: each command refuses by name with
// nothing changed; the last button opens the user guide.
TEST_F(ToolsPltTest, EveryButtonRunsItsCommandAndEnablesThePalettesAgain)
{
    struct Opener {
        short dialog;
        short button;
        bool sosi;
    };
    // The inputs button appears twice, since the mode decides between 32401 and 32407.
    const Opener openers[] = {{32401, 2, false}, {32407, 2, true}, {32402, 3, false},
                              {32403, 4, false}, {32404, 5, false}};
    for (const Opener& o : openers) {
        // The mode must be set before the click, which reads it to choose the palette.
        gIsACNorvegian = o.sosi;
        Click(kToolsPltDialog, o.button);
        ASSERT_EQ(OpenSubs(), std::vector<short>{o.dialog});
        short count = 0;
        const SubPltButton* buttons = nullptr;
        // The sub-palettes have different types, so the count and the button table are copied out
        // of the visitor for the loop that follows.
        ForEachSubPlt([&](auto& plt) {
            if (plt.state.dialId == o.dialog) {
                count = plt.Def().count;
                buttons = plt.Def().buttons;
            }
        });
        // The terrain commands that are built open their settings dialog
        // (cancelled here) or, for a mesh, do nothing without a selection.
        const std::map<std::string, short> built = {{"Pal_Point.jpg", 32555}, {"Pal_Constr.jpg", 32545},
                                                    {"Pal_Outline.jpg", 32546}, {"Pal_Mesh.jpg", 32547},
                                                    {"Pal_MeshAC.jpg", 0}, {"Pal_SHP.jpg", 32530},
                                                    {"Pal_SOSI.jpg", 32538}, {"Pal_Plateau.jpg", 32553},
                                                    {"Pal_Wall.jpg", 32550}, {"Pal_Obstacle.jpg", 32560},
                                                    {"Pal_Road.jpg", 32554}, {"Pal_CL.jpg", 32549},
                                                    {"Pal_Slopes.jpg", 32548}, {"Pal_Gradient.jpg", 32652},
                                                    {"Pal_Bridge.jpg", 32579}, {"Pal_Sidewalk.jpg", 32552},
                                                    {"Pal_Ditch.jpg", 32650}, {"Pal_Curb.jpg", 32651},
                                                    {"Pal_Railway.jpg", 32580}, {"Pal_Basin.jpg", 32559},
                                                    {"Pal_Building.jpg", 32561}};
        // Each button is sorted by the command it runs. The answers that command needs are queued,
        // the click is made, and pltEnabled must be true afterwards, which shows that the palettes
        // are usable again after a cancel or an alert.
        for (short item = 1; item <= count; ++item) {
            SCOPED_TRACE(std::to_string(o.dialog) + " button " + std::to_string(item));
            // The launch list is emptied per button, so the single guide entry checked at the end
            // belongs to the last click.
            HostLaunch::Clear();
            // The commands that are built open their settings dialog, ask for
            // their file first, or say nothing; the user cancels and nothing
            // changes.
            const auto command = buttons[item - 1].command;
            const bool asksFile =
                command == &Main::ImportTXT || command == &Main::ImportASC || command == &Main::ImportDXF;
            const bool choosesShape = command == &Main::ImportSHAPE;
            const bool opensSettings = command == &Main::Settings;
            // XYZ with nothing selected says nothing; the drawing shortcuts arm a tool.
            const bool silent = command == &Main::XYZ || command == &Main::Polygon || command == &Main::Hatch;
            if (command == &Main::Paints) {  // the painter part is not loaded: asked for, then error 10
                HostScript::ExpectFolderCancel();
                HostScript::ExpectAlert(1, -1);
                HostScript::ExpectAlert(1, -1);
                Click(o.dialog, item);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            if (command == &Main::Sections) {  // no road part in this library: the search's alert
                HostFolderDialog::ExpectCancel();
                HostScript::ExpectAlert(1);
                // The number of alerts is taken before the click, so the check is on what this
                // command adds and not on alerts from earlier buttons.
                const std::size_t alerts = HostScript::Alerts().size();
                Click(o.dialog, item);
                EXPECT_EQ(HostScript::Alerts().size(), alerts + 1);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            if (command == &Main::Markers) {  // markers on the survey points: their part is not loaded here
                HostScript::ExpectFolderCancel();
                HostScript::ExpectAlert(1, -1);
                Click(o.dialog, item);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            if (command == &Main::ExportTXT || command == &Main::Calculation) {  // no terrain: an alert
                HostScript::ExpectAlert(1, -1);
                Click(o.dialog, item);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            // Trees without their part: the library folder is asked for and the
            // part reported missing; cameras without a terrain: the alert;
            // gravity: the object settings, cancelled.
            if (command == &Main::Trees || command == &Main::Cameras || command == &Main::Gravity) {
                if (command == &Main::Trees)
                    HostScript::ExpectFolderCancel();
                if (command != &Main::Gravity)
                    HostScript::ExpectAlert(1, -1);
                else
                    HostScript::ExpectSettingsCancel();
                Click(o.dialog, item);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            // Commands not named one by one are looked up by their picture. The number found is
            // the settings dialog to cancel; 0, as for Pal_MeshAC.jpg, means that no dialog is
            // expected.
            const auto b = built.find(buttons[item - 1].picture);
            // The last button is kept out by item < count and falls through to the guide check.
            // The order of the branches below matters: b may be read only when the other flags are
            // false, for only then has the lookup surely found an entry.
            if (item < count && (asksFile || choosesShape || opensSettings || silent || b != built.end())) {
                if (asksFile)
                    HostScript::ExpectFilesCancel();
                else if (choosesShape)
                    HostScript::ExpectDialog(32530, {HostScript::Act::Click(2)});
                else if (opensSettings)
                    HostScript::ExpectDialogCancel(32557);
                else if (!silent && b->second != 0)
                    HostScript::ExpectDialogCancel(b->second);
                // These commands may be cancelled without a word, so the number of alerts must not
                // move.
                const std::size_t alerts = HostScript::Alerts().size();
                Click(o.dialog, item);
                EXPECT_EQ(HostScript::Alerts().size(), alerts);
                EXPECT_TRUE(gCToolsPlt.pltEnabled);
                continue;
            }
            // Every button but the last runs a command handled above; the last opens the user guide.
            ASSERT_EQ(item, count) << buttons[item - 1].picture;
            const std::size_t alerts = HostScript::Alerts().size();
            Click(o.dialog, item);
            EXPECT_EQ(HostScript::Alerts().size(), alerts);
            EXPECT_EQ(HostLaunch::URLs().size(), 1u);
            EXPECT_TRUE(ItemEnabled(kToolsPltDialog, 2));
            EXPECT_TRUE(gCToolsPlt.pltEnabled);
            // After the guide click the height field of the readout shows zeros.
            EXPECT_EQ(ItemText(kToolsPltDialog, 10), "0.0000");
        }
    }
    gIsACNorvegian = false;
    // Checked over all the palettes together: no command got as far as opening an undo step, so
    // the project was left unchanged.
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_CallUndoableCommand").empty());
}

// The shortcuts draw nothing. They set the element defaults and select the tool the user then
// draws with.
TEST_F(ToolsPltTest, DrawingShortcutsArmThePolylineWithPenOneAndTheHatchTool)
{
    API_Element polyline{};
    polyline.header.typeID = API_ElemType_PolyLine;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&polyline, nullptr), NoError);
    const std::int32_t lineType = polyline.polyLine.ltypeInd;
    // The default pen must differ from 1 beforehand, or the check after the command would prove
    // nothing.
    ASSERT_NE(polyline.polyLine.pen, 1);
    gMain.Polygon();
    API_ToolBoxItem tool{};
    // Asks the host which tool is now selected in the toolbox.
    ASSERT_EQ(ACAPI_Environment('GTBX', &tool), NoError);
    EXPECT_EQ(tool.typeID, API_ElemType_PolyLine);
    ASSERT_EQ(ACAPI_Element_GetDefaults(&polyline, nullptr), NoError);
    EXPECT_EQ(polyline.polyLine.pen, 1);
    // Only the pen may change; the line type read before the command must still be there.
    EXPECT_EQ(polyline.polyLine.ltypeInd, lineType);
    gMain.Hatch();
    ASSERT_EQ(ACAPI_Environment('GTBX', &tool), NoError);
    EXPECT_EQ(tool.typeID, API_ElemType_Hatch);
}

// Calls the commands straight on gMain, without a palette, so a mix-up of the two dialogs cannot
// be blamed on the button table.
TEST_F(ToolsPltTest, TheTwoWallCommandsEachOpenTheirOwnSettings)
{
    const std::pair<void (Main::*)(), short> commands[] = {{&Main::Walls, 32550}, {&Main::Obstacle, 32560}};
    for (const auto& [command, dialog] : commands) {
        HostScript::ExpectDialogCancel(dialog);
        (gMain.*command)();
        EXPECT_TRUE(HostScript::Alerts().empty());
    }
}

// A button's picture comes from three things: whether it is pressed, whether its palette is
// enabled and, for the XYZ button, gIsXYEdit.
TEST_F(ToolsPltTest, ButtonPicturesFollowPressedEnabledAndTheXYZMode)
{
    Click(kToolsPltDialog, 5);
    // The pressed item is set by hand, as if its command were running. Pressed outranks disabled:
    // item 3 keeps its _Press picture while its neighbours turn to _Dis.
    gCSettingsPlt.state.pressed = 3;
    gCSettingsPlt.EnableDisable(false);
    // The tool palette has its own switch; disabling the sub-palette does not reach it.
    gCToolsPlt.DoEnableDisable(false);
    EXPECT_EQ(Picture(32404, 3), "Pal_Marker_Press.jpg");
    EXPECT_EQ(Picture(32404, 1), "Pal_Compute_Dis.jpg");
    EXPECT_EQ(Picture(32404, 6), "Pal_Manual_Dis.jpg");
    // About keeps its plain picture even when the palette is disabled.
    EXPECT_EQ(Picture(kToolsPltDialog, 1), "Pal_About.jpg");
    for (short i = 2; i <= 6; ++i)
        EXPECT_THAT(Picture(kToolsPltDialog, i), HasSubstr("_Dis.jpg"));
    gCSettingsPlt.state.pressed = 0;
    gCSettingsPlt.EnableDisable(true);
    gCToolsPlt.DoEnableDisable(true);
    EXPECT_EQ(Picture(32404, 3), "Pal_Marker.jpg");

    Click(kToolsPltDialog, 4);
    EXPECT_EQ(Picture(32403, 9), "Pal_XYZ.jpg");
    gIsXYEdit = false;
    // Nothing is redrawn or updated by the test in between, so the name is worked out afresh from
    // the flag at each request.
    EXPECT_EQ(Picture(32403, 9), "Pal_XYZ1.jpg");
    EXPECT_EQ(gCUrbansPlt.GetImgDisable(9).ToCStr(VF_String::EncUTF8).Get(), std::string("Pal_XYZ1_Dis.jpg"));
    gIsXYEdit = true;
    // The buttons of the SOSI palette tried here answer with the plain picture name for the
    // pressed and disabled states too.
    EXPECT_EQ(gCWSWindPlt.GetImgPressed(1).ToCStr(VF_String::EncUTF8).Get(), std::string("Pal_SOSI_XYZ.jpg"));
    EXPECT_EQ(gCWSWindPlt.GetImgDisable(2).ToCStr(VF_String::EncUTF8).Get(), std::string("Pal_SOSI_Imp.jpg"));
    EXPECT_TRUE(gCEarthsPlt.GetImg(13).IsEmpty());
}

// The sub-palette keeps its place beside the tool palette when that is moved. It catches up in the
// idle call, not at the moment of the move.
TEST_F(ToolsPltTest, AnOpenSubPaletteFollowsTheToolPalette)
{
    Click(kToolsPltDialog, 3);
    DGSetDialogClientPosition(kToolsPltDialog, 200, 100);
    HostDialogs::IdleModeless();
    // 200 for the new left edge, 64 for the palette's width and a gap of 2 make 266. The top lies
    // 23 below the new 100, at 123.
    EXPECT_EQ(HostDialogs::Find(32402)->h, 266);
    EXPECT_EQ(HostDialogs::Find(32402)->v, 123);

    const API_WindowInfo section = Host().AddSectionDatabase();
    Host().SetWindow(API_WindowType_Section, section.databaseUnId);
    Click(kToolsPltDialog, 3);
    DGSetDialogClientPosition(kToolsPltDialog, 300, 50);
    HostDialogs::IdleModeless();
    // The section palette overlaps by 2 instead of leaving a gap: 300 + 64 - 2 is 362. The drop is
    // again 23, from 50 to 73.
    EXPECT_EQ(HostDialogs::Find(32405)->h, 300 + 64 - 2);
    EXPECT_EQ(HostDialogs::Find(32405)->v, 73);
}

TEST_F(ToolsPltTest, UpdateAndTheReadoutSwitchRefuseAndResetTheReadout)
{
    // Nothing selected and no terrain: nothing to update.
    HostScript::ExpectAlert(1, -1);
    Click(kToolsPltDialog, 6);
    // A value other than zero is written first, so that the reset can be seen.
    DGSetItemText(kToolsPltDialog, 10, GS::UniString("5"));
    // The readout asks for a point; cancelled, it is reset all the same.
    HostScript::ExpectCancel();
    HostDialogs::Toggle(kToolsPltDialog, 8);
    // The switch falls back to off by itself when no point was given.
    EXPECT_EQ(DGGetItemValLong(kToolsPltDialog, 8), 0);
    EXPECT_EQ(ItemText(kToolsPltDialog, 10), "0.0000");
}

// Changed units make the remembered terrain heights and the readout stale, so both are dropped on
// the notification.
TEST_F(ToolsPltTest, CoordResetForgetsTheTerrainAndShowsZeros)
{
    // Terrain fields and readout are filled with values a reset must replace.
    gCToolsPlt.teReady = true;
    gCToolsPlt.teMinZ = 3;
    gCToolsPlt.teBox.zMin = 1;
    DGSetItemValLong(kToolsPltDialog, 8, 1);
    for (short item : {10, 12, 14})
        DGSetItemText(kToolsPltDialog, item, GS::UniString("7"));
    // The log is emptied here so that the count below covers the notification alone.
    HostCalls::ClearLog();
    Notify_Project_Proc(APINotify_UnitsChanged, 0);
    EXPECT_FALSE(gCToolsPlt.teReady);
    EXPECT_EQ(gCToolsPlt.teMinZ, 0);
    // An empty box has its lowest value huge and its highest hugely negative, so the first real
    // height replaces both: with a height of 3 the range becomes 3 to 3.
    EXPECT_GT(gCToolsPlt.teBox.zMin, 1e308);
    EXPECT_LT(gCToolsPlt.teBox.zMax, -1e308);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Interface 'INCA'").size(), 1u);
    EXPECT_EQ(DGGetItemValLong(kToolsPltDialog, 8), 0);
    for (short item : {10, 12, 14}) {
        EXPECT_EQ(ItemText(kToolsPltDialog, item), "0.0000");
    }
    // Hidden: the terrain is forgotten, the dialog is left alone.
    DGHideModelessDialog(kToolsPltDialog);
    HostCalls::ClearLog();
    // Called directly this time. The missing 'INCA' call shows that a hidden palette is not
    // touched.
    gCToolsPlt.CoordReset();
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Interface 'INCA'").empty());
}

// The first menu item names what a click would do, so it reads Hide while the palette is visible
// and Show while it is not.
TEST_F(ToolsPltTest, EveryLanguagesMenuNamesItsFirstItemByThePalettesVisibility)
{
    for (short l = 0; l < 7; ++l) {
        // Menus not yet registered are added here, because their texts can be read back only once
        // the host knows them.
        if (!HostMenus::IsRegistered(static_cast<short>(32500 + l))) {
            ASSERT_EQ(ACAPI_Register_Menu(static_cast<short>(32500 + l), 0, 0, 0), NoError);
        }
    }
    // With placeholders on, a text without a resource of its own reads as list number and index,
    // which shows exactly which string was asked for.
    HostResources::UsePlaceholderStrings(true);
    gCToolsPlt.DoUpdate();
    for (short l = 0; l < 7; ++l) {
        // String 2 of a list is the Hide text, 1 the Show text and 4 the About text. For l = 0 the
        // first item must read 32510#2; l = 1 has real texts.
        EXPECT_EQ(HostMenus::ItemText(static_cast<short>(32500 + l), 1), l == 1 ? "Hide the tool palette"
                                                                                : std::to_string(32510 + l) + "#2");
        EXPECT_EQ(HostMenus::ItemText(static_cast<short>(32500 + l), 3), l == 1 ? "About LantovaPlus..."
                                                                                : std::to_string(32510 + l) + "#4");
    }
    gCToolsPlt.DoShowHide();
    for (short l = 0; l < 7; ++l)
        EXPECT_EQ(HostMenus::ItemText(static_cast<short>(32500 + l), 1), l == 1 ? "Show the tool palette"
                                                                                : std::to_string(32510 + l) + "#1");
    HostResources::UsePlaceholderStrings(false);
    // Closed reads as hidden.
    gCToolsPlt.DoShowHide();
    // The palette was shown again just before, so Show in the menu must result from the closing
    // and not be left over.
    gCToolsPlt.DoClose();
    gCToolsPlt.DoUpdate();
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Show the tool palette");
}

// Unloading must not leave a sub-palette behind. The dialog and its registration with the host are
// separate, so both are checked.
TEST_F(ToolsPltTest, FreeDataClosesTheOpenSubPaletteToo)
{
    Click(kToolsPltDialog, 4);
    ASSERT_EQ(OpenSubs(), std::vector<short>{32403});
    EXPECT_EQ(FreeData(), NoError);
    EXPECT_TRUE(OpenSubs().empty());
    EXPECT_FALSE(HostDialogs::IsOpen(32403));
    EXPECT_FALSE(HostPalettes::IsRegistered(32403));
}

// Once the project is closed the palette is gone, and a window change arriving later must find
// nothing to set up.
TEST_F(ToolsPltTest, ClosingTheProjectClosesThePaletteAndLaterWindowChangesDoNothing)
{
    Click(kToolsPltDialog, 2);
    Notify_Project_Proc(APINotify_Close, 0);
    EXPECT_EQ(gCToolsPlt.dialId, 0);
    EXPECT_TRUE(OpenSubs().empty());
    // This flag records that the palette was closed along with the project.
    EXPECT_TRUE(gCToolsPltClose);
    HostCalls::ClearLog();
    Notify_Project_Proc(APINotify_ChangeWindow, 0);
    // The add-on does not even ask which window is in front.
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Database 'GWIN'").empty());
}

// A user may have changed the operators' layer in the meantime, so an ordinary click on the tool
// palette has to put its flags back.
TEST_F(ToolsPltTest, EveryClickHidesTheOperatorsLayerAgain)
{
    API_Attribute attr;
    // With the whole structure zeroed the index is 0, and the host then looks the layer up by its
    // name.
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    std::strcpy(attr.header.name, "ZR_Operators");
    ASSERT_EQ(ACAPI_Attribute_Get(&attr), NoError);
    Host().SetLayerFlags(attr.header.index, 0x2 | 0x4);
    Click(kToolsPltDialog, 3);
    ASSERT_EQ(ACAPI_Attribute_Get(&attr), NoError);
    // The flags are replaced, not added to: had the old 0x6 been kept, the result would be 0x17.
    EXPECT_EQ(attr.header.flags, 0x11);
}

}  // namespace
