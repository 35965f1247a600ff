// A hash grid of cells holding numbers (of points, vertices, segments): one
// flat table of cell heads, the numbers of a cell chained behind its head.
// No allocation per cell, so millions of cells cost a few arrays. Two cells
// whose keys collide share a chain: slower, never wrong, as every user checks
// the numbers it finds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <vector>

class CellIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    explicit CellIndex(std::size_t expectedCells = 16) { Rehash(expectedCells * 2); }

    // The key of cell (ix, iy).
    static std::uint64_t Key(std::int64_t ix, std::int64_t iy)
    {
        return (static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(iy);
    }
    // The cell of a coordinate; far-out coordinates share the edge cell.
    static std::int64_t CellOf(double v, double size)
    {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / size), -4e18, 4e18));
    }

    // Calls `f` with each number of the cell until it answers true; true then.
    template <class F>
    bool Any(std::uint64_t key, F&& f) const
    {
        for (std::uint32_t n = heads_[Find(key)]; n != kNone; n = nodes_[n].next)
            if (f(nodes_[n].id))
                return true;
        return false;
    }
    void Add(std::uint64_t key, std::uint32_t id)
    {
        std::size_t slot = Find(key);
        if (heads_[slot] == kNone) {
            if ((used_ + 1) * 2 > heads_.size()) {
                Rehash(heads_.size() * 2);
                slot = Find(key);
            }
            ++used_;
            keys_[slot] = key;
        }
        nodes_.push_back({id, heads_[slot]});
        heads_[slot] = static_cast<std::uint32_t>(nodes_.size() - 1);
    }

private:
    struct Node {
        std::uint32_t id;
        std::uint32_t next;
    };

    // The slot of the key, or the empty slot where it would go.
    std::size_t Find(std::uint64_t key) const
    {
        std::size_t i = static_cast<std::size_t>(((key ^ (key >> 29)) * 0xBF58476D1CE4E5B9ull) >> 20) & mask_;
        while (heads_[i] != kNone && keys_[i] != key)
            i = (i + 1) & mask_;
        return i;
    }
    void Rehash(std::size_t wanted)
    {
        std::size_t size = 16;
        while (size < wanted)
            size *= 2;
        std::vector<std::uint64_t> keys(size, 0);
        std::vector<std::uint32_t> heads(size, kNone);
        keys_.swap(keys);
        heads_.swap(heads);
        mask_ = size - 1;
        for (std::size_t i = 0; i < heads.size(); ++i)
            if (heads[i] != kNone) {
                const std::size_t slot = Find(keys[i]);
                keys_[slot] = keys[i];
                heads_[slot] = heads[i];
            }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> heads_;
    std::vector<Node> nodes_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
};
