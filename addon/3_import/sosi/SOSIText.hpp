// Turning the bytes of a SOSI file into rows of UTF-8 text.
//
// The character set is decided for the whole file before it is split into
// rows: a byte-order mark first, then whether every byte is valid UTF-8 (files
// often carry a label that does not match their bytes), then the file's own
// "..TEGNSETT" label, and when there is none the Nordic ten-byte mapping row by
// row. The framework converts neither code page 865 nor ISO 8859-10, so the
// tables live here.
#pragma once

#include "addon/3_import/base/LargeVector.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Memory for the reader's long lists (points, row ends): a block of 4 KiB up
// to 512 KiB is cut from a 2 MiB chunk that asks for large pages, so a file of
// a million points costs a dozen first writes to fresh memory rather than
// thousands; a chunk goes when its last block does, the one cut from now
// only once it is let go. A block of 1 MiB or more takes large pages of its
// own; the others come from the usual allocator.
namespace SOSIMemory {
void* Allocate(std::size_t bytes);
void Free(void* p, std::size_t bytes) noexcept;
// Lets the chunk that blocks are cut from now go: at once when none of its
// blocks is in use, else with its last block. The next block starts a chunk.
void LetGo() noexcept;
// The bytes of the chunks held now, with blocks in use or kept for the next.
std::size_t ChunkBytes() noexcept;
// A user of the pool: as one goes, it lets the chunk go, so that an import's
// megabytes of lists are not held once its reader is gone. Declared first in
// its owner, it goes after the owner's lists.
struct Tenant {
    Tenant() = default;
    Tenant(const Tenant&) = default;
    Tenant& operator=(const Tenant&) = default;
    ~Tenant() { LetGo(); }
};
}  // namespace SOSIMemory

template <class T>
using SOSIAllocator = ImportMemory::BytesAllocator<T, SOSIMemory::Allocate, SOSIMemory::Free>;

// Rows of text in one buffer: a file of a million short rows costs no million
// allocations. Large buffers take large pages (the first write to fresh memory
// is paid per page), and a row's end is kept in 32 bits, with the rare rows
// where the text passes another 4 GiB noted apart.
class SOSIRows {
public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t b = i == 0 ? 0 : End(i - 1);
        return std::string_view(bytes_.data() + b, End(i) - b);
    }
    void reserve(std::size_t rows, std::size_t bytes)
    {
        ends_.reserve(rows);
        bytes_.reserve(bytes);
    }
    void push_back(std::string_view row)
    {
        bytes_.append(row);
        Keep();
    }
    // Rows are written in place: open one, append to Text(), then keep or drop it.
    LargeBytes& Text() { return bytes_; }
    void Keep()
    {
        const std::uint64_t end = bytes_.size();
        const std::uint64_t high = end >> 32;
        if (high != (wraps_.empty() ? 0 : wraps_.back().second))
            wraps_.emplace_back(ends_.size(), high);
        ends_.push_back(std::uint32_t(end));
    }
    void Drop() { bytes_.resize(ends_.empty() ? 0 : End(ends_.size() - 1)); }
    bool operator==(const SOSIRows& o) const
    {
        return ends_ == o.ends_ && wraps_ == o.wraps_ && bytes_ == o.bytes_;
    }

    using const_iterator = ImportMemory::IndexIterator<SOSIRows, std::string_view>;
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::size_t End(std::size_t i) const { return wraps_.empty() ? ends_[i] : WrappedEnd(i); }
#if defined(__GNUC__)
    [[gnu::noinline]]
#endif
    std::size_t WrappedEnd(std::size_t i) const
    {
        std::uint64_t high = 0;
        for (auto it = wraps_.rbegin(); it != wraps_.rend(); ++it)
            if (it->first <= i) {
                high = it->second;
                break;
            }
        return std::size_t((high << 32) | ends_[i]);
    }
    LargeBytes bytes_;
    // Row i ends at ends_[i] (its low 32 bits) and starts where row i - 1 ends.
    std::vector<std::uint32_t, SOSIAllocator<std::uint32_t>> ends_;
    std::vector<std::pair<std::size_t, std::uint64_t>> wraps_;  // from this row on, the ends' high bits
};

struct SOSIText {
    SOSICharset charset = SOSICharset::Guessed;
    SOSIRows rows;                   // UTF-8, blanks trimmed at both ends, each at least 2 characters
    std::vector<std::string> notes;  // report lines (an unknown or false label)
};

// The bytes of a file in order, block by block: `read` fills at most `max`
// bytes and gives their count (0 at the end, or when reading fails: the caller
// keeps the failure); `rewind` goes back to the first byte, false when it
// cannot.
struct SOSISource {
    std::function<std::size_t(std::uint8_t* into, std::size_t max)> read;
    std::function<bool()> rewind;
};

inline constexpr std::size_t kSOSIBlock = std::size_t{1} << 20;

// Splits at LF, CR and CR LF; the end of the data ends the last row. The file
// is read twice in blocks of `blockSize` bytes (at least 16): once to decide
// its character set and measure it, once to decode it; it is never held whole.
// Nothing is decoded when the source cannot go back to its start.
SOSIText DecodeSOSISource(const SOSISource& source, std::size_t blockSize = kSOSIBlock);
// A source over bytes in memory (they must outlive it).
SOSISource SOSIBytesSource(const std::uint8_t* data, std::size_t size);
// Decodes bytes in memory.
SOSIText DecodeSOSIBytes(const std::uint8_t* data, std::size_t size, std::size_t blockSize = kSOSIBlock);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUTF8(const std::uint8_t* data, std::size_t size);

// Appends the UTF-8 form of one code point.
void AppendUTF8(std::string& out, char32_t c);

// Number of code points of a UTF-8 text.
std::size_t UTF8Length(std::string_view s);
