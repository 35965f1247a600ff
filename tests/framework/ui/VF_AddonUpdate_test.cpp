/*
 * Tests the reading of the versions file and the update check built on it. The VersionLines tests
 * pass single lines and one small file straight to the token, split and parse functions. The
 * UpdateCheckTest tests run the whole check in the simulated host against a local HTTP server: a
 * test scripts the versions file, starts a check, lets SimHost run until idle, and then looks at
 * dialogs, alerts, launched addresses, settings or recorded requests. The outcome must be looked
 * at after that run, since the download is not finished when the starting call returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_AddonUpdate.hpp"
#include "host/api/Menus.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/ui/LoopbackHttpServer.hpp"

namespace {

VF_String T(const char* s) { return VF_String(s, VF_String::EncUTF8); }
// A null C string becomes an empty one, so these tests do not tell the two apart.
std::string U8(VF_String const& s)
{
    const VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() != nullptr ? std::string(c.Get()) : std::string();
}

TEST(VersionLines, ClassificationTable)
{
    // Kind 1 is an add-on line, 2 a library line and 0 neither.
    const struct {
        const char* line;
        short kind;
    } cases[] = {
        {"Sample 3.0.1.2 (AC25) 12/05/2021 Edu ger", 1},
        {"Sample 3.0.1.2 (RU25) 12/05/2021 Edu ger", 0},  // the release token needs "(AC"
        {"Sample 3.0.1.2 (AC) 12-05-2021", 1},            // nothing between prefix and ")" passes
        {"Sample 3..1.2 (AC25) 12-05-2021", 1},           // an empty version part passes
        {"Sample 3.0.1 (AC25) 12-05-2021", 0},
        {"Sample 3.0.x.2 (AC25) 12-05-2021", 0},
        {"Sample 3.0.1.2 (AC25)", 0},
        {"Sample\t 3.0.1.2   (AC25)\t12-05-2021xyz", 1},  // the date's length is not tested
        {"Lib 01-02-2020 NoSuite", 2},
        {"Lib 2020-01-02", 0},
        {"Lib 01-02-202", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        VF_List<VF_String> tokens;
        VF_AddonUpdate_Tokens(T(c.line), tokens);
        EXPECT_EQ(VF_AddonUpdate_CheckVersionFormat(tokens), c.kind) << c.line;
    }
}

TEST(VersionLines, SplittingAddonAndLibraryLines)
{
    VF_AddonUpdate_Addon a;
    VF_AddonUpdate_SplitAddonVersion(T("Sample 3.0.1.2 (AC25) 12/05/2021 NoSuite Edu GER"), a);
    EXPECT_EQ(U8(a.name), "Sample");
    EXPECT_EQ(a.v1, 3);
    EXPECT_EQ(a.v2, 0);
    EXPECT_EQ(a.v3, 1);
    EXPECT_EQ(a.v4, 2);
    EXPECT_EQ(a.release, 25);
    // The day comes first in the file: 12/05/2021 is 12 May and becomes 20210512, a form in which
    // later dates also sort later. dateWritten keeps the original text.
    EXPECT_EQ(U8(a.date), "20210512");
    EXPECT_EQ(U8(a.dateWritten), "12/05/2021");
    EXPECT_TRUE(a.edu);  // anywhere from the fifth token on
    EXPECT_TRUE(a.se);
    EXPECT_FALSE(a.suite);
    // Only GER counts as a language; NoSuite and Edu, which stand among the same trailing tokens,
    // add none.
    ASSERT_EQ(a.languages.GetCount(), 1);
    EXPECT_EQ(a.languages[0], 3);
    // The same object is filled again, so an empty line has to reset what the first line left:
    // suite goes back to true, se to false and the version to 0.
    VF_AddonUpdate_SplitAddonVersion(T(""), a);
    EXPECT_FALSE(a.se);
    EXPECT_TRUE(a.suite);
    EXPECT_EQ(a.v1, 0);

    VF_AddonUpdate_Library lib;
    VF_AddonUpdate_SplitLibVersion(T("Lib 01-02-2020 NoSuite"), lib);
    EXPECT_EQ(U8(lib.date), "20200201");
    EXPECT_FALSE(lib.suite);
}

TEST(VersionLines, VersionsFileParser)
{
    // The text mixes CR LF, LF and a lone CR as line ends, and each must end a line. The "#" lines
    // belong to the entry above them.
    const char* text =
        "* comment\r\n"
        "NEWS_MESSAGE 01-01-2024 31-12-2024\n"
        "# First line\n"
        "# See http://127.0.0.1/news\n"
        "LantovaPlus 1.5.0.0 (AC25) 01-01-2030 int\r"
        "# Faster terrain\n"
        "TRB_Library 02-03-2030\n"
        "garbage line\n"
        "#orphan\n"
        "MESSAGE\n";
    VF_List<VF_AddonUpdate_Message> messages;
    VF_List<VF_AddonUpdate_Addon> addons;
    VF_List<VF_AddonUpdate_Library> libraries;
    VF_AddonUpdate_ParseVersions(T(text), messages, addons, libraries);
    ASSERT_EQ(messages.GetCount(), 2);
    EXPECT_EQ(U8(messages[0].firstDate), "20240101");
    EXPECT_EQ(U8(messages[0].lastDate), "20241231");
    // The address is cut out of the text into link, which leaves the space after "See".
    EXPECT_EQ(U8(messages[0].text), "First line\nSee ");
    EXPECT_EQ(U8(messages[0].link), "http://127.0.0.1/news");
    // The second message has neither dates nor text, and "#orphan", which follows a line of no
    // known kind, must not end up in it.
    EXPECT_EQ(U8(messages[1].text), "");
    ASSERT_EQ(addons.GetCount(), 1);
    EXPECT_EQ(U8(addons[0].text), "Faster terrain");
    ASSERT_EQ(libraries.GetCount(), 1);
    EXPECT_EQ(U8(libraries[0].name), "TRB_Library");
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SimHost::LoadResources(LANTOVA_SOURCE_DIR "/resources"));
        gVF_Language = 1;
        base = server.Url("");
        // Only the pointer is stored, so base must not change while a check may run. TearDown
        // points the variable at a literal again before base is destroyed.
        gVF_AddonUpdate_Server = base.c_str();
        VF_AddonUpdate_Reset();
        SimHost::ClearLaunches();
        // A fixed time, 17 March 2030 in UTC, keeps the tests independent of the real date.
        SimHost::SetClockEpochSeconds(1'900'000'000);
    }
    void TearDown() override
    {
        // The reset comes before the checks below, which expect an idle run loop and no HTTP
        // stream left open.
        VF_AddonUpdate_Reset();
        VF_AddonSettings_Free();
        gVF_AddonUpdate_Server = "http://updates.lantova.invalid";
        EXPECT_TRUE(SimHost::RunLoopIdle());
        EXPECT_EQ(SimHost::LiveHttpStreams(), 0);
        for (const std::string& p : host.TearDownProblems())
            ADD_FAILURE() << p;
        SimHost::ClearResources();
    }
    // Sets what the server returns for the versions file. Any path that is not scripted is
    // answered with 404.
    void Versions(const std::string& text, int status = 200)
    {
        server.Script("/update_plugins/versions_plus.txt", {status, text, "", LoopbackHttpServer::Mode::Normal});
    }
    static std::vector<short> OpenDialogs() { return SimHost::OpenDialogs(); }

    // The running add-on: lines are matched on its name, major version 1 and release 25, and their
    // dates are compared with 31 December 2029.
    const VF_String own = T("LantovaPlus 1.4.0.0 (AC25) 31-12-2029");
    SimHost host;
    LoopbackHttpServer server;
    std::string base;
};

const char* kVersions =
    "LantovaPlus 2.0.0.0 (AC25) 01-01-2031\n"      // another major version
    "LantovaPlus 1.9.0.0 (AC26) 01-01-2031\n"      // another release
    "LantovaPlus 1.9.0.0 (AC25) 01-01-2031 Edu\n"  // an education build
    "Other 1.9.0.0 (AC25) 01-01-2031\n"            // another add-on
    "LantovaPlus 1.5.0.0 (AC25) 01-01-2030\n";     // the one that counts

TEST_F(UpdateCheckTest, NewerDateOfTheMatchingLineShowsTheUpdate)
{
    Versions(kVersions);
    ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, true, own, VF_String()));
    const short id = kVF_AddonUpdate_Dialog;
    ASSERT_TRUE(SimHost::DialogOpen(id));
    // The dialog is open as soon as the call returns, but item 5 appears only after the run loop
    // has brought the answer.
    EXPECT_FALSE(DGIsItemVisible(id, 5));  // checking
    SimHost::RunUntilIdle();
    ASSERT_TRUE(SimHost::DialogOpen(id));
    EXPECT_TRUE(DGIsItemVisible(id, 5));
    EXPECT_TRUE(DGIsItemEnabled(id, 5));
    EXPECT_FALSE(DGIsItemVisible(id, 7));  // no library
    EXPECT_EQ(DGGetItemText(id, 4).ToCStr(GS::CC_UTF8), "A newer version is available.");
    ASSERT_TRUE(SimHost::ClickDialogItem(id, 5));
    EXPECT_FALSE(SimHost::DialogOpen(id));
    ASSERT_EQ(SimHost::LaunchedURLs().size(), 1u);
    // acver is the release of own, 25, and lang is gVF_Language as SetUp left it.
    EXPECT_EQ(SimHost::LaunchedURLs()[0], base + "/update_plugins/updates.htm?acver=25&lang=1&addon=LantovaPlus");
}

TEST_F(UpdateCheckTest, UpToDateShowsOnlyWhenAsked)
{
    Versions("LantovaPlus 1.5.0.0 (AC25) 31-12-2029\nLantovaPlus 2.0.0.0 (AC25) 01-01-2040\n");
    ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, false, own, VF_String()));
    SimHost::RunUntilIdle();
    EXPECT_TRUE(OpenDialogs().empty());  // the hidden dialog is closed, nothing shown

    ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, true, own, T("TRB_Library")));
    SimHost::RunUntilIdle();
    const short id = kVF_AddonUpdate_Dialog;
    ASSERT_TRUE(SimHost::DialogOpen(id));
    EXPECT_FALSE(DGIsItemEnabled(id, 5));
    EXPECT_TRUE(DGIsItemVisible(id, 7));
    EXPECT_EQ(DGGetItemText(id, 4).ToCStr(GS::CC_UTF8), "LantovaPlus is up to date.");
    EXPECT_EQ(DGGetItemText(id, 6).ToCStr(GS::CC_UTF8), "Library: TRB_Library");
    ASSERT_TRUE(SimHost::ClickDialogItem(id, 7));
    ASSERT_EQ(SimHost::LaunchedURLs().size(), 1u);
    // The versions file has no line for TRB_Library, so the link calls its version Unknown.
    EXPECT_NE(SimHost::LaunchedURLs()[0].find("&lib=Unknown"), std::string::npos);
}

TEST_F(UpdateCheckTest, AutomaticCheckWaitsFourteenDays)
{
    Versions(kVersions);
    const long now = static_cast<long>(SimHost::SecondsSince1970());
    // Both sides of the limit: 13 days are 1,123,200 seconds and cause no request, 14 days are
    // 1,209,600 and do.
    for (const auto& [days, expectRequest] : {std::pair{13, false}, std::pair{14, true}}) {
        VF_AddonSettings_LoadSetSave(VF_AddonSettings_Own, T("LastUpdateCheck_250"),
                                     VF_String::LongToString(now - days * 86400L, 0), true);
        // The server keeps the request lines of both rounds, so only growth since this point
        // counts.
        const std::size_t before = server.RequestLines().size();
        // The call returns true in both rounds, also when it is too early to ask, so only the
        // server's record shows whether a request went out.
        ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, false, own, VF_String()));
        SimHost::RunUntilIdle();
        EXPECT_EQ(server.RequestLines().size() > before, expectRequest) << days << " days";
    }
    // The time of the started download was stored.
    EXPECT_EQ(VF_AddonSettings_GetLong(VF_AddonSettings_Own, T("LastUpdateCheck_250"), true), now);
    ASSERT_TRUE(SimHost::DialogOpen(kVF_AddonUpdate_Dialog));  // newer: shown even unasked
    DGModelessClose(kVF_AddonUpdate_Dialog);
}

TEST_F(UpdateCheckTest, FailedDownloadAlertsAndCancelShowsNothing)
{
    Versions("gone", 404);
    // The alert has to be announced before the run loop raises it.
    SimHost::ExpectAlert(1, -1);
    ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, true, own, VF_String()));
    SimHost::RunUntilIdle();
    EXPECT_TRUE(OpenDialogs().empty());
    ASSERT_EQ(SimHost::Alerts().size(), 1u);
    EXPECT_EQ(SimHost::Alerts()[0].large, "The update server could not be reached. Please try again later.");

    // The user closes the dialog while the check runs: nothing more appears.
    Versions(kVersions);
    ASSERT_TRUE(VF_AddonUpdate_CheckForUpdate(0, true, own, VF_String()));
    // Clicked before the run loop has run, so the answer is still outstanding when the dialog goes
    // away.
    ASSERT_TRUE(SimHost::ClickDialogItem(kVF_AddonUpdate_Dialog, 2));
    SimHost::RunUntilIdle();
    EXPECT_TRUE(OpenDialogs().empty());
    // Still the one alert from the failed download above.
    EXPECT_EQ(SimHost::Alerts().size(), 1u);
}

TEST_F(UpdateCheckTest, AutoUpdateSettingAndMenuCheckMarks)
{
    // Seven menus, 32500 to 32506, each with three items so that item 2 exists. The calls below
    // name only 32500, yet the mark must change in all seven.
    for (short m = 32500; m < 32507; ++m) {
        SimHost::MenuResource menu;
        menu.number = m;
        menu.items.resize(3);
        SimHost::AddMenuResource(menu);
        ASSERT_EQ(ACAPI_Register_Menu(m, 0, 0, 0), NoError);
    }
    // No setting yet: the first automatic check stores "1" and checks nothing.
    EXPECT_TRUE(VF_AddonUpdate_AutoUpdate(0, own, VF_String()));
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_EQ(U8(VF_AddonSettings_Get(VF_AddonSettings_Own, T("AutoUpdate"), true)), "1");
    ASSERT_TRUE(VF_AddonUpdate_SetMenuUpdateCheck(32500, 2));
    for (short m = 32500; m < 32507; ++m)
        EXPECT_EQ(SimHost::MenuItemFlags(m, 2) & API_MenuItemChecked, API_MenuItemChecked) << m;
    // Turns the stored "1" into "0" and takes the check marks away again.
    ASSERT_TRUE(VF_AddonUpdate_SwitchAutoUpdateValue(32500, 2));
    for (short m = 32500; m < 32507; ++m)
        EXPECT_EQ(SimHost::MenuItemFlags(m, 2) & API_MenuItemChecked, 0) << m;
    EXPECT_EQ(U8(VF_AddonSettings_Get(VF_AddonSettings_Own, T("AutoUpdate"), true)), "0");
    // True is returned here too, so the result does not tell whether a check was started.
    EXPECT_TRUE(VF_AddonUpdate_AutoUpdate(0, own, VF_String()));  // switched off: no check
    EXPECT_TRUE(server.RequestLines().empty());
}

}  // namespace
