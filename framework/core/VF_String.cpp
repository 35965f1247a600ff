// Storage, comparison, search, parts, case mapping, replacement, trimming and
// splitting of VF_String. Byte conversions and numbers live beside it.
#include "framework/core/VF_String.hpp"

#include <cctype>
#include <cstring>

namespace {

using Unit = unsigned short;

constexpr Unit kSpace = 32;
constexpr Unit kTab = 9;
constexpr Unit kLF = 10;
constexpr Unit kCR = 13;

// Units above 255 have no case in the C library's tables.
Unit Lower(Unit u) { return u <= 255 ? static_cast<Unit>(std::tolower(u)) : u; }
Unit Upper(Unit u) { return u <= 255 ? static_cast<Unit>(std::toupper(u)) : u; }

// Bytes are taken as signed chars; the negative ones stay as they are.
int LowerByte(char c)
{
    const signed char s = static_cast<signed char>(c);
    // The C library defines tolower only for unsigned char values and EOF, so negative values must
    // not reach it.
    return s < 0 ? s : std::tolower(s);
}

// Stops at the first 0 unit or at the limit, whichever comes first, so units without a terminator
// can be measured if their count is given.
unsigned int UnitLength(Unit const* units, unsigned int limit)
{
    unsigned int n = 0;
    while (n < limit && units[n] != 0)
        ++n;
    return n;
}

bool IsBlank(Unit u, bool tabs) { return u == kSpace || (tabs && u == kTab); }

// Whether `what` (to its terminator) matches `text` from position `at`.
bool MatchesAt(Unit const* text, unsigned int at, Unit const* what, bool ignoreCase)
{
    for (unsigned int k = 0; what[k] != 0; ++k) {
        // The terminator of the text ends the test before anything behind it is read, so callers
        // need not check how many units are left: "ab" tested in "xa" at 1 matches the "a" and
        // then fails on the 0.
        const Unit t = text[at + k];
        if (t == 0)
            return false;
        if (ignoreCase ? Lower(t) != Lower(what[k]) : t != what[k])
            return false;
    }
    return true;
}

}  // namespace

// --- construction, destruction, assignment ---

VF_String::VF_String() : buffer(nullptr), length(0), capacity(0) {}

// Delegating to the default constructor comes first because the work is done on this string's own
// members: growing it deletes the old buffer, which must be null by then.
VF_String::VF_String(char const* text, Encoding encoding) : VF_String()
{
    CStringToVF_String(*this, text, 0, encoding, false);
}

VF_String::VF_String(char const* text, unsigned int byteCount, Encoding encoding) : VF_String()
{
    CStringToVF_String(*this, text, byteCount, encoding, false);
}

VF_String::VF_String(unsigned short const* units) : VF_String()
{
    // A null pointer leaves the null string, while a pointer to a lone 0 unit gives an empty
    // string with a buffer. The comparisons tell the two apart.
    if (units == nullptr)
        return;
    // The limit keeps n + 1, the size with the terminator, within 32 bits.
    const unsigned int n = UnitLength(units, 0xFFFFFFFEu);
    THIS_Alloc(n + 1, false);
    std::memcpy(buffer, units, n * sizeof(Unit));
    buffer[n] = 0;
    length = n;
}

// The count is an upper bound, as THIS_Append stops at a 0 unit: the units 65, 0, 66 with count 3
// give a text of length 1. Count 0 leaves the null string.
VF_String::VF_String(unsigned short const* units, unsigned int count) : VF_String() { THIS_Append(units, count); }

VF_String::VF_String(VF_String const& other) : VF_String() { THIS_CopyString(other); }

VF_String::VF_String(VF_String&& other) noexcept : buffer(other.buffer), length(other.length), capacity(other.capacity)
{
    // Both strings hold the same buffer at this point; the source must let go of it, or both
    // destructors would delete it.
    other.THIS_SetToNullString();
}

