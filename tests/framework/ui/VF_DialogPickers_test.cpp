/*
 * Tests the two dialogs that pick a library part or a picture from the loaded libraries. The
 * fixtures write small libraries to disk and activate them; scripted steps then walk the folder
 * tree in item 5 and the list in item 4, and the test compares what the call hands back. OK is
 * available only while something is chosen, and a cancelled call leaves the caller's values
 * untouched. Drawn previews are taken from the host's log while the dialog is open. Picture tests
 * need GDAL to create their files.
 */
#include "framework/core/VF_LibPart.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogLibraries.hpp"
#include "tests/framework/ui/GdalPictures.hpp"
#include "tests/support/Oracles.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"
#include "tests/support/PartFiles.hpp"

using Act = SimHost::Act;
using namespace PartFiles;
namespace fs = std::filesystem;

namespace {

// Serves twice: as the id of the Tree part, which Pine and Fir name as their parent, and as the
// subtype that limits the picker to its descendants.
const std::string kTreeId = Id(0x80);

// Trees (with a sub-folder of conifers) and site furniture.
class PickerTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        SimHost::ResetLibraries();
        const fs::path home = SimHost::HomeFolder();
        const fs::path embedded = home / "projects" / "P" / "rfs";
        const fs::path site = home / "libs" / "Site";
        fs::create_directories(embedded);
        // The parts are on disk before the library is activated, so that VF_LibPart::Index can
        // find Fir afterwards.
        WritePart(site / "Tree.gsm", kTreeId, kRootId);
        WritePart(site / "Conifers" / "Pine.gsm", Id(0x81), kTreeId);
        WritePart(site / "Conifers" / "Fir.gsm", Id(0x82), kTreeId);
        WritePart(site / "Bench.gsm", Id(0x83), kRootId);
        SimHost::SetEmbeddedLibrary(embedded);
        ASSERT_EQ(SimHost::AddActiveLibrary(site), NoError);
        fir_ = VF_LibPart::Index("Fir", API_LibTypeObject);
        // An index above zero means the part was found. The first test relies on it to open the
        // dialog at that part.
        ASSERT_GT(fir_, 0);
    }
    void TearDown() override
    {
        // The folder records are static and outlive the dialog, so they are emptied here for the
        // next test.
        sDlgTreeFolders.Reset();
        SimHost::ResetLibraries();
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
    // Gives the texts in row order. Rows are selected by numbers from one, so the element at index
    // 0 here is row 1.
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
    SimHost::ExpectDialog(kVF_DlgSelectLibPart,
                          {Act::Run([](short id) {
                               EXPECT_EQ(U8(SimHost::Dialog(id)->title), "Choose a library folder");
                               // Passing Fir's index opens the dialog in Conifers, the folder that
                               // holds it, not in the top folder Site.
                               EXPECT_EQ(Listed(id), (std::vector<std::string>{"Fir", "Pine"}));
                               // Fir is row 1 of the list, already selected, so OK can be clicked
                               // without any further choice.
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
    SimHost::ExpectDialog(kVF_DlgSelectLibPart,
                          {Act::Run([](short id) {
                               EXPECT_FALSE(DGIsItemEnabled(id, 1));  // nothing chosen yet
                               ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Site")));
                               // Only the parts directly in Site are listed, in alphabetical
                               // order; those in Conifers appear when that folder is selected.
                               EXPECT_EQ(Listed(id), (std::vector<std::string>{"Bench", "Tree"}));
                               // Choosing Bench enables OK, but moving to another folder drops the
                               // choice, so the button must go grey again until a row is picked
                               // there.
                               ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 1));
                               EXPECT_TRUE(DGIsItemEnabled(id, 1));
                               ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Conifers")));
                               EXPECT_FALSE(DGIsItemEnabled(id, 1));  // a new folder: choose again
                               ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 2));
                           }),
                           Act::Click(1)});
    long index = 0;
    VF_String name;
    ASSERT_TRUE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, &name, nullptr, false));
    // Row 2 of the list Fir, Pine was the last choice; the earlier one, Bench, leaves no trace.
    EXPECT_EQ(U8(name), "Pine");

    SimHost::ExpectDialog(kVF_DlgSelectLibPart, {Act::Click(2)});
    // A value no step produces, so finding it again shows that Cancel did not write to the index.
    long kept = 7;
    EXPECT_FALSE(VF_Dialog::SelectLibPartFromLoadedLibraries(&kept, nullptr, nullptr, false));
    EXPECT_EQ(kept, 7);
    // No dialog is scripted for this call: with nowhere to put a result it returns false by
    // itself.
    EXPECT_FALSE(VF_Dialog::SelectLibPartFromLoadedLibraries(nullptr, nullptr, nullptr, false));
}

