// The sample listing and the hand-built main files and tables of the shapefile
// and dBASE tests (tests/import/ShapeOracle.hpp).
#include "tests/addon/3_import/ShapeOracle.hpp"

#include <algorithm>
#include <cstring>

namespace ShapeOracle {

namespace fs = std::filesystem;

std::vector<fs::path> SampleFiles(const char* ext)
{
    std::vector<fs::path> out;
    // The recursive iterator throws on a missing directory, so this check is what turns absent
    // samples into an empty list.
    if (!fs::exists(kShp))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(kShp))
        if (e.is_regular_file() && e.path().extension() == ext)
            out.push_back(e.path());
    // Directory iteration order is unspecified; sorting makes runs visit the files in the same
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

void PutBE(std::vector<std::uint8_t>& b, std::int32_t v)
{
    // High byte first. The cast to unsigned makes the shift work on the plain bit pattern, so -4
    // goes out as FF FF FF FC.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(std::uint32_t(v) >> s));
}

void PutLE(std::vector<std::uint8_t>& b, std::int32_t v)
{
    for (int s = 0; s <= 24; s += 8)
        b.push_back(std::uint8_t(std::uint32_t(v) >> s));
}

void PutD(std::vector<std::uint8_t>& b, double d)
{
    std::uint64_t u;
    // Copying the bits into an integer lets the shifts below put the low byte first whatever the
    // host's byte order.
    std::memcpy(&u, &d, 8);
    for (int s = 0; s < 64; s += 8)
        b.push_back(std::uint8_t(u >> s));
}

std::vector<std::uint8_t> MainHeader(std::int32_t type)
{
    std::vector<std::uint8_t> b;
    PutBE(b, 9994);
    for (int i = 0; i < 5; ++i)
        PutBE(b, 0);
    PutBE(b, 50);
    PutLE(b, 1000);
    PutLE(b, type);
    for (int i = 0; i < 8; ++i)
        PutD(b, 0);
    return b;
}

void SetFileLength(std::vector<std::uint8_t>& b)
{
    std::vector<std::uint8_t> words;
    PutBE(words, std::int32_t(b.size() / 2));
    // Bytes 24 to 27 follow the file code and five zero words (4 + 5 * 4). The buffer must already
    // hold the header, and later appends make the stated length stale.
    std::copy(words.begin(), words.end(), b.begin() + 24);
}

void PolyRecord(std::vector<std::uint8_t>& b, std::int32_t number, std::int32_t type, std::int32_t parts,
                std::int32_t points, const std::vector<std::int32_t>& starts, const Ring& xy)
{
    PutBE(b, number);
    // The length counts 16-bit words and follows what is really stored, not `parts` and `points`,
    // so a reader can still find the next record when those lie. One start and two points give (4
    // + 32 + 8 + 4 + 32) / 2 = 40.
    PutBE(b, (4 + 32 + 8 + 4 * std::int32_t(starts.size()) + 16 * std::int32_t(xy.size())) / 2);
    PutLE(b, type);
    for (int i = 0; i < 4; ++i)
        PutD(b, 0);
    PutLE(b, parts);
    PutLE(b, points);
    for (auto s : starts)
        PutLE(b, s);
    for (const auto& [x, y] : xy) {
        PutD(b, x);
        PutD(b, y);
    }
}

std::vector<std::uint8_t> PolygonFile(const std::vector<std::vector<Ring>>& shapes)
{
    auto b = MainHeader(5);
    std::int32_t number = 0;
    for (const auto& rings : shapes) {
        if (rings.empty()) {
            PutBE(b, ++number);
            // Two words hold just the type 0; the record still uses up a number, so later shapes
            // keep their place.
            PutBE(b, 2);
            PutLE(b, 0);
            continue;
        }
        std::vector<std::int32_t> starts;
        Ring xy;
        for (const auto& r : rings) {
            // Taken before the ring's points are added: rings of 5 and 4 points start at 0 and 5.
            starts.push_back(std::int32_t(xy.size()));
            xy.insert(xy.end(), r.begin(), r.end());
        }
        PolyRecord(b, ++number, 5, std::int32_t(rings.size()), std::int32_t(xy.size()), starts, xy);
    }
    SetFileLength(b);
    return b;
}

std::vector<std::uint8_t> DbfTable(std::uint16_t headerLength, std::uint16_t recordLength, std::uint32_t count,
                                   const std::vector<DbfField>& fields, const std::string& records)
{
    std::vector<std::uint8_t> b(32, 0);
    b[0] = 3;
    for (int i = 0; i < 4; ++i)
        b[4 + i] = std::uint8_t(count >> (8 * i));
    b[8] = std::uint8_t(headerLength);
    b[9] = std::uint8_t(headerLength >> 8);
    b[10] = std::uint8_t(recordLength);
    b[11] = std::uint8_t(recordLength >> 8);
    for (const auto& f : fields) {
        std::vector<std::uint8_t> d(32, 0);
        std::memcpy(d.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 11));
        d[11] = std::uint8_t(f.type);
        d[16] = std::uint8_t(f.length);
        d[17] = std::uint8_t(f.decimals);
        b.insert(b.end(), d.begin(), d.end());
    }
    b.push_back(0x0D);
    // Pads or cuts so that the records begin exactly at the stated length; a length too small for
    // the fields drops descriptors and the 0x0D mark.
    b.resize(headerLength, 0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

std::vector<std::uint8_t> DbfOf(const std::vector<DbfField>& fields, const std::vector<std::vector<std::string>>& rows)
{
    // Starts at 1 for the deletion flag, written below as a space for a live row.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.length;
    std::string records;
    for (const auto& r : rows) {
        records += ' ';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Each row needs a cell for every field; resizing pads short cells on the right and
            // cuts long ones.
            std::string cell = r[i];
            cell.resize(std::size_t(fields[i].length), ' ');
            records += cell;
        }
    }
    records += '\x1A';
    // Two fields give a header of 32 + 64 + 1 = 97 bytes, so DbfTable neither pads nor cuts.
    return DbfTable(std::uint16_t(32 + 32 * fields.size() + 1), std::uint16_t(recordLength), std::uint32_t(rows.size()),
                    fields, records);
}

}  // namespace ShapeOracle
