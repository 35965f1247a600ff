/*
 * Checks how pictures are recognised, read, written, converted and drawn. Most tests build a
 * picture in a memory handle or in a file under a private folder, pass it through VF_Image, and
 * compare the resulting bytes, sizes or recorded drawings. GDAL serves as an independent reference
 * where its tools are installed, and SimHost supplies conversions, write failures and an
 * allocation limit. Handles are owned by the test that receives them, and the fixture compares the
 * number of live ones before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <zlib.h>

#include "framework/ui/VF_Bitmap.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/api/Selectors.hpp"
#include "tests/framework/ui/GdalPictures.hpp"
#include "tests/support/Oracles.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

namespace {

class ImageTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        dir = SimHost::HomeFolder() + "/pictures";
        std::filesystem::create_directories(dir);
        // Taken last, so that handles made by the base fixture's own setup are not counted against
        // the test.
        handlesBefore = SimHost::LiveHandles();
    }
    void TearDown() override
    {
        // Each test has to kill the handles it made or was given, including results of
        // conversions. The count is compared before the base fixture is torn down, so its cleanup
        // cannot hide a difference.
        EXPECT_EQ(SimHost::LiveHandles(), handlesBefore) << "a picture handle was left alive";
        SimHost::ResetAllocationHooks();
        UiKitFixture::TearDown();
    }
    VF_Location Loc(const std::string& name) const { return VF_Location(S((dir + "/" + name).c_str())); }
    // Copies the bytes into a new handle, which the caller must kill. The copy is skipped for an
    // empty vector, whose data pointer may be null.
    static GSHandle Handle(const std::vector<unsigned char>& bytes)
    {
        GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    // Returns a copy, so the handle stays with its owner and still has to be killed. The handle is
    // dereferenced and must not be null.
    static std::vector<unsigned char> Bytes(GSHandle h) { return {*h, *h + BMGetHandleSize(h)}; }
    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read on the next line.
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
    }
    std::string dir;
    std::size_t handlesBefore = 0;
};

std::vector<unsigned char> Sig(const char* text, std::size_t at = 0, std::size_t size = 16)
{
    // Spaces fill whatever the signature does not cover. The text must fit: at + strlen(text) may
    // not exceed size, or the copy would run past the buffer. The shortest case puts "id" at
    // offset 4 of 6 bytes and fills it exactly.
    std::vector<unsigned char> b(size, 0x20);
    std::memcpy(b.data() + at, text, std::strlen(text));
    return b;
}

TEST_F(ImageTest, FormatComesFromContentFirstThenExtension)
{
    struct Case {
        const char* path;
        std::vector<unsigned char> bytes;  // empty: no handle
        VF_Image_Format expected;
    };
    // Each row pairs a path with content that agrees with it, contradicts it or is absent. Known
    // content wins over the extension, so "BM" inside scan.png is a BMP. Unknown content falls
    // back to the extension, whatever its case. The dot in "archive.tar/readme" belongs to a
    // folder and a trailing dot has nothing after it, so neither gives a format.
    const Case cases[] = {
        {"/a/photo.JPEG", Sig("nothing"), VF_Image_JPEG},
        {"/a/archive.tar/readme", {}, VF_Image_None},
        {"/a/picture.", {}, VF_Image_None},
        {"/a/scan.dat", Sig("II*"), VF_Image_TIFF},
        {"/a/scan.png", Sig("BM"), VF_Image_BMP},
        {"/a/x.bmp", Sig("GIF89a"), VF_Image_GIF},
        {"/a/x.gif", Sig("JFIF", 6), VF_Image_JPEG},
        {"/a/x", Sig("8BPS"), VF_Image_Photoshop},
        {"/a/x", Sig("idat", 4), VF_Image_QuickTime},
        {"/a/x.PcT", {}, VF_Image_PICT},
        {"/a/x.targa", {}, VF_Image_Targa},
        {"/a/x.mpo", {}, VF_Image_MPO},
        {"/a/x.qtif", Sig("id", 4, 6), VF_Image_QuickTime},  // signature cut short: the extension decides
        {"", {}, VF_Image_None},
    };
    for (const Case& c : cases) {
        GSHandle h = c.bytes.empty() ? nullptr : Handle(c.bytes);
        EXPECT_EQ(VF_Image::GetFormat(VF_Location(S(c.path)), h), c.expected) << c.path;
        BMKillHandle(h);
    }
}

TEST_F(ImageTest, MimeTextsGoInFrontInBothForms)
{
    char text[64];
    VF_Image::PictFormatToStrDefOldForm(APIPictForm_JPEG, text);
    EXPECT_STREQ(text, "vnd/JPG");
    // The value 9 has no MIME text, so the buffer must become empty. It still held "vnd/JPG" from
    // the call above, which would show if it were left untouched.
    VF_Image::PictFormatToStrDef(static_cast<API_PictureFormat>(9), text);
    EXPECT_STREQ(text, "");

    API_PictureHandle pic{APIPictForm_GIF, 0, Handle({1, 2})};
    ASSERT_TRUE(VF_Image::AddMIME(pic));
    // The nine letters of "image/gif", the NUL that ends them and the two picture bytes make
    // twelve in all.
    EXPECT_EQ(Bytes(pic.pictHdl), (std::vector<unsigned char>{'i', 'm', 'a', 'g', 'e', '/', 'g', 'i', 'f', 0, 1, 2}));
    BMKillHandle(pic.pictHdl);

    API_PictureHandle other{static_cast<API_PictureFormat>(7), 0, Handle({9})};
    ASSERT_TRUE(VF_Image::AddMIME(other));
    // Format 7 has no text, so only the terminating NUL goes in front of the 9.
    EXPECT_EQ(Bytes(other.pictHdl), (std::vector<unsigned char>{0, 9}));
    ASSERT_TRUE(VF_Image::AddMIMEOld(other));
    // The handle already holds 0 and 9 from the call before. It comes back unchanged, so for an
    // unknown format the old form adds nothing, not even a NUL.
    EXPECT_EQ(Bytes(other.pictHdl), (std::vector<unsigned char>{0, 9}));
    BMKillHandle(other.pictHdl);
}

// Our PNG read back as a bitmap gives GDAL's own BMP pixels; every GDAL-written
// picture is told by its content even under a wrong extension, and the host
// sizes it as GDAL does.
TEST_F(ImageTest, GdalPicturesReadAndDetectLikeGdal)
{
    if (!GdalPictures::Available())
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    struct Case {
        const char* driver;
        const char* name;
        VF_Image_Format format;
    };
    const Case cases[] = {{"PNG", "dem.png", VF_Image_PNG},   {"BMP", "dem.bmp", VF_Image_BMP},
                          {"GIF", "dem.gif", VF_Image_GIF},   {"JPEG", "dem.jpg", VF_Image_JPEG},
                          {"GTiff", "dem.tif", VF_Image_TIFF}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GdalPictures::Write(c.driver, dir + "/" + c.name)) << c.driver;
        const auto bytes = GdalPictures::ReadAll(dir + "/" + c.name);
        GSHandle h = Handle(bytes);
        if (c.format != VF_Image_PNG) {  // PNG has no content signature in the table
            // The extension .dat names no picture format, so a right answer can only have come
            // from the content.
            EXPECT_EQ(VF_Image::GetFormat(Loc("renamed.dat"), h), c.format) << c.driver;
        }
        GX::Image image(h);
        EXPECT_EQ(image.GetWidth(), GdalPictures::kDemWidth) << c.driver;
        EXPECT_EQ(image.GetHeight(), GdalPictures::kDemHeight) << c.driver;
        BMKillHandle(h);
    }

    API_PictureHandle png{};
    ASSERT_TRUE(VF_Image::ReadFromFile(Loc("dem.png"), png, false));
    // The PNG was decoded on reading: the handle now holds a bitmap, which is why it can go to
    // SetImage below and be named as BMP in the conversion.
    EXPECT_EQ(png.storageFormat, APIPictForm_Bitmap);
    API_PictureHandle bmp{};
    ASSERT_TRUE(VF_Image::ReadFromFile(Loc("dem.bmp"), bmp, false));
    VF_Bitmap ours, theirs;
    ASSERT_EQ(ours.SetImage(png.pictHdl), 1);
    ASSERT_EQ(theirs.SetImage(bmp.pictHdl), 1);
    // The sizes must match before the pixel loop, because it uses the width and height of ours to
    // index theirs as well.
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    // Differences are counted and checked once, so a wrong decoder gives one failure instead of
    // one for each pixel.
    int differing = 0;
    for (long y = 0; y < ours.height; ++y)
        for (long x = 0; x < ours.width; ++x) {
            const VF_Color a = ours.GetPxlColor(x, y), b = theirs.GetPxlColor(x, y);
            differing += a.red != b.red || a.green != b.green || a.blue != b.blue;
        }
    EXPECT_EQ(differing, 0);

    // And back: the bitmap converted to PNG opens in GDAL at its size.
    char** again = nullptr;
    ASSERT_TRUE(VF_Image::Convert(VF_Image_BMP, png.pictHdl, VF_Image_PNG, again));
    ASSERT_TRUE(VF_Image::WriteToFile(Loc("ours.png"), again, false));
    unsigned w = 0, h = 0;
    // GDAL reads the written file itself, so the size does not depend on the code that wrote it.
    ASSERT_TRUE(GdalPictures::SizeOf(dir + "/ours.png", w, h));
    EXPECT_EQ(w, GdalPictures::kDemWidth);
    EXPECT_EQ(h, GdalPictures::kDemHeight);
    BMKillHandle(again);
    BMKillHandle(png.pictHdl);
    BMKillHandle(bmp.pictHdl);
}

TEST_F(ImageTest, FilesKeepTheirBytesAndPictHeaders)
{
    WriteFile("old.tga", std::vector<unsigned char>(2000, 7));
    API_PictureHandle tga{};
    ASSERT_TRUE(VF_Image::ReadFromFile(Loc("old.tga"), tga, false));
    // Neither the content, 2000 bytes of 7, nor the .tga extension leads to a decoded format here.
    // The bytes are kept as they are and the format is left at the default.
    EXPECT_EQ(tga.storageFormat, APIPictForm_Default);
    EXPECT_EQ(BMGetHandleSize(tga.pictHdl), 2000);
    BMKillHandle(tga.pictHdl);

    // Written over a longer file: nothing of the old tail stays.
    GSHandle small = Handle({1, 2, 3});
    ASSERT_TRUE(VF_Image::WriteToFile(Loc("old.tga"), small, false));
    EXPECT_EQ(GdalPictures::ReadAll(dir + "/old.tga"), (std::vector<unsigned char>{1, 2, 3}));

    ASSERT_TRUE(VF_Image::WriteToFile(Loc("p.pict"), small, true));
    // With the last argument true, a 512-byte header goes in front of the 3 picture bytes: 512 + 3
    // = 515.
    EXPECT_EQ(std::filesystem::file_size(dir + "/p.pict"), 515u);
    API_PictureHandle pict{};
    ASSERT_TRUE(VF_Image::ReadFromFile(Loc("p.pict"), pict, true));
    EXPECT_EQ(pict.storageFormat, APIPictForm_PICT);
    // Reading with the same flag drops the header again, so only the 3 bytes come back. The flag
    // must match on both sides for a file to survive the round trip.
    EXPECT_EQ(Bytes(pict.pictHdl), (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_TRUE(VF_Image::WriteToFile(Loc("q.pict"), pict.pictHdl, true));
    const auto back = GdalPictures::ReadAll(dir + "/q.pict");
    // The header written is 512 zero bytes.
    EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + 512), std::vector<unsigned char>(512, 0));
    BMKillHandle(pict.pictHdl);
    BMKillHandle(small);

    // A write that fails part-way leaves no half-written picture.
    SimHost::InjectFileByteLimit(SimHost::FileOp::Write, "", 100, IO::ErrInputOutput);
    GSHandle big = Handle(std::vector<unsigned char>(1000, 5));
    EXPECT_FALSE(VF_Image::WriteToFile(Loc("half.bmp"), big, false));
    EXPECT_FALSE(std::filesystem::exists(dir + "/half.bmp"));
    SimHost::ResetFileHooks();
    BMKillHandle(big);

    // At 100 bytes the file is shorter than the 512-byte header that the flag promises, so there
    // is no picture part to return.
    WriteFile("short.pict", std::vector<unsigned char>(100, 0));
    API_PictureHandle none{};
    EXPECT_FALSE(VF_Image::ReadFromFile(Loc("short.pict"), none, true));
    EXPECT_EQ(none.pictHdl, nullptr);
    EXPECT_FALSE(VF_Image::ReadFromFile(Loc("missing.png"), none, false));
}

// A PNG with its IHDR rewritten and its CRC recomputed, so only the size is wrong.
std::vector<unsigned char> PngWithSize(std::vector<unsigned char> png, std::uint32_t w, std::uint32_t h)
{
    // In a PNG the 8 signature bytes and the 4-byte chunk length put the IHDR type at offset 12,
    // the width at 16 and the height at 20. The input must be a real PNG, since the offsets are
    // written without a length check.
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are stored with the highest byte first, so the shift goes 24, 16, 8, 0. A
        // width of 16385, or 0x4001, becomes 0, 0, 0x40, 1.
        png[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    // The CRC covers the 4 type bytes and the 13 data bytes but not the length: 17 bytes from
    // offset 12. It is stored right after them, at 12 + 17 = 29.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return png;
}

TEST_F(ImageTest, BrokenPicturesAreRefusedWithoutLargeAllocations)
{
    if (!GdalPictures::Available())
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    ASSERT_TRUE(GdalPictures::Write("PNG", dir + "/dem.png"));
    const auto png = GdalPictures::ReadAll(dir + "/dem.png");
    std::vector<unsigned char> crcBroken = png;
    crcBroken[40] ^= 0xff;  // inside the first data chunk
    std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));

    // Nothing above 64 KB may be asked for while these are read.
    SimHost::FailAllocationsAbove(64 * 1024);
    // The first two have damaged data and the last two an impossible size with a valid checksum,
    // so a reader that only checked CRCs would let them through. 100000 by 100000 would mean ten
    // thousand million pixels.
    const std::vector<unsigned char> bad[] = {crcBroken, truncated, PngWithSize(png, 100000, 100000),
                                             PngWithSize(png, 16385, 1)};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        WriteFile("bad.png", bad[i]);
        API_PictureHandle pic{};
        EXPECT_FALSE(VF_Image::ReadFromFile(Loc("bad.png"), pic, false)) << "case " << i;
        EXPECT_EQ(pic.pictHdl, nullptr);
        GSHandle h = Handle(bad[i]);
        EXPECT_EQ(GX::Image(h).GetWidth(), 0u) << "case " << i;  // a picture that cannot be read has no size
        BMKillHandle(h);
    }
    SimHost::FailAllocationsAbove(-1);
}

TEST_F(ImageTest, ConversionsTheHostLacksFailCleanly)
{
    GSHandle gif = Handle(Sig("GIF89a"));
    char** out = nullptr;
    // The bytes are really a GIF signature but are declared a bitmap, and the call still succeeds:
    // equal formats skip the conversion. The result is a separate handle, killed here while gif
    // stays in use.
    EXPECT_TRUE(VF_Image::ToBMP(APIPictForm_Bitmap, gif, out));  // identity
    BMKillHandle(out);
    EXPECT_FALSE(VF_Image::ToBMP(APIPictForm_GIF, gif, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(VF_Image::ToPICT(APIPictForm_GIF, gif, out));
    // Both records are built around the same gif handle or none. The conversion is chosen by the
    // declared formats, so these GIF bytes can stand for a JPEG.
    API_PictureHandle in{APIPictForm_JPEG, 0, gif}, toGif{APIPictForm_GIF, 0, nullptr};
    EXPECT_FALSE(VF_Image::Convert(in, toGif));
    EXPECT_EQ(toGif.pictHdl, nullptr);
    (void)TakeViolationText();

    // A registered result: JPEG to GIF goes by way of a bitmap.
    SimHost::RegisterMimeConversion("vnd/JPG", "vnd/BMP", {'B', 'M'});
    SimHost::RegisterPictureConversion(APIPictForm_Bitmap, APIPictForm_GIF, {'G', 'I', 'F'});
    ASSERT_TRUE(VF_Image::Convert(in, toGif));
    // These are the bytes registered for the second half. Stopping after the first would have
    // given 'B', 'M'.
    EXPECT_EQ(Bytes(toGif.pictHdl), (std::vector<unsigned char>{'G', 'I', 'F'}));
    BMKillHandle(toGif.pictHdl);
    BMKillHandle(gif);
}

TEST_F(ImageTest, PrefixedMimeTextMustEndInsideThePicture)
{
    API_MimePicture mime{};
    mime.inputHandle = Handle(Sig("vnd/BMP"));  // no NUL anywhere
    mime.mimePrefixed = true;
    std::strcpy(mime.mimeTypeOut, "vnd/BMP");
    EXPECT_NE(ACAPI_Goodies('CMPI', &mime), NoError);
    EXPECT_EQ(mime.outputHandle, nullptr);
    BMKillHandle(mime.inputHandle);

    std::vector<unsigned char> prefixed = {'v', 'n', 'd', '/', 'B', 'M', 'P', 0, 'B', 'M', 1};
    // The record is used again, so mimePrefixed and the output type set above still apply. Only
    // the input changes, and it now has its NUL at offset 7.
    mime.inputHandle = Handle(prefixed);
    ASSERT_EQ(ACAPI_Goodies('CMPI', &mime), NoError);
    // Input and output types are the same, so what remains is the picture without its 8-byte
    // prefix.
    EXPECT_EQ(Bytes(mime.outputHandle), (std::vector<unsigned char>{'B', 'M', 1}));
    BMKillHandle(mime.outputHandle);
    BMKillHandle(mime.inputHandle);
}

short NoHandler(short, short, short, DGUserData, DGMessageData) { return 0; }

TEST_F(ImageTest, PictureItemsKeepTheirOwnCopy)
{
    SimHost::DialogResource d;
    d.number = 32100;
    SimHost::DialogItemResource pic;
    pic.number = 1;
    pic.kind = "picture";
    d.items = {pic};
    SimHost::AddDialogResource(d);
    // The dialog resource has to be added first, because the dialog is opened by the same number,
    // 32100.
    const short id = DGModelessInit(ACAPI_GetOwnResModule(), 32100, ACAPI_GetOwnResModule(), NoHandler, 0, 1);
    ASSERT_NE(id, 0);
    API_PictureHandle first{APIPictForm_Bitmap, 0, Handle({1, 2})};
    API_PictureHandle second{APIPictForm_Bitmap, 0, Handle({3})};
    EXPECT_TRUE(VF_Image::DlgPreview(id, 1, first));
    EXPECT_TRUE(VF_Image::DlgPreview(id, 1, second));
    // The item shows the second picture alone. The two pictures differ in length, so leftovers of
    // the first would be noticed.
    EXPECT_EQ(SimHost::ItemImage(id, 1), (std::vector<unsigned char>{3}));
    BMKillHandle(first.pictHdl);  // still the caller's, untouched by the item
    BMKillHandle(second.pictHdl);
    DGModelessClose(id);
}

}  // namespace

namespace {

TEST_F(ImageTest, PreviewsDrawScaledIntoTheirItems)
{
    const std::vector<unsigned char> png = SimHost::GreyPng(50, 25, 200);
    ASSERT_FALSE(png.empty());
    API_PictureHandle pic{APIPictForm_Default, 0, Handle(png)};
    // DGRect runs left, top, right, bottom and VF_Rect top, left, bottom, right, so this and rect
    // below describe the same 100 by 50 area. Mixing up the two orders would change both scale and
    // position.
    DGUpdateData data{{10, 20, 110, 70}, 0, 0, false};
    DG::UserItemUpdateEventArg arg(32101, 3, data);
    VF_Rect rect{20, 10, 70, 110};  // top, left, bottom, right
    EXPECT_TRUE(VF_Image::DlgPreview(&arg, rect, pic, VF_Dialog_UserItem));
    ASSERT_EQ(SimHost::DrawnImages().size(), 1u);
    const SimHost::DrawnImage& d = SimHost::DrawnImages()[0];
    EXPECT_EQ(d.dialId, 32101);
    EXPECT_EQ(d.item, 3);
    // 100 / 50 and 50 / 25 both give 2.0. Unlike a preview drawn from a library part, this one
    // fills the whole rectangle, with no pixel left free.
    EXPECT_DOUBLE_EQ(d.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(d.scaleY, 2.0);
    EXPECT_DOUBLE_EQ(d.x, 10);
    EXPECT_DOUBLE_EQ(d.y, 20);
    EXPECT_DOUBLE_EQ(d.opacity, 1.0);
    EXPECT_EQ(d.filtering, 1);

    // The list item is 25 wide and 50 high, so the 50-pixel picture is scaled by 25 / 50 = 0.5
    // across. The row, 2, must reach the drawing as well.
    DG::ListViewUpdateEventArg view(32101, 4, 2, DGRect{0, 0, 25, 50});
    EXPECT_TRUE(VF_Image::DlgPreview(&view, pic));
    ASSERT_EQ(SimHost::DrawnImages().size(), 2u);
    EXPECT_DOUBLE_EQ(SimHost::DrawnImages()[1].scaleX, 0.5);
    EXPECT_EQ(SimHost::DrawnImages()[1].row, 2);

    // Nothing to scale by, or nothing to draw: nothing drawn, still true.
    GSHandle unreadable = Handle(Sig("not a picture"));
    API_PictureHandle broken{APIPictForm_Default, 0, unreadable};
    API_PictureHandle none{APIPictForm_Default, 0, nullptr};
    EXPECT_TRUE(VF_Image::DlgPreview(&arg, rect, broken, VF_Dialog_UserItem));
    EXPECT_TRUE(VF_Image::DlgPreview(&arg, rect, none, VF_Dialog_ListView));
    EXPECT_TRUE(VF_Image::DlgPreview(nullptr, rect, pic, VF_Dialog_ListBox));
    // None of the three calls above drew anything, so the count stays at the two real previews.
    EXPECT_EQ(SimHost::DrawnImages().size(), 2u);
    BMKillHandle(unreadable);
    BMKillHandle(pic.pictHdl);
}

}  // namespace
