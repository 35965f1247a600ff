#include "addon/3_import/shape/ShapeRead.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// A cursor over one stretch of bytes; every read is checked against its end.
class Cursor {
public:
    Cursor(const std::uint8_t* begin, std::size_t size) : p(begin), left(size) {}

    std::size_t Left() const { return left; }

    bool LE32(std::int32_t& v)
    {
        if (left < 4)
            return false;
        const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                std::uint32_t(p[3]) << 24;
        v = static_cast<std::int32_t>(u);
        Skip(4);
        return true;
    }
    bool BE32(std::int32_t& v)
    {
        if (left < 4)
            return false;
        const std::uint32_t u = std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
                                std::uint32_t(p[0]) << 24;
        v = static_cast<std::int32_t>(u);
        Skip(4);
        return true;
    }
    bool Double(double& v)
    {
        if (left < 8)
            return false;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p, 8);
        } else {
            std::uint64_t u = 0;
            for (int i = 7; i >= 0; --i)
                u = (u << 8) | p[i];
            std::memcpy(&v, &u, 8);
        }
        Skip(8);
        return true;
    }
    // The bounding box of a record: the points say it again.
    bool SkipBox()
    {
        if (left < 32)
            return false;
        Skip(32);
        return true;
    }
    void Swapped(double& d) { Double(d); }
    void Swapped(GISPoint& pt) { Double(pt.x), Double(pt.y); }
    void Swapped(std::int32_t& v) { LE32(v); }
    // Appends n little-endian values of type T (doubles, points of two
    // doubles, 32-bit integers) in one block.
    template <typename V>
    bool Append(std::int64_t n, V& out)
    {
        using T = typename V::value_type;
        if (n < 0 || std::uint64_t(n) * sizeof(T) > left)
            return false;
        const std::size_t at = out.size();
        out.resize(at + std::size_t(n));
        if constexpr (std::endian::native == std::endian::little) {
            if (n > 0)
                std::memcpy(static_cast<void*>(out.data() + at), p, std::size_t(n) * sizeof(T));
            Skip(std::size_t(n) * sizeof(T));
        } else {
            for (std::size_t i = at; i < out.size(); ++i)
                Swapped(out[i]);
        }
        return true;
    }
    void Skip(std::size_t n)
    {
        p += n;
        left -= n;
    }

private:
    const std::uint8_t* p;
    std::size_t left;
};

bool IsPointType(std::int32_t t) { return t == 1 || t == 11 || t == 21; }
bool IsMultiPointType(std::int32_t t) { return t == 8 || t == 18 || t == 28; }
bool IsPartsType(std::int32_t t) { return t == 3 || t == 5 || t == 13 || t == 15 || t == 23 || t == 25 || t == 31; }

// Part starts must begin at 0, rise strictly and stay inside the point list, or
// a later split into parts would index outside it.
bool PartStartsValid(std::span<const std::int32_t> starts, std::uint32_t pointCount)
{
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int32_t s = starts[i];
        if (s < 0 || std::uint32_t(s) >= pointCount)
            return false;
        if (i == 0 ? s != 0 : s <= starts[i - 1])
            return false;
    }
    return true;
}

// The lists hold 32-bit positions: 4 G points are 64 GB of coordinates, far
// beyond any file we could hold.
constexpr std::uint64_t kMaxListSize = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Appends one record's content to the reader's lists; a malformed record
// leaves them as they were.
class SHPRecordReader {
public:
    explicit SHPRecordReader(GISCls& gis) : g(gis) {}

    bool Read(Cursor& c, std::int32_t type)
    {
        const std::size_t points = g.points_.size(), parts = g.partStarts_.size();
        if (Content(c, type))
            return true;
        g.points_.resize(points);
        g.partStarts_.resize(parts);
        Cut(g.partTypes_, parts);
        Cut(g.z_, points);
        return false;
    }

    // z and part types run beside the points (part starts) once any record
    // has them: the ones before get zeros.
    // Mostly the list is level with them already: a PointZ file asks once a
    // point, and the call to resize cost more than the point's own reading.
    template <typename V>
    static void Beside(V& v, std::size_t first)
    {
        if (v.size() != first)
            v.resize(first);
    }
    template <typename V>
    static void Cut(V& v, std::size_t first)
    {
        v.resize(std::min(v.size(), first));
    }

private:
    bool Content(Cursor& c, std::int32_t t)
    {
        std::int32_t nParts = 0, nPoints = 0;
        const std::size_t first = g.points_.size();
        if (t == 0)
            return true;
        if (IsPointType(t))
            return c.Append(1, g.points_) && (t != 11 || Values(c, first, 1));
        if (IsMultiPointType(t))
            return c.SkipBox() && c.LE32(nPoints) && c.Append(nPoints, g.points_) && (t != 18 || Z(c, first, nPoints));
        if (!IsPartsType(t))
            return false;
        const std::size_t firstPart = g.partStarts_.size();
        if (!(c.SkipBox() && c.LE32(nParts) && c.LE32(nPoints) && c.Append(nParts, g.partStarts_)))
            return false;
        if (t == 31) {
            Beside(g.partTypes_, firstPart);
            if (!c.Append(nParts, g.partTypes_))
                return false;
        }
        if (!c.Append(nPoints, g.points_))
            return false;
        if (!PartStartsValid({g.partStarts_.data() + firstPart, std::size_t(nParts)}, std::uint32_t(nPoints)))
            return false;
        return !SHPTypeHasZ(t) || Z(c, first, nPoints);
    }

