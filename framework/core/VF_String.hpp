// The add-on's text type: UTF-16 code units in a heap buffer of its own, with
// explicit byte encodings on every conversion to and from byte text. The
// buffer lives apart from the object, so strings can sit in a VF_List.
//
// The null string (no buffer) and the empty string (a buffer holding only the
// terminator) both have length 0 but differ: the null string sorts first.
#pragma once

#include "framework/core/VF_List.hpp"
#include "host/gsroot/TextEncoding.hpp"

#include <cstddef>

class VF_CString;

class VF_String {
public:
    // Byte encodings; the values are stored in settings and passed around as numbers.
    enum Encoding : int {
        EncNone = 0,         // no encoding known; refused by every conversion
        EncUnsupported = 1,  // a byte-order mark the framework cannot convert; refused
        EncPlatform = 2,     // the application's text encoding
        EncUTF7 = 10,
        EncUTF8 = 11,
        EncUTF16 = 12,    // host byte order (little-endian)
        EncUTF16BE = 13,
        EncUTF32 = 14,    // host byte order (little-endian)
        EncUTF32BE = 15,
        EncASCII = 100,
        EncMacRoman = 101,
        EncWindowsLatin1 = 102,
        EncISOLatin1 = 103,
    };

    // --- construction, destruction, assignment ---
    VF_String();
    VF_String(char const* text, Encoding encoding);
    VF_String(char const* text, unsigned int byteCount, Encoding encoding);
    VF_String(unsigned short const* units);
    VF_String(unsigned short const* units, unsigned int count);
    VF_String(VF_String const& other);
    VF_String(VF_String&& other) noexcept;
    explicit VF_String(VF_String* takeFrom);  // takes over the buffer, leaves the other null
    ~VF_String();

    VF_String& operator=(VF_String const& other);
    VF_String& operator=(VF_String&& other) noexcept;
    VF_String& operator=(char const* text);  // platform encoding
    VF_String& operator=(unsigned short const* units);

    bool Set(char const* text, unsigned int byteCount, Encoding encoding);
    void SetCat(char const* a, unsigned int maxA, char const* b, unsigned int maxB, char const* c, unsigned int maxC);
    void SetToNullString();
    bool SetSize(unsigned int units, bool keep);

    // --- inline accessors ---
    unsigned int GetLength() const { return length; }
    unsigned int GetCapacity() const { return capacity; }
    unsigned short const* GetBuffer() const { return buffer; }
    unsigned short* GetBuffer() { return buffer; }
    bool IsEmpty() const { return length == 0; }  // true for the null and the empty string
    bool IsNull() const { return buffer == nullptr; }

    // --- concatenation ---
    VF_String operator+(VF_String const& other) const;
    VF_String operator+(char const* text) const;
    VF_String& operator+=(VF_String const& other);
    VF_String& operator+=(char const* text);
    bool THIS_Append(unsigned short const* units, unsigned int count);
    bool THIS_Append(char const* text, unsigned int byteCount, Encoding encoding);

    // --- comparison ---
    static int Compare(VF_String const& a, unsigned int startA, VF_String const& b, unsigned int startB, unsigned int n);
    static int CompareIgnoreCase(VF_String const& a, unsigned int startA, VF_String const& b, unsigned int startB,
                                 unsigned int n);
    bool operator<(VF_String const& other) const { return Compare(*this, 0, other, 0, 0) < 0; }
    bool operator>(VF_String const& other) const { return Compare(*this, 0, other, 0, 0) > 0; }
    bool operator<=(VF_String const& other) const { return Compare(*this, 0, other, 0, 0) <= 0; }
    bool operator>=(VF_String const& other) const { return Compare(*this, 0, other, 0, 0) >= 0; }

    static bool Equals(char const* a, char const* b);
    static bool Equals(char const* a, char const* b, unsigned int n);
    static bool EqualsIgnoreCase(char const* a, char const* b);
    static bool EqualsIgnoreCase(char const* a, char const* b, unsigned int n);
    static int Compare(char const* a, char const* b);
    static int CompareIgnoreCase(char const* a, char const* b);
    static unsigned int Length(char const* text);

    // --- search: positions, -1 when not found ---
    int IndexOf(VF_String const& what, unsigned int start = 0) const;
    int IndexOfIgnoreCase(VF_String const& what, unsigned int start = 0) const;
    int LastIndexOf(VF_String const& what, unsigned int start) const;
    int LastIndexOf(VF_String const& what) const;
    int IndexOf(char c, unsigned int start = 0) const;
    int LastIndexOf(char c, unsigned int start) const;
    int LastIndexOf(char c) const;
    bool StartsWith(VF_String const& what, unsigned int start = 0) const;
    bool EndsWith(VF_String const& what) const;

    // --- parts and units ---
    VF_String Substring(unsigned int start) const;
    VF_String Substring(unsigned int start, unsigned int n) const;
    VF_String EndSubstring(unsigned int n, unsigned int m) const;
    char CharAt(unsigned int index) const;
    unsigned short UCharAt(unsigned int index) const;
    void SetCharAt(unsigned int index, char c);
    void SetUCharAt(unsigned int index, unsigned short unit);

    // --- transformations ---
    VF_String ToLowerCase() const;
    VF_String ToUpperCase() const;
    static unsigned short VF_CharToLowerCase(unsigned short unit);
    static unsigned short VF_CharToUpperCase(unsigned short unit);
    VF_String Replace(char from, char to) const;
    VF_String Replace(VF_String const& from, VF_String const& to) const;
    VF_String Replace(char const* from, char const* to) const;
    bool Replace(unsigned int first, unsigned int last, VF_String const& with);  // in place, 1-based
    VF_String THIS_Trim(bool left, bool right, bool tabs) const;
    static VF_String RepeatedSequence(VF_String const& seq, long n);

