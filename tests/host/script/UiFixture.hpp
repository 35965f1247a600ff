// A test fixture over the host's user interface: a clean dialog manager,
// answer queue, menus, palettes and input; at tear-down nothing may be left
// in the queue and no violation may be recorded unless the test took it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/types/CallLog.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/script/UserInterface.hpp"
#include "host/dg/Hooks.hpp"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostUserInterface::Reset();
        HostResources::Clear();
        HostLog::ClearViolations();
        HostCalls::ClearLog();
        HostCalls::ClearInjections();
    }
    void TearDown() override
    {
        HostUserInterface::CheckClean("end of test");  // the shared listener reports what it records
        HostUserInterface::Reset();
    }
    // Takes the recorded violations, joined into one text, so a test can
    // check that a mistake was reported and what it named.
    static std::string TakeViolationText()
    {
        std::string text;
        for (const auto& v : HostLog::TakeViolations())
            text += v.call + ": " + v.reason + "\n";
        return text;
    }
};
