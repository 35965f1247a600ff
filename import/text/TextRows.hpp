// Low-level reader of text point files: rows, fields and numbers, read from
// the file's bytes in memory. It makes no points; the text importer does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TextFile {

enum class Separator { Tab = 1, Semicolon = 2, Blanks = 3, Char = 4 };

struct FieldRule {
    Separator mode = Separator::Blanks;
    char separator = '\t';     // the typed character of Separator::Char
    bool decimalComma = false;  // ',' is the decimal mark
};

// Splits one row into fields. With Blanks every run of blanks and TABs
// separates; otherwise each separator does, so empty fields are kept.
// Fields lose their surrounding blanks. Double quotes are ordinary
// characters: a stray one never joins rows.
void SplitFields(std::string_view row, const FieldRule& rule, std::vector<std::string_view>& fields);

// A finite number no larger than 1e15 filling the whole field; false else.
inline constexpr double kMaxValue = 1e15;
bool ParseNumber(std::string_view field, bool decimalComma, double& value);

// Rows of the bytes, without their line ends (LF or CR LF); empty rows are skipped.
class RowReader {
public:
    explicit RowReader(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& row);
    long long Line() const { return line_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    long long line_ = 0;
};

struct PointRow {
    long long line = 0;
    double x = 0, y = 0, z = 0;
    std::string_view id;           // empty when the layout has none
    std::string_view description;  // empty when the layout has none
};

// Which field holds what (0-based); -1 for none. X, Y and Z are required.
struct Columns {
    int id = -1, x = 0, y = 1, z = 2, description = -1;
};

struct RowCounts {
    long long rows = 0;     // non-empty rows seen
    long long skipped = 0;  // rows without a number in X, Y or Z, or too few fields
    long long firstSkippedLine = 0;
};

// Reads every row; a row whose X, Y or Z field is not a number is skipped and
// counted, never read as a huge value.
void ReadPointRows(std::string_view bytes, const FieldRule& rule, const Columns& columns,
                   std::vector<PointRow>& points, RowCounts& counts);

}  // namespace TextFile

// ---------------------------------------------------------------------------
// The text importer's own row rules: lines end in CR, LF or CR LF; a row is
// split at each separator byte (empty fields kept); in the blank-run mode a
// run of at least `blankCount` blanks followed by another character
// separates like a TAB; numbers are read after any leading text.
namespace TextFile {

// Lines of the bytes without their ends; a last line without an end counts.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& line);
    long long Line() const { return line_; }
    std::size_t Pos() const { return pos_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t nextLF_ = 0;
    bool haveLF_ = false;
    long long line_ = 0;
};

struct SplitRule {
    char separator = '\t';
    bool blankRuns = false;  // the blank-run mode
    long blankCount = 3;
};

// Splits a prepared row (leading blanks already removed) into at most
// `maxFields` fields; answers the number of fields the row holds (counted
// up to maxFields + 1, so "more than enough" is seen).
std::size_t SplitRow(std::string_view row, const SplitRule& rule, std::string_view* fields, std::size_t maxFields);

// The first number in the field after any leading text, with '.' or ','
// as decimal mark and an optional exponent. False when the field holds no
// number, or one that is not finite or beyond kMaxValue.
bool ReadNumber(std::string_view field, double& value);

// The row as the blank-run mode reads it: each run of at least `blankCount`
// blanks followed by another character becomes one TAB.
std::string BlanksToTab(std::string_view row, long blankCount);

}  // namespace TextFile
