/*
 * Holds an uncompressed image in memory and loads, stores, copies, rotates, scales, samples and
 * recolours it. Rows lie top row first, padded to four bytes, with an optional palette of
 * four-byte entries in the order blue, green, red, spare. SetImage or NewImage creates the two
 * blocks, which the object owns until Clear, and the pixel methods work on them afterwards.
 * Palette images are read and written through index values, images of 24 and 32 bits through their
 * colour bytes. The rotating and scaling methods build a separate target from the source's pixels.
 */
#include "framework/ui/VF_Bitmap.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Putting the number together byte by byte makes it independent of alignment and of the machine's
// byte order. The top byte is cast before the shift so that it can't reach the sign bit of an int.
std::uint32_t LE32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t LE16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

bool DepthAllowed(unsigned long bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// At 8 bits this is 256. The 64-bit constant is needed because 2 to the power of 32 does not fit
// into 32 bits.
unsigned long long MaxPalette(unsigned long bits) { return bits >= 32 ? (1ull << 32) : (1ull << bits); }

// Rounds the bits up to whole bytes and then to a multiple of four. Five pixels at 24 bits need 15
// bytes and take a row of 16; 33 pixels at 1 bit need 5 and take 8.
unsigned long RowSizeOf(unsigned long width, unsigned long bits)
{
    const unsigned long long bytes = (static_cast<unsigned long long>(width) * bits + 7) / 8;
    return static_cast<unsigned long>((bytes + 3) & ~3ull);
}

// Both sides are limited before they are multiplied, so the pixel count can't wrap round; a zero
// side is refused.
bool SizeAllowed(unsigned long long w, unsigned long long h)
{
    return w > 0 && h > 0 && w <= kVF_BitmapMaxSide && h <= kVF_BitmapMaxSide && w * h <= kVF_BitmapMaxPixels;
}

// Returns null both for a size of zero and when memory runs out, so callers also look at the size
// they asked for. The block is zeroed, which makes new pixels, row padding and added palette
// entries start at 0.
unsigned char* NewBytes(unsigned long long n)
{
    if (n == 0)
        return nullptr;
    auto* p = new (std::nothrow) unsigned char[n];
    if (p != nullptr)
        std::memset(p, 0, n);
    return p;
}

unsigned short Clamp255(long v) { return static_cast<unsigned short>(std::clamp(v, 0L, 255L)); }

}  // namespace

// ---- life cycle -------------------------------------------------------------

VF_Bitmap::VF_Bitmap() : palette(nullptr), pixels(nullptr) { Clear(); }

// The pointers are null before Clear runs, because Clear deletes whatever they hold.
VF_Bitmap::VF_Bitmap(VF_Bitmap const& other) : palette(nullptr), pixels(nullptr)
{
    Clear();
    CopyFrom(other);
}

