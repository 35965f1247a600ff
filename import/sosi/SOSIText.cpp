#include "import/sosi/SOSIText.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The characters of the upper bytes of each 8-bit set, in byte order, as
// UTF-8; every byte before `first` is its own code point (ISO 8859-1).
struct UpperBytes {
    int first;
    std::string_view chars;
};

constexpr UpperBytes kISO8859_10{0xA0, "\u00A0ĄĒĢĪĨĶ§ĻĐŠŦŽ\u00ADŪŊ°ąēģīĩķ·ļđšŧž―ūŋĀÁÂÃÄÅÆĮČÉĘËĖÍÎÏÐŅŌÓÔÕÖŨØŲÚÛÜÝÞßāáâãäåæįčéęëėíîïðņōóôõöũøųúûüýþĸ"};
constexpr UpperBytes kCP1252{0x80, "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"};
constexpr UpperBytes kCP865{0x80, "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø₧ƒáíóúñÑªº¿⌐¬½¼¡«¤░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                               "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"};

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

// Without its leading blanks.
std::string_view Unindented(std::string_view s)
{
    s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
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
        AppendUTF8(one, char32_t(b));
        std::memcpy(f.utf8[b], one.data(), one.size());
        f.length[b] = std::uint8_t(one.size());
    }
    const UpperBytes upper = set == SOSICharset::ISO8859_10 ? kISO8859_10
                             : set == SOSICharset::CP865    ? kCP865
                             : set == SOSICharset::ISO8859_1 || set == SOSICharset::UTF8 ? UpperBytes{256, {}}
                                                                                          : kCP1252;
    const std::string_view c = upper.chars;
    for (std::size_t i = 0, b = std::size_t(upper.first); i < c.size() && b < 256; ++b) {
        std::size_t n = 1;
        while (i + n < c.size() && (std::uint8_t(c[i + n]) & 0xC0) == 0x80)
            ++n;
        std::memcpy(f.utf8[b], c.data() + i, n);
        f.length[b] = std::uint8_t(n);
        i += n;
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
            const std::string_view row = Unindented({reinterpret_cast<const char*>(data) + b, e - b});
            if (row.starts_with("..TEGNSETT") && (row.size() == 10 || row[10] == ' ')) {
                found = true;
                const std::string_view value = Unindented(row.substr(10));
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
