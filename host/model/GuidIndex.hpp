// The project's element records by GUID. Nearly every element's GUID comes
// from the host's own stream, and the GUIDs of elements made one after
// another follow one another in it: those are filed in a run of entries by
// their place in the stream, so that a command's million new elements, and a
// reader that goes through them in their order, touch memory one entry after
// the next. Every other GUID goes to an open-addressing table of a 32-bit
// hash of the GUID and the record, so that finding an element reads one slot
// in the common case, and a slot costs 12 bytes: an add-on reads every survey
// point of a terrain by GUID, and a table of linked nodes cost a chain of
// cache misses for each of them. A slot whose hash matches, and an entry of
// the run, is confirmed against the record's own GUID, which the caller
// reads next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "host/gsroot/Guid.hpp"
#include "host/gsroot/LargeBlock.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/RunPieces.hpp"

namespace HostModel {

struct ElementRec;
// The GUID a record is filed under (its element's), as 16 bytes.
const void* GuidBytesOf(const ElementRec* rec);

namespace GuidIndexDetail {

class GuidTable {
public:
    GuidTable() = default;
    // A table of `mappedFrom` slots or more (a power of two) is mapped on
    // its own; the default suits a project.
    explicit GuidTable(std::size_t mappedFrom) : mappedFrom_(mappedFrom) {}
    GuidTable(const GuidTable&) = delete;
    GuidTable& operator=(const GuidTable&) = delete;
    GuidTable(GuidTable&& o) noexcept
        : slots_(std::exchange(o.slots_, nullptr)),
          mask_(std::exchange(o.mask_, 0)),
          size_(std::exchange(o.size_, 0)),
          mappedFrom_(o.mappedFrom_),
          mapped_(std::exchange(o.mapped_, 0)),
          spare_(std::exchange(o.spare_, nullptr)),
          aheadAt_(std::exchange(o.aheadAt_, kNever))
    {
    }
    GuidTable& operator=(GuidTable&& o) noexcept
    {
        if (this != &o) {
            clear();
            slots_ = std::exchange(o.slots_, nullptr);
            mask_ = std::exchange(o.mask_, 0);
            size_ = std::exchange(o.size_, 0);
            mappedFrom_ = o.mappedFrom_;
            mapped_ = std::exchange(o.mapped_, 0);
            spare_ = std::exchange(o.spare_, nullptr);
            aheadAt_ = std::exchange(o.aheadAt_, kNever);
        }
        return *this;
    }
    ~GuidTable() { clear(); }

    ElementRec* Find(const GS::Guid& guid) const
    {
        if (size_ == 0)
            return nullptr;
        const std::uint32_t h = HashOf(guid);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.rec == nullptr)
                return nullptr;
            if (s.hash == h && Same(s.rec, guid))
                return s.rec;
        }
    }
    std::size_t count(const GS::Guid& guid) const { return Find(guid) != nullptr ? 1 : 0; }
    std::size_t size() const { return size_; }

    // Asks for the slot where the GUID's search starts. A command that makes
    // a million elements files each under a new GUID, and its slot is a cache
    // miss anywhere in a table of tens of megabytes: asked for as soon as the
    // GUID is known, it arrives while the record is being made.
    void Prefetch(const GS::Guid& guid) const
    {
        if (mask_ != 0)
            __builtin_prefetch(&slots_[HashOf(guid) & mask_]);
    }

