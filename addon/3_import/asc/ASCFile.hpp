// The ASCII grid importer: every grid value becomes a survey point, read
// with the text importer's machinery (options dialog with preview, chunked
// points, the near filter, creation).
#pragma once

#include "addon/3_import/asc/ASCGrid.hpp"
#include "addon/3_import/base/BaseFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ASCFile {

class ASCFileCls : public PointFileCls {
public:
    // Grid rows a chunk of points holds.
    static constexpr std::int64_t kChunkRows = 200000;

    ASCFileCls();

    double GetUdmUnitFactor() const { return UnitFactor(unit); }
    // The separator guess from the first data row (only while pending).
    void InitConfig();
    // Reads the header into the header fields and up to five non-empty data
    // rows for the preview.
    void ReadFile5Rows(std::vector<std::string>& rows);

    // Interprets and filters the file's bytes with the options held (no
    // host call but `progress`): phases 2 rows, 3 fields (the lines that
    // hold a value), 4 the header and values, 5 the filter. False with the
    // reason when the grid is malformed (nothing is kept then).
    bool ReadBytes(std::string_view bytes, const Progress& progress, std::string& error);

    // The header: read by keyword, in any order and case.
    std::int64_t columns;
    std::int64_t rows;
    double lowerLeftX;   // the corner, also when the file gives the centre
    double lowerLeftY;
    double cellSize;
    bool hasNoData;
    double noData;       // a real: -9999.5 stays -9999.5

protected:
    bool ShowOptions() override;
    bool Interpret(std::string_view bytes, const Progress& progress, std::string& error) override;
};

}  // namespace ASCFile
