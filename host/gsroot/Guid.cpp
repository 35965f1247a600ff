#include "host/gsroot/Guid.hpp"

#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

std::uint64_t gGuidState = 1;

constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ull;
static_assert(HostGuid::kStep == 2 * kGamma);
constexpr std::uint64_t kM1 = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kM2 = 0x94D049BB133111EBull;

// splitmix64's mixing of one state: a small, well-mixed stream that depends
// only on the seed.
std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * kM1;
    z = (z ^ (z >> 27)) * kM2;
    return z ^ (z >> 31);
}
// The inverse of an odd number modulo 2^64 (Newton's iteration).
constexpr std::uint64_t Inverse(std::uint64_t m)
{
    std::uint64_t x = m;
    for (int i = 0; i < 6; ++i)
        x *= 2 - m * x;
    return x;
}
std::uint64_t Unmix(std::uint64_t z)
{
    static_assert(kM1 * Inverse(kM1) == 1 && kM2 * Inverse(kM2) == 1);
    z ^= (z >> 31) ^ (z >> 62);
    z *= Inverse(kM2);
    z ^= (z >> 27) ^ (z >> 54);
    z *= Inverse(kM1);
    return z ^ (z >> 30) ^ (z >> 60);
}
std::uint64_t Number(const unsigned char* b)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// The last GUID the stream made, by the state it was made from.
struct LastMade {
    std::uint64_t state = 0;
    bool known = false;
    unsigned char bytes[16] = {};
};
LastMade gLastMade;
// The one made before it: a new element's GUID is looked up again after the
// call log has made the GUID that follows it, to know the next call's.
LastMade gMadeBefore;

void ToBytes(const GS::Guid& g, unsigned char out[16])
{
    out[0] = static_cast<unsigned char>(g.time_low >> 24);
    out[1] = static_cast<unsigned char>(g.time_low >> 16);
    out[2] = static_cast<unsigned char>(g.time_low >> 8);
    out[3] = static_cast<unsigned char>(g.time_low);
    out[4] = static_cast<unsigned char>(g.time_mid >> 8);
    out[5] = static_cast<unsigned char>(g.time_mid);
    out[6] = static_cast<unsigned char>(g.time_hi_and_version >> 8);
    out[7] = static_cast<unsigned char>(g.time_hi_and_version);
    out[8] = g.clock_seq_hi_and_reserved;
    out[9] = g.clock_seq_low;
    std::memcpy(out + 10, g.node, 6);
}

void FromBytes(const unsigned char in[16], GS::Guid& g)
{
    g.time_low = (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8) | in[3];
    g.time_mid = static_cast<std::uint16_t>((in[4] << 8) | in[5]);
    g.time_hi_and_version = static_cast<std::uint16_t>((in[6] << 8) | in[7]);
    g.clock_seq_hi_and_reserved = in[8];
    g.clock_seq_low = in[9];
    std::memcpy(g.node, in + 10, 6);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

namespace GS {

bool Guid::IsNull() const { return *this == Guid(); }

void Guid::ConvertToString(char* out37) const
{
    // Written by hand, not by a formatted print: saving a project writes
    // a few for every element, and the print took two fifths of the save.
    static constexpr char kHex[] = "0123456789ABCDEF";
    unsigned char b[16];
    ToBytes(*this, b);
    char* o = out37;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *o++ = '-';
        *o++ = kHex[b[i] >> 4];
        *o++ = kHex[b[i] & 0xF];
    }
    *o = '\0';
}

UniString Guid::ToUniString() const
{
    char text[37];
    ConvertToString(text);
    return UniString(text, CC_ASCII);
}

bool Guid::ConvertFromString(const char* text)
{
    Clear();
    if (text == nullptr)
        return false;
    std::size_t len = std::strlen(text);
    if (len == 38 && text[0] == '{' && text[37] == '}') {
        ++text;
        len = 36;
    }
    if (len != 36)
        return false;
    unsigned char b[16];
    int k = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        b[k++] = static_cast<unsigned char>(hi * 16 + lo);
        i += 2;
    }
    FromBytes(b, *this);
    return true;
}

