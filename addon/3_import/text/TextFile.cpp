/*
 * Turns the rows of a text file into survey points. InitConfig guesses separator and layout from
 * the start of the file, the dialog may change them, and Interpret hands the bytes to ReadBytes,
 * which counts the data rows, reads them into points and then filters those. TextLayout links the
 * guess, the preview and the reading: it tells which field holds which value. Rows that give no
 * point are counted, with the line number of the first, and do not stop the import.
 */
#include "addon/3_import/text/TextFile.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/3_import/text/TXTDlg.hpp"
#include "addon/3_import/text/TextRows.hpp"
#include "framework/core/VF_Progress.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A text file's fields and rows are trimmed of blanks only: a TAB there
// separates.
std::string_view TrimBlanks(std::string_view s) { return TextFile::TrimBlanks(s, false); }

// The whole field is one number (blanks around it allowed).
bool IsNumber(std::string_view field)
{
    // Stricter than TextFile::ReadNumber, which picks a number out of other text: "12m" is no
    // number here. The guess needs this to tell a code from a coordinate. The limit of 64
    // characters keeps the copy within buf.
    field = TrimBlanks(field);
    if (field.empty() || field.size() > 64)
        return false;
    char buf[65];
    std::size_t n = 0;
    for (char c : field)
        buf[n++] = c == ',' ? '.' : c;
    // from_chars takes neither a decimal comma nor a leading plus, so the comma was replaced in
    // the copy and the plus is stepped over.
    const char* first = buf;
    if (*first == '+')
        ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, buf + n, v);
    return ec == std::errc() && ptr == buf + n;
}

VF_String Platform(std::string_view s)
{
    return VF_String(s.data(), static_cast<unsigned>(s.size()), VF_String::EncPlatform);
}


}  // namespace

// The last value is the highest field index in use plus one. Layout 5, for example, has the
// comment in field 2 and the code in field 3, no z, and needs 4 fields.
TextLayoutColumns TextLayout(int layout, bool swap)
{
    TextLayoutColumns c;
    switch (layout) {
    case 1: c = {0, 1, 2, 3, -1, 4}; break;
    case 2: c = {1, 2, 3, 0, -1, 4}; break;
    case 3: c = {0, 1, 2, -1, -1, 3}; break;
    case 4: c = {0, 1, -1, 2, 3, 4}; break;
    case 5: c = {0, 1, -1, 3, 2, 4}; break;
    case 6: c = {1, 2, 3, 0, 4, 5}; break;
    case 7: c = {0, 1, 2, 3, 4, 5}; break;
    default: return c;
    }
    if (swap)
        std::swap(c.x, c.y);
    return c;
}

TextFileCls::TextFileCls() : headerRow(false), layout(1), mostFrequentRun(0), unitFactor(0.0)
{
    nearDistance = 0.1;
}

void TextFileCls::Reset() { PointFileCls::Reset(); }

// Counts the runs of blanks by length and derives the count that separates fields. "1  2  3   4"
// has two runs of 2 and one of 3, so both results are 2; a most frequent run of 5 gives a blank
// count of 3.
void TextFileCls::InitBlanks(std::string_view row)
{
    if (separatorMode != 3)
        return;
    long counts[51] = {};
    for (std::size_t i = 0; i < row.size();) {
        if (row[i] != ' ') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < row.size() && row[j] == ' ')
            ++j;
        // A run at the row's end separates nothing and is left out, as are runs too long for the
        // table.
        if (j < row.size() && j - i <= 50)
            ++counts[j - i];
        i = j;
    }
    mostFrequentRun = 1;
    long best = 0;
    // The strict comparison lets the shorter run win a tie; a row without runs keeps the 1 set
    // above.
    for (long len = 1; len <= 50; ++len)
        if (counts[len] > best) {
            best = counts[len];
            mostFrequentRun = len;
        }
    blankCount = mostFrequentRun <= 2 ? mostFrequentRun : 3;
}

