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
    struct Walk {
        std::size_t word = 0;
        std::uint64_t bits = 0;
        std::size_t level = 0;
        std::int64_t rowStart = 0, nextRow = 0;
        double rowY = 0;
    };
    return [this, walk = Walk{0, valid_[0]}](std::span<ImportPoint> room) mutable -> std::span<const ImportPoint> {
        // In locals while the points are written, which could otherwise be
        // taken to change them.
        const Placing at = placing_;
        Walk w = walk;
        const std::uint64_t* const valid = valid_.data();
        const std::size_t words = valid_.size();
        const double* const levels = levels_.data();
        std::size_t k = 0;
        for (; k < room.size(); ++k) {
            while (w.bits == 0) {
                if (++w.word >= words) {
                    walk = w;
                    return room.first(k);
                }
                w.bits = valid[w.word];
            }
            const std::int64_t n = static_cast<std::int64_t>(w.word * 64 + static_cast<std::size_t>(std::countr_zero(w.bits)));
            w.bits &= w.bits - 1;
            if (n >= w.nextRow) {
                const std::int64_t row = n / at.ncols;
                w.rowStart = row * at.ncols;
                w.nextRow = w.rowStart + at.ncols;
                w.rowY = at.Y(row);
            }
            ImportPoint p;
            p.x = at.X(n - w.rowStart);
            p.y = w.rowY;
            p.z = levels[w.level++];
            if (at.swap)
                std::swap(p.x, p.y);
            room[k] = p;
        }
        walk = w;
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
    std::int64_t first = -1;                 // the current row's first valid cell, -1 before any
    std::int64_t last = 0;                   // the last valid cell
    double rowY = 0;
    // The extent from a row's points, widened in their order as each point
    // would widen it. X grows with the column, so only the row's first and
    // last points can change it; where the last one's X is zero, a -0 of an
    // earlier one might be the first of that value, and every point counts.
    const auto widenRow = [&] {
        if (first < 0)
            return;
        const Placing& at = placing_;
        const auto widenAt = [&](std::int64_t n) {
            double x = at.X(n - rowStart);
            double y = rowY;
            if (at.swap)
                std::swap(x, y);
            Widen(x, y);
        };
        widenAt(first);
        if (last == first)
            return;
        if (at.X(last - rowStart) != 0.0) {
            widenAt(last);
            return;
        }
        for (std::int64_t n = first + 1; n <= last; ++n)
            if ((valid_[static_cast<std::size_t>(n >> 6)] >> (n & 63)) & 1)
                widenAt(n);
    };
    const bool ok = ReadGridValues(bytes, FileName(), grid, error, [&](std::span<const GridValue> values) {
        if (!started) {
            started = true;
            placing_ = {grid.nrows, grid.ncols, grid.xllCorner, grid.yllCorner, grid.cellSize, GetUdmUnitFactor(), swapXY};
            // No more values than the file holds, whatever the header says.
            const std::size_t most = static_cast<std::size_t>(
                std::min<std::int64_t>(grid.nrows * grid.ncols, static_cast<std::int64_t>(bytes.size() / 2 + 1)));
            levels_.reserve(most);
            valid_.reserve(most / 64 + 1);
            // A level for each cell the header names, written in order: the
            // pages are mapped from the end meanwhile.
            LargePages::FillFromEnd(levels_.data(), most * sizeof(double));
        }
        const double f = placing_.f;
        const std::size_t had = levels_.size();
        levels_.resize(had + values.size());  // each written below
        valid_.resize(std::max(valid_.size(), static_cast<std::size_t>(values.back().n >> 6) + 1));
        double* const level = levels_.data() + had;
        std::uint64_t* const bits = valid_.data();
        std::int64_t next = nextRow;
        std::int64_t lastHere = last;
        for (std::size_t k = 0; k < values.size(); ++k) {
            const GridValue v = values[k];
            // The values come in grid order: the row changes only where a
            // row begins.
            if (v.n >= next) {
                last = lastHere;
                widenRow();
                const std::int64_t row = v.n / placing_.ncols;
                rowStart = row * placing_.ncols;
                next = nextRow = rowStart + placing_.ncols;
                rowY = placing_.Y(row);
                first = v.n;
            }
            bits[v.n >> 6] |= std::uint64_t{1} << (v.n & 63);
            level[k] = v.z * f;
            lastHere = v.n;
        }
        last = lastHere;
    }, [&](long long line) { return (line & 63) != 0 || ask(4, static_cast<long>(line), dataRows); });
    widenRow();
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
    decltype(levels_)().swap(levels_);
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
