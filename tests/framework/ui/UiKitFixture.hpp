// Fixture of the user-interface kit tests: the host's user interface reset
// (dialogs, answer queue, menus, palettes, input), the add-on's own resources
// loaded, a fresh host home for the settings the language dialog writes, and
// the interface language back at 1 afterwards. At tear-down nothing may be
// left in the answer queue and no violation may be recorded unless the test
// took it.
#pragma once

#include "framework/core/VF_AddonSettings.hpp"
#include "host/script/SimHost.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_String.hpp"

#include <gtest/gtest.h>

#include <string>

class UiKitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimHost::ResetUserInterface();
        SimHost::ClearResources();
        SimHost::ClearViolations();
        SimHost::ClearCallLog();
        SimHost::ClearCallFailures();
        SimHost::MakeFreshHome();
        SimHost::ClearLaunches();
        ASSERT_TRUE(SimHost::LoadResources(LANTOVA_SOURCE_DIR "/resources"));
        gVF_Language = 1;
    }
    void TearDown() override
    {
        VF_AddonSettings_Free();
        gVF_Language = 1;
        SimHost::CheckUserInterfaceClean("end of test");  // the shared listener reports what it records
        SimHost::ResetUserInterface();
        SimHost::ClearResources();
    }
    static VF_String S(const char* text) { return VF_String(text, VF_String::EncPlatform); }
    static std::string U8(const VF_String& s)
    {
        VF_CString c = s.ToCStr(VF_String::EncUTF8);
        return c.Get() != nullptr ? std::string(c.Get()) : std::string("<null>");
    }
    static std::string U8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }
    // Takes the recorded violations, joined into one text, so a test can
    // check that a mistake was reported and what it named.
    static std::string TakeViolationText()
    {
        std::string text;
        for (const SimHost::Violation& v : SimHost::TakeViolations())
            text += v.call + ": " + v.reason + "\n";
        return text;
    }
};
