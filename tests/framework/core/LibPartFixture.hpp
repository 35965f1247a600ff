// Fixture of the framework's library-part tests: the library manager, the
// library-part calls, the folder dialog and the script stand-ins forgotten, a
// fresh host home per test, and at the end no parameter access or part
// creation left open and no folder answer left unused. The part files
// themselves come from tests/support/PartFiles.hpp.
#pragma once

#include "host/script/SimHost.hpp"
#include "tests/support/PartFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LibPartFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimHost::ResetLibraries();
        SimHost::ResetLibraryPartCalls();
        SimHost::ResetFolderChoices();
        SimHost::ClearScriptStandIns();
        SimHost::ClearCallFailures();
        SimHost::ClearCallLog();
        SimHost::ClearViolations();
        SimHost::ClearReport();
        home_ = SimHost::MakeFreshHome();
    }
    void TearDown() override
    {
        EXPECT_FALSE(SimHost::LibraryParamAccessOpen());
        EXPECT_FALSE(SimHost::LibraryPartCreationPending());
        EXPECT_EQ(SimHost::PendingFolderChoices(), 0u);
        SimHost::ResetLibraries();
        SimHost::ResetLibraryPartCalls();
        SimHost::ClearCallFailures();
    }
    std::filesystem::path Home() const { return home_; }
    static GS::UniString U(const std::string& utf8) { return GS::UniString(utf8.c_str(), GS::CC_UTF8); }

    std::string home_;
};