// Moves the text out of the string pointed to, which becomes the null string; a null pointer gives
// a null string.
VF_String::VF_String(VF_String* takeFrom) : VF_String()
{
    if (takeFrom == nullptr)
        return;
    buffer = takeFrom->buffer;
    length = takeFrom->length;
    capacity = takeFrom->capacity;
    takeFrom->THIS_SetToNullString();
}

VF_String::~VF_String() { delete[] buffer; }

VF_String& VF_String::operator=(VF_String const& other)
{
    if (this != &other)
        THIS_CopyString(other);
    return *this;
}

VF_String& VF_String::operator=(VF_String&& other) noexcept
{
    // Without this test a self-assignment would delete the buffer and then take it back.
    if (this != &other) {
        delete[] buffer;
        buffer = other.buffer;
        length = other.length;
        capacity = other.capacity;
        other.THIS_SetToNullString();
    }
    return *this;
}

VF_String& VF_String::operator=(char const* text)
{
    CStringToVF_String(*this, text, 0, EncPlatform, false);
    return *this;
}

VF_String& VF_String::operator=(unsigned short const* units)
{
    if (units == buffer && units != nullptr)
        return *this;
    // The copy is made before the old buffer goes, so the units may point into the middle of this
    // string's own text.
    VF_String copy(units);
    *this = static_cast<VF_String&&>(copy);
    return *this;
}

bool VF_String::Set(char const* text, unsigned int byteCount, Encoding encoding)
{
    return CStringToVF_String(*this, text, byteCount, encoding, false);
}

// Joins up to three texts, skipping null ones. A limit of 0 takes the whole text; otherwise at
// most that many bytes are used, so "abc" with limit 2 adds "ab".
void VF_String::SetCat(char const* a, unsigned int maxA, char const* b, unsigned int maxB, char const* c,
                       unsigned int maxC)
{
    THIS_DeallocSetNullString();
    char const* texts[3] = {a, b, c};
    const unsigned int limits[3] = {maxA, maxB, maxC};
    for (int i = 0; i < 3; ++i) {
        if (texts[i] == nullptr)
            continue;
        unsigned int n = Length(texts[i]);
        if (limits[i] != 0 && n > limits[i])
            n = limits[i];
        // Elsewhere a byte count of 0 is passed for a text whose length is not given, so an empty
        // text is left out here and never converted.
        if (n != 0)
            CStringToVF_String(*this, texts[i], n, EncPlatform, true);
    }
}

void VF_String::SetToNullString() { THIS_DeallocSetNullString(); }

// Sets the buffer to exactly this many units, terminator included, even if it is larger now. A
// text of length 10 kept in 4 units is cut to 3 units and the terminator. Size 0 gives the null
// string.
bool VF_String::SetSize(unsigned int units, bool keep)
{
    if (units == 0) {
        THIS_DeallocSetNullString();
        return true;
    }
    // The new units are zeroed, so the room behind the kept text holds no stray values.
    Unit* fresh = new Unit[units]();
    unsigned int kept = 0;
    if (keep && buffer != nullptr) {
        kept = length < units - 1 ? length : units - 1;
        std::memcpy(fresh, buffer, kept * sizeof(Unit));
    }
    fresh[kept] = 0;
    delete[] buffer;
    buffer = fresh;
    length = kept;
    capacity = units;
    return true;
}

// --- concatenation ---

VF_String VF_String::operator+(VF_String const& other) const
{
    VF_String result;
    result.THIS_SetToConcatenatedString(*this, other);
    return result;
}

VF_String VF_String::operator+(char const* text) const { return *this + VF_String(text, EncPlatform); }

VF_String operator+(char const* text, VF_String const& str) { return VF_String(text, VF_String::EncPlatform) + str; }

VF_String& VF_String::operator+=(VF_String const& other)
{
    // Adding a null or empty string changes nothing, so a null string stays null.
    if (other.length != 0)
        THIS_Append(other.buffer, other.length);
    return *this;
}

VF_String& VF_String::operator+=(char const* text)
{
    CStringToVF_String(*this, text, 0, EncPlatform, true);
    return *this;
}

