// Picture kinds from their signatures and sizes from their headers, for the
// formats the host does not decode (GIF, JPEG, TIFF); the small fixed pictures
// the renderer writes.
#include "host/dg/PictureCodecs.hpp"

#include <cstring>

namespace HostPictures {

namespace {

#include "host/dg/FixedPictures.inc"

// Reads two bytes without a bounds check, so each caller proves that both lie inside the buffer
// first.
std::uint32_t BE16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

}  // namespace

bool SizeAllowed(std::uint64_t width, std::uint64_t height)
{
    // The side caps come before the product: 16384 × 4096 is exactly 67108864 pixels and passes,
    // 16384 × 4097 does not. A zero side is refused, which lets TiffSize use 0 for "not found".
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Kind Sniff(const unsigned char* d, std::size_t n)
{
    if (d == nullptr)
        return Kind::Unknown;
    // Each test checks the length before touching the bytes, so a short buffer falls through to
    // Unknown instead of being read past its end.
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Kind::Png;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return Kind::Bmp;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return Kind::Gif;
    if (n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff)
        return Kind::Jpeg;
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                   (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
        return Kind::Tiff;
    return Kind::Unknown;
}

bool GifSize(const unsigned char* d, std::size_t n, std::uint32_t& w, std::uint32_t& h)
{
    // Sniff vouches for six bytes only; the two size fields end at offset 9, hence ten.
    if (Sniff(d, n) != Kind::Gif || n < 10)
        return false;
    // Low byte first: 0x40 0x01 gives 64 + 256 = 320.
    w = d[6] | (d[7] << 8);
    h = d[8] | (d[9] << 8);
    return SizeAllowed(w, h);
}

bool JpegSize(const unsigned char* d, std::size_t n, std::uint32_t& w, std::uint32_t& h)
{
    if (Sniff(d, n) != Kind::Jpeg)
        return false;
    // Starts behind the two-byte start marker; the third byte that Sniff matched is the 0xff of
    // the next marker.
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xff)
            return false;
        const unsigned char m = d[i + 1];
        if (m == 0xff) {  // fill byte
            // Moves by one byte only, so the last 0xff of a run is still paired with its marker
            // code.
            ++i;
            continue;
        }
        // These markers stand alone. Reading a length after them would take the following marker
        // for a segment size.
        if (m == 0xd8 || (m >= 0xd0 && m <= 0xd7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so 2 is the smallest valid value
        // and the segment ends at i + 2 + len.
        const std::size_t len = BE16(d + i + 2);
        if (len < 2 || i + 2 + len > n)
            return false;
        // The three excluded codes lie in the frame header range but mark other segments: Huffman
        // tables, a reserved code and arithmetic coding tables.
        const bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (sof) {
            // Seven bytes cover the length, the sample precision, the height and the width, in
            // that order, so the reads up to i + 8 stay inside the segment.
            if (len < 7)
                return false;
            h = BE16(d + i + 5);
            w = BE16(d + i + 7);
            return SizeAllowed(w, h);
        }
        if (m == 0xd9 || m == 0xda)
            return false;  // image data before any frame header
        i += 2 + len;
    }
    return false;
}

bool TiffSize(const unsigned char* d, std::size_t n, std::uint32_t& w, std::uint32_t& h)
{
    if (Sniff(d, n) != Kind::Tiff || n < 8)
        return false;
    const bool le = d[0] == 'I';
    auto u16 = [&](std::size_t at) -> std::uint32_t { return le ? (d[at] | (d[at + 1] << 8)) : BE16(d + at); };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return le ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    };
    // Held in 64 bits so that adding 2 to an offset near 4 GB cannot wrap round and pass the
    // check.
    const std::uint64_t ifd = u32(4);
    if (ifd + 2 > n)
        return false;
    const std::uint32_t count = u16(ifd);
    // Checks the whole directory once, which covers every entry read in the loop.
    if (ifd + 2 + 12ull * count > n)
        return false;
    w = h = 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::size_t at = ifd + 2 + 12 * e;
        const std::uint32_t tag = u16(at), type = u16(at + 2);
        // A short sits in the first two bytes of the value field in either byte order. Other types
        // count as 0, so SizeAllowed refuses them, as it does a missing tag.
        const std::uint32_t value = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
        if (tag == 256)
            w = value;
        else if (tag == 257)
            h = value;
    }
    return SizeAllowed(w, h);
}

bool PictureSize(const unsigned char* d, std::size_t n, std::uint32_t& w, std::uint32_t& h)
{
    switch (Sniff(d, n)) {
    case Kind::Png:
    case Kind::Bmp: {
        // Sized only when the whole picture decodes: a broken one has no size.
        Raster r;
        if (!(Sniff(d, n) == Kind::Png ? DecodePng(d, n, r) : DecodeBmp(d, n, r)))
            return false;
        w = r.width, h = r.height;
        return true;
    }
    case Kind::Gif: return GifSize(d, n, w, h);
    case Kind::Jpeg: return JpegSize(d, n, w, h);
    case Kind::Tiff: return TiffSize(d, n, w, h);
    case Kind::Unknown: break;
    }
    return false;
}

bool EncodeTiff(const Raster& raster, std::vector<unsigned char>& out)
{
    if (!SizeAllowed(raster.width, raster.height))
        return false;
    // Cannot overflow: the pixel cap times 3 is 201326592.
    const std::uint32_t strip = raster.width * raster.height * 3u;
    out.clear();
    auto put16 = [&](std::uint32_t v) { out.push_back(v & 0xff), out.push_back((v >> 8) & 0xff); };
    auto put32 = [&](std::uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    const std::uint16_t entries = 10;
    // With ten entries the directory ends at 8 + 2 + 120 + 4 = 134, where the three shorts go, and
    // the pixels start at 140. Adding an entry means raising the count above, or these offsets no
    // longer match.
    const std::uint32_t ifdAt = 8, bitsAt = ifdAt + 2 + 12 * entries + 4, dataAt = bitsAt + 6;
    out.push_back('I'), out.push_back('I'), put16(42), put32(ifdAt);
    put16(entries);
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        put16(tag), put16(type), put32(count), put32(value);
    };
    // TIFF wants the entries in ascending tag order.
    entry(256, 4, 1, raster.width);
    entry(257, 4, 1, raster.height);
    entry(258, 3, 3, bitsAt);  // bits per sample: three shorts stored apart
    entry(259, 3, 1, 1);       // no compression
    entry(262, 3, 1, 2);       // RGB
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, raster.height);
    entry(279, 4, 1, strip);
    entry(284, 3, 1, 1);
    put32(0);
    put16(8), put16(8), put16(8);
    // Swaps blue and red and drops alpha. The strip length was computed from the sides, so bgra
    // must hold exactly width × height × 4 bytes.
    for (std::size_t i = 0; i < raster.bgra.size(); i += 4) {
        out.push_back(raster.bgra[i + 2]);
        out.push_back(raster.bgra[i + 1]);
        out.push_back(raster.bgra[i]);
    }
    return true;
}

std::vector<unsigned char> FixedJpeg() { return {kJpeg, kJpeg + sizeof kJpeg}; }
std::vector<unsigned char> FixedGif() { return {kGif, kGif + sizeof kGif}; }

GSHandle HandleOf(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() > 0x7fffffffu)
        return nullptr;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
    if (h != nullptr && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

}  // namespace HostPictures
