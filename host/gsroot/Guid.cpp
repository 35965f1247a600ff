#include "host/gsroot/Guid.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

std::uint64_t gGuidState = 1;

// splitmix64: a small, well-mixed stream that depends only on the seed.
std::uint64_t NextRandom()
{
    std::uint64_t z = (gGuidState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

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
    unsigned char b[16];
    ToBytes(*this, b);
    std::snprintf(out37, 37, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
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
    unsigned char b[16];
    const std::uint64_t a = NextRandom();
    const std::uint64_t c = NextRandom();
    std::memcpy(b, &a, 8);
    std::memcpy(b + 8, &c, 8);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    FromBytes(b, *this);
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
}  // namespace HostGuid

std::size_t std::hash<GS::Guid>::operator()(const GS::Guid& g) const noexcept
{
    std::uint64_t a, b;
    static_assert(sizeof(GS::Guid) == 16);
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ b);
}