    // The z block: its range, then the values. The measure block after it is
    // optional in real files and not kept.
    bool Z(Cursor& c, std::size_t first, std::int32_t n)
    {
        double range = 0;
        return c.Double(range) && c.Double(range) && Values(c, first, n);
    }

    bool Values(Cursor& c, std::size_t first, std::int32_t n)
    {
        Beside(g.z_, first);
        return c.Append(n, g.z_);
    }

    GISCls& g;
};

bool SHPTypeHasZ(std::int32_t type)
{
    return type == 11 || type == 13 || type == 15 || type == 18 || type == 31;
}

bool SHPTypeHasM(std::int32_t type)
{
    return SHPTypeHasZ(type) || type == 21 || type == 23 || type == 25 || type == 28;
}

void GISCls::Init()
{
    header = {};
    numbers_.clear();
    types_.clear();
    firstPoint_.assign(1, 0);
    firstPart_.assign(1, 0);
    points_.clear();
    z_.clear();
    partStarts_.clear();
    partTypes_.clear();
    skippedRecords = 0;
    truncated = false;
}

void GISCls::Add(std::int32_t recordNumber, std::int32_t shapeType, std::span<const GISPoint> pts,
                 std::span<const double> zs, std::span<const std::int32_t> starts)
{
    if (!zs.empty()) {
        SHPRecordReader::Beside(z_, points_.size());
        z_.insert(z_.end(), zs.begin(), zs.end());
    }
    points_.insert(points_.end(), pts.begin(), pts.end());
    if (!z_.empty())
        z_.resize(points_.size());
    partStarts_.insert(partStarts_.end(), starts.begin(), starts.end());
    numbers_.push_back(recordNumber);
    types_.push_back(std::uint8_t(shapeType));
    firstPoint_.push_back(std::uint32_t(points_.size()));
    firstPart_.push_back(std::uint32_t(partStarts_.size()));
}

SHPReadResult GISCls::Read(SHPWindow&& w, std::uint64_t sizeHint)
{
    Init();
    if (!w.Need(100))
        return SHPReadResult::Unreadable;
    Cursor h(w.Data(), 100);
    std::int32_t reserved = 0;
    h.BE32(header.fileCode);
    for (int i = 0; i < 5; ++i)
        h.BE32(reserved);
    h.BE32(header.fileLength);
    h.LE32(header.version);
    h.LE32(header.shapeType);
    for (double& b : header.bounds)
        h.Double(b);
    w.Consume(100);

    // Room for as many records as the first one's size suggests: files hold
    // records of one type, mostly alike. Never more than the file can fill.
    if (sizeHint > 100 && w.Need(8)) {
        Cursor first(w.Data(), 8);
        std::int32_t number = 0, words = 0;
        first.BE32(number);
        first.BE32(words);
        const std::uint64_t content = words > 2 ? std::uint64_t(words) * 2 : 4;
        const std::uint64_t records = std::min((sizeHint - 100) / (8 + content) + 1, (sizeHint - 100) / 12 + 1);
        std::int32_t type = 0, nParts = 0, nPoints = 1;
        if (w.Need(8 + 44)) {
            Cursor c(w.Data() + 8, 44);
            c.LE32(type);
            if (IsMultiPointType(type)) {
                c.Skip(32);
                c.LE32(nPoints);
            } else if (IsPartsType(type)) {
                c.Skip(32);
                c.LE32(nParts);
                c.LE32(nPoints);
            }
        }
        const std::uint64_t points = std::min(records * std::uint64_t(std::max(nPoints, 0)), sizeHint / 16);
        const std::uint64_t parts = std::min(records * std::uint64_t(std::max(nParts, 0)), sizeHint / 4);
        numbers_.reserve(std::size_t(records));
        types_.reserve(std::size_t(records));
        firstPoint_.reserve(std::size_t(records) + 1);
        firstPart_.reserve(std::size_t(records) + 1);
        points_.reserve(std::size_t(points));
        partStarts_.reserve(std::size_t(parts));
        if (SHPTypeHasZ(type))
            z_.reserve(std::size_t(points));
    }

    SHPRecordReader reader(*this);
    while (w.Need(8)) {  // a partial record header at the end: the file simply ends
        Cursor rh(w.Data(), 8);
        std::int32_t number = 0, contentWords = 0;
        rh.BE32(number);
        rh.BE32(contentWords);
        // A content length below zero would never move on; treat the rest as lost.
        const std::uint64_t contentBytes = std::uint64_t(std::max(contentWords, 0)) * 2;
        if (contentWords < 0 || !w.Need(8 + contentBytes) || points_.size() + contentBytes / 16 > kMaxListSize ||
            partStarts_.size() + contentBytes / 4 > kMaxListSize) {
            truncated = true;  // the record runs past the end of the file
            break;
        }
        Cursor c(w.Data() + 8, std::size_t(contentBytes));
        std::int32_t type = 0;  // too short for a shape type: a null shape
        if (contentBytes < 4 || (c.LE32(type), reader.Read(c, type))) {
            numbers_.push_back(number);
            types_.push_back(std::uint8_t(type));
            firstPoint_.push_back(std::uint32_t(points_.size()));
            firstPart_.push_back(std::uint32_t(partStarts_.size()));
        } else {
            ++skippedRecords;
        }
        w.Consume(std::size_t(8 + contentBytes));
    }
    // Records without z after the last with z still run beside.
    if (!z_.empty())
        z_.resize(points_.size());
    if (!partTypes_.empty())
        partTypes_.resize(partStarts_.size());
    return numbers_.empty() && skippedRecords == 0 && !truncated ? SHPReadResult::NoShapes : SHPReadResult::Ok;
}

