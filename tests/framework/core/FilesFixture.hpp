// Fixture of the file, settings and language tests: a fresh host home per
// test, helpers to put and read raw files in it, and the framework's settings
// lists freed again at the end so no host handle outlives the test.
#pragma once

#include "CoreFixture.hpp"
#include "host/script/SimHost.hpp"

#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/ApiEnvironment.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class FilesFixture : public CoreFixture {
protected:
    void SetUp() override
    {
        home_ = SimHost::MakeFreshHome();
        SimHost::ResetFileHooks();
        SimHost::ClearReport();
        SimHost::ResetEnvironment();
        gVF_Language = 1;
        CoreFixture::SetUp();
    }
    void TearDown() override
    {
        VF_AddonSettings_Free();
        SimHost::ResetFileHooks();
        SimHost::ResetEnvironment();
        gVF_Language = 1;
        EXPECT_TRUE(SimHost::OpenFiles().empty()) << "a file was left open";
        CoreFixture::TearDown();
    }

    std::string Settings(const std::string& name) const { return home_ + "/settings/" + name; }
    static void Put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The on-disk form of a settings text: the 4-bit halves of every byte exchanged.
    static std::string Swapped(std::string text)
    {
        for (char& c : text) {
            const unsigned char b = static_cast<unsigned char>(c);
            c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
        }
        return text;
    }
    static VF_String S(const char* text) { return VF_String(text, VF_String::EncPlatform); }
    static std::string U8(const VF_String& s)
    {
        VF_CString c = s.ToCStr(VF_String::EncUTF8);
        return c.Get() != nullptr ? std::string(c.Get()) : std::string("<null>");
    }
    // Lines the report window got since the test began.
    static std::string ReportText()
    {
        std::string all;
        for (const SimHost::ReportLine& l : SimHost::ReportLines())
            all += l.text + "\n";
        return all;
    }

    std::string home_;
};
