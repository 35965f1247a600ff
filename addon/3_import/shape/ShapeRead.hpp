// Low-level reading of shapefile main files (.shp) and their dBASE tables (.dbf).
// Both read the file's bytes held in memory or from a source in large blocks;
// every read is checked against what is there: the files come from outside and
// may be cut short or lie about their counts and lengths.
#pragma once

#include "addon/3_import/base/LargeVector.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Shape type codes as stored.
bool SHPTypeHasZ(std::int32_t type);
bool SHPTypeHasM(std::int32_t type);

struct GISPoint {
    double x = 0.0;
    double y = 0.0;
};

// Hands out a file's bytes in order: puts up to `max` bytes at `into` and
// returns how many, 0 at the end of the file or when reading fails.
using SHPByteSource = std::function<std::size_t(std::uint8_t* into, std::size_t max)>;

// Bytes that a read fills next: growing the list leaves them as they are
// instead of clearing them first, and a large list takes large pages (see
// LargeVector.hpp), so a table of millions of rows costs no page fault per
// 4 KiB and no second pass over its bytes.
template <class T>
struct SHPFilledAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = SHPFilledAllocator<U>;
    };
    SHPFilledAllocator() = default;
    template <class U>
    SHPFilledAllocator(const SHPFilledAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(ImportMemory::AllocateBytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { ImportMemory::FreeBytes(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;  // no value: a read writes it next
    }
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const SHPFilledAllocator<U>&) const noexcept
    {
        return true;
    }
};
using SHPBytes = std::vector<char, SHPFilledAllocator<char>>;

// The file's bytes a stretch at a time: from memory as they are, or from a
// source through one buffer filled in large blocks. The buffer grows only while
// the source keeps delivering, so a stated length cannot make it allocate more
// than the file holds.
class SHPWindow {
public:
    SHPWindow(const std::uint8_t* data, std::size_t size) : p_(data), avail_(size) {}
    explicit SHPWindow(const SHPByteSource& source) : source_(&source) {}

    const std::uint8_t* Data() const { return p_; }
    std::size_t Available() const { return avail_; }
    void Consume(std::size_t n)
    {
        p_ += n;
        avail_ -= n;
    }

    // Makes `n` bytes available at Data(); false when the file ends first.
    bool Need(std::uint64_t n)
    {
        if (avail_ >= n)
            return true;
        if (source_ == nullptr || ended_)
            return false;
        if (avail_ > 0 && p_ != buf_.data())
            std::memmove(buf_.data(), p_, avail_);
        while (avail_ < n) {
            if (avail_ == buf_.size())
                buf_.resize(std::max<std::size_t>(kBlock, buf_.size() * 2));
            const std::size_t got = (*source_)(buf_.data() + avail_, buf_.size() - avail_);
            if (got == 0) {
                ended_ = true;
                break;
            }
            avail_ += std::min(got, buf_.size() - avail_);
        }
        p_ = buf_.data();
        return avail_ >= n;
    }

    // Appends up to `n` bytes to `out`: those at hand, then from the source
    // straight into `out`. Its room is its capacity (reserved by the caller
    // from the file's length) and, once that is full, as much again as it
    // holds (a block at least): a stated length that the source does not
    // bear out costs no more than twice what was delivered, and nothing is
    // cleared first.
    void Drain(std::uint64_t n, SHPBytes& out)
    {
        const std::size_t now = std::size_t(std::min<std::uint64_t>(n, avail_));
        out.insert(out.end(), reinterpret_cast<const char*>(p_), reinterpret_cast<const char*>(p_) + now);
        Consume(now);
        n -= now;
        if (n == 0 || source_ == nullptr || ended_)
            return;
        p_ = buf_.data();  // nothing is at hand now
        std::size_t at = out.size();
        while (n > 0 && !ended_) {
            if (at == out.size()) {
                const std::size_t room = out.capacity() > at ? out.capacity() - at : std::max(kBlock, at);
                out.resize(at + std::size_t(std::min<std::uint64_t>(n, room)));
            }
            const std::size_t want = out.size() - at;
            const std::size_t got = std::min((*source_)(reinterpret_cast<std::uint8_t*>(out.data() + at), want), want);
            ended_ = got == 0;
            at += got;
            n -= got;
        }
        out.resize(at);
    }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;
    const SHPByteSource* source_ = nullptr;
    std::vector<std::uint8_t, SHPFilledAllocator<std::uint8_t>> buf_;
    const std::uint8_t* p_ = nullptr;
    std::size_t avail_ = 0;
    bool ended_ = false;
};

// One record of the main file as GISCls hands it out. Its points and part
// starts lie in the reader's file-wide lists, one buffer each, so that a
// million small records cost no million allocations; the record says where.
// Null shapes are kept (type 0, no points) so that a record keeps its number
// and with it its row in the table.
struct GISRecord {
    std::int32_t recordNumber = 0;
    std::int32_t shapeType = 0;
    std::uint32_t firstPoint = 0, pointCount = 0;
    std::uint32_t firstPart = 0, partCount = 0;
};

struct GISHeader {
    std::int32_t fileCode = 0;
    std::int32_t fileLength = 0;  // in 16-bit words, as stated; not used for reading
    std::int32_t version = 0;
    std::int32_t shapeType = 0;
    double bounds[8] = {};
};

enum class SHPReadResult {
    Ok,         // at least one record read
    NoShapes,   // a valid header and no record after it
    Unreadable  // shorter than its header
};

class GISCls {
public:
    // Reads the whole main file. Records are read until the file ends, a record
    // runs past the end of the file or its content length would not move on; the
    // records read before stay. Measures are passed over: nothing uses them.
    SHPReadResult ReadSHPBytes(const std::uint8_t* data, std::size_t size) { return Read({data, size}, size); }
    // The same from a source read in large blocks; `sizeHint` is the file's
    // length (0 when not known), which sizes the lists once.
    SHPReadResult ReadSHP(const SHPByteSource& source, std::uint64_t sizeHint)
    {
        return Read(SHPWindow(source), sizeHint);
    }

    void Init();

    // Appends a record made elsewhere; part starts count from its first point,
    // z is empty or one value per point.
    void Add(std::int32_t recordNumber, std::int32_t shapeType, std::span<const GISPoint> pts,
             std::span<const double> zs = {}, std::span<const std::int32_t> starts = {});

    std::size_t RecordCount() const { return numbers_.size(); }
    GISRecord Record(std::size_t i) const
    {
        return {numbers_[i], types_[i], firstPoint_[i], firstPoint_[i + 1] - firstPoint_[i], firstPart_[i],
                firstPart_[i + 1] - firstPart_[i]};
    }
    std::span<const GISPoint> Points(const GISRecord& r) const { return {points_.data() + r.firstPoint, r.pointCount}; }
    // Empty for a record without z.
    std::span<const double> Z(const GISRecord& r) const
    {
        return SHPTypeHasZ(r.shapeType) ? std::span<const double>(z_.data() + r.firstPoint, r.pointCount)
                                        : std::span<const double>();
    }
    std::span<const std::int32_t> PartStarts(const GISRecord& r) const
    {
        return {partStarts_.data() + r.firstPart, r.partCount};
    }
    // Empty but for multipatches.
    std::span<const std::int32_t> PartTypes(const GISRecord& r) const
    {
        return r.shapeType == 31 ? std::span<const std::int32_t>(partTypes_.data() + r.firstPart, r.partCount)
                                 : std::span<const std::int32_t>();
    }

    GISHeader header;
    std::int64_t skippedRecords = 0;  // records whose content is malformed (bad part starts, counts)
    bool truncated = false;            // reading stopped before the end of the file

private:
    friend class SHPRecordReader;
    SHPReadResult Read(SHPWindow&& w, std::uint64_t sizeHint);

    // One entry per record; the first-point and first-part lists hold one
    // more, the end of the last record.
    // Large pages for a survey's millions (LargeVector.hpp).
    LargeVector<std::int32_t> numbers_;
    LargeVector<std::uint8_t> types_;  // only known types are kept, all below 256
    LargeVector<std::uint32_t> firstPoint_{0};
    LargeVector<std::uint32_t> firstPart_{0};
    // Every record's points; z is empty while no record has z, else runs
    // beside the points (0 for the records without).
    LargeVector<GISPoint> points_;
    LargeVector<double> z_;
    LargeVector<std::int32_t> partStarts_;
    LargeVector<std::int32_t> partTypes_;  // beside the part starts once a multipatch is read
};

// Removes leading and trailing blanks; a NUL ends the text.
std::string CutBlanks(const char* begin, std::size_t length);
std::string_view CutBlanksView(const char* begin, std::size_t length);

struct DBFFieldData {
    std::string name;
    char typeChar = 'C';
    short typeCode = 1;  // 1 for every type but "N"; for "N" the negated decimal count
    short length = 0;
    unsigned char selected = 0;  // included in a new GIS part
    std::int32_t column = -1;    // its place in the file's records
};

enum class DBFReadResult { Ok, Unreadable };

class DBFTable {
public:
    DBFReadResult ReadDBFBytes(const std::uint8_t* data, std::size_t size) { return Read({data, size}, size); }
    // The same from a source read in large blocks; `sizeHint` as for GISCls::ReadSHP.
    DBFReadResult ReadDBF(const SHPByteSource& source, std::uint64_t sizeHint)
    {
        return Read(SHPWindow(source), sizeHint);
    }

    std::int64_t RecordCount() const { return recordCount; }
    std::size_t FieldCount() const { return fields.size(); }
    // The cell's bytes without leading and trailing blanks (and from a NUL on);
    // no code-page conversion. Valid while the table lives.
    std::string_view Cell(std::int64_t record, std::size_t field) const
    {
        return CutBlanksView(rows_.data() + std::size_t(record) * recordLength + fieldOffset_[field],
                             std::size_t(fields[field].length));
    }

    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint32_t statedRecordCount = 0;
    std::uint8_t languageId = 0;
    std::vector<DBFFieldData> fields;

private:
    DBFReadResult Read(SHPWindow&& w, std::uint64_t sizeHint);

    std::int64_t recordCount = 0;
    // The records as stored, in one buffer; cells are cut out when asked for.
    SHPBytes rows_;
    std::vector<std::uint32_t> fieldOffset_;  // of each field in its record
};