std::string CutBlanks(const char* begin, std::size_t length)
{
    return std::string(CutBlanksView(begin, length));
}

std::string_view CutBlanksView(const char* begin, std::size_t length)
{
    std::size_t b = 0, e = length;
    while (b < e && begin[b] == ' ')
        ++b;
    while (e > b && begin[e - 1] == ' ')
        --e;
    // The cell is a NUL-terminated text: bytes after a NUL are not part of it.
    const void* nul = std::memchr(begin + b, '\0', e - b);
    if (nul) {
        e = std::size_t(static_cast<const char*>(nul) - begin);
        while (e > b && begin[e - 1] == ' ')
            --e;
    }
    return std::string_view(begin + b, e - b);
}

DBFReadResult DBFTable::Read(SHPWindow&& w, std::uint64_t sizeHint)
{
    fields.clear();
    fieldOffset_.clear();
    rows_.clear();
    recordCount = 0;
    if (!w.Need(32))
        return DBFReadResult::Unreadable;
    const std::uint8_t* data = w.Data();
    statedRecordCount = std::uint32_t(data[4]) | std::uint32_t(data[5]) << 8 | std::uint32_t(data[6]) << 16 |
                        std::uint32_t(data[7]) << 24;
    headerLength = std::uint16_t(data[8] | data[9] << 8);
    recordLength = std::uint16_t(data[10] | data[11] << 8);
    languageId = data[29];

    // A descriptor is read only when it lies wholly inside the stated header
    // and the file: some writers end the header with a terminator one byte past
    // the last descriptor, and the bytes after it are record data.
    const bool wholeHeader = w.Need(headerLength);
    const std::size_t header = std::min<std::size_t>(headerLength, w.Available());
    data = w.Data();
    std::uint32_t fieldOffset = 1;  // byte 0 of a record is the deletion flag
    for (std::size_t off = 32; off + 32 <= header; off += 32) {
        const std::uint8_t* d = data + off;
        if (d[0] == 0x0D)
            break;
        DBFFieldData f;
        std::size_t nameLen = 0;
        while (nameLen < 11 && d[nameLen] != 0)
            ++nameLen;
        f.name.assign(reinterpret_cast<const char*>(d), nameLen);
        f.typeChar = char(d[11]);
        f.length = short(d[16]);
        f.typeCode = f.typeChar == 'N' ? short(-short(d[17])) : short(1);
        // A field reaching past the record would read the next record's bytes.
        if (fieldOffset + std::uint32_t(f.length) > recordLength)
            break;
        fieldOffset_.push_back(fieldOffset);
        fieldOffset += std::uint32_t(f.length);
        f.column = std::int32_t(fields.size());
        fields.push_back(std::move(f));
    }
    if (fields.empty() || recordLength == 0 || !wholeHeader)
        return DBFReadResult::Ok;

    // Only the records the file holds whole, whatever the header states.
    w.Consume(headerLength);
    std::uint64_t stated = std::uint64_t(statedRecordCount) * recordLength;
    if (sizeHint > headerLength)
        rows_.reserve(std::size_t(std::min(stated, sizeHint - headerLength)));
    w.Drain(stated, rows_);
    recordCount = std::int64_t(rows_.size() / recordLength);
    rows_.resize(std::size_t(recordCount) * recordLength);
    return DBFReadResult::Ok;
}