    // Adds the record, or replaces the one the GUID had. The record must be
    // filed under this GUID (GuidBytesOf).
    void Put(const GS::Guid& guid, ElementRec* rec)
    {
        if (rec == nullptr)
            return;
        if ((size_ + 1) * 4 > Capacity() * 3)
            Grow();
        else if (size_ >= aheadAt_)
            RoomAhead();
        const std::uint32_t h = HashOf(guid);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.rec == nullptr) {
                s = {h, rec};
                ++size_;
                return;
            }
            if (s.hash == h && Same(s.rec, guid)) {
                s.rec = rec;
                return;
            }
        }
    }

    // Where a GUID is filed: its record, or (none) the free slot it would
    // take. Room is made first, so that the slot stays good for Fill until
    // the table changes otherwise: a new element is looked up and filed with
    // one search, where Find and Put searched twice.
    struct Spot {
        ElementRec* rec = nullptr;
        std::size_t at = 0;
        std::uint32_t hash = 0;
    };
    Spot Reserve(const GS::Guid& guid)
    {
        if ((size_ + 1) * 4 > Capacity() * 3)
            Grow();
        else if (size_ >= aheadAt_)
            RoomAhead();
        const std::uint32_t h = HashOf(guid);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.rec == nullptr)
                return {nullptr, i, h};
            if (s.hash == h && Same(s.rec, guid))
                return {s.rec, i, h};
        }
    }
    // Files the record in the free slot Reserve answered, the table
    // unchanged since.
    void Fill(const Spot& spot, ElementRec* rec)
    {
        slots_[spot.at] = {spot.hash, rec};
        ++size_;
    }

    // Removes the GUID; false when it was not there. The slots after it in
    // its run move back, so no marker of a removed entry is left to skip.
    bool Erase(const GS::Guid& guid)
    {
        if (size_ == 0)
            return false;
        const std::uint32_t h = HashOf(guid);
        std::size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].rec == nullptr)
                return false;
            if (slots_[i].hash == h && Same(slots_[i].rec, guid))
                break;
        }
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_; slots_[j].rec != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = slots_[j].hash & mask_;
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
        FreeSlots(slots_, Capacity());
        if (spare_ != nullptr)
            HostMemory::UnmapLarge(spare_, 2 * Capacity() * sizeof(Slot));
        slots_ = nullptr;
        spare_ = nullptr;
        mask_ = 0;
        size_ = 0;
        mapped_ = 0;
        aheadAt_ = kNever;
    }

