#include "import/sosi/SOSIText.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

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
void AppendDecoded(LargeBytes& out, const std::uint8_t* p, std::size_t n, const ByteForms& forms)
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

// The position of the first CR or LF at or after `i`, else `n`; eight bytes
// at a time where none is near.
std::size_t FindBreak(const std::uint8_t* p, std::size_t i, std::size_t n)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::uint64_t x = 0;
    while (i + 8 <= n) {
        std::memcpy(&x, p + i, 8);
        if (zeroByte(x ^ (kOnes * '\n')) | zeroByte(x ^ (kOnes * '\r')))
            break;
        i += 8;
    }
    while (i < n && p[i] != '\n' && p[i] != '\r')
        ++i;
    return i;
}

// Rows of bytes that arrive in blocks: a row cut by a block's end is carried
// to the next, and a CR ending one block pairs with an LF starting the next.
class RowSplitter {
public:
    // Calls `row(bytes, length)` for each row the block completes.
    template <class F>
    void Feed(const std::uint8_t* p, std::size_t n, F&& row)
    {
        std::size_t i = 0;
        if (afterCR_ && n > 0) {
            afterCR_ = false;
            if (p[0] == '\n')
                i = 1;
        }
        std::size_t start = i;
        while ((i = FindBreak(p, i, n)) < n) {
            if (carry_.empty()) {
                row(p + start, i - start);
            } else {
                carry_.append(reinterpret_cast<const char*>(p) + start, i - start);
                row(reinterpret_cast<const std::uint8_t*>(carry_.data()), carry_.size());
                carry_.clear();
            }
            if (p[i] == '\r') {
                if (i + 1 == n)
                    afterCR_ = true;
                else if (p[i + 1] == '\n')
                    ++i;
            }
            start = ++i;
        }
        carry_.append(reinterpret_cast<const char*>(p) + start, n - start);
    }
    // The end of the data ends the last row, when it holds anything.
    template <class F>
    void Finish(F&& row)
    {
        if (!carry_.empty())
            row(reinterpret_cast<const std::uint8_t*>(carry_.data()), carry_.size());
        carry_.clear();
        afterCR_ = false;
    }

private:
    std::string carry_;
    bool afterCR_ = false;
};

// Whether bytes that arrive in blocks are UTF-8 throughout: a character cut by
// a block's end is completed from the next block.
class UTF8Check {
public:
    bool valid = true;

    void Feed(const std::uint8_t* p, std::size_t n)
    {
        std::size_t i = 0;
        if (tailLength_ > 0) {
            const std::size_t need = Length(tail_[0]);
            while (tailLength_ < need && i < n)
                tail_[tailLength_++] = p[i++];
            if (tailLength_ < need)
                return;
            valid = valid && IsValidUTF8(tail_, tailLength_);
            tailLength_ = 0;
        }
        if (!valid)
            return;
        // A lead byte among the last three whose character runs past the block.
        std::size_t cut = n;
        for (std::size_t k = n; k > i && n - k < 3;) {
            --k;
            if ((p[k] & 0xC0) == 0x80)
                continue;
            if (k + Length(p[k]) > n)
                cut = k;
            break;
        }
        valid = IsValidUTF8(p + i, cut - i);
        for (std::size_t k = cut; k < n; ++k)
            tail_[tailLength_++] = p[k];
    }
    // A character still open at the end is cut short.
    void Finish() { valid = valid && tailLength_ == 0; }

private:
    static std::size_t Length(std::uint8_t c)
    {
        return c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    }
    std::uint8_t tail_[4] = {};
    std::size_t tailLength_ = 0;
};

// Counts each byte of 0x80 and above; eight bytes at a time where there are none.
void CountUpper(const std::uint8_t* p, std::size_t n, std::size_t* counts)
{
    std::size_t i = 0;
    std::uint64_t x = 0;
    while (i < n) {
        while (i + 8 <= n && (std::memcpy(&x, p + i, 8), (x & 0x8080808080808080ull) == 0))
            i += 8;
        const std::size_t e = std::min(n, i + 8);
        for (; i < e; ++i)
            counts[p[i]] += p[i] >> 7;
    }
}

