/*
 * Exercises the picture codecs on small pictures built in memory: encoded pixels are decoded and
 * compared, header readers are asked for sizes, and damaged or truncated input has to be refused.
 * Ramp supplies raster contents, and OneBit a hand-written indexed BMP that its test then spoils
 * in several ways. The last test goes through ACAPI_Goodies instead, where the handle made by one
 * conversion becomes the input of the next, so the handles are killed only at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/api/Selectors.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/dg/Pictures.hpp"

namespace {

using namespace HostPictures;

// Byte i holds i * 7 % 251, so byte 36 holds 252 % 251 = 1. As 251 is prime, the pattern does not
// line up with rows or pixels, and a swapped channel or shifted row shows up in a comparison.
Raster Ramp(std::uint32_t w, std::uint32_t h, bool alpha)
{
    Raster r;
    r.width = w, r.height = h, r.hasAlpha = alpha;
    r.bgra.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < r.bgra.size(); ++i)
        r.bgra[i] = static_cast<unsigned char>(i * 7 % 251);
    // Without alpha each fourth byte has to be 255, because the PNG comparison covers the alpha
    // bytes too.
    if (!alpha)
        for (std::size_t i = 3; i < r.bgra.size(); i += 4)
            r.bgra[i] = 255;
    return r;
}

TEST(HostPictures, BmpAndPngRoundTripsKeepEveryPixel)
{
    for (bool alpha : {false, true}) {
        const Raster r = Ramp(13, 5, alpha);
        std::vector<unsigned char> bmp, png;
        ASSERT_TRUE(EncodeBmp(r, bmp));
        ASSERT_TRUE(EncodePng(r, png));
        Raster fromBmp, fromPng;
        ASSERT_TRUE(DecodeBmp(bmp.data(), bmp.size(), fromBmp));
        ASSERT_TRUE(DecodePng(png.data(), png.size(), fromPng));
        EXPECT_EQ(fromPng.bgra, r.bgra) << alpha;
        for (std::size_t i = 0; i < r.bgra.size(); i += 4)  // the BMP reader gives opaque pixels
            ASSERT_EQ(std::memcmp(&fromBmp.bgra[i], &r.bgra[i], 3), 0) << alpha << " " << i;
    }
}

// An 8 × 2 picture of 1 bit per pixel with a two-entry palette.
std::vector<unsigned char> OneBit(std::uint32_t colours, unsigned char row0)
{
    // 54 header bytes, two palette entries of 4 bytes, and two rows that BMP pads to 4 bytes each
    // although 8 pixels need only one.
    std::vector<unsigned char> b(54 + 8 + 8, 0);
    b[0] = 'B', b[1] = 'M';
    b[10] = 62, b[14] = 40, b[18] = 8, b[22] = 2, b[26] = 1, b[28] = 1, b[46] = static_cast<unsigned char>(colours);
    b[54 + 4] = 0xff, b[54 + 5] = 0xff, b[54 + 6] = 0xff;  // entry 1 white
    b[62] = row0;  // the bottom row
    return b;
}

TEST(HostPictures, IndexedBmpAndItsRefusals)
{
    Raster r;
    auto b = OneBit(2, 0x80);
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), r));
    // BMP stores the bottom row first while the raster starts at the top, so the stored 0x80 turns
    // up in row 1, at byte (8 + 0) * 4 = 32.
    EXPECT_EQ(r.bgra[(1 * 8 + 0) * 4], 0xff);  // bottom-left pixel white
    EXPECT_EQ(r.bgra[(1 * 8 + 1) * 4], 0x00);
    b = OneBit(1, 0x80);  // index 1 past a one-entry palette
    EXPECT_FALSE(DecodeBmp(b.data(), b.size(), r));
    b = OneBit(2, 0);
    b.resize(b.size() - 4);  // rows promised, not held
    EXPECT_FALSE(DecodeBmp(b.data(), b.size(), r));
    std::uint32_t w = 0, h = 0;
    b = OneBit(2, 0);
    b[18] = 0, b[19] = 0x41;  // 16640 wide: beyond the cap
    EXPECT_FALSE(BmpSize(b.data(), b.size(), w, h));
}

TEST(HostPictures, HeaderSizesAndSignatures)
{
    const Raster r = Ramp(21, 9, false);
    std::vector<unsigned char> tiff;
    ASSERT_TRUE(EncodeTiff(r, tiff));
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(PictureSize(tiff.data(), tiff.size(), w, h));
    EXPECT_EQ(w, 21u);
    EXPECT_EQ(h, 9u);
    for (const auto& fixed : {FixedJpeg(), FixedGif()}) {
        ASSERT_TRUE(PictureSize(fixed.data(), fixed.size(), w, h));
        EXPECT_EQ(w, kFixedSide);
        EXPECT_EQ(h, kFixedSide);
    }
    const auto jpeg = FixedJpeg();
    EXPECT_FALSE(JpegSize(jpeg.data(), 20, w, h));  // cut before the frame header
    // A little-endian header whose directory offset, 0x7fffffff, lies far beyond the 8 bytes
    // given.
    const unsigned char tiffBadIfd[] = {'I', 'I', 42, 0, 0xff, 0xff, 0xff, 0x7f};
    EXPECT_FALSE(TiffSize(tiffBadIfd, sizeof tiffBadIfd, w, h));
    EXPECT_EQ(Sniff(jpeg.data(), 2), Kind::Unknown);
}

TEST(HostPictures, ConversionSelectors)
{
    std::vector<unsigned char> png;
    ASSERT_TRUE(EncodePng(Ramp(4, 3, false), png));
    API_MimePicture mime{};
    std::strcpy(mime.mimeTypeIn, "image/png");
    std::strcpy(mime.mimeTypeOut, "vnd/BMP");
    mime.inputHandle = HandleOf(png);
    ASSERT_EQ(ACAPI_Goodies('CMPI', &mime), NoError);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(BmpSize(reinterpret_cast<unsigned char*>(*mime.outputHandle), BMGetHandleSize(mime.outputHandle), w, h));
    EXPECT_EQ(w, 4u);

    API_PictureHandle in{APIPictForm_Bitmap, 0, mime.outputHandle};
    API_PictureHandle out{APIPictForm_TIFF, 0, nullptr};
    EXPECT_EQ(ACAPI_Goodies('CPIC', &in, &out), APIERR_NOTSUPPORTED);
    EXPECT_EQ(out.pictHdl, nullptr);
    out.storageFormat = APIPictForm_Bitmap;
    ASSERT_EQ(ACAPI_Goodies('CPIC', &in, &out), NoError);  // identity
    EXPECT_EQ(BMGetHandleSize(out.pictHdl), BMGetHandleSize(in.pictHdl));
    BMKillHandle(out.pictHdl);
    BMKillHandle(mime.outputHandle);
    BMKillHandle(mime.inputHandle);
}

}  // namespace