private:
    // Packed: a table of millions of slots is a third smaller, and a slot
    // that straddles two cache lines now and then costs less than that.
    struct __attribute__((packed)) Slot {
        std::uint32_t hash = 0;
        ElementRec* rec = nullptr;
    };
    static_assert(sizeof(Slot) == 12);
    // The table's home slots come from the hash's low bits, so a table holds
    // at most 2^32 slots.
    static std::uint32_t HashOf(const GS::Guid& guid)
    {
        std::uint64_t k[2];
        static_assert(sizeof guid == sizeof k);
        std::memcpy(k, &guid, sizeof k);
        std::uint64_t h = k[0] * 0x9E3779B97F4A7C15ull ^ k[1];
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::uint32_t>(h);
    }
    static bool Same(const ElementRec* rec, const GS::Guid& guid)
    {
        return std::memcmp(GuidBytesOf(rec), &guid, sizeof guid) == 0;
    }
    std::size_t Capacity() const { return slots_ != nullptr ? mask_ + 1 : 0; }
    // A table of this many slots or more is mapped on its own, on large
    // pages, and grows by adding pages to its end (HostMemory::GrowLarge): a
    // table of a hundred thousand GUIDs takes megabytes, which the C
    // allocator copied onto fresh small pages at each doubling, and on a
    // virtual machine the first write to each small page is a trip to the
    // hypervisor. A smaller table is the C allocator's. 2^15 slots are 384
    // KiB, within one large page.
    static constexpr std::size_t kMappedSlots = std::size_t{1} << 15;
    bool Mapped(std::size_t capacity) const { return capacity >= mappedFrom_; }
    void FreeSlots(Slot* s, std::size_t capacity) const noexcept
    {
        if (Mapped(capacity))
            HostMemory::UnmapLarge(s, mapped_);
        else
            std::free(s);
    }
    static constexpr std::size_t kNever = ~std::size_t{0};
    // A mapped table's next doubling is asked for once it is this full (of
    // the three quarters that double it): its pages are then mapped and
    // cleared on a thread of their own while the table fills, not at the
    // doubling on the command's thread (a doubling to 48 MiB took tens of
    // milliseconds there). They are the table's memory a little before it
    // would have taken them anyway.
    void PlanAhead()
    {
        const std::size_t capacity = Capacity();
        aheadAt_ = Mapped(2 * capacity) ? capacity / 8 * 5 : kNever;
    }
    // Makes the room of the next doubling for later. What is refused is
    // made when needed, as before.
    void RoomAhead() noexcept
    {
        aheadAt_ = kNever;
        const std::size_t bytes = Capacity() * sizeof(Slot);
        if (Mapped(Capacity())) {
            if (void* grown = HostMemory::GrowLargeLater(slots_, mapped_, 2 * bytes)) {
                slots_ = static_cast<Slot*>(grown);
                mapped_ = 2 * bytes;
            }
        } else if (spare_ == nullptr) {
            spare_ = static_cast<Slot*>(HostMemory::MapLargeLater(2 * bytes));
        }
    }
    // The old slots in the first half of a table twice their number, the
    // second half zero; the old table is gone. Throws when memory runs out,
    // the table then as it was.
    Slot* Doubled(Slot* old, std::size_t oldCapacity)
    {
        const std::size_t bytes = oldCapacity * sizeof(Slot);
        if (Mapped(oldCapacity)) {
            // Room made ahead is there already: only what the thread has not
            // yet mapped is mapped here.
            void* grown = HostMemory::GrowLarge(old, mapped_, 2 * bytes);
            if (grown == nullptr)
                throw std::bad_alloc();
            mapped_ = 2 * bytes;
            return static_cast<Slot*>(grown);
        }
        if (Mapped(2 * oldCapacity)) {
            void* grown = spare_ != nullptr ? HostMemory::GrowLarge(std::exchange(spare_, nullptr), 2 * bytes, 2 * bytes)
                                            : HostMemory::MapLarge(2 * bytes);
            if (grown == nullptr)
                throw std::bad_alloc();
            std::memcpy(grown, static_cast<const void*>(old), bytes);
            std::free(old);
            mapped_ = 2 * bytes;
            return static_cast<Slot*>(grown);
        }
        void* grown = std::realloc(old, 2 * bytes);
        if (grown == nullptr)
            throw std::bad_alloc();
        // The new half's pages are mapped in one request, not one fault at a
        // time as it is cleared.
        char* added = static_cast<char*>(grown) + bytes;
        HostMemory::PrepareForWrite(added, bytes);
        std::memset(added, 0, bytes);
        return static_cast<Slot*>(grown);
    }
    // A slot moved into the table as it grows: the first free one from its
    // home.
    void Place(const Slot& s)
    {
        std::size_t i = s.hash & mask_;
        while (slots_[i].rec != nullptr)
            i = (i + 1) & mask_;
        slots_[i] = s;
    }
    // Doubles the table where it is. The old slots stay and only the new
    // half is fresh memory: a table of tens of megabytes copied into a new
    // one twice its size wrote three times its size of pages never touched
    // before, and held both at once. A large block grows in place or is
    // moved without a copy.
    void Grow()
    {
        const std::size_t oldCapacity = Capacity();
        if (oldCapacity == 0) {
            slots_ = static_cast<Slot*>(Mapped(64) ? HostMemory::MapLarge(64 * sizeof(Slot))
                                                   : std::calloc(64, sizeof(Slot)));
            if (slots_ == nullptr)
                throw std::bad_alloc();
            mask_ = 63;
            mapped_ = Mapped(64) ? 64 * sizeof(Slot) : 0;
            PlanAhead();
            return;
        }
        const std::size_t capacity = oldCapacity * 2;
        slots_ = Doubled(slots_, oldCapacity);
        mask_ = capacity - 1;
        PlanAhead();
        // Every GUID is taken out and put back from its new home, which is its
        // old one or that plus the old size. The run that wraps past the old
        // end is set aside first, so that the old slots are then visited
        // from the start of each run: a GUID put back in the lower half lands
        // no later than where it was, and one in the upper half (or wrapping
        // from its end) no later than there either, as that slot was just
        // emptied; neither passes a slot still waiting to move, so taking one
        // out later leaves no gap in a search that passed it.
        std::size_t wrapped = 0;
        while (slots_[wrapped].rec != nullptr)
            ++wrapped;  // the old table was never full
        const std::unique_ptr<Slot[]> setAside(new Slot[wrapped]);
        for (std::size_t k = 0; k < wrapped; ++k) {
            setAside[k] = slots_[k];
            slots_[k] = Slot{};
        }
        for (std::size_t k = wrapped; k < oldCapacity; ++k) {
            if (slots_[k].rec == nullptr)
                continue;
            const Slot s = slots_[k];
            slots_[k] = Slot{};
            Place(s);
        }
        for (std::size_t k = 0; k < wrapped; ++k)
            Place(setAside[k]);
    }

    Slot* slots_ = nullptr;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    std::size_t mappedFrom_ = kMappedSlots;
    std::size_t mapped_ = 0;     // the bytes of a mapped table's block, its room made ahead included
    Slot* spare_ = nullptr;      // a mapped block made ahead for the doubling of a smaller table
    std::size_t aheadAt_ = kNever;  // the size at which the next doubling is asked for
};

}  // namespace GuidIndexDetail

