// Conversions between VF_String and byte text in a named encoding, byte-order
// marks, encoding guessing, UTF-8 validation and copies into host UTF-16
// fields. Every conversion goes through the platform text converters
// (host/os); UTF-16 in either byte order and UTF-32 are handled here, and
// plain ASCII text skips the converter, which gives the same result.
#include "framework/core/VF_StringEncoding.hpp"

#include "framework/core/VF_String.hpp"

#include "host/gsroot/UniString.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Bytes below 0x80 stand for themselves in these encodings, both ways.
bool VF_AsciiCompatible(OS::TextEncoding encoding)
{
    // UTF-7 is left to the default because it writes some ASCII characters, such as '+',
    // differently; the UTF-16 and UTF-32 forms use more than one byte for each character.
    switch (encoding) {
    case OS::TextEncoding::UTF8:
    case OS::TextEncoding::ASCII:
    case OS::TextEncoding::MacRoman:
    case OS::TextEncoding::CP1252:
    case OS::TextEncoding::Latin1: return true;
    default: return false;
    }
}

namespace {

using Enc = VF_String::Encoding;
using Unit = unsigned short;

bool IsUTF16(Enc e) { return e == VF_String::EncUTF16 || e == VF_String::EncUTF16BE; }
bool IsUTF32(Enc e) { return e == VF_String::EncUTF32 || e == VF_String::EncUTF32BE; }

// An empty range gives true, so an empty text in an ASCII-compatible encoding never reaches the
// converter.
bool AllBelow80(char const* bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool AllBelow80(char16_t const* units, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (units[i] >= 0x80)
            return false;
    return true;
}

// Reverses the four bytes: 0x0000FEFF becomes 0xFFFE0000.
std::uint32_t Swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

Unit Swap16(Unit v) { return static_cast<Unit>((v >> 8) | (v << 8)); }

// Whether the source holds an empty text: its first character is 0.
bool StartsWithZero(Enc e, char const* source)
{
    // The whole terminator width has to be tested: 'A' in big-endian UTF-16 is 00 41, and looking
    // at the first byte alone would take it for an empty text. The caller must supply at least
    // that many readable bytes.
    const unsigned int n = VF_String::TerminatorSize(e);
    for (unsigned int i = 0; i < n; ++i)
        if (source[i] != 0)
            return false;
    return true;
}

// Decodes a byte text to UTF-16 units (length 0: up to the terminator).
bool Decode(Enc e, char const* source, long sourceLength, std::u16string& out)
{
    // Tested before the cast below, which would turn a negative length into a huge one.
    if (sourceLength < 0)
        return false;
    std::size_t n = static_cast<std::size_t>(sourceLength);
    if (IsUTF32(e)) {
        std::vector<std::uint32_t> points;
        // With a length given, only whole groups of four bytes are read: 10 bytes give two code
        // points and the last two bytes are ignored. With length 0 the loop has no bound of its
        // own and ends at the zero value.
        for (std::size_t i = 0; sourceLength == 0 || i + 4 <= n; i += 4) {
            std::uint32_t v;
            // Copied rather than read through a cast pointer, because a byte text need not be
            // aligned for 32-bit access.
            std::memcpy(&v, source + i, 4);
            // Zero looks the same in both byte orders, so the test works on the value before it is
            // swapped.
            if (sourceLength == 0 && v == 0)
                break;
            points.push_back(v);
        }
        const bool swapped = e == VF_String::EncUTF32BE;
        const long count = static_cast<long>(points.size());
        // UTF32toUTF16 takes a count below 1 as "read up to a 0 value", and the vector holds no
        // such terminator, so an empty list has to return here.
        if (count == 0) {
            out.clear();
            return true;
        }
        // The first call only measures and the second writes. Both need the same arguments, or the
        // units written would not match the size of the string.
        const long units = UTF32toUTF16(points.data(), nullptr, false, count, swapped);
        out.assign(static_cast<std::size_t>(units), u'\0');
        UTF32toUTF16(points.data(), reinterpret_cast<Unit*>(out.data()), false, count, swapped);
        return true;
    }
    const OS::TextEncoding t = VF_StringEncodingToMacStringEncoding(e);
    // From here on n is a length in bytes, for two-byte encodings as well.
    if (sourceLength == 0)
        n = OS::TerminatedLength(t, source, SIZE_MAX / 2);
    if (IsUTF16(e)) {
        // A UTF-16 unit takes two bytes, so an odd count means a broken text and is refused rather
        // than rounded down.
        if (n % 2 != 0)
            return false;
        out.assign(n / 2, u'\0');
        std::memcpy(out.data(), source, n);
        // The copied bytes are already right for little-endian text on this little-endian host;
        // only the big-endian form needs its units swapped.
        if (e == VF_String::EncUTF16BE)
            for (char16_t& u : out)
                u = Swap16(u);
        return true;
    }
    // Each byte widens to one unit of the same value. The test also guarantees that a signed char
    // is never negative here.
    if (VF_AsciiCompatible(t) && AllBelow80(source, n)) {
        out.assign(source, source + n);
        return true;
    }
    return OS::DecodeText(t, source, n, out);
}

// Encodes units into a buffer of `capacity` bytes, or only measures when the
// buffer is null. Characters the encoding lacks become '?' when lossy.
OS::EncodeResult Encode(Enc e, char16_t const* units, std::size_t n, char* target, std::size_t capacity, bool lossy)
{
    OS::EncodeResult r;
    const OS::TextEncoding t = VF_StringEncodingToMacStringEncoding(e);
    // Width 0 sends UTF-32 to the converter at the end, and the condition below keeps it away from
    // the division by width. UTF-7 has width 1 but fails the ASCII test, so it goes to the
    // converter too.
    const std::size_t width = IsUTF16(e) ? 2 : IsUTF32(e) ? 0 : 1;
    if (width == 2 || (width == 1 && VF_AsciiCompatible(t) && AllBelow80(units, n))) {
        // Measuring ignores the capacity. When writing, only whole units count: 5 bytes at width 2
        // hold 2 units. A short target still reports ok, so callers must compare unitsConverted
        // with the number of units they passed.
        std::size_t fit = target == nullptr ? n : capacity / width;
        if (fit > n)
            fit = n;
        for (std::size_t i = 0; target != nullptr && i < fit; ++i) {
            if (width == 1) {
                target[i] = static_cast<char>(units[i]);
            } else {
                const Unit u = e == VF_String::EncUTF16BE ? Swap16(units[i]) : units[i];
                // The target is a plain byte buffer that may sit at an odd address, hence memcpy
                // instead of a 16-bit store.
                std::memcpy(target + 2 * i, &u, 2);
            }
        }
        r.ok = true;
        r.unitsConverted = fit;
        r.bytes = fit * width;
        return r;
    }
    return OS::EncodeText(t, units, n, target, capacity, lossy ? '?' : -1);
}

// One byte <-> one unit for every encoding the converters know, built once.
struct ByteTables {
    std::array<Unit, 256> decode{};                    // 0: the byte alone does not decode
    std::unique_ptr<std::int16_t[]> encode;            // per unit: its single byte, -1 none
};

// Builds the table for an encoding on first use and returns the same one afterwards. The reference
// stays valid after the lock is released because a filled slot is never replaced or changed.
ByteTables const& TablesFor(OS::TextEncoding t)
{
    // The platform enumeration's values index this array directly, so each of them must stay below
    // 16.
    static std::array<std::unique_ptr<ByteTables>, 16> cache;
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<ByteTables>& slot = cache[static_cast<std::size_t>(t)];
    if (slot)
        return *slot;
    slot = std::make_unique<ByteTables>();
    // One entry for every possible unit, so lookups need no range check. The entries are 16 bits
    // wide so that -1 can stand beside all byte values from 0 to 255.
    slot->encode = std::make_unique<std::int16_t[]>(65536);
    std::fill(slot->encode.get(), slot->encode.get() + 65536, static_cast<std::int16_t>(-1));
    // Byte 0 is left out: its decode entry stays 0, and VF_CharToChar answers unit 0 before it
    // looks at the table.
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        std::u16string out;
        // A byte that is only part of a longer sequence, or that gives more than one unit, keeps
        // the entry 0.
        if (!OS::DecodeText(t, &c, 1, out) || out.size() != 1)
            continue;
        slot->decode[static_cast<std::size_t>(b)] = out[0];
        char back[8];
        const OS::EncodeResult r = OS::EncodeText(t, out.data(), 1, back, sizeof back, -1);
        // Only a byte that survives the round trip is entered. If two bytes decode to the same
        // unit, the one the encoder chooses wins, whatever the loop order.
        if (r.ok && r.unitsConverted == 1 && r.bytes == 1 && back[0] == c)
            slot->encode[out[0]] = static_cast<std::int16_t>(b);
    }
    return *slot;
}

}  // namespace

