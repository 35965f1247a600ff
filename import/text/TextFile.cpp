/*
 * Reads survey points from a text file, one point a row, and keeps them for creation. ReadFile
 * drives the work: it keeps the file's first bytes in head, shows the options dialog, then loads
 * the whole file and passes it to ReadBytes. InitConfig guesses the options from head, and
 * ReadBytes uses whatever options then stand in the fields. ReadBytes ends in ReadFileFilter,
 * which fills points; CreatePoints works on that list, so it must come after a reading.
 */
#include "import/text/TextFile.hpp"

#include "addon/Errors.hpp"
#include "dialogs/DlgBase.hpp"
#include "dialogs/TXTDlg.hpp"
#include "framework/core/VF_Progress.hpp"
#include "host/api/types/Report.hpp"
#include "import/text/TextRows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Bytes of the file the options dialog previews: enough for its rows.
constexpr std::size_t kHeadBytes = 64 * 1024;
// A preview row longer than this is cut: a line without end must not fill
// the dialog.
constexpr std::size_t kPreviewRow = 1024;

// Tabs stay, because they separate fields and trimming them would lose empty fields at the ends of
// a row.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The whole field is one number (blanks around it allowed).
bool IsNumber(std::string_view field)
{
    field = TrimBlanks(field);
    if (field.empty() || field.size() > 64)
        return false;
    char buf[65];
    std::size_t n = 0;
    // from_chars knows only the point as decimal mark, so a comma becomes one; the limit of 64
    // characters keeps the copy inside buf.
    for (char c : field)
        buf[n++] = c == ',' ? '.' : c;
    const char* first = buf;
    if (*first == '+')
        ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, buf + n, v);
    // Both tests are needed: "12a" parses as 12 without an error, but ptr stops at the a.
    return ec == std::errc() && ptr == buf + n;
}

VF_String Platform(std::string_view s)
{
    return VF_String(s.data(), static_cast<unsigned>(s.size()), VF_String::EncPlatform);
}

VF_String Phase(long list, long index, long count)
{
    const VF_String blank(" ", VF_String::EncASCII);
    return DlgFrame::GetString(static_cast<short>(list), index) + blank +
           VF_String(std::to_string(count).c_str(), VF_String::EncASCII) + blank + DlgFrame::GetString(32540, 51);
}

}  // namespace

// Each case gives the fields of x, y, z, code and comment, then the number needed. Layout 2 takes
// the code from field 0 and x, y, z from 1, 2, 3. An unknown layout leaves needed at 0, and
// ReadBytes then reads no rows.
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

TextFileCls::TextFileCls()
    : guessPending(true), unit(0), ownNumbering(false), swapXY(false), headerRow(false), layout(1), decimalMark(1),
      separatorMode(1), separator('\t'), blankCount(3), mostFrequentRun(0), unitFactor(0.0)
{
    nearDistance = 0.1;
}

void TextFileCls::Reset()
{
    points.clear();
    chunks_.clear();
}

// Takes the commonest length of blank run and derives blankCount from it, which becomes 1, 2 or 3.
// Runs of 2, 2 and 1 blanks set both values to 2; runs of 7 give mostFrequentRun 7 and blankCount
// 3. A row without blanks gives 1 for both.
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
        // A run at the row's end separates nothing, and one over 50 would fall outside counts.
        if (j < row.size() && j - i <= 50)
            ++counts[j - i];
        i = j;
    }
    mostFrequentRun = 1;
    long best = 0;
    // The strict comparison lets the shorter run win a tie.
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

// A separator at the end yields a last empty field: "a;b;" split at semicolons gives three fields.
// An empty row gives one empty field, a null row none.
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
    // Blank lines count towards the five, so fewer rows may come back.
    for (int k = 0; k < 5 && reader.Next(line); ++k) {
        line = TrimBlanks(line);
        if (!line.empty())
            rows.emplace_back(line.substr(0, kPreviewRow));
    }
}

void TextFileCls::ReadFile5Rows(bool header, VF_List<VF_String>& rows)
{
    std::vector<std::string> r;
    PreviewRows(header, r);
    for (const std::string& row : r)
        rows.AddData(Platform(row), -1);
}