std::string TextFileCls::BlanksToTAB(std::string_view row) const
{
    if (separatorMode != 3)
        return std::string(row);
    return TextFile::BlanksToTab(row, blankCount);
}

// A null row gives no fields, an empty one gives a single empty field.
void TextFileCls::RowToData(const char* row, char sep, VF_List<VF_String>& fields)
{
    fields.Reset();
    if (row == nullptr)
        return;
    std::string_view s(row);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(s.find(sep, start), s.size());
        fields.AddData(Platform(s.substr(start, end - start)), -1);
        if (end == s.size())
            break;
        start = end + 1;
    }
}

void TextFileCls::PreviewRows(bool header, std::vector<std::string>& rows) const
{
    rows.clear();
    TextFile::LineReader reader(head);
    std::string_view line;
    if (header)
        reader.Next(line);
    // Tabs are kept when the rows are trimmed, because a leading tab means an empty first field.
    TextFile::PreviewRows(reader, false, rows);
}

// The rows are added after those the list already holds.
void TextFileCls::ReadFile5Rows(bool header, VF_List<VF_String>& rows)
{
    std::vector<std::string> r;
    PreviewRows(header, r);
    for (const std::string& row : r)
        rows.AddData(Platform(row), -1);
}

// Runs while a guess is pending and then clears the flag, so that opening the dialog again does
// not overwrite the user's choices.
void TextFileCls::InitConfig()
{
    if (!guessPending)
        return;
    layout = 0;
    blankCount = 3;
    TextFile::LineReader reader(head);
    std::string_view first, second;
    // The second line is used because the first may be a header. With fewer than two lines the
    // guess works on an empty row and ends at layout 3.
    if (reader.Next(first) && reader.Next(second))
        second = TrimBlanks(second);
    else
        second = {};
    // Keep this order: the blank count depends on the mode, and the split below on all three.
    GuessRowOptions(second, '\t');
    if (separatorMode == 3)
        InitBlanks(second);
    const std::string row = BlanksToTAB(second);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(row.find(separator, start), row.size());
        fields.push_back(std::string_view(row).substr(start, end - start));
        if (end == row.size())
            break;
        start = end + 1;
    }
    // A first field that is no number is taken for a code: "P1;10;20;5" has four fields and gives
    // layout 2, "10;20;5;P1" gives layout 1. Layouts 4 and 5 are never guessed, as their field
    // count is that of 1 and 2.
    const bool number = !fields.empty() && IsNumber(fields[0]);
    if (fields.size() == 3)
        layout = number ? 3 : 0;
    else if (fields.size() == 4)
        layout = number ? 1 : 2;
    else if (fields.size() >= 5)
        layout = number ? 7 : 6;
    // A code of 0 would make ReadBytes return without a point.
    if (layout == 0)
        layout = 3;
    guessPending = false;
}

