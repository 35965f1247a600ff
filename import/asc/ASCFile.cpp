/*
 * Turns an ASCII grid into survey points. ReadFile opens the file, keeps its first bytes in head,
 * shows the options dialog, then reads the whole file and hands the bytes to ReadBytes, which
 * interprets, scales and filters them into points. InitConfig and ReadFile5Rows work on head
 * alone, so ReadHead must have filled it before they run. CreatePoints comes last and delivers
 * what ReadBytes left.
 */
#include "import/asc/ASCFile.hpp"

#include "addon/Errors.hpp"
#include "dialogs/ASCDlg.hpp"
#include "dialogs/DlgBase.hpp"
#include "framework/core/VF_Progress.hpp"
#include "host/api/types/Report.hpp"
#include "import/text/TextRows.hpp"

#include <algorithm>

namespace ASCFile {

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr std::size_t kPreviewRow = 1024;

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

ASCFileCls::ASCFileCls()
    : guessPending(true), unit(0), ownNumbering(false), swapXY(false), decimalMark(1), separatorMode(3), separator('\t'),
      blankCount(1), columns(0), rows(0), lowerLeftX(0), lowerLeftY(0), cellSize(0), hasNoData(false), noData(0)
{
    nearDistance = 1.0;
}

void ASCFileCls::Reset() { points.clear(); }

void ASCFileCls::InitConfig()
{
    // A repeated call keeps the options already held; ReadFile sets the flag again for each file.
    if (!guessPending)
        return;
    separator = 0;
    decimalMark = 0;
    separatorMode = 0;
    blankCount = 1;
    // The first data row: the first line after the header (six lines when
    // the header cannot be read).
    Grid grid;
    std::string error;
    std::size_t start = 0;
    std::string_view row;
    TextFile::LineReader reader(head);
    if (ReadHeader(head, FileName(), grid, error, &start)) {
        TextFile::LineReader data(std::string_view(head).substr(start));
        while (data.Next(row) && TrimBlanks(row).empty()) {
        }
    } else {
        // Seven reads leave the seventh line in row, the first one after a header of six lines.
        for (int k = 0; k < 7 && reader.Next(row); ++k) {
        }
    }
    // A point wins over a comma: a row "1.5,2.5" gives mark 1.
    if (row.find('.') != std::string_view::npos)
        decimalMark = 1;
    else if (row.find(',') != std::string_view::npos)
        decimalMark = 2;
    const auto count = [&](char c) { return std::count(row.begin(), row.end(), c); };
    // Two separators mean at least three values. The order of the tests decides a mixed row: TAB,
    // then semicolon, then blank. A row with fewer falls back to TAB below.
    if (count('\t') >= 2) {
        separatorMode = 1;
        separator = '\t';
    } else if (count(';') >= 2) {
        separatorMode = 2;
        separator = ';';
    } else if (count(' ') >= 2) {
        separatorMode = 3;
        separator = ' ';
    }
    if (separatorMode == 0) {
        separatorMode = 1;
        separator = '\t';
    }
    // A row of whole numbers shows no mark and counts as decimal point.
    if (decimalMark == 0)
        decimalMark = 1;
    guessPending = false;
}

void ASCFileCls::ReadFile5Rows(std::vector<std::string>& out)
{
    out.clear();
    Grid grid;
    std::string error;
    std::size_t start = 0;
    // When the header cannot be read, the header fields keep their earlier values.
    if (ReadHeader(head, FileName(), grid, error, &start)) {
        columns = grid.ncols;
        rows = grid.nrows;
        lowerLeftX = grid.xllCorner;
        lowerLeftY = grid.yllCorner;
        cellSize = grid.cellSize;
        hasNoData = grid.hasNoData;
        noData = grid.noData;
    }
    TextFile::LineReader reader(std::string_view(head).substr(start));
    std::string_view line;
    for (int k = 0; k < 5 && reader.Next(line); ++k) {
        line = TrimBlanks(line);
        if (!line.empty())
            out.emplace_back(line.substr(0, kPreviewRow));
    }
}

bool ASCFileCls::ReadBytes(std::string_view bytes, const Progress& progress, std::string& error)
{
    points.clear();
    pointsRead = 0;
    pointsRetained = 0;
    ResetExtent();
    // The grid reader splits at blanks, TABs and semicolons and reads a
    // decimal point: another separator or a decimal comma is turned into
    // those first.
    std::string converted;
    // Only mode 4 brings a separator that needs converting. If the comma is both separator and
    // decimal mark, the separator wins and no comma becomes a point. With separator '|' and a
    // decimal comma, "1,5|2,5" becomes "1.5 2.5".
    const bool typed = separatorMode == 4 && separator != 0 && separator != ' ' && separator != '\t' && separator != ';';
    const bool comma = decimalMark == 2 && !(typed && separator == ',');
    if (typed || comma) {
        converted.assign(bytes);
        for (char& c : converted) {
            if (typed && c == separator)
                c = ' ';
            else if (comma && c == ',')
                c = '.';
        }
        // From here bytes views converted, which must therefore stay unchanged and alive until the
        // grid is read.
        bytes = converted;
    }
    Grid grid;
    // On failure the points are already cleared, while the header fields still hold their previous
    // values.
    if (!ReadGrid(bytes, FileName(), grid, error))
        return false;
    columns = grid.ncols;
    rows = grid.nrows;
    lowerLeftX = grid.xllCorner;
    lowerLeftY = grid.yllCorner;
    cellSize = grid.cellSize;
    hasNoData = grid.hasNoData;
    noData = grid.noData;
    const double f = GetUdmUnitFactor();
    // Chunks by grid row, as the rows come.
    std::vector<std::vector<ImportPoint>> chunks;
    const std::size_t n = grid.cells.size();
    for (std::size_t k = 0; k < n; ++k) {
        const GridCell& c = grid.cells[k];
        // With 200000 rows to a chunk, row 450000 falls into chunk 2.
        const std::size_t chunk = static_cast<std::size_t>(c.row / kChunkRows);
        if (chunk >= chunks.size())
            chunks.resize(chunk + 1);
        ImportPoint p;
        p.x = (grid.xllCorner + static_cast<double>(c.col) * grid.cellSize) * f;
        // Row 0 has the highest y. With 3 rows, a corner at 100 and a cell size of 10, row 0 lies
        // at 120 and row 2 at 100, before the unit factor.
        p.y = (grid.yllCorner + static_cast<double>(grid.nrows - 1 - c.row) * grid.cellSize) * f;
        p.z = c.z * f;
        // Swapped before Widen, so that the extent describes the points as they are kept.
        if (swapXY)
            std::swap(p.x, p.y);
        Widen(p.x, p.y);
        chunks[chunk].push_back(std::move(p));
        // Asked once every 65536 cells. A stop ends only this loop: the points made so far are
        // still filtered and the method returns true.
        if ((k & 65535) == 0 && progress && !progress(static_cast<long>(k), static_cast<long>(n)))
            break;
    }
    for (const auto& chunk : chunks)
        pointsRead += static_cast<long>(chunk.size());
    const bool dropped = FilterNear(chunks, nearDistance, points, {});
    pointsRetained = static_cast<long>(points.size());
    // A dropped point may have set a border of the extent, so it is measured again from the points
    // left.
    if (dropped) {
        ResetExtent();
        for (const auto& p : points)
            Widen(p.x, p.y);
    }
    return true;
}

bool ASCFileCls::ReadFile(bool& cancelled)
{
    cancelled = false;
    pointsRead = 0;
    pointsRetained = 0;
    ResetExtent();
    std::string error;
    // Shared end of every failure: error is captured by reference, so the lambda reports the
    // reason set by whichever step failed.
    const auto fail = [&]() {
        CloseFile();
        ClosePrg();
        if (!error.empty())
            ACAPI_WriteReport("%s", false, error.c_str());
        Errors(static_cast<CodeErrs>(8));
        return false;
    };
    if (!OpenFile(error) || !ReadHead(kHeadBytes, head, error))
        return fail();
    guessPending = true;
    CASCDlg dlg;
    if (!dlg.ShowDialog(this)) {
        // A cancel also returns true; the caller tells it from success by the flag alone.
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
    // The 20 parts match the 20 steps of the phase. The callback never stops the reading.
    const bool read = ReadAll(bytes, 20, [](int part) {
        SetPrgValue(part);
        return true;
    }, error);
    // The bytes are all in memory now, so the file need not stay open while they are interpreted.
    CloseFile();
    if (!read)
        return fail();
    name = DlgFrame::GetString(32540, 167);
    SetPrgPhase(name, steps);
    if (!ReadBytes(bytes, [](long done, long) {
            SetPrgValue(done);
            return !PrgCancelled();
        }, error))
        return fail();
    ClosePrg();
    return true;
}

bool ASCFileCls::CreatePoints() { return CreateSurveyPoints(*this, points, ownNumbering); }

}  // namespace ASCFile
