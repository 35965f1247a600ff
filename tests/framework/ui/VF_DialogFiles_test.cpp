/*
 * Runs the file dialogs of VF_Dialog against a simulated host whose answers are queued beforehand.
 * A test scripts the chosen files or a cancel, makes the call, and then compares the returned
 * locations with the host's record of what the dialog was shown. The answer has to be queued
 * before the call, because the call returns only once the dialog is over. The library tests also
 * script steps that run while the dialog is open and inspect the panel added to it.
 */
#include "framework/ui/VF_Dialog.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_DialogFiles.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <filesystem>

using Act = SimHost::Act;
namespace fs = std::filesystem;

namespace {

class DialogFilesTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        // The libraries are static state of the host, so they are cleared both before and after a
        // test; otherwise the library popup could list folders left by an earlier one.
        SimHost::ResetLibraries();
        home_ = SimHost::HomeFolder();
    }
    void TearDown() override
    {
        SimHost::ResetLibraries();
        UiKitFixture::TearDown();
    }
    static std::string Path(VF_Location const& l) { return U8(l.GetPOSIXPath()); }
    fs::path home_;
};

TEST_F(DialogFilesTest, SaveFileSplitsTheDefaultPathIntoFolderAndProposedFile)
{
    // The last path component becomes the proposed name and the rest the folder. A trailing slash
    // does not count as an empty name: "a/b/" gives folder "a" and name "b".
    struct Case {
        const char* path;
        const char* folder;
        const char* proposed;
    } cases[] = {{"a/b/report.txt", "a/b", "report.txt"}, {"report.txt", "", "report.txt"}, {"", "", ""},
                 {"a/b/", "a", "b"}};
    for (const Case& c : cases) {
        // Empties the record of shown dialogs, so that the count of 1 and the entry at index 0
        // below belong to this case.
        SimHost::ClearFileDialogs();
        SimHost::ExpectFiles({"/out/terrain.txt"});
        VF_Location file;
        ASSERT_TRUE(VF_Dialog::SaveFile(file, S("Text"), S("txt"), 'TEXT', S(""), S(c.path))) << c.path;
        EXPECT_EQ(Path(file), "/out/terrain.txt");
        ASSERT_EQ(SimHost::FileDialogs().size(), 1u);
        const auto& shown = SimHost::FileDialogs()[0];
        EXPECT_EQ(shown.type, 4);
        EXPECT_EQ(shown.folder, c.folder) << c.path;
        EXPECT_EQ(shown.proposed, c.proposed) << c.path;
        EXPECT_EQ(shown.title, "");  // the host's own title
        EXPECT_EQ(shown.filters, (std::vector<std::string>{"Text"}));
    }
}

TEST_F(DialogFilesTest, OpenFilesGivesExactlyTheChosenFilesAndCancelChangesNothing)
{
    VF_List<VF_Location> files;
    // An old entry makes both outcomes visible: a cancel must leave it in the list, and a later
    // success must replace it.
    files.AddData(VF_Location(S("/old/one.txt")), -1);
    long typeIndex = -5;
    SimHost::ExpectFilesCancel();
    EXPECT_FALSE(VF_Dialog::OpenFiles(files, nullptr, S("Survey files"), nullptr, &typeIndex));
    EXPECT_EQ(files.GetCount(), 1);
    EXPECT_EQ(typeIndex, -5);

    FTM::FileTypeManager manager("Test");
    VF_List<FTM::GeneralID> types;
    types.AddData(manager.AddType(FTM::FileType("Survey", "txt", 'GSAC', 'TEXT', 145)), -1);
    types.AddData(manager.AddType(FTM::FileType("SOSI", "sos", 'GSAC', 'TEXT', 145)), -1);
    // The 1 scripted with the files is the type index the dialog answers; it arrives in typeIndex,
    // which still holds -5 from the cancelled call.
    SimHost::ExpectFiles({"/d/a.sos", "/d/b.sos", "/d/c.sos"}, 1);
    ASSERT_TRUE(VF_Dialog::OpenFiles(files, nullptr, S("Survey files"), &types, &typeIndex));
    // Three and not four: the chosen files replace /old/one.txt instead of being appended to it.
    ASSERT_EQ(files.GetCount(), 3);
    EXPECT_EQ(Path(files[0]), "/d/a.sos");
    EXPECT_EQ(Path(files[2]), "/d/c.sos");
    EXPECT_EQ(typeIndex, 1);
    EXPECT_EQ(SimHost::FileDialogs().back().title, "Survey files");

    // An open-one dialog answered with two files is a script error.
    VF_Location one(S("/keep.txt"));
    SimHost::ExpectFiles({"/d/a.txt", "/d/b.txt"});
    EXPECT_FALSE(VF_Dialog::OpenFile(one, nullptr, S(""), nullptr, nullptr));
    EXPECT_EQ(Path(one), "/keep.txt");
    EXPECT_NE(TakeViolationText().find("answered with 2 files"), std::string::npos);
}