    // --- splitting ---
    void Split(VF_List<VF_String>& list, char c) const;
    void SplitBySpaces(VF_List<VF_String>& list) const;
    void SplitLines(VF_List<VF_String>& list, bool stripEnds, bool resetFirst) const;
    static void ToData(VF_String& text, VF_List<VF_String>& list, char separator, bool keepEmpty, bool normalise,
                       bool tabs);

    // --- internal members the add-on also calls ---
    bool THIS_Alloc(unsigned int units, bool keep);
    void THIS_DeallocSetNullString();
    void THIS_SetToNullString();
    void THIS_CopyString(VF_String const& other);
    void THIS_CopyString(VF_String const& other, unsigned int start, unsigned int n);
    bool THIS_SetToConcatenatedString(VF_String const& a, VF_String const& b);

    // --- byte encodings ---
    static long ConvertChangeEncoding(Encoding sourceEncoding, char const* source, long sourceLength,
                                      Encoding targetEncoding, char* target, long targetSize, bool terminate,
                                      bool lossy);
    static bool CStringToVF_String(VF_String& str, char const* text, unsigned int byteCount, Encoding encoding,
                                   bool append);
    static bool VF_StringToCString(char** out, unsigned int& outCount, Encoding encoding, VF_String const& str,
                                   unsigned int start, unsigned int units);
    static long VF_StringToCStringLenBytes(Encoding encoding, VF_String const& str, unsigned int start,
                                           unsigned int units);
    VF_CString ToCStr(Encoding encoding) const;
    void ToCStr(VF_CString& out, Encoding encoding) const;
    static unsigned short CharToVF_Char(char c, Encoding encoding);
    static char VF_CharToChar(unsigned short unit, Encoding encoding);
    static VF_CString GetBOM(Encoding encoding);
    static unsigned int DetectBOM(void const* data, unsigned int size, Encoding& encoding);
    static Encoding TextToString(VF_String& str, char const* data, unsigned int size, bool guess, Encoding encoding);
    static bool IsUTF8(char const* text, bool requireMultiByte);
    static bool IsUTF8(char const* text, unsigned int size, bool requireMultiByte);
    static unsigned int TerminatorSize(Encoding encoding);

    // Copies into a caller's UTF-16 field of `capacity` units (terminator
    // included), cutting the text to fit without splitting a surrogate pair.
    static void CopyCStrToUStr(unsigned short* dst, char const* src, unsigned int capacity);
    static void CopyVF_StringToUStr(unsigned short* dst, VF_String const& str, unsigned int capacity);
    template <std::size_t N>
    static void CopyCStrToUStr(unsigned short (&dst)[N], char const* src)
    {
        CopyCStrToUStr(dst, src, static_cast<unsigned int>(N));
    }
    template <std::size_t N>
    static void CopyVF_StringToUStr(unsigned short (&dst)[N], VF_String const& str)
    {
        CopyVF_StringToUStr(dst, str, static_cast<unsigned int>(N));
    }

    // --- number text ---
    static long ToLong(char const* text);
    static unsigned long ToULong(char const* text);
    static double ToDouble(char const* text);
    static bool IsIntegerNumber(char const* text);
    static bool IsIntegerNumber(VF_String const& text);
    static int IsNumber(char const* text);
    static int IsNumber(VF_String const& text);
    static VF_String LongToString(long const& value, unsigned int width);
    // Without decimals (0, or below 0 in the second form) the general form of
    // six significant digits, as "%g" writes it: for a reader, not for a
    // text that must read back as the same value.
    static VF_String DoubleToString(double value, unsigned int width, unsigned int decimals);
    static VF_String DoubleToString(double value, int decimals);
    // The text ShortestDecimal writes, as a string: what files and records keep.
    static VF_String ExactDecimal(double value);
    // The shortest text that reads back as exactly `value`, into `out` of
    // `size` bytes with its terminator: plain digits ("100", "6543217.5") when
    // they fit, else the shortest exponent form ("1e+300"); false (and an
    // empty text) when neither fits.
    static bool ShortestDecimal(double value, char* out, std::size_t size);
    static VF_String Format(char const* format, ...) __attribute__((format(printf, 1, 2)));

private:
    // Ends the text at its first 0 unit, so the terminator sits at `length`.
    void CutAtZero();

    unsigned short* buffer;  // null for the null string
    unsigned int length;     // units, terminator not counted
    unsigned int capacity;   // units the buffer holds, terminator included
};

VF_String operator+(char const* text, VF_String const& str);

// An owned byte buffer: converted text and its terminator.
class VF_CString {
public:
    VF_CString() = default;
    VF_CString(VF_CString const& other);
    VF_CString(VF_CString&& other) noexcept;
    VF_CString& operator=(VF_CString const& other);
    VF_CString& operator=(VF_CString&& other) noexcept;
    ~VF_CString();

    char const* Get() const { return bytes; }
    unsigned int GetLength() const { return length; }  // terminator included
    VF_String::Encoding GetEncoding() const { return encoding; }
    void Clear();

    char* bytes = nullptr;
    unsigned int length = 0;
    VF_String::Encoding encoding = VF_String::EncNone;
};

// The platform converter's encoding for one of ours; values outside the table
// (none, unsupported, platform and all others) give the application encoding.
OS::TextEncoding VF_StringEncodingToMacStringEncoding(VF_String::Encoding encoding);

// Decodes code points to UTF-16 units: pairs above U+FFFF, U+FFFD for
// surrogates and values beyond U+10FFFF. Writes only when `out` is given;
// returns the number of units. A count below 1 stops at the first 0 value.
long UTF32toUTF16(unsigned int* codePoints, unsigned short* out, bool unused, long count, bool swapped);
