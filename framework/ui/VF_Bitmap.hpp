// The framework's raster image: an uncompressed Windows bitmap held in memory
// with its header fields, an optional palette and its pixel rows (row 0 at the
// top). Loads from and writes to BMP images in host handles, reads and writes
// pixels of every BMP depth, edits the palette, copies regions with quarter
// turns, erases masked selections, adjusts levels, blends gradients into
// corners and borders, samples colours and makes rotated and resized copies.
#pragma once

#include <cstdint>

#include "framework/core/VF_List.hpp"
#include "framework/ui/VF_Color.hpp"

// The value counts quarter turns, so VF_Bitmap_Rot270 is 3 and the turn in degrees is the value
// times 90.
enum VF_Bitmap_Rotation : int { VF_Bitmap_Rot0 = 0, VF_Bitmap_Rot90 = 1, VF_Bitmap_Rot180 = 2, VF_Bitmap_Rot270 = 3 };
enum VF_Bitmap_Corner : int { VF_Bitmap_TopLeft = 0, VF_Bitmap_TopRight = 1, VF_Bitmap_BottomLeft = 2, VF_Bitmap_BottomRight = 3 };
enum VF_Bitmap_Side : int { VF_Bitmap_Top = 0, VF_Bitmap_Left = 1, VF_Bitmap_Bottom = 2, VF_Bitmap_Right = 3 };
enum VF_Bitmap_Interpolation : int {
    VF_Bitmap_PixelColor = 0,
    VF_Bitmap_PixelValue = 1,
    VF_Bitmap_Bilinear = 2,
    VF_Bitmap_Bicubic = 3,
    VF_Bitmap_AreaAverage = 4,
};

struct VF_Bitmap_Levels {
    double gamma[5];
    unsigned char inputLow[5];
    unsigned char inputHigh[5];
    unsigned char outputLow[5];
    unsigned char outputHigh[5];
};

struct VF_Bitmap_Histogram {
    // One bin for each value a byte can take, in four rows. The 1024 doubles come to 8 KB, which
    // counts when the struct is a local variable.
    double counts[4][256];
};

// The struct has no destructor, so whoever allocates values must also free it. The short sides cap
// a mask at 65535 by 65535.
struct VF_Bitmap_Mask {
    unsigned short width;
    unsigned short height;
    unsigned char* values;
};

struct VF_Bitmap_SmoothColor {
    // Both ends start black, just as in an entry for a black to black scale, so the ends alone
    // don't tell whether scale has been filled.
    VF_Bitmap_SmoothColor() : from{0, 0, 0}, to{0, 0, 0} {}
    VF_Color from;
    VF_Color to;
    VF_List<VF_Color> scale;
};

// A plain cursor without a destructor: it never frees pixels or current, and both dangle once the
// buffer they point into is released.
struct VF_Bitmap_Pointer {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int16_t bitsPerPixel = 0;
    std::uint8_t bytesPerPixel = 0;
    unsigned long rowSize = 0;
    unsigned char* pixels = nullptr;
    unsigned long x = 0;
    unsigned long y = 0;
    // At depths under 8 bits several pixels share a byte, and current can name only the byte.
    std::uint16_t bitOffset = 0;
    unsigned char* current = nullptr;

    void SetToPixel(unsigned long x, unsigned long y);
    bool NextPixel();
};

// A loaded image is at most 16384 pixels on a side and 64 megapixels in all
// (64 M × 4 B = 256 MB of rows), the same caps as the host's own decoder.
constexpr unsigned long kVF_BitmapMaxSide = 16384;
// Both caps are needed: 16384 by 16384 is 256 M pixels, four times this limit, while 16384 by 4096
// just meets it. Multiply the sides in 64 bits before comparing, since 65536 by 65536 wraps to 0
// in 32.
constexpr unsigned long long kVF_BitmapMaxPixels = 64ull * 1024 * 1024;

class VF_Bitmap {
public:
    VF_Bitmap();
    // palette and pixels are raw pointers, so copying must not fall back on the memberwise
    // default, which would leave two bitmaps pointing at one buffer.
    VF_Bitmap(VF_Bitmap const& other);
    VF_Bitmap& operator=(VF_Bitmap const& other);
    ~VF_Bitmap();

    // The answer is an int, unlike the bool of GetImage and NewImage, so don't read nonzero as
    // success by analogy.
    int SetImage(char** image);
    bool GetImage(char** image, bool mirror, bool topDown) const;
    bool NewImage(unsigned long width, unsigned long height, unsigned short bits, unsigned long paletteCount);
    bool NewImage(unsigned long width, unsigned long height, VF_Bitmap const& model);