// Adds units up to the count or the first 0 unit. False means the result would not fit a 32-bit
// size, and the string is then unchanged.
bool VF_String::THIS_Append(unsigned short const* units, unsigned int count)
{
    if (units == nullptr || count == 0)
        return true;
    count = UnitLength(units, count);  // the text ends at a 0 unit
    // The sum is taken in 64 bits so that it cannot wrap before the test: length 3 plus 2 units
    // needs 6 with the terminator.
    const unsigned long long needed = static_cast<unsigned long long>(length) + count + 1;
    if (needed > 0xFFFFFFFFull)
        return false;
    // The buffer grows to just the size needed, so a run of appends reallocates each time unless
    // room was reserved first, as RepeatedSequence does.
    if (capacity < needed) {
        // Read the source before the old buffer goes: it may be this string's own text.
        Unit* fresh = new Unit[needed];
        if (buffer != nullptr)
            std::memcpy(fresh, buffer, length * sizeof(Unit));
        std::memcpy(fresh + length, units, count * sizeof(Unit));
        delete[] buffer;
        buffer = fresh;
        capacity = static_cast<unsigned int>(needed);
    } else {
        std::memmove(buffer + length, units, count * sizeof(Unit));
    }
    length += count;
    // The copy went over the old terminator or into fresh memory that was not cleared, so the
    // terminator is written anew.
    buffer[length] = 0;
    return true;
}

bool VF_String::THIS_Append(char const* text, unsigned int byteCount, Encoding encoding)
{
    return CStringToVF_String(*this, text, byteCount, encoding, true);
}

// --- comparison ---