class GuidIndex {
public:
    GuidIndex() = default;
    // A table of `mappedFrom` slots or more (a power of two) is mapped on
    // its own; the default suits a project.
    explicit GuidIndex(std::size_t mappedFrom) : table_(mappedFrom) {}
    GuidIndex(const GuidIndex&) = delete;
    GuidIndex& operator=(const GuidIndex&) = delete;
    GuidIndex(GuidIndex&& o) noexcept
        : table_(std::move(o.table_)),
          run_(std::move(o.run_)),
          runStart_(std::exchange(o.runStart_, 0)),
          runFilled_(std::exchange(o.runFilled_, 0)),
          streamInTable_(std::exchange(o.streamInTable_, false))
    {
    }
    GuidIndex& operator=(GuidIndex&& o) noexcept
    {
        if (this != &o) {
            table_ = std::move(o.table_);
            run_ = std::move(o.run_);
            runStart_ = std::exchange(o.runStart_, 0);
            runFilled_ = std::exchange(o.runFilled_, 0);
            streamInTable_ = std::exchange(o.streamInTable_, false);
        }
        return *this;
    }

    ElementRec* Find(const GS::Guid& guid) const
    {
        std::uint64_t at = 0;
        if (RunHolds(guid, at)) {
            if (ElementRec* rec = RecAt(at); rec != nullptr && Same(rec, guid))
                return rec;
            if (!streamInTable_)
                return nullptr;
        }
        return table_.Find(guid);
    }
    std::size_t count(const GS::Guid& guid) const { return Find(guid) != nullptr ? 1 : 0; }
    std::size_t size() const { return table_.size() + runFilled_; }
    // The GUIDs filed in the hash table rather than the run.
    std::size_t Hashed() const { return table_.size(); }

    // Asks for the table's slot where the GUID's search starts (see
    // GuidTable::Prefetch); the run needs none, and an empty table none.
    void Prefetch(const GS::Guid& guid) const
    {
        if (table_.size() != 0)
            table_.Prefetch(guid);
    }

    // Adds the record, or replaces the one the GUID had. The record must be
    // filed under this GUID (GuidBytesOf).
    void Put(const GS::Guid& guid, ElementRec* rec)
    {
        if (rec == nullptr)
            return;
        const Spot spot = Reserve(guid);
        if (spot.rec == nullptr)
            Fill(spot, rec);
        else if (spot.inRun)
            run_[spot.at] = reinterpret_cast<std::uintptr_t>(rec);
        else
            table_.Put(guid, rec);
    }

    // Where a GUID is filed: its record, or (none) the free place it would
    // take. Room is made first, so that the place stays good for Fill until
    // the index changes otherwise: a new element is looked up and filed with
    // one search, where Find and Put searched twice.
    struct Spot {
        ElementRec* rec = nullptr;
        std::size_t at = 0;
        std::uint32_t hash = 0;
        bool inRun = false;
    };
    Spot Reserve(const GS::Guid& guid)
    {
        std::uint64_t at = 0;
        bool stream = false;
        if (RunTakes(guid, at, stream)) {
            ElementRec* held = RecAt(at);
            if (held != nullptr && Same(held, guid))
                return {held, static_cast<std::size_t>(at), 0, true};
            if (held == nullptr) {
                if (streamInTable_)
                    if (ElementRec* rec = table_.Find(guid))
                        return {rec, 0, 0, false};
                return {nullptr, static_cast<std::size_t>(at), 0, true};
            }
        }
        streamInTable_ = streamInTable_ || stream;
        const GuidIndexDetail::GuidTable::Spot spot = table_.Reserve(guid);
        return {spot.rec, spot.at, spot.hash, false};
    }
    // Files the record in the free place Reserve answered, the index
    // unchanged since.
    void Fill(const Spot& spot, ElementRec* rec)
    {
        if (spot.inRun) {
            run_[spot.at] = reinterpret_cast<std::uintptr_t>(rec);
            ++runFilled_;
            return;
        }
        table_.Fill({spot.rec, spot.at, spot.hash}, rec);
    }

