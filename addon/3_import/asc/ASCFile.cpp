#include "addon/3_import/asc/ASCFile.hpp"

#include "addon/3_import/asc/ASCDlg.hpp"
#include "addon/3_import/text/TextRows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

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

void ASCFileCls::Reset()
{
    PointFileCls::Reset();
    ClearCells();
}

void ASCFileCls::ClearCells()
{
    levels_.clear();
    valid_.clear();
}

std::size_t ASCFileCls::ValidBefore(std::int64_t n) const
{
    const std::size_t whole = std::min(valid_.size(), static_cast<std::size_t>(n >> 6));
    std::size_t count = 0;
    for (std::size_t w = 0; w < whole; ++w)
        count += static_cast<std::size_t>(std::popcount(valid_[w]));
    if (whole < valid_.size() && (n & 63) != 0)
        count += static_cast<std::size_t>(std::popcount(valid_[whole] & ((std::uint64_t{1} << (n & 63)) - 1)));
    return count;
}

PointRuns ASCFileCls::Runs() const
{
    if (levels_.empty())
        return PointFileCls::Runs();
    // The valid cells' bits in order, each placed as the reading placed it.
    return [this, word = std::size_t{0}, bits = valid_[0], level = std::size_t{0}, rowStart = std::int64_t{0},
            nextRow = std::int64_t{0}, rowY = 0.0](std::span<ImportPoint> room) mutable -> std::span<const ImportPoint> {
        const Placing& at = placing_;
        std::size_t k = 0;
        while (k < room.size()) {
            while (bits == 0) {
                if (++word >= valid_.size())
                    return room.first(k);
                bits = valid_[word];
            }
            const std::int64_t n = static_cast<std::int64_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            bits &= bits - 1;
            if (n >= nextRow) {
                const std::int64_t row = n / at.ncols;
                rowStart = row * at.ncols;
                nextRow = rowStart + at.ncols;
                rowY = at.Y(row);
            }
            ImportPoint& p = room[k++];
            p = ImportPoint();
            p.x = at.X(n - rowStart);
            p.y = rowY;
            p.z = levels_[level++];
            if (at.swap)
                std::swap(p.x, p.y);
        }
        return room.first(k);
    };
}

bool ASCFileCls::ReadBytes(std::string_view bytes, const Progress& progress, std::string& error)
{
    points.clear();
    texts.Clear();
    ClearCells();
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

    // Phase 4: the header and the values, each valid one a point: its
    // level and its cell's bit kept, its place widening the extent.
    ask(4, 0, dataRows);
    Grid grid;
    bool started = false;
    std::int64_t rowStart = 0, nextRow = 0;  // the current row's first value and the next row's
    std::int64_t last = 0;                   // the last valid cell
    double rowY = 0;
    const bool ok = ReadGridValues(bytes, FileName(), grid, error, [&](std::span<const GridValue> values) {
        const Placing& at = placing_;
        if (!started) {
            started = true;
            placing_ = {grid.nrows, grid.ncols, grid.xllCorner, grid.yllCorner, grid.cellSize, GetUdmUnitFactor(), swapXY};
            // No more values than the file holds, whatever the header says.
            const std::size_t most = static_cast<std::size_t>(
                std::min<std::int64_t>(grid.nrows * grid.ncols, static_cast<std::int64_t>(bytes.size() / 2 + 1)));
            levels_.reserve(most);
            valid_.reserve(most / 64 + 1);
        }
        for (const GridValue& v : values) {
            // The values come in grid order: the row and its Y change only
            // where a row begins.
            if (v.n >= nextRow) {
                const std::int64_t row = v.n / at.ncols;
                rowStart = row * at.ncols;
                nextRow = rowStart + at.ncols;
                rowY = at.Y(row);
            }
            const std::size_t word = static_cast<std::size_t>(v.n >> 6);
            if (word >= valid_.size())
                valid_.resize(word + 1);
            valid_[word] |= std::uint64_t{1} << (v.n & 63);
            levels_.push_back(v.z * at.f);
            double x = at.X(v.n - rowStart);
            double y = rowY;
            if (at.swap)
                std::swap(x, y);
            Widen(x, y);
        }
        last = values.back().n;
    }, [&](long long line) { return (line & 63) != 0 || ask(4, static_cast<long>(line), dataRows); });
    if (!ok) {
        ClearCells();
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
    pointsRead = static_cast<long>(levels_.size());
    ask(4, dataRows, dataRows);

    // Phase 5: the near filter, which keeps the points whole. Chunk k holds
    // grid rows k x kChunkRows onwards, up to the last row with a point.
    if (!(std::fabs(nearDistance) >= 1e-7) || levels_.empty()) {
        pointsRetained = pointsRead;
        return true;
    }
    std::vector<std::size_t> chunkEnds;
    const std::int64_t chunks = last / placing_.ncols / kChunkRows + 1;
    for (std::int64_t c = 1; c < chunks; ++c)
        chunkEnds.push_back(ValidBefore(c * kChunkRows * placing_.ncols));
    chunkEnds.push_back(levels_.size());
    points.reserve(levels_.size());
    {
        const PointRuns runs = Runs();
        ImportPoint room[256];
        for (std::span<const ImportPoint> run; !(run = runs(room)).empty();)
            points.insert(points.end(), run.begin(), run.end());
    }
    LargeVector<double>().swap(levels_);
    LargeVector<std::uint64_t>().swap(valid_);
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