OS::TextEncoding VF_StringEncodingToMacStringEncoding(VF_String::Encoding encoding)
{
    switch (encoding) {
    case VF_String::EncUTF7: return OS::TextEncoding::UTF7;
    case VF_String::EncUTF8: return OS::TextEncoding::UTF8;
    case VF_String::EncUTF16: return OS::TextEncoding::UTF16LE;
    case VF_String::EncUTF16BE: return OS::TextEncoding::UTF16BE;
    case VF_String::EncUTF32: return OS::TextEncoding::UTF32LE;
    case VF_String::EncUTF32BE: return OS::TextEncoding::UTF32BE;
    case VF_String::EncASCII: return OS::TextEncoding::ASCII;
    case VF_String::EncMacRoman: return OS::TextEncoding::MacRoman;
    case VF_String::EncWindowsLatin1: return OS::TextEncoding::CP1252;
    case VF_String::EncISOLatin1: return OS::TextEncoding::Latin1;
    // EncPlatform is meant to land here, but EncNone and EncUnsupported would as well. That is why
    // the conversions refuse codes below EncPlatform before they ask for a converter.
    default: return OS::ApplicationEncoding();
    }
}

unsigned int VF_String::TerminatorSize(Encoding encoding)
{
    return IsUTF16(encoding) ? 2 : IsUTF32(encoding) ? 4 : 1;
}

