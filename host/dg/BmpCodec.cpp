// The host's own BMP reader and writer. Checks run in a fixed order: signature,
// header size, dimensions against the caps, palette against the bytes present,
// then the pixel rows against the bytes present, all in 64-bit arithmetic.
#include "host/dg/PictureCodecs.hpp"

#include <cstring>

namespace HostPictures {

namespace {

// Puts the bytes together one by one, so neither the alignment of `p` nor the machine's byte order
// matters: 40 01 00 00 gives 320. The top byte is made unsigned first, because shifting a value of
// 0x80 or more by 24 would not fit a signed int.
std::uint32_t LE32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t LE16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<unsigned char>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
void Put16(std::vector<unsigned char>& v, std::uint16_t x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

// Filled in by ReadHeader and valid only when that answers true. The height is positive, with its
// sign kept in topDown; rowSize includes the padding.
struct BmpHeader {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint16_t bits = 0;
    std::uint32_t colours = 0;  // palette entries
    std::uint64_t rowSize = 0;
};

bool ReadHeader(const unsigned char* d, std::size_t size, BmpHeader& h)
{
    // 54 bytes are the 14-byte file header and the smallest 40-byte info header, so the fixed
    // offsets read below, up to byte 49, lie inside the data.
    if (d == nullptr || size < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    h.dataOffset = LE32(d + 10);
    h.infoSize = LE32(d + 14);
    // Longer info headers pass if they fit. The 64-bit sum keeps an infoSize near the 32-bit limit
    // from wrapping to a small number.
    if (h.infoSize < 40 || 14ull + h.infoSize > size)
        return false;
    const std::int32_t w = static_cast<std::int32_t>(LE32(d + 18));
    const std::int32_t hh = static_cast<std::int32_t>(LE32(d + 22));
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (w <= 0 || hh == 0 || hh == INT32_MIN)
        return false;
    h.width = static_cast<std::uint32_t>(w);
    h.topDown = hh < 0;
    h.height = static_cast<std::uint32_t>(hh < 0 ? -hh : hh);
    if (!SizeAllowed(h.width, h.height) || LE16(d + 26) != 1)
        return false;
    h.bits = LE16(d + 28);
    const std::uint32_t compression = LE32(d + 30);
    if (compression != 0 && !(compression == 3 && (h.bits == 16 || h.bits == 32)))
        return false;
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return false;
    h.colours = LE32(d + 46);
    if (h.bits <= 8) {
        // Zero means a full palette: 16 entries at 4 bits, 256 at 8.
        if (h.colours == 0)
            h.colours = 1u << h.bits;
        if (h.colours > (1u << h.bits))
            return false;
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    h.rowSize = ((static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32) * 4;
    return true;
}

}  // namespace

// Looks at the header alone, so it can succeed on a file whose missing rows make DecodeBmp fail.
// On failure, width and height stay untouched.
bool BmpSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    BmpHeader h;
    if (!ReadHeader(data, size, h))
        return false;
    width = h.width;
    height = h.height;
    return true;
}

// Gives rows from the top down, four bytes a pixel. `out` is emptied first and is empty again
// after any failure.
bool DecodeBmp(const unsigned char* d, std::size_t size, Raster& out)
{
    out = Raster{};
    BmpHeader h;
    if (!ReadHeader(d, size, h))
        return false;
    const std::uint64_t paletteAt = 14ull + h.infoSize;
    const bool indexed = h.bits <= 8;
    if (indexed && paletteAt + 4ull * h.colours > size)
        return false;
    if (h.dataOffset < paletteAt || h.dataOffset + h.rowSize * h.height > size)
        return false;  // promises rows the file does not hold
    out.width = h.width;
    out.height = h.height;
    out.hasAlpha = false;
    // The fill sets the alpha bytes to 255; the loop below writes three bytes a pixel and leaves
    // them alone.
    out.bgra.assign(static_cast<std::size_t>(h.width) * h.height * 4u, 255);
    const unsigned char* pal = d + paletteAt;
    for (std::uint32_t r = 0; r < h.height; ++r) {
        // Files usually store the bottom row first: with height 3, output row 0 comes from stored
        // row 2.
        const unsigned char* row = d + h.dataOffset + h.rowSize * (h.topDown ? r : h.height - 1 - r);
        unsigned char* dst = &out.bgra[static_cast<std::size_t>(r) * h.width * 4u];
        for (std::uint32_t x = 0; x < h.width; ++x, dst += 4) {
            if (indexed) {
                std::uint32_t idx = 0;
                // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 reads byte 1
                // shifted right by 5.
                if (h.bits == 8)
                    idx = row[x];
                else if (h.bits == 4)
                    idx = (x & 1) ? (row[x / 2] & 0x0f) : (row[x / 2] >> 4);
                else
                    idx = (row[x / 8] >> (7 - (x & 7))) & 1;
                // A palette may be shorter than the bit depth allows; with 16 colours, index 200
                // would read beyond it.
                if (idx >= h.colours) {  // an index past the palette
                    out = Raster{};
                    return false;
                }
                std::memcpy(dst, pal + 4 * idx, 3);
            } else if (h.bits == 16) {
                const std::uint16_t v = LE16(row + 2 * x);  // 5-5-5
                // Stretches 0..31 to 0..255: 31 gives 255, and 16 gives 131.
                dst[0] = static_cast<unsigned char>((v & 0x1f) * 255 / 31);
                dst[1] = static_cast<unsigned char>(((v >> 5) & 0x1f) * 255 / 31);
                dst[2] = static_cast<unsigned char>(((v >> 10) & 0x1f) * 255 / 31);
            } else {
                std::memcpy(dst, row + x * (h.bits / 8), 3);
            }
        }
    }
    return true;
}

// Writes 32 bits a pixel when the raster has alpha, else 24. The buffer must match the dimensions
// exactly, or the row copies would read outside it; a refused raster leaves `out` unchanged.
bool EncodeBmp(const Raster& raster, std::vector<unsigned char>& out)
{
    if (!SizeAllowed(raster.width, raster.height) ||
        raster.bgra.size() != static_cast<std::size_t>(raster.width) * raster.height * 4u)
        return false;
    const std::uint32_t bpp = raster.hasAlpha ? 4 : 3;
    // Rounds up to a multiple of four: 5 pixels of 3 bytes are 15, stored as 16.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(raster.width) * bpp + 3) & ~3ull;
    const std::uint64_t total = 54 + rowSize * raster.height;
    if (total > 0x7fffffffull)
        return false;
    out.clear();
    out.reserve(total);
    out.push_back('B'), out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(total));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, raster.width);
    Put32(out, raster.height);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bpp * 8));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(rowSize * raster.height));
    Put32(out, 2835), Put32(out, 2835), Put32(out, 0), Put32(out, 0);
    // Fills with zeros, so the padding at the end of a row needs no writing of its own.
    out.resize(total, 0);
    for (std::uint32_t r = 0; r < raster.height; ++r) {
        // The positive height in the header promises bottom-up rows, so the last raster row is
        // written first.
        const unsigned char* src = &raster.bgra[static_cast<std::size_t>(raster.height - 1 - r) * raster.width * 4u];
        unsigned char* dst = &out[54 + rowSize * r];
        for (std::uint32_t x = 0; x < raster.width; ++x)
            std::memcpy(dst + x * bpp, src + 4 * x, bpp);
    }
    return true;
}

}  // namespace HostPictures
