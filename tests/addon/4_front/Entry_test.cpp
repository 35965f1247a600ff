/*
 * Drives the add-on's entry points as the host would: environment check, registration,
 * initialization, menu choices and unloading, against a simulated host whose calls are logged and
 * can be made to fail. Tests that need a running add-on call Load first and then choose items of
 * menu 32500 plus the language number. Their effects are read from the add-on's globals, the
 * palette's dialog, the alerts and the call log. Since the log and the injected failures build up
 * within a test, they are cleared between steps wherever a later check counts calls or expects
 * success.
 */
#include "addon/4_front/Entry.hpp"

#include <gmock/gmock.h>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/4_front/PointsPlt.hpp"
#include "framework/geometry/SegmentationData.hpp"
#include "host/api/Hooks.hpp"
#include "host/api/Menus.hpp"
#include "host/api/Selectors.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/os/Hooks.hpp"
#include "host/types/ApiAttributes.hpp"
#include "tests/addon/AddonFixture.hpp"

using ::testing::HasSubstr;

namespace {

// Load is left to each test, because several must first set the language, the library folder or a
// failure that loading should meet.
class EntryTest : public AddonFixture {};

// Looks the layer up by name. Read found before the returned attribute, which describes a real
// layer only when found is true.
API_Attribute OperatorsLayer(bool* found)
{
    API_Attribute attr;
    // Zeroing leaves the header's index at 0, so the host searches by the name and not by an index
    // left on the stack.
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    std::strcpy(attr.header.name, kOperatorsLayerName);
    *found = ACAPI_Attribute_Get(&attr) == NoError;
    return attr;
}

// Only serverApplication differs between the two filled-in environments. The refused one must also
// come back with its name still empty, and a null pointer is refused too.
TEST_F(EntryTest, CheckEnvironmentAcceptsOnlyTheHostProper)
{
    API_EnvirParams envir;
    envir.serverInfo = {};
    envir.serverInfo.serverApplication = 1;
    EXPECT_EQ(CheckEnvironment(&envir), APIAddon_Preload);
    EXPECT_EQ(std::string(envir.addOnInfo.name.ToCStr(GS::CC_UTF8)), "LantovaPlus 3.1 (ACxxx)");
    EXPECT_EQ(std::string(envir.addOnInfo.description.ToCStr(GS::CC_UTF8)), "LantovaPlus");

    API_EnvirParams other;
    other.serverInfo = {};
    other.serverInfo.serverApplication = 3;
    EXPECT_EQ(CheckEnvironment(&other), APIAddon_DontRegister);
    EXPECT_TRUE(other.addOnInfo.name.IsEmpty());
    EXPECT_EQ(CheckEnvironment(nullptr), APIAddon_DontRegister);
}

// The comparison is case-sensitive, and a failed query counts as not Austrian even though the code
// is still AUT.
TEST_F(EntryTest, OnlyTheExactLanguageCodeAUTIsTheAustrianEdition)
{
    HostEnvironment::SetLanguageCode("AUT");
    EXPECT_TRUE(IsHostAustrian());
    HostEnvironment::SetLanguageCode("aut");
    EXPECT_FALSE(IsHostAustrian());
    HostEnvironment::SetLanguageCode("AUT");
    HostCalls::InjectFailure("ACAPI_Environment 'APPL'", APIERR_GENERAL);
    EXPECT_FALSE(IsHostAustrian());
    // Must come before Load, which sets gIsACAustrian: with the query still failing, the answer
    // would be false.
    HostCalls::ClearInjections();
    Load();
    EXPECT_TRUE(gIsACAustrian);
}

TEST_F(EntryTest, RegisterInterfaceRegistersTheLanguagesMenuThenTheLibrary)
{
    // The language is set and written before registering, as it picks the menu: 32500 + 3 gives
    // 32503, and 32501 stays unregistered.
    gVF_Language = 3;
    VF_Language_Write();
    ASSERT_EQ(RegisterInterface(), NoError);
    EXPECT_TRUE(HostMenus::IsRegistered(32503));
    EXPECT_FALSE(HostMenus::IsRegistered(32501));
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Register_BuiltInLibrary").size(), 1u);

    // A refused menu: its error, and no library.
    HostCalls::ClearLog();
    HostCalls::InjectFailure("ACAPI_Register_Menu", APIERR_BADID);
    EXPECT_EQ(RegisterInterface(), APIERR_BADID);
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Register_BuiltInLibrary").empty());
}

// Each of the eleven installations of Initialize failing in turn.
TEST_F(EntryTest, InitializeReportsTheFirstFailedInstallation)
{
    struct Case {
        const char* call;
        // For a menu handler this picks the failing menu, 32500 + skip; for a notification it is
        // the number of calls let through before the failure.
        int skip;
        size_t menuCalls;    // menu-handler installations made
        size_t notifyCalls;  // notification installations made
    };
    // The counts show two different rules. All seven menu handlers are installed even when one
    // fails, but the notifications stop at the first failure, and none is tried after a failed
    // handler. The failing call is counted too: when CatchProjectEvent fails, the two before it
    // and itself make 3.
    const Case cases[] = {
        {"ACAPI_Install_MenuHandler", 0, 7, 0},           {"ACAPI_Install_MenuHandler", 1, 7, 0},
        {"ACAPI_Install_MenuHandler", 2, 7, 0},           {"ACAPI_Install_MenuHandler", 3, 7, 0},
        {"ACAPI_Install_MenuHandler", 4, 7, 0},           {"ACAPI_Install_MenuHandler", 5, 7, 0},
        {"ACAPI_Install_MenuHandler", 6, 7, 0},           {"ACAPI_Notify_CatchNewElement", 0, 7, 1},
        {"ACAPI_Notify_InstallElementObserver", 0, 7, 2}, {"ACAPI_Notify_CatchProjectEvent", 0, 7, 3},
        {"ACAPI_Notify_CatchToolChange", 0, 7, 4},
    };
    ASSERT_EQ(RegisterInterface(), NoError);
    const char* notifyCalls[] = {"ACAPI_Notify_CatchNewElement", "ACAPI_Notify_InstallElementObserver",
                                 "ACAPI_Notify_CatchProjectEvent", "ACAPI_Notify_CatchToolChange"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.skip));
        HostCalls::ClearLog();
        HostCalls::ClearInjections();
        if (std::string(c.call) == "ACAPI_Install_MenuHandler") {
            // The failing handler's menu, and a later one failing otherwise:
            // the first failure is the one reported.
            const std::string menu = std::to_string(32500 + c.skip);
            // The condition matches the menu number in the call's detail, so the failure hits that
            // menu whatever the order of installation.
            HostCalls::InjectFailure(c.call, APIERR_MEMFULL, 0, 1, [menu](const std::string& d) { return d == menu; });
            // With skip 2, menu 32502 reports APIERR_MEMFULL and 32506 APIERR_GENERAL, and
            // Initialize must return the former. With skip 6 the failing menu is itself 32506, so
            // no second failure is set.
            if (c.skip < 6)
                HostCalls::InjectFailure(c.call, APIERR_GENERAL, 0, 1,
                                         [](const std::string& d) { return d == "32506"; });
        } else {
            HostCalls::InjectFailure(c.call, APIERR_MEMFULL, c.skip, 1);
        }
        EXPECT_EQ(Initialize(), APIERR_MEMFULL);
        EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Install_MenuHandler").size(), c.menuCalls);
        size_t made = 0;
        for (const char* n : notifyCalls)
            made += HostCalls::CallsNamed(n).size();
        EXPECT_EQ(made, c.notifyCalls);
        // The palette is not updated after a failure.
        EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Interface 'SMIT'").empty());
    }
    HostCalls::ClearInjections();
    HostCalls::ClearLog();
    EXPECT_EQ(Initialize(), NoError);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Interface 'SMIT'").size(), 28u);
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Show the tool palette");
    EXPECT_TRUE(gShowForceDlg);
    EXPECT_TRUE(gIsXYEdit);
    EXPECT_FALSE(gIsACNorvegian);
    EXPECT_TRUE(gSegmentation.byCount);
    EXPECT_EQ(gSegmentation.chordCount, 36);
}

