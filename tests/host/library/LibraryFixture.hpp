// Library folders written by tests: part files in the host's format, a fresh
// host home per test, and the checks every library test ends with.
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

namespace LibFixture {

namespace fs = std::filesystem;

// "{<8 hex>-0000-4000-8000-000000000000}-{<revision>}"
inline std::string Id(unsigned main, unsigned revision = 0)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%08X-0000-4000-8000-000000000000}-{00000000-0000-0000-0000-%012X}", main, revision);
    return buf;
}

// The root object every part descends from.
inline const std::string kRootId = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";

inline void WriteText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The bytes of a binary section as the part file writes them.
inline std::string Base64(const std::string& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// A part file with parameters A and B and whatever sections follow.
inline void WritePart(const fs::path& file, const std::string& ownId, const std::string& parentId,
                      const std::string& pard = "A length 0 - 1 \"\"\nB length 0 - 2 \"\"\n",
                      const std::string& moreSections = "", bool placeable = true)
{
    std::string text = "LIBPART 1\nOwn-ID: " + ownId + "\nParent-ID: " + parentId +
                       "\nPlaceable: " + (placeable ? "1" : "0") + "\nStored: 5 3\n--- PARD 0 0\n" + pard;
    if (!parentId.empty())
        text += "--- ANCS 0 0\n" + parentId + "\n";
    text += moreSections + "--- END\n";
    WriteText(file, text);
}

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
