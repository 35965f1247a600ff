// What the shapefile and dBASE tests share without a host: the sample files,
// a file's bytes, shapelib's tools run through the shell, and hand-built main
// files and tables for the cases no sample shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/addon/3_import/ImportOracle.hpp"

namespace ShapeOracle {

inline const std::filesystem::path kShp = ImportOracle::kData / "shp";

inline std::vector<std::uint8_t> Bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every sample file ending in `ext` (".shp", ".dbf"), sorted; none without the samples.
std::vector<std::filesystem::path> SampleFiles(const char* ext);

// A command's standard output; empty when it could not run.
inline std::string Shell(const std::string& command)
{
    int status = 0;
    return ImportOracle::Run(command, status);
}

inline bool HaveTool(const char* name) { return !Shell(std::string("command -v ") + name + " 2>/dev/null").empty(); }

// --- hand-built main files: the words as the format mixes them ---

using Ring = std::vector<std::pair<double, double>>;

void PutBE(std::vector<std::uint8_t>& b, std::int32_t v);
void PutLE(std::vector<std::uint8_t>& b, std::int32_t v);
void PutD(std::vector<std::uint8_t>& b, double d);

// A main file's 100-byte header for `type`, an empty box, and a stated length of
// 50 words (the header alone) until SetFileLength states the true one.
std::vector<std::uint8_t> MainHeader(std::int32_t type);
void SetFileLength(std::vector<std::uint8_t>& b);

// A record of many points (polyline 3, polygon 5) stating `parts` and `points`
// and the part starts given, then `xy`: the counts may lie about what follows.
void PolyRecord(std::vector<std::uint8_t>& b, std::int32_t number, std::int32_t type, std::int32_t parts,
                std::int32_t points, const std::vector<std::int32_t>& starts, const Ring& xy);

// A polygon file of `shapes`, each a list of rings; a shape without rings is a null record.
std::vector<std::uint8_t> PolygonFile(const std::vector<std::vector<Ring>>& shapes);

// --- hand-built tables ---

struct DbfField {
    std::string name;
    char type;
    int length;
    int decimals;
};

// A table stating the given header length, record length and count, with
// `fields` described (the header padded to its stated length), then `records`
// as they are: the statements may lie about what follows.
std::vector<std::uint8_t> DbfTable(std::uint16_t headerLength, std::uint16_t recordLength, std::uint32_t count,
                                   const std::vector<DbfField>& fields, const std::string& records);

// A sound table of `rows`, each cell padded to its field's length, with the end mark.
std::vector<std::uint8_t> DbfOf(const std::vector<DbfField>& fields, const std::vector<std::vector<std::string>>& rows);

}  // namespace ShapeOracle