// Converts by way of UTF-16: Decode, then Encode. The result is the byte count with any
// terminator, or negative: -3 for a null source, -4 or -5 for a refused source or target encoding,
// -1 when decoding fails or nothing converts, -2 when only part fits. A null target measures only.
long VF_String::ConvertChangeEncoding(Encoding sourceEncoding, char const* source, long sourceLength,
                                      Encoding targetEncoding, char* target, long targetSize, bool terminate,
                                      bool lossy)
{
    if (source == nullptr) {
        if (target != nullptr && targetSize > 0)
            target[0] = 0;
        return -3;
    }
    if (sourceEncoding < EncPlatform)
        return -4;
    if (targetEncoding < EncPlatform)
        return -5;
    const long term = terminate ? static_cast<long>(TerminatorSize(targetEncoding)) : 0;
    // A target size of zero or below counts as no room at all, instead of wrapping to a huge
    // capacity.
    const std::size_t capacity = targetSize > 0 ? static_cast<std::size_t>(targetSize) : 0;
    std::u16string text;
    // Length 0 means a terminated text, and an empty one skips Decode and leaves `text` empty.
    // With an explicit length, zero characters inside the source are kept as data, unlike in
    // CStringToVF_String.
    if (!(sourceLength == 0 && StartsWithZero(sourceEncoding, source)) &&
        !Decode(sourceEncoding, source, sourceLength, text))
        return -1;
    // The full capacity is offered without setting the terminator's bytes aside; the check further
    // down accounts for them.
    const OS::EncodeResult r = Encode(targetEncoding, text.data(), text.size(), target, capacity, lossy);
    // A character without a form in the target (not lossy), or a target too
    // small for the whole text: -1 when nothing converted, else -2.
    if (!r.ok || r.unitsConverted < text.size())
        return r.unitsConverted == 0 ? -1 : -2;
    if (target == nullptr)
        return static_cast<long>(r.bytes) + term;
    // "hello" to UTF-8 with a terminator needs 6 bytes. A target of 5 takes all the letters and
    // still gives -2, so after a negative result the target may hold text without a terminator.
    if (r.bytes + static_cast<std::size_t>(term) > capacity)
        return -2;
    std::memset(target + r.bytes, 0, static_cast<std::size_t>(term));
    return static_cast<long>(r.bytes) + term;
}

