#include "import/shape/ShapeRead.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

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
    bool Box(GISBox& b) { return Double(b.xmin) && Double(b.ymin) && Double(b.xmax) && Double(b.ymax); }
    bool Doubles(std::int32_t n, std::vector<double>& out)
    {
        if (n < 0 || std::uint64_t(n) * 8 > left)
            return false;
        out.resize(std::size_t(n));
        if constexpr (std::endian::native == std::endian::little) {
            // One block: the file's doubles are little-endian like ours.
            if (n > 0)
                std::memcpy(out.data(), p, std::size_t(n) * 8);
            Skip(std::size_t(n) * 8);
        } else {
            for (auto& d : out)
                Double(d);
        }
        return true;
    }
    bool Longs(std::int32_t n, std::vector<std::int32_t>& out)
    {
        if (n < 0 || std::uint64_t(n) * 4 > left)
            return false;
        out.resize(std::size_t(n));
        for (auto& v : out)
            LE32(v);
        return true;
    }
    bool Points(std::int32_t n, std::vector<GISPoint>& out)
    {
        if (n < 0 || std::uint64_t(n) * 16 > left)
            return false;
        out.resize(std::size_t(n));
        static_assert(sizeof(GISPoint) == 16);
        if constexpr (std::endian::native == std::endian::little) {
            if (n > 0)
                std::memcpy(static_cast<void*>(out.data()), p, std::size_t(n) * 16);
            Skip(std::size_t(n) * 16);
        } else {
            for (auto& pt : out) {
                Double(pt.x);
                Double(pt.y);
            }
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

enum class RecordRead { Ok, Malformed };

// Part starts must begin at 0, rise strictly and stay inside the point list, or
// a later split into parts would index outside it.
bool PartStartsValid(const GISRecord& r)
{
    const std::int64_t n = std::int64_t(r.points.size());
    for (std::size_t i = 0; i < r.partStarts.size(); ++i) {
        const std::int32_t s = r.partStarts[i];
        if (s < 0 || s >= n)
            return false;
        if (i == 0 ? s != 0 : s <= r.partStarts[i - 1])
            return false;
    }
    return true;
}

// Reads the z block, then the measure block when the content still holds it:
// many writers leave the optional measures out of z records.
bool ReadZM(Cursor& c, GISRecord& r, bool withZ)
{
    const std::int32_t n = std::int32_t(r.points.size());
    if (withZ && !(c.Double(r.zmin) && c.Double(r.zmax) && c.Doubles(n, r.z)))
        return false;
    if (c.Left() >= 16 + std::uint64_t(n) * 8) {
        c.Double(r.mmin);
        c.Double(r.mmax);
        c.Doubles(n, r.m);
        r.hasM = true;
    }
    return true;
}

RecordRead ReadContent(Cursor& c, GISRecord& r)
{
    std::int32_t nParts = 0, nPoints = 0;
    switch (r.shapeType) {
        case 0:
            return RecordRead::Ok;
        case 1:
        case 11:
        case 21: {
            GISPoint pt;
            if (!(c.Double(pt.x) && c.Double(pt.y)))
                return RecordRead::Malformed;
            r.points.push_back(pt);
            r.box = {pt.x, pt.y, pt.x, pt.y};
            if (r.shapeType == 11) {
                r.z.resize(1);
                if (!c.Double(r.z[0]))
                    return RecordRead::Malformed;
                r.zmin = r.zmax = r.z[0];
            }
            if (r.shapeType != 1 && c.Left() >= 8) {
                r.m.resize(1);
                c.Double(r.m[0]);
                r.mmin = r.mmax = r.m[0];
                r.hasM = true;
            }
            return RecordRead::Ok;
        }
        case 8:
        case 18:
        case 28:
            if (!(c.Box(r.box) && c.LE32(nPoints) && c.Points(nPoints, r.points)))
                return RecordRead::Malformed;
            if (r.shapeType != 8 && !ReadZM(c, r, r.shapeType == 18))
                return RecordRead::Malformed;
            return RecordRead::Ok;
        case 3:
        case 5:
        case 13:
        case 15:
        case 23:
        case 25:
        case 31:
            if (!(c.Box(r.box) && c.LE32(nParts) && c.LE32(nPoints) && c.Longs(nParts, r.partStarts)))
                return RecordRead::Malformed;
            if (r.shapeType == 31 && !c.Longs(nParts, r.partTypes))
                return RecordRead::Malformed;
            if (!c.Points(nPoints, r.points) || !PartStartsValid(r))
                return RecordRead::Malformed;
            if (r.shapeType != 3 && r.shapeType != 5 &&
                !ReadZM(c, r, r.shapeType == 13 || r.shapeType == 15 || r.shapeType == 31))
                return RecordRead::Malformed;
            return RecordRead::Ok;
        default:
            return RecordRead::Malformed;
    }
}

}  // namespace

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
    records.clear();
    skippedRecords = 0;
    truncated = false;
}