TEST_F(PickerTest, ASubtypeListsItsDescendantsAndADoubleClickChooses)
{
    // A writable copy, since data() of the constant would give a pointer to const.
    std::string subtype = kTreeId;
    SimHost::ExpectDialog(kVF_DlgSelectLibPart,
                          {Act::Run([](short id) {
                               // Only the conifers descend from the tree template.
                               EXPECT_EQ(sDlgTreeFolders.GetCount(), 2);
                               // The two records are Site, needed as the parent, and Conifers.
                               // Both conifers name the tree as their parent, so row 2 is Pine as
                               // in the unfiltered list.
                               ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Conifers")));
                               ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 2));
                               // The script ends here without a click on OK: the double click
                               // itself closes the dialog and counts as the choice.
                               SimHost::DoubleClickListViewItem(id, 4, 2);
                           })});
    long index = 0;
    VF_String name;
    ASSERT_TRUE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, &name, subtype.data(), true));
    EXPECT_EQ(U8(name), "Pine");
}

// The previews drawn into the list view when it is drawn, as (row, width,
// height, scale x, scale y): the native picture's size and its scale into
// the list's 60 x 60 images.
struct Drawn {
    short row;
    std::uint32_t width, height;
    double scaleX, scaleY;
};
// The host logs drawn images for all dialogs and items together, so only those of this dialog's
// list view are kept. It is called after a Redraw step, which produces the entries.
std::vector<Drawn> DrawnPreviews(short id)
{
    std::vector<Drawn> out;
    for (const SimHost::DrawnImage& d : SimHost::DrawnImages())
        if (d.dialId == id && d.item == 4)
            out.push_back({d.row, d.width, d.height, d.scaleX, d.scaleY});
    return out;
}

TEST_F(PickerTest, ListedPartsDrawTheirPreviewPictures)
{
    // The test picture is created by gdal_translate, so nothing here can be checked without that
    // tool.
    if (!GdalPictures::Available())
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    const fs::path png = fs::path(SimHost::HomeFolder()) / "dem.png";
    ASSERT_TRUE(GdalPictures::Write("PNG", png.string()));
    const std::vector<unsigned char> bytes = GdalPictures::ReadAll(png.string());
    const fs::path parks = fs::path(SimHost::HomeFolder()) / "libs" / "Parks";
    // The preview is stored inside the part file itself: the PNG's bytes are written as base64
    // text in a PICT section.
    WritePart(parks / "Fountain.gsm", Id(0x90), kRootId, "A length 0 - 1 \"\"\n",
              "--- PICT 0 0 base64\n" +
                  Base64(std::string(bytes.begin(), bytes.end())) +
                  "\n");
    WritePart(parks / "Kiosk.gsm", Id(0x91), kRootId);  // no preview: nothing drawn
    ASSERT_EQ(SimHost::AddActiveLibrary(parks), NoError);
    // Clears images logged earlier, so the count below covers this dialog alone.
    SimHost::ClearDrawnImages();
    std::vector<Drawn> drawn;
    // The parts are listed first, then the list is redrawn, and only then is the log copied; in
    // any other order the copy would miss the previews. The copy goes into a variable of the test,
    // which outlives the dialog.
    SimHost::ExpectDialog(kVF_DlgSelectLibPart,
                          {Act::Run([](short id) {
                               ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Parks")));
                               EXPECT_EQ(Listed(id), (std::vector<std::string>{"Fountain", "Kiosk"}));
                           }),
                           Act::Redraw(4), Act::Run([&drawn](short id) { drawn = DrawnPreviews(id); }),
                           Act::Click(2)});
    long index = 0;
    EXPECT_FALSE(VF_Dialog::SelectLibPartFromLoadedLibraries(&index, nullptr, nullptr, false));
    // One image for two listed parts: Fountain in row 1 has a preview, while Kiosk has none and is
    // skipped without an empty entry.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].row, 1);
    EXPECT_EQ(drawn[0].width, GdalPictures::kDemWidth);
    EXPECT_EQ(drawn[0].height, GdalPictures::kDemHeight);
    // Width and height are scaled separately to fill the 60 x 60 image. A picture 120 wide, for
    // instance, would get 60 / 120 = 0.5 across, whatever its height.
    EXPECT_DOUBLE_EQ(drawn[0].scaleX, 60.0 / GdalPictures::kDemWidth);
    EXPECT_DOUBLE_EQ(drawn[0].scaleY, 60.0 / GdalPictures::kDemHeight);
}