VF_Bitmap& VF_Bitmap::operator=(VF_Bitmap const& other)
{
    // Clear would destroy the source if an object were assigned to itself.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

VF_Bitmap::~VF_Bitmap() { Clear(); }

// Frees both blocks and sets the fields to zero, so it can be called repeatedly; the pointers must
// be null or owned by this object.
void VF_Bitmap::Clear()
{
    delete[] palette;
    delete[] pixels;
    fileSize = 0, reserved1 = reserved2 = 0, dataOffset = 0, headerSize = 0, width = height = 0;
    planes = bitsPerPixel = 0, compression = imageSize = 0, xResolution = yResolution = 0;
    colorsUsed = importantColors = 0, palette = nullptr, paletteCount = 0, pixels = nullptr;
    pixelDataSize = rowSize = 0;
}

// Expects an object already cleared, since it overwrites the pointers without freeing them. Both
// blocks are allocated before a field is changed, so a failure leaves the object empty and not
// half copied.
void VF_Bitmap::CopyFrom(VF_Bitmap const& o)
{
    unsigned char* pal = o.palette != nullptr ? NewBytes(4ull * o.paletteCount) : nullptr;
    unsigned char* px = o.pixels != nullptr ? NewBytes(o.pixelDataSize) : nullptr;
    if ((o.palette != nullptr && o.paletteCount > 0 && pal == nullptr) ||
        (o.pixels != nullptr && o.pixelDataSize > 0 && px == nullptr)) {
        delete[] pal;
        delete[] px;
        return;  // out of memory: stays empty
    }
    fileSize = o.fileSize, reserved1 = o.reserved1, reserved2 = o.reserved2, dataOffset = o.dataOffset;
    headerSize = o.headerSize, width = o.width, height = o.height, planes = o.planes;
    bitsPerPixel = o.bitsPerPixel, compression = o.compression, imageSize = o.imageSize;
    xResolution = o.xResolution, yResolution = o.yResolution, colorsUsed = o.colorsUsed;
    importantColors = o.importantColors, paletteCount = o.paletteCount, pixelDataSize = o.pixelDataSize;
    rowSize = o.rowSize;
    if (pal != nullptr)
        std::memcpy(pal, o.palette, 4ull * o.paletteCount);
    if (px != nullptr)
        std::memcpy(px, o.pixels, o.pixelDataSize);
    palette = pal;
    pixels = px;
}

// ---- BMP images ---------------------------------------------------------------

int VF_Bitmap::SetImage(char** image)
{
    // The old image goes first, so a refused one leaves the object empty. The result is 0 for a
    // null handle, -1 for an image that is refused or does not fit in memory, and 1 when it is
    // loaded.
    Clear();
    if (image == nullptr)
        return 0;
    const unsigned long long size = static_cast<unsigned long long>(BMGetHandleSize(image));
    const auto* d = reinterpret_cast<const unsigned char*>(*image);
    // The fixed headers take 54 bytes, 14 for the file and 40 for the image, so this length is
    // needed before the fields below may be read.
    if (size < 54 || d[0] != 'B' || d[1] != 'M')
        return -1;
    const std::uint32_t offset = LE32(d + 10);
    const std::uint16_t bits = LE16(d + 28);
    unsigned long long n = LE32(d + 46);
    // A colour count of zero in an image with a palette stands for the full palette of its depth:
    // 8 bits give 256 entries, and the pixel data then has to start at 54 + 4 * 256 = 1078.
    if (offset >= 55 && n == 0 && bits <= 16)
        n = 1ull << bits;
    const std::int32_t w = static_cast<std::int32_t>(LE32(d + 18));
    const std::int32_t h = static_cast<std::int32_t>(LE32(d + 22));
    // A negative height marks rows stored from the top down. It is widened before the sign is
    // changed because the smallest 32-bit number has no positive counterpart.
    const unsigned long long absH = h < 0 ? -static_cast<long long>(h) : h;
    // Only one plain form is taken: one plane, a 40-byte image header, no compression, and pixel
    // data that starts right behind the palette. An image without a palette must have 24 or 32
    // bits.
    if (offset != 54 + 4 * n || LE16(d + 26) != 1 || LE16(d + 6) != 0 || LE16(d + 8) != 0 || LE32(d + 14) != 40 ||
        LE32(d + 30) != 0 || !DepthAllowed(bits) || (n == 0 && bits != 24 && bits != 32))
        return -1;
    // Beyond the format's own rules: a size the caps allow, a palette no larger
    // than the depth can index, and rows the handle really holds.
    if (w <= 0 || !SizeAllowed(static_cast<unsigned long long>(w), absH) || n > MaxPalette(bits))
        return -1;
    const unsigned long rs = RowSizeOf(static_cast<unsigned long>(w), bits);
    const unsigned long long dataSize = static_cast<unsigned long long>(rs) * absH;
    // The sum is formed in 64 bits. For 5 by 2 pixels at 24 bits the data takes 2 * 16 = 32 bytes,
    // so the handle must hold at least 86.
    if (offset + dataSize > size)
        return -1;
    // Both blocks are allocated before a field is set, so on failure the object is still empty.
    unsigned char* pal = n > 0 ? NewBytes(4 * n) : nullptr;
    unsigned char* px = NewBytes(dataSize);
    if ((n > 0 && pal == nullptr) || px == nullptr) {
        delete[] pal;
        delete[] px;
        return -1;
    }
    fileSize = LE32(d + 2), dataOffset = offset, headerSize = 40;
    width = w, height = static_cast<std::int32_t>(absH), planes = 1, bitsPerPixel = bits, compression = 0;
    // The header may give 0 as the size of uncompressed data; the computed size is used then.
    imageSize = LE32(d + 34) != 0 ? LE32(d + 34) : static_cast<std::uint32_t>(dataSize);
    xResolution = static_cast<std::int32_t>(LE32(d + 38)), yResolution = static_cast<std::int32_t>(LE32(d + 42));
    colorsUsed = static_cast<std::uint32_t>(n), importantColors = LE32(d + 50);
    paletteCount = static_cast<unsigned long>(n), palette = pal, pixels = px;
    pixelDataSize = static_cast<unsigned long>(dataSize), rowSize = rs;
    if (n > 0)
        std::memcpy(palette, d + 54, 4 * n);
    // A positive height means that the first row in the file is the bottom one. With three rows,
    // file row 0 goes to memory row 2, so the order in memory is the same for both kinds of image.
    for (unsigned long long r = 0; r < absH; ++r) {
        const unsigned long long memRow = h > 0 ? absH - 1 - r : r;
        std::memcpy(pixels + memRow * rowSize, d + offset + r * rowSize, rowSize);
    }
    return 1;
}

// Writes the headers, the palette and the rows into a handle the caller has already sized. Rows go
// out from the bottom up unless topDown is set, in which case the height is written as negative to
// say so.
bool VF_Bitmap::GetImage(char** image, bool mirror, bool topDown) const
{
    if (pixels == nullptr || pixelDataSize == 0 || image == nullptr)
        return false;
    const unsigned long long need = 54ull + 4ull * paletteCount + pixelDataSize;
    if (static_cast<unsigned long long>(BMGetHandleSize(image)) < need)
        return false;  // the caller's handle is too small: nothing is written past it
    auto* d = reinterpret_cast<unsigned char*>(*image);
    // Computed from the palette actually held, and the colour count below is written from the same
    // number, so the two agree as SetImage requires.
    const std::uint32_t offset = static_cast<std::uint32_t>(54 + 4 * paletteCount);
    d[0] = 'B', d[1] = 'M';
    Put32(d + 2, fileSize), Put16(d + 6, reserved1), Put16(d + 8, reserved2), Put32(d + 10, offset);
    Put32(d + 14, headerSize), Put32(d + 18, static_cast<std::uint32_t>(width));
    Put32(d + 22, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(d + 26, planes), Put16(d + 28, bitsPerPixel), Put32(d + 30, compression), Put32(d + 34, imageSize);
    Put32(d + 38, static_cast<std::uint32_t>(xResolution)), Put32(d + 42, static_cast<std::uint32_t>(yResolution));
    Put32(d + 46, static_cast<std::uint32_t>(paletteCount)), Put32(d + 50, importantColors);
    if (paletteCount > 0 && palette != nullptr)
        std::memcpy(d + 54, palette, 4 * paletteCount);
    const unsigned long bpp = bitsPerPixel / 8;
    for (long r = 0; r < height; ++r) {
        const unsigned char* src = pixels + static_cast<unsigned long>(topDown ? r : height - 1 - r) * rowSize;
        unsigned char* dst = d + offset + static_cast<unsigned long>(r) * rowSize;
        // Mirroring moves whole pixels and does not write the padding at the row end. Rows of 1
        // and 4 bits are copied unchanged, as their pixels share bytes.
        if (mirror && bitsPerPixel >= 8) {
            for (long x = 0; x < width; ++x)
                std::memcpy(dst + x * bpp, src + (width - 1 - x) * bpp, bpp);
        } else {
            std::memcpy(dst, src, rowSize);
        }
    }
    return true;
}

bool VF_Bitmap::NewImage(unsigned long w, unsigned long h, unsigned short bits, unsigned long n)
{
    // Depths up to 16 bits need at least one palette entry; 24 and 32 bits may do without.
    if (w == 0 || h == 0 || bits == 0 || n > MaxPalette(bits) || !DepthAllowed(bits) || (n == 0 && bits != 24 && bits != 32))
        return false;
    if (!SizeAllowed(w, h))
        return false;
    const unsigned long rs = RowSizeOf(w, bits);
    unsigned char* pal = n > 0 ? NewBytes(4ull * n) : nullptr;
    unsigned char* px = NewBytes(static_cast<unsigned long long>(rs) * h);
    if ((n > 0 && pal == nullptr) || px == nullptr) {
        delete[] pal;
        delete[] px;
        return false;
    }
    // The old image is dropped only after the checks and both allocations have succeeded, so a
    // failed call leaves it as it was.
    Clear();
    headerSize = 40, planes = 1, width = static_cast<std::int32_t>(w), height = static_cast<std::int32_t>(h);
    bitsPerPixel = bits, colorsUsed = static_cast<std::uint32_t>(n), paletteCount = n;
    rowSize = rs, pixelDataSize = rs * h, imageSize = static_cast<std::uint32_t>(pixelDataSize);
    dataOffset = static_cast<std::uint32_t>(54 + 4 * n), fileSize = static_cast<std::uint32_t>(dataOffset + pixelDataSize);
    palette = pal, pixels = px;
    return true;
}

// Makes a blank image of the given size that takes over the depth, palette and remaining header
// values of the model. A failed call leaves this object unchanged.
bool VF_Bitmap::NewImage(unsigned long w, unsigned long h, VF_Bitmap const& model)
{
    if (w == 0 || h == 0 || !SizeAllowed(w, h) || !DepthAllowed(model.bitsPerPixel))
        return false;
    const unsigned long rs = RowSizeOf(w, model.bitsPerPixel);
    unsigned char* pal = model.paletteCount > 0 ? NewBytes(4ull * model.paletteCount) : nullptr;
    unsigned char* px = NewBytes(static_cast<unsigned long long>(rs) * h);
    if ((model.paletteCount > 0 && pal == nullptr) || px == nullptr) {
        delete[] pal;
        delete[] px;
        return false;
    }
    // The palette is copied before Clear, since with the object as its own model Clear would free
    // the source of the copy.
    if (pal != nullptr && model.palette != nullptr)
        std::memcpy(pal, model.palette, 4ull * model.paletteCount);
    const VF_Bitmap& m = model;  // may be *this: read everything before clearing
    const std::uint16_t r1 = m.reserved1, r2 = m.reserved2, pl = m.planes, bits = m.bitsPerPixel;
    const std::uint32_t hs = m.headerSize, comp = m.compression, cu = m.colorsUsed, ic = m.importantColors;
    const std::uint32_t off = m.dataOffset;
    const std::int32_t xr = m.xResolution, yr = m.yResolution;
    const unsigned long pc = m.paletteCount;
    Clear();
    reserved1 = r1, reserved2 = r2, dataOffset = off, headerSize = hs, planes = pl, bitsPerPixel = bits;
    compression = comp, xResolution = xr, yResolution = yr, colorsUsed = cu, importantColors = ic, paletteCount = pc;
    width = static_cast<std::int32_t>(w), height = static_cast<std::int32_t>(h), rowSize = rs;
    pixelDataSize = rs * h, imageSize = static_cast<std::uint32_t>(pixelDataSize);
    fileSize = static_cast<std::uint32_t>(54 + 4 * paletteCount + pixelDataSize);
    palette = pal, pixels = px;
    return true;
}

// ---- pixels ---------------------------------------------------------------------

VF_Color VF_Bitmap::GetPxlColor(unsigned long x, unsigned long y) const
{
    // Colours lie in memory as blue, green, red and are returned red first. With a palette, the
    // value at the pixel is an index and the colour comes from its entry.
    unsigned char* p = PixelAt(x, y);
    if (bitsPerPixel >= 24 && !HasPalette())
        return {p[2], p[1], p[0]};
    const unsigned long idx = GetBmpPixel(p, x, bitsPerPixel);
    if (palette == nullptr || idx >= paletteCount)
        return {0, 0, 0};  // an index past the palette reads as black
    const unsigned char* e = palette + 4 * idx;
    return {e[2], e[1], e[0]};
}

// p must already point to the byte that holds pixel x; x only selects the bits inside it. The
// leftmost pixel has the highest bits: at 1 bit, pixel 10 is position 2 in its byte and is shifted
// down by 5.
unsigned long VF_Bitmap::GetBmpPixel(unsigned char* p, unsigned long x, unsigned short bits)
{
    switch (bits) {
    case 1: return (*p >> (7 - (x % 8))) & 1;
    case 4: return (x % 2 == 0) ? (*p >> 4) : (*p & 0x0f);
    case 8: return *p;
    case 16: return LE16(p);
    // The first byte in memory becomes the highest part of the value. The number is therefore not
    // a red, green, blue colour; it is meant to be written back by SetBmpPixel, which uses the
    // same order.
    case 24: return (static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2];
    case 32: return (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    default: return 0;
    }
}

// Counterpart of GetBmpPixel with the same byte and bit order, so a value read there is stored
// unchanged here. Pixels that share the byte keep their bits. At 1 bit a nonzero value sets the
// pixel, at 4 bits the low four bits count.
bool VF_Bitmap::SetBmpPixel(unsigned char* p, unsigned long x, unsigned short bits, unsigned long v)
{
    switch (bits) {
    case 1: {
        const unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
        *p = v != 0 ? (*p | bit) : (*p & ~bit);
        return true;
    }
    case 4:
        *p = (x % 2 == 0) ? static_cast<unsigned char>((*p & 0x0f) | ((v & 0x0f) << 4))
                          : static_cast<unsigned char>((*p & 0xf0) | (v & 0x0f));
        return true;
    case 8: *p = static_cast<unsigned char>(v); return true;
    case 16: Put16(p, static_cast<std::uint16_t>(v)); return true;
    case 24:
        p[0] = static_cast<unsigned char>(v >> 16), p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v);
        return true;
    case 32:
        p[0] = static_cast<unsigned char>(v >> 24), p[1] = static_cast<unsigned char>(v >> 16);
        p[2] = static_cast<unsigned char>(v >> 8), p[3] = static_cast<unsigned char>(v);
        return true;
    default: return false;
    }
}

// Measures the largest difference of the three channels and returns how well the colours match,
// 255 for a full match and 0 for none.
unsigned char VF_Bitmap::PixelDifference(VF_Color const& a, VF_Color const& b, unsigned char tolerance, bool soft)
{
    const int d = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    // A tolerance of 0 must take the hard comparison, because the soft one divides by it.
    if (!soft || tolerance == 0)
        return d <= tolerance ? 255 : 0;
    // The match fades out between one and one and a half times the tolerance. With tolerance 20, a
    // difference of 20 gives 255, one of 25 gives f = 0.25 and so 128, and one of 30 gives 0.
    const double f = 1.5 - static_cast<double>(d) / tolerance;
    if (f <= 0)
        return 0;
    if (f >= 0.5)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(f * 512));
}

VF_Color VF_Bitmap::MergeColors(VF_Color const& a, VF_Color const& b, double t)
{
    auto ch = [t](unsigned short x, unsigned short y) {
        return static_cast<unsigned short>(static_cast<long>(y * (1 - t) + x * t + 0.5) % 256);
    };
    return {ch(a.red, b.red), ch(a.green, b.green), ch(a.blue, b.blue)};
}

// Writes three colour bytes, so it fits images of 24 and 32 bits without a palette; the fourth
// byte of a 32-bit pixel is left alone. On smaller depths it would overwrite neighbouring pixels.
void VF_Bitmap::PutColor(unsigned long x, unsigned long y, VF_Color const& c)
{
    unsigned char* p = PixelAt(x, y);
    p[0] = static_cast<unsigned char>(c.blue), p[1] = static_cast<unsigned char>(c.green);
    p[2] = static_cast<unsigned char>(c.red);
}

// ---- palette --------------------------------------------------------------------

unsigned long VF_Bitmap::NearestPaletteColorIndex(VF_Color const& c, unsigned long first, unsigned long last) const
{
    // `last` is included in the search. An empty palette is caught here too: callers pass
    // paletteCount - 1, which wraps to the largest number and fails the range test.
    if (first > last || last >= paletteCount || palette == nullptr)
        return static_cast<unsigned long>(-1);
    unsigned long best = first;
    // Above the largest possible distance between byte colours, 3 * 255 * 255 = 195075, so the
    // first entry replaces it. On equal distances the lowest index stays.
    long long bestDist = 999999999;
    for (unsigned long i = first; i <= last; ++i) {
        const unsigned char* e = palette + 4 * i;
        const long long dr = e[2] - c.red, dg = e[1] - c.green, db = e[0] - c.blue;
        const long long dist = dr * dr + dg * dg + db * db;
        if (dist < bestDist)
            bestDist = dist, best = i;
    }
    return best;
}

// With `keep`, the entries that fit are taken over and added ones are black. Pixel values are not
// changed, so after shrinking, an index past the end reads as black in GetPxlColor.
bool VF_Bitmap::SetPaletteSize(unsigned long n, bool keep)
{
    if (n == 0 || n > MaxPalette(bitsPerPixel))
        return false;
    unsigned char* pal = NewBytes(4ull * n);
    if (pal == nullptr)
        return false;
    if (keep && palette != nullptr)
        std::memcpy(pal, palette, 4ull * std::min(paletteCount, n));
    delete[] palette;
    palette = pal;
    paletteCount = n, colorsUsed = static_cast<std::uint32_t>(n), dataOffset = static_cast<std::uint32_t>(54 + 4 * n);
    return true;
}

// Inserts before `index`; an index equal to the count appends. Pixel values are not renumbered:
// after inserting at 1, a pixel with value 1 shows the new colour and the old entry 1 is found at
// 2.
bool VF_Bitmap::AddPaletteColor(unsigned long index, VF_Color const& c)
{
    if (!HasPalette() || index > paletteCount || paletteCount >= MaxPalette(bitsPerPixel))
        return false;
    unsigned char* pal = NewBytes(4ull * (paletteCount + 1));
    if (pal == nullptr)
        return false;
    if (palette != nullptr) {
        std::memcpy(pal, palette, 4ull * index);
        std::memcpy(pal + 4 * (index + 1), palette + 4 * index, 4ull * (paletteCount - index));
    }
    pal[4 * index] = static_cast<unsigned char>(c.blue), pal[4 * index + 1] = static_cast<unsigned char>(c.green);
    pal[4 * index + 2] = static_cast<unsigned char>(c.red), pal[4 * index + 3] = 0;
    delete[] palette;
    palette = pal;
    ++paletteCount;
    colorsUsed = static_cast<std::uint32_t>(paletteCount), dataOffset = static_cast<std::uint32_t>(54 + 4 * paletteCount);
    return true;
}

// Moves the later entries down in the same block and refuses to remove the last one left. Pixels
// keep their values, so after removing entry 1, value 2 shows what was entry 3.
bool VF_Bitmap::RemovePaletteColor(unsigned long index)
{
    if (palette == nullptr || index >= paletteCount || paletteCount < 2)
        return false;
    std::memmove(palette + 4 * index, palette + 4 * (index + 1), 4ull * (paletteCount - index - 1));
    --paletteCount;
    colorsUsed = static_cast<std::uint32_t>(paletteCount), dataOffset = static_cast<std::uint32_t>(54 + 4 * paletteCount);
    return true;
}

// ---- levels ---------------------------------------------------------------------

void VF_Bitmap::GetAutoLevels(VF_Bitmap_Levels& lv, VF_Bitmap_Histogram& hist)
{
    // These defaults change nothing when applied. Only entries 1 to 3 are computed below, so entry
    // 0, which ApplyLevels uses for all three channels, stays neutral.
    for (int i = 0; i < 5; ++i)
        lv.gamma[i] = 1.0, lv.inputLow[i] = 0, lv.outputLow[i] = 0, lv.inputHigh[i] = 255, lv.outputHigh[i] = 255;
    for (int c = 1; c <= 3; ++c) {
        double total = 0;
        for (int i = 0; i < 256; ++i)
            total += hist.counts[c][i];
        if (total == 0) {
            lv.inputLow[c] = 0, lv.inputHigh[c] = 0;
            continue;
        }
        // s is the running count from the dark end. The search stops when adding the next value
        // would move its share further from 0.6 percent. With counts 4, 3, 500 out of 1000, the
        // share goes from 0.4 to 0.7 percent, the next step would reach 50.7, and the low limit
        // becomes 2.
        double s = hist.counts[c][0];  // S(i)
        for (int i = 0; i <= 254; ++i) {
            const double next = s + hist.counts[c][i + 1];
            if (std::fabs(next / total - 0.006) > std::fabs(s / total - 0.006)) {
                lv.inputLow[c] = static_cast<unsigned char>(i + 1);
                break;
            }
            s = next;
        }
        // The same search from the bright end downwards, which sets the high limit.
        double t = hist.counts[c][255];  // T(L)
        for (int L = 255; L >= 1; --L) {
            const double prev = t + hist.counts[c][L - 1];
            if (std::fabs(prev / total - 0.006) > std::fabs(t / total - 0.006)) {
                lv.inputHigh[c] = static_cast<unsigned char>(L - 1);
                break;
            }
            t = prev;
        }
    }
}

// Works out the result for all 256 values of a channel once and then only looks them up, so the
// power function is not called for every pixel.
void VF_Bitmap::ApplyLevels(VF_Bitmap_Levels& lv)
{
    auto stage = [&lv](int c, double x) {
        const double lo = lv.inputLow[c], hi = lv.inputHigh[c], g = lv.gamma[c];
        // Equal limits would divide by zero, so the distance from the limit is used in their
        // place.
        double t = hi != lo ? (x - lo) / (hi - lo) : x - hi;
        // The sign is set aside because pow gives no number for a negative base with a broken
        // exponent. A gamma of 0 leaves out the curve, as its reciprocal does not exist.
        if (g != 0)
            t = t >= 0 ? std::pow(t, 1 / g) : -std::pow(-t, 1 / g);
        return lv.outputLow[c] + t * (lv.outputHigh[c] - lv.outputLow[c]);
    };
    unsigned char table[4][256];
    for (int c = 1; c <= 3; ++c)
        for (int v = 0; v < 256; ++v) {
            // The channel's own levels come first, then the common entry 0. Limiting only after
            // both lets a value that leaves the range in the first stage come back in the second.
            // With input limits 50 to 200 and a neutral rest, 125 becomes 127.5 and is rounded to
            // 128.
            const double x = std::clamp(stage(0, stage(c, v)), 0.0, 255.0);
            table[c][v] = static_cast<unsigned char>(static_cast<int>(x + 0.5));
        }
    // Byte 2 is red (table 1), byte 1 green (2), byte 0 blue (3).
    auto apply = [&table](unsigned char* bgr) {
        bgr[2] = table[1][bgr[2]], bgr[1] = table[2][bgr[1]], bgr[0] = table[3][bgr[0]];
    };
    // In a palette image changing the entries recolours the pixels that use them, so the pixel
    // values are not touched.
    if (HasPalette()) {
        for (unsigned long i = 0; palette != nullptr && i < paletteCount; ++i)
            apply(palette + 4 * i);
    } else if (pixels != nullptr && bitsPerPixel >= 24) {
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                apply(PixelAt(x, y));
    }
}

// ---- regions ----------------------------------------------------------------------

void VF_Bitmap::CopyRegion(VF_Bitmap const& s, unsigned long x, unsigned long y, unsigned long w, unsigned long h,
                           VF_Bitmap& t, unsigned long tx, unsigned long ty, VF_Bitmap_Rotation rotation)
{
    // Checks no bounds; CopyRegionTo makes sure that both areas lie inside their images before it
    // calls this.
    if (rotation < 0 || rotation > 3)
        return;
    const bool same = s.bitsPerPixel == t.bitsPerPixel;
    const unsigned long bpp = s.bitsPerPixel / 8;
    // Pixels of whole bytes that are not turned can be copied a row at a time. memcpy requires
    // that source and target rows do not overlap.
    if (same && s.bitsPerPixel >= 8 && rotation == VF_Bitmap_Rot0) {
        for (unsigned long j = 0; j < h; ++j)
            std::memcpy(t.PixelAt(tx, ty + j), s.PixelAt(x, y + j), w * bpp);
        return;
    }
    for (unsigned long j = 0; j < h; ++j)
        for (unsigned long i = 0; i < w; ++i) {
            unsigned long X = 0, Y = 0;
            // A quarter turn swaps the sides. For a region 3 wide and 2 high, Rot90 puts source
            // (0, 0) at the bottom of the left column, row 2, and source (2, 0) at its top, so the
            // picture turns counter-clockwise.
            switch (rotation) {
            case VF_Bitmap_Rot0: X = tx + i, Y = ty + j; break;
            case VF_Bitmap_Rot90: X = tx + j, Y = ty + w - 1 - i; break;
            case VF_Bitmap_Rot180: X = tx + w - 1 - i, Y = ty + h - 1 - j; break;
            case VF_Bitmap_Rot270: X = tx + h - 1 - j, Y = ty + i; break;
            }
            // With different depths the pixel travels as a colour and is written by PutColor, so
            // the target must have 24 or 32 bits. With equal depths the raw value is moved and the
            // palette is not consulted.
            if (!same) {
                t.PutColor(X, Y, s.GetPxlColor(x + i, y + j));
            } else if (s.bitsPerPixel < 8) {
                SetBmpPixel(t.PixelAt(X, Y), X, t.bitsPerPixel, GetBmpPixel(s.PixelAt(x + i, y + j), x + i, s.bitsPerPixel));
            } else {
                std::memcpy(t.PixelAt(X, Y), s.PixelAt(x + i, y + j), bpp);
            }
        }
}

bool VF_Bitmap::CopyRegionTo(unsigned long x, unsigned long y, unsigned long w, unsigned long h, VF_Bitmap& t,
                             unsigned long tx, unsigned long ty, VF_Bitmap_Rotation rotation) const
{
    if (w == 0 || h == 0 || pixels == nullptr || t.pixels == nullptr)
        return false;
    // The sums are made in 64 bits, so a large start plus a large size can't wrap round and appear
    // to fit.
    if (static_cast<unsigned long long>(x) + w > static_cast<unsigned long>(width) ||
        static_cast<unsigned long long>(y) + h > static_cast<unsigned long>(height))
        return false;
    // A target with direct colours accepts other depths. Otherwise depth and palette size must
    // match, because index values are copied as they are; the palettes' colours are not compared.
    const bool directTarget = (t.bitsPerPixel == 24 || t.bitsPerPixel == 32) && t.paletteCount == 0;
    if (!directTarget && (t.bitsPerPixel != bitsPerPixel || t.paletteCount != paletteCount))
        return false;
    const bool turned = rotation == VF_Bitmap_Rot90 || rotation == VF_Bitmap_Rot270;
    const unsigned long long needW = static_cast<unsigned long long>(tx) + (turned ? h : w);
    const unsigned long long needH = static_cast<unsigned long long>(ty) + (turned ? w : h);
    if (needW > static_cast<unsigned long>(t.width) || needH > static_cast<unsigned long>(t.height))
        return false;
    CopyRegion(*this, x, y, w, h, t, tx, ty, rotation);
    return true;
}

// Paints the selected part of the image with `color`. The mask holds one byte per pixel: 0 keeps
// the pixel, 255 replaces it and values between blend the two.
bool VF_Bitmap::DeleteSelection(VF_Bitmap_Mask const& mask, VF_Color const& color)
{
    if (mask.width != width || mask.height != height || pixels == nullptr || mask.values == nullptr)
        return false;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const unsigned char m = mask.values[y * width + x];
            if (m == 0)
                continue;
            // The weight passed is the share of the old colour. A mask value of 51 keeps 204 / 255
            // = 0.8 of it, so an old channel of 200 and a new one of 100 give 180.
            const VF_Color blend = MergeColors(GetPxlColor(x, y), color, (255.0 - m) / 255.0);
            if (!HasPalette() && bitsPerPixel >= 24) {
                PutColor(x, y, blend);
            } else {
                // A palette image can't store a blend, so the nearest existing entry is used; at
                // least one entry is needed.
                const VF_Color& want = m == 255 ? color : blend;
                SetBmpPixel(PixelAt(x, y), x, bitsPerPixel, NearestPaletteColorIndex(want, 0, paletteCount - 1));
            }
        }
    return true;
}