// Goes over the rows twice: the first pass counts the data rows, the second converts them, so the
// point list can be reserved at its full size. Results of an earlier run are cleared first, and an
// unknown layout leaves them empty.
void TextFileCls::ReadBytes(std::string_view bytes, const Progress& progress)
{
    points.clear();
    texts.Clear();
    pointsRead = 0;
    pointsRetained = 0;
    rowsSkipped = 0;
    firstSkippedLine = 0;
    rowsShort = 0;
    firstShortLine = 0;
    ResetExtent();
    unitFactor = UnitFactor(unit);
    const TextLayoutColumns columns = TextLayout(layout, swapXY);
    if (columns.needed == 0)
        return;
    TextFile::SplitRule rule;
    // Blank-run mode ends up with a tab here, which SplitRow requires before it looks at runs.
    rule.separator = separatorMode == 2 ? ';' : (separatorMode == 4 ? separator : '\t');
    rule.blankRuns = separatorMode == 3;
    rule.blankCount = blankCount;
    // Without a callback the answer is always to go on.
    const auto ask = [&](int phase, long done, long total) { return !progress || progress(phase, done, total); };

    // Phase 2: the rows.
    long rows = CountRows(bytes, progress);
    TextFile::LineReader reader(bytes);
    std::string_view line;
    if (headerRow && reader.Next(line))
        rows = std::max(rows - 1, 0L);

    // Phase 3: the rows with enough fields for the layout are the data rows;
    // they are only counted here, so no list of them takes memory.
    std::string_view fields[8];
    const std::size_t need = static_cast<std::size_t>(columns.needed);
    // Position and line number after the header, so that the second pass starts at the same row
    // and reports true line numbers.
    const std::size_t dataStart = reader.Pos();
    const long long linesBefore = reader.Line();
    // Fills `fields` with views into the file's bytes, overwritten by the next call, and strips
    // leading blanks from the caller's row. Rows of fewer than two bytes are no data rows.
    const auto dataRow = [&](std::string_view& row) {
        if (row.size() < 2)
            return false;
        while (!row.empty() && row.front() == ' ')
            row.remove_prefix(1);
        return TextFile::SplitRow(row, rule, fields, need) >= need;
    };
    // A row with text but too few fields for the layout is counted (and
    // reported) as a row whose number cannot be read is: neither says
    // nothing when it is dropped. Blank rows are no rows.
    const auto blank = [](std::string_view row) {
        return row.find_first_not_of(" \t\r\n") == std::string_view::npos;
    };
    long total = 0;
    ask(3, 0, rows);
    // The callback is asked every 1024 rows. A refusal ends the count, and phase 4 then handles no
    // more rows than were counted.
    for (long row = 1; reader.Next(line); ++row) {
        if ((row & 1023) == 0 && !ask(3, row, rows))
            break;
        const std::string_view whole = line;
        if (dataRow(line))
            ++total;
        else if (!blank(whole) && rowsShort++ == 0)
            firstShortLine = static_cast<long>(reader.Line());
    }
    const std::size_t dataEnd = reader.Pos();

    // Phase 4: the numbers, codes and comments of the data rows.
    ask(4, 0, total);
    points.reserve(static_cast<std::size_t>(total));
    if (columns.code >= 0 || columns.comment >= 0)
        texts.Reserve(static_cast<std::size_t>(total) * ((columns.code >= 0) + (columns.comment >= 0)), 0);
    TextFile::LineReader data(bytes.substr(0, dataEnd));
    data.Skip(dataStart, linesBefore);
    // k counts data rows, not lines, so that it can be compared with `total`.
    for (long k = 0; k < total && data.Next(line);) {
        if (!dataRow(line))
            continue;
        if ((++k & 1023) == 0 && !ask(4, k, total))
            break;
        ImportPoint p;
        double z = 0.0;
        // A layout without a z column leaves z at 0 and does not reject the row.
        if (!TextFile::ReadNumber(fields[columns.x], p.x) || !TextFile::ReadNumber(fields[columns.y], p.y) ||
            (columns.z >= 0 && !TextFile::ReadNumber(fields[columns.z], z))) {
            if (rowsSkipped++ == 0)
                firstSkippedLine = static_cast<long>(data.Line());
            continue;
        }
        p.x *= unitFactor;
        p.y *= unitFactor;
        p.z = z * unitFactor;
        if (columns.code >= 0)
            p.code = texts.Add(fields[columns.code]);
        if (columns.comment >= 0)
            p.comment = texts.Add(fields[columns.comment]);
        Widen(p.x, p.y);
        points.push_back(p);
    }
    // Taken before the filter, so near duplicates are included.
    pointsRead = static_cast<long>(points.size());
    ask(4, total, total);

    // Phase 5.
    FilterPoints(EvenChunks(points.size(), kChunk), progress);
}

bool TextFileCls::ShowOptions()
{
    CTXTDlg dlg;
    return dlg.ShowDialog(this) || dlg.base.extraButton;
}

// Reports success even when no row could be read; the counters tell what was dropped.
bool TextFileCls::Interpret(std::string_view bytes, const Progress& progress, std::string&)
{
    ReadBytes(bytes, progress);
    return true;
}
