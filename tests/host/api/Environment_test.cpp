/*
 * Checks what the host tells an add-on about its surroundings: application and release data, the
 * add-on's own location, the presence of a companion module, and the report. The settings are
 * reached through static calls and outlive a single test, so the fixture resets them before and
 * after each one. Tests change a setting, then ask through the API and compare.
 */
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/Report.hpp"
#include "host/io/FileSystem.hpp"
#include "host/io/Hooks.hpp"
#include "host/api/Hooks.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostEnvironment::Reset();
        HostReport::Clear();
        home_ = HostHome::MakeFresh();
    }
    void TearDown() override { HostEnvironment::Reset(); }
    std::string home_;
};

TEST_F(EnvironmentTest, ApplicationInformationAndKeepingInMemory)
{
    HostEnvironment::SetLanguageCode("AUT");
    API_ServerApplicationInfo info{};
    ASSERT_EQ(ACAPI_Environment('APPL', &info), NoError);
    EXPECT_EQ(info.serverApplication, 1);
    EXPECT_STREQ(info.languageCode, "AUT");
    EXPECT_EQ(ACAPI_Environment('APPL', nullptr), APIERR_BADPARS);

    EXPECT_FALSE(HostEnvironment::KeptInMemory());
    // An emptied log makes the count below cover this one call alone.
    HostCalls::ClearLog();
    EXPECT_EQ(ACAPI_KeepInMemory(true), NoError);
    EXPECT_TRUE(HostEnvironment::KeptInMemory());
    ASSERT_EQ(HostCalls::CallsNamed("ACAPI_KeepInMemory").size(), 1u);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_KeepInMemory")[0].detail, "true");
    HostEnvironment::Reset();
    EXPECT_FALSE(HostEnvironment::KeptInMemory());
}

TEST_F(EnvironmentTest, ReleaseAndOwnLocation)
{
    // Left uninitialised, so the values checked below must come from the call.
    API_ServerApplicationInfo info;
    ASSERT_TRUE(ACAPI_GetReleaseNumber(&info));
    EXPECT_EQ(info.mainVersion, 25);
    EXPECT_STREQ(info.languageCode, "INT");
    HostEnvironment::SetRelease(26);
    ASSERT_TRUE(ACAPI_GetReleaseNumber(&info));
    EXPECT_EQ(info.mainVersion, 26);

    IO::Location own;
    ASSERT_EQ(ACAPI_GetOwnLocation(&own), NoError);
    EXPECT_EQ(own.ToUTF8(), home_ + "/addons/LantovaPlus.so");
    EXPECT_TRUE(std::filesystem::exists(own.ToUTF8()));
}

TEST_F(EnvironmentTest, SuiteCommandTestFollowsTheCompanionSwitch)
{
    const API_ModulID id = {0x1234, 0x5678};
    EXPECT_EQ(ACAPI_Command_Test(&id, 'SUIT', 0), APIERR_MODULNOTINSTALLED);
    HostEnvironment::SetCompanionPresent(true);
    EXPECT_EQ(ACAPI_Command_Test(&id, 'SUIT', 0), NoError);
    // The companion answers only for 'SUIT'. Another command stays uninstalled even while it is
    // present.
    EXPECT_EQ(ACAPI_Command_Test(&id, 'XXXX', 0), APIERR_MODULNOTINSTALLED);
}

TEST_F(EnvironmentTest, ReportFormatsInTheCLocaleWithoutLimit)
{
    // Under this locale plain formatting would give "1,50". A null result means the locale is
    // unavailable, and the number check then runs under the unchanged one.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // decimal comma where available
    const std::string longText(5000, 'x');
    // The closing bar shows that the tail survives: the line is 5 + 5000 + 1 = 5006 characters
    // long.
    ACAPI_WriteReport("%.2f %s|", false, 1.5, longText.c_str());
    ACAPI_WriteReport("done %d", true, 3);
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // carry the locale into later ones.
    if (old != nullptr)
        std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(HostReport::Lines().size(), 2u);
    EXPECT_EQ(HostReport::Lines()[0].text, "1.50 " + longText + "|");
    // Both reports become lines, but only the one passed true counts as an alert.
    EXPECT_EQ(HostReport::Alerts(), (std::vector<std::string>{"done 3"}));
}

}  // namespace