// ---- blending into corners and borders ----------------------------------------------

VF_Bitmap_SmoothColor& VF_Bitmap::CachedScale(VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& ref,
                                              VF_Color const& color, long depth)
{
    // Entries are found by the reference colour alone, not by target colour or depth. One cache
    // must therefore serve a single target colour and a single depth.
    for (long i = 0; i < cache.GetCount(); ++i) {
        const VF_Color& f = cache[i].from;
        if (f.red == ref.red && f.green == ref.green && f.blue == ref.blue)
            return cache[i];
    }
    VF_Bitmap_SmoothColor entry;
    entry.from = ref;
    entry.to = color;
    VF_Color::ComputeScale(ref, color, depth + 1, entry.scale);
    cache.AddData(entry, -1);
    return cache.Last();
}

void VF_Bitmap::SmoothCorner(VF_Bitmap_Corner corner, VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& color,
                             long const& d)
{
    if (pixels == nullptr || d <= 0 || d * 2 > width || d * 2 > height)
        return;  // the corner square and its reference pixel must lie inside the image
    const long W = width, H = height;
    const bool right = corner == VF_Bitmap_TopRight || corner == VF_Bitmap_BottomRight;
    const bool bottom = corner == VF_Bitmap_BottomLeft || corner == VF_Bitmap_BottomRight;
    // The reference pixel is the one diagonally inside the corner square. For d = 4 at the top
    // left it is (4, 4), and its colour starts the scale.
    const long rx = right ? W - 1 - d : d, ry = bottom ? H - 1 - d : d;
    // Holding a reference into the cache works here because no entry is added while the loops run.
    const VF_List<VF_Color>& scale = CachedScale(cache, GetPxlColor(rx, ry), color, d).scale;
    for (long a = 0; a < d; ++a)      // distance from the vertical edge
        for (long b = 0; b < d; ++b) {  // distance from the horizontal edge
            const long x = right ? W - 1 - a : a, y = bottom ? H - 1 - b : b;
            // Pixels are coloured by their distance from the nearer edge. For d = 4 the index is 4
            // along both outer edges and 1 at the innermost pixel, which gives L-shaped bands that
            // meet the strips drawn by SmoothSide.
            const long k = d - std::min(a, b);
            if (k < scale.GetCount())
                PutColor(x, y, scale[k]);
        }
}

