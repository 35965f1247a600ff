#include "framework/core/VF_LibPart.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogLibraries.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"
#include "tests/host/library/LibraryFixture.hpp"

using namespace HostScript;
using namespace LibFixture;

namespace {

const std::string kTreeId = Id(0x80);

// Trees (with a sub-folder of conifers) and site furniture.
class PickerTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        HostLibrary::Reset();
        const fs::path home = HostHome::Path();
        const fs::path embedded = home / "projects" / "P" / "rfs";
        const fs::path site = home / "libs" / "Site";
        fs::create_directories(embedded);
        WritePart(site / "Tree.gsm", kTreeId, kRootId);
        WritePart(site / "Conifers" / "Pine.gsm", Id(0x81), kTreeId);
        WritePart(site / "Conifers" / "Fir.gsm", Id(0x82), kTreeId);
        WritePart(site / "Bench.gsm", Id(0x83), kRootId);
        HostLibrary::SetEmbeddedFolder(embedded);
        ASSERT_EQ(HostLibrary::AddActiveFolder(site), NoError);
        fir_ = VF_LibPart::Index("Fir", API_LibTypeObject);
        ASSERT_GT(fir_, 0);
    }
    void TearDown() override
    {
        sDlgTreeFolders.Reset();
        HostLibrary::Reset();
        UiKitFixture::TearDown();
    }
    // The tree node of the folder named `name`.
    static int Node(const char* name)
    {
        for (long i = 0; i < sDlgTreeFolders.GetCount(); ++i)
            if (U8(sDlgTreeFolders[i].name) == name)
                return static_cast<int>(sDlgTreeFolders[i].treeItem);
        return 0;
    }
    static std::vector<std::string> Listed(short id)
    {
        std::vector<std::string> out;
        for (const auto& e : SimHost::DialogItem(id, 4)->viewItems)
            out.push_back(U8(e.text));
        return out;
    }
    long fir_ = 0;
};

TEST_F(PickerTest, TheInitialPartIsShownAndOKHandsItBack)
{
    ExpectDialog(kVF_DlgSelectLibPart, {Act::Run([](short id) {
                                            EXPECT_EQ(U8(SimHost::Dialog(id)->title), "Choose a library folder");
                                            EXPECT_EQ(Listed(id), (std::vector<std::string>{"Fir", "Pine"}));
                                            EXPECT_EQ(DGListViewGetSelected(id, 4), 1);
                                            EXPECT_TRUE(DGIsItemEnabled(id, 1));
                                        }),
                                        Act::Click(1)});
    long index = fir_;
    VF_String name;
    ASSERT_TRUE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, &name, nullptr, false));
    EXPECT_EQ(index, fir_);
    EXPECT_EQ(U8(name), "Fir");
}

TEST_F(PickerTest, OKWaitsForAChoiceAndCancelHandsNothingBack)
{
    ExpectDialog(kVF_DlgSelectLibPart,
                 {Act::Run([](short id) {
                      EXPECT_FALSE(DGIsItemEnabled(id, 1));  // nothing chosen yet
                      ASSERT_TRUE(HostDialogs::TreeSelect(id, 5, Node("Site")));
                      EXPECT_EQ(Listed(id), (std::vector<std::string>{"Bench", "Tree"}));
                      ASSERT_TRUE(HostDialogs::ListViewSelect(id, 4, 1));
                      EXPECT_TRUE(DGIsItemEnabled(id, 1));
                      ASSERT_TRUE(HostDialogs::TreeSelect(id, 5, Node("Conifers")));
                      EXPECT_FALSE(DGIsItemEnabled(id, 1));  // a new folder: choose again
                      ASSERT_TRUE(HostDialogs::ListViewSelect(id, 4, 2));
                  }),
                  Act::Click(1)});
    long index = 0;
    VF_String name;
    ASSERT_TRUE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, &name, nullptr, false));
    EXPECT_EQ(U8(name), "Pine");

    ExpectDialog(kVF_DlgSelectLibPart, {Act::Click(2)});
    long kept = 7;
    EXPECT_FALSE(VF_Dialog::SelectLibPartFromLoadedLibraries(&kept, nullptr, nullptr, false));
    EXPECT_EQ(kept, 7);
    EXPECT_FALSE(VF_Dialog::SelectLibPartFromLoadedLibraries(nullptr, nullptr, nullptr, false));
}

TEST_F(PickerTest, ASubtypeListsItsDescendantsAndADoubleClickChooses)
{
    std::string subtype = kTreeId;
    ExpectDialog(kVF_DlgSelectLibPart, {Act::Run([](short id) {
                                            // Only the conifers descend from the tree template.
                                            EXPECT_EQ(sDlgTreeFolders.GetCount(), 2);
                                            ASSERT_TRUE(HostDialogs::TreeSelect(id, 5, Node("Conifers")));
                                            ASSERT_TRUE(HostDialogs::ListViewSelect(id, 4, 2));
                                            HostDialogs::ListViewDoubleClick(id, 4, 2);
                                        })});
    long index = 0;
    VF_String name;
    ASSERT_TRUE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, &name, subtype.data(), true));
    EXPECT_EQ(U8(name), "Pine");
}

}  // namespace