SHPReadResult GISCls::ReadSHPBytes(const std::uint8_t* data, std::size_t size)
{
    Init();
    if (size < 100)
        return SHPReadResult::Unreadable;
    Cursor h(data, 100);
    std::int32_t reserved = 0;
    h.BE32(header.fileCode);
    for (int i = 0; i < 5; ++i)
        h.BE32(reserved);
    h.BE32(header.fileLength);
    h.LE32(header.version);
    h.LE32(header.shapeType);
    for (double& b : header.bounds)
        h.Double(b);

    // Positions in 64-bit arithmetic: a content length near the 32-bit limit
    // must not wrap the next record's start.
    std::uint64_t pos = 100;
    // Room for the records the first one's length suggests, never more than
    // the smallest records could fill.
    if (size >= 108) {
        Cursor first(data + 100, 8);
        std::int32_t number = 0, words = 0;
        first.BE32(number);
        first.BE32(words);
        const std::uint64_t each = 8 + (words > 2 ? std::uint64_t(words) * 2 : 4);
        records.reserve(std::size_t(std::min<std::uint64_t>((size - 100) / each + 1, (size - 100) / 12 + 1)));
    }
    while (pos < size) {
        if (size - pos < 8)
            break;  // a partial record header at the end: the file simply ends
        Cursor rh(data + pos, 8);
        std::int32_t number = 0, contentWords = 0;
        rh.BE32(number);
        rh.BE32(contentWords);
        // A content length below zero would never move on; treat the rest as lost.
        if (contentWords < 0) {
            truncated = true;
            break;
        }
        const std::uint64_t contentBytes = std::uint64_t(contentWords) * 2;
        if (contentBytes > size - pos - 8) {
            truncated = true;  // the record runs past the end of the file
            break;
        }
        GISRecord r;
        r.recordNumber = number;
        Cursor c(data + pos + 8, std::size_t(contentBytes));
        if (contentBytes >= 4) {
            c.LE32(r.shapeType);
            if (ReadContent(c, r) == RecordRead::Ok)
                records.push_back(std::move(r));
            else
                ++skippedRecords;
        } else {
            records.push_back(std::move(r));  // too short for a shape type: a null shape
        }
        pos += 8 + contentBytes;
    }
    return records.empty() && skippedRecords == 0 && !truncated ? SHPReadResult::NoShapes : SHPReadResult::Ok;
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

DBFReadResult DBFTable::ReadDBFBytes(const std::uint8_t* data, std::size_t size)
{
    fields.clear();
    cellBytes.clear();
    cellStart.assign(1, 0);
    recordCount = 0;
    if (size < 32)
        return DBFReadResult::Unreadable;
    statedRecordCount = std::uint32_t(data[4]) | std::uint32_t(data[5]) << 8 | std::uint32_t(data[6]) << 16 |
                        std::uint32_t(data[7]) << 24;
    headerLength = std::uint16_t(data[8] | data[9] << 8);
    recordLength = std::uint16_t(data[10] | data[11] << 8);
    languageId = data[29];

    // A descriptor is read only when it lies wholly inside the stated header
    // and the file: some writers end the header with a terminator one byte past
    // the last descriptor, and the bytes after it are record data.
    std::uint32_t fieldOffset = 1;  // byte 0 of a record is the deletion flag
    for (std::uint64_t off = 32; off + 32 <= headerLength && off + 32 <= size; off += 32) {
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
        fieldOffset += std::uint32_t(f.length);
        f.column = std::int32_t(fields.size());
        fields.push_back(std::move(f));
    }
    if (fields.empty() || recordLength == 0 || headerLength > size)
        return DBFReadResult::Ok;

    // Only the records the file holds whole, whatever the header states.
    const std::uint64_t fit = (size - headerLength) / recordLength;
    recordCount = std::int64_t(std::min<std::uint64_t>(statedRecordCount, fit));
    cellStart.reserve(std::size_t(recordCount) * fields.size() + 1);
    cellBytes.reserve(std::size_t(recordCount) * recordLength);
    for (std::int64_t r = 0; r < recordCount; ++r) {
        const char* rec = reinterpret_cast<const char*>(data + headerLength + std::uint64_t(r) * recordLength);
        std::size_t off = 1;
        for (const auto& f : fields) {
            const std::string_view cell = CutBlanksView(rec + off, std::size_t(f.length));
            cellBytes.append(cell.data(), cell.size());
            cellStart.push_back(cellBytes.size());
            off += std::size_t(f.length);
        }
    }
    return DBFReadResult::Ok;
}