// Fills `into` with up to `max` bytes, asking the source until it has them or
// gives no more.
std::size_t Fill(const SOSISource& source, std::uint8_t* into, std::size_t max)
{
    std::size_t got = 0;
    while (got < max) {
        const std::size_t n = std::min(source.read(into + got, max - got), max - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Calls `block(bytes, length)` for each block of the source, after its
// byte-order mark (`bom` tells whether it had one).
template <class F>
void ForEachBlock(const SOSISource& source, std::uint8_t* buffer, std::size_t size, bool& bom, F&& block)
{
    bom = false;
    bool first = true;
    while (true) {
        const std::size_t n = Fill(source, buffer, size);
        if (n == 0)
            break;
        std::size_t skip = 0;
        if (first && n >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
            skip = 3;
            bom = true;
        }
        first = false;
        if (n > skip)
            block(buffer + skip, n - skip);
        if (n < size)
            break;
    }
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

SOSIText DecodeSOSISource(const SOSISource& source, std::size_t blockSize)
{
    SOSIText out;
    // Not cleared: a small file touches only the pages it fills.
    const std::size_t size = std::max<std::size_t>(blockSize, 16);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    // First the character set, and the room the rows need.
    bool bom = false, found = false;
    std::string label;
    UTF8Check utf8;
    RowSplitter splitter;
    std::size_t rows = 0, rowBytes = 0, upper[256] = {};
    auto measure = [&](const std::uint8_t* p, std::size_t n) {
        ++rows;
        rowBytes += n;
        // The label: the first "..TEGNSETT" row (ASCII in every set named).
        if (found)
            return;
        const std::string_view row = Unindented({reinterpret_cast<const char*>(p), n});
        if (row.starts_with("..TEGNSETT") && (row.size() == 10 || row[10] == ' ')) {
            found = true;
            const std::string_view value = Unindented(row.substr(10));
            label = std::string(value.substr(0, value.find(' ')));
        }
    };
    ForEachBlock(source, buffer.get(), size, bom, [&](const std::uint8_t* p, std::size_t n) {
        utf8.Feed(p, n);
        CountUpper(p, n, upper);
        splitter.Feed(p, n, measure);
    });
    utf8.Finish();
    splitter.Finish(measure);
    SOSICharset set = SOSICharset::Guessed;
    if (utf8.valid) {
        set = SOSICharset::UTF8;
    } else {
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
    // Each upper byte of an 8-bit set grows by what its UTF-8 form adds.
    std::size_t grow = 0;
    if (set != SOSICharset::UTF8) {
        const ByteForms& forms = Forms(set);
        for (int b = 0x80; b < 0x100; ++b)
            grow += upper[b] * std::size_t(std::max(forms.length[b], std::uint8_t(2)) - 1);
    }
    out.rows.reserve(rows, rowBytes + grow);
    if (!source.rewind())
        return out;
    // Then the rows, decoded block by block.
    LargeBytes& text = out.rows.Text();
    auto decode = [&](const std::uint8_t* p, std::size_t n) {
        // Blanks are 0x20 in every set read: trimmed before decoding.
        while (n > 0 && *p == ' ') {
            ++p;
            --n;
        }
        while (n > 0 && p[n - 1] == ' ')
            --n;
        const std::size_t start = text.size();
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
        if (TwoCharacters(std::string_view(text.data(), text.size()).substr(start)))
            out.rows.Keep();
        else
            out.rows.Drop();
    };
    ForEachBlock(source, buffer.get(), size, bom, [&](const std::uint8_t* p, std::size_t n) { splitter.Feed(p, n, decode); });
    splitter.Finish(decode);
    return out;
}

SOSISource SOSIBytesSource(const std::uint8_t* data, std::size_t size)
{
    const auto at = std::make_shared<std::size_t>(0);
    SOSISource source;
    source.read = [=](std::uint8_t* into, std::size_t max) {
        const std::size_t n = std::min(max, size - *at);
        if (n > 0)
            std::memcpy(into, data + *at, n);
        *at += n;
        return n;
    };
    source.rewind = [at] {
        *at = 0;
        return true;
    };
    return source;
}

SOSIText DecodeSOSIBytes(const std::uint8_t* data, std::size_t size, std::size_t blockSize)
{
    return DecodeSOSISource(SOSIBytesSource(data, size), blockSize);
}