    VF_Color GetPxlColor(unsigned long x, unsigned long y) const;
    // No row width is passed, so x can't be checked against the row here; the caller must keep it
    // in range.
    static unsigned long GetBmpPixel(unsigned char* first, unsigned long x, unsigned short bits);
    static bool SetBmpPixel(unsigned char* first, unsigned long x, unsigned short bits, unsigned long value);
    static unsigned char PixelDifference(VF_Color const& a, VF_Color const& b, unsigned char tolerance, bool soft);
    static VF_Color MergeColors(VF_Color const& a, VF_Color const& b, double t);

    unsigned long NearestPaletteColorIndex(VF_Color const& color, unsigned long first, unsigned long last) const;
    bool SetPaletteSize(unsigned long n, bool keep);
    bool AddPaletteColor(unsigned long index, VF_Color const& color);
    bool RemovePaletteColor(unsigned long index);

    void GetAutoLevels(VF_Bitmap_Levels& levels, VF_Bitmap_Histogram& histogram);
    void ApplyLevels(VF_Bitmap_Levels& levels);

    static void CopyRegion(VF_Bitmap const& source, unsigned long x, unsigned long y, unsigned long w, unsigned long h,
                           VF_Bitmap& target, unsigned long tx, unsigned long ty, VF_Bitmap_Rotation rotation);
    bool CopyRegionTo(unsigned long x, unsigned long y, unsigned long w, unsigned long h, VF_Bitmap& target,
                      unsigned long tx, unsigned long ty, VF_Bitmap_Rotation rotation) const;
    bool DeleteSelection(VF_Bitmap_Mask const& mask, VF_Color const& color);

    void SmoothCorner(VF_Bitmap_Corner corner, VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& color,
                      long const& depth);
    void SmoothSide(VF_Bitmap_Side side, VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& color,
                    long const& from, long const& to, long const& depth);
    void SmoothRect(VF_Bitmap_Side side, VF_Color const& color, long x1, long x2, long y1, long y2);

    bool GetBicubicColors(double x, double y, double& fx, double& fy, VF_Color (*colors)[4]) const;
    bool GetInterpolatedColor(VF_Color& color, VF_Bitmap_Interpolation kind, double x, double y,
                              VF_Color const& background, void* boxWidth, void* boxHeight);
    bool GetRotated(VF_Bitmap& target, VF_Bitmap_Interpolation kind, double angle, VF_Color background,
                    unsigned long* cx, unsigned long* cy, bool enlarge);
    bool GetResized(VF_Bitmap& target, VF_Bitmap_Interpolation kind, unsigned long width, unsigned long height);

    // Callable on a const bitmap, yet the pointer it fills has writable byte pointers, so
    // constness doesn't protect the pixels from its user.
    bool SetPointer(VF_Bitmap_Pointer& pointer, unsigned long x, unsigned long y) const;

    // Header fields, in the order of the BMP headers.
    std::uint32_t fileSize;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t dataOffset;
    std::uint32_t headerSize;
    std::int32_t width;
    // Signed as in the BMP header, where a negative height marks rows stored from the top down.
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t imageSize;
    std::int32_t xResolution;
    std::int32_t yResolution;
    // A BMP may hold 0 here to mean the full palette of its depth, so this isn't interchangeable
    // with paletteCount.
    std::uint32_t colorsUsed;
    std::uint32_t importantColors;
    unsigned char* palette;
    unsigned long paletteCount;
    unsigned char* pixels;
    unsigned long pixelDataSize;
    // BMP pads rows to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes in a row of 16.
    // Step between rows by this field, not by the pixel width.
    unsigned long rowSize;

private:
    void Clear();
    void CopyFrom(VF_Bitmap const& other);
    // The BMP file header (14 bytes) and the basic info header (40) end at 54, so pixel data
    // starting there leaves no room for a palette. Two colours of 4 bytes move it to 62.
    bool HasPalette() const { return dataOffset >= 55; }
    // Finds the byte that holds the pixel, rounding down when pixels share one: at 4 bits, x = 5
    // gives 20 / 8 = 2, the byte of pixels 4 and 5. There is no range check, so x and y must lie
    // inside the image.
    unsigned char* PixelAt(unsigned long x, unsigned long y) const
    {
        return pixels + y * rowSize + (x * bitsPerPixel) / 8;
    }
    void PutColor(unsigned long x, unsigned long y, VF_Color const& c);
    VF_Bitmap_SmoothColor& CachedScale(VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& reference,
                                       VF_Color const& color, long depth);
};