namespace {

// Orders by unit value, not by dictionary rules. A null string comes before any other, an empty
// one included, and two null strings are equal.
int CompareUnits(VF_String const& a, unsigned int startA, VF_String const& b, unsigned int startB, unsigned int n,
                 bool ignoreCase)
{
    if (a.IsNull())
        return b.IsNull() ? 0 : -1;
    if (b.IsNull())
        return 1;
    // Offsets beyond a text start at its terminator.
    Unit const* pa = a.GetBuffer() + (startA < a.GetLength() ? startA : a.GetLength());
    Unit const* pb = b.GetBuffer() + (startB < b.GetLength() ? startB : b.GetLength());
    // No bound is needed: the texts either differ somewhere or reach their terminators together.
    for (unsigned int k = 0;; ++k) {
        Unit ua = pa[k];
        Unit ub = pb[k];
        if (ignoreCase) {
            ua = Lower(ua);
            ub = Lower(ub);
        }
        if (ua != ub)
            return ua < ub ? -1 : 1;
        // An n of 0 means no limit; n 2 makes "abc" and "abd" equal, since k is 1 after the second
        // unit.
        if (ua == 0 || (n >= 1 && k + 1 == n))
            return 0;
    }
}

// Bytes compare as signed values, so those from 128 up sort before plain ASCII: 0xE4 counts as -28
// and comes before "a" at 97. An n of 0 compares up to the terminator.
int CompareBytes(char const* a, char const* b, unsigned int n, bool ignoreCase)
{
    for (unsigned int k = 0; n == 0 || k < n; ++k) {
        int ca = static_cast<signed char>(a[k]);
        int cb = static_cast<signed char>(b[k]);
        if (ignoreCase) {
            ca = LowerByte(a[k]);
            cb = LowerByte(b[k]);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

}  // namespace

int VF_String::Compare(VF_String const& a, unsigned int startA, VF_String const& b, unsigned int startB, unsigned int n)
{
    return CompareUnits(a, startA, b, startB, n, false);
}

int VF_String::CompareIgnoreCase(VF_String const& a, unsigned int startA, VF_String const& b, unsigned int startB,
                                 unsigned int n)
{
    return CompareUnits(a, startA, b, startB, n, true);
}

bool VF_String::Equals(char const* a, char const* b) { return Equals(a, b, 0); }

bool VF_String::Equals(char const* a, char const* b, unsigned int n)
{
    // A null pointer equals nothing, not even another null pointer.
    return a != nullptr && b != nullptr && CompareBytes(a, b, n, false) == 0;
}

bool VF_String::EqualsIgnoreCase(char const* a, char const* b)
{
    return a != nullptr && b != nullptr && CompareBytes(a, b, 0, true) == 0;
}

bool VF_String::EqualsIgnoreCase(char const* a, char const* b, unsigned int n)
{
    // Here n 0 gives false, unlike in Equals, where it lifts the limit.
    return a != nullptr && b != nullptr && n != 0 && CompareBytes(a, b, n, true) == 0;
}

int VF_String::Compare(char const* a, char const* b)
{
    // The value -10 marks a null pointer and cannot be mistaken for the -1, 0 or 1 of a real
    // comparison.
    return (a == nullptr || b == nullptr) ? -10 : CompareBytes(a, b, 0, false);
}

int VF_String::CompareIgnoreCase(char const* a, char const* b)
{
    return (a == nullptr || b == nullptr) ? -10 : CompareBytes(a, b, 0, true);
}

unsigned int VF_String::Length(char const* text) { return text == nullptr ? 0 : static_cast<unsigned int>(std::strlen(text)); }

// --- search ---

namespace {

int Find(VF_String const& s, VF_String const& what, unsigned int start, bool ignoreCase)
{
    // An empty search text is not found anywhere, and a start at or behind the end finds nothing.
    if (s.IsNull() || what.IsNull() || what.GetLength() == 0 || start >= s.GetLength())
        return -1;
    for (unsigned int p = start; s.GetBuffer()[p] != 0; ++p)
        if (MatchesAt(s.GetBuffer(), p, what.GetBuffer(), ignoreCase))
            return static_cast<int>(p);
    return -1;
}

// The start is the last place where a match may begin, not where it must end: "ab" in "abab" is
// found at 2 from start 2, and at 0 from start 1.
int FindLast(VF_String const& s, VF_String const& what, unsigned int start)
{
    if (s.IsNull() || what.IsNull() || what.GetLength() == 0 || start >= s.GetLength())
        return -1;
    // The counter is signed so that the loop can step below 0 and end.
    for (long p = start; p >= 0; --p)
        if (MatchesAt(s.GetBuffer(), static_cast<unsigned int>(p), what.GetBuffer(), false))
            return static_cast<int>(p);
    return -1;
}

}  // namespace

int VF_String::IndexOf(VF_String const& what, unsigned int start) const { return Find(*this, what, start, false); }

int VF_String::IndexOfIgnoreCase(VF_String const& what, unsigned int start) const
{
    return Find(*this, what, start, true);
}

int VF_String::LastIndexOf(VF_String const& what, unsigned int start) const { return FindLast(*this, what, start); }

int VF_String::LastIndexOf(VF_String const& what) const
{
    // For an empty text length - 1 would wrap to the largest value, so that case is answered
    // first.
    return length == 0 ? -1 : FindLast(*this, what, length - 1);
}

int VF_String::IndexOf(char c, unsigned int start) const
{
    if (buffer == nullptr || c == 0 || start >= length)
        return -1;
    // The search compares units, so the character is converted once up front; one that converts to
    // 0 counts as not found.
    const Unit u = CharToVF_Char(c, EncPlatform);
    if (u == 0)
        return -1;
    for (unsigned int p = start; p < length; ++p)
        if (buffer[p] == u)
            return static_cast<int>(p);
    return -1;
}

int VF_String::LastIndexOf(char c, unsigned int start) const
{
    if (buffer == nullptr || c == 0 || start >= length)
        return -1;
    const Unit u = CharToVF_Char(c, EncPlatform);
    if (u == 0)
        return -1;
    for (long p = start; p >= 0; --p)
        if (buffer[p] == u)
            return static_cast<int>(p);
    return -1;
}

int VF_String::LastIndexOf(char c) const { return length == 0 ? -1 : LastIndexOf(c, length - 1); }

bool VF_String::StartsWith(VF_String const& what, unsigned int start) const
{
    // Start 0 passes even for an empty text, where MatchesAt then fails at the terminator.
    if (buffer == nullptr || what.buffer == nullptr || what.length == 0 || (start != 0 && start >= length))
        return false;
    return MatchesAt(buffer, start, what.buffer, false);
}

bool VF_String::EndsWith(VF_String const& what) const
{
    // A longer search text is ruled out here, since the offset below would otherwise point in
    // front of the buffer.
    if (buffer == nullptr || what.buffer == nullptr || what.length == 0 || what.length > length)
        return false;
    return std::memcmp(buffer + length - what.length, what.buffer, what.length * sizeof(Unit)) == 0;
}

// --- parts and units ---

VF_String VF_String::Substring(unsigned int start) const
{
    VF_String result;
    // The full length is more than can be left after the start; the copy cuts it to what is there.
    result.THIS_CopyString(*this, start, length);
    return result;
}

VF_String VF_String::Substring(unsigned int start, unsigned int n) const
{
    VF_String result;
    result.THIS_CopyString(*this, start, n);
    return result;
}

// Gives n units that end m units before the end of the text: for "abcdef" with n 2 and m 1 the
// copy starts at 6 - 1 - 2 = 3 and gives "de". If the text is too short for both, the result is
// null.
VF_String VF_String::EndSubstring(unsigned int n, unsigned int m) const
{
    VF_String result;
    if (m > length || static_cast<unsigned long long>(n) + m > length)
        return result;
    result.THIS_CopyString(*this, length - m - n, n);
    return result;
}

char VF_String::CharAt(unsigned int index) const
{
    // An index outside the text gives 0, the same value as a terminator.
    return index < length ? VF_CharToChar(buffer[index], EncPlatform) : 0;
}

unsigned short VF_String::UCharAt(unsigned int index) const { return index < length ? buffer[index] : 0; }

void VF_String::SetCharAt(unsigned int index, char c)
{
    if (index < length)
        SetUCharAt(index, CharToVF_Char(c, EncPlatform));
}

void VF_String::SetUCharAt(unsigned int index, unsigned short unit)
{
    if (index >= length)
        return;
    buffer[index] = unit;
    if (unit == 0)
        length = index;  // a 0 unit ends the text
}

// --- transformations ---

unsigned short VF_String::VF_CharToLowerCase(unsigned short unit) { return Lower(unit); }
unsigned short VF_String::VF_CharToUpperCase(unsigned short unit) { return Upper(unit); }

VF_String VF_String::ToLowerCase() const
{
    VF_String result(*this);
    for (unsigned int i = 0; i < result.length; ++i)
        result.buffer[i] = Lower(result.buffer[i]);
    return result;
}

VF_String VF_String::ToUpperCase() const
{
    VF_String result(*this);
    for (unsigned int i = 0; i < result.length; ++i)
        result.buffer[i] = Upper(result.buffer[i]);
    return result;
}

VF_String VF_String::Replace(char from, char to) const
{
    VF_String result(*this);
    const Unit f = CharToVF_Char(from, EncPlatform);
    const Unit t = CharToVF_Char(to, EncPlatform);
    // A character that converts to 0 matches nothing, so the copy goes back unchanged.
    if (f == 0)
        return result;
    for (unsigned int i = 0; i < result.length; ++i)
        if (result.buffer[i] == f)
            result.buffer[i] = t;
    // If the new character converted to 0, the text now ends at its first replacement and the
    // length must follow.
    result.CutAtZero();
    return result;
}

// Works in two passes, one counting the matches to size the result and one writing it. Any null
// string among the three gives a null result; an empty search text gives a plain copy.
VF_String VF_String::Replace(VF_String const& from, VF_String const& to) const
{
    VF_String result;
    if (buffer == nullptr || from.buffer == nullptr || to.buffer == nullptr)
        return result;
    if (from.length == 0) {
        result = *this;
        return result;
    }
    unsigned long long occurrences = 0;
    for (unsigned int p = 0; p + from.length <= length;) {
        if (std::memcmp(buffer + p, from.buffer, from.length * sizeof(Unit)) == 0) {
            ++occurrences;
            // Matches do not overlap: "aaa" holds "aa" once, so replacing it with "b" gives length
            // 3 + 1 * (1 - 2) = 2, the text "ba".
            p += from.length;
        } else {
            ++p;
        }
    }
    // The arithmetic is signed because a shorter replacement makes the difference negative.
    const long long newLength =
        static_cast<long long>(length) + static_cast<long long>(occurrences) * (static_cast<long long>(to.length) - from.length);
    if (newLength + 1 > 0xFFFFFFFFll)
        return result;
    result.THIS_Alloc(static_cast<unsigned int>(newLength + 1), false);
    Unit* out = result.buffer;
    // This walk must find the same matches as the counting pass, since the buffer was sized from
    // that count.
    for (unsigned int p = 0; p < length;) {
        if (p + from.length <= length && std::memcmp(buffer + p, from.buffer, from.length * sizeof(Unit)) == 0) {
            std::memcpy(out, to.buffer, to.length * sizeof(Unit));
            out += to.length;
            p += from.length;
        } else {
            *out++ = buffer[p++];
        }
    }
    *out = 0;
    result.length = static_cast<unsigned int>(newLength);
    return result;
}

VF_String VF_String::Replace(char const* from, char const* to) const
{
    return Replace(VF_String(from, EncPlatform), VF_String(to, EncPlatform));
}

// Positions count from 1 and include both ends. Replacing 2 to 3 of "abcdef" with "XYZ" removes 2
// units, moves the 3 units of "def" from index 3 to 4 and gives "aXYZdef". False leaves the string
// unchanged.
bool VF_String::Replace(unsigned int first, unsigned int last, VF_String const& with)
{
    const unsigned int f = first - 1;
    unsigned int l = last - 1;
    // A first of 0 has already wrapped in f, so it is refused before f is used as an index.
    if (first == 0 || f > l || f >= length)
        return false;
    if (l > length - 1)
        l = length - 1;
    const unsigned int removed = l - f + 1;
    const unsigned int tail = length - l - 1;
    const unsigned long long newLength = static_cast<unsigned long long>(length) - removed + with.length;
    if (newLength + 1 > 0xFFFFFFFFull)
        return false;
    const VF_String insert(with);  // `with` may be this string
    if (capacity < newLength + 1)
        THIS_Alloc(static_cast<unsigned int>(newLength + 1), true);
    // The tail moves before the insert is written, which could otherwise overwrite it; the two
    // ranges may overlap, hence memmove.
    std::memmove(buffer + f + insert.length, buffer + l + 1, tail * sizeof(Unit));
    if (insert.length != 0)
        std::memcpy(buffer + f, insert.buffer, insert.length * sizeof(Unit));
    length = static_cast<unsigned int>(newLength);
    buffer[length] = 0;
    return true;
}

// Cuts blanks from the chosen ends of a copy. Text made only of blanks becomes an empty string
// with a buffer, while a null string stays null.
VF_String VF_String::THIS_Trim(bool left, bool right, bool tabs) const
{
    VF_String result;
    if (buffer == nullptr)
        return result;
    unsigned int from = 0;
    unsigned int to = length;
    if (left)
        while (from < to && IsBlank(buffer[from], tabs))
            ++from;
    if (right)
        while (to > from && IsBlank(buffer[to - 1], tabs))
            --to;
    result.THIS_Alloc(to - from + 1, false);
    std::memcpy(result.buffer, buffer + from, (to - from) * sizeof(Unit));
    result.length = to - from;
    result.buffer[result.length] = 0;
    return result;
}

VF_String VF_String::RepeatedSequence(VF_String const& seq, long n)
{
    VF_String result;
    if (n < 0 || seq.buffer == nullptr)
        return result;
    const unsigned long long total = static_cast<unsigned long long>(seq.length) * static_cast<unsigned long long>(n);
    if (total + 1 > 0xFFFFFFFFull)
        return result;
    // Reserving the full size first means the appends below do not reallocate. With n 0 the result
    // is empty but not null.
    result.THIS_Alloc(static_cast<unsigned int>(total + 1), false);
    for (long i = 0; i < n && seq.length != 0; ++i)
        result.THIS_Append(seq.buffer, seq.length);
    return result;
}

// --- splitting ---

namespace {

// The result has a buffer that holds only the terminator, so IsNull can tell it from a
// default-constructed string.
VF_String EmptyString()
{
    static const Unit terminator = 0;
    return VF_String(&terminator);
}

// A piece of text; an empty piece is the null string.
VF_String Piece(Unit const* units, unsigned int n)
{
    return n == 0 ? VF_String() : VF_String(units, n);
}

}  // namespace

// Gives one more piece than there are separators: "a,,b" split at the comma gives "a", a null
// string and "b". A null string gives a single null piece.
void VF_String::Split(VF_List<VF_String>& list, char c) const
{
    list.Reset();
    if (buffer == nullptr) {
        list.AddData(VF_String(), -1);
        return;
    }
    const Unit u = CharToVF_Char(c, EncPlatform);
    unsigned int start = 0;
    for (unsigned int p = 0; p < length; ++p) {
        // A separator that converts to 0 splits nothing, so the whole text comes back as one
        // piece.
        if (u != 0 && buffer[p] == u) {
            list.AddData(Piece(buffer + start, p - start), -1);
            start = p + 1;
        }
    }
    list.AddData(Piece(buffer + start, length - start), -1);
}

void VF_String::SplitBySpaces(VF_List<VF_String>& list) const
{
    list.Reset();
    if (buffer == nullptr) {
        list.AddData(VF_String(), -1);
        return;
    }
    unsigned int start = 0;
    unsigned int p = 0;
    while (p < length) {
        if (IsBlank(buffer[p], true)) {
            list.AddData(Piece(buffer + start, p - start), -1);
            // A run of blanks counts as one separator. Blanks at the very start or end still leave
            // a null piece there: " a  b" gives a null string, "a" and "b".
            while (p < length && IsBlank(buffer[p], true))
                ++p;
            start = p;
        } else {
            ++p;
        }
    }
    list.AddData(Piece(buffer + start, length - start), -1);
}

// Ends lines at LF, CR or the pair CR LF. Without stripEnds each line keeps its own end
// characters. A text that finishes with a line end gives a null piece as its last item.
void VF_String::SplitLines(VF_List<VF_String>& list, bool stripEnds, bool resetFirst) const
{
    if (resetFirst)
        list.Reset();
    if (buffer == nullptr) {
        list.AddData(VF_String(), -1);
        return;
    }
    unsigned int start = 0;
    unsigned int p = 0;
    while (p < length) {
        unsigned int endLength = 0;
        // CR followed by LF is one end of two units; taken singly, the pair would produce an
        // additional empty line.
        if (buffer[p] == kLF)
            endLength = 1;
        else if (buffer[p] == kCR)
            endLength = (p + 1 < length && buffer[p + 1] == kLF) ? 2 : 1;
        if (endLength == 0) {
            ++p;
            continue;
        }
        const unsigned int lineEnd = stripEnds ? p : p + endLength;
        list.AddData(Piece(buffer + start, lineEnd - start), -1);
        p += endLength;
        start = p;
    }
    list.AddData(Piece(buffer + start, length - start), -1);
}

// Splits at the separator and trims each item. With keepEmpty "a, ,b" gives "a", an empty string
// and "b"; without it just "a" and "b". An empty text gives an empty list in both cases.
void VF_String::ToData(VF_String& text, VF_List<VF_String>& list, char separator, bool keepEmpty, bool normalise,
                       bool tabs)
{
    list.Reset();
    if (text.length == 0)
        return;
    if (normalise) {
        const Unit vt[] = {0x0B, 0};
        const Unit lf[] = {kLF, 0};
        const Unit crlf[] = {kCR, kLF, 0};
        const Unit cr[] = {kCR, 0};
        // Normalising rewrites the caller's own text, not a copy. The pair CR LF must be replaced
        // before the single CR, or each pair would turn into two line feeds.
        text = text.Replace(VF_String(vt), VF_String(lf));
        text = text.Replace(VF_String(crlf), VF_String(lf));
        text = text.Replace(VF_String(cr), VF_String(lf));
    }
    unsigned int start = 0;
    auto endItem = [&](unsigned int end) {
        // A range of no units makes a null string here, whereas a range of blanks trims to an
        // empty one; the keepEmpty branch turns the first into the second, so kept items are not
        // null.
        const VF_String item = VF_String(text.buffer + start, end - start).THIS_Trim(true, true, tabs);
        if (item.length != 0)
            list.AddData(item, -1);
        else if (keepEmpty)
            list.AddData(item.IsNull() ? EmptyString() : item, -1);
    };
    for (unsigned int p = 0; p < text.length; ++p) {
        if (text.CharAt(p) == separator) {
            endItem(p);
            start = p + 1;
        }
    }
    // The last item has no separator behind it and is closed here.
    endItem(text.length);
}

// --- internal members ---

bool VF_String::THIS_Alloc(unsigned int units, bool keep)
{
    // A buffer that is large enough is left as it is, old text and length included, even without
    // `keep`. Callers therefore set the length and the terminator themselves.
    if (capacity >= units)
        return true;
    Unit* fresh = new Unit[units]();
    // The whole old capacity is copied, terminator included, and the length stays valid. Without
    // `keep` the old text is lost, so the source of a following copy must not lie in this buffer.
    if (keep && buffer != nullptr)
        std::memcpy(fresh, buffer, capacity * sizeof(Unit));
    else
        length = 0;
    delete[] buffer;
    buffer = fresh;
    capacity = units;
    return true;
}

void VF_String::THIS_DeallocSetNullString()
{
    delete[] buffer;
    THIS_SetToNullString();
}

// Forgets the buffer without deleting it, which is right only once it is deleted or another string
// has taken it over; otherwise it leaks.
void VF_String::THIS_SetToNullString()
{
    buffer = nullptr;
    length = 0;
    capacity = 0;
}

void VF_String::THIS_CopyString(VF_String const& other)
{
    if (&other == this)
        return;
    if (other.buffer == nullptr) {
        THIS_DeallocSetNullString();
        return;
    }
    // A buffer that is already large enough is used again, so a string keeps its capacity when a
    // shorter text is assigned.
    THIS_Alloc(other.length + 1, false);
    std::memcpy(buffer, other.buffer, other.length * sizeof(Unit));
    length = other.length;
    buffer[length] = 0;
}

// Copies at most n units from the start. A start exactly at the end gives an empty string, one
// behind the end a null string.
void VF_String::THIS_CopyString(VF_String const& other, unsigned int start, unsigned int n)
{
    if (other.buffer == nullptr || start > other.length) {
        THIS_DeallocSetNullString();
        return;
    }
    const unsigned int available = other.length - start;
    const unsigned int count = n < available ? n : available;
    // For its own text the string shifts the part to the front in place; source and target can
    // overlap, and the buffer is large enough already.
    if (&other == this) {
        std::memmove(buffer, buffer + start, count * sizeof(Unit));
    } else {
        THIS_Alloc(count + 1, false);
        std::memcpy(buffer, other.buffer + start, count * sizeof(Unit));
    }
    length = count;
    buffer[length] = 0;
}

bool VF_String::THIS_SetToConcatenatedString(VF_String const& a, VF_String const& b)
{
    if (a.buffer == nullptr && b.buffer == nullptr) {
        THIS_DeallocSetNullString();
        return true;
    }
    // Building the result apart lets either operand be this very string. A null operand adds
    // nothing, and two null ones were answered above with null.
    VF_String joined;
    joined.THIS_Alloc(a.length + b.length + 1, false);
    joined.THIS_Append(a.buffer, a.length);
    joined.THIS_Append(b.buffer, b.length);
    *this = static_cast<VF_String&&>(joined);
    return true;
}

// Restores the rule that the length ends at the first 0 unit, after units have been written
// directly into the buffer.
void VF_String::CutAtZero()
{
    if (buffer != nullptr)
        length = UnitLength(buffer, length);
}
