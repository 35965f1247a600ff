// The project database: elements in creation order, databases and windows,
// selection, stories, tool defaults, module data, project information and the
// rendering engines. One project lives at a time (TheProject()); NewProject()
// starts a fresh one. The interface calls in host/api check the add-on's
// requests and then work on this state; fixtures (SimHost) work on it directly.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/model/Attributes.hpp"
#include "host/model/GuidIndex.hpp"
#include "host/model/LinkRegistry.hpp"
#include "host/model/Memo.hpp"
#include "host/model/RunPieces.hpp"

namespace HostModel {

inline GS::Guid ToGS(const API_Guid& g) { return APIGuid2GSGuid(g); }
inline API_Guid ToAPI(const GS::Guid& g) { return GSGuid2APIGuid(g); }

// A database: its kind and id (null for the floor plan and the 3D model).
struct DbKey {
    API_WindowTypeID kind = API_WindowType_FloorPlan;
    API_Guid id = APINULLGuid;
    bool operator==(const DbKey& o) const { return kind == o.kind && id == o.id; }
    // Ids compare as their bytes do, here as two big-endian words: the map of
    // unique-id counters is looked up for every element made.
    bool operator<(const DbKey& o) const
    {
        if (kind != o.kind)
            return kind < o.kind;
        std::uint64_t a[2], b[2];
        std::memcpy(a, &id, sizeof a);
        std::memcpy(b, &o.id, sizeof b);
        if constexpr (std::endian::native == std::endian::little)
            for (auto* w : {&a[0], &a[1], &b[0], &b[1]})
                *w = __builtin_bswap64(*w);
        return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
    }
};
inline constexpr DbKey kFloorPlan{API_WindowType_FloorPlan, API_Guid{}};
inline constexpr DbKey k3D{API_WindowType_3D, API_Guid{}};

// An element's user data. Add-ons give fixed records that are mostly zeros
// (a survey point's 750 bytes hold a code near the front and a comment near
// the end): only the pieces between long runs of zeros are stored, each
// with the count of zeros before it; the zeros after the last piece are
// implied by the size.
struct UserDataRec {
    UserDataRec() = default;
    UserDataRec(std::int16_t v, std::int16_t sign, std::int32_t f, const char* data, std::size_t n)
    {
        Assign(v, sign, f, data, n);
    }
    UserDataRec(std::int16_t v, std::int16_t sign, std::int32_t f, const std::vector<char>& data)
        : UserDataRec(v, sign, f, data.data(), data.size())
    {
    }
    UserDataRec(const UserDataRec& o);
    UserDataRec(UserDataRec&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    UserDataRec& operator=(const UserDataRec& o)
    {
        if (this != &o)
            *this = UserDataRec(o);
        return *this;
    }
    UserDataRec& operator=(UserDataRec&& o) noexcept
    {
        std::swap(block_, o.block_);
        return *this;
    }
    ~UserDataRec() { FreeBlock(block_); }

    // Replaces the bytes; the version, sign and flags stay.
    void Assign(const char* data, std::size_t n);
    std::int16_t Version() const { return HeadOf(block_).version; }
    std::int16_t PlatformSign() const { return HeadOf(block_).sign; }
    std::int32_t Flags() const { return HeadOf(block_).flags; }
    std::size_t Size() const { return HeadOf(block_).size; }
    // All the bytes, zeros included.
    std::vector<char> Bytes() const
    {
        std::vector<char> all(Size(), 0);
        CopyNonZeroTo(all.data());
        return all;
    }
    // Writes all Size() bytes to `out`.
    void CopyTo(char* out) const
    {
        std::fill(out, out + Size(), 0);
        CopyNonZeroTo(out);
    }
    // Writes the stored pieces to `out`, which already holds Size() zeros.
    void CopyNonZeroTo(char* out) const { CopyNonZeroTo(out, HeadOf(block_)); }
    // The stored form.
    const char* StoredData() const;
    std::size_t StoredSize() const { return HeadOf(block_).stored; }
    // Asks for the first bytes of the stored form, for a read to come.
    void Prefetch() const
    {
        if (block_ != nullptr) {
            __builtin_prefetch(block_);
            __builtin_prefetch(block_ + 64);
        }
    }
    bool operator==(const UserDataRec& o) const;

    // The size, version, sign and flags at once, for a reader that needs
    // them all: the head is decoded once rather than once for each.
    struct Head {
        std::uint32_t size = 0;
        std::uint32_t stored = 0;
        std::int16_t version = 0;
        std::int16_t sign = 0;
        std::int32_t flags = 0;
        std::uint32_t length = 0;  // of the head's encoding
    };
    Head Header() const { return HeadOf(block_); }
    // CopyNonZeroTo with the head Header() gave.
    void CopyNonZeroTo(char* out, const Head& head) const;

private:
    friend class UserDataSlot;
    // Everything in one heap block, so that a record's user data costs a
    // pointer beside it: a head, then the stored form: the pieces one after
    // the other, each the zeros before it and its length (two counts of
    // 7-bit groups), then its bytes. The head is the stored form's length
    // (a count) and the record's shape (size, version, sign and flags): a
    // byte naming it in a table the process keeps, 2 bytes in all for a
    // survey point's, or, when its place there is taken, a marker byte and
    // the shape written out. Data given has a block, an empty one for no
    // bytes; only a record made empty or moved from has none.
    static Head HeadOf(const unsigned char* block);
    void Assign(std::int16_t v, std::int16_t sign, std::int32_t f, const char* data, std::size_t n);
    static void FreeBlock(unsigned char* block);
    unsigned char* block_ = nullptr;
};

// An element's user data or none, as an optional would hold it but in the
// room of the data alone (a record holds one, and an optional's flag would
// cost every record 8 bytes): data given always has a block, so no block
// means none.
class UserDataSlot {
public:
    UserDataSlot() = default;
    UserDataSlot(const std::optional<UserDataRec>& o)
    {
        if (o)
            emplace(*o);
    }
    UserDataSlot& operator=(const std::optional<UserDataRec>& o)
    {
        if (o)
            emplace(*o);
        else
            reset();
        return *this;
    }
    UserDataSlot& operator=(std::optional<UserDataRec>&& o)
    {
        if (o)
            emplace(std::move(*o));
        else
            reset();
        return *this;
    }
    operator std::optional<UserDataRec>() const
    {
        return has_value() ? std::optional<UserDataRec>(rec_) : std::nullopt;
    }

