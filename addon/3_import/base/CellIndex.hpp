// A grid of cells holding numbers (of points, vertices, segments): a table of
// cell heads, the numbers of a cell chained behind its head. No allocation
// per cell, so millions of cells cost a few arrays. Where each number lies in
// one cell at most (CellChains), the chain is an array indexed by the number
// itself: four bytes a number. Over a window of cells
// known beforehand, not much larger than the cells expected, the heads lie in
// one plain array, row by row, so a walk along a line stays in memory already
// read; elsewhere (or with no window) they lie in a hash table. Two cells
// that share a key share a chain: slower, never wrong, as every user checks
// the numbers it finds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "addon/3_import/base/LargeVector.hpp"

// A window of cells ix0..ix1 x iy0..iy1, taken as a plain array when it
// holds no more than `most` heads.
struct CellWindow {
    std::int64_t ix0 = 0, iy0 = 0, ix1 = -1, iy1 = -1;
    std::size_t most = 0;
};

template <bool kOnce>
class CellGrid {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    using Window = CellWindow;

    // `expectedCells` cells in use and `expectedNumbers` numbers added, as
    // far as the caller can tell.
    explicit CellGrid(std::size_t expectedCells = 16, std::size_t expectedNumbers = 0, const Window& window = {})
    {
        const double w = static_cast<double>(window.ix1) - static_cast<double>(window.ix0) + 1;
        const double h = static_cast<double>(window.iy1) - static_cast<double>(window.iy0) + 1;
        if (w >= 1 && h >= 1 && w * h <= static_cast<double>(window.most) && w < 4e9 && h < 4e9) {
            x0_ = static_cast<std::uint32_t>(window.ix0);
            y0_ = static_cast<std::uint32_t>(window.iy0);
            width_ = static_cast<std::uint32_t>(w);
            height_ = static_cast<std::uint32_t>(h);
            dense_.assign(static_cast<std::size_t>(w * h), kNone);
            expectedCells = 16;  // the hash table holds only what lies outside
        }
        Rehash(expectedCells * 2);
        if constexpr (kOnce)
            next_.reserve(expectedNumbers);
        else
            nodes_.reserve(std::max(expectedCells, expectedNumbers));
    }
    bool Dense() const { return !dense_.empty(); }

    // The key of cell (ix, iy): the low 32 bits of each (cells 2^32 apart
    // share a key).
    static std::uint64_t Key(std::int64_t ix, std::int64_t iy)
    {
        return (static_cast<std::uint64_t>(ix) << 32) | (static_cast<std::uint64_t>(iy) & 0xFFFFFFFFull);
    }
    // The cell of a coordinate; far-out coordinates share the edge cell, a
    // NaN the cell at zero.
    static std::int64_t CellOf(double v, double size)
    {
        const double t = v / size;
        if (std::fabs(t) <= 4e18) {
            // The floor from the truncation (exact in this range): the
            // library's floor costs twice as much where it is not an
            // instruction, and every point and segment asks several times.
            const auto i = static_cast<std::int64_t>(t);
            return t < static_cast<double>(i) ? i - 1 : i;
        }
        if (std::isnan(t))
            return 0;
        return static_cast<std::int64_t>(std::clamp(std::floor(t), -4e18, 4e18));
    }

    // Calls `f` with each number of the cell until it answers true; true then.
    template <class F>
    bool Any(std::uint64_t key, F&& f) const
    {
        if constexpr (kOnce) {
            for (std::uint32_t n = Head(key); n != kNone; n = next_[n])
                if (f(n))
                    return true;
        } else {
            for (std::uint32_t n = Head(key); n != kNone; n = nodes_[n].next)
                if (f(nodes_[n].id))
                    return true;
        }
        return false;
    }
    void Add(std::uint64_t key, std::uint32_t id)
    {
        std::uint32_t* head = DenseHead(key);
        if (head == nullptr) {
            std::size_t slot = Find(key);
            if (slots_[slot].head == kNone) {
                if ((used_ + 1) * 2 > slots_.size()) {
                    Rehash(slots_.size() * 2);
                    slot = Find(key);
                }
                ++used_;
                slots_[slot].kx = static_cast<std::uint32_t>(key >> 32);
                slots_[slot].ky = static_cast<std::uint32_t>(key);
            }
            head = &slots_[slot].head;
        }
        if constexpr (kOnce) {
            if (id == next_.size())
                next_.push_back(*head);
            else {
                if (id > next_.size())
                    next_.resize(static_cast<std::size_t>(id) + 1, kNone);
                next_[id] = *head;
            }
            *head = id;
        } else {
            nodes_.push_back({id, *head});
            *head = static_cast<std::uint32_t>(nodes_.size() - 1);
        }
    }

private:
    struct Node {
        std::uint32_t id;
        std::uint32_t next;
    };
    struct Slot {
        std::uint32_t kx = 0, ky = 0;  // the key's halves
        std::uint32_t head = kNone;
        std::uint64_t Key() const { return (static_cast<std::uint64_t>(kx) << 32) | ky; }
    };

    std::uint32_t* DenseHead(std::uint64_t key)
    {
        const std::uint32_t dx = static_cast<std::uint32_t>(key >> 32) - x0_;
        const std::uint32_t dy = static_cast<std::uint32_t>(key) - y0_;
        if (dx >= width_ || dy >= height_)
            return nullptr;
        return &dense_[static_cast<std::size_t>(dy) * width_ + dx];
    }
    std::uint32_t Head(std::uint64_t key) const
    {
        const std::uint32_t dx = static_cast<std::uint32_t>(key >> 32) - x0_;
        const std::uint32_t dy = static_cast<std::uint32_t>(key) - y0_;
        if (dx < width_ && dy < height_)
            return dense_[static_cast<std::size_t>(dy) * width_ + dx];
        return slots_[Find(key)].head;
    }

    // The slot of the key, or the empty slot where it would go.
    std::size_t Find(std::uint64_t key) const
    {
        std::uint64_t h = key;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        std::size_t i = static_cast<std::size_t>(h ^ (h >> 31)) & mask_;
        while (slots_[i].head != kNone && slots_[i].Key() != key)
            i = (i + 1) & mask_;
        return i;
    }
    void Rehash(std::size_t wanted)
    {
        std::size_t size = 16;
        while (size < wanted)
            size *= 2;
        LargeVector<Slot> slots(size);
        slots_.swap(slots);
        mask_ = size - 1;
        for (const Slot& s : slots)
            if (s.head != kNone)
                slots_[Find(s.Key())] = s;
    }

    LargeVector<Slot> slots_;
    LargeVector<Node> nodes_;
    LargeVector<std::uint32_t> next_;
    LargeVector<std::uint32_t> dense_;
    std::uint32_t x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
};

using CellIndex = CellGrid<false>;
// Each number added once at most.
using CellChains = CellGrid<true>;
