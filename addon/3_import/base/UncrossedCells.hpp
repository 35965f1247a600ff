// The segments kept when each, in order, is left out as soon as it crosses
// one kept before it, found through a grid of cells instead of a sweep: the
// segments of a survey are short and alike (contour lines, break lines), so
// a cell about two of them long holds a few, and each segment is compared
// with the kept ones whose cells its box shares, as it comes. No sorting and
// no tree: on a million segments a fraction of the sweep's time.
//
// Long segments would fill many cells: a few of them (a frame, a line to the
// origin) are held apart and compared with every later segment; more than a
// few, and the grid declines (the caller then sweeps). The answer is the
// sweep's: the test is asked about every pair whose boxes, widened by more
// than rounding, overlap, which includes every pair that crosses.
#pragma once

#include "addon/3_import/base/CellIndex.hpp"
#include "framework/geometry/VF_Segment2D.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace UncrossedCells {

// A segment longer than this many cells is held apart; more long ones than
// kMostLong and the grid declines.
inline constexpr double kMostCells = 16;
inline constexpr std::size_t kMostLong = 16;

struct Box {
    double x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// The segment's box widened for rounding (a millionth of a unit, more for
// far coordinates), of a segment known to meet something.
inline Box WidenedBox(const VF_Segment2D& s)
{
    const double x0 = std::min(s.start.x, s.end.x), x1 = std::max(s.start.x, s.end.x);
    const double y0 = std::min(s.start.y, s.end.y), y1 = std::max(s.start.y, s.end.y);
    const double far = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    const double m = 1e-6 + 1e-9 * far;
    return {x0 - m, y0 - m, x1 + m, y1 + m};
}

// The same; false for a segment that meets nothing: one of no length or
// with a coordinate that is not finite (the sweep leaves both out).
inline bool BoxOf(const VF_Segment2D& s, Box& b)
{
    const double x0 = std::min(s.start.x, s.end.x), x1 = std::max(s.start.x, s.end.x);
    const double y0 = std::min(s.start.y, s.end.y), y1 = std::max(s.start.y, s.end.y);
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)))
        return false;
    if (x0 == x1 && y0 == y1)
        return false;
    b = WidenedBox(s);
    return true;
}

// `keep` true for the kept segments, each segment compared only with earlier
// ones: `crosses(i, j)`, i < j, decides, as for VF_SegmentSweep's
// KeepFirstUncrossed. `s` is any list of the segments by number (size() and
// [k] giving a VF_Segment2D), so a caller need not copy its segments into
// one. `cell` is about twice a typical segment; `window` the cells the
// survey spans, for the grid's plain array. False, with `keep` untouched,
// when more than a few segments are too long for the cells.
template <class Segments, class Crosses>
bool KeepFirstUncrossed(const Segments& s, double cell, const CellWindow& window, std::vector<char>& keep,
                        Crosses&& crosses)
{
    if (!(cell > 0) || !std::isfinite(cell))
        return false;
    const std::size_t n = s.size();
    struct Cells {
        std::int64_t x0, y0, x1, y1;
        double Count() const { return (double(x1) - double(x0) + 1) * (double(y1) - double(y0) + 1); }
    };
    const auto cellsOf = [&](const Box& b) {
        return Cells{CellIndex::CellOf(b.x0, cell), CellIndex::CellOf(b.y0, cell), CellIndex::CellOf(b.x1, cell),
                     CellIndex::CellOf(b.y1, cell)};
    };
    // The long ones are counted from the first of them on, once it comes: a
    // survey without any is read once, not twice.
    bool counted = false;
    const auto tooManyLong = [&](std::size_t first) {
        std::size_t longOnes = 0;
        for (std::size_t k = first; k < n; ++k) {
            Box b;
            if (BoxOf(s[k], b) && cellsOf(b).Count() > kMostCells && ++longOnes > kMostLong)
                return true;
        }
        return false;
    };
    std::vector<char> kept(n, 1);
    CellIndex grid(n, 2 * n, window);
    std::vector<std::uint32_t> longKept;
    for (std::size_t k = 0; k < n; ++k) {
        Box b;
        if (!BoxOf(s[k], b))
            continue;
        const auto id = static_cast<std::uint32_t>(k);
        // Only segments that meet something are in the grid and the long
        // list; a kept one found by number in the long case is asked in full.
        const auto crossesKnown = [&](std::uint32_t j) { return WidenedBox(s[j]).Meets(b) && crosses(j, id); };
        const auto crossesThis = [&](std::uint32_t j) {
            Box o;
            return BoxOf(s[j], o) && o.Meets(b) && crosses(j, id);
        };
        const Cells c = cellsOf(b);
        const bool isLong = c.Count() > kMostCells;
        if (isLong && !counted) {
            counted = true;
            if (tooManyLong(k))
                return false;
        }
        bool crossed = std::any_of(longKept.begin(), longKept.end(), crossesKnown);
        if (!crossed && !isLong) {
            for (std::int64_t gx = c.x0; gx <= c.x1 && !crossed; ++gx)
                for (std::int64_t gy = c.y0; gy <= c.y1 && !crossed; ++gy)
                    crossed = grid.Any(CellIndex::Key(gx, gy), crossesKnown);
        } else if (!crossed) {
            // Every kept segment before it (the long ones again, at no harm).
            for (std::uint32_t j = 0; j < id && !crossed; ++j)
                crossed = kept[j] != 0 && crossesThis(j);
        }
        if (crossed) {
            kept[k] = 0;
        } else if (isLong) {
            longKept.push_back(id);
        } else {
            for (std::int64_t gx = c.x0; gx <= c.x1; ++gx)
                for (std::int64_t gy = c.y0; gy <= c.y1; ++gy)
                    grid.Add(CellIndex::Key(gx, gy), id);
        }
    }
    keep.swap(kept);
    return true;
}

}  // namespace UncrossedCells