// Decodes into a string of its own before it touches `str`, so a refused encoding or a failed
// decode leaves `str` as it was. `byteCount` 0 means the text runs to its terminator.
bool VF_String::CStringToVF_String(VF_String& str, char const* text, unsigned int byteCount, Encoding encoding,
                                   bool append)
{
    if (text == nullptr) {
        // A null text counts as success: it makes `str` the null string, or changes nothing when
        // appending.
        if (!append)
            str.THIS_DeallocSetNullString();
        return true;
    }
    if (encoding < EncPlatform)
        return false;
    std::u16string units;
    if (!(byteCount == 0 && StartsWithZero(encoding, text)) && !Decode(encoding, text, byteCount, units))
        return false;
    // Even with an explicit byte count: the three bytes 'a', 0, 'b' give the one-unit text "a".
    units.resize(std::char_traits<char16_t>::length(units.c_str()));  // the text ends at a 0 unit
    // Computed in 64 bits so that two long texts cannot wrap around; the total and its terminator
    // must fit the 32-bit length fields.
    const unsigned long long old = append ? str.length : 0;
    const unsigned long long total = old + units.size();
    if (total + 1 > 0xFFFFFFFFull)
        return false;
    // The old units are kept only when appending, since the new ones are then written after them.
    str.THIS_Alloc(static_cast<unsigned int>(total + 1), append);
    std::memcpy(str.buffer + old, units.data(), units.size() * sizeof(Unit));
    str.length = static_cast<unsigned int>(total);
    // An empty source also arrives here, so it gives the empty string with a buffer and not the
    // null string.
    str.buffer[str.length] = 0;
    return true;
}

namespace {

// The units of `str` from `start`, `units` of them (0: to the end).
void SourceRange(VF_String const& str, unsigned int start, unsigned int units, char16_t const*& from, std::size_t& n)
{
    // Gives callers a readable address even for the null string, whose buffer is null. It is
    // static because the pointer outlives this call.
    static const char16_t empty = 0;
    from = &empty;
    n = 0;
    if (str.GetLength() == 0 || start >= str.GetLength())
        return;
    // The request is cut to what is left: length 5, start 3 and 10 units give n = 2. The resulting
    // pointer leads into `str` and holds only while that buffer stays unchanged.
    const unsigned int available = str.GetLength() - start;
    from = reinterpret_cast<char16_t const*>(str.GetBuffer() + start);
    n = (units == 0 || units > available) ? available : units;
}

}  // namespace

// Measures, allocates exactly, then encodes again. On success the caller owns the array and must
// release it with delete[]; `outCount` includes the terminator. Characters the encoding lacks
// become '?'. The null string gives a buffer with just a terminator.
bool VF_String::VF_StringToCString(char** out, unsigned int& outCount, Encoding encoding, VF_String const& str,
                                   unsigned int start, unsigned int units)
{
    // Both outputs are reset ahead of the checks, so a failed call leaves a count of 0 and, where
    // `out` is given, a null pointer.
    outCount = 0;
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (encoding < EncPlatform)
        return false;
    char16_t const* from;
    std::size_t n;
    SourceRange(str, start, units, from, n);
    const OS::EncodeResult measure = Encode(encoding, from, n, nullptr, 0, true);
    const std::size_t term = TerminatorSize(encoding);
    if (!measure.ok || measure.unitsConverted != n || measure.bytes + term > 0xFFFFFFFFull)
        return false;
    char* bytes = new char[measure.bytes + term];
    // The capacity passed leaves out the terminator's bytes, which are reserved in the array and
    // zeroed afterwards.
    const OS::EncodeResult done = Encode(encoding, from, n, bytes, measure.bytes, true);
    if (!done.ok || done.unitsConverted != n) {
        delete[] bytes;
        return false;
    }
    std::memset(bytes + done.bytes, 0, term);
    *out = bytes;
    outCount = static_cast<unsigned int>(done.bytes + term);
    return true;
}

