// Turning the bytes of a SOSI file into rows of UTF-8 text.
//
// The character set is decided for the whole file before it is split into
// rows: a byte-order mark first, then whether every byte is valid UTF-8 (files
// often carry a label that does not match their bytes), then the file's own
// "..TEGNSETT" label, and when there is none the Nordic ten-byte mapping row by
// row. The framework converts neither code page 865 nor ISO 8859-10, so the
// tables live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SOSICharset {
    UTF8,        // a byte-order mark, or valid UTF-8 throughout
    ISO8859_1,   // ..TEGNSETT ISO8859-1
    ISO8859_10,  // ..TEGNSETT ISO8859-10
    CP1252,      // ..TEGNSETT ANSI
    CP865,       // ..TEGNSETT DOSN8
    Guessed      // no usable label: the ten Nordic bytes mapped, else Windows-1252 per row
};

struct SOSIText {
    SOSICharset charset = SOSICharset::Guessed;
    std::vector<std::string> rows;   // UTF-8, blanks trimmed at both ends, each at least 2 characters
    std::vector<std::string> notes;  // report lines (an unknown or false label)
};

// Splits at LF, CR and CR LF; the end of the data ends the last row.
SOSIText DecodeSOSIBytes(const std::uint8_t* data, std::size_t size);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUTF8(const std::uint8_t* data, std::size_t size);

// Appends the UTF-8 form of one code point.
void AppendUTF8(std::string& out, char32_t c);

// Number of code points of a UTF-8 text.
std::size_t UTF8Length(std::string_view s);