    bool has_value() const { return rec_.block_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const UserDataRec& operator*() const { return rec_; }
    UserDataRec& operator*() { return rec_; }
    const UserDataRec* operator->() const { return &rec_; }
    UserDataRec* operator->() { return &rec_; }
    template <class... A>
    UserDataRec& emplace(A&&... a)
    {
        if constexpr (sizeof...(A) == 5) {
            // The bytes given as they are: written over the data there, in
            // its block when the new data takes as much.
            rec_.Assign(std::forward<A>(a)...);
        } else {
            rec_ = UserDataRec(std::forward<A>(a)...);
            if (rec_.block_ == nullptr)
                rec_.Assign(nullptr, 0);  // data of no bytes: still data
        }
        return rec_;
    }
    void reset() { rec_ = UserDataRec(); }
    bool operator==(const UserDataSlot& o) const
    {
        return has_value() == o.has_value() && (!has_value() || rec_ == o.rec_);
    }

private:
    UserDataRec rec_;
};

std::uint64_t NextGeneration();

// A database as a small number, the same for the life of the process: the
// floor plan is 0. A type's index keeps its records' databases this way.
std::uint32_t DbTagOfOther(const DbKey& key);
inline std::uint32_t DbTag(const DbKey& key)
{
    // Nearly every element is on the floor plan.
    return key.kind == API_WindowType_FloorPlan && key.id == APINULLGuid ? 0 : DbTagOfOther(key);
}
// The database of a number DbTag gave.
const DbKey& DbOfOtherTag(std::uint32_t tag);
inline const DbKey& DbOfTag(std::uint32_t tag) { return tag == 0 ? kFloorPlan : DbOfOtherTag(tag); }

// A record's database in 8 bytes: its kind, and its number (DbTag) in place
// of the 16-byte id. Reads as a DbKey: `db.kind` and `db.id` are there as a
// key's are, and it converts to and compares with one.
struct DbSlot {
    struct Id {
        std::uint32_t tag = 0;
        operator API_Guid() const { return DbOfTag(tag).id; }
        bool operator==(const API_Guid& g) const { return DbOfTag(tag).id == g; }
    };
    API_WindowTypeID kind = API_WindowType_FloorPlan;
    Id id;