// Counts the text's bytes without a terminator, unlike the count VF_StringToCString returns. An
// empty range gives 0, so only -1 signals failure.
long VF_String::VF_StringToCStringLenBytes(Encoding encoding, VF_String const& str, unsigned int start,
                                           unsigned int units)
{
    if (encoding < EncPlatform)
        return -1;
    char16_t const* from;
    std::size_t n;
    SourceRange(str, start, units, from, n);
    const OS::EncodeResult r = Encode(encoding, from, n, nullptr, 0, true);
    return (r.ok && r.unitsConverted == n) ? static_cast<long>(r.bytes) : -1;
}

VF_CString VF_String::ToCStr(Encoding encoding) const
{
    VF_CString out;
    ToCStr(out, encoding);
    return out;
}

void VF_String::ToCStr(VF_CString& out, Encoding encoding) const
{
    // The old buffer has to be freed first, because VF_StringToCString overwrites the pointer with
    // null without releasing it.
    out.Clear();
    VF_StringToCString(&out.bytes, out.length, encoding, *this, 0, 0);
    // Set even when the conversion was refused; null bytes are the sign of failure, since a
    // successful conversion has at least a terminator.
    out.encoding = encoding;
}

// Gives 0 for a refused encoding, for UTF-16 and UTF-32, whose characters do not fit one byte, and
// for a byte that does not decode alone.
unsigned short VF_String::CharToVF_Char(char c, Encoding encoding)
{
    if (encoding < EncPlatform || IsUTF16(encoding) || IsUTF32(encoding))
        return 0;
    const OS::TextEncoding t = VF_StringEncodingToMacStringEncoding(encoding);
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80 && VF_AsciiCompatible(t))
        return b;
    return TablesFor(t).decode[b];
}

// The reverse of CharToVF_Char, with '?' for whatever has no single byte. In UTF-8, unit 0xE9
// needs two bytes, so its table entry is -1 and the result is '?'.
char VF_String::VF_CharToChar(unsigned short unit, Encoding encoding)
{
    if (encoding < EncPlatform || IsUTF16(encoding) || IsUTF32(encoding))
        return '?';
    if (unit == 0)
        return 0;
    const OS::TextEncoding t = VF_StringEncodingToMacStringEncoding(encoding);
    if (unit < 0x80 && VF_AsciiCompatible(t))
        return static_cast<char>(unit);
    const std::int16_t b = TablesFor(t).encode[unit];
    return b < 0 ? '?' : static_cast<char>(b);
}

// --- byte-order marks and guessing ---