TEST_F(EntryTest, MenuItemOneOpensWithTheOperatorsLayerThenHidesAndShows)
{
    Load();
    // Starts as true so that the check proves the lookup wrote false.
    bool found = true;
    OperatorsLayer(&found);
    EXPECT_FALSE(found);

    HostUser::ChooseMenu(32501, 1);
    ASSERT_EQ(gCToolsPlt.dialId, kToolsPltDialog);
    EXPECT_TRUE(Visible(kToolsPltDialog));
    EXPECT_FALSE(gCToolsPltClose);
    EXPECT_TRUE(HostEnvironment::KeptInMemory());
    const API_Attribute layer = OperatorsLayer(&found);
    ASSERT_TRUE(found);
    EXPECT_EQ(layer.header.flags, 0x11);  // hidden, 0x10
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Hide the tool palette");
    const HostDialogs::Dialog* d = HostDialogs::Find(kToolsPltDialog);
    EXPECT_EQ(d->width, 64);
    EXPECT_EQ(d->height, 395);

    // The item's text names what the next choice will do, so it changes with every hide and show.
    HostUser::ChooseMenu(32501, 1);
    EXPECT_FALSE(Visible(kToolsPltDialog));
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Show the tool palette");
    HostUser::ChooseMenu(32501, 1);
    EXPECT_TRUE(Visible(kToolsPltDialog));
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Hide the tool palette");

    // Closed by the host, item 1 opens it afresh.
    HostUser::PaletteMessage(kToolsPltDialog, APIPalMsg_Close);
    EXPECT_EQ(gCToolsPlt.dialId, 0);
    EXPECT_TRUE(gCToolsPltClose);
    HostUser::ChooseMenu(32501, 1);
    EXPECT_TRUE(Visible(kToolsPltDialog));
}