    DbSlot() = default;
    DbSlot(const DbKey& key) : kind(key.kind), id{DbTag(key)} {}
    operator DbKey() const { return DbOfTag(id.tag); }
    bool operator==(const DbKey& key) const { return kind == key.kind && DbOfTag(id.tag).id == key.id; }
    bool operator==(const DbSlot& o) const { return id.tag == o.id.tag; }
};

// A record's element: the parts of an API_Element by the same names, never the
// element whole. A stored record holds only its span, so nothing may copy it
// or bind it as an API_Element: CopyElem and ElemOf read it out in full.
union RecElem {
    API_Elem_Head header;
    API_WallType wall;
    API_WindowType window;
    API_DoorType door;
    API_ObjectType object;
    API_LampType lamp;
    API_SlabType slab;
    API_RoofType roof;
    API_MeshType mesh;
    API_TextType text;
    API_ZoneType zone;
    API_HatchType hatch;
    API_LineType line;
    API_PolyLineType polyLine;
    API_ArcType arc;
    API_ArcType circle;
    API_SplineType spline;
    API_HotspotType hotspot;
    API_CutPlaneType cutPlane;
    API_CameraType camera;
    API_CamSetType camSet;
    API_SectElemType sectElem;
    API_DrawingType drawing;
    API_DetailType detail;
    API_ElevationType elevation;
    API_InteriorElevationType interiorElevation;
    API_WorksheetType worksheet;
    RecElem(const RecElem&) = delete;
    RecElem& operator=(const RecElem&) = delete;

private:
    friend struct ElementRec;
    RecElem() {}  // only inside a record
    char raw_[sizeof(API_Element)];
};
static_assert(sizeof(RecElem) == sizeof(API_Element) && alignof(RecElem) == alignof(API_Element));

struct ElementRec {
    // What a listing and its reads touch comes first and close together: an
    // add-on reads a large site's points one after the other, and every
    // cache line of a record it needs is a miss. The head is 40 bytes: a
    // command makes a million of them.
    UserDataSlot userData;
    DbSlot db;
    std::uint64_t order = 0;  // creation order; an element restored by undo keeps it
    MemoSlot memo;
    std::uint32_t unId = 0;
    // The bytes of `elem` a read copies out: its type's part, or more when
    // the bytes after it are not all zero (SetSpan keeps it).
    std::uint16_t span = sizeof(API_Element);
    // The bytes of `elem` this record's storage holds: all of it for a record
    // made as a value, its span for one the project stores (StoreRec), so a
    // survey point costs its own part, not the largest type's.
    std::uint16_t room : 15 = sizeof(API_Element);
    bool observed : 1 = false;
    // Last, so that a stored record ends where its span does. Read whole
    // only through CopyElem or ElemOf.
    RecElem elem;