// Pictures written by GDAL in a library of their own, one in an icon folder
// the picture picker never enters.
class ImagePickerTest : public PickerTest {
protected:
    void SetUp() override
    {
        // The part libraries of the base fixture stay active as well, so the picture dialog also
        // has to cope with libraries that hold no pictures.
        PickerTest::SetUp();
        if (!GdalPictures::Available())
            ORACLE_MISSING("gdal_translate", "gdal-bin");
        const fs::path pictures = fs::path(SimHost::HomeFolder()) / "libs" / "Pictures";
        // Creates the picture folder and the icon folder inside it in one call; both must exist
        // before the files are written into them.
        fs::create_directories(pictures / "[UIMG]icons");
        ASSERT_TRUE(GdalPictures::Write("PNG", (pictures / "Dem.png").string()));
        ASSERT_TRUE(GdalPictures::Write("BMP", (pictures / "Relief.bmp").string()));
        ASSERT_TRUE(GdalPictures::Write("GIF", (pictures / "Slopes.gif").string()));
        ASSERT_TRUE(GdalPictures::Write("PNG", (pictures / "[UIMG]icons" / "Icon.png").string()));
        ASSERT_EQ(SimHost::AddActiveLibrary(pictures), NoError);
    }
};

TEST_F(ImagePickerTest, AnyFormatListsEveryPictureShowsItsFormatAndDrawsIt)
{
    SimHost::ClearDrawnImages();
    std::vector<Drawn> drawn;
    SimHost::ExpectDialog(kVF_DlgSelectImage,
                          {Act::Run([](short id) {
                               // The title is compared with the framework's own string, so the
                               // check holds whatever that text says.
                               EXPECT_EQ(U8(SimHost::Dialog(id)->title), U8(VF_FrameworkString(11)));
                               EXPECT_EQ(Node("[UIMG]icons"), 0);  // never entered
                               ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Pictures")));
                               EXPECT_EQ(Listed(id), (std::vector<std::string>{"Dem", "Relief", "Slopes"}));
                               // Row 3 is Slopes, the GIF. With no fixed format, item 7 names the
                               // format of the selected picture, here the entry at index 1 of the
                               // format table.
                               ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 3));
                               EXPECT_EQ(U8(DGGetItemText(id, 7)), sDlgImagesFormats[1]);
                           }),
                           Act::Redraw(4), Act::Run([&drawn](short id) { drawn = DrawnPreviews(id); }), Act::Click(1)});
    long index = 0;
    VF_String name;
    // The -1 asks for any format, which is why the PNG, the BMP and the GIF are all listed.
    ASSERT_TRUE(VF_Dialog::SelectImageFromLoadedLibraries(&index, &name, nullptr, -1));
    EXPECT_EQ(U8(name), "Slopes");
    EXPECT_GT(index, 0);
    // Each picture file is drawn at its own size (PNG decoded, BMP read,
    // the GIF's size from its header).
    ASSERT_EQ(drawn.size(), 3u);
    for (const Drawn& d : drawn) {
        EXPECT_EQ(d.width, GdalPictures::kDemWidth) << d.row;
        EXPECT_EQ(d.height, GdalPictures::kDemHeight) << d.row;
    }
}

