#include "addon/3_import/sosi/SOSIText.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOSI_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOSI_POOL_SANITIZED 1
#endif
#endif
#if defined(SOSI_POOL_SANITIZED)
#include <sanitizer/asan_interface.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Appends the bytes decoded: runs of ASCII as they are (found eight bytes at
// a time), every other byte by its form.
void AppendDecoded(LargeBytes& out, const std::uint8_t* p, std::size_t n, const ByteForms& forms)
{
    std::size_t i = 0;
    std::uint64_t x = 0;
    while (i < n) {
        std::size_t j = i;
#if defined(__SSE2__)
        while (j + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j))) == 0)
            j += 16;
#endif
        while (j + 8 <= n && (std::memcpy(&x, p + j, 8), (x & 0x8080808080808080ull) == 0))
            j += 8;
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
// at a time: a byte's top bit marks it exactly when it equals the one sought.
std::size_t FindBreak(const std::uint8_t* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    // Sixteen at a time where the processor compares bytes in parallel.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (const unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))))
            return i + std::size_t(std::countr_zero(m));
        i += 16;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    std::uint64_t x = 0;
    while (i + 8 <= n) {
        std::memcpy(&x, p + i, 8);
        if (const std::uint64_t m = zeroBytes(x ^ (kOnes * '\n')) | zeroBytes(x ^ (kOnes * '\r')))
            return i + std::size_t(std::countr_zero(m) / 8);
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
    // Calls `row(bytes, length)` for each row the block completes; a `row`
    // that answers true stops the splitting (the rest is not looked at).
    template <class F>
    void Feed(const std::uint8_t* p, std::size_t n, F&& row)
    {
        const auto call = [&](const std::uint8_t* b, std::size_t length) {
            if constexpr (std::is_same_v<std::invoke_result_t<F&, const std::uint8_t*, std::size_t>, bool>)
                return row(b, length);
            row(b, length);
            return false;
        };
        std::size_t i = 0;
        if (afterCR_ && n > 0) {
            afterCR_ = false;
            if (p[0] == '\n')
                i = 1;
        }
        std::size_t start = i;
        while ((i = FindBreak(p, i, n)) < n) {
            if (carry_.empty()) {
                if (call(p + start, i - start))
                    return;
            } else {
                carry_.append(reinterpret_cast<const char*>(p) + start, i - start);
                const bool stop = call(reinterpret_cast<const std::uint8_t*>(carry_.data()), carry_.size());
                carry_.clear();
                if (stop)
                    return;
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

// What the rows of a file need, counted over its blocks (sixteen bytes at a
// time where the processor has the instructions): its row ends (CR LF as
// one), bytes and each byte of 0x80 and above.
class Tally {
public:
    std::size_t bytes = 0, upper[256] = {};

    std::size_t Breaks() const { return cr_ + lf_ - pairs_; }
    // The bytes that are not row ends.
    std::size_t RowBytes() const { return bytes - cr_ - lf_; }

    void Feed(const std::uint8_t* p, std::size_t n)
    {
        if (n == 0)
            return;
        bytes += n;
        pairs_ += afterCR_ && p[0] == '\n';
        afterCR_ = p[n - 1] == '\r';
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
        // Byte counters of matches (each match subtracts -1), summed out
        // before any can pass 255.
        __m128i crs = zero, lfs = zero, pairs = zero;
        auto flush = [&] {
            auto sum = [&](__m128i v) {
                const __m128i s = _mm_sad_epu8(v, zero);
                return std::size_t(_mm_cvtsi128_si64(s)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
            };
            cr_ += sum(crs);
            lf_ += sum(lfs);
            pairs_ += sum(pairs);
            crs = lfs = pairs = zero;
        };
        int rounds = 0;
        for (; i + 17 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i isCR = _mm_cmpeq_epi8(v, cr);
            crs = _mm_sub_epi8(crs, isCR);
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, lf));
            pairs = _mm_sub_epi8(pairs, _mm_and_si128(isCR, _mm_cmpeq_epi8(next, lf)));
            if (_mm_movemask_epi8(v) != 0)
                for (std::size_t k = i; k < i + 16; ++k)
                    upper[p[k]] += p[k] >> 7;
            if (++rounds == 255) {
                flush();
                rounds = 0;
            }
        }
        flush();
#endif
        for (; i < n; ++i) {
            const std::uint8_t c = p[i];
            cr_ += c == '\r';
            lf_ += c == '\n';
            pairs_ += c == '\r' && i + 1 < n && p[i + 1] == '\n';
            upper[c] += c >> 7;
        }
    }

private:
    std::size_t cr_ = 0, lf_ = 0, pairs_ = 0;
    bool afterCR_ = false;
};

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
    std::string labelText;
    UTF8Check utf8;
    RowSplitter splitter;
    Tally tally;
    // The label: the first "..TEGNSETT" row (ASCII in every set named); rows
    // are looked at only until it is found.
    // True once found: the rest of the block is not split.
    auto label = [&](const std::uint8_t* p, std::size_t n) {
        if (found)
            return true;
        const std::string_view row = Unindented({reinterpret_cast<const char*>(p), n});
        if (row.starts_with("..TEGNSETT") && (row.size() == 10 || row[10] == ' ')) {
            found = true;
            const std::string_view value = Unindented(row.substr(10));
            labelText = std::string(value.substr(0, value.find(' ')));
        }
        return found;
    };
    ForEachBlock(source, buffer.get(), size, bom, [&](const std::uint8_t* p, std::size_t n) {
        utf8.Feed(p, n);
        tally.Feed(p, n);
        if (!found)
            splitter.Feed(p, n, label);
    });
    utf8.Finish();
    splitter.Finish(label);
    SOSICharset set = SOSICharset::Guessed;
    if (utf8.valid) {
        set = SOSICharset::UTF8;
    } else {
        const std::string key = Upper(labelText);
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
                                    ? "The SOSI file is labelled \"" + labelText +
                                          "\" but holds bytes that are no UTF-8; its letters were guessed."
                                    : "The SOSI character set \"" + labelText +
                                          "\" is not known; its letters were guessed.");
    }
    out.charset = set;
    // Each upper byte of an 8-bit set grows by what its UTF-8 form adds.
    std::size_t grow = 0;
    if (set != SOSICharset::UTF8) {
        const ByteForms& forms = Forms(set);
        for (int b = 0x80; b < 0x100; ++b)
            grow += tally.upper[b] * std::size_t(std::max(forms.length[b], std::uint8_t(2)) - 1);
    }
    // Row ends and blanks are not kept, so the bytes less the ends are room
    // enough, and a row per end and one after the last.
    out.rows.reserve(tally.Breaks() + 1, tally.RowBytes() + grow);
    if (!source.rewind())
        return out;
    // Then the rows, decoded block by block.
    LargeBytes& text = out.rows.Text();
    const ByteForms& setForms = Forms(set);
    const ByteForms& westernForms = Forms(SOSICharset::CP1252);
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
                AppendDecoded(text, p, n, westernForms);
            }
        } else {
            AppendDecoded(text, p, n, setForms);
        }
        if (TwoCharacters(std::string_view(text.data(), text.size()).substr(start)))
            out.rows.Keep();
        else
            out.rows.Drop();
    };
    ForEachBlock(source, buffer.get(), size, bom,
                 [&](const std::uint8_t* p, std::size_t n) { splitter.Feed(p, n, decode); });
    splitter.Finish(decode);
    return out;
}