    ElementRec() { std::memset(static_cast<void*>(&elem), 0, sizeof elem); }
    explicit ElementRec(const API_Element& e) { std::memcpy(static_cast<void*>(&elem), &e, sizeof elem); }
    // A copy is a full record: the source's span, zeros after it.
    ElementRec(const ElementRec& o);
    ElementRec(ElementRec&& o) noexcept;
    // The source's span, zeros up to this record's room (which must hold it).
    ElementRec& operator=(const ElementRec& o);
    ElementRec& operator=(ElementRec&& o) noexcept;
    ~ElementRec() = default;

private:
    friend struct StoredRec;
    struct Short {};
    // A record in storage of `room` bytes of element: elem is left to the caller.
    ElementRec(Short, ElementRec&& o, std::uint16_t room);
    // A new record in storage of `room` bytes holding the first `span` of `e`.
    ElementRec(Short, const API_Element& e, std::uint16_t span, std::uint16_t room);
    void TakeHead(ElementRec&& o);
    void CopyHead(const ElementRec& o);
};

inline const void* GuidBytesOf(const ElementRec* rec) { return &rec->elem.header.guid; }

// Sets the record's span from its type and bytes; whatever stores a whole
// element into a record calls it.
void SetSpan(ElementRec& rec);

// The element of a record in full: its span, zeros after it.
void CopyElem(API_Element& dst, const ElementRec& rec);
inline API_Element ElemOf(const ElementRec& rec)
{
    API_Element e;
    CopyElem(e, rec);
    return e;
}
// The same from a record's element (which lives in a record only).
API_Element ElemOf(const RecElem& elem);
// Writes a whole element into a record (span set). False when it does not fit
// the record's room (a stored record: replace it with PutElement instead).
bool StoreElem(ElementRec& rec, const API_Element& e);

// Records held at their span: allocation and release.
struct StoredRec {
    // A copy of `rec` in storage of its span (the type's part at least).
    static ElementRec* Make(ElementRec&& rec);
    // A new record of `e` at its span, its head as a new record's: made
    // straight from the element, with no whole record in between.
    static ElementRec* Make(const API_Element& e);
    static void Free(ElementRec* rec);
    struct Deleter {
        void operator()(ElementRec* rec) const { Free(rec); }
    };
};
using RecPtr = std::unique_ptr<ElementRec, StoredRec::Deleter>;
inline RecPtr MakeStored(ElementRec rec) { return RecPtr(StoredRec::Make(std::move(rec))); }
// A shared copy at its span (undo states).
std::shared_ptr<const ElementRec> ShareStored(const ElementRec& rec);

// The project's records by creation order. Each record is held at its span
// and named from a dense run of entries, 8 bytes per element instead of a
// tree node: the record's address, its order read from the record.
// Iterating gives (order, record) pairs in creation order as a map of records
// would.
//
// A removal leaves a gap in the run (an odd entry: the order of the record it
// held), so undo puts a record back in the same place without shifting
// anything. A record put back before the last order whose gap is gone waits
// in a small side map until the next listing or until there are many.
// Listing (begin()) merges those and closes the gaps when they are many: a
// loop that removes records must not start another listing inside it.
// Records never move, so pointers to them (the GUID table, the type indexes)
// stay valid until the record is removed or replaced.
class ElementList {
    using Entry = std::uintptr_t;  // a record it owns, or a gap: order * 2 + 1
    using Run = std::deque<Entry, RunAllocator<Entry>>;
    static ElementRec* RecOf(Entry e) { return (e & 1) != 0 ? nullptr : reinterpret_cast<ElementRec*>(e); }
    // Asked of the last entry for every element made.
    static std::uint64_t OrderOf(Entry e)
    {
        const ElementRec* rec = RecOf(e);
        return rec != nullptr ? rec->order : static_cast<std::uint64_t>(e >> 1);
    }
    static Entry GapOf(std::uint64_t order) { return static_cast<Entry>(order << 1 | 1); }

    template <class List, class Rec>
    class Iter {
    public:
        using value_type = std::pair<const std::uint64_t&, Rec&>;
        using reference = value_type;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        struct Arrow {
            value_type v;
            const value_type* operator->() const { return &v; }
        };
        Iter() = default;
        Iter(List* list, std::size_t at) : list_(list), at_(at) { Skip(); }
        template <class L2, class R2>
        Iter(const Iter<L2, R2>& o) : list_(o.list_), at_(o.at_)
        {
        }
        reference operator*() const
        {
            Rec* rec = RecOf(list_->run_[at_]);
            return {rec->order, *rec};
        }
        Arrow operator->() const { return Arrow{**this}; }
        Iter& operator++()
        {
            ++at_;
            Skip();
            return *this;
        }
        Iter operator++(int)
        {
            Iter t = *this;
            ++*this;
            return t;
        }
        // Any two iterators past the last entry are equal, so a record put
        // last while a loop runs is visited as a map's would be.
        template <class L2, class R2>
        bool operator==(const Iter<L2, R2>& o) const
        {
            return AtEnd() ? o.AtEnd() : (!o.AtEnd() && at_ == o.at_);
        }