    // Removes the GUID; false when it was not there.
    bool Erase(const GS::Guid& guid)
    {
        std::uint64_t at = 0;
        if (RunHolds(guid, at))
            if (ElementRec* rec = RecAt(at); rec != nullptr && Same(rec, guid)) {
                run_[at] = 0;
                --runFilled_;
                return true;
            }
        return table_.Erase(guid);
    }

    void clear()
    {
        table_.clear();
        run_.Truncate(0);
        runStart_ = 0;
        runFilled_ = 0;
        streamInTable_ = false;
    }

private:
    // A GUID's place in the host's stream. The stream's state moves by
    // HostGuid::kStep, twice an odd number g, for each GUID: half the state
    // moves by g (modulo 2^63), and that times g's inverse by one. So the
    // GUIDs the stream makes one after another have places one after
    // another, whatever the seed; two seeds may share places, so a place
    // is always checked against the GUID filed there.
    static constexpr std::uint64_t kPlaces = ~std::uint64_t{0} >> 1;
    static constexpr std::uint64_t kHalfStep = HostGuid::kStep / 2;
    static constexpr std::uint64_t kUnstep = 0xF1DE83E19937733Dull;
    static_assert(HostGuid::kStep == 2 * kHalfStep && ((kHalfStep * kUnstep) & kPlaces) == 1);
    static bool PlaceOf(const GS::Guid& guid, std::uint64_t& place)
    {
        std::uint64_t state = 0;
        if (!HostGuid::StateAfter(reinterpret_cast<const unsigned char*>(&guid), state))
            return false;
        place = ((state >> 1) * kUnstep) & kPlaces;
        return true;
    }
    static bool Same(const ElementRec* rec, const GS::Guid& guid)
    {
        return std::memcmp(GuidBytesOf(rec), &guid, sizeof guid) == 0;
    }
    ElementRec* RecAt(std::uint64_t at) const
    {
        return reinterpret_cast<ElementRec*>(run_[static_cast<std::size_t>(at)]);
    }
    // Whether the GUID is the stream's and its place lies in the run (at:
    // its entry there).
    bool RunHolds(const GS::Guid& guid, std::uint64_t& at) const
    {
        if (run_.empty())
            return false;
        std::uint64_t place = 0;
        if (!PlaceOf(guid, place))
            return false;
        at = (place - runStart_) & kPlaces;
        return at < run_.size();
    }
    // The same, the run made longer to take the GUID's place when it lies a
    // little past its end (the GUIDs the stream made meanwhile for other
    // things leave empty entries), or begun there when the run holds none.
    // `stream` tells whether the GUID is the stream's at all.
    bool RunTakes(const GS::Guid& guid, std::uint64_t& at, bool& stream)
    {
        std::uint64_t place = 0;
        stream = PlaceOf(guid, place);
        if (!stream)
            return false;
        if (run_.empty())
            runStart_ = place;
        at = (place - runStart_) & kPlaces;
        const std::size_t size = run_.size();
        if (at < size)
            return true;
        if (at - size > kMostSkipped + size / 8) {
            if (runFilled_ != 0)
                return false;
            run_.Truncate(0);
            runStart_ = place;
            at = 0;
        }
        while (run_.size() <= at)
            run_.push_back(0);
        return true;
    }
    // The empty entries a run takes on at most to reach a place past its
    // end, besides an eighth of its length.
    static constexpr std::uint64_t kMostSkipped = 256;

    GuidIndexDetail::GuidTable table_;
    // The records of the stream's GUIDs from place runStart_ on, one entry
    // (a record or none) per place: a command's new elements are filed one
    // after another, where the table's slots of random hashes were a cache
    // miss each.
    WordPieces run_;
    std::uint64_t runStart_ = 0;
    std::size_t runFilled_ = 0;
    // Whether the table may hold a GUID of the stream (one that did not fit
    // the run when filed): until then a place in the run is all there is to
    // look at for one.
    bool streamInTable_ = false;
};

}  // namespace HostModel
