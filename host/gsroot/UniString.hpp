// The host's UTF-16 string. Its text lives in one separate heap block and the
// object holds only a pointer and a length, so records that hold one can be
// moved as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace GS {

using UniChar = unsigned short;
using USize = std::uint32_t;

// Character codes of C text handed to the string: 0 is the application text
// encoding; the others name one encoding.
enum GSCharCode : std::int32_t {
    CC_Default = 0,
    CC_UTF8 = 1,
    CC_Latin1 = 2,
    CC_WindowsLatin1 = 3,
    CC_MacRoman = 4,
    CC_ASCII = 5,
};

class UniString {
public:
    static constexpr USize MaxUSize = 0xFFFFFFFFu;

    UniString() = default;
    // Undecodable C text gives an empty string.
    UniString(const char* cText, GSCharCode code = CC_Default);
    UniString(const char* cText, USize byteCount, GSCharCode code);
    explicit UniString(const UniChar* zeroTerminated);
    UniString(const UniChar* units, USize count);
    UniString(const char16_t* units);
    UniString(const UniString& other);
    UniString(UniString&& other) noexcept;
    ~UniString();

    UniString& operator=(const UniString& other);
    UniString& operator=(UniString&& other) noexcept;

    static UniString FromUTF16(const std::u16string& text);

    USize GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    void Clear();

    // Zero-terminated UTF-16, valid while the string is unchanged.
    const UniChar* ToUStr() const;
    // The text as C text; characters the encoding lacks become '?'.
    std::string ToCStr(GSCharCode code = CC_Default) const;
    std::u16string ToUTF16() const;

    UniChar operator[](USize index) const { return units_[index]; }
    UniChar GetChar(USize index) const { return index < length_ ? units_[index] : 0; }

    UniString& Append(const UniString& other);
    UniString& Append(const UniChar* units, USize count);
    UniString& operator+=(const UniString& other) { return Append(other); }
    UniString& operator+=(const char* cText) { return Append(UniString(cText)); }
    UniString operator+(const UniString& other) const;

    UniString GetSubstring(USize from, USize count) const;
    // Index of the first occurrence at or after `from`, MaxUSize when absent.
    USize FindFirst(const UniString& what, USize from = 0) const;

    int Compare(const UniString& other) const;  // unit order: -1, 0, 1
    bool IsEqual(const UniString& other, bool ignoreCase = false) const;
    bool operator==(const UniString& other) const { return Compare(other) == 0; }
    bool operator!=(const UniString& other) const { return Compare(other) != 0; }
    bool operator<(const UniString& other) const { return Compare(other) < 0; }

private:
    void Assign(const UniChar* units, USize count);

    UniChar* units_ = nullptr;  // length_ units and a terminator, or null when empty
    USize length_ = 0;
};

// Copies a zero-terminated UTF-16 text with its terminator, without bound.
UniChar* ucscpy(UniChar* dst, const UniChar* src);
USize ucslen(const UniChar* src);

}  // namespace GS

// Copies at most n - 1 bytes of `src` and a terminating zero into `dst`,
// stopping at the first zero byte; never splits a character of the
// application text encoding. Returns the bytes copied (no terminator).
std::size_t CHTruncate(const char* src, char* dst, std::size_t n);
