#include "import/sosi/SOSIText.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Bytes 0xA0-0xFF.
const char32_t kISO8859_10[96] = {
    0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7,
    0x013B, 0x0110, 0x0160, 0x0166, 0x017D, 0x00AD, 0x016A, 0x014A,
    0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129, 0x0137, 0x00B7,
    0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B,
    0x0100, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x012E,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0168,
    0x00D8, 0x0172, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x0146, 0x014D, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x0169,
    0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138,
};

// Bytes 0x80-0xFF.
const char32_t kCP1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Bytes 0x80-0xFF.
const char32_t kCP865[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char32_t Decode8(SOSICharset set, std::uint8_t b)
{
    if (b < 0x80)
        return b;
    switch (set) {
    case SOSICharset::ISO8859_10:
        return b < 0xA0 ? char32_t(b) : kISO8859_10[b - 0xA0];
    case SOSICharset::CP865:
        return kCP865[b - 0x80];
    case SOSICharset::CP1252:
    case SOSICharset::Guessed:
        return kCP1252[b - 0x80];
    default:
        return b;  // ISO 8859-1 is the first 256 code points
    }
}

// The Nordic letters of the DOS code pages and of ISO 8859-1/-10 that old
// files carry without a label; a row that reads as UTF-8 after this mapping is
// taken so.
const char* Nordic(std::uint8_t b)
{
    switch (b) {
    case 0x86: case 0xE5: return "\xC3\xA5";  // å
    case 0x8F: case 0xC5: return "\xC3\x85";  // Å
    case 0x91: return "\xC3\xA6";             // æ
    case 0x92: return "\xC3\x86";             // Æ
    case 0x9B: case 0xF8: return "\xC3\xB8";  // ø
    case 0x9D: case 0xD8: return "\xC3\x98";  // Ø
    default: return nullptr;
    }
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The UTF-8 form of every byte of an 8-bit character set, made once.
struct ByteForms {
    char utf8[256][4];
    std::uint8_t length[256];
};

ByteForms FormsOf(SOSICharset set)
{
    ByteForms f{};
    for (int b = 0; b < 256; ++b) {
        std::string one;
        AppendUTF8(one, Decode8(set, std::uint8_t(b)));
        std::memcpy(f.utf8[b], one.data(), one.size());
        f.length[b] = std::uint8_t(one.size());
    }
    return f;
}

const ByteForms& Forms(SOSICharset set)
{
    static const ByteForms latin1 = FormsOf(SOSICharset::ISO8859_1), nordic = FormsOf(SOSICharset::ISO8859_10),
                           western = FormsOf(SOSICharset::CP1252), dos = FormsOf(SOSICharset::CP865);
    switch (set) {
    case SOSICharset::ISO8859_10: return nordic;
    case SOSICharset::CP865: return dos;
    case SOSICharset::CP1252:
    case SOSICharset::Guessed: return western;
    default: return latin1;
    }
}

// Appends the bytes decoded: runs of ASCII as they are, every other byte by
// its form.
void AppendDecoded(std::string& out, const std::uint8_t* p, std::size_t n, const ByteForms& forms)
{
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i;
        while (j < n && p[j] < 0x80)
            ++j;
        out.append(reinterpret_cast<const char*>(p) + i, j - i);
        if (j < n) {
            out.append(forms.utf8[p[j]], forms.length[p[j]]);
            ++j;
        }
        i = j;
    }
}

// At least two characters: no UTF-8 character takes more than four bytes.
bool TwoCharacters(std::string_view s)
{
    return s.size() >= 8 || UTF8Length(s) >= 2;
}

// Calls `row(begin, end)` for each row of the bytes.
template <class F>
void SplitRows(const std::uint8_t* data, std::size_t size, F&& row)
{
    std::size_t start = 0, i = 0;
    while (i < size) {
        const std::uint8_t c = data[i];
        if (c == '\n' || c == '\r') {
            row(start, i);
            i += (c == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < size)
        row(start, size);
}

std::string Upper(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != '-' && c != '_' && c != ' ')
            out += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return out;
}

}  // namespace

void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsValidUTF8(const std::uint8_t* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: most of a file is digits and blanks.
        std::uint64_t eight = 0;
        while (i + 8 <= n && (std::memcpy(&eight, s + i, 8), (eight & 0x8080808080808080ull) == 0))
            i += 8;
        if (i >= n)
            break;
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::size_t UTF8Length(std::string_view s)
{
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }));
}

SOSIText DecodeSOSIBytes(const std::uint8_t* data, std::size_t size)
{
    SOSIText out;
    bool bom = false;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        size -= 3;
        bom = true;
    }
    SOSICharset set = SOSICharset::Guessed;
    if (IsValidUTF8(data, size)) {
        set = SOSICharset::UTF8;
    } else {
        // The label: the first "..TEGNSETT" row (ASCII in every set named).
        std::string label;
        bool found = false;
        SplitRows(data, size, [&](std::size_t b, std::size_t e) {
            if (found)
                return;
            const std::string_view row = Trim(std::string_view(reinterpret_cast<const char*>(data) + b, e - b));
            if (row.starts_with("..TEGNSETT") && (row.size() == 10 || row[10] == ' ')) {
                found = true;
                const std::string_view value = Trim(row.substr(10));
                label = std::string(value.substr(0, value.find(' ')));
            }
        });
        const std::string key = Upper(label);
        if (key == "ISO88591")
            set = SOSICharset::ISO8859_1;
        else if (key == "ISO885910")
            set = SOSICharset::ISO8859_10;
        else if (key == "ANSI")
            set = SOSICharset::CP1252;
        else if (key == "DOSN8")
            set = SOSICharset::CP865;
        else if (found)
            out.notes.push_back(bom || key == "UTF8"
                                    ? "The SOSI file is labelled \"" + label +
                                          "\" but holds bytes that are no UTF-8; its letters were guessed."
                                    : "The SOSI character set \"" + label +
                                          "\" is not known; its letters were guessed.");
    }
    out.charset = set;
    out.rows.reserve(
        std::size_t(std::count_if(data, data + size, [](std::uint8_t c) { return c == '\n' || c == '\r'; })) + 1,
        size);
    std::string& text = out.rows.Text();
    SplitRows(data, size, [&](std::size_t b, std::size_t e) {
        // Blanks are 0x20 in every set read: trimmed before decoding.
        while (b < e && data[b] == ' ')
            ++b;
        while (e > b && data[e - 1] == ' ')
            --e;
        const std::uint8_t* p = data + b;
        const std::size_t n = e - b, start = text.size();
        if (set == SOSICharset::UTF8) {
            text.append(reinterpret_cast<const char*>(p), n);
        } else if (set == SOSICharset::Guessed) {
            for (std::size_t i = 0; i < n; ++i) {
                if (const char* m = Nordic(p[i]))
                    text += m;
                else
                    text += char(p[i]);
            }
            // Not UTF-8 even after the mapping: the row's own bytes in the
            // platform's Western code page, not the mapped ones.
            if (!IsValidUTF8(reinterpret_cast<const std::uint8_t*>(text.data()) + start, text.size() - start)) {
                text.resize(start);
                AppendDecoded(text, p, n, Forms(SOSICharset::CP1252));
            }
        } else {
            AppendDecoded(text, p, n, Forms(set));
        }
        if (TwoCharacters(std::string_view(text).substr(start)))
            out.rows.Keep();
        else
            out.rows.Drop();
    });
    return out;
}