// Guesses once per file: ReadFile sets guessPending and the end of this method clears it, so a
// later call leaves the options alone. Zero marks an option not yet guessed, which the defaults at
// the end replace.
void TextFileCls::InitConfig()
{
    if (!guessPending)
        return;
    layout = 0;
    decimalMark = 0;
    separatorMode = 0;
    separator = 0;
    blankCount = 3;
    TextFile::LineReader reader(head);
    std::string_view first, second;
    // The first line may be a header, so the second is judged; if there is none, the defaults
    // apply.
    if (reader.Next(first) && reader.Next(second))
        second = TrimBlanks(second);
    else
        second = {};
    if (second.find('.') != std::string_view::npos)
        decimalMark = 1;
    else if (second.find(',') != std::string_view::npos)
        decimalMark = 2;
    const auto count = [&](char c) { return std::count(second.begin(), second.end(), c); };
    // Three fields, the fewest a layout needs, take two separators. Blanks are tried last, since
    // they may also occur inside fields split by tabs or semicolons.
    if (count('\t') >= 2) {
        separatorMode = 1;
        separator = '\t';
    } else if (count(';') >= 2) {
        separatorMode = 2;
        separator = ';';
    } else if (count(' ') >= 2) {
        separatorMode = 3;
        // BlanksToTAB turns the runs into tabs, so the split below looks for tabs.
        separator = '\t';
        InitBlanks(second);
    }
    if (separatorMode != 0) {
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
        // A first field that is no number is taken for the code: "P1;100.5;200.5;10.0" has four
        // fields and gets layout 2, where a leading number would give layout 1.
        const bool number = !fields.empty() && IsNumber(fields[0]);
        if (fields.size() == 3)
            layout = number ? 3 : 0;
        else if (fields.size() == 4)
            layout = number ? 1 : 2;
        else if (fields.size() >= 5)
            layout = number ? 7 : 6;
    }
    if (separatorMode == 0) {
        separatorMode = 1;
        separator = '\t';
    }
    if (layout == 0)
        layout = 3;
    if (decimalMark == 0)
        decimalMark = 1;
    guessPending = false;
}

void TextFileCls::ReadBytes(std::string_view bytes, const Progress& progress)
{
    points.clear();
    chunks_.clear();
    pointsRead = 0;
    pointsRetained = 0;
    rowsSkipped = 0;
    firstSkippedLine = 0;
    ResetExtent();
    unitFactor = UnitFactor(unit);
    const TextLayoutColumns columns = TextLayout(layout, swapXY);
    if (columns.needed == 0)
        return;
    TextFile::SplitRule rule;
    rule.separator = separatorMode == 2 ? ';' : (separatorMode == 4 ? separator : '\t');
    rule.blankRuns = separatorMode == 3;
    rule.blankCount = blankCount;

    TextFile::LineReader reader(bytes);
    std::string_view line;
    if (headerRow)
        reader.Next(line);
    std::string_view fields[8];
    const std::size_t need = static_cast<std::size_t>(columns.needed);
    std::vector<ImportPoint> all;
    // Estimates one point per 16 bytes, capped at 16777216 entries to bound the memory claimed up
    // front; the vector can still grow past that.
    all.reserve(std::min<std::size_t>(bytes.size() / 16 + 1, 1u << 24));
    const long total = static_cast<long>(bytes.size());
    long rows = 0;
    while (reader.Next(line)) {
        // The mask is zero at every 1024th row, which keeps progress calls rare. A cancel only
        // ends the loop: the points read so far still go through the filter.
        if ((++rows & 1023) == 0 && progress && !progress(3, static_cast<long>(reader.Pos()), total))
            break;
        if (line.size() < 2)
            continue;
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        const std::size_t n = TextFile::SplitRow(line, rule, fields, need);
        // Rows with too few fields do not raise rowsSkipped, which counts rows whose coordinates
        // fail to read as numbers.
        if (n < need)
            continue;
        ImportPoint p;
        double z = 0.0;
        // Layouts 4 and 5 have no z column, so z stays 0 there.
        if (!TextFile::ReadNumber(fields[columns.x], p.x) || !TextFile::ReadNumber(fields[columns.y], p.y) ||
            (columns.z >= 0 && !TextFile::ReadNumber(fields[columns.z], z))) {
            if (rowsSkipped++ == 0)
                firstSkippedLine = static_cast<long>(reader.Line());
            continue;
        }
        p.x *= unitFactor;
        p.y *= unitFactor;
        p.z = z * unitFactor;
        if (columns.code >= 0)
            p.code.assign(fields[columns.code]);
        if (columns.comment >= 0)
            p.comment.assign(fields[columns.comment]);
        Widen(p.x, p.y);
        all.push_back(std::move(p));
    }
    // Set before the filter runs, because the callback in ReadFile shows this count at the
    // filter's first report.
    pointsRead = static_cast<long>(all.size());
    // The points in chunks of kChunk, each filtered by itself first.
    for (std::size_t first = 0; first < all.size(); first += kChunk) {
        const std::size_t last = std::min(all.size(), first + kChunk);
        chunks_.emplace_back(std::make_move_iterator(all.begin() + first), std::make_move_iterator(all.begin() + last));
    }
    ReadFileFilter(progress);
}