TEST_F(EntryTest, OpeningThePaletteOrShowingThePointsPaletteBringsTheProjectUpToDate)
{
    Load();
    const API_Guid point = Host().AddHotspot(1, 2);
    ACAPI_CallUndoableCommand(GS::UniString("tag"), [&] {
        API_Element e{};
        e.header.guid = point;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        UserData ud;
        ud.Reset();
        return ud.LinkEntity(EntPoint, e.header) ? NoError : APIERR_GENERAL;
    });
    // Linking the record alone does not observe the point; opening the palette does.
    ASSERT_FALSE(Host().Project().Find(point)->observed);
    HostUser::ChooseMenu(32501, 1);
    EXPECT_TRUE(Host().Project().Find(point)->observed);

    // As after a reopened project: the palette shown again gives it back;
    // hiding it does nothing.
    Host().Project().Find(point)->observed = false;
    // Open leaves the points palette showing, so the first ShowHide hides it and the second shows
    // it. The false in between also proves that Open by itself observed nothing.
    gPointsPlt.Open(0);
    gPointsPlt.ShowHide();
    EXPECT_FALSE(Host().Project().Find(point)->observed);
    gPointsPlt.ShowHide();
    EXPECT_TRUE(Host().Project().Find(point)->observed);
    gPointsPlt.Close();
}

