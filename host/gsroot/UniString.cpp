/*
 * Keeps UTF-16 text in an exactly sized heap block owned by one string, and converts it to and
 * from byte text. Building and changing a string produce a new block rather than editing the old
 * one; moving hands the block over instead. Byte text that is plain ASCII in a UTF-8 or ASCII
 * encoding is copied directly in both directions, and other text goes through the OS converters.
 * Searching and comparing work on 16-bit units, not on whole characters. CHTruncate stands apart
 * and cuts plain byte text.
 */
#include "host/gsroot/UniString.hpp"

#include "host/gsroot/Memory.hpp"
#include "host/gsroot/TextEncoding.hpp"

#include <algorithm>
#include <cstring>

namespace GS {

namespace {

// An unknown code is treated like CC_Default. The application encoding is looked up at the time of
// the call, so changing it affects later conversions but not strings already built.
OS::TextEncoding EncodingOf(GSCharCode code)
{
    switch (code) {
    case CC_UTF8: return OS::TextEncoding::UTF8;
    case CC_Latin1: return OS::TextEncoding::Latin1;
    case CC_WindowsLatin1: return OS::TextEncoding::CP1252;
    case CC_MacRoman: return OS::TextEncoding::MacRoman;
    case CC_ASCII: return OS::TextEncoding::ASCII;
    case CC_Default:
    default: return OS::ApplicationEncoding();
    }
}

UniChar FoldCase(UniChar c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<UniChar>(c - 'A' + 'a');
    // 0xC9 becomes 0xE9. 0xD7, the multiplication sign, is left out because adding 0x20 would turn
    // it into the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)  // Latin-1 capitals
        return static_cast<UniChar>(c + 0x20);
    return c;
}

// Widens `count` bytes into `units` while they are ASCII; false once a block
// holds a byte that is not (what was widened is then of no use). A block is
// checked after it is widened, so both run as one pass without a branch per
// byte: a part's body is tens of megabytes.
bool WidenAscii(const unsigned char* bytes, USize count, UniChar* units)
{
    constexpr USize kBlock = 4096;
    for (USize at = 0; at < count; at += kBlock) {
        // The last block may be short: 5000 bytes are handled as 4096 and then 904.
        const USize n = std::min(kBlock, count - at);
        unsigned char seen = 0;
        for (USize i = 0; i < n; ++i) {
            seen |= bytes[at + i];
            units[at + i] = bytes[at + i];
        }
        if ((seen & 0x80) != 0)
            return false;
    }
    return true;
}

}  // namespace

UniString::UniString(const char* cText, GSCharCode code)
    : UniString(cText, cText != nullptr ? static_cast<USize>(std::strlen(cText)) : 0, code)
{
}

// The byte count alone sets the length, so zero bytes inside the text are kept. The early return
// leaves the members at their defaults, which is the empty string.
UniString::UniString(const char* cText, USize byteCount, GSCharCode code)
{
    if (cText == nullptr || byteCount == 0)
        return;
    // Plain ASCII (a library part's body) is widened unit for unit straight
    // into the string: no converter and no second copy of a long text.
    const OS::TextEncoding encoding = EncodingOf(code);
    const auto* bytes = reinterpret_cast<const unsigned char*>(cText);
    if (encoding == OS::TextEncoding::UTF8 || encoding == OS::TextEncoding::ASCII) {
        auto* units = new UniChar[byteCount + 1];
        HostMemory::PrepareForWrite(units, (byteCount + 1) * sizeof(UniChar));
        if (WidenAscii(bytes, byteCount, units)) {
            units[byteCount] = 0;
            units_ = units;
            length_ = byteCount;
            return;
        }
        // The converter starts again from the first byte, so the partly widened block is dropped.
        delete[] units;
    }
    std::u16string text;
    if (OS::DecodeText(encoding, cText, byteCount, text))
        *this = FromUTF16(text);
}

UniString::UniString(const UniChar* zeroTerminated)
{
    if (zeroTerminated != nullptr)
        Assign(zeroTerminated, ucslen(zeroTerminated));
}

UniString::UniString(const UniChar* units, USize count) { Assign(units, count); }

UniString::UniString(const char16_t* units)
{
    if (units == nullptr)
        return;
    *this = FromUTF16(std::u16string(units));
}

// Assign deletes the current block, so constructors that use it rely on units_ starting out null.
UniString::UniString(const UniString& other) { Assign(other.units_, other.length_); }

UniString::UniString(UniString&& other) noexcept : units_(other.units_), length_(other.length_)
{
    // The source must give up the block, or both destructors would delete it.
    other.units_ = nullptr;
    other.length_ = 0;
}

UniString::~UniString() { delete[] units_; }

UniString& UniString::operator=(const UniString& other)
{
    if (this != &other)
        Assign(other.units_, other.length_);
    return *this;
}

UniString& UniString::operator=(UniString&& other) noexcept
{
    // Without this check, a string moved onto itself would end up empty.
    if (this != &other) {
        delete[] units_;
        units_ = other.units_;
        length_ = other.length_;
        other.units_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

UniString UniString::FromUTF16(const std::u16string& text)
{
    UniString s;
    if (!text.empty()) {
        s.units_ = new UniChar[text.size() + 1];
        std::memcpy(s.units_, text.data(), text.size() * sizeof(UniChar));
        s.units_[text.size()] = 0;
        s.length_ = static_cast<USize>(text.size());
    }
    return s;
}

// The new block is filled before the old one is freed, so `units` may point into this same string.
// Null or a zero count leaves no block at all.
void UniString::Assign(const UniChar* units, USize count)
{
    UniChar* fresh = nullptr;
    if (units != nullptr && count > 0) {
        fresh = new UniChar[count + 1];
        std::memcpy(fresh, units, count * sizeof(UniChar));
        fresh[count] = 0;
    } else {
        count = 0;
    }
    delete[] units_;
    units_ = fresh;
    length_ = count;
}

void UniString::Clear() { Assign(nullptr, 0); }

const UniChar* UniString::ToUStr() const
{
    // An empty string has no block, so callers get this shared terminator and never a null
    // pointer.
    static const UniChar empty[1] = {0};
    return units_ != nullptr ? units_ : empty;
}

std::string UniString::ToCStr(GSCharCode code) const
{
    std::string out;
    // Plain ASCII narrows unit for byte, without a UTF-16 copy of a long text.
    const OS::TextEncoding encoding = EncodingOf(code);
    if ((encoding == OS::TextEncoding::UTF8 || encoding == OS::TextEncoding::ASCII) &&
        std::all_of(units_, units_ + length_, [](UniChar c) { return c < 0x80; })) {
        // The units are all below 0x80 here, so narrowing them to char loses nothing. An empty
        // string also takes this path.
        out.assign(units_, units_ + length_);
        return out;
    }
    OS::EncodeText(EncodingOf(code), ToUTF16(), out, '?');
    return out;
}

std::u16string UniString::ToUTF16() const
{
    std::u16string out(length_, u'\0');
    if (length_ > 0)
        std::memcpy(out.data(), units_, length_ * sizeof(UniChar));
    return out;
}

UniString& UniString::Append(const UniString& other)
{
    if (&other == this) {
        const UniString copy(other);
        return Append(copy.units_, copy.length_);
    }
    return Append(other.units_, other.length_);
}

// Allocates exactly the joined size, with no spare room, so building a long text from many small
// pieces copies the earlier text each time. The old block is freed only after both copies, so
// `units` may lie inside it.
UniString& UniString::Append(const UniChar* units, USize count)
{
    if (units == nullptr || count == 0)
        return *this;
    auto* fresh = new UniChar[length_ + count + 1];
    if (length_ > 0)
        std::memcpy(fresh, units_, length_ * sizeof(UniChar));
    std::memcpy(fresh + length_, units, count * sizeof(UniChar));
    fresh[length_ + count] = 0;
    delete[] units_;
    units_ = fresh;
    length_ += count;
    return *this;
}

UniString UniString::operator+(const UniString& other) const
{
    UniString s(*this);
    s.Append(other);
    return s;
}

UniString UniString::GetSubstring(USize from, USize count) const
{
    if (from >= length_)
        return {};
    // Clamping against the rest of the text avoids adding from and count, which could overflow
    // with a count such as MaxUSize. From "abcdef", from 4 and count 10 gives "ef".
    count = std::min<USize>(count, length_ - from);
    return UniString(units_ + from, count);
}

USize UniString::FindFirst(const UniString& what, USize from) const
{
    // An empty pattern matches at `from` itself, up to and including the end of the text.
    if (what.length_ == 0)
        return from <= length_ ? from : MaxUSize;
    for (USize i = from; i + what.length_ <= length_; ++i)
        if (std::memcmp(units_ + i, what.units_, what.length_ * sizeof(UniChar)) == 0)
            return i;
    return MaxUSize;
}

// The first differing unit decides, by its value, so "Z" sorts before "a". If one text is a prefix
// of the other, the shorter comes first: "ab" against "abc" gives -1.
int UniString::Compare(const UniString& other) const
{
    const USize n = std::min(length_, other.length_);
    for (USize i = 0; i < n; ++i)
        if (units_[i] != other.units_[i])
            return units_[i] < other.units_[i] ? -1 : 1;
    if (length_ == other.length_)
        return 0;
    return length_ < other.length_ ? -1 : 1;
}

bool UniString::IsEqual(const UniString& other, bool ignoreCase) const
{
    if (!ignoreCase)
        return Compare(other) == 0;
    // Folding maps one unit to one unit, so texts of different length can't match. Letters beyond
    // Latin-1 are compared exactly, even when case is ignored.
    if (length_ != other.length_)
        return false;
    for (USize i = 0; i < length_; ++i)
        if (FoldCase(units_[i]) != FoldCase(other.units_[i]))
            return false;
    return true;
}

UniChar* ucscpy(UniChar* dst, const UniChar* src)
{
    UniChar* d = dst;
    // The test comes after the copy, so the terminator is copied too. `dst` needs room for
    // ucslen(src) + 1 units.
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

USize ucslen(const UniChar* src)
{
    USize n = 0;
    while (src[n] != 0)
        ++n;
    return n;
}

}  // namespace GS

std::size_t CHTruncate(const char* src, char* dst, std::size_t n)
{
    if (dst == nullptr || n == 0)
        return 0;
    if (src == nullptr) {
        dst[0] = 0;
        return 0;
    }
    std::size_t len = 0;
    while (len + 1 < n && src[len] != 0)
        ++len;
    // Only UTF-8 among the application encodings has multi-byte characters:
    // back off over a character that the cut would split.
    if (OS::ApplicationEncoding() == OS::TextEncoding::UTF8 && src[len] != 0) {
        // src[len] is the first byte left out. If it is a continuation byte, the cut falls inside
        // a character, and the loop steps back to that character's lead byte. With n = 4 and the
        // bytes 61 62 C3 A9, len is 3 and src[3] is A9; start moves to 2, the C3, so only "ab" is
        // copied.
        std::size_t start = len;
        while (start > 0 && (static_cast<unsigned char>(src[start]) & 0xC0) == 0x80)
            --start;
        len = start;
    }
    std::memcpy(dst, src, len);
    dst[len] = 0;
    return len;
}
