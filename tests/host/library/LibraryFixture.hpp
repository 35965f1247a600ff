// Library folders written by tests: part files in the host's format
// (tests/support/PartFiles.hpp), a fresh host home per test, and the checks
// every library test ends with.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/api/ApiLibPart.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/Report.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/gsroot/Hooks.hpp"
#include "host/io/Hooks.hpp"
#include "tests/support/PartFiles.hpp"

namespace LibFixture {

namespace fs = std::filesystem;

// The part-file writers every layer's tests share.
using PartFiles::Base64;
using PartFiles::Id;
using PartFiles::kRootId;
using PartFiles::WritePart;
using PartFiles::WriteText;

inline GS::UniString U(const std::string& utf8) { return GS::UniString(utf8.c_str(), GS::CC_UTF8); }

class Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostLibrary::Reset();
        HostLibPartApi::Reset();
        HostFolderDialog::Reset();
        HostStandIn::Clear();
        HostCalls::ClearInjections();
        HostCalls::ClearLog();
        HostLog::ClearViolations();
        HostReport::Clear();
        home_ = HostHome::MakeFresh();
    }
    void TearDown() override
    {
        EXPECT_FALSE(HostLibPartApi::ParamAccessOpen());
        EXPECT_FALSE(HostLibPartApi::CreationPending());
        EXPECT_EQ(HostFolderDialog::Pending(), 0u);
        HostLibrary::Reset();
        HostLibPartApi::Reset();
        HostCalls::ClearInjections();
    }
    fs::path Home() const { return home_; }

    std::string home_;
};

}  // namespace LibFixture
