// The text point importer: a file of survey points, one a row, in one of
// seven column layouts; the options are guessed from the file and chosen in
// the options dialog; near duplicates are filtered out; the points become
// survey-point hotspots.
#pragma once

#include "framework/core/VF_List.hpp"
#include "import/base/BaseFile.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Which field (from 0) of a row holds what; -1 for none.
struct TextLayoutColumns {
    int x = -1, y = -1, z = -1, code = -1, comment = -1;
    int needed = 0;  // fields a row must have
};
// The columns of layout 1 to 7, with the swap applied; needed 0 for another code.
TextLayoutColumns TextLayout(int layout, bool swap);

class TextFileCls : public BaseFileCls {
public:
    static constexpr long kChunk = 200000;

    TextFileCls();
    void Reset() override;

    // The whole reading with its options dialog. False after a failure that
    // was reported (error 8); true otherwise, with `cancelled` set when the
    // user cancelled the options.
    bool ReadFile(bool& cancelled);
    bool CreatePoints();

    // The options guess from the file's second line (only while pending).
    void InitConfig();
    // The preview rows: up to five non-empty lines from the first (or the
    // second, with the header option), as the row reader gives them.
    void ReadFile5Rows(bool header, VF_List<VF_String>& rows);
    // The same rows as bytes of the platform encoding.
    void PreviewRows(bool header, std::vector<std::string>& rows) const;
    // In the blank-run mode: the most frequent run of blanks of the row and
    // the blank count guessed from it.
    void InitBlanks(std::string_view row);
    // The row as the blank-run mode splits it (unchanged in other modes).
    std::string BlanksToTAB(std::string_view row) const;
    static void RowToData(const char* row, char separator, VF_List<VF_String>& fields);

    // Interprets and filters the file's bytes with the options held (no
    // host call but `progress`, which answers false to cancel). The phases:
    // 3 rows into points, 5 the filter.
    using Progress = std::function<bool(int phase, long done, long total)>;
    void ReadBytes(std::string_view bytes, const Progress& progress);
    void ReadFileFilter(const Progress& progress);

    bool guessPending;
    short unit;
    bool ownNumbering;
    bool swapXY;
    bool headerRow;
    int layout;
    int decimalMark;
    int separatorMode;
    char separator;
    long blankCount;
    long mostFrequentRun;
    double unitFactor;
    std::vector<ImportPoint> points;  // after filtering, in creation order

    // The first bytes of the file, kept for the options dialog's preview.
    std::string head;

private:
    std::vector<std::vector<ImportPoint>> chunks_;
};