void VF_Bitmap::SmoothSide(VF_Bitmap_Side side, VF_List<VF_Bitmap_SmoothColor>& cache, VF_Color const& color,
                           long const& from, long const& to, long const& depth)
{
    if (pixels == nullptr || depth <= 0)
        return;
    const long W = width, H = height;
    const bool horizontal = side == VF_Bitmap_Top || side == VF_Bitmap_Bottom;
    const long along = horizontal ? W : H, across = horizontal ? H : W;
    // The reference pixel lies `depth` pixels in from the edge, so the image must be larger than
    // that across the side.
    if (depth >= across)
        return;
    // `from` is included and `to` is not; both are cut to the image. Each position along the side
    // gets its own reference colour.
    for (long p = std::max(from, 0L); p < std::min(to, along); ++p) {
        long rx = 0, ry = 0;
        switch (side) {
        case VF_Bitmap_Top: rx = p, ry = depth; break;
        case VF_Bitmap_Left: rx = depth, ry = p; break;
        case VF_Bitmap_Bottom: rx = p, ry = H - 1 - depth; break;
        case VF_Bitmap_Right: rx = W - 1 - depth, ry = p; break;
        }
        // The cache entry's list may move as entries are added: copy the scale.
        const VF_List<VF_Color> scale = CachedScale(cache, GetPxlColor(rx, ry), color, depth).scale;
        // k is the distance from the edge, and the index used is depth - k. The edge takes
        // scale[depth] and the innermost pixel scale[1], as in SmoothCorner.
        for (long k = 0; k < depth && k < scale.GetCount(); ++k) {
            long x = 0, y = 0;
            switch (side) {
            case VF_Bitmap_Top: x = p, y = k; break;
            case VF_Bitmap_Left: x = k, y = p; break;
            case VF_Bitmap_Bottom: x = p, y = H - 1 - k; break;
            case VF_Bitmap_Right: x = W - 1 - k, y = p; break;
            }
            PutColor(x, y, scale[depth - k]);
        }
    }
}

