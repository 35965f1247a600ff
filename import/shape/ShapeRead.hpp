// Low-level reading of shapefile main files (.shp) and their dBASE tables (.dbf).
// Both work on the file's bytes held in memory, so every read is checked against
// what is there: the files come from outside and may be cut short or lie about
// their counts and lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GISPoint {
    double x = 0.0;
    double y = 0.0;
};

struct GISBox {
    double xmin = 1.79769313486231e308;
    double ymin = 1.79769313486231e308;
    double xmax = -1.79769313486231e308;
    double ymax = -1.79769313486231e308;
};

// One record of the main file. Null shapes are kept (type 0, no points) so that
// a record keeps its number and with it its row in the table.
struct GISRecord {
    std::int32_t recordNumber = 0;
    std::int32_t shapeType = 0;
    GISBox box;
    std::vector<std::int32_t> partStarts;
    std::vector<std::int32_t> partTypes;  // multipatches only
    std::vector<GISPoint> points;
    double zmin = 0.0, zmax = 0.0;
    std::vector<double> z;  // empty for types without z
    bool hasM = false;      // the measure block is optional in real files
    double mmin = 0.0, mmax = 0.0;
    std::vector<double> m;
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
    // records read before stay.
    SHPReadResult ReadSHPBytes(const std::uint8_t* data, std::size_t size);

    void Init();

    GISHeader header;
    std::vector<GISRecord> records;
    std::int64_t skippedRecords = 0;  // records whose content is malformed (bad part starts, counts)
    bool truncated = false;            // reading stopped before the end of the file
};

// Shape type codes as stored.
bool SHPTypeHasZ(std::int32_t type);
bool SHPTypeHasM(std::int32_t type);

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
    DBFReadResult ReadDBFBytes(const std::uint8_t* data, std::size_t size);

    std::int64_t RecordCount() const { return recordCount; }
    std::size_t FieldCount() const { return fields.size(); }
    // The cell's bytes without leading and trailing blanks; no code-page
    // conversion. Valid while the table lives.
    std::string_view Cell(std::int64_t record, std::size_t field) const
    {
        const std::size_t i = static_cast<std::size_t>(record) * fields.size() + field;
        return std::string_view(cellBytes).substr(cellStart[i], cellStart[i + 1] - cellStart[i]);
    }

    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint32_t statedRecordCount = 0;
    std::uint8_t languageId = 0;
    std::vector<DBFFieldData> fields;

private:
    std::int64_t recordCount = 0;
    // Every cell in one buffer, cell i from cellStart[i] to cellStart[i + 1].
    std::string cellBytes;
    std::vector<std::uint64_t> cellStart;
};

// Removes leading and trailing blanks.
std::string CutBlanks(const char* begin, std::size_t length);
std::string_view CutBlanksView(const char* begin, std::size_t length);
