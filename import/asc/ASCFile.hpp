// The ASCII grid importer: every grid value becomes a survey point, read
// with the text importer's machinery (options dialog with preview, chunked
// points, the near filter, creation).
#pragma once

#include "import/asc/ASCGrid.hpp"
#include "import/base/BaseFile.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ASCFile {

class ASCFileCls : public BaseFileCls {
public:
    static constexpr long kChunkRows = 200000;

    ASCFileCls();
    void Reset() override;

    // The whole reading with its options dialog; false after a reported
    // failure (error 8), true otherwise with `cancelled` set on a cancel.
    bool ReadFile(bool& cancelled);
    bool CreatePoints();
    double GetUdmUnitFactor() const { return UnitFactor(unit); }
    // The separator guess from the first data row (only while pending).
    void InitConfig();
    // Reads the header into the header fields and up to five non-empty data
    // rows for the preview.
    void ReadFile5Rows(std::vector<std::string>& rows);

    // Interprets and filters the file's bytes with the options held; false
    // with the reason when the grid is malformed (nothing is kept then).
    using Progress = std::function<bool(long done, long total)>;
    bool ReadBytes(std::string_view bytes, const Progress& progress, std::string& error);

    bool guessPending;
    short unit;
    bool ownNumbering;
    bool swapXY;
    int decimalMark;
    int separatorMode;
    char separator;
    long blankCount;
    // The header: read by keyword, in any order and case.
    std::int64_t columns;
    std::int64_t rows;
    double lowerLeftX;   // the corner, also when the file gives the centre
    double lowerLeftY;
    double cellSize;
    bool hasNoData;
    double noData;       // a real: -9999.5 stays -9999.5
    std::vector<ImportPoint> points;
    std::string head;  // the first bytes of the file, for the preview
};

}  // namespace ASCFile