// The answer of progress is ignored here, so a false from it does not stop the filter.
void TextFileCls::ReadFileFilter(const Progress& progress)
{
    const bool dropped = FilterNear(chunks_, nearDistance, points, [&](long done, long all) {
        if (progress)
            progress(5, done, all);
    });
    pointsRetained = static_cast<long>(points.size());
    // A dropped point may have lain on the edge, so the extent is rebuilt from the points kept.
    if (dropped) {
        ResetExtent();
        for (const auto& p : points)
            Widen(p.x, p.y);
    }
}

bool TextFileCls::ReadFile(bool& cancelled)
{
    cancelled = false;
    pointsRead = 0;
    pointsRetained = 0;
    ResetExtent();
    std::string error;
    const auto fail = [&]() {
        CloseFile();
        if (!error.empty())
            ACAPI_WriteReport("%s", false, error.c_str());
        Errors(static_cast<CodeErrs>(8));
        return false;
    };
    // The head must be read before the dialog opens, since the preview and the guess work from it.
    if (!OpenFile(error) || !ReadHead(kHeadBytes, head, error))
        return fail();
    guessPending = true;
    CTXTDlg dlg;
    const bool ok = dlg.ShowDialog(this);
    // The extra button goes on like OK. Leaving the dialog without either is a cancel, not a
    // failure, hence the true.
    if (!ok && !dlg.base.extraButton) {
        cancelled = true;
        CloseFile();
        return true;
    }
    short phases = 5;
    InitPrg(phases);
    VF_String name = DlgFrame::GetString(32540, 166);
    int steps = 20;
    SetPrgPhase(name, steps);
    std::string bytes;
    const bool read = ReadAll(bytes, 20, [](int part) {
        SetPrgValue(part);
        return true;
    }, error);
    CloseFile();
    if (!read) {
        ClosePrg();
        return fail();
    }
    // Rows, fields and interpretation run as one pass over the bytes; the
    // phases keep their names, the pass reports its progress in phase 3.
    name = DlgFrame::GetString(32540, 224);
    SetPrgPhase(name, steps);
    SetPrgValue(steps);
    // The total is an int, so a larger file is shown as 2147483647 bytes.
    int total = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7fffffff));
    name = DlgFrame::GetString(32540, 227);
    SetPrgPhase(name, total);
    bool phase5 = false;
    ReadBytes(bytes, [&](int phase, long done, long all) {
        if (phase == 3) {
            SetPrgValue(done);
            return !PrgCancelled();
        }
        // The point counts are known only once the filter reports, so the last two phases are
        // opened here, a single time.
        if (!phase5) {
            int n = static_cast<int>(all);
            VF_String interpreted = Phase(32540, 167, pointsRead);
            int one = 1;
            SetPrgPhase(interpreted, one);
            SetPrgValue(1);
            VF_String filtering = DlgFrame::GetString(32540, 228);
            SetPrgPhase(filtering, n);
            phase5 = true;
        }
        SetPrgValue(done);
        return true;
    });
    ClosePrg();
    ReportSkipped();
    return true;
}

bool TextFileCls::CreatePoints() { return CreateSurveyPoints(*this, points, ownNumbering); }