VF_CString VF_String::GetBOM(Encoding encoding)
{
    static const unsigned char utf8[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char utf16[] = {0xFF, 0xFE};
    static const unsigned char utf16be[] = {0xFE, 0xFF};
    static const unsigned char utf32[] = {0xFF, 0xFE, 0x00, 0x00};
    static const unsigned char utf32be[] = {0x00, 0x00, 0xFE, 0xFF};
    unsigned char const* mark = nullptr;
    unsigned int n = 0;
    switch (encoding) {
    case EncUTF8: mark = utf8, n = 3; break;
    case EncUTF16: mark = utf16, n = 2; break;
    case EncUTF16BE: mark = utf16be, n = 2; break;
    case EncUTF32: mark = utf32, n = 4; break;
    case EncUTF32BE: mark = utf32be, n = 4; break;
    // An encoding without a mark gives an object with null bytes and length 0.
    default: break;
    }
    VF_CString out;
    out.encoding = encoding;
    if (n != 0) {
        // No terminator is added, so the length here is the mark alone, unlike the length of a
        // ToCStr result.
        out.bytes = new char[n];
        std::memcpy(out.bytes, mark, n);
        out.length = n;
    }
    return out;
}

// Returns how many bytes the mark takes, for the caller to skip. When it returns 0 it leaves
// `encoding` untouched, so a default set beforehand survives.
unsigned int VF_String::DetectBOM(void const* data, unsigned int size, Encoding& encoding)
{
    auto const* b = static_cast<unsigned char const*>(data);
    if (b == nullptr || size < 2)
        return 0;
    if (b[0] == 0xFE && b[1] == 0xFF) {
        encoding = EncUTF16BE;
        return 2;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        // The UTF-32 mark begins with the UTF-16 one, so the longer form has to be tried first. FF
        // FE 00 00 gives UTF-32 and 4; FF FE 41 00 gives UTF-16 and 2.
        if (size >= 4 && b[2] == 0 && b[3] == 0) {
            encoding = EncUTF32;
            return 4;
        }
        encoding = EncUTF16;
        return 2;
    }
    if (size < 3)
        return 0;
    // Compares without looking at `size`, so every use must come after a size check that covers
    // the length of its mark.
    auto starts = [&](std::initializer_list<unsigned char> mark) {
        return std::memcmp(b, mark.begin(), mark.size()) == 0;
    };
    if (starts({0x0E, 0xFE, 0xFF}) || starts({0xF7, 0x64, 0x4C}) || starts({0xFB, 0xEE, 0x28})) {
        encoding = EncUnsupported;
        return 3;
    }
    if (starts({0xEF, 0xBB, 0xBF})) {
        encoding = EncUTF8;
        return 3;
    }
    if (size < 4)
        return 0;
    if (starts({0x2B, 0x2F, 0x76}) && (b[3] == 0x38 || b[3] == 0x39 || b[3] == 0x2B || b[3] == 0x2F)) {
        encoding = EncUTF7;
        // When 38 is followed by a dash, the dash closes the encoded run and belongs to the mark;
        // left behind, it would show up in the text.
        return (b[3] == 0x38 && size >= 5 && b[4] == 0x2D) ? 5 : 4;
    }
    if (starts({0x84, 0x31, 0x95, 0x33}) || starts({0xDD, 0x73, 0x66, 0x73})) {
        encoding = EncUnsupported;
        return 4;
    }
    if (starts({0x00, 0x00, 0xFE, 0xFF})) {
        encoding = EncUTF32BE;
        return 4;
    }
    return 0;
}

namespace {

// Tries UTF-32, then UTF-16 by where the zero bytes fall, then UTF-8, and gives EncNone when none
// of them fits.
VF_String::Encoding GuessEncoding(unsigned char const* b, unsigned int size)
{
    if (size % 4 == 0) {
        // Only size 0 gets here. Returning now also keeps the divisions by `size` below away from
        // zero.
        if (size < 4)
            return VF_String::EncUTF32;
        bool le = true;
        bool be = true;
        for (unsigned int i = 0; i < size; i += 4) {
            std::uint32_t v;
            std::memcpy(&v, b + i, 4);
            // Ordinary text fails this quickly: the UTF-16 bytes 61 00 62 00 read as 0x00620061,
            // above the last code point 0x10FFFF. One bad group rules the byte order out.
            le = le && v <= 0x10FFFF;
            be = be && b[i] == 0 && b[i + 1] <= 0x10;
        }
        if (le)
            return VF_String::EncUTF32;
        if (be)
            return VF_String::EncUTF32BE;
    }
    unsigned int zEven = 0;
    unsigned int zOdd = 0;
    for (unsigned int i = 0; i < size; ++i)
        if (b[i] == 0)
            (i % 2 == 0 ? zEven : zOdd)++;
    // Half the bytes sit at even positions, so doubling gives the share of those that are zero.
    // "abc" in little-endian UTF-16 has 3 zeros at odd positions in 6 bytes: rOdd is 1.0 and rEven
    // 0.
    const double rEven = 2.0 * zEven / size;
    const double rOdd = 2.0 * zOdd / size;
    if (rEven < 0.2 && rOdd > 0.6)
        return VF_String::EncUTF16;
    if (rEven > 0.6 && rOdd < 0.2)
        return VF_String::EncUTF16BE;
    // Plain ASCII passes too, because no multi-byte character is demanded.
    if (VF_String::IsUTF8(reinterpret_cast<char const*>(b), size, false))
        return VF_String::EncUTF8;
    return VF_String::EncNone;
}

}  // namespace

// A byte-order mark wins over both the guess and the encoding passed in; the guess runs only when
// there is no mark. The result is the encoding found, even when the text was read in another one.
VF_String::Encoding VF_String::TextToString(VF_String& str, char const* data, unsigned int size, bool guess,
                                            Encoding encoding)
{
    Encoding taken = encoding;
    const unsigned int mark = DetectBOM(data, size, taken);
    if (mark == 0 && guess)
        taken = GuessEncoding(reinterpret_cast<unsigned char const*>(data), data == nullptr ? 0 : size);
    const unsigned int rest = data == nullptr ? 0 : size - mark;
    // Null data, or data that is nothing but a mark, gives the empty string and not the null one.
    // It also keeps a count of 0 from reaching CStringToVF_String, which would then search for a
    // terminator.
    if (rest == 0) {
        static const unsigned short terminator = 0;
        str = &terminator;
        return taken;
    }
    // EncNone, EncUnsupported and EncPlatform are all read in the application's encoding. The
    // caller still gets the original code back and can tell that the encoding was not recognised.
    CStringToVF_String(str, data + mark, rest, taken < 3 ? EncPlatform : taken, false);
    return taken;
}

bool VF_String::IsUTF8(char const* text, bool requireMultiByte)
{
    return text != nullptr && IsUTF8(text, Length(text), requireMultiByte);
}

// Accepts only well-formed sequences, judging each by its lead byte and the range allowed for the
// second byte. An empty text passes unless a multi-byte character is required.
bool VF_String::IsUTF8(char const* text, unsigned int size, bool requireMultiByte)
{
    if (text == nullptr)
        return false;
    auto const* b = reinterpret_cast<unsigned char const*>(text);
    bool multi = false;
    unsigned int i = 0;
    // The bounds test comes first, so a sequence cut off by the end of the text fails instead of
    // reading past it.
    auto in = [&](unsigned int k, unsigned char lo, unsigned char hi) { return k < size && b[k] >= lo && b[k] <= hi; };
    while (i < size) {
        const unsigned char c = b[i];
        unsigned int n;
        bool ok;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Leads C0 and C1 are left out above because they could only encode values below 0x80,
            // which take one byte.
            n = 2, ok = in(i + 1, 0x80, 0xBF);
        } else if (c == 0xE0) {
            // A second byte below A0 would spell a value under 0x800, which has a shorter form.
            n = 3, ok = in(i + 1, 0xA0, 0xBF) && in(i + 2, 0x80, 0xBF);
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            n = 3, ok = in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF);
        } else if (c == 0xED) {
            // Stopping at 9F shuts out the surrogates, D800 to DFFF.
            n = 3, ok = in(i + 1, 0x80, 0x9F) && in(i + 2, 0x80, 0xBF);
        } else if (c == 0xF0) {
            // A second byte below 90 would spell a value under 0x10000, which fits three bytes.
            n = 4, ok = in(i + 1, 0x90, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF);
        } else if (c >= 0xF1 && c <= 0xF3) {
            n = 4, ok = in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF);
        } else if (c == 0xF4) {
            // F4 8F BF BF is U+10FFFF, the last code point, so a second byte above 8F is out of
            // range.
            n = 4, ok = in(i + 1, 0x80, 0x8F) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF);
        } else {
            // Continuation bytes without a lead, C0, C1 and F5 upwards.
            return false;
        }
        if (!ok)
            return false;
        multi = true;
        i += n;
    }
    return multi || !requireMultiByte;
}

