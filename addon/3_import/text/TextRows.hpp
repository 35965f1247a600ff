// Low-level reader of text point files: lines, fields and numbers, read from
// the file's bytes in memory. It makes no points; the text importer does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TextFile {

// Coordinates beyond this are no numbers: no later sum overflows.
inline constexpr double kMaxValue = 1e15;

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
    // Goes on from byte `pos`, where an earlier reader of the same bytes
    // stood; the line numbers go on from there as if read.
    void Skip(std::size_t pos, long long linesBefore);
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

// The row without the blanks at its ends, and without the TABs there too
// where `tabs` (the grid's rows may be indented either way).
std::string_view TrimBlanks(std::string_view row, bool tabs);

// A preview row longer than this is cut: a line without end must not fill
// the dialog.
inline constexpr std::size_t kPreviewRow = 1024;

// The options dialog's preview: of the reader's next five lines, those not
// blank once trimmed as TrimBlanks does, each cut at kPreviewRow bytes.
void PreviewRows(LineReader& reader, bool tabs, std::vector<std::string>& rows);

}  // namespace TextFile