TEST_F(ImagePickerTest, OneFormatShowsItsNoteAndThePictureComesBackConverted)
{
    SimHost::ExpectDialog(kVF_DlgSelectImage, {Act::Run([](short id) {
                                                   // With a single format requested there is nothing to
                                                   // tell apart, so the format text is hidden and item
                                                   // 9 carries a note instead.
                                                   EXPECT_FALSE(DGIsItemVisible(id, 7));
                                                   EXPECT_EQ(U8(DGGetItemText(id, 9)), U8(VF_FrameworkString(58)));
                                                   ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Pictures")));
                                                   // Dem and Slopes lie in the same folder but have
                                                   // other formats, so only the BMP remains.
                                                   EXPECT_EQ(Listed(id), (std::vector<std::string>{"Relief"}));
                                                   ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 1));
                                               }),
                                               Act::Click(1)});
    // The host has no BMP to PICT conversion of its own: this one answers
    // fixed bytes.
    const std::vector<unsigned char> pict = {'P', 'I', 'C', 'T', 1, 2, 3};
    // Registered before the call, because the conversion happens within it. Fixed bytes make it
    // possible to tell that the returned handle holds this very answer.
    SimHost::RegisterMimeConversion("vnd/BMP", "vnd/PICH", pict);
    API_PictureHandle picture{};
    VF_String name;
    // The index may be null as long as another result is wanted, here the name and the picture.
    ASSERT_TRUE(VF_Dialog::SelectImageFromLoadedLibraries(nullptr, &name, &picture, 0));
    EXPECT_EQ(U8(name), "Relief");
    EXPECT_EQ(picture.storageFormat, APIPictForm_PICT);
    ASSERT_NE(picture.pictHdl, nullptr);
    // A handle is a pointer to a pointer: one dereference gives the first byte, and the size comes
    // from BMGetHandleSize.
    EXPECT_EQ(std::vector<unsigned char>(*picture.pictHdl, *picture.pictHdl + BMGetHandleSize(picture.pictHdl)), pict);
    // The returned handle belongs to the caller, so the test has to free it.
    BMKillHandle(picture.pictHdl);

    // TIFF: the general note; Cancel hands nothing back.
    SimHost::ExpectDialog(kVF_DlgSelectImage, {Act::Run([](short id) {
                                                   EXPECT_EQ(U8(DGGetItemText(id, 9)), U8(VF_FrameworkString(62)));
                                               }),
                                               Act::Click(2)});
    long index = 5;
    EXPECT_FALSE(VF_Dialog::SelectImageFromLoadedLibraries(&index, nullptr, nullptr, 4));
    // The index keeps its 5 after Cancel, as in the part picker.
    EXPECT_EQ(index, 5);
    // As with the part picker, a call without any place for a result returns false, and no dialog
    // is scripted for it.
    EXPECT_FALSE(VF_Dialog::SelectImageFromLoadedLibraries(nullptr, nullptr, nullptr, -1));
}

TEST_F(ImagePickerTest, APictureTheHostCannotConvertIsNoChoice)
{
    // Row 1 is clicked and confirmed as usual, but this test registers no conversion from PNG. The
    // call therefore returns false despite the OK.
    SimHost::ExpectDialog(kVF_DlgSelectImage, {Act::Run([](short id) {
                                                   ASSERT_TRUE(SimHost::SelectTreeNode(id, 5, Node("Pictures")));
                                                   ASSERT_TRUE(SimHost::SelectListViewItem(id, 4, 1));  // Dem.png
                                               }),
                                               Act::Click(1)});
    // Zeroed beforehand, so the null handle checked at the end shows that no half-made picture was
    // handed out.
    API_PictureHandle picture{};
    long index = 0;
    EXPECT_FALSE(VF_Dialog::SelectImageFromLoadedLibraries(&index, nullptr, &picture, -1));
    EXPECT_EQ(picture.pictHdl, nullptr);
}

}  // namespace