long UTF32toUTF16(unsigned int* codePoints, unsigned short* out, bool /*unused*/, long count, bool swapped)
{
    if (codePoints == nullptr)
        return 0;
    long produced = 0;
    for (long i = 0; count < 1 || i < count; ++i) {
        std::uint32_t v = codePoints[i];
        if (swapped)
            v = Swap32(v);
        // Only an open-ended read stops at zero; with a count given, a zero value becomes a zero
        // unit.
        if (count < 1 && v == 0)
            break;
        if (v < 0x10000 && (v < 0xD800 || v > 0xDFFF)) {
            if (out != nullptr)
                out[produced] = static_cast<unsigned short>(v);
            produced += 1;
        } else if (v >= 0x10000 && v <= 0x10FFFF) {
            if (out != nullptr) {
                // U+1F600 less 0x10000 is 0xF600; shifted right by 10 that is 0x3D, giving D83D.
                // The low half needs no subtraction, since 0x10000 has no bits in the lowest ten:
                // 0x200 gives DE00.
                out[produced] = static_cast<unsigned short>(0xD800 + ((v - 0x10000) >> 10));
                out[produced + 1] = static_cast<unsigned short>(0xDC00 + (v & 0x3FF));
            }
            produced += 2;
        } else {
            if (out != nullptr)
                out[produced] = 0xFFFD;
            produced += 1;
        }
    }
    return produced;
}

