// The project file, written and read as a stream through ProjectFileJson:
// no tree of values is built on either side.
#include "host/model/ProjectFile.hpp"

#include <array>
#include <bitset>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>
#include <type_traits>
#include <optional>
#include <unistd.h>

#include "host/gsroot/Guid.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/ProjectFileJson.hpp"

namespace HostModel {

namespace {

namespace fs = std::filesystem;

// ProjectOut writes this under "format" and ProjectFromJson compares it exactly, so a changed text
// here makes the reader refuse every file saved before the change.
constexpr const char* kFormatName = "lantova-project";
// The nesting limit handed to JsonTape. ReadProjectText also quotes it in its message when a
// document goes deeper.
constexpr int kMaxDepth = 64;

// The byte budget of an injected write failure: FailNextProjectWrite sets it, and the next
// WriteProjectFile takes it and puts back -1, which stands for no failure.
long gFailAfter = -1;

// Where a value sits in the document, as a chain on the reader's stack: the
// text ("elements[3].record.header.guid") is only built for a refusal.
struct Where {
    // Borrowed, so the parent must outlive this link. A temporary parent is fine inside the call
    // that uses it, but a named Where built on a temporary one would be left pointing at a dead
    // object.
    const Where* up = nullptr;
    // A view, not a copy: the text behind it has to live as long as the chain. A joined string
    // passed straight to Refuse qualifies, since the temporary lives until the throw has built its
    // own text.
    std::string_view name;  // a member's name, or the whole text of a chain's start
    std::size_t index = 0;  // a list position when `item`
    bool item = false;

    // The one-argument constructors are implicit, so a plain text can be passed wherever a const
    // Where& is expected. Such a text starts a new chain: a refusal at "currentStory" reads just
    // that, without "project." before it.
    Where(std::string_view start) : name(start) {}
    Where(const char* start) : name(start) {}
    Where(const std::string& start) : name(start) {}
    Where(const Where& parent, std::string_view member) : up(&parent), name(member) {}
    Where(const Where& parent, std::size_t i) : up(&parent), index(i), item(true) {}

    // Works from the innermost link up to the start, then appends on the way back. The chain
    // "elements", 3, "record" gives "elements", then "elements[3]", then "elements[3].record".
    std::string Text() const
    {
        if (up == nullptr)
            return std::string(name);
        std::string s = up->Text();
        if (item)
            s += "[" + std::to_string(index) + "]";
        else
            s += "." + std::string(name);
        return s;
    }
};

// A refusal while reading: the path inside the document and the reason.
struct Refusal {
    // Owned strings rather than a Where, because the chain lives on stack frames that the throw
    // unwinds.
    std::string where;
    std::string reason;
};

// Refusal does not derive from std::exception, so it needs its own catch clause, which
// ReadProjectText has. Being noreturn, a call to this may end a function that returns a value.
[[noreturn]] void Refuse(const Where& where, const std::string& reason) { throw Refusal{where.Text(), reason}; }

// ---------------------------------------------------------------------------
// Base64 (standard alphabet, padded; decoding is strict)

std::vector<char> FromBase64(std::string_view s, const Where& where)
{
    // An empty text passes this test, skips the loop below and gives an empty vector, so zero
    // bytes of data are valid input.
    if (s.size() % 4 != 0)
        Refuse(where, "base64 text of a length that is not a multiple of 4");
    // Built once, on first use. Each character outside the alphabet, "=" among them, keeps -1,
    // which is why the entries are signed and why one comparison with 0 is enough to refuse it.
    static const auto kValue = [] {
        std::array<signed char, 256> v{};
        v.fill(-1);
        for (int c = 'A'; c <= 'Z'; ++c) v[c] = static_cast<signed char>(c - 'A');
        for (int c = 'a'; c <= 'z'; ++c) v[c] = static_cast<signed char>(c - 'a' + 26);
        for (int c = '0'; c <= '9'; ++c) v[c] = static_cast<signed char>(c - '0' + 52);
        v['+'] = 62;
        v['/'] = 63;
        return v;
    }();
    std::vector<char> out;
    out.reserve(s.size() / 4 * 3);
    for (std::size_t i = 0; i < s.size(); i += 4) {
        // Padding is accepted only in the final group and only as its third or fourth character.
        // Anywhere else "=" goes to the table, finds -1 and is refused.
        const bool last = i + 4 == s.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // The pad test comes first so that nothing but "=" may follow a "=": "AA=A" is
            // refused. The cast to unsigned char keeps bytes above 127 from becoming negative
            // indexes.
            if (pad > 0 || (v[k] = kValue[static_cast<unsigned char>(c)]) < 0)
                Refuse(where, "not base64");
        }
        // Four 6-bit values make 24 bits. "TWFu" has the values 19, 22, 5 and 46, which join to
        // 0x4D616E, the bytes of "Man".
        const unsigned w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(w >> 16));
        // Each "=" takes one byte off the group: "TWE=" has one pad and gives two bytes, "TQ=="
        // has two and gives one.
        if (pad < 2)
            out.push_back(static_cast<char>((w >> 8) & 0xFF));
        if (pad < 1)
            out.push_back(static_cast<char>(w & 0xFF));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Text: UTF-16 is written as UTF-8 when it converts exactly, else as
// {"utf16": base64}; byte text likewise with {"bytes": base64}.

bool ValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        // n is the number of continuation bytes the lead byte promises. It is -1 for a byte that
        // cannot lead, such as a stray continuation byte or one from 0xF8 up.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Refuses a sequence that runs past the end before the loop below reads its bytes. With
        // two bytes left and n = 2, i + n equals the size and the text is refused; for n = 0 the
        // bounds cannot fail.
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0) || (n > 0 && i + n > s.size() - 1))
            return false;
        // The mask keeps the lead byte's payload bits: 0x1F for one continuation byte, 0x0F for
        // two, 0x07 for three.
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses a character written longer than it needs to be, a value above 0x10FFFF, and a
        // surrogate. The bytes C1 81, for example, would decode to 0x41, below the 0x80 that two
        // bytes must reach.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Returns false at an unpaired surrogate, which has no UTF-8 form. The output then holds only the
