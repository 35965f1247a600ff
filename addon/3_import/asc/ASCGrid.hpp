// Low-level reader of ESRI ASCII grids: the header and the valid cells, read
// from the file's bytes in memory. It makes no points; the grid importer does.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ASCFile {

struct GridCell {
    std::int64_t row = 0;  // 0 is the northernmost row
    std::int64_t col = 0;
    double z = 0.0;
};

struct Grid {
    std::int64_t ncols = 0;
    std::int64_t nrows = 0;
    double xllCorner = 0.0;  // lower-left corner of the lower-left cell, also for a centre header
    double yllCorner = 0.0;
    double cellSize = 0.0;
    bool hasNoData = false;
    double noData = 0.0;
    int headerLines = 0;
    std::int64_t cellsRead = 0;   // values in the file, no-data ones included
    std::vector<GridCell> cells;  // valid cells only, in file order
};

// Largest grid accepted: ncols × nrows beyond this is refused.
inline constexpr std::int64_t kMaxGridCells = std::int64_t{1} << 31;

// Reads the header (keywords in any order and case, NODATA optional) and the
// values, which run row by row from the top whatever the line breaks. On a
// fault returns false with `error` naming the file and the fault; `grid` is
// then left empty.
bool ReadGrid(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error);

// A valid value and its place in the grid (rows from the top, n = row x
// ncols + column).
struct GridValue {
    std::int64_t n = 0;
    double z = 0.0;
};

// The same reading without keeping the cells: `cells` gets the valid values
// in file order, a run of them at a time (every value read has been given
// when the reading ends, also when it stops early; a fault may leave the
// last run out), and `line`, when given, the number of each line read;
// false from `line` stops the reading early, which is no fault (the
// short-grid check is then left out). `grid.cellsRead` counts the values
// read.
bool ReadGridValues(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error,
                    const std::function<void(std::span<const GridValue> values)>& cells,
                    const std::function<bool(long long line)>& line);

// The header alone (the options preview): the same rules and faults; where
// the values begin goes to `dataStart`.
bool ReadHeader(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error,
                std::size_t* dataStart = nullptr);

}  // namespace ASCFile