// --- copies into host UTF-16 fields ---

namespace {

void CopyUnitsBounded(unsigned short* dst, Unit const* src, unsigned int n, unsigned int capacity)
{
    // Returning on capacity 0 also keeps `capacity - 1` below from wrapping around.
    if (dst == nullptr || capacity == 0)
        return;
    if (n > capacity - 1) {
        // One unit is kept for the terminator: 10 units into a field of 8 leave 7, or 6 if the
        // seventh is a high surrogate. A capacity of 1 leaves just the terminator.
        n = capacity - 1;
        // Never leave the high half of a surrogate pair without its low half.
        if (n > 0 && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF)
            --n;
    }
    if (n != 0)
        std::memcpy(dst, src, n * sizeof(Unit));
    dst[n] = 0;
}

}  // namespace

void VF_String::CopyCStrToUStr(unsigned short* dst, char const* src, unsigned int capacity)
{
    // The converted text is a named local so that its units stay alive until the copy is done.
    const GS::UniString text(src, GS::CC_Default);
    CopyUnitsBounded(dst, text.ToUStr(), text.GetLength(), capacity);
}

void VF_String::CopyVF_StringToUStr(unsigned short* dst, VF_String const& str, unsigned int capacity)
{
    static const Unit empty = 0;
    CopyUnitsBounded(dst, str.IsNull() ? &empty : str.GetBuffer(), str.GetLength(), capacity);
}

// --- VF_CString ---

VF_CString::VF_CString(VF_CString const& other) : length(other.length), encoding(other.encoding)
{
    if (other.bytes != nullptr) {
        bytes = new char[other.length];
        std::memcpy(bytes, other.bytes, other.length);
    }
}

VF_CString::VF_CString(VF_CString&& other) noexcept
    : bytes(other.bytes), length(other.length), encoding(other.encoding)
{
    // The source must forget the buffer, or both destructors would free it.
    other.bytes = nullptr;
    other.length = 0;
}

VF_CString& VF_CString::operator=(VF_CString const& other)
{
    if (this != &other) {
        // Copying first and then moving means that a failed allocation leaves the target with its
        // old bytes.
        VF_CString copy(other);
        *this = static_cast<VF_CString&&>(copy);
    }
    return *this;
}

VF_CString& VF_CString::operator=(VF_CString&& other) noexcept
{
    // Without this test a self-move would free the buffer and then adopt the freed pointer.
    if (this != &other) {
        delete[] bytes;
        bytes = other.bytes;
        length = other.length;
        encoding = other.encoding;
        other.bytes = nullptr;
        other.length = 0;
    }
    return *this;
}

VF_CString::~VF_CString() { delete[] bytes; }

void VF_CString::Clear()
{
    delete[] bytes;
    // Reset so that the destructor or a second Clear does not free the buffer again. The encoding
    // is left as it was.
    bytes = nullptr;
    length = 0;
}
