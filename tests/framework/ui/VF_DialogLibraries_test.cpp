/*
 * Checks the dialog that saves into one of the active libraries, and the folder scan that fills
 * the tree of library folders. The save tests script typing, popup choices and clicks, then
 * compare the resulting path. The scan tests call VF_Dialog_ScanTreeFolder directly and read the
 * records it appends to sDlgTreeFolders, where a record refers to its parent by index. Selection
 * and picture mode live in globals shared with the dialog code, so the fixture resets them around
 * the tests.
 */
#include "framework/ui/VF_Dialog.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_DialogLibraries.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"
#include "tests/support/PartFiles.hpp"

#include <filesystem>

using Act = SimHost::Act;
using namespace PartFiles;
namespace fs = std::filesystem;

namespace {

class DialogLibrariesTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        SimHost::ResetLibraries();
        home_ = SimHost::HomeFolder();
        embedded_ = home_ / "projects" / "Project" / "rfs";
        trees_ = home_ / "libs" / "Trees";
        walls_ = home_ / "libs" / "Walls";
        for (const fs::path& p : {embedded_, trees_, walls_})
            fs::create_directories(p);
        SimHost::SetEmbeddedLibrary(embedded_);
        sDlgTreeFolders.Reset();
        // Both selection indexes start at -1, so an index found after a scan was set by that scan.
        sDlgSelTree = sDlgSelList = -1;
        sDlgSelectData = VF_Dialog_SelectData();
    }
    void TearDown() override
    {
        sDlgTreeFolders.Reset();
        sDlgSelectData = VF_Dialog_SelectData();
        SimHost::ResetLibraries();
        UiKitFixture::TearDown();
    }
    // A failed ASSERT here leaves only this helper, not the test that called it; such a test would
    // go on without its libraries.
    void Load()
    {
        ASSERT_EQ(SimHost::AddActiveLibrary(trees_), NoError);
        ASSERT_EQ(SimHost::AddActiveLibrary(walls_), NoError);
    }
    static VF_List<VF_Dialog_SaveOnActiveLibrariesType> Types()
    {
        VF_List<VF_Dialog_SaveOnActiveLibrariesType> types;
        types.AddData({S("Library part"), S("gsm")}, -1);
        types.AddData({S("Picture"), S("png")}, -1);
        return types;
    }
    // Turns the records into strings of the form name<parent index>entry count. "Conifers<0>2" is
    // a folder with two entries below record 0, and a parent of -1 marks a top folder.
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> out;
        for (long i = 0; i < sDlgTreeFolders.GetCount(); ++i)
            out.push_back(U8(sDlgTreeFolders[i].name) + "<" + std::to_string(sDlgTreeFolders[i].parent) + ">" +
                          std::to_string(sDlgTreeFolders[i].entries.GetCount()));
        return out;
    }
    fs::path home_, embedded_, trees_, walls_;
};

TEST_F(DialogLibrariesTest, SaveGivesTheChosenLibrarysPathWithTheTypesExtension)
{
    Load();
    // The library part type is in force. Its extension replaces that of the other type, so Oak.png
    // becomes Oak.gsm; it is recognised in any letter case, so Oak.GSM stays as typed; and it is
    // appended where there is none.
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {{"Oak.png", "Oak.gsm"}, {"Oak.GSM", "Oak.GSM"}, {"Oak", "Oak.gsm"}};
    for (const Case& c : cases) {
        auto types = Types();
        VF_Location proposed(S("/somewhere/Tree.gsm"));
        SimHost::ExpectDialog(kVF_DlgSaveOnActiveLibraries,
                              {Act::Run([](short id) {
                                   // Only the last component of the proposed path is offered; its
                                   // folder /somewhere plays no part, since the target is picked
                                   // from the libraries.
                                   EXPECT_EQ(U8(DGGetItemText(id, 4)), "Tree.gsm");
                                   ASSERT_EQ(DGPopUpGetItemCount(id, 6), 2);
                                   EXPECT_EQ(U8(DGPopUpGetItemText(id, 6, 1)), "Active library");
                                   EXPECT_EQ(U8(DGPopUpGetItemText(id, 6, 2)), "Walls");
                                   EXPECT_EQ(U8(DGPopUpGetItemText(id, 10, 2)), "Picture (*.png)");
                               }),
                               Act::Type(4, c.typed), Act::ChoosePopup(6, 2), Act::Click(1)});
        VF_Location chosen;
        ASSERT_TRUE(VF_Dialog::SaveOnActiveLibraries(chosen, types, &proposed)) << c.typed;
        // Popup entry 2 was chosen, so the path lies in Walls although Trees was added first.
        EXPECT_EQ(U8(chosen), (walls_ / c.expected).string());
    }
}

