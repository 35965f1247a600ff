// The text point importer: a file of survey points, one a row, in one of
// seven column layouts; the options are guessed from the file and chosen in
// the options dialog; near duplicates are filtered out; the points become
// survey-point hotspots.
#pragma once

#include "addon/3_import/base/BaseFile.hpp"
#include "framework/core/VF_List.hpp"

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

class TextFileCls : public PointFileCls {
public:
    TextFileCls();
    void Reset() override;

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
    // host call but `progress`): phases 2 rows, 3 fields (the rows with
    // enough fields for the layout become data rows), 4 interpretation,
    // 5 the filter.
    void ReadBytes(std::string_view bytes, const Progress& progress);

    bool headerRow;
    int layout;
    long mostFrequentRun;
    double unitFactor;

protected:
    bool ShowOptions() override;
    bool Interpret(std::string_view bytes, const Progress& progress, std::string& error) override;
};