namespace SOSIMemory {

namespace {

// Under the address sanitizer the room between blocks and what is given back
// is marked unusable, and every block ends in a gap of its own.
#if defined(SOSI_POOL_SANITIZED)
constexpr std::size_t kGap = 32;
void Unusable(const void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void Usable(const void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
constexpr std::size_t kGap = 0;
void Unusable(const void*, std::size_t) {}
void Usable(const void*, std::size_t) {}
#endif

constexpr std::size_t kChunk = std::size_t{2} << 20;
constexpr std::size_t kSmallest = 4096, kLargest = std::size_t{512} << 10;
constexpr std::size_t kHead = 64;  // the chunk's counts, then its blocks

struct Chunk {
    std::size_t live = 0;  // blocks handed out and not yet given back
    std::size_t used = kHead;
};

std::mutex gLock;
Chunk* gCurrent = nullptr;  // where blocks are cut from now
std::size_t gChunks = 0;    // held, the current one among them

bool Pooled(std::size_t bytes)
{
    return bytes >= kSmallest && bytes <= kLargest;
}

// A block of its own: large pages from 1 MiB on.
constexpr std::size_t kOwnPages = std::size_t{1} << 20;

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + kChunk - 1) / kChunk * kChunk;
}

// Gives back a chunk none of whose blocks is in use (the lock held).
void Drop(Chunk* c) noexcept
{
    Usable(c, kChunk);
    ::operator delete(static_cast<void*>(c), std::align_val_t(kChunk));
    --gChunks;
}

}  // namespace

void* Allocate(std::size_t bytes)
{
    if (bytes >= kOwnPages) {
        void* p = ::operator new(Rounded(bytes), std::align_val_t(kChunk));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, Rounded(bytes), MADV_HUGEPAGE);
#endif
        return p;
    }
    if (!Pooled(bytes))
        return ::operator new(bytes);
    const std::size_t asked = bytes;
    bytes = (bytes + kGap + 15) / 16 * 16;
    const std::lock_guard<std::mutex> hold(gLock);
    if (gCurrent == nullptr || gCurrent->used + bytes > kChunk) {
        if (gCurrent != nullptr && gCurrent->live == 0) {
            gCurrent->used = kHead;
        } else {
            // A full chunk with blocks in use goes when its last block does.
            void* p = ::operator new(kChunk, std::align_val_t(kChunk));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            madvise(p, kChunk, MADV_HUGEPAGE);  // a hint: refused, the chunk works as it is
#endif
            gCurrent = new (p) Chunk();
            ++gChunks;
            Unusable(static_cast<char*>(p) + kHead, kChunk - kHead);
        }
    }
    void* block = reinterpret_cast<char*>(gCurrent) + gCurrent->used;
    Usable(block, asked);
    gCurrent->used += bytes;
    ++gCurrent->live;
    return block;
}

void Free(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (bytes >= kOwnPages) {
        ::operator delete(p, std::align_val_t(kChunk));
        return;
    }
    if (!Pooled(bytes)) {
        ::operator delete(p);
        return;
    }
    Unusable(p, bytes);
    const std::lock_guard<std::mutex> hold(gLock);
    Chunk* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1));
    if (--c->live > 0)
        return;
    if (c == gCurrent)
        c->used = kHead;  // empty: cut from its start again
    else
        Drop(c);
}

void LetGo() noexcept
{
    const std::lock_guard<std::mutex> hold(gLock);
    Chunk* c = std::exchange(gCurrent, nullptr);
    if (c != nullptr && c->live == 0)
        Drop(c);
}

std::size_t ChunkBytes() noexcept
{
    const std::lock_guard<std::mutex> hold(gLock);
    return gChunks * kChunk;
}

}  // namespace SOSIMemory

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