TEST_F(DialogLibrariesTest, ChangingTheTypeRewritesTheExtensionAtOnce)
{
    Load();
    auto types = Types();
    // Entry 2 of popup 10 is the PNG type, and the name changes from Oak.gsm to Oak.png before OK
    // is clicked. The last click, on item 2, cancels, hence the false result below.
    SimHost::ExpectDialog(kVF_DlgSaveOnActiveLibraries,
                          {Act::Type(4, "Oak.gsm"), Act::ChoosePopup(10, 2),
                           Act::Run([](short id) { EXPECT_EQ(U8(DGGetItemText(id, 4)), "Oak.png"); }),
                           Act::Type(4, ""), Act::Click(1),  // an empty name keeps the dialog open
                           Act::Click(2)});
    VF_Location chosen;
    EXPECT_FALSE(VF_Dialog::SaveOnActiveLibraries(chosen, types, nullptr));
}

TEST_F(DialogLibrariesTest, NamesThatLeaveTheLibraryAreRefusedAndReplacingAsks)
{
    Load();
    // This file makes the fourth OK meet an existing part: the typed "Oak" first gains its
    // extension and then collides with Oak.gsm.
    WriteText(trees_ / "Oak.gsm", "old");
    auto types = Types();
    SimHost::ExpectDialog(kVF_DlgSaveOnActiveLibraries,
                          {Act::Type(4, "../Oak"), Act::Click(1), Act::Type(4, ".."), Act::Click(1),
                           Act::Type(4, "a\\b"), Act::Click(1),
                           Act::Type(4, "Oak"), Act::Click(1),  // exists: asked, answered no
                           Act::Click(1)});                     // asked again, answered yes
    // The alerts are used up in the order of the five OK clicks. The names "../Oak", ".." and
    // "a\b" bring one refusal each, then the replace question is answered with button 2 for no and
    // button 1 for yes.
    SimHost::ExpectAlert(1, -1);
    SimHost::ExpectAlert(1, -1);
    SimHost::ExpectAlert(1, -1);
    SimHost::ExpectAlert(2, -2);
    SimHost::ExpectAlert(1, -2);
    VF_Location chosen;
    ASSERT_TRUE(VF_Dialog::SaveOnActiveLibraries(chosen, types, nullptr));
    // The library popup was left alone, so its first entry applies, which stands for Trees, the
    // first library added by Load.
    EXPECT_EQ(U8(chosen), (trees_ / "Oak.gsm").string());
    EXPECT_EQ(SimHost::Alerts()[0].large,
              "A file name cannot contain a slash or a backslash, nor be a dot or two dots.");
    // Index 3 is the first replace question, as the three refusals fill indexes 0 to 2.
    EXPECT_EQ(SimHost::Alerts()[3].large, "A library part of this name exists already. Replace it?");
}