    private:
        template <class L2, class R2>
        friend class Iter;
        bool AtEnd() const { return list_ == nullptr || at_ >= list_->run_.size(); }
        void Skip()
        {
            if (list_ == nullptr)
                return;
            while (at_ < list_->run_.size() && RecOf(list_->run_[at_]) == nullptr)
                ++at_;
        }
        List* list_ = nullptr;
        std::size_t at_ = 0;
    };

public:
    using iterator = Iter<ElementList, ElementRec>;
    using const_iterator = Iter<const ElementList, const ElementRec>;

    ElementList() = default;
    ElementList(ElementList&& o) noexcept;
    ElementList& operator=(ElementList&& o) noexcept;
    ~ElementList() { FreeRun(); }

    iterator begin()
    {
        Tidy();
        return iterator(this, 0);
    }
    iterator end() { return iterator(this, run_.size()); }
    const_iterator begin() const
    {
        Tidy();
        return const_iterator(this, 0);
    }
    const_iterator end() const { return const_iterator(this, run_.size()); }
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    void clear();
    // Removes the record of this order; 0 when there was none.
    std::size_t erase(std::uint64_t order) { return Take(order) != nullptr ? 1 : 0; }
    // Removes the record of this order and hands it over (null: there was none).
    RecPtr Take(std::uint64_t order);
    // Puts the record (stored at its span) at its order, or replaces the one
    // there; answers the stored record.
    ElementRec& Put(std::uint64_t order, ElementRec&& rec);
    // The same for a record stored already, which the list takes over as it is
    // when no record holds its order.
    ElementRec& Put(std::uint64_t order, RecPtr rec);

private:
    // Merges the records waiting aside and closes the gaps when they are many.
    void Tidy() const;
    void Merge() const;
    void FreeRun();
    // The entry of this order in the run, or null.
    Entry* InRun(std::uint64_t order) const;
    static ElementRec& Replace(RecPtr& at, ElementRec&& rec);
    static ElementRec& Replace(Entry& at, ElementRec&& rec);

    mutable Run run_;  // by order, gaps included
    mutable std::map<std::uint64_t, RecPtr> aside_;  // all before the run's last order
    std::size_t live_ = 0;
    mutable std::size_t gaps_ = 0;
};

struct Story {
    std::int16_t index = 0;
    double level = 0;
    std::u16string name;
};

// A database other than the floor plan and the 3D model: opened by a marker
// element (sections, elevations, interior elevations) or a worksheet.
struct Database {
    DbKey key;
    std::u16string name;
    std::u16string ref;
    API_Guid marker = APINULLGuid;  // the marker element, null for worksheets
};

struct Defaults {
    API_Element elem{};
    MemoData memo;
};

struct ModuleData {
    std::int32_t version = 0;
    std::uint16_t platformSign = 0;
    std::vector<char> bytes;
};

struct RenderEngine {
    API_RendEngineID id{};
    std::u16string menuName;
};

// The records of one element type in creation order: listing a type reads
// these, not every element of the project (a terrain's points are listed
// among a million other elements). Removals leave a gap that a later listing
// closes; records put back out of order are sorted when next listed.
//
// An entry is the record's address and nothing else, 8 bytes for each of a
// million points: what a listing asks of a record (its GUID, database,
// variation and order) is read from the record, whose head and element
// header lie together and are fetched a few entries ahead. A gap keeps the
// order of the record it held (odd, as no record address is), so that a
// search by order never reads a freed record.
class TypeIndex {
public:
    // What a listing without filters and a read check ask of a record.
    struct Item {
        API_Guid guid{};
        std::uint32_t db = 0;  // DbTag of the record's database
        API_ElemVariationID variation{};
    };

