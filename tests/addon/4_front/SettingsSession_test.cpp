// The settings store as a new user reaches it, played from session scripts
// against the add-on loaded in the host: the example session runs clean,
// and values a user confirmed before storing come back after the project
// is closed and the palette opened again.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_Preferences.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/script/Session.hpp"
#include "tests/addon/AddonFixture.hpp"

namespace fs = std::filesystem;

namespace {

std::string U8(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }

class SettingsSessionTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
    }
    void Play(const std::string& text)
    {
        HostSession::Session session(Host(), LANTOVA_SOURCE_DIR "/examples");
        std::vector<std::string> errors;
        ASSERT_TRUE(session.Parse(text, errors)) << (errors.empty() ? "" : errors.front());
        session.Run();
        for (const std::string& e : session.ScriptErrors())
            ADD_FAILURE() << e;
        const std::string violations = TakeViolationText();
        EXPECT_TRUE(violations.empty()) << violations;
    }
    static fs::path PrefsFile()
    {
        return fs::path(VF_Preferences::GetDefaultPrefLoc().ToCStr(VF_String::EncUTF8).Get());
    }
};

TEST_F(SettingsSessionTest, TheExampleSessionStoresThenLoadsTheDefaults)
{
    std::ifstream in(LANTOVA_SOURCE_DIR "/examples/settings_store.session");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(fs::exists(PrefsFile()));
    Play(text.str());
    EXPECT_TRUE(fs::exists(PrefsFile()));
    EXPECT_EQ(U8(gMain.roadData.id), "ROAD");
    EXPECT_NE(gCToolsPlt.dialId, 0);
}

TEST_F(SettingsSessionTest, ConfirmedValuesReturnAfterStoringClosingAndReopening)
{
    Play("menu 32501 1\n");
    // What a kind's settings dialog writes into the store on OK.
    gMain.roadData.id = VF_String("MAIN STREET", VF_String::EncASCII);
    gMain.wallData.height = 2.2;
    gMain.markerData.size = 4.0;
    Play("palette 32400 click 5\n"
         "dialog 32557\nclick 13\nend\n"
         "palette 32404 click 5\n"
         "project close\nproject new\n");
    gMain.roadData.id = VF_String("", VF_String::EncASCII);
    gMain.wallData.height = 0;
    Play("menu 32501 1\n");
    EXPECT_EQ(U8(gMain.roadData.id), "MAIN STREET");
    EXPECT_DOUBLE_EQ(gMain.wallData.height, 2.2);
    EXPECT_DOUBLE_EQ(gMain.markerData.size, 4.0);
}

}  // namespace
