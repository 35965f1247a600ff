/*
 * Checks how the interface language is read from and written to a shared settings file, and how
 * resource texts are picked for it. The language travels in the global gVF_Language: reading sets
 * it, writing takes it from there, and the text lookups add it to 32710 to get a resource number.
 * Because that global, the list of extra languages and the host's resources outlive a test, tests
 * set the language they need and TearDown restores the other two.
 */
#include "FilesFixture.hpp"
#include "host/script/SimHost.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_Language.hpp"

namespace {

class LanguageTest : public FilesFixture {
protected:
    void TearDown() override
    {
        sett_ADDON_SUPP_EXTRA_LANGUAGES = "jap rus";
        // Later tests in the same process read the project's own resources.
        SimHost::LoadResources(LANTOVA_SOURCE_DIR "/resources");
        FilesFixture::TearDown();
    }
    // The settings file holds its text in swapped form, so plain text must go through Swapped
    // before it is stored or compared.
    void Shared(const std::string& plain) { Put(Settings("KorvaPlugins.cfg"), Swapped(plain)); }
};

TEST_F(LanguageTest, ReadTable)
{
    struct Case {
        const char* plain;
        bool found;
        short language;
    } const cases[] = {
        {"$Language_str: GER\n", true, 3},
        {"$Language_str: deu\n", true, 1},
        {"$Language_str: rus\n", true, 6},
        {"$Language_str: ita\n$Language: 4\n", true, 0},  // the suffix wins
        {"$Language: 4\n", true, 4},
        {"$Language: 6\n", true, 1},  // Russian never had a number
        {"$Language: -2\n", true, 1},
        {"$Language: x\n", true, 1},
        {"$Language: 2.7\n", true, 2},
        {"$Other: 1\n", false, 1},
        {"", false, 1},
    };
    for (const Case& c : cases) {
        Shared(c.plain);
        // Starting from 4 shows that reading also sets the language when it finds nothing usable:
        // the result is then 1, not the old value.
        gVF_Language = 4;
        EXPECT_EQ(VF_Language_Read(true), c.found) << c.plain;
        EXPECT_EQ(gVF_Language, c.language) << c.plain;
        EXPECT_EQ(VF_Language_Exists(), c.found) << c.plain;
    }
}

TEST_F(LanguageTest, ExtraLanguagesNeedTheAddOnsConsent)
{
    // Without "rus" in this list a stored "rus" still counts as found but falls back to 1, while
    // "JAP" is accepted as 5 in either case.
    sett_ADDON_SUPP_EXTRA_LANGUAGES = "jap";
    Shared("$Language_str: rus\n");
    EXPECT_TRUE(VF_Language_Read(true));
    EXPECT_EQ(gVF_Language, 1);
    Shared("$Language_str: JAP\n");
    EXPECT_TRUE(VF_Language_Read(true));
    EXPECT_EQ(gVF_Language, 5);
}

TEST_F(LanguageTest, WriteStoresOnlyTheSuffixBesideOtherKeys)
{
    Shared("$Other: keep\n$Language: 2\n");
    gVF_Language = 3;
    VF_Language_Write();
    // The numeric key stays as it was, even though 2 no longer agrees with the language; the
    // suffix takes precedence when both are read.
    EXPECT_EQ(Contents(Settings("KorvaPlugins.cfg")), Swapped("$Other: keep\n$Language: 2\n$Language_str: ger\n"));
    gVF_Language = 9;  // out of range: written as international
    VF_Language_Write();
    EXPECT_EQ(gVF_Language, 1);
    // 0 is a valid language, so the 1 read back must come from the file.
    gVF_Language = 0;
    EXPECT_TRUE(VF_Language_Read(false));
    EXPECT_EQ(gVF_Language, 1);
}

TEST_F(LanguageTest, ResourceStringsFallBackToInternationalThenToAMark)
{
    SimHost::ClearResources();
    SimHost::SetResourceString(32711, 5, GS::UniString("Cancel"));
    SimHost::SetResourceString(32713, 5, GS::UniString("Abbrechen"));
    SimHost::SetResourceString(32711, 7, GS::UniString("About"));
    // Language 3 looks in 32713 first, then in 32711. Text 5 is in both and the German one wins, 7
    // is found in the second, 8 in neither.
    gVF_Language = 3;
    EXPECT_EQ(U8(VF_Resource_GetString(32710 + gVF_Language, 5)), "Abbrechen");
    EXPECT_EQ(U8(VF_Resource_GetString(32710 + gVF_Language, 7)), "About");
    EXPECT_EQ(U8(VF_Resource_GetString(32710 + gVF_Language, 8)), "_ERR_NO_");
    gVF_Language = 1;
    EXPECT_EQ(U8(VF_Resource_GetString(32711, 8)), "_ERR_NO_");
}

TEST_F(LanguageTest, ProjectResourcesAnswerTheFrameworkButtons)
{
    ASSERT_TRUE(SimHost::LoadResources(LANTOVA_SOURCE_DIR "/resources"));
    gVF_Language = 6;  // no Russian texts yet: the international ones stand in
    EXPECT_EQ(U8(VF_Resource_GetString(32710 + gVF_Language, 64)), "OK");
    EXPECT_EQ(U8(VF_Resource_GetString(32710 + gVF_Language, 5)), "Cancel");
}

}  // namespace