    TypeIndex() = default;
    TypeIndex(const TypeIndex&) = delete;
    TypeIndex& operator=(const TypeIndex&) = delete;
    ~TypeIndex() = default;

    // Lists a record placed in the project.
    void Add(std::uint64_t order, ElementRec* rec);
    // The position of the listed record of this order (Size() when there is
    // none), to be handed to Replaced once the record is replaced by one of
    // the same order: asked for while the old record is still there.
    std::size_t Locate(std::uint64_t order) const;
    void Replaced(std::size_t at, ElementRec* rec)
    {
        if (at < items_.size())
            items_[at] = reinterpret_cast<std::uintptr_t>(rec);
    }
    void Remove(std::uint64_t order);
    // Listed records, gaps included (an upper bound of a listing's length).
    std::size_t Size() const { return items_.size(); }
    // visit(rec) for every record, in creation order.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        Tidy();
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A listing reads each record's header where the record lives: ask
            // for the records a few places ahead before they are needed.
            if (i + kAhead < n)
                Prefetch(RecOf(items_[i + kAhead]), hot_);
            if (ElementRec* rec = RecOf(items_[i]))
                visit(*rec);
        }
    }
    // visit(item) for every listed record, in creation order.
    template <class Visit>
    void ForEachItem(Visit&& visit) const
    {
        Tidy();
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                PrefetchHead(RecOf(items_[i + kAhead]));
            if (const ElementRec* rec = RecOf(items_[i]))
                visit(ItemOf(*rec));
        }
    }

    // Reading along a listing: the record at `next` when it has this GUID
    // (then `next` moves on), or null. Positions a later removal or sort
    // shifted only make it miss.
    ElementRec* Follow(std::size_t& next, const API_Guid& guid) const;
    // The position after the record of this creation order, or false when the
    // index is not in order or the record is not listed.
    bool PositionAfter(std::uint64_t order, std::size_t& next) const;
    // Asks for the first `bytes` of a record that will be read soon.
    static void Prefetch(const ElementRec* rec, std::size_t bytes);

private:
    static constexpr std::size_t kAhead = 6;
    static constexpr std::size_t kUserDataAhead = 2;
    static ElementRec* RecOf(std::uintptr_t item)
    {
        return (item & 1) != 0 ? nullptr : reinterpret_cast<ElementRec*>(item);
    }
    static std::uint64_t OrderOf(std::uintptr_t item);
    static Item ItemOf(const ElementRec& rec);
    static void PrefetchHead(const ElementRec* rec);
    // In pieces from the records' pool: a list of a hundred thousand entries
    // grows without a copy and without fresh small pages of its own, whose
    // first writes on a virtual machine are each a trip to the hypervisor.
    using Items = WordPieces;
    // The first position whose order is `order` or more (tidied first).
    std::size_t Search(std::uint64_t order) const;
    // The first position in [0, size) whose order is `order` or more, of a
    // tidy list.
    std::size_t LowerBound(std::uint64_t order) const;
    void Tidy() const;
    mutable Items items_;  // a record, or a gap: its order * 2 + 1
    // What a read of a listed record touches: the record's head and its
    // type's part of the element (known without reading the record, which
    // the prefetch has not brought in yet).
    std::size_t hot_ = 0;
    // The order of the last item, or more: an add below it unsorts the list.
    mutable std::uint64_t lastOrder_ = 0;
    mutable bool sorted_ = true;
    mutable std::size_t gaps_ = 0;
};