TEST_F(DialogLibrariesTest, ScanRecordsFoldersWithEntriesDepthFirst)
{
    // The layout covers three cases: a folder with parts only in its sub-folder, a folder with no
    // parts at all, and a part directly in the embedded library.
    WritePart(trees_ / "Conifers" / "Pine.gsm", Id(1), kRootId);
    WritePart(trees_ / "Conifers" / "Fir.gsm", Id(2), kRootId);
    WriteText(trees_ / "Empty" / "readme.txt", "no parts");
    WritePart(embedded_ / "Bench.gsm", Id(3), kRootId);
    Load();
    VF_Location trees(S(trees_.string().c_str()));
    bool found = false;
    // Written in lower case on purpose: the scan has to match it to the part Fir regardless of
    // case.
    sDlgSelectData.name = S("fir");
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &trees, -1, found, sDlgSelectData.name, 0, nullptr);
    EXPECT_TRUE(found);
    // Trees has no entries of its own but is kept because Conifers needs a parent record. The
    // folder Empty, holding only a text file, gets none.
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Trees<-1>0", "Conifers<0>2"}));
    // The two selection indexes work together: sDlgSelTree picks the folder record, and
    // sDlgSelList picks the entry within that record.
    EXPECT_EQ(sDlgSelTree, 1);
    EXPECT_EQ(U8(sDlgTreeFolders[1].entries[sDlgSelList].name), "Fir");

    // A library without parts leaves nothing; the embedded one shows under its project's name.
    VF_Location walls(S(walls_.string().c_str()));
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &walls, -1, found, S(""), 0, nullptr);
    // The first scan left this flag true, so a false here shows that the scan sets it afresh
    // instead of only raising it.
    EXPECT_FALSE(found);
    VF_Location embedded(S(embedded_.string().c_str()));
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &embedded, -1, found, S(""), 0, nullptr);
    // The path ends in Project/rfs, and the record takes the name of the folder above rfs. Its
    // single entry is Bench.
    EXPECT_EQ(Folders().back(), "Project<-1>1");
}

TEST_F(DialogLibrariesTest, AShortRfsPathNeverBecomesItsOwnParent)
{
    // The relative path "rfs" is too short to name its project: it gets no
    // record, and its sub-folder hangs under the given parent rather than
    // under the index its own record would have had.
    const fs::path base = home_ / "short";
    WritePart(base / "rfs" / "Sub" / "Pine.gsm", Id(7), kRootId);
    // The library is added by its full path, while the scan below gets the relative path "rfs",
    // which resolves only from within base.
    ASSERT_EQ(SimHost::AddActiveLibrary(base / "rfs"), NoError);
    const fs::path cwd = fs::current_path();
    fs::current_path(base);
    // This record takes index 0 and is passed as the parent. A record for rfs would have been
    // number 1, which is the index Sub now gets; "Sub<1>1" would therefore make Sub its own
    // parent, and "Sub<0>1" is expected.
    VF_Dialog_TreeFolderData top;
    top.name = S("Top");
    sDlgTreeFolders.AddData(top, -1);
    VF_Location rfs(S("rfs"));
    bool found = false;
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &rfs, 0, found, S(""), 0, nullptr);
    // The working directory belongs to the whole process, so it is put back before the checks.
    fs::current_path(cwd);
    EXPECT_TRUE(found);
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Top<-1>0", "Sub<0>1"}));
}

TEST_F(DialogLibrariesTest, PictureScanFiltersByTypeCodeOrExtensionAndSkipsImageFolders)
{
    WriteText(trees_ / "a.JPG", "x");
    WriteText(trees_ / "b.jpeg", "x");
    WriteText(trees_ / "c.png", "x");
    WriteText(trees_ / "[UIMG]icons" / "d.png", "x");
    Load();
    sDlgSelectData.imageMode = true;
    VF_Location trees(S(trees_.string().c_str()));
    bool found = false;
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &trees, -1, found, S(""), 0, nullptr);
    // Two of the three pictures directly in Trees are listed, and the [UIMG]icons folder leaves no
    // record even though it holds a picture.
    ASSERT_EQ(Folders(), (std::vector<std::string>{"Trees<-1>2"}));
    // The extension is matched without regard to case and cut from the shown name, so a.JPG
    // appears as "a".
    EXPECT_EQ(U8(sDlgTreeFolders[0].entries[0].name), "a");
    EXPECT_EQ(sDlgTreeFolders[0].entries[0].kind, 2);
    EXPECT_EQ(sDlgTreeFolders[0].entries[1].kind, 5);
    // One format only.
    sDlgTreeFolders.Reset();
    sDlgSelectData.imageKind = 5;
    VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &trees, -1, found, S(""), 0, nullptr);
    ASSERT_EQ(Folders(), (std::vector<std::string>{"Trees<-1>1"}));
}

}  // namespace
