// Fixture of the user-interface kit tests: the host's user interface reset,
// the add-on's own resources loaded, a fresh host home for the settings the
// language dialog writes, and the interface language back at 1 afterwards.
#pragma once

#include "framework/core/VF_AddonSettings.hpp"
#include "host/script/SimHost.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_String.hpp"
#include "host/dg/Resources.hpp"
#include "host/io/FileSystem.hpp"
#include "host/os/Launch.hpp"
#include "tests/host/script/UiFixture.hpp"

class UiKitFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        HostHome::MakeFresh();
        HostLaunch::Clear();
        ASSERT_TRUE(HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"));
        gVF_Language = 1;
    }
    void TearDown() override
    {
        VF_AddonSettings_Free();
        gVF_Language = 1;
        UiFixture::TearDown();
        HostResources::Clear();
    }
    static VF_String S(const char* text) { return VF_String(text, VF_String::EncPlatform); }
    static std::string U8(const VF_String& s)
    {
        VF_CString c = s.ToCStr(VF_String::EncUTF8);
        return c.Get() != nullptr ? std::string(c.Get()) : std::string("<null>");
    }
    static std::string U8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }
};
