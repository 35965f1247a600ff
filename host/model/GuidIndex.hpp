// The project's element records by GUID: an open-addressing table of the
// GUID's bytes and the record, so that finding an element reads one slot in
// the common case. An add-on reads every survey point of a terrain by GUID, and
// a table of linked nodes cost a chain of cache misses for each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gsroot/Guid.hpp"

namespace HostModel {

struct ElementRec;

class GuidIndex {
public:
    ElementRec* Find(const GS::Guid& guid) const
    {
        if (size_ == 0)
            return nullptr;
        const Key k = KeyOf(guid);
        for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.rec == nullptr)
                return nullptr;
            if (s.key.a == k.a && s.key.b == k.b)
                return s.rec;
        }
    }
    std::size_t count(const GS::Guid& guid) const { return Find(guid) != nullptr ? 1 : 0; }
    std::size_t size() const { return size_; }

    // Adds the record, or replaces the one the GUID had.
    void Put(const GS::Guid& guid, ElementRec* rec)
    {
        if (rec == nullptr)
            return;
        if ((size_ + 1) * 4 > slots_.size() * 3)
            Grow();
        const Key k = KeyOf(guid);
        for (std::size_t i = Home(k);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.rec == nullptr) {
                s = {k, rec};
                ++size_;
                return;
            }
            if (s.key.a == k.a && s.key.b == k.b) {
                s.rec = rec;
                return;
            }
        }
    }

    // Removes the GUID; false when it was not there. The slots after it in
    // its run move back, so no marker of a removed entry is left to skip.
    bool Erase(const GS::Guid& guid)
    {
        if (size_ == 0)
            return false;
        const Key k = KeyOf(guid);
        std::size_t i = Home(k);
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].rec == nullptr)
                return false;
            if (slots_[i].key.a == k.a && slots_[i].key.b == k.b)
                break;
        }
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_; slots_[j].rec != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            // The entry at j may fill the hole when its home is not in (hole, j].
            const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!stays) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --size_;
        return true;
    }

    void clear()
    {
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }

private:
    struct Key {
        std::uint64_t a = 0, b = 0;
    };
    struct Slot {
        Key key;
        ElementRec* rec = nullptr;
    };
    static Key KeyOf(const GS::Guid& guid)
    {
        Key k;
        static_assert(sizeof guid == sizeof k);
        std::memcpy(static_cast<void*>(&k), &guid, sizeof k);
        return k;
    }
    std::size_t Home(const Key& k) const
    {
        std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ k.b;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask_;
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::size_t capacity = old.empty() ? 64 : old.size() * 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& s : old)
            if (s.rec != nullptr) {
                GS::Guid g;
                std::memcpy(static_cast<void*>(&g), &s.key, sizeof s.key);
                Put(g, s.rec);
            }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace HostModel