// Blends the rectangle towards c, most at the named side and not at all at the opposite one. The
// bounds are included and cut to the image first, so the weights refer to the visible part.
void VF_Bitmap::SmoothRect(VF_Bitmap_Side side, VF_Color const& c, long x1, long x2, long y1, long y2)
{
    if (bitsPerPixel != 24 || pixels == nullptr || y2 < y1 || x2 < x1)
        return;
    x1 = std::max(x1, 0L), y1 = std::max(y1, 0L);
    x2 = std::min(x2, static_cast<long>(width) - 1), y2 = std::min(y2, static_cast<long>(height) - 1);
    for (long y = y1; y <= y2; ++y)
        for (long x = x1; x <= x2; ++x) {
            // Dividing by the number of rows or columns avoids a zero divisor for a single one.
            // For Top with rows 0 to 3 the weights are 0.75, 0.5, 0.25 and 0, so c itself is never
            // fully reached.
            double t = 0;
            switch (side) {
            case VF_Bitmap_Top: t = static_cast<double>(y2 - y) / (y2 - y1 + 1); break;
            case VF_Bitmap_Left: t = static_cast<double>(x2 - x) / (x2 - x1 + 1); break;
            case VF_Bitmap_Bottom: t = static_cast<double>(y - y1) / (y2 - y1 + 1); break;
            default: t = static_cast<double>(x - x1) / (x2 - x1 + 1); break;
            }
            unsigned char* p = PixelAt(x, y);
            p[0] = static_cast<unsigned char>(static_cast<long>(p[0] + (c.blue - p[0]) * t));
            p[1] = static_cast<unsigned char>(static_cast<long>(p[1] + (c.green - p[1]) * t));
            p[2] = static_cast<unsigned char>(static_cast<long>(p[2] + (c.red - p[2]) * t));
        }
}

