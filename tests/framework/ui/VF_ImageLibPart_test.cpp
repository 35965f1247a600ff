/*
 * Reads preview pictures out of library parts and draws one into a dialog item. SetUp writes small
 * part files whose PICT or GIFF sections hold base64 data, then activates their folder so that the
 * tests can turn a part name into an index. That index goes to VF_Image, which either returns a
 * picture handle the test must kill or draws straight into the item's rectangle.
 */
#include <gtest/gtest.h>

#include "framework/core/VF_LibPart.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/core/LibPartFixture.hpp"

namespace {

using namespace PartFiles;
namespace fs = std::filesystem;

class ImageLibPartTest : public LibPartFixture {
protected:
    void SetUp() override
    {
        LibPartFixture::SetUp();
        folder = Home() / "libs" / "Previews";
        WritePart(folder / "WithPict.gsm", Id(0xA1), kRootId, "A length 0 - 1 \"\"\n",
                  "--- PICT 0 0 base64\n" + Base64(std::string("\x01\x02\x03", 3)) + "\n");
        // The NUL is added separately because it ends the MIME text inside the section: seven
        // letters, the NUL, then the picture bytes that the reader should return.
        const std::string giff = std::string("vnd/GIF", 7) + '\0' + "GIF89a-picture";
        WritePart(folder / "WithGiff.gsm", Id(0xA2), kRootId, "A length 0 - 1 \"\"\n",
                  "--- GIFF 0 0 base64\n" + Base64(giff) + "\n");
        WritePart(folder / "UnendedGiff.gsm", Id(0xA3), kRootId, "A length 0 - 1 \"\"\n",
                  "--- GIFF 0 0 base64\n" + Base64("vnd/GIF without its end") + "\n");
        WritePart(folder / "Plain.gsm", Id(0xA4), kRootId);
        const std::vector<unsigned char> png = SimHost::GreyPng(50, 25, 200);  // 50 x 25 pixels
        WritePart(folder / "Grey.gsm", Id(0xA5), kRootId, "A length 0 - 1 \"\"\n",
                  "--- PICT 0 0 base64\n" + Base64(std::string(png.begin(), png.end())) + "\n");
        SimHost::SetEmbeddedLibrary(Home() / "projects" / "P" / "rfs");
        // The parts must be written before the folder is activated, and the folder must be active
        // before Index is asked for a name.
        ASSERT_EQ(SimHost::AddActiveLibrary(folder), NoError);
    }
    static long Index(const char* name) { return VF_LibPart::Index(name, API_LibTypeObject); }
    fs::path folder;
};

TEST_F(ImageLibPartTest, PreviewsFromPictAndGiffSections)
{
    API_PictureHandle pic{APIPictForm_JPEG, 0, nullptr};
    ASSERT_TRUE(VF_Image::ReadFromLibPart(Index("WithPict"), pic));
    EXPECT_EQ(pic.storageFormat, APIPictForm_JPEG);  // left as the caller set it
    // The size comes from the handle, since the bytes are raw data with no terminator to stop at.
    EXPECT_EQ(std::string(*pic.pictHdl, BMGetHandleSize(pic.pictHdl)), std::string("\x01\x02\x03", 3));
    BMKillHandle(pic.pictHdl);

    ASSERT_TRUE(VF_Image::ReadFromLibPart(Index("WithGiff"), pic));
    // The format was JPEG before this call. A GIFF section sets it to PICT, although the bytes
    // returned are a GIF, whereas the PICT section above left it alone.
    EXPECT_EQ(pic.storageFormat, APIPictForm_PICT);
    EXPECT_EQ(std::string(*pic.pictHdl, BMGetHandleSize(pic.pictHdl)), "GIF89a-picture");
    BMKillHandle(pic.pictHdl);

    // A MIME text that does not end inside the section is refused, not overrun.
    EXPECT_FALSE(VF_Image::ReadFromLibPart(Index("UnendedGiff"), pic));
    EXPECT_EQ(pic.pictHdl, nullptr);
    EXPECT_FALSE(VF_Image::ReadFromLibPart(Index("Plain"), pic));
    EXPECT_FALSE(VF_Image::ReadFromLibPart(0, pic));
}

TEST_F(ImageLibPartTest, APartPreviewIsDrawnIntoAUserItemOnePixelInside)
{
    SimHost::ClearDrawnImages();
    DGUpdateData data{{10, 20, 110, 70}, 0, 0, false};  // left, top, right, bottom
    DG::UserItemUpdateEventArg arg(32101, 3, data);
    EXPECT_TRUE(VF_Image::DlgPreview(&arg, Index("Grey"), false));
    ASSERT_EQ(SimHost::DrawnImages().size(), 1u);
    const SimHost::DrawnImage& d = SimHost::DrawnImages()[0];
    // The item is 100 by 50 pixels and the picture loses one pixel each way, so 99 / 50 = 1.98
    // across and 49 / 25 = 1.96 down. The two scales are independent, so the proportions are not
    // kept.
    EXPECT_DOUBLE_EQ(d.scaleX, 99.0 / 50);
    EXPECT_DOUBLE_EQ(d.scaleY, 49.0 / 25);
    EXPECT_DOUBLE_EQ(d.x, 10);
    EXPECT_DOUBLE_EQ(d.y, 20);
    // No part, a part without a preview, no update: false and nothing drawn.
    EXPECT_FALSE(VF_Image::DlgPreview(&arg, 0L, false));
    EXPECT_FALSE(VF_Image::DlgPreview(&arg, Index("Plain"), false));
    EXPECT_FALSE(VF_Image::DlgPreview(static_cast<DG::UserItemUpdateEventArg*>(nullptr), Index("Grey"), false));
    // The count is still the one from the successful call.
    EXPECT_EQ(SimHost::DrawnImages().size(), 1u);
}

}  // namespace