TEST_F(EntryTest, OnlyTheChosenMenusOwnHandlerActsAndTheOthersShowNothing)
{
    gVF_Language = 3;
    VF_Language_Write();
    Load();
    HostUser::ChooseMenu(32503, 1);
    EXPECT_EQ(gCToolsPlt.dialId, kToolsPltDialog);

    // The host hands a 32503 choice to another language's handler: nothing,
    // not even the missing-part alert when "ZR_PREFS" is absent.
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/tests/data/TRB_Library"));
    ACAPI_Register_BuiltInLibrary();
    // Cleared after the library is registered again, so the empty log below speaks for the six
    // handlers alone.
    HostCalls::ClearLog();
    const API_MenuParams params{{32503, 1}};
    for (auto handler : {MenuCommandHandler_ITA, MenuCommandHandler_INT, MenuCommandHandler_FRA,
                         MenuCommandHandler_ESP, MenuCommandHandler_JAP, MenuCommandHandler_RUS})
        EXPECT_EQ(handler(&params), NoError);
    EXPECT_TRUE(HostScript::Alerts().empty());
    EXPECT_TRUE(HostCalls::Log().empty());
    EXPECT_TRUE(Visible(kToolsPltDialog));
}

TEST_F(EntryTest, WithoutThePreferencesPartEveryCommandOnlyAlerts)
{
    // Set before Load, so that the add-on starts with a library lacking the part. The folder
    // dialog is then cancelled, which leaves the alert as the only result.
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/tests/data/TRB_Library"));
    Load();
    HostFolderDialog::ExpectCancel();
    HostScript::ExpectAlert(1, -1);
    HostUser::ChooseMenu(32501, 1);
    EXPECT_EQ(gCToolsPlt.dialId, 0);
    EXPECT_FALSE(HostEnvironment::KeptInMemory());
    ASSERT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_THAT(HostScript::Alerts()[0].large, HasSubstr("library part"));
    EXPECT_EQ(gNFixParams, 0);
}

TEST_F(EntryTest, FirstCommandCountsTheGisSubtypeParametersOnce)
{
    Load();
    HostUser::ChooseMenu(32501, 1);
    EXPECT_EQ(gNFixParams, 9);  // A, B, the three inherited fields and the four every GIS object carries (library/GIS_SUBTYPE.gsm)
    HostCalls::ClearLog();
    // This choice hides the palette again. No 'OPAR' call means the count was kept, not taken
    // anew.
    HostUser::ChooseMenu(32501, 1);
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Goodies 'OPAR'").empty());
    EXPECT_EQ(gNFixParams, 9);
}

TEST_F(EntryTest, AboutShowsTheVersionAndOffersTheUserGuide)
{
    Load();
    std::string info;
    // The steps run in order while the dialog is open: read the version text, click 3 to launch
    // the guide's page, click 1 to close.
    HostScript::ExpectDialog(32730, {HostScript::Act::Run([&](short id) { info = ItemText(id, 8); }),
                                     HostScript::Act::Click(3), HostScript::Act::Click(1)});
    HostUser::ChooseMenu(32501, 3);
    EXPECT_EQ(info, "Version 3.1.0  released 2026-12-13");
    ASSERT_EQ(HostLaunch::URLs().size(), 1u);
}

TEST_F(EntryTest, LanguageDialogConfirmedSwitchesTheLanguageCancelledChangesNothing)
{
    Load();
    HostScript::ExpectDialogCancel(32734);
    HostUser::ChooseMenu(32501, 2);
    EXPECT_EQ(gVF_Language, 1);
    HostScript::ExpectDialog(32734, {HostScript::Act::ListSelect(3, 4), HostScript::Act::Click(1)});
    // Leaves out the calls of the cancelled round, so the count belongs to the confirmed change
    // alone.
    HostCalls::ClearLog();
    HostUser::ChooseMenu(32501, 2);
    EXPECT_EQ(gVF_Language, 3);
    // The menus' texts are set again, in every language's menu.
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Interface 'SMIT'").size(), 28u);
}

// Unloading also sets firstOpen back to true, besides the closed flag that a close by the host
// sets.
TEST_F(EntryTest, FreeDataClosesThePalette)
{
    Load();
    OpenPalette();
    EXPECT_EQ(FreeData(), NoError);
    EXPECT_FALSE(HostDialogs::IsOpen(kToolsPltDialog));
    EXPECT_TRUE(gCToolsPltClose);
    EXPECT_TRUE(gCToolsPlt.firstOpen);
}

}  // namespace