// ---- sampling ---------------------------------------------------------------------

bool VF_Bitmap::GetBicubicColors(double x, double y, double& fx, double& fy, VF_Color (*colors)[4]) const
{
    // floor, unlike a cast, also rounds negative positions down, which keeps the fractions fx and
    // fy between 0 and 1 outside the image too.
    const long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
    if (x0 < -2 || y0 < -2 || x0 > width || y0 > height)
        return false;
    fx = x - x0, fy = y - y0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The grid reaches from one pixel before the position to two after it. Columns and
            // rows outside the image repeat the border pixel: for x = 0.25 the columns -1, 0, 1, 2
            // become 0, 0, 1, 2 in an image at least three wide.
            const long cx = std::clamp(x0 - 1 + i, 0L, static_cast<long>(width) - 1);
            const long cy = std::clamp(y0 - 1 + j, 0L, static_cast<long>(height) - 1);
            colors[j][i] = GetPxlColor(cx, cy);
        }
    return true;
}

namespace {

// Evaluates the cubic curve through four samples at -1, 0, 1 and 2 for a t between the middle two.
// It may overshoot: 0, 100, 100, 0 at t = 0.5 gives 112, which is why callers limit the result to
// 255.
long Cubic(long qm1, long q0, long q1, long q2, double t)
{
    const double dm1 = qm1 - q0, d1 = q1 - q0, d2 = q2 - q0;
    const double a1 = -dm1 / 3 + d1 - d2 / 6, a2 = (dm1 + d1) / 2, a3 = -dm1 / 6 - d1 / 2 + d2 / 6;
    return static_cast<long>(q0 + a1 * t + a2 * t * t + a3 * t * t * t);
}

}  // namespace

