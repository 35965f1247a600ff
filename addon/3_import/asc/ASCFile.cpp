#include "addon/3_import/asc/ASCFile.hpp"

#include "addon/3_import/asc/ASCDlg.hpp"
#include "addon/3_import/text/TextRows.hpp"

#include <algorithm>

namespace ASCFile {

namespace {

// The grid's rows may be indented with blanks or TABs.
std::string_view TrimBlanks(std::string_view s) { return TextFile::TrimBlanks(s, true); }

}  // namespace

ASCFileCls::ASCFileCls()
    : columns(0), rows(0), lowerLeftX(0), lowerLeftY(0), cellSize(0), hasNoData(false), noData(0)
{
    separatorMode = 3;
    blankCount = 1;
    nearDistance = 1.0;
}

void ASCFileCls::InitConfig()
{
    if (!guessPending)
        return;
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
        for (int k = 0; k < 7 && reader.Next(row); ++k) {
        }
    }
    GuessRowOptions(row, ' ');
    guessPending = false;
}

void ASCFileCls::ReadFile5Rows(std::vector<std::string>& out)
{
    out.clear();
    Grid grid;
    std::string error;
    std::size_t start = 0;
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
    TextFile::PreviewRows(reader, true, out);
}

bool ASCFileCls::ReadBytes(std::string_view bytes, const Progress& progress, std::string& error)
{
    points.clear();
    texts.Clear();
    pointsRead = 0;
    pointsRetained = 0;
    ResetExtent();
    const auto ask = [&](int phase, long done, long total) { return !progress || progress(phase, done, total); };
    // The grid reader splits at blanks, TABs and semicolons and reads a
    // decimal point: another separator or a decimal comma is turned into
    // those first.
    LargeBytes converted;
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
        bytes = std::string_view(converted.data(), converted.size());
    }

    // Phase 2: the rows; phase 3: the lines that hold a value or a header key.
    const long lines = CountRows(bytes, progress);
    ask(3, 0, lines);
    long dataRows = 0;
    {
        TextFile::LineReader reader(bytes);
        std::string_view line;
        for (long row = 1; reader.Next(line); ++row) {
            dataRows += !TrimBlanks(line).empty();
            if ((row & 1023) == 0)
                ask(3, row, lines);
        }
    }

    // Phase 4: the header and the values, each valid one a point.
    ask(4, 0, dataRows);
    Grid grid;
    std::int64_t nrows = 0, ncols = 1;
    double x0 = 0, y0 = 0, cell = 0;
    const double f = GetUdmUnitFactor();
    const bool swap = swapXY;
    bool started = false;
    std::int64_t rowStart = 0, nextRow = 0;  // the current row's first value and the next row's
    double rowY = 0;
    std::vector<std::size_t> chunkEnds;  // here: where each chunk starts
    const bool ok = ReadGridValues(bytes, FileName(), grid, error, [&](std::span<const GridValue> values) {
        if (!started) {
            started = true;
            nrows = grid.nrows;
            ncols = grid.ncols;
            x0 = grid.xllCorner;
            y0 = grid.yllCorner;
            cell = grid.cellSize;
            points.reserve(static_cast<std::size_t>(std::min<std::int64_t>(nrows * ncols, static_cast<std::int64_t>(bytes.size() / 2 + 1))));
        }
        for (const GridValue& v : values) {
            // The values come in grid order: the row, its Y and its chunk
            // change only where a row begins.
            if (v.n >= nextRow) {
                const std::int64_t row = v.n / ncols;
                rowStart = row * ncols;
                nextRow = rowStart + ncols;
                rowY = (y0 + static_cast<double>(nrows - 1 - row) * cell) * f;
                // Chunks by grid row, as the rows come.
                const std::size_t chunk = static_cast<std::size_t>(row / kChunkRows);
                while (chunkEnds.size() < chunk + 1)
                    chunkEnds.push_back(points.size());
            }
            const std::int64_t col = v.n - rowStart;
            ImportPoint p;
            p.x = (x0 + static_cast<double>(col) * cell) * f;
            p.y = rowY;
            p.z = v.z * f;
            if (swap)
                std::swap(p.x, p.y);
            Widen(p.x, p.y);
            points.push_back(p);
        }
    }, [&](long long line) { return (line & 63) != 0 || ask(4, static_cast<long>(line), dataRows); });
    if (!ok) {
        points.clear();
        ResetExtent();
        return false;
    }
    columns = grid.ncols;
    rows = grid.nrows;
    lowerLeftX = grid.xllCorner;
    lowerLeftY = grid.yllCorner;
    cellSize = grid.cellSize;
    hasNoData = grid.hasNoData;
    noData = grid.noData;
    pointsRead = static_cast<long>(points.size());
    ask(4, dataRows, dataRows);

    // Phase 5: chunk k holds grid rows k x kChunkRows onwards.
    chunkEnds.push_back(points.size());
    chunkEnds.erase(chunkEnds.begin());
    FilterPoints(chunkEnds, progress);
    return true;
}

bool ASCFileCls::ShowOptions()
{
    CASCDlg dlg;
    return dlg.ShowDialog(this);
}

bool ASCFileCls::Interpret(std::string_view bytes, const Progress& progress, std::string& error)
{
    return ReadBytes(bytes, progress, error);
}

}  // namespace ASCFile
