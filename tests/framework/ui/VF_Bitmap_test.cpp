/*
 * Builds small pictures in memory and checks what VF_Bitmap makes of them, comparing exact bytes
 * and colours. Loading tests assemble BMP file bytes, copy them into a host handle and pass that
 * to SetImage; other tests start from NewImage and write pixels directly. Results are read back
 * through GetPxlColor, the raw pixel and palette bytes, or an output handle filled by GetImage.
 * Handles are released by the test that allocated them, and the bitmaps are locals, so no picture
 * passes from one test to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/ui/VF_Bitmap.hpp"
#include "host/script/SimHost.hpp"

namespace {

// The caller owns the returned handle and must release it with BMKillHandle.
GSHandle Handle(const std::vector<unsigned char>& bytes)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Writes the low byte first, as BMP headers require: 1078 is 0x436 and becomes 36 04 00 00. The
// vector must already reach at + 4 bytes, because nothing here grows it.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A BMP header of 54 bytes followed by `rest`.
std::vector<unsigned char> Bmp(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t offset,
                               std::uint32_t coloursUsed, const std::vector<unsigned char>& rest)
{
    // Header fields that are not set below stay 0, among them the compression field, where 0 means
    // uncompressed rows.
    std::vector<unsigned char> b(54, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(54 + rest.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    // One byte is enough for the depths used here; the high byte of this 16-bit field stays 0.
    b[28] = static_cast<unsigned char>(bits);
    Put32(b, 34, static_cast<std::uint32_t>(rest.size()));
    Put32(b, 46, coloursUsed);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// 2 × 2, 24 bits, bottom row first: rows of 8 bytes (6 + 2 padding).
const std::vector<unsigned char> kRows2x2 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

bool SameColor(VF_Color a, VF_Color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// A 24-bit picture whose every pixel differs.
VF_Bitmap Gradient(unsigned long w, unsigned long h)
{
    // Keep w at 7 or less and h at 6 or less: x * 40 and y * 50 must fit in a byte, or they spill
    // out of their channel. The bytes of a pixel are then x * 40, y * 50 and x + y in memory
    // order.
    VF_Bitmap b;
    b.NewImage(w, h, 24, 0);
    for (unsigned long y = 0; y < h; ++y)
        for (unsigned long x = 0; x < w; ++x)
            VF_Bitmap::SetBmpPixel(b.pixels + y * b.rowSize + 3 * x, x, 24, (x * 40) << 16 | (y * 50) << 8 | (x + y));
    return b;
}

TEST(Bitmap, BmpRoundTripKeepsBytesAndTopDownFlagFlipsRows)
{
    GSHandle in = Handle(Bmp(2, 2, 24, 54, 0, kRows2x2));
    VF_Bitmap b;
    ASSERT_EQ(b.SetImage(in), 1);
    // Pixel bytes are stored blue, green, red, so the file's 7, 8, 9 reads back as red 9, green 8,
    // blue 7.
    EXPECT_TRUE(SameColor(b.GetPxlColor(0, 0), VF_Color{9, 8, 7}));  // the file's second row is the top
    GSHandle out = BMAllocateHandle(BMGetHandleSize(in), ALLCLEAR, 0);
    ASSERT_TRUE(b.GetImage(out, false, false));
    // The comparison covers all 70 bytes, so the header written by GetImage must match the one
    // from Bmp field by field, padding included.
    EXPECT_EQ(std::memcmp(*in, *out, static_cast<std::size_t>(BMGetHandleSize(in))), 0);
    ASSERT_TRUE(b.GetImage(out, false, true));
    std::int32_t height = 0;
    // Offset 22 is not a multiple of 4, so the height is copied out instead of being read through
    // an integer pointer.
    std::memcpy(&height, *out + 22, 4);
    EXPECT_EQ(height, -2);
    EXPECT_EQ(static_cast<unsigned char>((*out)[54]), 7);  // top row first
    // A handle too small for the image is refused, not overrun.
    GSHandle tiny = BMAllocateHandle(60, ALLCLEAR, 0);
    // The image needs 54 + 16 = 70 bytes, 10 more than this handle has.
    EXPECT_FALSE(b.GetImage(tiny, false, false));
    BMKillHandle(tiny);
    BMKillHandle(out);
    BMKillHandle(in);
}

TEST(Bitmap, LoadingRefusesWhatTheFormatOrTheBytesDoNotAllow)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int expected;
    };
    // 256 palette entries of 4 bytes, then the single row of a 1 × 1 picture, padded to 4 bytes.
    // That puts the pixels at 54 + 1024 = 1078.
    std::vector<unsigned char> palette256(1024 + 4, 0);
    // Each refused case breaks one rule. An offset of 54 leaves no room for an 8-bit palette; four
    // 24-bit rows of 8 bytes need 32 bytes where 16 are held; three palette entries are one more
    // than a 1-bit pixel can index.
    const Case cases[] = {
        {"8 bits, colours used 0, offset 1078", Bmp(1, 1, 8, 1078, 0, palette256), 1},
        {"8 bits, offset 54", Bmp(1, 1, 8, 54, 0, {0, 0, 0, 0}), -1},
        {"16 bits without palette", Bmp(1, 1, 16, 54, 0, {0, 0, 0, 0}), -1},
        {"more rows promised than held", Bmp(2, 4, 24, 54, 0, kRows2x2), -1},
        {"height 0", Bmp(2, 0, 24, 54, 0, kRows2x2), -1},
        {"width beyond the cap", Bmp(20000, 1, 24, 54, 0, kRows2x2), -1},
        {"palette larger than the depth indexes", Bmp(1, 1, 1, 54 + 12, 3, std::vector<unsigned char>(16, 0)), -1},
        {"not a bitmap", std::vector<unsigned char>(60, 'x'), -1},
    };
    for (const Case& c : cases) {
        GSHandle h = Handle(c.bytes);
        VF_Bitmap b;
        EXPECT_EQ(b.SetImage(h), c.expected) << c.what;
        if (c.expected == 1) {
            // A colours-used field of 0 stands for the full palette of the depth, here 2^8
            // entries.
            EXPECT_EQ(b.paletteCount, 256u);
        } else {
            // A refused load must not leave a half-built picture behind.
            EXPECT_EQ(b.pixels, nullptr) << c.what;
        }
        BMKillHandle(h);
    }
    VF_Bitmap b;
    // A null handle has its own result, 0, distinct from the -1 for bytes that were refused.
    EXPECT_EQ(b.SetImage(nullptr), 0);
    EXPECT_FALSE(b.NewImage(4, 4, 16, 0));
}

TEST(Bitmap, PixelValuesOfEveryDepth)
{
    unsigned char row[4] = {0xff, 0xff, 0, 0};
    // The pointer must already address the byte that holds the pixel; x merely picks the bits
    // inside it. For x = 9, 9 mod 8 = 1 selects the second bit from the top, mask 0x40, and 0xff
    // becomes 0xbf.
    ASSERT_TRUE(VF_Bitmap::SetBmpPixel(row + 1, 9, 1, 0));
    EXPECT_EQ(row[1], 0xbf);  // only bit 6 of the second byte
    EXPECT_EQ(VF_Bitmap::GetBmpPixel(row + 1, 9, 1), 0u);
    EXPECT_EQ(VF_Bitmap::GetBmpPixel(row + 1, 8, 1), 1u);
    unsigned char nib = 0;
    // At 4 bits an even x takes the high half of the byte and an odd x the low half, and each
    // write must keep the other half.
    VF_Bitmap::SetBmpPixel(&nib, 0, 4, 0xa), VF_Bitmap::SetBmpPixel(&nib, 1, 4, 0x5);
    EXPECT_EQ(nib, 0xa5);
    unsigned char px[4] = {};
    // The value has 25 significant bits; the top one is dropped and the rest is stored high byte
    // first as 23 45 67.
    VF_Bitmap::SetBmpPixel(px, 0, 24, 0x1234567);
    EXPECT_EQ(px[0], 0x23);
    EXPECT_EQ(px[2], 0x67);
    EXPECT_EQ(VF_Bitmap::GetBmpPixel(px, 0, 24), 0x234567u);
    EXPECT_FALSE(VF_Bitmap::SetBmpPixel(px, 0, 12, 1));
    EXPECT_EQ(VF_Bitmap::GetBmpPixel(px, 0, 12), 0u);
}

TEST(Bitmap, PixelDifferenceAndMerge)
{
    const VF_Color base{100, 100, 100};
    // With a tolerance of 10, the soft result is 255 up to a difference of 10 and falls evenly to
    // 0 at 15: a difference of 12 gives 255 * 3 / 5 = 153.
    const struct {
        unsigned short d;
        unsigned char expected;
    } soft[] = {{10, 255}, {12, 153}, {15, 0}, {0, 255}};
    for (const auto& c : soft)
        EXPECT_EQ(VF_Bitmap::PixelDifference(base, VF_Color{100, static_cast<unsigned short>(100 + c.d), 100}, 10, true),
                  c.expected)
            << c.d;
    // Without the soft edge, 11 against a tolerance of 10 drops straight to 0.
    EXPECT_EQ(VF_Bitmap::PixelDifference(base, VF_Color{111, 100, 100}, 10, false), 0);
    // The factor weights the first colour: red is 200 * 0.25 = 50 and green is 100 * 0.75 = 75.
    EXPECT_TRUE(SameColor(VF_Bitmap::MergeColors({200, 0, 10}, {0, 100, 10}, 0.25), VF_Color{50, 75, 10}));
}

TEST(Bitmap, PaletteEditing)
{
    VF_Bitmap b;
    ASSERT_TRUE(b.NewImage(2, 2, 1, 2));
    EXPECT_FALSE(b.AddPaletteColor(0, {1, 2, 3}));  // 2 entries is all 1 bit holds
    ASSERT_TRUE(b.NewImage(2, 2, 4, 2));
    b.palette[4 * 1 + 2] = 200;  // entry 1 red
    // Inserting at 0 moves entry 1 to index 2 and pushes the pixel data 4 bytes further, to 54 + 3
    // * 4.
    ASSERT_TRUE(b.AddPaletteColor(0, {9, 8, 7}));
    EXPECT_EQ(b.paletteCount, 3u);
    EXPECT_EQ(b.dataOffset, 54u + 12u);
    EXPECT_EQ(b.palette[0], 7);
    EXPECT_EQ(b.palette[2], 9);
    EXPECT_EQ(b.palette[4 * 2 + 2], 200);  // old entries follow in order
    // The search range includes its last index. With three entries, 0 to 2 finds the red 200, just
    // 10 away from 190; an end of 3 lies past the palette and yields -1 converted to unsigned
    // long.
    EXPECT_EQ(b.NearestPaletteColorIndex({190, 0, 0}, 0, 2), 2u);
    EXPECT_EQ(b.NearestPaletteColorIndex({190, 0, 0}, 0, 3), static_cast<unsigned long>(-1));
    ASSERT_TRUE(b.RemovePaletteColor(0));
    EXPECT_EQ(b.paletteCount, 2u);
    // A 4-bit pixel can index 16 entries, so 17 is refused.
    EXPECT_FALSE(b.SetPaletteSize(17, true));
}

TEST(Bitmap, QuarterTurnsAndRegionChecks)
{
    const VF_Bitmap src = Gradient(3, 2);
    VF_Bitmap tall;
    ASSERT_TRUE(tall.NewImage(2, 3, 24, 0));
    EXPECT_TRUE(src.CopyRegionTo(0, 0, 3, 2, tall, 0, 0, VF_Bitmap_Rot90));
    VF_Bitmap wide;
    ASSERT_TRUE(wide.NewImage(3, 2, 24, 0));
    // A quarter turn swaps the sides: the 3 × 2 region needs a target 2 wide and 3 high.
    EXPECT_FALSE(src.CopyRegionTo(0, 0, 3, 2, wide, 0, 0, VF_Bitmap_Rot90));
    // A rotation value of 4 is accepted with a true result but leaves the target as NewImage made
    // it, black.
    EXPECT_TRUE(src.CopyRegionTo(0, 0, 3, 2, wide, 0, 0, static_cast<VF_Bitmap_Rotation>(4)));
    EXPECT_TRUE(SameColor(wide.GetPxlColor(0, 0), VF_Color{0, 0, 0}));  // nothing copied

    // Four quarter turns of a square give the picture back.
    VF_Bitmap a = Gradient(5, 5), b;
    b.NewImage(5, 5, 24, 0);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(a.CopyRegionTo(0, 0, 5, 5, b, 0, 0, VF_Bitmap_Rot90));
        // After each swap a holds the latest result and b becomes the next target, so the finished
        // picture ends up in a.
        std::swap(a, b);
    }
    const VF_Bitmap original = Gradient(5, 5);
    // Rows of 15 bytes are padded to 16, so the padding bytes have to match as well.
    EXPECT_EQ(std::memcmp(a.pixels, original.pixels, original.pixelDataSize), 0);
}

TEST(Bitmap, SameSizeResizeAndZeroRotationCopy)
{
    VF_Bitmap src = Gradient(7, 4);
    for (VF_Bitmap_Interpolation kind : {VF_Bitmap_PixelColor, VF_Bitmap_Bilinear, VF_Bitmap_Bicubic}) {
        VF_Bitmap resized;
        ASSERT_TRUE(src.GetResized(resized, kind, 7, 4));
        VF_Bitmap rotated;
        ASSERT_TRUE(src.GetRotated(rotated, kind, 0.0, {0, 0, 0}, nullptr, nullptr, false));
        ASSERT_EQ(rotated.bitsPerPixel, 24);
        for (long y = 0; y < 4; ++y)
            for (long x = 0; x < 7; ++x) {
                EXPECT_TRUE(SameColor(resized.GetPxlColor(x, y), src.GetPxlColor(x, y))) << kind << " " << x << "," << y;
                EXPECT_TRUE(SameColor(rotated.GetPxlColor(x, y), src.GetPxlColor(x, y))) << kind << " " << x << "," << y;
            }
    }
    // One pixel wide or high has no scale step: the first column or row is sampled.
    VF_Bitmap one;
    ASSERT_TRUE(src.GetResized(one, VF_Bitmap_Bilinear, 1, 1));
    EXPECT_TRUE(SameColor(one.GetPxlColor(0, 0), src.GetPxlColor(0, 0)));
    // An enlarged half turn keeps the size and puts the last pixel first.
    VF_Bitmap half;
    // This value of pi is short by about 3e-15, so the sine is not quite 0. The enlarged size must
    // not round up to 8 × 5 because of it.
    ASSERT_TRUE(src.GetRotated(half, VF_Bitmap_PixelValue, 3.14159265358979, {0, 0, 0}, nullptr, nullptr, true));
    EXPECT_EQ(half.width, 7);
    EXPECT_EQ(half.height, 4);
}

TEST(Bitmap, BicubicValuesStayWithinAChannel)
{
    VF_Bitmap b;
    ASSERT_TRUE(b.NewImage(4, 1, 24, 0));
    // A hard step from black to white is where a cubic curve overshoots its samples, so the
    // positions on both sides of it test the clamping.
    const unsigned long values[] = {0, 0, 0xffffff, 0xffffff};
    for (unsigned long x = 0; x < 4; ++x)
        VF_Bitmap::SetBmpPixel(b.pixels + 3 * x, x, 24, values[x]);
    for (double x : {0.5, 1.3, 1.7, 2.5}) {
        VF_Color c;
        ASSERT_TRUE(b.GetInterpolatedColor(c, VF_Bitmap_Bicubic, x, 0, {0, 0, 0}, nullptr, nullptr));
        EXPECT_LE(c.red, 255) << x;
    }
}

TEST(Bitmap, AutoLevelsAndLevels)
{
    VF_Bitmap_Histogram hist{};
    for (int i = 50; i < 200; ++i)
        hist.counts[1][i] = 1;  // red spread over 50..199; green and blue empty
    VF_Bitmap b;
    VF_Bitmap_Levels lv;
    b.GetAutoLevels(lv, hist);
    // 0.6 % of 150 counts is 0.9: the first level past it is the second one used.
    EXPECT_EQ(lv.inputLow[1], 51);
    // The used levels run from 50 to 199, so the range is cut by one level at each end.
    EXPECT_EQ(lv.inputHigh[1], 198);
    EXPECT_EQ(lv.inputLow[2], 0);
    EXPECT_EQ(lv.inputHigh[2], 0);
    // Slot 0 has no counts either, yet keeps 255 as its upper end, unlike the empty colour slot
    // above, which collapses to 0.
    EXPECT_EQ(lv.inputHigh[0], 255);

    VF_Bitmap img = Gradient(2, 1);
    VF_Bitmap_Levels id;
    b.GetAutoLevels(id, hist);
    // Just the input ends are replaced; anything else in the levels stays as GetAutoLevels set it.
    // An input range of 0 to 255 must then leave every pixel byte unchanged.
    for (int c = 0; c < 5; ++c)
        id.inputLow[c] = 0, id.inputHigh[c] = 255;
    const VF_Bitmap before = img;
    img.ApplyLevels(id);
    EXPECT_EQ(std::memcmp(img.pixels, before.pixels, img.pixelDataSize), 0);
}

TEST(Bitmap, SelectionAndSmoothing)
{
    VF_Bitmap b;
    ASSERT_TRUE(b.NewImage(4, 4, 24, 0));
    std::vector<unsigned char> values(16, 0);
    // The mask is 4 wide, so index 5 is pixel (1, 1) and index 6 is (2, 1). A mask value of 128
    // blends black to 200 * 128 / 255 = 100.
    values[5] = 255;
    values[6] = 128;
    // The mask must have the size of the picture: 3 × 4 against 4 × 4 is refused.
    EXPECT_FALSE(b.DeleteSelection(VF_Bitmap_Mask{3, 4, values.data()}, {200, 200, 200}));
    ASSERT_TRUE(b.DeleteSelection(VF_Bitmap_Mask{4, 4, values.data()}, {200, 200, 200}));
    EXPECT_TRUE(SameColor(b.GetPxlColor(1, 1), VF_Color{200, 200, 200}));
    EXPECT_TRUE(SameColor(b.GetPxlColor(2, 1), VF_Color{100, 100, 100}));
    EXPECT_TRUE(SameColor(b.GetPxlColor(0, 0), VF_Color{0, 0, 0}));

    VF_Bitmap c;
    ASSERT_TRUE(c.NewImage(6, 6, 24, 0));
    // Both smoothing calls share this cache, and both use the same blend colour and a width of 2.
    VF_List<VF_Bitmap_SmoothColor> cache;
    c.SmoothCorner(VF_Bitmap_TopLeft, cache, {255, 0, 0}, 2);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_TRUE(SameColor(c.GetPxlColor(0, 0), VF_Color{255, 0, 0}));  // the outer L is the blend colour
    EXPECT_TRUE(SameColor(c.GetPxlColor(1, 1), VF_Color{127, 0, 0}));
    c.SmoothSide(VF_Bitmap_Bottom, cache, {255, 0, 0}, 0, 6, 2);
    EXPECT_EQ(cache.GetCount(), 1);  // the reference colour (black) was cached already
    EXPECT_TRUE(SameColor(c.GetPxlColor(3, 5), VF_Color{255, 0, 0}));
}

TEST(Bitmap, ColourScale)
{
    VF_List<VF_Color> scale;
    VF_Color::ComputeScale({0, 0, 0}, {0, 0, 255}, 5, scale);
    // Steps are 255 * i / 4 with the fraction cut off: 63.75 becomes 63 and 127.5 becomes 127.
    const unsigned short blues[] = {0, 63, 127, 191, 255};
    ASSERT_EQ(scale.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scale[i].blue, blues[i]);
    // A count of 1 still yields both end colours, and the five entries from the first call are
    // replaced, not extended.
    VF_Color::ComputeScale({1, 2, 3}, {4, 5, 6}, 1, scale);
    ASSERT_EQ(scale.GetCount(), 2);
    EXPECT_EQ(scale[1].red, 4);
}

TEST(Bitmap, PointerWalksRowsAndStopsAfterTheLast)
{
    VF_Bitmap b;
    ASSERT_TRUE(b.NewImage(3, 2, 4, 16));
    VF_Bitmap_Pointer p;
    // Columns run from 0 to 2, so x = 3 is refused.
    EXPECT_FALSE(b.SetPointer(p, 3, 0));
    ASSERT_TRUE(b.SetPointer(p, 1, 0));
    // Pixel 1 is the low half of the first byte; the step to pixel 2 therefore moves on to the
    // next byte.
    EXPECT_EQ(p.bitOffset, 4);
    EXPECT_TRUE(p.NextPixel());
    EXPECT_EQ(p.current, b.pixels + 1);
    EXPECT_TRUE(p.NextPixel());  // next row
    // Three 4-bit pixels fill less than the padded row, so the step must jump by rowSize and not
    // to the adjacent byte.
    EXPECT_EQ(p.current, b.pixels + b.rowSize);
    p.SetToPixel(2, 1);
    EXPECT_FALSE(p.NextPixel());
}

}  // namespace