// part converted so far, so a caller must not use it; U16Out and FieldOut both switch to another
// form instead.
bool Utf16ToUtf8(std::u16string_view u, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < u.size(); ++i) {
        unsigned cp = u[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF)
                return false;
            // Each half of the pair carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, and the extra step of i skips the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // U+00E9 becomes C3 A9: the top bits, 0xE9 >> 6 = 3, go into the lead byte and the low
            // six, 0x29, into the continuation byte.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Reached only through a surrogate pair, since a single unit stays below 0x10000.
            // U+1F600 becomes F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    // Only called on text the reader has checked as UTF-8.
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // The last case takes whatever is left as a four-byte lead. That is right only for checked
        // text, where no other lead byte can occur.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n + 1;
        // The reverse of the pairing in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper
        // ten bits, 0x3D, give D83D and whose lower ten, 0x200, give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Tries the readable form first and falls back to an object for text with an unpaired surrogate,
// so such names come back unit for unit. U16FromJson accepts both forms and wants the object to
// have this one member.
void U16Out(JsonOut& o, const std::u16string& u)
{
    std::string s;
    if (Utf16ToUtf8(u, s)) {
        o.String(s);
        return;
    }
    o.BeginObject();
    o.Key("utf16");
    // The size is in bytes, two for each unit. The units go out in memory order, and U16FromJson
    // copies them back the same way.
    o.Base64(u.data(), u.size() * 2);
    o.EndObject();
}

// For byte text whose encoding is not known to be UTF-8. Valid UTF-8 is written as it stands,
// other bytes as base64, and BytesTextFromJson returns the same bytes from either form.
void BytesTextOut(JsonOut& o, const std::string& s)
{
    if (ValidUtf8(s)) {
        o.String(s);
        return;
    }
    o.BeginObject();
    o.Key("bytes");
    o.Base64(s.data(), s.size());
    o.EndObject();
}

// A number, or "nan", "inf" and "-inf" as texts.
void RealOut(JsonOut& o, double v)
{
    // JSON has no notation for these values, so they travel as texts that RealFrom knows. Memo
    // lists and other loose numbers come through here; a record field with such a value is left to
    // "raw" by FieldOut, which keeps its exact bits.
    if (std::isfinite(v))
        o.Number(v);
    else
        o.String(std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf");
}

// ---------------------------------------------------------------------------
// Reading values. A whole number is one written without point or exponent
// that fits 64 bits; anything else is a real.

std::string_view StringFrom(const JsonValue& j, const Where& where)
{
    // The view owns nothing. Copy it if the value must outlive the document it was read from.
    if (!j.IsString())
        Refuse(where, "expected a text");
    return j.Text();
}

// Judges the spelling, not the value: "3" is whole, while "3.0" and "3e0" are reals and are
// refused where a whole number is required.
bool Integral(std::string_view t) { return t.find_first_of(".eE") == std::string_view::npos; }

double RealFrom(const JsonValue& j, const Where& where)
{
    if (j.IsNumber()) {
        const std::string_view t = j.Text();
        double v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // Both tests are needed: the error code catches a value a double cannot hold, such as
        // 1e999, and the end pointer makes sure the whole text was used.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            Refuse(where, "number out of range");
        return v;
    }
    if (j.IsString()) {
        const std::string_view s = j.Text();
        // The three texts RealOut writes. Another text falls through to the refusal at the end.
        if (s == "nan") return std::nan("");
        if (s == "inf") return HUGE_VAL;
        if (s == "-inf") return -HUGE_VAL;
    }
    Refuse(where, "expected a number");
}

// A whole number's value; false when it does not fit 64 bits (then a real).
bool WholeValue(const JsonValue& j, bool& negative, unsigned long long& magnitude, long long& value)
{
    if (!j.IsNumber() || !Integral(j.Text()))
        return false;
    const std::string_view t = j.Text();
    // The sign decides which output is filled: value for a number with a minus sign, magnitude for
    // the rest. The other one keeps what the caller put there, so callers must look at negative
    // first.
    negative = t[0] == '-';
    if (negative) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    }
    // Unsigned, so that the upper half of the 64-bit range can be read. 18446744073709551615 fits
    // here and would not fit value.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The limits are inclusive. Because max is a long long, this cannot serve a full unsigned 64-bit
// range; such values go through UIntFrom.
long long IntFrom(const JsonValue& j, const Where& where, long long min, long long max)
{
    bool negative = false;
    unsigned long long u = 0;
    long long v = 0;
    if (!WholeValue(j, negative, u, v))
        Refuse(where, "expected a whole number");
    if (!negative) {
        // The comparison is made unsigned, before the conversion, so that a huge magnitude cannot
        // turn into a small or negative number. It needs a max that is not negative, since the
        // cast would make a negative one enormous.
        if (u > static_cast<unsigned long long>(max))
            Refuse(where, "number out of range");
        v = static_cast<long long>(u);
    }
    if (v < min || v > max)
        Refuse(where, "number out of range");
    return v;
}

unsigned long long UIntFrom(const JsonValue& j, const Where& where)
{
    bool negative = false;
    unsigned long long u = 0;
    long long v = 0;
    // Goes by the minus sign, not the value, so "-0" is refused here although IntFrom reads it as
    // 0.
    if (!WholeValue(j, negative, u, v) || negative)
        Refuse(where, "expected a non-negative whole number");
    return u;
}

bool BoolFrom(const JsonValue& j, const Where& where)
{
    if (!j.IsBool())
        Refuse(where, "expected true or false");
    return j.IsTrue();
}

JsonValue Member(const JsonValue& obj, const char* key, const Where& where)
{
    if (!obj.IsObject())
        Refuse(where, "expected an object");
    // Starts as a copy of the object merely to give Find something to overwrite. The same pattern
    // recurs below wherever an optional member is looked up.
    JsonValue v = obj;
    if (!obj.Find(key, v))
        Refuse(where, std::string("missing \"") + key + "\"");
    return v;
}

JsonValue ArrayAt(const JsonValue& obj, const char* key, const Where& where)
{
    // A missing list is refused, unlike in ListFrom, where absence stands for an empty one. The
    // writer therefore has to write lists read through here even when they are empty.
    const JsonValue a = Member(obj, key, where);
    if (!a.IsArray())
        Refuse(Where(where, key), "expected a list");
    return a;
}

// Refuses members the reader does not know, so that a misspelt or foreign
// field is never silently dropped, and members named twice, so that no
// reading of the document can see another value than the next one.
void OnlyKeys(const JsonValue& obj, std::initializer_list<const char*> keys, const Where& where)
{
    if (!obj.IsObject())
        Refuse(where, "expected an object");
    std::uint64_t seen = 0;  // the lists below have fewer than 64 names
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        // k ends as the name's position in the list, or as the list's length when nothing matched.
        std::size_t k = 0;
        for (const char* name : keys) {
            if (it.Key() == name)
                break;
            ++k;
        }
        if (k == keys.size())
            Refuse(where, "unknown field \"" + std::string(it.Key()) + "\"");
        // Bit k stands for the name at position k. With the list "kind", "id", a first "id" sets
        // bit 1 and a second one finds it set. A list of more than 64 names would shift past the
        // word.
        if ((seen >> k) & 1)
            Refuse(where, "field \"" + std::string(it.Key()) + "\" appears twice");
        seen |= std::uint64_t{1} << k;
    }
}

std::string GuidText(const API_Guid& g)
{
    // 36 characters of GUID text and the terminating zero.
    char buf[37];
    ToGS(g).ConvertToString(buf);
    return buf;
}

// A GUID as a string value, its text made on the stack.
void GuidOut(JsonOut& o, const API_Guid& g)
{
    char buf[37];
    ToGS(g).ConvertToString(buf);
    o.String(std::string_view(buf, 36));
}

API_Guid GuidFrom(const JsonValue& j, const Where& where)
{
    const std::string_view s = StringFrom(j, where);
    char buf[37];
    GS::Guid g;
    // The length is tested before the copy because the buffer has room for exactly 36 characters
    // and a zero.
    if (s.size() != 36)
        Refuse(where, "not a GUID");
    std::memcpy(buf, s.data(), 36);
    // A string_view is not zero-terminated and the conversion takes a C string, hence the copy.
    buf[36] = '\0';
    if (!g.ConvertFromString(buf))
        Refuse(where, "not a GUID");
    return ToAPI(g);
}

std::u16string U16FromJson(const JsonValue& j, const Where& where)
{
    if (j.IsString())
        return Utf8ToUtf16(j.Text());
    JsonValue b64 = j;
    // An object with a further member beside "utf16" is refused as well, so nothing in it can be
    // dropped unnoticed. Find fills b64 in the middle of the condition, and the type test after it
    // relies on that.
    if (j.IsObject() && j.Size() == 1 && j.Find("utf16", b64) && b64.IsString()) {
        const std::vector<char> b = FromBase64(b64.Text(), where);
        // Two bytes make one unit. Without this test the division below would round down and the
        // copy would write one byte past the string's units.
        if (b.size() % 2 != 0)
            Refuse(where, "UTF-16 text of an odd byte count");
        std::u16string u(b.size() / 2, u'\0');
        std::memcpy(u.data(), b.data(), b.size());
        return u;
    }
    Refuse(where, "expected a text");
}

std::string BytesTextFromJson(const JsonValue& j, const Where& where)
{
    // The text is taken byte for byte, without conversion, which matches BytesTextOut writing
    // valid UTF-8 unchanged.
    if (j.IsString())
        return std::string(j.Text());
    JsonValue b64 = j;
    if (j.IsObject() && j.Size() == 1 && j.Find("bytes", b64) && b64.IsString()) {
        const std::vector<char> b = FromBase64(b64.Text(), where);
        return std::string(b.begin(), b.end());
    }
    Refuse(where, "expected a text");
}

// ---------------------------------------------------------------------------
// Records by named fields. Every field of a table is written by name when its
// bytes can be written exactly; the bytes no written field covers go into
// "raw" (base64 of the whole record with the written fields cleared) only when
// any of them is not zero.

enum class Kind { I8, U8, Bool, I16, U16, I32, U32, I64, U64, F64, Guid, Coord, Coord3D, U16Text, CText, Bytes };

// One row of a record's table: where a field lies in the structure and how its bytes turn into
// JSON. RecordOut and RecordFromJson both work from the same rows, so the two directions cannot
// disagree about a field.
struct Field {
    // The member path as spelled in the source, such as "header.guid", and also the key in the
    // file. Renaming the structure member renames the key, and files with the old key are then
    // refused as having an unknown field.
    const char* name;
    std::size_t offset;
    std::size_t size;
    Kind kind;
};

// Chooses the Kind from the member's declared type at compile time. A type no branch knows becomes
// Bytes and is written as base64, so a new field type still round-trips, though not readably.
template <typename T>
constexpr Kind KindOf()
{
    using U = std::remove_cv_t<T>;
    // bool has to come before the integral branch, because std::is_integral holds for bool too and
    // would make it a plain U8.
    if constexpr (std::is_same_v<U, bool>) return Kind::Bool;
    else if constexpr (std::is_same_v<U, API_Guid>) return Kind::Guid;
    else if constexpr (std::is_same_v<U, API_Coord>) return Kind::Coord;
    else if constexpr (std::is_same_v<U, API_Coord3D>) return Kind::Coord3D;
    else if constexpr (std::is_same_v<U, double>) return Kind::F64;
    else if constexpr (std::is_array_v<U>) {
        using E = std::remove_extent_t<U>;
        if constexpr (std::is_same_v<E, GS::UniChar> || std::is_same_v<E, char16_t>) return Kind::U16Text;
        else if constexpr (std::is_same_v<E, char>) return Kind::CText;
        else return Kind::Bytes;
    } else if constexpr (std::is_enum_v<U>) {
        // A four-byte enum is written as a signed number; one of another size goes out as its
        // bytes.
        return sizeof(U) == 4 ? Kind::I32 : Kind::Bytes;
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (sizeof(U) == 1) return std::is_signed_v<U> ? Kind::I8 : Kind::U8;
        else if constexpr (sizeof(U) == 2) return std::is_signed_v<U> ? Kind::I16 : Kind::U16;
        else if constexpr (sizeof(U) == 4) return std::is_signed_v<U> ? Kind::I32 : Kind::U32;
        else return std::is_signed_v<U> ? Kind::I64 : Kind::U64;
    } else {
        return Kind::Bytes;
    }
}

// Name, offset, size and kind all come from the one path, so a row cannot describe a different
// member from the one it names.
#define LP_FIELD(Rec, path) \
    Field { #path, offsetof(Rec, path), sizeof(std::declval<Rec&>().path), KindOf<decltype(std::declval<Rec&>().path)>() }

// Copies instead of casting the pointer, since a field inside a byte buffer need not be aligned
// for T. T has to be trivially copyable.
template <typename T>
T Load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool AllZero(const char* p, std::size_t n)
{
    // Eight bytes a test: every element's whole record is tested on a save.
    std::size_t i = 0;
    // Whole words first, then the tail byte by byte: 20 bytes are tested as words at 0 and 8 and
    // as the single bytes 16 to 19.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w != 0)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Writes the field as a member when its bytes can be written exactly by name;
// false (and nothing written) when they cannot.
bool FieldOut(JsonOut& o, const char* p, const Field& f, std::string& scratch)
{
    // A case that may fail does its checks before it writes the key. The order matters: a key
    // without a value would spoil the document, and after false RecordOut leaves the field's bytes
    // to "raw".
    switch (f.kind) {
    case Kind::I8: o.Key(f.name); o.Int(Load<std::int8_t>(p)); return true;
    case Kind::U8: o.Key(f.name); o.UInt(Load<std::uint8_t>(p)); return true;
    case Kind::Bool: {
        const auto b = Load<std::uint8_t>(p);
        // Read as a byte, because a bool object holding something other than 0 or 1 is undefined
        // to use. A byte of 7 has no exact form as true or false, so it is left to "raw".
        if (b > 1)
            return false;
        o.Key(f.name);
        o.Bool(b == 1);
        return true;
    }
    case Kind::I16: o.Key(f.name); o.Int(Load<std::int16_t>(p)); return true;
    case Kind::U16: o.Key(f.name); o.UInt(Load<std::uint16_t>(p)); return true;
    case Kind::I32: o.Key(f.name); o.Int(Load<std::int32_t>(p)); return true;
    case Kind::U32: o.Key(f.name); o.UInt(Load<std::uint32_t>(p)); return true;
    case Kind::I64: o.Key(f.name); o.Int(Load<std::int64_t>(p)); return true;
    case Kind::U64: o.Key(f.name); o.UInt(Load<std::uint64_t>(p)); return true;
    case Kind::F64: {
        const double v = Load<double>(p);
        // NaN and the infinities stay in "raw", where their bits survive; the texts RealOut uses
        // would lose a NaN's payload.
        if (!std::isfinite(v))
            return false;
        o.Key(f.name);
        o.Number(v);
        return true;
    }
    case Kind::Guid: o.Key(f.name); GuidOut(o, Load<API_Guid>(p)); return true;
    case Kind::Coord: {
        const auto c = Load<API_Coord>(p);
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
        o.Key(f.name);
        o.BeginArray();
        o.Number(c.x);
        o.Number(c.y);
        o.EndArray();
        return true;
    }
    case Kind::Coord3D: {
        const auto c = Load<API_Coord3D>(p);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return false;
        o.Key(f.name);
        o.BeginArray();
        o.Number(c.x);
        o.Number(c.y);
        o.Number(c.z);
        o.EndArray();
        return true;
    }
    case Kind::U16Text: {
        const std::size_t n = f.size / 2;
        std::u16string u(n, u'\0');
        std::memcpy(u.data(), p, f.size);
        const std::size_t len = u.find(u'\0');
        // A field filled to its end without a terminator cannot be written by name, because the
        // reader insists on room for one.
        if (len == std::u16string::npos)
            return false;
        // Units after the terminator would be lost in the text form, so they must be zero. An
        // eight-byte field holding a, b, 0, 0 is written as "ab"; one holding a, b, 0, c is not
        // written by name.
        for (std::size_t i = len; i < n; ++i)
            if (u[i] != 0)
                return false;
        if (!Utf16ToUtf8(std::u16string_view(u).substr(0, len), scratch))
            return false;
        o.Key(f.name);
        o.String(scratch);
        return true;
    }
    case Kind::CText: {
        const std::size_t len = strnlen(p, f.size);
        // strnlen returns the field's size when there is no terminator. As with UTF-16 fields,
        // leftover bytes behind the terminator also rule out the text form.
        if (len == f.size || !AllZero(p + len, f.size - len))
            return false;
        const std::string_view s(p, len);
        if (!ValidUtf8(s))
            return false;
        o.Key(f.name);
        o.String(s);
        return true;
    }
    case Kind::Bytes: o.Key(f.name); o.Base64(p, f.size); return true;
    }
    return false;
}

// Takes the accepted range from T itself, so 300 for an eight-bit field is refused rather than cut
// down. Not for std::uint64_t, whose maximum does not survive the cast to long long; that kind has
// its own case below.
template <typename T>
void StoreInt(char* p, const JsonValue& j, const Where& where)
{
    const T v = static_cast<T>(IntFrom(j, where, static_cast<long long>(std::numeric_limits<T>::min()),
                                       static_cast<long long>(std::numeric_limits<T>::max())));
    std::memcpy(p, &v, sizeof v);
}

// The inverse of FieldOut. The target must already be zeroed or filled from "raw", since the text
// kinds write just their characters and count on the rest of the field being zero.
void FieldFromJson(char* p, const Field& f, const JsonValue& j, const Where& where)
{
    switch (f.kind) {
    case Kind::I8: StoreInt<std::int8_t>(p, j, where); return;
    case Kind::U8: StoreInt<std::uint8_t>(p, j, where); return;
    case Kind::Bool: *p = BoolFrom(j, where) ? 1 : 0; return;
    case Kind::I16: StoreInt<std::int16_t>(p, j, where); return;
    case Kind::U16: StoreInt<std::uint16_t>(p, j, where); return;
    case Kind::I32: StoreInt<std::int32_t>(p, j, where); return;
    case Kind::U32: StoreInt<std::uint32_t>(p, j, where); return;
    case Kind::I64: StoreInt<std::int64_t>(p, j, where); return;
    case Kind::U64: {
        const std::uint64_t v = UIntFrom(j, where);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    case Kind::F64: {
        const double v = RealFrom(j, where);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    case Kind::Guid: {
        const API_Guid g = GuidFrom(j, where);
        std::memcpy(p, &g, sizeof g);
        return;
    }
    case Kind::Coord:
    case Kind::Coord3D: {
        const std::size_t n = f.kind == Kind::Coord ? 2 : 3;
        // The count must match exactly, two or three, so the loop below cannot write past the
        // structure.
        if (!j.IsArray() || j.Size() != n)
            Refuse(where, "expected " + std::to_string(n) + " coordinates");
        std::size_t i = 0;
        for (const JsonValue& c : j) {
            const double v = RealFrom(c, where);
            // Writes the doubles one after another, eight bytes apart, which relies on the
            // coordinates being the structure's leading members in x, y, z order without gaps.
            std::memcpy(p + i++ * 8, &v, 8);
        }
        return;
    }
    case Kind::U16Text: {
        const std::u16string u = Utf8ToUtf16(StringFrom(j, where));
        // The added unit is the terminator. A field of eight bytes takes at most three units: (3 +
        // 1) * 2 = 8.
        if ((u.size() + 1) * 2 > f.size)
            Refuse(where, "text too long for its field");
        // The terminator is not copied; it is the zero that RecordFromJson left there. "raw"
        // leaves it zero as well, because RecordOut clears each field it wrote by name.
        std::memcpy(p, u.data(), u.size() * 2);
        return;
    }
    case Kind::CText: {
        const std::string_view s = StringFrom(j, where);
        if (s.size() + 1 > f.size)
            Refuse(where, "text too long for its field");
        std::memcpy(p, s.data(), s.size());
        return;
    }
    case Kind::Bytes: {
        const std::vector<char> b = FromBase64(StringFrom(j, where), where);
        // A shorter value is refused too, since it would leave part of the field at whatever the
        // record held before.
        if (b.size() != f.size)
            Refuse(where, "expected " + std::to_string(f.size) + " bytes");
        std::memcpy(p, b.data(), b.size());
        return;
    }
    }
}

// Writes the fields of `rec` (size n) as members of the open object, plus "raw".
void RecordOut(JsonOut& o, const void* rec, std::size_t n, const std::vector<Field>& fields)
{
    const char* p = static_cast<const char*>(rec);
    // Kept between calls so that their memory is reused for the next record, and per thread so
    // that two threads may write at the same time.
    thread_local std::vector<char> rest;
    thread_local std::string scratch;
    // Starts as the whole record. Each field written by name is cleared in it, so what remains at
    // the end is exactly what the names did not cover, including unlisted members and padding.
    rest.assign(p, p + n);
    for (const Field& f : fields)
        if (FieldOut(o, p + f.offset, f, scratch))
            std::memset(rest.data() + f.offset, 0, f.size);
    // A record whose bytes were all covered gets no "raw". This is also why callers clear pointers
    // and derived flags in a copy beforehand: left set and unlisted, they would end up here.
    if (!AllZero(rest.data(), n)) {
        o.Key("raw");
        o.Base64(rest.data(), n);
    }
}

// Reads a record written by RecordOut; `extra` names members the caller
// reads itself. Unknown members and fields named twice are refused.
void RecordFromJson(void* rec, std::size_t n, const std::vector<Field>& fields, const JsonValue& in,
                    const Where& where, std::initializer_list<const char*> extra = {})
{
    if (!in.IsObject())
        Refuse(where, "expected an object");
    char* p = static_cast<char*>(rec);
    // A listed field that the document leaves out is not refused: it stays zero or takes its bytes
    // from "raw", which is how a field FieldOut could not write comes back.
    std::memset(p, 0, n);
    JsonValue raw = in;
    // Applied before the loop below, whatever its place in the document, because the copy covers
    // the whole record and would wipe out fields already read.
    if (in.Find("raw", raw)) {
        const Where w(where, "raw");
        const std::vector<char> b = FromBase64(StringFrom(raw, w), w);
        // "raw" spans the whole structure, so a structure whose size has changed makes files with
        // such a block unreadable here.
        if (b.size() != n)
            Refuse(w, "expected " + std::to_string(n) + " bytes");
        std::memcpy(p, b.data(), n);
    }
    // Fields come in the table's order: look at the one after the last first.
    std::bitset<128> seen;  // fields, "raw", then the extra names: the tables stay well below
    std::size_t next = 0;
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string_view key = it.Key();
        std::size_t k = fields.size();
        // Files from RecordOut keep the table's order, so this guess usually hits and saves the
        // search. After a field that was left to "raw" it misses once, the search below finds the
        // place, and next moves on from there.
        if (next < fields.size() && key == fields[next].name) {
            k = next;
        } else {
            for (std::size_t c = 0; c < fields.size(); ++c)
                if (key == fields[c].name) {
                    k = c;
                    break;
                }
        }
        // Slots 0 up to the table's length are the fields, with "raw" right behind them, then the
        // extra names. With ten fields, "raw" is slot 10, "array" 11 and "descs" 12.
        std::size_t slot = k;
        if (k == fields.size() && key != "raw") {
            // The size of the set is no valid slot and so marks a name that is not known; a match
            // among the extra names replaces it.
            slot = seen.size();
            std::size_t e = fields.size() + 1;
            for (const char* name : extra) {
                if (key == name)
                    slot = e;
                ++e;
            }
            if (slot >= seen.size())
                Refuse(where, "unknown field \"" + std::string(key) + "\"");
        }
        if (seen[slot])
            Refuse(where, "field \"" + std::string(key) + "\" appears twice");
        seen[slot] = true;
        // "raw" has been applied already and the extra names belong to the caller, so for these
        // only the double naming is checked.
        if (k < fields.size()) {
            FieldFromJson(p + fields[k].offset, fields[k], it.Value(), Where(where, key));
            next = k + 1;
        }
    }
}
const std::vector<Field>& HeaderFields()
{
    // Built once, on the first call. "header.typeID" has to stay in this list under that name,
    // because ElementsFrom looks it up to choose the rest of the table.
    static const std::vector<Field> f = {
        LP_FIELD(API_Element, header.typeID),  LP_FIELD(API_Element, header.variationID),
        LP_FIELD(API_Element, header.guid),    LP_FIELD(API_Element, header.modiStamp),
        LP_FIELD(API_Element, header.groupGuid), LP_FIELD(API_Element, header.layer),
        LP_FIELD(API_Element, header.floorInd),
    };
    return f;
}

// The counts that ElementsFrom has CheckAndComplete compare with the memo's lists.
#define LP_POLY(part) LP_FIELD(API_Element, part.poly.nCoords), LP_FIELD(API_Element, part.poly.nSubPolys), \
                      LP_FIELD(API_Element, part.poly.nArcs)

// The named fields of one element type, beyond the header. Adding a row keeps older files
// readable, since the missing name takes its value from "raw" or zero. Removing or renaming one
// makes files that contain it be refused.
const std::vector<Field>& PartFields(API_ElemTypeID type)
{
    using E = API_Element;
    // For types without a list of their own. Their header is still written by name and the rest of
    // the record goes into "raw".
    static const std::vector<Field> none;
    static const std::vector<Field> hotspot = {LP_FIELD(E, hotspot.pen), LP_FIELD(E, hotspot.pos),
                                               LP_FIELD(E, hotspot.height)};
    static const std::vector<Field> line = {LP_FIELD(E, line.pen), LP_FIELD(E, line.ltypeInd),
                                            LP_FIELD(E, line.begC), LP_FIELD(E, line.endC)};
    static const std::vector<Field> polyLine = {LP_FIELD(E, polyLine.pen), LP_FIELD(E, polyLine.ltypeInd),
                                                LP_POLY(polyLine)};
    static const std::vector<Field> arc = {LP_FIELD(E, arc.pen),    LP_FIELD(E, arc.ltypeInd),  LP_FIELD(E, arc.origC),
                                           LP_FIELD(E, arc.r),      LP_FIELD(E, arc.ratio),     LP_FIELD(E, arc.angle),
                                           LP_FIELD(E, arc.begAng), LP_FIELD(E, arc.endAng),    LP_FIELD(E, arc.whole),
                                           LP_FIELD(E, arc.reflected)};
    static const std::vector<Field> spline = {LP_FIELD(E, spline.pen), LP_FIELD(E, spline.ltypeInd),
                                              LP_FIELD(E, spline.closed), LP_FIELD(E, spline.autoSmooth)};
    static const std::vector<Field> text = {LP_FIELD(E, text.pen),  LP_FIELD(E, text.font),
                                            LP_FIELD(E, text.size), LP_FIELD(E, text.angle),
                                            LP_FIELD(E, text.loc),  LP_FIELD(E, text.nLine),
                                            LP_FIELD(E, text.nonBreaking)};
    static const std::vector<Field> hatch = {LP_FIELD(E, hatch.contPen),   LP_FIELD(E, hatch.fillPen),
                                             LP_FIELD(E, hatch.fillBGPen), LP_FIELD(E, hatch.fillInd),
                                             LP_FIELD(E, hatch.contLtype), LP_FIELD(E, hatch.setting1),
                                             LP_FIELD(E, hatch.setting2),  LP_POLY(hatch)};
    static const std::vector<Field> slab = {LP_FIELD(E, slab.pen),    LP_FIELD(E, slab.sectPen),
                                            LP_FIELD(E, slab.topMat), LP_FIELD(E, slab.sideMat),
                                            LP_FIELD(E, slab.botMat), LP_FIELD(E, slab.level),
                                            LP_FIELD(E, slab.thickness), LP_POLY(slab)};
    static const std::vector<Field> mesh = {
        LP_FIELD(E, mesh.contPen),        LP_FIELD(E, mesh.levelPen),          LP_FIELD(E, mesh.ltypeInd),
        LP_FIELD(E, mesh.cutFillPen),     LP_FIELD(E, mesh.cutFillBGPen),      LP_FIELD(E, mesh.overrideCutFillPen),
        LP_FIELD(E, mesh.overrideCutFillBGPen), LP_FIELD(E, mesh.cutContPen),  LP_FIELD(E, mesh.topMat),
        LP_FIELD(E, mesh.sideMat),        LP_FIELD(E, mesh.botMat),            LP_FIELD(E, mesh.overrideTopMat),
        LP_FIELD(E, mesh.overrideSideMat), LP_FIELD(E, mesh.overrideBotMat),   LP_FIELD(E, mesh.buildingMat),
        LP_FIELD(E, mesh.fillInd),        LP_FIELD(E, mesh.display1),          LP_FIELD(E, mesh.display2),
        LP_FIELD(E, mesh.flags),          LP_FIELD(E, mesh.levelLineDisplay),  LP_FIELD(E, mesh.skirtMat),
        LP_FIELD(E, mesh.level),          LP_FIELD(E, mesh.skirtLevel),        LP_POLY(mesh),
        LP_FIELD(E, mesh.levelLines.nCoords), LP_FIELD(E, mesh.levelLines.nSubLines)};
    static const std::vector<Field> object = {
        LP_FIELD(E, object.libInd),     LP_FIELD(E, object.pos),          LP_FIELD(E, object.angle),
        LP_FIELD(E, object.level),      LP_FIELD(E, object.xRatio),       LP_FIELD(E, object.yRatio),
        LP_FIELD(E, object.stored1),    LP_FIELD(E, object.stored2),      LP_FIELD(E, object.pen),
        LP_FIELD(E, object.ltypeInd),   LP_FIELD(E, object.mat),          LP_FIELD(E, object.useObjMat),
        LP_FIELD(E, object.useObjPens), LP_FIELD(E, object.useObjLtypes), LP_FIELD(E, object.useObjMaterials),
        LP_FIELD(E, object.reflected),  LP_FIELD(E, object.useObjSectAttrs), LP_FIELD(E, object.options),
        LP_FIELD(E, object.switch1),    LP_FIELD(E, object.setting1),     LP_FIELD(E, object.scale1),
        LP_FIELD(E, object.scale2)};
    static const std::vector<Field> window = {LP_FIELD(E, window.libInd), LP_FIELD(E, window.owner),
                                              LP_FIELD(E, window.pos)};
    static const std::vector<Field> zone = {LP_FIELD(E, zone.libInd), LP_POLY(zone)};
    // Serves several types through the wall's member, so a roof's counts also appear in the file
    // as "wall.poly.nCoords" and are read at the wall's offsets.
    static const std::vector<Field> polyElem = {LP_POLY(wall)};
    // The elevation types share the cut plane's rows and therefore its key names.
    static const std::vector<Field> marker = {LP_FIELD(E, cutPlane.databaseId), LP_POLY(cutPlane)};
    static const std::vector<Field> sectElem = {LP_FIELD(E, sectElem.parentGuid), LP_FIELD(E, sectElem.parentType)};
    static const std::vector<Field> camera = {
        LP_FIELD(E, camera.pos),      LP_FIELD(E, camera.cameraZ),  LP_FIELD(E, camera.target),
        LP_FIELD(E, camera.targetZ),  LP_FIELD(E, camera.distance), LP_FIELD(E, camera.stored0),
        LP_FIELD(E, camera.prevCam),  LP_FIELD(E, camera.nextCam),  LP_FIELD(E, camera.camSetGuid),
        LP_FIELD(E, camera.stored1),  LP_FIELD(E, camera.stored2),  LP_FIELD(E, camera.stored3)};
    static const std::vector<Field> camSet = {LP_FIELD(E, camSet.name), LP_FIELD(E, camSet.stored0),
                                              LP_FIELD(E, camSet.stored1), LP_FIELD(E, camSet.stored2),
                                              LP_FIELD(E, camSet.stored3)};
    switch (type) {
    case API_ElemType_Hotspot: return hotspot;
    case API_ElemType_Line: return line;
    case API_ElemType_PolyLine: return polyLine;
    case API_ElemType_Arc:
    case API_ElemType_Circle: return arc;
    case API_ElemType_Spline: return spline;
    case API_ElemType_Text: return text;
    case API_ElemType_Hatch: return hatch;
    case API_ElemType_Slab: return slab;
    case API_ElemType_Mesh: return mesh;
    case API_ElemType_Object:
    case API_ElemType_Lamp: return object;
    case API_ElemType_Window:
    case API_ElemType_Door: return window;
    case API_ElemType_Zone: return zone;
    case API_ElemType_Wall:
    case API_ElemType_Roof:
    case API_ElemType_Drawing:
    case API_ElemType_Detail:
    case API_ElemType_Worksheet: return polyElem;
    case API_ElemType_CutPlane:
    case API_ElemType_Elevation:
    case API_ElemType_InteriorElevation: return marker;
    case API_ElemType_SectElem: return sectElem;
    case API_ElemType_Camera: return camera;
    case API_ElemType_CamSet: return camSet;
    default: return none;
    }
}

std::vector<Field> ElementFields(API_ElemTypeID type)
{
    // A copy, because the two lists are joined for each call. The header's rows come first, which
    // is also the order in the file.
    std::vector<Field> f = HeaderFields();
    const std::vector<Field>& part = PartFields(type);
    f.insert(f.end(), part.begin(), part.end());
    // header.hasMemo is the host's answer on reading, never stored.
    return f;
}

const std::vector<Field>& AttributeFields(API_AttrTypeID type)
{
    using A = API_Attribute;
// The start each attribute list shares. The type and the index have no row: AttributesFrom sets
// them from the table and the entry's position.
#define LP_AHEAD LP_FIELD(A, header.flags), LP_FIELD(A, header.name)
    static const std::vector<Field> pen = {LP_AHEAD, LP_FIELD(A, pen.rgb.f_red), LP_FIELD(A, pen.rgb.f_green),
                                           LP_FIELD(A, pen.rgb.f_blue), LP_FIELD(A, pen.width)};
    static const std::vector<Field> layer = {LP_AHEAD, LP_FIELD(A, layer.value)};
    static const std::vector<Field> ltype = {LP_AHEAD, LP_FIELD(A, linetype.defineScale), LP_FIELD(A, linetype.period),
                                             LP_FIELD(A, linetype.height), LP_FIELD(A, linetype.type),
                                             LP_FIELD(A, linetype.nItems)};
    static const std::vector<Field> fill = {LP_AHEAD, LP_FIELD(A, filltype.kind), LP_FIELD(A, filltype.bitPat),
                                            LP_FIELD(A, filltype.hatchAngle), LP_FIELD(A, filltype.hatchSpacing)};
    static const std::vector<Field> material = {LP_AHEAD, LP_FIELD(A, material.surfaceRGB.f_red),
                                                LP_FIELD(A, material.surfaceRGB.f_green),
                                                LP_FIELD(A, material.surfaceRGB.f_blue), LP_FIELD(A, material.fillInd)};
    static const std::vector<Field> font = {LP_AHEAD, LP_FIELD(A, font.kind)};
    static const std::vector<Field> bmat = {LP_AHEAD, LP_FIELD(A, buildingMaterial.cutFill),
                                            LP_FIELD(A, buildingMaterial.cutMaterial)};
    // For attribute types without rows of their own: flags and name by key, the remaining bytes
    // through "raw".
    static const std::vector<Field> other = {LP_AHEAD};
#undef LP_AHEAD
    switch (type) {
    case API_AttrType_Pen: return pen;
    case API_AttrType_Layer: return layer;
    case API_AttrType_Linetype: return ltype;
    case API_AttrType_Filltype: return fill;
    case API_AttrType_Material: return material;
    case API_AttrType_Font: return font;
    case API_AttrType_BuildingMaterial: return bmat;
    default: return other;
    }
}

// Writer and reader must choose the same list for a parameter, or the value's key would be unknown
// on reading. An array wins over text, so an array of texts has no value row at all.
const std::vector<Field>& ParamFields(bool text, bool array)
{
    using P = API_AddParType;
#define LP_PHEAD LP_FIELD(P, typeID), LP_FIELD(P, typeMod), LP_FIELD(P, index), LP_FIELD(P, flags), \
                 LP_FIELD(P, name), LP_FIELD(P, uDescname), LP_FIELD(P, dim1), LP_FIELD(P, dim2)
    static const std::vector<Field> real = {LP_PHEAD, LP_FIELD(P, value.real)};
    static const std::vector<Field> str = {LP_PHEAD, LP_FIELD(P, value.uStr)};
    // No value row: an array's data is written separately as "array" by ParamsOut.
    static const std::vector<Field> arr = {LP_PHEAD};
#undef LP_PHEAD
    return array ? arr : text ? str : real;
}


// ---------------------------------------------------------------------------
// Arrays of small structures, each entry a list of its fields

template <typename T, typename F>
void ListOut(JsonOut& o, const char* key, const std::vector<T>& v, F entry)
{
    // Writes the key even for an empty list. Callers that want an empty list left out test for
    // that themselves.
    o.Key(key);
    o.BeginArray();
    for (const T& x : v)
        entry(o, x);
    o.EndArray();
}

template <typename T>
void IntListOut(JsonOut& o, const char* key, const std::vector<T>& v)
{
    ListOut(o, key, v, [](JsonOut& out, T x) {
        // Decided at compile time, so the unsigned branch never passes its value through a signed
        // type.
        if constexpr (std::is_signed_v<T>)
            out.Int(x);
        else
            out.UInt(x);
    });
}

// The entry's values when it is a list of exactly N.
template <std::size_t N>
std::array<JsonValue, N> Tuple(const JsonValue& j, const Where& where, const char* expected)
{
    if (!j.IsArray() || j.Size() != N)
        Refuse(where, expected);
    auto it = j.begin();
    auto next = [&] {
        const JsonValue v = *it;
        ++it;
        return v;
    };
    // Expands to N calls of next() inside braces. Elements of a braced list are evaluated from
    // left to right, so entry 0 is the document's first value; ordinary function arguments would
    // not promise that order.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<JsonValue, N>{((void)I, next())...};
    }(std::make_index_sequence<N>{});
}

template <std::size_t N>
std::array<double, N> Reals(const JsonValue& j, const Where& where)
{
    // One text for each N, built on first use and kept, so reading many coordinates does not build
    // the message for each of them.
    static const std::string expected = "expected a list of " + std::to_string(N) + " numbers";
    if (!j.IsArray() || j.Size() != N)
        Refuse(where, expected);
    std::array<double, N> r{};
    std::size_t i = 0;
    for (const JsonValue& v : j)
        r[i++] = RealFrom(v, where);
    return r;
}

template <typename T, typename F>
void ListFrom(const JsonValue& parent, const char* key, std::vector<T>& out, const Where& where, F f)
{
    // Clearing first means that a missing member gives an empty list, whatever the vector held.
    // This matches MemoOut, which leaves empty lists out.
    out.clear();
    JsonValue list = parent;
    if (!parent.Find(key, list))
        return;
    const Where w(where, key);
    if (!list.IsArray())
        Refuse(w, "expected a list");
    out.reserve(list.Size());
    std::size_t i = 0;
    // f gets a position that lives for the one call, so it must not keep it. An exception leaves
    // the entries read so far in the vector.
    for (const JsonValue& e : list)
        out.push_back(f(e, Where(w, i++)));
}

// The limits come from T and pass through long long, so T may be up to 32 bits unsigned or 64 bits
// signed.
template <typename T>
void IntListFrom(const JsonValue& parent, const char* key, std::vector<T>& out, const Where& where)
{
    ListFrom(parent, key, out, where, [](const JsonValue& j, const Where& w) {
        return static_cast<T>(IntFrom(j, w, static_cast<long long>(std::numeric_limits<T>::min()),
                                      static_cast<long long>(std::numeric_limits<T>::max())));
    });
}

std::int32_t Int32From(const JsonValue& j, const Where& where)
{
    return static_cast<std::int32_t>(IntFrom(j, where, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------
// Memos

void ParamsOut(JsonOut& o, const ParamBlock& block)
{
    o.BeginArray();
    for (const StoredParam& sp : block) {
        o.BeginObject();
        // A copy, so that the pointers can be cleared without touching the caller's block. Left
        // set, they would reach the file through "raw", and the same project would give different
        // bytes from run to run.
        API_AddParType rec = sp.rec;
        // value.array and valueDescs are null in the host's copy; pointers are never written.
        rec.valueDescs = nullptr;
        if (sp.IsArray())
            rec.value.array = nullptr;
        // The record's members go straight into the open object, beside "array" and "descs". That
        // is why the reader has to pass those two names to RecordFromJson as extra ones.
        RecordOut(o, &rec, sizeof rec, ParamFields(rec.typeID == APIParT_CString, sp.IsArray()));
        if (sp.IsArray()) {
            o.Key("array");
            o.Base64(sp.arrayBytes.data(), sp.arrayBytes.size());
        }
        // Decided by the flag and not by the size, so an empty description block comes back as
        // present.
        if (sp.hasDescs) {
            o.Key("descs");
            o.Base64(sp.descBytes.data(), sp.descBytes.size());
        }
        o.EndObject();
    }
    o.EndArray();
}

ParamBlock ParamsFromJson(const JsonValue& a, const Where& where)
{
    if (!a.IsArray())
        Refuse(where, "expected a list");
    ParamBlock block;
    std::size_t i = 0;
    for (const JsonValue& p : a) {
        const Where w(where, i++);
        if (!p.IsObject())
            Refuse(w, "expected an object");
        // These peeks come before the record is read, because the table of fields depends on
        // whether this is an array or a text.
        JsonValue array = p, descs = p, typeID = p;
        const bool isArray = p.Find("array", array);
        // Compares the number's spelling, which works because the writer prints it the same way. A
        // typeID of another kind just gives false here and is refused when the record itself is
        // read.
        const bool isText = p.Find("typeID", typeID) && typeID.IsNumber() && Integral(typeID.Text()) &&
                            typeID.Text() == std::to_string(APIParT_CString);
        StoredParam sp;
        RecordFromJson(&sp.rec, sizeof sp.rec, ParamFields(isText, isArray), p, w, {"array", "descs"});
        // IsArray answers from the record just read, while isArray says whether the data was
        // there. If they disagree, an array would be without its values or a single value would
        // have array data attached.
        if (sp.IsArray() != isArray)
            Refuse(w, "array data does not match the dimensions");
        if (isArray)
            sp.arrayBytes = FromBase64(StringFrom(array, Where(w, "array")), Where(w, "array"));
        if (p.Find("descs", descs)) {
            sp.hasDescs = true;
            sp.descBytes = FromBase64(StringFrom(descs, Where(w, "descs")), Where(w, "descs"));
        }
        // "raw" may have brought bytes for these members. A pointer out of a file means nothing in
        // this process, so they are cleared whatever was read.
        sp.rec.valueDescs = nullptr;
        if (isArray)
            sp.rec.value.array = nullptr;
        block.push_back(std::move(sp));
    }
    return block;
}

void MemoOut(JsonOut& o, const MemoData& m)
{
    // Empty lists are left out, which keeps a plain element's memo down to an empty object. Text
    // and parameters go by their flags instead, since an empty text differs from none.
    o.BeginObject();
    if (!m.coords.empty())
        ListOut(o, "coords", m.coords, [](JsonOut& out, const API_Coord& c) {
            out.BeginArray();
            RealOut(out, c.x);
            RealOut(out, c.y);
            out.EndArray();
        });
    if (!m.pends.empty()) IntListOut(o, "pends", m.pends);
    if (!m.parcs.empty())
        ListOut(o, "parcs", m.parcs, [](JsonOut& out, const API_PolyArc& a) {
            out.BeginArray();
            out.Int(a.begIndex);
            out.Int(a.endIndex);
            RealOut(out, a.arcAngle);
            out.EndArray();
        });
    if (!m.vertexIDs.empty()) IntListOut(o, "vertexIDs", m.vertexIDs);
    if (!m.edgeIDs.empty()) IntListOut(o, "edgeIDs", m.edgeIDs);
    if (!m.contourIDs.empty()) IntListOut(o, "contourIDs", m.contourIDs);
    if (!m.edgeSides.empty())
        ListOut(o, "edgeSides", m.edgeSides, [](JsonOut& out, const API_EdgeSide& e) {
            out.BeginArray();
            RealOut(out, e.angle);
            out.Int(e.kind);
            // Reserved members are written too, so the entry comes back with the same values.
            out.Int(e.reserved);
            out.EndArray();
        });
    if (!m.edgeAttrs.empty())
        ListOut(o, "edgeAttrs", m.edgeAttrs, [](JsonOut& out, const API_EdgeAttr& e) {
            out.BeginArray();
            out.Int(e.pen);
            out.Int(e.flags);
            out.EndArray();
        });
    if (!m.meshPolyZ.empty()) ListOut(o, "meshPolyZ", m.meshPolyZ, [](JsonOut& out, double z) { RealOut(out, z); });
    if (!m.meshLevelCoords.empty())
        ListOut(o, "meshLevelCoords", m.meshLevelCoords.Get(), [](JsonOut& out, const API_MeshLevelCoord& c) {
            out.BeginArray();
            RealOut(out, c.c.x);
            RealOut(out, c.c.y);
            RealOut(out, c.c.z);
            out.Int(c.vertexID);
            out.Int(c.reserved);
            out.EndArray();
        });
    if (!m.meshLevelEnds.empty()) IntListOut(o, "meshLevelEnds", m.meshLevelEnds.Get());
    if (!m.bezierDirs.empty())
        ListOut(o, "bezierDirs", m.bezierDirs, [](JsonOut& out, const API_SplineDir& d) {
            out.BeginArray();
            RealOut(out, d.lenPrev);
            RealOut(out, d.lenNext);
            RealOut(out, d.dirAng);
            out.EndArray();
        });
    // A text that is present but empty is written as "", and the reader sets hasText again from
    // the key alone.
    if (m.hasText) {
        o.Key("text");
        BytesTextOut(o, m.textContent);
    }
    if (!m.textLineStarts.empty()) IntListOut(o, "textLineStarts", m.textLineStarts);
    if (m.hasParams) {
        o.Key("params");
        ParamsOut(o, m.params);
    }
    if (!m.infoString.empty()) {
        o.Key("infoString");
        U16Out(o, m.infoString);
    }
    o.EndObject();
}

MemoData MemoFromJson(const JsonValue& j, const Where& where)
{
    // This list has to name each key MemoOut can write. A list added there and forgotten here
    // makes the reader refuse the host's own files.
    OnlyKeys(j,
             {"coords", "pends", "parcs", "vertexIDs", "edgeIDs", "contourIDs", "edgeSides", "edgeAttrs", "meshPolyZ",
              "meshLevelCoords", "meshLevelEnds", "bezierDirs", "text", "textLineStarts", "params", "infoString"},
             where);
    MemoData m;
    ListFrom(j, "coords", m.coords, where, [](const JsonValue& e, const Where& w) {
        const auto r = Reals<2>(e, w);
        return API_Coord{r[0], r[1]};
    });
    IntListFrom(j, "pends", m.pends, where);
    ListFrom(j, "parcs", m.parcs, where, [](const JsonValue& e, const Where& w) {
        // The order of the three values is fixed by MemoOut; they have no names in the file, so a
        // swap of the two indexes would go unnoticed.
        const auto t = Tuple<3>(e, w, "expected [begin, end, angle]");
        return API_PolyArc{Int32From(t[0], w), Int32From(t[1], w), RealFrom(t[2], w)};
    });
    IntListFrom(j, "vertexIDs", m.vertexIDs, where);
    IntListFrom(j, "edgeIDs", m.edgeIDs, where);
    IntListFrom(j, "contourIDs", m.contourIDs, where);
    ListFrom(j, "edgeSides", m.edgeSides, where, [](const JsonValue& e, const Where& w) {
        const auto t = Tuple<3>(e, w, "expected [angle, kind, reserved]");
        return API_EdgeSide{RealFrom(t[0], w), Int32From(t[1], w), Int32From(t[2], w)};
    });
    ListFrom(j, "edgeAttrs", m.edgeAttrs, where, [](const JsonValue& e, const Where& w) {
        const auto t = Tuple<2>(e, w, "expected [pen, flags]");
        return API_EdgeAttr{Int32From(t[0], w), Int32From(t[1], w)};
    });
    ListFrom(j, "meshPolyZ", m.meshPolyZ, where, [](const JsonValue& e, const Where& w) { return RealFrom(e, w); });
    ListFrom(j, "meshLevelCoords", m.meshLevelCoords.Edit(), where, [](const JsonValue& e, const Where& w) {
        const auto t = Tuple<5>(e, w, "expected [x, y, z, vertex id, reserved]");
        API_MeshLevelCoord c{};
        c.c = {RealFrom(t[0], w), RealFrom(t[1], w), RealFrom(t[2], w)};
        c.vertexID = Int32From(t[3], w);
        c.reserved = Int32From(t[4], w);
        return c;
    });
    IntListFrom(j, "meshLevelEnds", m.meshLevelEnds.Edit(), where);
    ListFrom(j, "bezierDirs", m.bezierDirs, where, [](const JsonValue& e, const Where& w) {
        const auto r = Reals<3>(e, w);
        return API_SplineDir{r[0], r[1], r[2]};
    });
    // Reused for each of the lookups below; its value counts only after a Find that returned true.
    JsonValue v = j;
    if (j.Find("text", v)) {
        m.hasText = true;
        m.textContent = BytesTextFromJson(v, Where(where, "text"));
    }
    IntListFrom(j, "textLineStarts", m.textLineStarts, where);
    if (j.Find("params", v)) {
        m.hasParams = true;
        m.params = ParamsFromJson(v, Where(where, "params"));
    }
    if (j.Find("infoString", v))
        m.infoString = U16FromJson(v, Where(where, "infoString"));
    return m;
}

// ---------------------------------------------------------------------------
// Databases

void DbOut(JsonOut& o, const DbKey& k)
{
    o.BeginObject();
    o.Key("kind");
    o.Int(static_cast<int>(k.kind));
    o.Key("id");
    GuidOut(o, k.id);
    o.EndObject();
}

DbKey DbFromJson(const JsonValue& j, const Where& where)
{
    OnlyKeys(j, {"kind", "id"}, where);
    DbKey k;
    // Checks the range of the kind alone. Whether such a database exists is asked by callers
    // through DatabaseExists, once the project's list has been read.
    k.kind = static_cast<API_WindowTypeID>(IntFrom(Member(j, "kind", where), Where(where, "kind"), 1, 64));
    k.id = GuidFrom(Member(j, "id", where), Where(where, "id"));
    return k;
}

// Library folders under the host home are written relative to it, so the
// same session gives the same bytes in any home.
std::string LibraryPathText(const fs::path& p)
{
    // Both paths are compared as text after removing "." and "..", without looking at the disk, so
    // a folder that does not exist at the moment is written the same way.
    const fs::path home = fs::path(HostHome::Path()).lexically_normal();
    const fs::path rel = p.lexically_normal().lexically_relative(home);
    // An empty result means there is no relative path, and a leading ".." means the folder lies
    // outside. With the home /h/host, /h/host/lib/a becomes "home:lib/a", while /h/other stays as
    // it is.
    if (!rel.empty() && *rel.begin() != "..")
        return "home:" + rel.generic_string();
    return p.generic_string();
}

fs::path LibraryPathFrom(std::string_view s)
{
    // rfind from position 0 tests for the prefix; the 5 is the length of "home:". Other texts are
    // taken as the full paths LibraryPathText left alone.
    if (s.rfind("home:", 0) == 0)
        return fs::path(HostHome::Path()) / s.substr(5);
    return fs::path(s);
}

// ---------------------------------------------------------------------------
// The document, written

void ElementOut(JsonOut& o, std::uint64_t order, const ElementRec& rec)
{
    o.BeginObject();
    o.Key("order");
    o.UInt(order);
    o.Key("unId");
    o.UInt(rec.unId);
    o.Key("database");
    DbOut(o, rec.db);
    API_Element elem = ElemOf(rec);
    // The flag has no row in the table, so left set it would bring a "raw" block into each record
    // that has a memo.
    elem.header.hasMemo = false;
    o.Key("record");
    o.BeginObject();
    RecordOut(o, &elem, sizeof elem, ElementFields(elem.header.typeID));
    o.EndObject();
    o.Key("memo");
    MemoOut(o, rec.memo);
    // Written only when present; the reader takes the missing member as no user data.
    if (rec.userData) {
        const UserDataRec& u = *rec.userData;
        o.Key("userData");
        o.BeginObject();
        o.Key("version");
        o.Int(u.Version());
        o.Key("platformSign");
        o.Int(u.PlatformSign());
        o.Key("flags");
        o.Int(u.Flags());
        o.Key("data");
        o.Base64(u.Bytes().data(), u.Size());
        o.EndObject();
    }
    o.EndObject();
}

void AttributesOut(JsonOut& o, const Project& p)
{
    o.Key("attributes");
    o.BeginArray();
    for (const auto& [type, table] : p.attributes.tables) {
        o.BeginObject();
        o.Key("type");
        o.Int(type);
        o.Key("entries");
        o.BeginArray();
        // Deleted entries are written too. The reader numbers entries by position, so leaving one
        // out would shift the index of each one after it and redirect the elements that use them.
        for (const AttrRec& a : table) {
            o.BeginObject();
            // A copy, whose cleared members stay out of "raw" as well, since they have no rows in
            // AttributeFields.
            API_Attribute rec = a.attr;
            rec.header.uniStringNamePtr = nullptr;  // a pointer is never written
            rec.header.typeID = API_AttrType_None;  // the table says it
            rec.header.index = 0;                   // the position says it
            o.Key("name");
            U16Out(o, a.name);
            if (a.deleted) {
                o.Key("deleted");
                o.Bool(true);
            }
            o.Key("record");
            o.BeginObject();
            RecordOut(o, &rec, sizeof rec, AttributeFields(static_cast<API_AttrTypeID>(type)));
            o.EndObject();
            if (!a.dashItems.empty())
                ListOut(o, "dashItems", a.dashItems, [](JsonOut& out, const API_DashItems& d) {
                    out.BeginArray();
                    RealOut(out, d.dash);
                    RealOut(out, d.gap);
                    out.EndArray();
                });
            if (!a.lineItems.empty()) {
                o.Key("lineItems");
                // The items go out as the structures' own bytes, so the file depends on their
                // layout; the reader at least checks that the length is a whole number of them.
                o.Base64(a.lineItems.data(), a.lineItems.size() * sizeof(API_LineItems));
            }
            // The flag, not the size, decides, so an extension of zero bytes is kept apart from
            // having none.
            if (a.hasProfileExtension) {
                o.Key("profileExtension");
                o.Base64(a.profileExtension.data(), a.profileExtension.size());
            }
            o.EndObject();
        }
        o.EndArray();
        o.EndObject();
    }
    o.EndArray();
}

void LinksOut(JsonOut& o, const Project& p)
{
    // A set, so an operator that several targets name is listed once, and the list comes out
    // sorted, the same for the same project.
    std::set<GS::Guid> deadOperators;
    o.Key("links");
    o.BeginArray();
    for (const SolidLink& l : p.links.All()) {
        // An operator that can no longer be found among the elements counts as deleted. LinksFrom
        // refuses a link whose operator is neither alive nor in this list.
        if (p.Find(l.op) == nullptr)
            deadOperators.insert(ToGS(l.op));
        o.BeginObject();
        o.Key("target");
        GuidOut(o, l.target);
        o.Key("operator");
        GuidOut(o, l.op);
        o.Key("operation");
        o.Int(static_cast<std::int32_t>(l.operation));
        o.Key("flags");
        o.UInt(l.flags);
        o.Key("time");
        o.Int(l.time);
        o.Key("subTime");
        o.UInt(l.subTime);
        o.EndObject();
    }
    o.EndArray();
    // Deleted operators stay listed by their targets' links; naming them lets
    // the reader tell a dead operator from a dangling reference.
    o.Key("deadOperators");
    o.BeginArray();
    for (const GS::Guid& g : deadOperators)
        GuidOut(o, ToAPI(g));
    o.EndArray();
}

void ProjectOut(JsonOut& o, const Project& p)
{
    // The one writer behind both WriteProjectText and WriteProjectFile. Each top-level key written
    // here is required by the reader, so a new one has to be added to ProjectFromJson too, at
    // least to its list of known names.
    o.BeginObject();
    o.Key("format");
    o.String(kFormatName);
    o.Key("version");
    o.Int(kProjectFileVersion);
    o.Key("untitled");
    o.Bool(p.untitled);

    o.Key("stories");
    o.BeginArray();
    for (const Story& s : p.stories) {
        o.BeginObject();
        o.Key("index");
        o.Int(s.index);
        o.Key("level");
        RealOut(o, s.level);
        o.Key("name");
        U16Out(o, s.name);
        o.EndObject();
    }
    o.EndArray();
    o.Key("currentStory");
    o.Int(p.currentStory);

    o.Key("window");
    o.BeginObject();
    // DatabasesFrom has to give the same two rows; a row missing there would make the key unknown
    // on reading.
    RecordOut(o, &p.window, sizeof p.window, {LP_FIELD(API_WindowInfo, typeID), LP_FIELD(API_WindowInfo, databaseUnId)});
    o.EndObject();
    o.Key("currentDatabase");
    DbOut(o, p.currentDb);

    o.Key("databases");
    o.BeginArray();
    for (const Database& d : p.databases) {
        o.BeginObject();
        o.Key("database");
        DbOut(o, d.key);
        o.Key("name");
        U16Out(o, d.name);
        o.Key("ref");
        U16Out(o, d.ref);
        o.Key("marker");
        GuidOut(o, d.marker);
        o.EndObject();
    }
    o.EndArray();

    AttributesOut(o, p);

    o.Key("elements");
    o.BeginArray();
    // ElementsFrom demands strictly rising orders, so the container has to hand out its elements
    // in that order.
    for (const auto& [order, rec] : p.elements)
        ElementOut(o, order, rec);
    o.EndArray();

    LinksOut(o, p);

    o.Key("moduleData");
    o.BeginArray();
    for (const auto& [name, md] : p.moduleData) {
        o.BeginObject();
        o.Key("name");
        U16Out(o, name);
        o.Key("version");
        o.Int(md.version);
        o.Key("platformSign");
        o.UInt(md.platformSign);
        o.Key("data");
        o.Base64(md.bytes.data(), md.bytes.size());
        o.EndObject();
    }
    o.EndArray();

    o.Key("libraries");
    o.BeginArray();
    // Taken from the host's active folders rather than from the project passed in, so the text
    // depends on the host's state when it is written.
    for (const fs::path& f : HostLibrary::ActiveFolders())
        o.String(LibraryPathText(f));
    o.EndArray();

    o.Key("defaults");
    o.BeginArray();
    for (const auto& [key, d] : p.defaults) {
        API_Element elem = d.elem;
        elem.header.hasMemo = false;
        o.BeginObject();
        o.Key("type");
        o.Int(key.first);
        o.Key("variation");
        o.Int(key.second);
        o.Key("record");
        o.BeginObject();
        // The table follows the key's type, not the one inside the record, because DefaultsFrom
        // chooses by the "type" member before it reads the record.
        RecordOut(o, &elem, sizeof elem, ElementFields(static_cast<API_ElemTypeID>(key.first)));
        o.EndObject();
        o.Key("memo");
        MemoOut(o, d.memo);
        o.EndObject();
    }
    o.EndArray();
    o.Key("toolbox");
    o.BeginObject();
    RecordOut(o, &p.toolbox, sizeof p.toolbox, {LP_FIELD(API_ToolBoxItem, typeID), LP_FIELD(API_ToolBoxItem, variationID)});
    o.EndObject();

    o.Key("counters");
    o.BeginObject();
    o.Key("nextOrder");
    // The counters are stored, not worked out from the elements, so numbers that deleted elements
    // had used are not given out again after loading.
    o.UInt(p.nextOrder);
    o.Key("stamp");
    o.UInt(p.stampCounter);
    o.Key("lastUnIds");
    o.BeginArray();
    for (const auto& [db, id] : p.lastUnId) {
        o.BeginObject();
        o.Key("database");
        DbOut(o, db);
        o.Key("last");
        o.UInt(id);
        o.EndObject();
    }
    o.EndArray();
    o.EndObject();
    o.Key("zoom");
    o.BeginArray();
    // The four values have no names in the file: ProjectFromJson takes them by position as xMin,
    // yMin, xMax, yMax.
    RealOut(o, p.zoomBox.xMin);
    RealOut(o, p.zoomBox.yMin);
    RealOut(o, p.zoomBox.xMax);
    RealOut(o, p.zoomBox.yMax);
    o.EndArray();
    o.Key("currentEngine");
    o.Int(p.currentEngine);
    o.EndObject();
}

// ---------------------------------------------------------------------------
// The document, read

void StoriesFrom(const JsonValue& doc, Project& p, const Where& root)
{
    const JsonValue stories = ArrayAt(doc, "stories", root);
    if (stories.Size() == 0)
        Refuse("stories", "a project has at least one story");
    std::size_t i = 0;
    for (const JsonValue& st : stories) {
        const Where w("stories", i++);
        OnlyKeys(st, {"index", "level", "name"}, w);
        Story s;
        s.index = static_cast<std::int16_t>(IntFrom(Member(st, "index", w), Where(w, "index"), INT16_MIN, INT16_MAX));
        s.level = RealFrom(Member(st, "level", w), Where(w, "level"));
        s.name = U16FromJson(Member(st, "name", w), Where(w, "name"));
        // Asked before the story is added, so the search sees just the earlier ones and cannot
        // find the story itself.
        if (p.FindStory(s.index) != nullptr)
            Refuse(Where(w, "index"), "story " + std::to_string(s.index) + " appears twice");
        p.stories.push_back(std::move(s));
    }
    p.currentStory =
        static_cast<std::int16_t>(IntFrom(Member(doc, "currentStory", root), "currentStory", INT16_MIN, INT16_MAX));
    // Possible only after the loop, when the whole list of stories is known.
    if (p.FindStory(p.currentStory) == nullptr)
        Refuse("currentStory", "no such story");
}

void DatabasesFrom(const JsonValue& doc, Project& p, const Where& root)
{
    std::size_t i = 0;
    for (const JsonValue& db : ArrayAt(doc, "databases", root)) {
        const Where w("databases", i++);
        OnlyKeys(db, {"database", "name", "ref", "marker"}, w);
        Database d;
        d.key = DbFromJson(Member(db, "database", w), Where(w, "database"));
        d.name = U16FromJson(Member(db, "name", w), Where(w, "name"));
        d.ref = U16FromJson(Member(db, "ref", w), Where(w, "ref"));
        d.marker = GuidFrom(Member(db, "marker", w), Where(w, "marker"));
        // The floor plan and the 3D window have no entry in this list, and an entry needs an id of
        // its own.
        if (d.key.kind == API_WindowType_FloorPlan || d.key.kind == API_WindowType_3D || d.key.id == APINULLGuid)
            Refuse(Where(w, "database"), "not a drawing database");
        if (p.FindDatabase(d.key) != nullptr)
            Refuse(Where(w, "database"), "database appears twice");
        p.databases.push_back(std::move(d));
    }
    // The window and the current database are read after the list, because both are checked
    // against the databases just added.
    RecordFromJson(&p.window, sizeof p.window,
                   {LP_FIELD(API_WindowInfo, typeID), LP_FIELD(API_WindowInfo, databaseUnId)},
                   Member(doc, "window", root), "window");
    if (!p.DatabaseExists(DbKey{p.window.typeID, p.window.databaseUnId}))
        Refuse("window", "no such window");
    p.currentDb = DbFromJson(Member(doc, "currentDatabase", root), "currentDatabase");
    if (!p.DatabaseExists(p.currentDb))
        Refuse("currentDatabase", "no such database");
}

void AttributesFrom(const JsonValue& doc, Project& p, const Where& root)
{
    std::size_t t = 0;
    for (const JsonValue& at : ArrayAt(doc, "attributes", root)) {
        const Where w("attributes", t++);
        OnlyKeys(at, {"type", "entries"}, w);
        const auto type = static_cast<std::int32_t>(IntFrom(Member(at, "type", w), Where(w, "type"), 1, 11));
        // Tested before the next statement, whose operator[] creates the table and would make the
        // type look known already.
        if (p.attributes.tables.count(type) != 0)
            Refuse(Where(w, "type"), "attribute type appears twice");
        std::vector<AttrRec>& table = p.attributes.tables[type];
        const Where wEntries(w, "entries");
        std::size_t i = 0;
        for (const JsonValue& e : ArrayAt(at, "entries", w)) {
            const Where we(wEntries, i);
            OnlyKeys(e, {"name", "deleted", "record", "dashItems", "lineItems", "profileExtension"}, we);
            AttrRec a;
            a.name = U16FromJson(Member(e, "name", we), Where(we, "name"));
            JsonValue v = e;
            a.deleted = e.Find("deleted", v) && BoolFrom(v, Where(we, "deleted"));
            RecordFromJson(&a.attr, sizeof a.attr, AttributeFields(static_cast<API_AttrTypeID>(type)),
                           Member(e, "record", we), Where(we, "record"));
            // The header members AttributesOut cleared are set again here, after the record is
            // read, so that nothing from "raw" can stand in them.
            a.attr.header.uniStringNamePtr = nullptr;
            a.attr.header.typeID = static_cast<API_AttrTypeID>(type);
            // Indexes start at 1: the entry at position 0 gets index 1. Deleted entries take a
            // number like the others.
            a.attr.header.index = static_cast<API_AttributeIndex>(i + 1);
            ListFrom(e, "dashItems", a.dashItems, we, [](const JsonValue& d, const Where& wd) {
                const auto r = Reals<2>(d, wd);
                return API_DashItems{r[0], r[1]};
            });
            if (e.Find("lineItems", v)) {
                const Where wl(we, "lineItems");
                const std::vector<char> b = FromBase64(StringFrom(v, wl), wl);
                // The copy below moves b.size() bytes into a vector sized by whole items, so a
                // remainder would run past its end.
                if (b.size() % sizeof(API_LineItems) != 0)
                    Refuse(wl, "not a whole number of line items");
                a.lineItems.resize(b.size() / sizeof(API_LineItems));
                std::memcpy(a.lineItems.data(), b.data(), b.size());
            }
            if (e.Find("profileExtension", v)) {
                const Where wp(we, "profileExtension");
                a.hasProfileExtension = true;
                a.profileExtension = FromBase64(StringFrom(v, wp), wp);
            }
            table.push_back(std::move(a));
            ++i;
        }
    }
    // Checked once all the tables are read, since the attribute types may come in a different
    // order. A project without layer 1 is refused even if no element names it.
    if (!p.attributes.LayerExists(1))
        Refuse("attributes", "the project has no layer 1");
}

std::optional<UserDataRec> UserDataFrom(const JsonValue& u, const Where& wu)
{
    OnlyKeys(u, {"version", "platformSign", "flags", "data"}, wu);
    const auto version =
        static_cast<std::int16_t>(IntFrom(Member(u, "version", wu), Where(wu, "version"), INT16_MIN, INT16_MAX));
    const auto platformSign = static_cast<std::int16_t>(
        IntFrom(Member(u, "platformSign", wu), Where(wu, "platformSign"), INT16_MIN, INT16_MAX));
    const auto flags = Int32From(Member(u, "flags", wu), Where(wu, "flags"));
    const Where wd(wu, "data");
    const std::string_view data = StringFrom(Member(u, "data", wu), wd);
    // Refuses an oversized text before memory is spent on decoding it. The estimate counts padding
    // as data, up to two bytes too many: "TQ==" counts as 3 and decodes to 1. Hence the + 2 here
    // and the exact test afterwards.
    if (data.size() / 4 * 3 > kMaxUserDataBytes + 2)
        Refuse(wd, "user data over 1 MB");
    const std::vector<char> bytes = FromBase64(data, wd);
    if (bytes.size() > kMaxUserDataBytes)
        Refuse(wd, "user data over 1 MB");
    return std::optional<UserDataRec>(std::in_place, version, platformSign, flags, bytes);
}

// Returns the last element's order.
std::uint64_t ElementsFrom(const JsonValue& doc, Project& p, const Where& root)
{
    // Starting at 0 means that an order of 0 is refused for the first element, so valid orders
    // begin at 1.
    std::uint64_t lastOrder = 0;
    std::set<std::pair<DbKey, std::uint32_t>> unIds;
    std::size_t i = 0;
    for (const JsonValue& e : ArrayAt(doc, "elements", root)) {
        const Where w("elements", i++);
        OnlyKeys(e, {"order", "unId", "database", "record", "memo", "userData"}, w);
        ElementRec rec;
        rec.order = UIntFrom(Member(e, "order", w), Where(w, "order"));
        if (rec.order <= lastOrder)
            Refuse(Where(w, "order"), "elements are not in creation order");
        lastOrder = rec.order;
        rec.unId = static_cast<std::uint32_t>(IntFrom(Member(e, "unId", w), Where(w, "unId"), 0, UINT32_MAX));
        rec.db = DbFromJson(Member(e, "database", w), Where(w, "database"));
        // An element may not live in the 3D window's database, even though DatabaseExists may know
        // it.
        if (!p.DatabaseExists(rec.db) || rec.db.kind == API_WindowType_3D)
            Refuse(Where(w, "database"), "no such database");
        const Where wr(w, "record");
        const JsonValue r = Member(e, "record", w);
        JsonValue typeID = r;
        // The type is fetched ahead of the record because it selects the table with which the
        // record is read.
        if (!r.IsObject() || !r.Find("header.typeID", typeID))
            Refuse(wr, "missing \"header.typeID\"");
        const auto type = static_cast<API_ElemTypeID>(IntFrom(typeID, Where(wr, "header.typeID"), INT32_MIN, INT32_MAX));
        if (!Supported(type))
            Refuse(Where(wr, "header.typeID"), "element type " + std::to_string(type) + " is not supported");
        RecordFromJson(&rec.elem, sizeof rec.elem, ElementFields(type), r, wr);
        // Cleared in case "raw" carried it; the flag is not part of the stored form.
        rec.elem.header.hasMemo = false;
        const API_Guid guid = rec.elem.header.guid;
        if (guid == APINULLGuid)
            Refuse(Where(wr, "header.guid"), "the null GUID");
        if (p.byGuid.count(ToGS(guid)) != 0)
            Refuse(Where(wr, "header.guid"), "duplicate GUID " + GuidText(guid));
        // This check and the story check after it look into what AttributesFrom and StoriesFrom
        // have filled, so both must have run before.
        if (!p.attributes.LayerExists(rec.elem.header.layer))
            Refuse(Where(wr, "header.layer"), "no such layer");
        if (p.FindStory(rec.elem.header.floorInd) == nullptr)
            Refuse(Where(wr, "header.floorInd"), "no such story");
        // An id of 0 is exempt and may repeat. Others must be unique within their database, while
        // two databases may use the same number.
        if (rec.unId != 0 && !unIds.insert({rec.db, rec.unId}).second)
            Refuse(Where(w, "unId"), "unique id appears twice in its database");
        rec.memo = MemoFromJson(Member(e, "memo", w), Where(w, "memo"));
        // The counts of the record must fit its memo: check a copy, keep the stored form.
        API_Element probe = ElemOf(rec);
        // Limited to elements whose record holds counts that a memo has to satisfy; others skip
        // the cost of copying the memo.
        if (PolyOf(probe) != nullptr || type == API_ElemType_Mesh || type == API_ElemType_Text ||
            type == API_ElemType_Spline) {
            // A copy, because CheckAndComplete may fill in what is missing, and the element should
            // keep the memo as it was stored.
            MemoData probeMemo = rec.memo;
            if (CheckAndComplete(probe, probeMemo) != NoError)
                Refuse(Where(w, "memo"), "the memo does not match the record's counts");
        }
        JsonValue u = e;
        if (e.Find("userData", u))
            rec.userData = UserDataFrom(u, Where(w, "userData"));
        // Taken now because rec is moved from below, and the indexes still need its order and type
        // afterwards.
        const std::uint64_t order = rec.order;
        const std::int32_t typeOf = rec.elem.header.typeID;
        SetSpan(rec);
        // byGuid and byType keep this pointer. It stays valid only while elements leaves its
        // entries in place, during later insertions and also when ReadProjectText moves the whole
        // project into its result.
        ElementRec* placed = &p.elements.Put(order, std::move(rec));
        p.byGuid.Put(ToGS(guid), placed);
        p.byType[typeOf].Add(order, placed);
    }
    // links between the elements: markers open their databases, section elements name model elements
    for (const Database& d : p.databases)
        if (d.marker != APINULLGuid && p.Find(d.marker) == nullptr)
            Refuse("databases", "marker " + GuidText(d.marker) + " is not an element");
    // CountersFrom needs this to check nextOrder; it is 0 for a project without elements.
    return lastOrder;
}

void LinksFrom(const JsonValue& doc, Project& p, const Where& root)
{
    std::set<GS::Guid> dead;
    std::size_t i = 0;
    // Read before the links, which may name these operators. The document's own order does not
    // matter, since members are looked up by key.
    for (const JsonValue& d : ArrayAt(doc, "deadOperators", root)) {
        const Where w("deadOperators", i++);
        const API_Guid g = GuidFrom(d, w);
        if (p.Find(g) != nullptr)
            Refuse(w, "a live element");
        dead.insert(ToGS(g));
        // Brings the deleted operators back into the project's record of deleted GUIDs; without it
        // they would look like GUIDs that had never existed.
        p.deletedGuids.insert(ToGS(g));
    }
    std::vector<SolidLink> all;
    // Target first, operator second: A cut by B and B cut by A are two different links, and only a
    // repeat in the same direction is refused.
    std::set<std::pair<GS::Guid, GS::Guid>> pairs;
    i = 0;
    for (const JsonValue& l : ArrayAt(doc, "links", root)) {
        const Where w("links", i++);
        OnlyKeys(l, {"target", "operator", "operation", "flags", "time", "subTime"}, w);
        SolidLink s;
        s.target = GuidFrom(Member(l, "target", w), Where(w, "target"));
        s.op = GuidFrom(Member(l, "operator", w), Where(w, "operator"));
        const auto op = Int32From(Member(l, "operation", w), Where(w, "operation"));
        if (op != APISolid_Subtract && op != APISolid_Add && op != APISolid_SubtractDown)
            Refuse(Where(w, "operation"), "not a solid operation");
        s.operation = static_cast<API_SolidOperationID>(op);
        s.flags = static_cast<std::uint32_t>(IntFrom(Member(l, "flags", w), Where(w, "flags"), 0, UINT32_MAX));
        s.time = static_cast<GSTime>(IntFrom(Member(l, "time", w), Where(w, "time"), INT32_MIN, INT32_MAX));
        s.subTime = static_cast<std::uint32_t>(IntFrom(Member(l, "subTime", w), Where(w, "subTime"), 0, UINT32_MAX));
        if (p.Find(s.target) == nullptr)
            Refuse(Where(w, "target"), "dangling link: no element " + GuidText(s.target));
        // A target must be alive, but an operator may be gone if the list above names it.
        if (p.Find(s.op) == nullptr && dead.count(ToGS(s.op)) == 0)
            Refuse(Where(w, "operator"), "dangling link: no element " + GuidText(s.op));
        if (!pairs.insert({ToGS(s.target), ToGS(s.op)}).second)
            Refuse(w, "the pair is linked twice");
        all.push_back(s);
    }
    // Handed over in one go, after each link has been checked, in the order of the document.
    p.links.SetAll(std::move(all));
}

void ModulesFrom(const JsonValue& doc, Project& p, const Where& root)
{
    std::size_t i = 0;
    for (const JsonValue& m : ArrayAt(doc, "moduleData", root)) {
        const Where w("moduleData", i++);
        OnlyKeys(m, {"name", "version", "platformSign", "data"}, w);
        ModuleData md;
        const std::u16string name = U16FromJson(Member(m, "name", w), Where(w, "name"));
        md.version = Int32From(Member(m, "version", w), Where(w, "version"));
        md.platformSign =
            static_cast<std::uint16_t>(IntFrom(Member(m, "platformSign", w), Where(w, "platformSign"), 0, 65535));
        md.bytes = FromBase64(StringFrom(Member(m, "data", w), Where(w, "data")), Where(w, "data"));
        // emplace leaves an existing entry alone and reports it, so a repeated name is refused
        // instead of replacing the earlier data.
        if (!p.moduleData.emplace(name, std::move(md)).second)
            Refuse(Where(w, "name"), "module data appears twice");
    }
}

void DefaultsFrom(const JsonValue& doc, Project& p, const Where& root)
{
    std::size_t i = 0;
    for (const JsonValue& d : ArrayAt(doc, "defaults", root)) {
        const Where w("defaults", i++);
        OnlyKeys(d, {"type", "variation", "record", "memo"}, w);
        // The type sits outside the record here, so the table is known without looking into the
        // record first, unlike in ElementsFrom.
        const auto type = static_cast<std::int32_t>(IntFrom(Member(d, "type", w), Where(w, "type"), 1, API_ElemType_Last));
        const auto var = Int32From(Member(d, "variation", w), Where(w, "variation"));
        Defaults def;
        RecordFromJson(&def.elem, sizeof def.elem, ElementFields(static_cast<API_ElemTypeID>(type)),
                       Member(d, "record", w), Where(w, "record"));
        def.memo = MemoFromJson(Member(d, "memo", w), Where(w, "memo"));
        // The key is the pair of type and variation, so one type may have several defaults as long
        // as their variations differ.
        if (!p.defaults.emplace(std::make_pair(type, var), std::move(def)).second)
            Refuse(w, "defaults appear twice");
    }
    RecordFromJson(&p.toolbox, sizeof p.toolbox,
                   {LP_FIELD(API_ToolBoxItem, typeID), LP_FIELD(API_ToolBoxItem, variationID)},
                   Member(doc, "toolbox", root), "toolbox");
}

void CountersFrom(const JsonValue& doc, Project& p, const Where& root, std::uint64_t lastOrder)
{
    const Where wc("counters");
    const JsonValue counters = Member(doc, "counters", root);
    OnlyKeys(counters, {"nextOrder", "stamp", "lastUnIds"}, wc);
    p.nextOrder = UIntFrom(Member(counters, "nextOrder", wc), Where(wc, "nextOrder"));
    // The next element created takes this number and must not collide with one already there: with
    // a last order of 12, it has to be 13 or more. An empty project needs at least 1.
    if (p.nextOrder <= lastOrder)
        Refuse(Where(wc, "nextOrder"), "not above the last element's order");
    p.stampCounter = UIntFrom(Member(counters, "stamp", wc), Where(wc, "stamp"));
    const Where wl(wc, "lastUnIds");
    std::size_t i = 0;
    for (const JsonValue& l : ArrayAt(counters, "lastUnIds", wc)) {
        const Where w(wl, i++);
        OnlyKeys(l, {"database", "last"}, w);
        p.lastUnId[DbFromJson(Member(l, "database", w), Where(w, "database"))] =
            static_cast<std::uint32_t>(IntFrom(Member(l, "last", w), Where(w, "last"), 0, UINT32_MAX));
    }
    // Each numbered element must be covered by its database's counter: an element with id 7 needs
    // a "last" of 7 or more there. A missing counter is refused in the same way, and elements with
    // id 0 are skipped.
    for (auto&& [order, rec] : p.elements) {
        auto it = p.lastUnId.find(rec.db);
        if (rec.unId != 0 && (it == p.lastUnId.end() || it->second < rec.unId))
            Refuse(wl, "below an element's unique id");
    }
}

void ProjectFromJson(const JsonValue& doc, Project& p, bool& oldProject)
{
    const Where root("project");
    // "oldProject" is the one name here that ProjectOut does not write, and the only optional one.
    // The reader passes it on through ProjectFileInfo.
    OnlyKeys(doc, {"format", "version", "untitled", "oldProject", "stories", "currentStory", "window",
                   "currentDatabase", "databases", "attributes", "elements", "links", "deadOperators", "moduleData",
                   "libraries", "defaults", "toolbox", "counters", "zoom", "currentEngine"},
             root);
    if (StringFrom(Member(doc, "format", root), "format") != kFormatName)
        Refuse("format", "not a project file of this host");
    // The full range is allowed so that a file of another version is refused with its own number
    // in the message rather than as out of range.
    const long long version = IntFrom(Member(doc, "version", root), "version", LLONG_MIN, LLONG_MAX);
    if (version != kProjectFileVersion)
        Refuse("version", "version " + std::to_string(version) + " is not " + std::to_string(kProjectFileVersion));
    p.untitled = BoolFrom(Member(doc, "untitled", root), "untitled");
    JsonValue old = doc;
    oldProject = doc.Find("oldProject", old) && BoolFrom(old, "oldProject");

    // The order of these calls matters. Elements are checked against stories, databases and
    // attributes; links look up elements; the counters need the elements and the last order.
    StoriesFrom(doc, p, root);
    DatabasesFrom(doc, p, root);
    AttributesFrom(doc, p, root);
    const std::uint64_t lastOrder = ElementsFrom(doc, p, root);
    LinksFrom(doc, p, root);
    ModulesFrom(doc, p, root);
    std::size_t i = 0;
    // Only checks that each entry is a text. ReadProjectText relies on this when it turns the
    // entries into paths later.
    for (const JsonValue& l : ArrayAt(doc, "libraries", root))
        StringFrom(l, Where("libraries", i++));
    DefaultsFrom(doc, p, root);
    CountersFrom(doc, p, root, lastOrder);
    const auto zoom = Reals<4>(Member(doc, "zoom", root), "zoom");
    p.zoomBox = {zoom[0], zoom[1], zoom[2], zoom[3]};
    p.currentEngine = Int32From(Member(doc, "currentEngine", root), "currentEngine");
}

}  // namespace

std::string WriteProjectText(const Project& project)
{
    // Written with an indent so that a person (or a diff) can read it; texts
    // are checked as UTF-8 on the way, so nothing written needs a check later.
    std::string text;
    JsonOut out(text);
    ProjectOut(out, project);
    // Appended behind the finished document, as WriteProjectFile does, so both end the same way.
    text += '\n';
    return text;
}

bool ReadProjectText(const std::string& text, Project& out, std::string& error, ProjectFileInfo* info)
{
    try {
        // An optional, so that the tape can be built inside the inner try and still outlive it:
        // doc and all values taken from it refer to the tape.
        std::optional<JsonTape> tape;
        try {
            tape.emplace(text, kMaxDepth);
        } catch (const JsonSyntaxError& e) {
            // Matched by its wording, so this text has to stay the same as the reason the JSON
            // reader gives.
            if (e.reason == std::string("nested too deeply"))
                Refuse("byte " + std::to_string(e.byte), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            Refuse("byte " + std::to_string(e.byte), "not a JSON document (malformed or truncated): " + e.reason);
        }
        const JsonValue doc(*tape, tape->Root());
        Project p;
        // The rendering engines are the host's, not the project's.
        p.engines = out.engines;
        bool old = false;
        ProjectFromJson(doc, p, old);
        // Engines are numbered from 1. A number this host has no engine for is replaced by 1
        // rather than refused, so a project from a host with more engines still opens.
        if (p.currentEngine < 1 || p.currentEngine > static_cast<std::int32_t>(p.engines.size()))
            p.currentEngine = 1;
        // Until here everything went into a project of its own, so a refused document leaves the
        // caller's project as it was.
        out = std::move(p);
        if (info != nullptr) {
            info->oldProject = old;
            info->libraries.clear();
            for (const JsonValue& l : Member(doc, "libraries", "project"))
                info->libraries.push_back(LibraryPathFrom(l.Text()).string());
        }
        return true;
    } catch (const Refusal& r) {
        error = r.where + ": " + r.reason;
    } catch (const std::exception& e) {
        // Other failures, such as running out of memory, also become an error text, so the caller
        // has one way to learn of them.
        error = std::string("project: ") + e.what();
    }
    return false;
}

namespace {

// The temporary file a save streams into, with the injected failure's budget.
struct SaveSink {
    // Borrowed from WriteProjectFile, which keeps the stream alive until the last flush.
    std::ofstream* out = nullptr;
    long left = -1;  // bytes written before the injected failure; -1: none
    bool failed = false;

    // Static with an untyped context because JsonOut calls it back as a plain function; the
    // context must be the SaveSink itself.
    static void Put(void* context, std::string_view bytes)
    {
        auto& s = *static_cast<SaveSink*>(context);
        // After a failure the rest of the document is dropped, so nothing is written behind a gap.
        if (s.failed)
            return;
        std::size_t n = bytes.size();
        // Writes what the budget still allows and then fails, as a full disk would. With 100 bytes
        // left and a chunk of 65536, 100 bytes reach the file.
        if (s.left >= 0 && n > static_cast<std::size_t>(s.left)) {
            n = static_cast<std::size_t>(s.left);
            s.failed = true;
        }
        if (s.left >= 0)
            s.left -= static_cast<long>(n);
        s.out->write(bytes.data(), static_cast<std::streamsize>(n));
        // Remembered rather than thrown: the writer runs on to its end and WriteProjectFile looks
        // at the flag afterwards.
        if (!*s.out)
            s.failed = true;
    }
};

// The buffer a save fills before handing it to the file: large enough that
// the writes cost little, small beside any project worth streaming.
constexpr std::size_t kSaveChunk = 1u << 16;

}  // namespace

bool WriteProjectFile(const Project& project, const std::string& path, std::string& error)
{
    // The document goes to the file as it is written: a large project's text
    // never sits in memory whole.
    const fs::path target(path);
    // In the target's own folder, so that the final rename stays within one file system. A target
    // "a.prj" is written as "a.prj.saving" first.
    const fs::path temp = target.parent_path() / (target.filename().string() + ".saving");
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file below
    // fails and reports it.
    fs::create_directories(target.parent_path(), ec);
    const long failAfter = gFailAfter;
    // Taken and reset before anything can fail, so the injected failure applies to one save even
    // if that one does not get as far as writing.
    gFailAfter = -1;
    {
        // The stream lives in a block of its own so that it is closed before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp.string();
            return false;
        }
        SaveSink sink;
        sink.out = &out;
        sink.left = failAfter;
        try {
            std::string buffer;
            // Room beyond one chunk, so that text added before the buffer is handed on need not
            // make it grow.
            buffer.reserve(kSaveChunk + kSaveChunk / 2);
            JsonOut json(buffer, &SaveSink::Put, &sink, kSaveChunk);
            ProjectOut(json, project);
            // Goes into the buffer directly, behind the last text, and so has to come before the
            // flush that hands the remainder to the file.
            buffer += '\n';
            json.Flush();
        } catch (const std::exception& e) {
            out.close();
            fs::remove(temp, ec);
            error = std::string("cannot write the project: ") + e.what();
            return false;
        }
        out.flush();
        // Tested after the flush, since a write may fail only then. An armed failure counts even
        // when its budget was larger than the document, so a test that asked for one gets it.
        if (!out || sink.failed || failAfter >= 0) {
            out.close();
            fs::remove(temp, ec);
            error = "writing " + temp.string() + " failed";
            return false;
        }
    }
    // The target is touched only here, once the temporary file is complete; until then a failed
    // save leaves the earlier project in place.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot replace " + target.string();
        return false;
    }
    return true;
}

bool ReadProjectFile(const std::string& path, Project& out, std::string& error, ProjectFileInfo* info)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    // The text read once into a string of the file's size: a large project's
    // text is held once, not grown in a stream and then copied out of it.
    std::string text;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(fs::path(path), ec);
    if (!ec && size < text.max_size()) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Cuts the text to what was really read, in case the file shrank after its size was taken.
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Whatever the size did not tell (a file that grew meanwhile, or one
    // whose size is unknown), read to its end.
    char chunk[4096];
    // The last, partly filled chunk makes read report failure although it delivered bytes, hence
    // the second condition. The attempt after that delivers none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Only bad() tells of a real read error; the end of the file has set the stream's fail state
    // by now in the normal case as well.
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    if (!ReadProjectText(text, out, error, info)) {
        // ReadProjectText knows only the place inside the document, so the file's path is put in
        // front of its message.
        error = path + ": " + error;
        return false;
    }
    return true;
}

// With 0 or more, the next WriteProjectFile writes at most that many bytes of the document and
// returns false; a negative number takes the request back. WriteProjectText is not affected.
void FailNextProjectWrite(long afterBytes) { gFailAfter = afterBytes; }

}  // namespace HostModel