bool Guid::ConvertFromString(const UniString& text) { return ConvertFromString(text.ToCStr(CC_ASCII).c_str()); }

void Guid::Generate()
{
    static_assert(sizeof *this == 16);
    HostGuid::Made(gGuidState, reinterpret_cast<unsigned char*>(this));
    gGuidState += HostGuid::kStep;
}

bool Guid::operator==(const Guid& o) const
{
    return time_low == o.time_low && time_mid == o.time_mid && time_hi_and_version == o.time_hi_and_version &&
           clock_seq_hi_and_reserved == o.clock_seq_hi_and_reserved && clock_seq_low == o.clock_seq_low &&
           std::memcmp(node, o.node, 6) == 0;
}

bool Guid::operator<(const Guid& o) const
{
    unsigned char a[16], b[16];
    ToBytes(*this, a);
    ToBytes(o, b);
    return std::memcmp(a, b, 16) < 0;
}

}  // namespace GS

namespace HostGuid {

void SetSeed(std::uint64_t seed) { gGuidState = seed; }

void Made(std::uint64_t state, unsigned char out[16])
{
    if (gLastMade.known && gLastMade.state == state) {
        std::memcpy(out, gLastMade.bytes, 16);
        return;
    }
    // The GUID's fields read its two numbers' first eight bytes big-endian
    // (time_low, time_mid, time_hi_and_version), the rest as they are: on a
    // little-endian machine its bytes are those of the numbers with the
    // first four, and each pair of the next four, swapped.
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(GS::Guid, time_mid) == 4 && offsetof(GS::Guid, time_hi_and_version) == 6 &&
                  offsetof(GS::Guid, clock_seq_hi_and_reserved) == 8 && offsetof(GS::Guid, node) == 10);
    std::uint64_t a = Mix(state + kGamma), c = Mix(state + kStep);
    a = (a & ~(std::uint64_t{0xF0} << 48)) | std::uint64_t{0x40} << 48;  // version 4
    c = (c & ~std::uint64_t{0xC0}) | 0x80;                               // the variant
    // Reversed whole and its halves swapped, the first four bytes are right
    // and the next four are the two pairs in the wrong order.
    const std::uint64_t reversed = std::rotr(__builtin_bswap64(a), 32);
    const std::uint32_t pairs = std::rotl(static_cast<std::uint32_t>(reversed >> 32), 16);
    const std::uint64_t first = (reversed & 0xFFFFFFFFu) | std::uint64_t{pairs} << 32;
    gMadeBefore = gLastMade;
    std::memcpy(gLastMade.bytes, &first, 8);
    std::memcpy(gLastMade.bytes + 8, &c, 8);
    gLastMade.state = state;
    gLastMade.known = true;
    std::memcpy(out, gLastMade.bytes, 16);
}

bool StateAfter(const unsigned char* raw, std::uint64_t& state)
{
    // Most often asked of the GUID just made (a new element filed under it).
    for (const LastMade* m : {&gLastMade, &gMadeBefore})
        if (m->known && std::memcmp(raw, m->bytes, 16) == 0) {
            state = m->state + HostGuid::kStep;
            return true;
        }
    GS::Guid g;
    std::memcpy(static_cast<void*>(&g), raw, 16);
    unsigned char b[16];
    ToBytes(g, b);  // in the order its text reads them
    if ((b[6] & 0xF0) != 0x40 || (b[8] & 0xC0) != 0x80)
        return false;
    const std::uint64_t a = Number(b), c = Number(b + 8);
    // The bits the version took from the first number.
    constexpr std::uint64_t kVersionBits = std::uint64_t{0xF0} << 48;
    for (std::uint64_t top = 0; top < 4; ++top) {
        const std::uint64_t s = Unmix((c & ~std::uint64_t{0xC0}) | top << 6);
        if (((Mix(s - kGamma) ^ a) & ~kVersionBits) == 0) {
            state = s;
            return true;
        }
    }
    return false;
}

}  // namespace HostGuid

std::size_t std::hash<GS::Guid>::operator()(const GS::Guid& g) const noexcept
{
    std::uint64_t a, b;
    static_assert(sizeof(GS::Guid) == 16);
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ b);
}
