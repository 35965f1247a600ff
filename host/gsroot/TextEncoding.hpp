// Byte text <-> UTF-16 conversion, standing in for the platform's string
// converters. Built on iconv; nothing guesses an encoding here.
#pragma once

#include <cstddef>
#include <string>

namespace OS {

enum class TextEncoding {
    UTF7,
    UTF8,
    UTF16LE,  // host order
    UTF16BE,
    UTF32LE,  // host order
    UTF32BE,
    ASCII,
    MacRoman,
    CP1252,
    Latin1,
};

// The iconv name of an encoding.
const char* IconvName(TextEncoding encoding);

// Decodes `length` bytes. Fails (false, out untouched) when any sequence is
// invalid: no replacement characters.
bool DecodeText(TextEncoding encoding, const void* bytes, std::size_t length, std::u16string& out);

// Length of a terminated byte text: up to two zero bytes (on a unit boundary)
// for UTF-16, four for UTF-32, one otherwise; at most `limit` bytes are read.
std::size_t TerminatedLength(TextEncoding encoding, const void* bytes, std::size_t limit);

struct EncodeResult {
    bool ok = false;                 // false: a character could not be encoded (without a loss byte)
    std::size_t unitsConverted = 0;  // UTF-16 units consumed
    std::size_t bytes = 0;           // bytes written, or needed when no buffer was given
};

// Encodes `count` units. With a buffer, writes at most `capacity` bytes and
// stops before a character that would not fit. With `lossByte` >= 0, characters
// the encoding lacks become that byte; without, conversion stops at the first.
EncodeResult EncodeText(TextEncoding encoding, const char16_t* units, std::size_t count, char* buffer,
                        std::size_t capacity, int lossByte = -1);

// The application text encoding (configurable per run, Mac Roman by default).
TextEncoding ApplicationEncoding();
void SetApplicationEncoding(TextEncoding encoding);

// Convenience forms on whole strings.
bool DecodeText(TextEncoding encoding, const std::string& bytes, std::u16string& out);
bool EncodeText(TextEncoding encoding, const std::u16string& text, std::string& out, int lossByte = -1);

}  // namespace OS