struct Project {
    // elements
    ElementList elements;  // by creation order
    // Each element's record by GUID: one lookup. The records are held by
    // `elements` and stay put until erased; a project is never copied.
    GuidIndex byGuid;
    std::map<std::int32_t, TypeIndex> byType;  // by API_ElemTypeID
    std::unordered_set<GS::Guid> deletedGuids;
    std::uint64_t nextOrder = 1;
    std::uint64_t stampCounter = 0;
    // Every project made, new or read from a file, gets its own number, so
    // caches keyed by GUID and stamp can tell a later project from this one
    // even when its GUIDs and stamps repeat.
    std::uint64_t generation = NextGeneration();
    // The last unique id given in each database. Its entries are never
    // erased: NextUnId keeps a pointer to the one it counted last.
    std::map<DbKey, std::uint32_t> lastUnId;
    // windows and databases
    API_WindowInfo window{};
    DbKey currentDb = kFloorPlan;
    std::vector<Database> databases;
    // selection per database (the 3D model shares the floor plan's)
    std::map<DbKey, std::vector<API_Guid>> selection;
    bool groupsSuspended = false;
    // stories
    std::vector<Story> stories;
    std::int16_t currentStory = 0;
    // tools
    std::map<std::pair<std::int32_t, std::int32_t>, Defaults> defaults;
    API_ToolBoxItem toolbox{};
    // module data by name
    std::map<std::u16string, ModuleData> moduleData;
    // project information
    bool untitled = true;
    std::u16string projectPath;  // "/"-separated, set when saved or opened
    // rendering engines (from 1) and the current one
    std::vector<RenderEngine> engines;
    std::int32_t currentEngine = 1;
    // the zoom box of the visible window and the zoom-to-fit requests
    API_Box zoomBox{-10, -10, 10, 10};
    // The box of the key points of one database's elements (what zoom to fit
    // finds), kept while the only changes of the elements since it was found
    // are new ones: it is good while the element count and stamp counter are
    // those it was kept at. Any other change of a record drops it.
    struct KeptBox {
        bool valid = false;
        DbKey db;
        bool any = false;  // some element has a key point in `db`
        API_Box box{};
        std::size_t count = 0;
        std::uint64_t stamp = 0;
    } keptBox;
    // The floor plan's drawing scale 1:N: placed parts lay out their texts
    // (sized in millimetres on paper) for it. Whatever plots the plan sets it
    // to the plot's scale while it draws.
    double drawingScale = 100.0;
    std::int32_t zoomCount = 0;
    // counters the tests read
    std::int32_t rebuildCount = 0;

    Attributes attributes;
    LinkRegistry links;

    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    Project(Project&&) = default;
    Project& operator=(Project&&) = default;

    // An add-on asks for the same element several calls in a row (made, then
    // observed, then given its user data): that answer is at hand inline.
    ElementRec* Find(const API_Guid& guid)
    {
        if (lastFound_ != nullptr && lastGuid_ == guid)
            return lastFound_;
        return FindAfresh(guid);
    }
    const ElementRec* Find(const API_Guid& guid) const { return const_cast<Project*>(this)->Find(guid); }
    bool WasDeleted(const API_Guid& guid) const { return deletedGuids.count(ToGS(guid)) != 0; }
    std::uint64_t NextStamp() { return ++stampCounter; }
    const Story* FindStory(std::int16_t index) const;
    const Database* FindDatabase(const DbKey& key) const;
    bool DatabaseExists(const DbKey& key) const;
    // The database whose selection and element list serve `key` (3D -> floor plan).
    static DbKey ListKey(const DbKey& key) { return key.kind == API_WindowType_3D ? kFloorPlan : key; }
    // Drops every element together with what names them (the GUID table, the
    // type indexes, the selections and the lookups in progress), so that none
    // is left pointing at a freed record.
    void ClearElements();
    // Forgets the last lookup; whatever replaces or erases a record calls it.
    void ForgetLastFound() { lastFound_ = nullptr; }
    // A record just filed: the next lookup is most likely of it.
    void NoteFound(const API_Guid& guid, ElementRec* rec)
    {
        lastGuid_ = guid;
        lastFound_ = rec;
    }
    // An add-on that lists the elements of a type reads them next, one by one
    // in the listed order: the record after the last one read is tried
    // before the GUID table, and the records ahead are fetched early.
    void StartScan(std::int32_t type, const TypeIndex* listed)
    {
        scanType_ = type;
        scan_ = listed;
        scanNext_ = 0;
    }
    // byType[type]: a command makes its elements one type after another, so
    // the index of the last type asked for is kept at hand.
    TypeIndex& IndexOf(std::int32_t type)
    {
        if (lastIndex_.index == nullptr || lastIndex_.type != type) {
            lastIndex_.index = &byType[type];
            lastIndex_.type = type;
        }
        return *lastIndex_.index;
    }

