// The ASCII grid importer: every grid value becomes a survey point, read
// with the text importer's machinery (options dialog with preview, chunked
// points, the near filter, creation).
#pragma once

#include "addon/3_import/asc/ASCGrid.hpp"
#include "addon/3_import/base/BaseFile.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ASCFile {

// Large-page memory whose new entries are left as they are until written:
// the grid's levels are written right after the list grows.
template <class T>
struct UnwrittenAllocator : ImportMemory::LargeAllocator<T> {
    template <class U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class ASCFileCls : public PointFileCls {
public:
    // Grid rows a chunk of points holds.
    static constexpr std::int64_t kChunkRows = 200000;

    ASCFileCls();

    double GetUdmUnitFactor() const { return UnitFactor(unit); }
    // The separator guess from the first data row (only while pending).
    void InitConfig();
    // Reads the header into the header fields and up to five non-empty data
    // rows for the preview.
    void ReadFile5Rows(std::vector<std::string>& rows);

    // Interprets and filters the file's bytes with the options held (no
    // host call but `progress`): phases 2 rows, 3 fields (the lines that
    // hold a value), 4 the header and values, 5 the filter. False with the
    // reason when the grid is malformed (nothing is kept then).
    bool ReadBytes(std::string_view bytes, const Progress& progress, std::string& error);

    // The header: read by keyword, in any order and case.
    std::int64_t columns;
    std::int64_t rows;
    double lowerLeftX;   // the corner, also when the file gives the centre
    double lowerLeftY;
    double cellSize;
    bool hasNoData;
    double noData;       // a real: -9999.5 stays -9999.5

    void Reset() override;
    // The points kept: the grid's own cells while no near filter thins
    // them, else the filtered `points`.
    std::size_t PointCount() const override { return points.size() + levels_.size(); }
    PointRuns Runs() const override;

protected:
    bool ShowOptions() override;
    bool Interpret(std::string_view bytes, const Progress& progress, std::string& error) override;

private:
    // Where the cells' points stand, in metres.
    struct Placing {
        std::int64_t nrows = 0;
        std::int64_t ncols = 1;
        double x0 = 0, y0 = 0, cell = 0, f = 1;
        bool swap = false;
        double X(std::int64_t col) const { return (x0 + static_cast<double>(col) * cell) * f; }
        double Y(std::int64_t row) const { return (y0 + static_cast<double>(nrows - 1 - row) * cell) * f; }
    };
    void ClearCells();
    // Number of valid cells before cell n.
    std::size_t ValidBefore(std::int64_t n) const;

    // A grid's points follow from their cells: read without a near filter
    // they are kept as each valid cell's level (metres, in grid order) and
    // a bit for each cell read telling whether it holds one, and placed
    // only as they are handed out, a quarter of the memory of whole points.
    Placing placing_;
    std::vector<double, UnwrittenAllocator<double>> levels_;
    LargeVector<std::uint64_t> valid_;  // bit n % 64 of word n / 64: cell n
};

}  // namespace ASCFile