TEST_F(DialogFilesTest, LibraryPanelMovesTheDialogToTheChosenLibrary)
{
    const fs::path embedded = home_ / "projects" / "P" / "rfs";
    const fs::path trees = home_ / "libs" / "Trees";
    const fs::path walls = home_ / "libs" / "Walls";
    for (const fs::path& p : {embedded, trees, walls})
        fs::create_directories(p);
    SimHost::SetEmbeddedLibrary(embedded);
    ASSERT_EQ(SimHost::AddActiveLibrary(trees), NoError);
    ASSERT_EQ(SimHost::AddActiveLibrary(walls), NoError);

    // The steps run in this order while the dialog is open. Entry 2 of the popup is Walls, so the
    // pick moves the dialog there, which folderAtEnd confirms after the call.
    SimHost::ExpectFiles({"/out/tree.gsm"}, 0,
                         {Act::Run([](short id) {
                              const SimHost::UserControlState* c = SimHost::UserControl(id, 2);
                              ASSERT_NE(c, nullptr);
                              EXPECT_EQ(c->kind, APIUserControlType_PopUp);
                              EXPECT_EQ(c->style, 2);
                          }),
                          Act::Pick(2, 2),
                          Act::Run([](short id) {
                              // The embedded library was set too, but the popup offers only the
                              // two active ones.
                              EXPECT_EQ(SimHost::UserControl(id, 2)->texts,
                                        (std::vector<std::string>{"Trees", "Walls"}));
                              EXPECT_EQ(DGGetItemValLong(id, 2), 0);  // back to the first entry
                          })});
    VF_Location file;
    ASSERT_TRUE(VF_Dialog::SaveFileLibs(file, nullptr, nullptr, S("Save the tree"), nullptr));
    const auto& shown = SimHost::FileDialogs().back();
    EXPECT_EQ(shown.panels, (std::vector<short>{kVF_DlgSaveFileLibsPanel}));
    EXPECT_EQ(shown.folderAtEnd, walls.string());
    // The static observer pointer is null again after the call, so no later code can reach the
    // observer of a dialog that has closed.
    EXPECT_EQ(sDlgSaveFileLibsObserver, nullptr);
}

TEST_F(DialogFilesTest, WithoutLibrariesBesideTheEmbeddedOneThePanelStaysInert)
{
    const fs::path embedded = home_ / "projects" / "P" / "rfs";
    fs::create_directories(embedded);
    SimHost::SetEmbeddedLibrary(embedded);
    // The embedded library alone gives the popup nothing to offer, so item 2 never becomes a user
    // control and the lookup yields null. Choosing a file works as usual.
    SimHost::ExpectFiles({"/in/a.gsm"}, 0,
                         {Act::Run([](short id) { EXPECT_EQ(SimHost::UserControl(id, 2), nullptr); })});
    VF_Location file;
    ASSERT_TRUE(VF_Dialog::OpenFileLibs(file, nullptr, S(""), nullptr));
    EXPECT_EQ(Path(file), "/in/a.gsm");
}

}  // namespace