    // ++lastUnId[db]: a command makes its elements in one database, whose
    // counter is kept at hand rather than searched for by its 20-byte key.
    std::uint32_t NextUnId(const DbKey& db)
    {
        if (lastUnId_.counter == nullptr || !(lastUnId_.db == db)) {
            lastUnId_.counter = &lastUnId[db];
            lastUnId_.db = db;
        }
        return ++*lastUnId_.counter;
    }

private:
    ElementRec* FindAfresh(const API_Guid& guid);
    // What NextUnId counted last; a project moved in or out starts afresh.
    struct LastUnId {
        std::uint32_t* counter = nullptr;
        DbKey db;
        LastUnId() = default;
        LastUnId(LastUnId&&) noexcept {}
        LastUnId& operator=(LastUnId&&) noexcept
        {
            counter = nullptr;
            return *this;
        }
    };
    LastUnId lastUnId_;
    // What IndexOf answered last: the map's entries stay put until cleared
    // (ClearElements forgets it); a project moved in or out starts afresh.
    struct LastIndex {
        TypeIndex* index = nullptr;
        std::int32_t type = 0;
        LastIndex() = default;
        LastIndex(LastIndex&&) noexcept {}
        LastIndex& operator=(LastIndex&&) noexcept
        {
            index = nullptr;
            return *this;
        }
    };
    LastIndex lastIndex_;
    // The last record found: an add-on reads an element and then its user
    // data or memo, by the same GUID, one call after the other.
    API_Guid lastGuid_{};
    ElementRec* lastFound_ = nullptr;
    // The listing being read and the position of the record expected next.
    std::int32_t scanType_ = 0;
    const TypeIndex* scan_ = nullptr;
    std::size_t scanNext_ = 0;
};

namespace ProjectDetail {
// Set once the project exists: before any dynamic initialization it is null,
// so a static that asks for the project while the program starts still gets
// it made. A command asks for the project several times for each element it
// makes, and the guard of a function-local static cost more than the rest of
// some of those calls.
extern constinit Project* current;
Project& Make();
}  // namespace ProjectDetail
inline Project& TheProject()
{
    Project* p = ProjectDetail::current;
    return p != nullptr ? *p : ProjectDetail::Make();
}
// A fresh project: one story (index 0, level 0), the floor plan as window and
// database, the default attributes and tool defaults, no module data.
void NewProject();

// Extends `box` by the key points of an element (those zoom to fit takes);
// `any` false: the box starts at the first of them.
void ExtendByKeyPoints(API_Box& box, bool& any, const ElementRec& rec);

// Inserts or replaces an element record at its order (undo restores use it).
void PutElement(ElementRec&& rec);
// The next GUID of the host's stream that names no element of `p`, live or
// deleted (undo may bring one back): a project opened from a file was made
// from a stream seeded as this one may be, and a new element under one of
// its GUIDs took that element's place.
GS::Guid NewElementGuid(const Project& p);
// Files a new element in `p` (the project, which the caller has at hand):
// `e` (its header complete, its GUID new) at the next order, in the given
// database, with this unique id and memo. The record is made once at its
// span, straight from the element. A null memo: the element has none (an
// empty one is taken as none too); a memo is moved from.
void PutNewElement(Project& p, const API_Element& e, const DbKey& db, std::uint32_t unId, MemoData* memo);
inline void PutElement(const ElementRec& rec) { PutElement(ElementRec(rec)); }
// Removes an element record; the guid is remembered as deleted.
void EraseElement(const API_Guid& guid);
// The same, handing the record over instead of freeing it (null: there was
// none): undo keeps what it removes for redo.
std::shared_ptr<const ElementRec> TakeElement(const API_Guid& guid);

}  // namespace HostModel