bool VF_Bitmap::GetInterpolatedColor(VF_Color& color, VF_Bitmap_Interpolation kind, double x, double y,
                                     VF_Color const& background, void* boxWidth, void* boxHeight)
{
    // Set before the first return, so a caller that ignores the result still gets the background
    // for positions outside.
    color = background;
    if (pixels == nullptr)
        return false;
    const long W = width, H = height;
    switch (kind) {
    case VF_Bitmap_Bilinear: {
        long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
        if (x0 < -1 || y0 < -1 || x0 >= W || y0 >= H)
            return false;
        const double fx = x - x0, fy = y - y0;
        // Each weight is the area opposite its pixel, and together they make 1. For fx = 0.25 and
        // fy = 0.5, w00 and w01 are 0.375, w10 and w11 are 0.125.
        const double w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - w10 - w01 - w11;
        // A position up to one pixel outside on the left or top is accepted, and a missing
        // neighbour is replaced by the border pixel, so the border is not mixed with the
        // background.
        const long x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
        x0 = std::max(x0, 0L), y0 = std::max(y0, 0L);
        const VF_Color c00 = GetPxlColor(x0, y0), c10 = GetPxlColor(x1, y0), c01 = GetPxlColor(x0, y1),
                       c11 = GetPxlColor(x1, y1);
        auto ch = [&](unsigned short VF_Color::*m) {
            return Clamp255(static_cast<long>(c00.*m * w00 + c10.*m * w10 + c01.*m * w01 + c11.*m * w11));
        };
        color = {ch(&VF_Color::red), ch(&VF_Color::green), ch(&VF_Color::blue)};
        return true;
    }
    case VF_Bitmap_Bicubic: {
        double fx = 0, fy = 0;
        VF_Color c[4][4];
        if (!GetBicubicColors(x, y, fx, fy, c))
            return false;
        // Four curves along the rows at fx give the samples for one curve down the column at fy.
        // Only the final value is limited, so the row values may lie outside 0 to 255.
        auto ch = [&](unsigned short VF_Color::*m) {
            long rows[4];
            for (int j = 0; j < 4; ++j)
                rows[j] = Cubic(c[j][0].*m, c[j][1].*m, c[j][2].*m, c[j][3].*m, fx);
            return Clamp255(Cubic(rows[0], rows[1], rows[2], rows[3], fy));
        };
        color = {ch(&VF_Color::red), ch(&VF_Color::green), ch(&VF_Color::blue)};
        return true;
    }
    case VF_Bitmap_AreaAverage: {
        // The two pointers must refer to doubles with the full width and height of the box; null
        // means 2. The box is centred on the position.
        const double a = boxWidth != nullptr ? *static_cast<double*>(boxWidth) / 2 : 1.0;
        const double b = boxHeight != nullptr ? *static_cast<double*>(boxHeight) / 2 : 1.0;
        // A pixel counts when its position lies at most half a box less half a pixel away, rounded
        // down. At x = 5 a box 2 wide covers columns 4 and 5, one 3 wide covers 4 to 6.
        const long c0 = std::max(static_cast<long>(std::floor(x - a + 0.5)), 0L);
        const long c1 = std::min(static_cast<long>(std::floor(x + a - 0.5)), W - 1);
        const long r0 = std::max(static_cast<long>(std::floor(y - b + 0.5)), 0L);
        const long r1 = std::min(static_cast<long>(std::floor(y + b - 0.5)), H - 1);
        if (c1 < 0 || r0 >= H || c0 >= W || r1 < 0 || c1 < c0 || r1 < r0)
            return false;  // also a box that covers no pixel
        long sr = 0, sg = 0, sb = 0, n = 0;
        for (long yy = r0; yy <= r1; ++yy)
            for (long xx = c0; xx <= c1; ++xx) {
                const VF_Color p = GetPxlColor(xx, yy);
                sr += p.red, sg += p.green, sb += p.blue, ++n;
            }
        color = {static_cast<unsigned short>(sr / n), static_cast<unsigned short>(sg / n), static_cast<unsigned short>(sb / n)};
        return true;
    }
    default: {
        // Truncation goes towards zero, so a position of -0.4 still counts as column 0 while -1 is
        // outside.
        const double tx = std::trunc(x), ty = std::trunc(y);
        if (tx < 0 || ty < 0 || tx >= W || ty >= H)
            return false;
        color = GetPxlColor(static_cast<unsigned long>(tx), static_cast<unsigned long>(ty));
        return true;
    }
    }
}

