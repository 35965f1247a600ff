/*
 * Checks how documentation paths are built from language, name, versions and suffix, and how the
 * help and about commands use them. The files are created in a Documentation folder next to the
 * add-on, because the choice between the localized and the international name depends on what
 * exists on disk.
 */
#include "framework/core/VF_General.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_ToolsPlt.hpp"

#include "tests/framework/ui/UiKitFixture.hpp"

#include <filesystem>
#include <fstream>

using Act = SimHost::Act;

namespace {

class DocLocTest : public UiKitFixture {
protected:
    static std::string DocFolder()
    {
        return std::filesystem::path(SimHost::AddonFile()).parent_path().string() + "/Documentation";
    }
    // Creates the folder when needed. The tests depend on the file being there, not on its
    // content.
    static void PutDoc(const std::string& file)
    {
        std::filesystem::create_directories(DocFolder());
        std::ofstream(DocFolder() + "/" + file) << "%PDF";
    }
    static std::string Loc(short v1, short v2, const char* suffix = "")
    {
        return U8(VF_General::DocLoc(S("Tools"), v1, v2, S(suffix)));
    }
};

// A version of -1 is left out. The underscore goes with the first version: 3 and 1 give _31, while
// -1 and 12 give just 12. The suffix follows the versions.
TEST_F(DocLocTest, NameFromLanguageVersionsAndSuffix)
{
    PutDoc("FRA_Tools_31.pdf");
    gVF_Language = 2;
    EXPECT_EQ(Loc(3, 1), DocFolder() + "/FRA_Tools_31.pdf");
    gVF_Language = 1;
    EXPECT_EQ(Loc(-1, -1), DocFolder() + "/INT_Tools.pdf");  // missing, but language 1 never changes
    EXPECT_EQ(Loc(3, -1, "_en"), DocFolder() + "/INT_Tools_3_en.pdf");
    EXPECT_EQ(Loc(-1, 12), DocFolder() + "/INT_Tools12.pdf");
}

TEST_F(DocLocTest, MissingLocalizedFileFallsBackToTheInternationalName)
{
    struct Case {
        short language;
        const char* present;
        const char* expected;
    } const cases[] = {
        {0, "", "INT_Tools_31.pdf"},  // neither exists: still the INT name
        {0, "ITA_Tools_31.pdf", "ITA_Tools_31.pdf"},
        {5, "JPN_Tools_31.pdf", "JPN_Tools_31.pdf"},
        {6, "RUS_Tools_31.pdf", "RUS_Tools_31.pdf"},
        {9, "RUS_Tools_31.pdf", "RUS_Tools_31.pdf"},  // outside 0 to 5: the last prefix
    };
    for (const Case& c : cases) {
        // Removes the file of the previous case, which could otherwise be found in place of the
        // one under test.
        std::filesystem::remove_all(DocFolder());
        if (*c.present)
            PutDoc(c.present);
        gVF_Language = c.language;
        EXPECT_EQ(Loc(3, 1), DocFolder() + "/" + c.expected) << c.language;
    }
}

TEST_F(DocLocTest, HelpOpensTheDocumentOrExplainsWhyNot)
{
    PutDoc("INT_Tools_31.pdf");
    VF_ToolsPlt::CmdHelp(S("Tools"), 3, 1, S("User guide"), S("the "));
    ASSERT_EQ(SimHost::OpenedDocuments().size(), 1u);
    EXPECT_EQ(SimHost::OpenedDocuments()[0], DocFolder() + "/INT_Tools_31.pdf");

    SimHost::ExpectAlert(1, -1);
    // No such document exists, so an alert replaces the opening. Its text joins the lead-in with
    // the title, whose first letter is lowered, and the count of opened documents stays at 1.
    VF_ToolsPlt::CmdHelp(S("Missing"), 3, 1, S("User guide"), S("the "));
    EXPECT_EQ(SimHost::Alerts().back().small, "Cannot open the user guide");
    EXPECT_EQ(SimHost::OpenedDocuments().size(), 1u);
}

TEST_F(DocLocTest, AboutCommandShowsTheAboutWindow)
{
    // The release text, the last argument of the command, is expected in item 8 of the window.
    SimHost::ExpectDialog(32730,
                          {Act::Run([](short id) { EXPECT_EQ(U8(DGGetItemText(id, 8)), "Version 3.1 released"); }),
                           Act::Click(1)});
    VF_ToolsPlt::CmdAbout(S("LantovaPlus"), 3, 1, 0, S("3.1"), S("maker"), S("date"), 32500, 32521,
                          S("Version 3.1 released"));
}

}  // namespace
