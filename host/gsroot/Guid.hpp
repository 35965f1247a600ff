// 16-byte identifiers of elements, databases and library parts, and the
// host's seeded generator (it never touches rand()).
#pragma once

#include <cstdint>
#include <functional>

#include "host/gsroot/UniString.hpp"

namespace GS {

class Guid {
public:
    std::uint32_t time_low = 0;
    std::uint16_t time_mid = 0;
    std::uint16_t time_hi_and_version = 0;
    std::uint8_t clock_seq_hi_and_reserved = 0;
    std::uint8_t clock_seq_low = 0;
    std::uint8_t node[6] = {0, 0, 0, 0, 0, 0};

    bool IsNull() const;
    void Clear() { *this = Guid(); }
    // 36 upper-case hexadecimal characters with hyphens, no braces.
    UniString ToUniString() const;
    void ConvertToString(char* out37) const;
    // Accepts that form in any case, with or without braces; anything else
    // fails and leaves the null GUID.
    bool ConvertFromString(const char* text);
    bool ConvertFromString(const UniString& text);
    // A new version-4 GUID from the host's seeded stream.
    void Generate();

    bool operator==(const Guid& o) const;
    bool operator!=(const Guid& o) const { return !(*this == o); }
    bool operator<(const Guid& o) const;
};
static_assert(sizeof(Guid) == 16, "a GUID is 16 bytes");

const Guid NULLGuid{};

}  // namespace GS

// The host makes GUIDs from one seeded stream (splitmix64): two numbers per
// GUID, with the version and variant bits written over a few of theirs.
namespace HostGuid {
// Restarts the GUID stream (default seed 1).
void SetSeed(std::uint64_t seed);
// How far the stream's state moves for each GUID.
constexpr std::uint64_t kStep = 2 * 0x9E3779B97F4A7C15ull;
// The GUID the stream makes from `state`, as its 16 bytes lie in memory.
// The last one made is kept: a command's new element is named by the GUID
// that follows the last one in several places (the GUID table, the call log,
// the notification batch), and the next Generate makes it again.
void Made(std::uint64_t state, unsigned char out[16]);
// The state of the stream right after it made `raw` (16 bytes as they lie in
// memory), or false when the stream did not make it.
bool StateAfter(const unsigned char* raw, std::uint64_t& state);
}  // namespace HostGuid

template <>
struct std::hash<GS::Guid> {
    std::size_t operator()(const GS::Guid& g) const noexcept;
};