bool VF_Bitmap::GetRotated(VF_Bitmap& target, VF_Bitmap_Interpolation kind, double angle, VF_Color background,
                           unsigned long* pcx, unsigned long* pcy, bool enlarge)
{
    // The target can't be the source, because NewImage clears the target before the pixels are
    // read.
    if (pixels == nullptr || &target == this)
        return false;
    const long W = width, H = height;
    const double cx = pcx != nullptr ? static_cast<double>(*pcx) : static_cast<double>(W / 2);
    const double cy = pcy != nullptr ? static_cast<double>(*pcy) : static_cast<double>(H / 2);
    const double s = std::sin(angle), c = std::cos(angle);
    unsigned long bgValue = 0;
    // Raw pixel values are copied in this mode, so the background must also become one: the
    // nearest palette index, or the colour bytes in memory order read back as a number that
    // SetBmpPixel writes unchanged.
    if (kind == VF_Bitmap_PixelValue) {
        if (HasPalette())
            bgValue = NearestPaletteColorIndex(background, 0, paletteCount - 1);
        else {
            unsigned char b[4] = {static_cast<unsigned char>(background.blue), static_cast<unsigned char>(background.green),
                                  static_cast<unsigned char>(background.red), 0};
            bgValue = GetBmpPixel(b, 0, bitsPerPixel);
        }
    }
    // Without `enlarge` the target keeps the size of the source, and parts turned out of it are
    // lost.
    long minX = 0, minY = 0, maxX = W, maxY = H;
    if (enlarge) {
        const double corners[4][2] = {{0, 0}, {static_cast<double>(W), 0}, {0, static_cast<double>(H)},
                                      {static_cast<double>(W), static_cast<double>(H)}};
        minX = minY = LONG_MAX, maxX = maxY = LONG_MIN;
        // Turns the four corners and takes the box around them as the target. A 4 by 2 image
        // turned a quarter about its centre gives a box 2 wide and 4 high.
        for (const auto& k : corners) {
            const long X = static_cast<long>(cx + std::trunc(c * (k[0] - cx) + s * (k[1] - cy)));
            const long Y = static_cast<long>(cy + std::trunc(-s * (k[0] - cx) + c * (k[1] - cy)));
            minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
        }
    }
    const bool ok = kind == VF_Bitmap_PixelValue ? target.NewImage(maxX - minX, maxY - minY, bitsPerPixel, paletteCount)
                                                 : target.NewImage(maxX - minX, maxY - minY, 24, 0);
    if (!ok)
        return false;
    if (kind == VF_Bitmap_PixelValue && paletteCount > 0)
        std::memcpy(target.palette, palette, 4ull * paletteCount);
    // The cursor must move exactly once per loop pass to stay on the pixel for (x, y). It starts
    // at the target's first pixel, which stands for (minX, minY), and the target has just the size
    // of the loops.
    VF_Bitmap_Pointer ptr;
    target.SetPointer(ptr, 0, 0);
    for (long y = minY; y < maxY; ++y)
        for (long x = minX; x < maxX; ++x, ptr.NextPixel()) {
            // This is the inverse of the turn used for the corners: each target pixel asks where
            // it comes from. Going the other way would leave target pixels that no source pixel
            // hits.
            const double sx = cx + c * (x - cx) - s * (y - cy);
            const double sy = cy + s * (x - cx) + c * (y - cy);
            if (kind == VF_Bitmap_PixelValue) {
                // The range is tested on the doubles, before the cast to an unsigned type that
                // can't hold negative positions.
                const double tx = std::trunc(sx), ty = std::trunc(sy);
                const bool inside = tx >= 0 && ty >= 0 && tx < W && ty < H;
                const unsigned long v =
                    inside ? GetBmpPixel(PixelAt(static_cast<unsigned long>(tx), static_cast<unsigned long>(ty)),
                                         static_cast<unsigned long>(tx), bitsPerPixel)
                           : bgValue;
                SetBmpPixel(ptr.current, ptr.x, bitsPerPixel, v);
            } else {
                VF_Color col;
                GetInterpolatedColor(col, kind, sx, sy, background, nullptr, nullptr);
                ptr.current[0] = static_cast<unsigned char>(col.blue), ptr.current[1] = static_cast<unsigned char>(col.green);
                ptr.current[2] = static_cast<unsigned char>(col.red);
            }
        }
    return true;
}

// Raw pixel values keep the depth and palette of the source; the other kinds produce new colours
// and therefore a 24-bit target without a palette.
bool VF_Bitmap::GetResized(VF_Bitmap& target, VF_Bitmap_Interpolation kind, unsigned long W2, unsigned long H2)
{
    if (pixels == nullptr || &target == this)
        return false;
    const bool ok = kind == VF_Bitmap_PixelValue ? target.NewImage(W2, H2, bitsPerPixel, paletteCount)
                                                 : target.NewImage(W2, H2, 24, 0);
    if (!ok)
        return false;
    if (kind == VF_Bitmap_PixelValue && paletteCount > 0)
        std::memcpy(target.palette, palette, 4ull * paletteCount);
    // A target one pixel wide or high has no step: it samples the first column or row.
    const double sx = W2 > 1 ? static_cast<double>(width - 1) / (W2 - 1) : 0.0;
    // The steps place the first and last target pixels on the first and last source pixels.
    // Scaling 5 down to 3 gives a step of 4 / 2 = 2 and reads positions 0, 2 and 4.
    const double sy = H2 > 1 ? static_cast<double>(height - 1) / (H2 - 1) : 0.0;
    // When shrinking, the averaging box grows with the step so that skipped pixels take part: 9
    // down to 3 gives a step and a width of 4. It stays at least 1, as a smaller box might cover
    // no pixel.
    double bw = kind == VF_Bitmap_AreaAverage ? std::max(1.0, sx) : 1.0;
    double bh = kind == VF_Bitmap_AreaAverage ? std::max(1.0, sy) : 1.0;
    const VF_Color black{0, 0, 0};
    for (unsigned long j = 0; j < H2; ++j)
        for (unsigned long i = 0; i < W2; ++i) {
            if (kind == VF_Bitmap_PixelValue) {
                const unsigned long X = static_cast<unsigned long>(i * sx), Y = static_cast<unsigned long>(j * sy);
                SetBmpPixel(target.PixelAt(i, j), i, bitsPerPixel, GetBmpPixel(PixelAt(X, Y), X, bitsPerPixel));
            } else {
                VF_Color col;
                GetInterpolatedColor(col, kind, i * sx, j * sy, black, &bw, &bh);
                target.PutColor(i, j, col);
            }
        }
    return true;
}

// ---- pixel cursor ---------------------------------------------------------------------

bool VF_Bitmap::SetPointer(VF_Bitmap_Pointer& p, unsigned long x, unsigned long y) const
{
    // The cursor receives a plain copy of the pixel address and the dimensions, so it is valid
    // only until the image is cleared or created anew. A position outside is refused and leaves
    // the cursor unchanged.
    if (x >= static_cast<unsigned long>(width) || y >= static_cast<unsigned long>(height))
        return false;
    p.width = static_cast<std::uint32_t>(width), p.height = static_cast<std::uint32_t>(height);
    p.bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel), p.rowSize = rowSize, p.pixels = pixels;
    p.SetToPixel(x, y);
    return true;
}

// At 4 bits, pixel 5 starts at bit 20, which is byte 2 with bit offset 4; at 1 bit, pixel 10 is in
// byte 1 at offset 2. The position is not checked here.
void VF_Bitmap_Pointer::SetToPixel(unsigned long px, unsigned long py)
{
    x = px, y = py;
    current = pixels + y * rowSize + (x * bitsPerPixel) / 8;
    bitOffset = bitsPerPixel == 1 ? static_cast<std::uint16_t>(x % 8)
                                  : bitsPerPixel == 4 ? static_cast<std::uint16_t>(4 * (x % 2)) : 0;
    bytesPerPixel = static_cast<std::uint8_t>(bitsPerPixel / 8);
}

// Goes through the rows from left to right. Stepping off the last pixel returns false and puts the
// cursor back on the first one.
bool VF_Bitmap_Pointer::NextPixel()
{
    ++x;
    if (x >= width) {
        x = 0, bitOffset = 0, ++y;
        const bool past = y >= height;
        if (past)
            y = 0;
        // The address is taken from the row start and not counted on, because padding may lie
        // between the last pixel and the next row.
        current = pixels + y * rowSize;
        return !past;
    }
    // Several pixels share a byte at these depths, so the address moves on only after eight bits
    // are used up.
    if (bitsPerPixel == 4 || bitsPerPixel == 1) {
        bitOffset = static_cast<std::uint16_t>(bitOffset + (bitsPerPixel == 4 ? 4 : 1));
        if (bitOffset >= 8)
            bitOffset = 0, ++current;
    } else {
        current += bytesPerPixel;
    }
    return true;
}
