#include "host/model/Project.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "host/gsroot/LargeBlock.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Undo.hpp"

namespace HostModel {

void WireLibrary();

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define LANTOVA_RECORD_POOL 0  // each record its own block, so that the sanitizer sees a read past its end
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANTOVA_RECORD_POOL 0
#endif
#endif
#ifndef LANTOVA_RECORD_POOL
#define LANTOVA_RECORD_POOL 1
#endif

// Stored records and user data by size, from slabs of 64 KiB that each hold
// blocks of one size (a multiple of 8 bytes, up to a whole record's). A
// command makes a million records of two or three sizes and as many user
// data: taken from a slab, one costs its bytes and nothing beside them, where
// the C allocator adds a header and rounds it up, and spends more time
// finding a place for it among the blocks the command freed. A slab whose
// blocks are all freed goes back, save one per size.
//
// The slabs are cut from regions that grow from one slab to 2 MiB, whose
// pages are mapped in one request: a million records are hundreds of
// megabytes, and a page fault for each of their pages cost more than writing
// them. Regions of 2 MiB are mapped on their own on large pages,
// where a fault maps 2 MiB: mapped in one request or not, each small page
// cost a fault of its own on a virtual machine. A small project stays within
// regions of the C allocator. A region goes back once none of its slabs is
// in use.
constexpr std::size_t kLargest = sizeof(ElementRec);

class RecordPool {
public:
    void* Take(std::size_t bytes)
    {
        Size& c = sizes_[bytes / 8];
        Slab* s = c.open;
        if (s == nullptr) {
            s = c.spare != nullptr ? std::exchange(c.spare, nullptr) : NewSlab(bytes);
            Link(c.open, s);
        }
        void* at = s->free;
        if (at != nullptr)
            s->free = *static_cast<void**>(at);
        else {
            at = reinterpret_cast<char*>(s) + s->bump;
            s->bump += s->size;
        }
        ++s->live;
        if (s->free == nullptr && s->bump + s->size > kSlab)
            Unlink(c.open, s);  // full
        return at;
    }
    void Give(void* at)
    {
        Slab* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(at) & ~(kSlab - 1));
        Size& c = sizes_[s->size / 8];
        *static_cast<void**>(at) = s->free;
        s->free = at;
        --s->live;
        if (!s->listed)
            Link(c.open, s);
        if (s->live != 0)
            return;
        Unlink(c.open, s);
        s->free = nullptr;
        s->bump = kFirst;
        if (c.spare == nullptr)
            c.spare = s;
        else
            GiveSlab(s);
    }

private:
    static constexpr std::size_t kSlab = std::size_t{1} << 16;
    // A region is one large page, mapped whole: the last one, part used, is
    // what a project holds beyond its records. Smaller first regions on small
    // pages cost a project of a hundred thousand points more than they saved:
    // on a virtual machine the first write to each small page is a trip to
    // the hypervisor, and a large page is one trip for 512 of them.
    static constexpr std::uint32_t kRegionSlabs = 32;  // 2 MiB
    struct Region {
        void* base = nullptr;
        std::uint32_t slabs = 0;
        std::uint32_t cut = 0;    // slabs handed out so far
        std::uint32_t inUse = 0;  // slabs not given back
    };
    struct Slab {
        Slab* prev = nullptr;
        Slab* next = nullptr;  // slabs of its size with room, or the slabs unused
        void* free = nullptr;  // freed records, each holding the next
        Region* region = nullptr;
        std::uint32_t size = 0;
        std::uint32_t live = 0;
        std::uint32_t bump = 0;  // the first byte never handed out
        bool listed = false;
    };
    static constexpr std::size_t kFirst = (sizeof(Slab) + 15) & ~std::size_t{15};
    struct Size {
        Slab* open = nullptr;  // slabs with room, the one handing out first
        Slab* spare = nullptr;
    };

    Slab* NewSlab(std::size_t bytes)
    {
        Slab* s = unused_;
        if (s != nullptr) {
            Unlink(unused_, s);
        } else {
            if (region_ == nullptr || region_->cut == region_->slabs)
                NewRegion();
            void* at = static_cast<char*>(region_->base) + region_->cut++ * kSlab;
            s = ::new (at) Slab;
            s->region = region_;
        }
        ++s->region->inUse;
        s->size = static_cast<std::uint32_t>(bytes);
        s->free = nullptr;
        s->live = 0;
        s->bump = kFirst;
        return s;
    }
    void NewRegion()
    {
        auto r = std::make_unique<Region>(Region{nullptr, kRegionSlabs, 0, 0});
        static_assert(kRegionSlabs * kSlab == std::size_t{2} << 20, "a region is a large page");
        // In a large project the page thread clears the next region while
        // slabs are cut from this one.
        r->base = HostMemory::MapLargeAhead();
        if (r->base == nullptr)
            throw std::bad_alloc();
        region_ = r.release();
    }
    // An empty slab: kept for any size until its region is empty.
    void GiveSlab(Slab* s)
    {
        Region* r = s->region;
        Link(unused_, s);
        if (--r->inUse != 0)
            return;
        for (std::uint32_t i = 0; i < r->cut; ++i)
            Unlink(unused_, reinterpret_cast<Slab*>(static_cast<char*>(r->base) + i * kSlab));
        if (r == region_)
            region_ = nullptr;
        HostMemory::UnmapLarge(r->base, r->slabs * kSlab);
        delete r;
    }
    static void Link(Slab*& head, Slab* s)
    {
        s->prev = nullptr;
        s->next = head;
        if (head != nullptr)
            head->prev = s;
        head = s;
        s->listed = true;
    }
    static void Unlink(Slab*& head, Slab* s)
    {
        if (!s->listed)
            return;
        (s->prev != nullptr ? s->prev->next : head) = s->next;
        if (s->next != nullptr)
            s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        s->listed = false;
    }

    Size sizes_[kLargest / 8 + 1];
    Slab* unused_ = nullptr;     // empty slabs of regions still in use
    Region* region_ = nullptr;   // the region slabs are cut from
};

RecordPool& Pool()
{
    // Never destroyed: records may be freed by the destructors of other statics.
    static RecordPool* pool = new RecordPool;
    return *pool;
}

constexpr std::size_t kRunPiece = 512;
static_assert(kRunPiece <= kLargest && kRunPiece % 8 == 0);

}  // namespace

void* TakeRunPiece(std::size_t bytes)
{
#if LANTOVA_RECORD_POOL
    if (bytes == kRunPiece)
        return Pool().Take(bytes);
#endif
    return ::operator new(bytes);
}

void GiveRunPiece(void* piece, std::size_t bytes) noexcept
{
#if LANTOVA_RECORD_POOL
    if (bytes == kRunPiece) {
        Pool().Give(piece);
        return;
    }
#endif
    (void)bytes;
    ::operator delete(piece);
}


namespace {
struct DbNumbers {
    std::vector<DbKey> keys{kFloorPlan};
    std::map<DbKey, std::uint32_t> byKey{{kFloorPlan, 0}};
};
DbNumbers& Numbers()
{
    // Never destroyed: records name their databases by position in it.
    static auto* numbers = new DbNumbers;
    return *numbers;
}
}  // namespace

std::uint32_t DbTagOfOther(const DbKey& key)
{
    DbNumbers& n = Numbers();
    const auto [it, added] = n.byKey.emplace(key, static_cast<std::uint32_t>(n.keys.size()));
    if (added)
        n.keys.push_back(key);
    return it->second;
}

const DbKey& DbOfOtherTag(std::uint32_t tag) { return Numbers().keys[tag]; }

TypeIndex::Item TypeIndex::ItemOf(const ElementRec& rec)
{
    return {rec.elem.header.guid, rec.db.id.tag, rec.elem.header.variationID};
}

std::uint64_t TypeIndex::OrderOf(std::uintptr_t item)
{
    const ElementRec* rec = RecOf(item);
    return rec != nullptr ? rec->order : static_cast<std::uint64_t>(item >> 1);
}

void TypeIndex::PrefetchHead(const ElementRec* rec)
{
    if (rec == nullptr)
        return;
    // The database (in the head) and the element's header.
    const char* p = reinterpret_cast<const char*>(rec);
    __builtin_prefetch(p);
    __builtin_prefetch(reinterpret_cast<const char*>(&rec->elem.header.guid) + sizeof(API_Guid) - 1);
}

void TypeIndex::Add(std::uint64_t order, ElementRec* rec)
{
    static_assert(alignof(ElementRec) > 1, "a record's address is even, a gap's entry odd");
    hot_ = static_cast<std::size_t>(reinterpret_cast<const char*>(&rec->elem) - reinterpret_cast<const char*>(rec)) +
           RecordBytesOf(rec->elem.header.typeID);
    if (!items_.empty() && lastOrder_ >= order)
        sorted_ = false;
    lastOrder_ = order;
    items_.push_back(reinterpret_cast<std::uintptr_t>(rec));
}

std::size_t TypeIndex::LowerBound(std::uint64_t order) const
{
    std::size_t lo = 0, n = items_.size();
    while (n > 0) {
        const std::size_t half = n / 2;
        if (OrderOf(items_[lo + half]) < order) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo;
}

std::size_t TypeIndex::Search(std::uint64_t order) const
{
    Tidy();
    return LowerBound(order);
}

std::size_t TypeIndex::Locate(std::uint64_t order) const
{
    for (std::size_t i = Search(order); i < items_.size() && OrderOf(items_[i]) == order; ++i)
        if (RecOf(items_[i]) != nullptr)
            return i;
    return items_.size();
}

void TypeIndex::Remove(std::uint64_t order)
{
    for (std::size_t i = Search(order); i < items_.size() && OrderOf(items_[i]) == order; ++i)
        if (RecOf(items_[i]) != nullptr) {
            items_[i] = static_cast<std::uintptr_t>(order << 1 | 1);
            ++gaps_;
            return;
        }
}

void TypeIndex::Tidy() const
{
    if (!sorted_ || 2 * gaps_ > items_.size()) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (RecOf(items_[i]) != nullptr)
                items_[kept++] = items_[i];
        items_.Truncate(kept);
        gaps_ = 0;
    }
    if (!sorted_) {
        // Sorted in a list of their own: records put back out of order (an
        // undo, a redo) are rare, and the pieces offer no iterators.
        std::vector<std::uintptr_t> all(items_.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = items_[i];
        std::stable_sort(all.begin(), all.end(),
                         [](std::uintptr_t a, std::uintptr_t b) { return OrderOf(a) < OrderOf(b); });
        for (std::size_t i = 0; i < all.size(); ++i)
            items_[i] = all[i];
        sorted_ = true;
        // The last add may have been an earlier order put back: the list's
        // last order now is what a later add must follow to keep it sorted.
        lastOrder_ = items_.empty() ? 0 : OrderOf(items_.back());
    }
}

namespace {

// The database, the user data and the part of the element a read copies
// out (the first `bytes` of the record), and the pointer to its memo (most
// elements have none).
inline void PrefetchRecord(const ElementRec* rec, std::size_t bytes)
{
    if (rec == nullptr)
        return;
    const char* p = reinterpret_cast<const char*>(rec);
    const char* end = p + bytes;
    for (; p < end; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(end - 1);
    __builtin_prefetch(&rec->memo);
}

}  // namespace

ElementRec* TypeIndex::Follow(std::size_t& next, const API_Guid& guid) const
{
    if (next >= items_.size())
        return nullptr;
    ElementRec* rec = RecOf(items_[next]);
    if (rec == nullptr || !(rec->elem.header.guid == guid))
        return nullptr;
    ++next;
    if (next + kAhead < items_.size())
        PrefetchRecord(RecOf(items_[next + kAhead]), hot_);
    // The user data of a record two reads ahead (its record was asked for a
    // few reads ago), early enough for it to arrive.
    const std::size_t soon = next + kUserDataAhead;
    if (soon < items_.size()) {
        const ElementRec* ahead = RecOf(items_[soon]);
        if (ahead != nullptr && ahead->userData)
            ahead->userData->Prefetch();
    }
    return rec;
}

bool TypeIndex::PositionAfter(std::uint64_t order, std::size_t& next) const
{
    if (!sorted_)
        return false;
    const std::size_t at = LowerBound(order);
    if (at == items_.size() || OrderOf(items_[at]) != order)
        return false;
    next = at + 1;
    return true;
}

void TypeIndex::Prefetch(const ElementRec* rec, std::size_t bytes) { PrefetchRecord(rec, bytes); }

ElementRec* Project::FindAfresh(const API_Guid& guid)
{
    // Reading along a listing (a notification batch, a read of a site's
    // points) finds nearly every record at the next place: that path keeps
    // nothing else on its way.
    if (scan_ != nullptr)
        if (ElementRec* rec = scan_->Follow(scanNext_, guid)) {
            lastGuid_ = guid;
            lastFound_ = rec;
            return rec;
        }
    // Any other record: the GUID table.
    return [this, &guid]() __attribute__((noinline)) -> ElementRec* {
        const ElementRec* before = lastFound_;
        ElementRec* rec = byGuid.Find(ToGS(guid));
        if (rec == nullptr)
            return nullptr;
        // A listing read with gaps (a filter, a skipped element) picks up
        // again after the record found; reads of other types in between
        // leave it where it was.
        const std::int32_t type = rec->elem.header.typeID;
        if (scan_ != nullptr && type == scanType_) {
            if (!scan_->PositionAfter(rec->order, scanNext_))
                scan_ = nullptr;
        } else if (before != nullptr && rec->order == before->order + 1) {
            // Two reads in creation order (a notification batch, the checks
            // of a command's new elements): follow the type's records from
            // here, which lie side by side, instead of a GUID table slot and
            // a cache miss for each.
            if (auto it = byType.find(type); it != byType.end() && it->second.PositionAfter(rec->order, scanNext_)) {
                scan_ = &it->second;
                scanType_ = type;
            }
        }
        lastGuid_ = guid;
        lastFound_ = rec;
        return rec;
    }();
}

void Project::ClearElements()
{
    keptBox.valid = false;
    elements.clear();
    byGuid.clear();
    byType.clear();
    lastIndex_.index = nullptr;
    for (auto& sel : selection)
        sel.second.clear();
    ForgetLastFound();
    StartScan(0, nullptr);
}


const Story* Project::FindStory(std::int16_t index) const
{
    for (const Story& s : stories)
        if (s.index == index)
            return &s;
    return nullptr;
}

const Database* Project::FindDatabase(const DbKey& key) const
{
    for (const Database& d : databases)
        if (d.key == key)
            return &d;
    return nullptr;
}

bool Project::DatabaseExists(const DbKey& key) const
{
    if (key.kind == API_WindowType_FloorPlan || key.kind == API_WindowType_3D)
        return key.id == APINULLGuid;
    return FindDatabase(key) != nullptr;
}

constinit Project* ProjectDetail::current = nullptr;

Project& ProjectDetail::Make()
{
    static Project p;
    current = &p;
    return p;
}

namespace {

void DefaultTools(Project& p)
{
    for (int t = 1; t <= API_ElemType_Last; ++t) {
        const API_ElemTypeID type = static_cast<API_ElemTypeID>(t);
        if (!Supported(type))
            continue;
        Defaults d;
        d.elem.header.typeID = type;
        d.elem.header.layer = 1;
        d.elem.header.floorInd = 0;
        switch (type) {
        case API_ElemType_Slab: d.elem.slab.thickness = 0.3; break;
        case API_ElemType_Mesh: d.elem.mesh.skirtLevel = 1.0; break;
        case API_ElemType_Camera:
            d.elem.camera.cameraZ = 1.6;
            d.elem.camera.targetZ = 1.6;
            break;
        case API_ElemType_Arc:
        case API_ElemType_Circle:
            d.elem.arc.r = 1.0;
            d.elem.arc.ratio = 1.0;
            break;
        case API_ElemType_Text: d.elem.text.size = 2.5; break;
        case API_ElemType_Object:
        case API_ElemType_Lamp:
            d.elem.object.xRatio = 1.0;
            d.elem.object.yRatio = 1.0;
            break;
        default: break;
        }
        // pens and line types of every record sit at the same place for the 2D types
        p.defaults[{t, 0}] = d;
    }
    p.toolbox = API_ToolBoxItem{};
    p.toolbox.typeID = API_ElemType_Object;
}

}  // namespace

std::uint64_t NextGeneration()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

void NewProject()
{
    Project& p = TheProject();
    p = Project{};
    p.window.typeID = API_WindowType_FloorPlan;
    p.currentDb = kFloorPlan;
    p.stories.push_back(Story{0, 0.0, u"Ground floor"});
    p.attributes.Reset();
    DefaultTools(p);
    p.engines = {RenderEngine{{0x4C50, 1, {0, 0}}, u"Basic Engine"},
                 RenderEngine{{0x4C50, 2, {0, 0}}, u"Sketch Engine"},
                 RenderEngine{{0x4C50, 3, {0, 0}}, u"Photo Engine"}};
    p.currentEngine = 1;
    Undo::Reset();
    Notify::Reset(false);
    WireLibrary();
}

namespace {
// Whether any of the 32 bytes at `p` is not zero: four words loaded straight
// into registers and or-ed. Copied through a local array instead, they went
// out to the stack in two 16-byte stores and came back in 8-byte loads, and
// the loads of the upper halves waited on those stores: a wait on every 32
// bytes of the zero scans of a record and of its user data.
inline bool AnyNonZero32(const void* p)
{
    const auto* b = static_cast<const char*>(p);
    std::uint64_t w0, w1, w2, w3;
    std::memcpy(&w0, b, 8);
    std::memcpy(&w1, b + 8, 8);
    std::memcpy(&w2, b + 16, 8);
    std::memcpy(&w3, b + 24, 8);
    return ((w0 | w1) | (w2 | w3)) != 0;
}
}  // namespace

namespace {
// A run of zeros at least this long ends a piece: shorter runs cost less
// kept than the counts of a new piece.
constexpr std::size_t kZeroRun = 8;

// Counts are written in 7-bit groups, low first (PutCountAt): a record's
// counts are mostly below 128 and take a byte each.
std::size_t GetCount(const char*& at)
{
    std::size_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        v |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return v;
    }
}

std::uint32_t ZigZag(std::int32_t v) { return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31); }
std::int32_t UnZigZag(std::uint32_t v) { return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1); }

// A record's size, version, sign and flags: its shape. The shapes records
// take are few (an add-on's record of one kind has one), so a block names
// its shape by a byte, its slot in a table of shapes kept for the life of
// the process, and a survey point's head is two bytes rather than seven.
// A shape is kept in the slot its hash gives, when the slot is free; a
// shape whose slot holds another is written out in the block.
struct Shape {
    std::uint32_t size = 0;
    std::int16_t version = 0;
    std::int16_t sign = 0;
    std::int32_t flags = 0;
    bool used = false;
};
constexpr unsigned kShapes = 255;
constexpr unsigned char kOwnShape = 255;  // the shape follows in the block
Shape gShapes[kShapes];  // never emptied: blocks name their slots

// The slot of the shape, taken for it when free; kOwnShape when another
// shape holds it.
unsigned char ShapeSlot(std::size_t size, std::int16_t v, std::int16_t sign, std::int32_t f)
{
    const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32 | static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)) << 16 |
                               static_cast<std::uint16_t>(sign)) ^
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(f)) * 0x9E3779B97F4A7C15u;
    const std::uint64_t hash = (key * 0x9E3779B97F4A7C15u) >> 32;
    const auto slot = static_cast<unsigned char>((hash * kShapes) >> 32);
    Shape& s = gShapes[slot];
    if (s.used)
        return s.size == size && s.version == v && s.sign == sign && s.flags == f ? slot : kOwnShape;
    s = {static_cast<std::uint32_t>(size), v, sign, f, true};
    return slot;
}

// A block of user data: from the pool up to a record's size, else the heap's.
unsigned char* NewBlock(std::size_t bytes)
{
#if LANTOVA_RECORD_POOL
    if (bytes <= kLargest)
        return static_cast<unsigned char*>(Pool().Take((bytes + 7) & ~std::size_t{7}));
#endif
    return static_cast<unsigned char*>(::operator new(bytes));
}
}  // namespace

UserDataRec::Head UserDataRec::HeadOf(const unsigned char* block)
{
    Head h;
    if (block == nullptr)
        return h;
    const char* at = reinterpret_cast<const char*>(block);
    h.stored = static_cast<std::uint32_t>(GetCount(at));
    const auto shape = static_cast<unsigned char>(*at++);
    if (shape != kOwnShape) {
        const Shape& s = gShapes[shape];
        h.size = s.size;
        h.version = s.version;
        h.sign = s.sign;
        h.flags = s.flags;
    } else {
        h.size = static_cast<std::uint32_t>(GetCount(at));
        h.version = static_cast<std::int16_t>(UnZigZag(static_cast<std::uint32_t>(GetCount(at))));
        std::uint16_t sign = 0;
        std::memcpy(&sign, at, 2);
        at += 2;
        h.sign = static_cast<std::int16_t>(sign);
        h.flags = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetCount(at)));
    }
    h.length = static_cast<std::uint32_t>(at - reinterpret_cast<const char*>(block));
    return h;
}

const char* UserDataRec::StoredData() const
{
    return block_ != nullptr ? reinterpret_cast<const char*>(block_) + HeadOf(block_).length : nullptr;
}

void UserDataRec::Assign(const char* data, std::size_t n)
{
    const Head h = HeadOf(block_);
    Assign(h.version, h.sign, h.flags, data, n);
}

namespace {
// A count as PutCount writes it, at `at`.
char* PutCountAt(char* at, std::size_t n)
{
    for (; n >= 0x80; n >>= 7)
        *at++ = static_cast<char>(n | 0x80);
    *at++ = static_cast<char>(n);
    return at;
}

// Bit k set where the byte at p + k is not zero, for the 64 bytes from p.
inline std::uint64_t NonZeroBits(const char* p)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto zeros = [&](int k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))));
    };
    return ~(zeros(0) | zeros(1) << 16 | zeros(2) << 32 | zeros(3) << 48);
#else
    std::uint64_t bits = 0;
    for (int k = 0; k < 64; ++k)
        bits |= static_cast<std::uint64_t>(p[k] != 0) << k;
    return bits;
#endif
}

// Whether all the 64 bytes from p are zero: one test of the four blocks of
// 16 or-ed together.
inline bool AllZero64(const char* p)
{
#if defined(__SSE2__)
    const auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    return NonZeroBits(p) == 0;
#endif
}

// The bytes PutCountAt writes for n.
std::size_t CountBytes(std::size_t n)
{
    return n < 0x80 ? 1 : (static_cast<std::size_t>(std::bit_width(n)) + 6) / 7;
}

// The pieces of a record as they are found, where each lies in the data (on
// the stack for a record's few, else on the heap), and the length of the
// stored form they make.
class PieceList {
public:
    struct Piece {
        std::size_t start, end;
    };
    PieceList() = default;
    PieceList(const PieceList&) = delete;
    PieceList& operator=(const PieceList&) = delete;

    [[gnu::always_inline]] void Add(std::size_t start, std::size_t end)
    {
        if (count_ == room_) [[unlikely]]
            Grow();
        at_[count_++] = {start, end};
        stored_ += CountBytes(start - done_) + CountBytes(end - start) + (end - start);
        done_ = end;
    }
    const Piece* begin() const { return at_; }
    const Piece* end() const { return at_ + count_; }
    std::size_t Stored() const { return stored_; }

private:
    [[gnu::noinline]] void Grow()
    {
        std::vector<Piece> more(2 * room_);
        std::copy(at_, at_ + count_, more.begin());
        many_.swap(more);
        at_ = many_.data();
        room_ = many_.size();
    }

    static constexpr std::size_t kLocal = 64;
    Piece local_[kLocal];
    std::vector<Piece> many_;
    Piece* at_ = local_;
    std::size_t count_ = 0;
    std::size_t room_ = kLocal;
    std::size_t stored_ = 0;
    std::size_t done_ = 0;  // the end of the last piece
};

// Turns the runs of bytes that are not zero, met in order, into pieces: a
// piece runs from a byte that is not zero to the last one before a run of
// kZeroRun zeros or the end, so a run that begins fewer than kZeroRun bytes
// after the open piece ends joins it, zeros between included.
class PieceFinder {
public:
    explicit PieceFinder(PieceList& out) : out_(out) {}
    // The runs of the 64 bytes from base, as NonZeroBits gives their bits.
    [[gnu::always_inline]] void Runs(std::uint64_t bits, std::size_t base)
    {
        while (bits != 0) {
            const std::size_t start = base + static_cast<std::size_t>(std::countr_zero(bits));
            // Adding the lowest bit carries through the run: its ones become
            // zeros, and the bit after it, the first zero, a one (none when
            // the run reaches the block's end).
            const std::uint64_t carried = bits + (bits & (~bits + 1));
            const std::size_t end = base + (carried == 0 ? 64 : static_cast<std::size_t>(std::countr_zero(carried)));
            bits &= carried;
            if (!open_ || start - end_ >= kZeroRun) {
                if (open_)
                    out_.Add(start_, end_);
                start_ = start;
                open_ = true;
            }
            end_ = end;
        }
    }
    void Finish()
    {
        if (open_)
            out_.Add(start_, end_);
    }

private:
    PieceList& out_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;  // one past the last byte not zero
    bool open_ = false;
};

// The pieces of a record from `base` on, where the bytes before lie in
// pieces `find` knows: 64 bytes at a time, those all zeros (most of a
// record) passed with one test. Nothing past n is read.
[[gnu::always_inline]] inline void FindPiecesFrom(const char* data, std::size_t n, std::size_t base, PieceFinder& find)
{
    for (; base + 64 <= n; base += 64)
        if (!AllZero64(data + base))
            find.Runs(NonZeroBits(data + base), base);
    if (base < n) {
        std::uint64_t bits = 0;
        if (n >= 64) {
            // The last bytes, short of 64: the 64 that end with them, their
            // bits moved down to theirs.
            bits = NonZeroBits(data + n - 64) >> (64 - (n - base));
        } else {
            char last[64] = {};
            std::memcpy(last, data, n);
            bits = NonZeroBits(last);
        }
        find.Runs(bits, base);
    }
    find.Finish();
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has them, 32 bytes a load: a record's runs of zeros
// are passed 128 bytes a test.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load32(const char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t NonZeroBits32x2(const char* p)
{
    const __m256i zero = _mm256_setzero_si256();
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(p), zero)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load32(p + 32), zero)));
    return ~(static_cast<std::uint64_t>(high) << 32 | low);
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool AllZero128(const char* p)
{
    const __m256i any = _mm256_or_si256(_mm256_or_si256(Load32(p), Load32(p + 32)), _mm256_or_si256(Load32(p + 64), Load32(p + 96)));
    return _mm256_testz_si256(any, any) != 0;
}

[[gnu::target("avx2")]] void FindPieces128(const char* data, std::size_t n, PieceList& out)
{
    PieceFinder find(out);
    if (n < 128) {
        FindPiecesFrom(data, n, 0, find);
        return;
    }
    const char* p = data;
    const char* const last = data + n - 128;
    for (; p <= last; p += 128) {
        if (!AllZero128(p)) {
            // The bytes loaded again rather than kept from the test: the
            // test's loads then go into its or-ing, one instruction each.
            asm volatile("" ::: "memory");
            const auto base = static_cast<std::size_t>(p - data);
            find.Runs(NonZeroBits32x2(p), base);
            find.Runs(NonZeroBits32x2(p + 64), base + 64);
        }
    }
    // The bytes left, fewer than 128, are most often zeros: the last 128
    // bytes, those before them included, tell it at once.
    const auto base = static_cast<std::size_t>(p - data);
    if (base == n || AllZero128(last)) {
        find.Finish();
        return;
    }
    FindPiecesFrom(data, n, base, find);
}

const bool kWideLoads = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void FindPieces(const char* data, std::size_t n, PieceList& out)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (kWideLoads) {
        FindPieces128(data, n, out);
        return;
    }
#endif
    PieceFinder find(out);
    FindPiecesFrom(data, n, 0, find);
}

// A copy of n bytes that takes most of a record's pieces and heads (a code
// and a level, a name) in two overlapping words or a byte, without a call.
inline void CopyShort(char* to, const char* from, std::size_t n)
{
    if (n >= 8 && n <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n >= 2 && n < 4) {
        std::uint16_t a, b;
        std::memcpy(&a, from, 2);
        std::memcpy(&b, from + n - 2, 2);
        std::memcpy(to, &a, 2);
        std::memcpy(to + n - 2, &b, 2);
    } else if (n == 1) {
        *to = *from;
    } else if (n > 0) {
        std::memcpy(to, from, n);
    }
}

// What a block of this many bytes takes (NewBlock).
std::size_t BlockBytes(std::size_t bytes)
{
#if LANTOVA_RECORD_POOL
    if (bytes <= kLargest)
        return (bytes + 7) & ~std::size_t{7};
#endif
    return bytes;
}
}  // namespace

void UserDataRec::Assign(std::int16_t v, std::int16_t sign, std::int32_t f, const char* data, std::size_t n)
{
    // The pieces are found first: then the head, which holds the stored
    // form's length, and the pieces are written straight into one block of
    // their exact size, a million points' records one block each.
    PieceList pieces;
    FindPieces(data, n, pieces);
    const std::size_t stored = pieces.Stored();
    constexpr std::size_t kHeadMax = 24;  // five counts of 32 bits, the shape's byte and the sign
    char head[kHeadMax];
    char* h = PutCountAt(head, static_cast<std::uint32_t>(stored));
    const unsigned char shape = ShapeSlot(n, v, sign, f);
    *h++ = static_cast<char>(shape);
    if (shape == kOwnShape) {
        h = PutCountAt(h, static_cast<std::uint32_t>(n));
        h = PutCountAt(h, ZigZag(v));
        const auto s = static_cast<std::uint16_t>(sign);
        *h++ = static_cast<char>(s & 0xFF);
        *h++ = static_cast<char>(s >> 8);
        h = PutCountAt(h, static_cast<std::uint32_t>(f));
    }
    const auto headBytes = static_cast<std::size_t>(h - head);
    const std::size_t bytes = headBytes + stored;
    // Data of no bytes has a block too: a record's slot tells data from none
    // by it. Data set again at the same size keeps its block, unless the data
    // given lie in it.
    unsigned char* block = nullptr;
    if (block_ != nullptr) {
        const Head old = HeadOf(block_);
        const auto from = reinterpret_cast<std::uintptr_t>(block_);
        const auto at = reinterpret_cast<std::uintptr_t>(data);
        const bool inside = n > 0 && at < from + old.length + old.stored && from < at + n;
        if (BlockBytes(old.length + old.stored) == BlockBytes(bytes) && !inside)
            block = block_;
    }
    if (block == nullptr)
        block = NewBlock(bytes);
    char* out = reinterpret_cast<char*>(block);
    CopyShort(out, head, headBytes);
    out += headBytes;
    std::size_t done = 0;
    for (const PieceList::Piece& p : pieces) {
        out = PutCountAt(out, p.start - done);
        out = PutCountAt(out, p.end - p.start);
        CopyShort(out, data + p.start, p.end - p.start);
        out += p.end - p.start;
        done = p.end;
    }
    if (block != block_) {
        FreeBlock(block_);
        block_ = block;
    }
}

void UserDataRec::FreeBlock(unsigned char* block)
{
    if (block == nullptr)
        return;
#if LANTOVA_RECORD_POOL
    const Head h = HeadOf(block);
    if (h.length + h.stored <= kLargest) {
        Pool().Give(block);
        return;
    }
#endif
    ::operator delete(static_cast<void*>(block));
}

UserDataRec::UserDataRec(const UserDataRec& o)
{
    if (o.block_ != nullptr) {
        const Head h = HeadOf(o.block_);
        block_ = NewBlock(h.length + h.stored);
        std::memcpy(block_, o.block_, h.length + h.stored);
    }
}

bool UserDataRec::operator==(const UserDataRec& o) const
{
    const Head a = HeadOf(block_), b = HeadOf(o.block_);
    return a.version == b.version && a.sign == b.sign && a.flags == b.flags && a.size == b.size &&
           a.stored == b.stored && (a.stored == 0 || std::memcmp(StoredData(), o.StoredData(), a.stored) == 0);
}

void UserDataRec::CopyNonZeroTo(char* out, const Head& head) const
{
    if (block_ == nullptr)
        return;
    const char* at = reinterpret_cast<const char*>(block_) + head.length;
    const char* const last = at + head.stored;
    std::size_t pos = 0;
    while (at < last) {
        pos += GetCount(at);
        const std::size_t len = GetCount(at);
        std::memcpy(out + pos, at, len);
        pos += len;
        at += len;
    }
}

namespace {
// Whether the bytes [from, end) are all zero: or-ed together 64 bytes at a
// time, with one test at the end instead of one for every word.
bool AllZeroNarrow(const unsigned char* bytes, std::size_t from, std::size_t end)
{
    std::size_t i = from;
    std::uint64_t acc = 0;
#if defined(__SSE2__)
    __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
    for (; i + 64 <= end; i += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
        a = _mm_or_si128(a, _mm_loadu_si128(at));
        b = _mm_or_si128(b, _mm_loadu_si128(at + 1));
        c = _mm_or_si128(c, _mm_loadu_si128(at + 2));
        d = _mm_or_si128(d, _mm_loadu_si128(at + 3));
    }
    const __m128i all = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    acc = _mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) != 0xFFFF;
#endif
    for (std::uint64_t word = 0; i + 8 <= end; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        acc |= word;
    }
    for (; i < end; ++i)
        acc |= bytes[i];
    return acc == 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same 32 bytes a load: a new survey point's record is its part and
// some 400 zeros, scanned once for every element made. The bytes after the
// last whole 32 are read as the last 32 of the range, again in part, instead
// of word by word.
__attribute__((target("avx2"))) bool AllZeroWide(const unsigned char* bytes, std::size_t from, std::size_t end)
{
    if (end - from < 32)
        return AllZeroNarrow(bytes, from, end);
    std::size_t i = from;
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    for (; i + 128 <= end; i += 128) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + i);
        a = _mm256_or_si256(a, _mm256_loadu_si256(at));
        b = _mm256_or_si256(b, _mm256_loadu_si256(at + 1));
        c = _mm256_or_si256(c, _mm256_loadu_si256(at + 2));
        d = _mm256_or_si256(d, _mm256_loadu_si256(at + 3));
    }
    for (; i + 32 <= end; i += 32)
        a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
    if (i < end)
        b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + end - 32)));
    const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    return _mm256_testz_si256(all, all) != 0;
}
// Asked once, while the program starts: a scan before then takes the narrow way.
const bool gWideScan = __builtin_cpu_supports("avx2");
#endif

bool AllZero(const unsigned char* bytes, std::size_t from, std::size_t end)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (gWideScan)
        return AllZeroWide(bytes, from, end);
#endif
    return AllZeroNarrow(bytes, from, end);
}

// Where the bytes before `end` stop being zero, `own` at the least: a new
// record is its type's part and hundreds of zeros, tested in one pass; the
// rare record with bytes past its part is passed back 32 bytes at a time.
std::size_t ZerosFrom(const unsigned char* bytes, std::size_t own, std::size_t end)
{
    if (end > own && AllZero(bytes, own, end))
        return own;
    for (; end >= own + 32; end -= 32)
        if (AnyNonZero32(bytes + end - 32))
            break;
    for (std::uint64_t word = 0; end >= own + 8; end -= 8) {
        std::memcpy(&word, bytes + end - 8, 8);
        if (word != 0)
            break;
    }
    while (end > own && bytes[end - 1] == 0)
        --end;
    return end;
}
}  // namespace

void SetSpan(ElementRec& rec)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec.elem);
    const std::size_t own = std::min<std::size_t>(RecordBytesOf(rec.elem.header.typeID), rec.room);
    rec.span = static_cast<std::uint16_t>(ZerosFrom(bytes, own, rec.room));
}

void CopyElem(API_Element& dst, const ElementRec& rec)
{
    auto* to = reinterpret_cast<unsigned char*>(&dst);
    std::memcpy(to, &rec.elem, rec.span);
    std::memset(to + rec.span, 0, sizeof dst - rec.span);
}

bool StoreElem(ElementRec& rec, const API_Element& e)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&e);
    const std::size_t end = ZerosFrom(bytes, RecordBytesOf(e.header.typeID), sizeof(API_Element));
    if (end > rec.room)
        return false;
    auto* to = reinterpret_cast<unsigned char*>(&rec.elem);
    std::memcpy(to, bytes, end);
    std::memset(to + end, 0, rec.room - end);
    rec.span = static_cast<std::uint16_t>(end);
    return true;
}

void ElementRec::CopyHead(const ElementRec& o)
{
    userData = o.userData;
    db = o.db;
    order = o.order;
    unId = o.unId;
    observed = o.observed;
    memo = o.memo;
}

void ElementRec::TakeHead(ElementRec&& o)
{
    userData = std::move(o.userData);
    db = o.db;
    order = o.order;
    unId = o.unId;
    observed = o.observed;
    memo = std::move(o.memo);
}

ElementRec::ElementRec(const ElementRec& o) : span(o.span)
{
    CopyHead(o);
    CopyElem(*reinterpret_cast<API_Element*>(&elem), o);
}

ElementRec::ElementRec(ElementRec&& o) noexcept : span(o.span)
{
    TakeHead(std::move(o));
    CopyElem(*reinterpret_cast<API_Element*>(&elem), o);
}

// The short records are made in fresh storage: their bodies use the sizes
// given, not the members just set. Read back, the bit-field `room` was
// loaded from the new record before its word was written, and that load of
// storage not yet in the cache held up every record made.
ElementRec::ElementRec(Short, ElementRec&& o, std::uint16_t r) : span(o.span), room(r)
{
    const std::uint16_t s = o.span;
    TakeHead(std::move(o));
    auto* to = reinterpret_cast<unsigned char*>(&elem);
    std::memcpy(to, &o.elem, s);
    std::memset(to + s, 0, r - s);
}

ElementRec::ElementRec(Short, const API_Element& e, std::uint16_t s, std::uint16_t r) : span(s), room(r)
{
    auto* to = reinterpret_cast<unsigned char*>(&elem);
    std::memcpy(to, &e, s);
    if (r > s)  // most records fill their room: their part, in whole words
        std::memset(to + s, 0, r - s);
}

ElementRec& ElementRec::operator=(const ElementRec& o)
{
    if (this == &o)
        return *this;
    if (o.span > room)
        std::abort();  // a stored record is replaced through PutElement, never overfilled
    CopyHead(o);
    auto* to = reinterpret_cast<unsigned char*>(&elem);
    std::memcpy(to, &o.elem, o.span);
    std::memset(to + o.span, 0, room - o.span);
    span = o.span;
    return *this;
}

ElementRec& ElementRec::operator=(ElementRec&& o) noexcept
{
    if (this == &o)
        return *this;
    if (o.span > room)
        std::abort();
    TakeHead(std::move(o));
    auto* to = reinterpret_cast<unsigned char*>(&elem);
    std::memcpy(to, &o.elem, o.span);
    std::memset(to + o.span, 0, room - o.span);
    span = o.span;
    return *this;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kRecHead = offsetof(ElementRec, elem);
#pragma GCC diagnostic pop
static_assert(kRecHead + sizeof(API_Element) == sizeof(ElementRec), "the element is the record's last member");
static_assert(alignof(ElementRec) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(kRecHead % 8 == 0 && alignof(ElementRec) <= 8, "records of any multiple of 8 bytes lie side by side");

}  // namespace

// A record's element lives only in a record (its constructor is the
// record's), at the record's fixed offset.
API_Element ElemOf(const RecElem& elem)
{
    return ElemOf(*reinterpret_cast<const ElementRec*>(reinterpret_cast<const char*>(&elem) - kRecHead));
}

namespace {

// Storage for a record of `span` bytes of element of its type: the type's own
// part at least, in whole words. Returns where to build it and its room.
void* StoreFor(API_ElemTypeID type, std::size_t span, std::uint16_t& room)
{
    const std::size_t own = std::min(RecordBytesOf(type), sizeof(API_Element));
    std::size_t r = std::max(span, own);
    r = std::min((r + 7) & ~std::size_t{7}, sizeof(API_Element));
    room = static_cast<std::uint16_t>(r);
#if LANTOVA_RECORD_POOL
    return Pool().Take(kRecHead + r);
#else
    return ::operator new(kRecHead + r);
#endif
}

}  // namespace

ElementRec* StoredRec::Make(ElementRec&& rec)
{
    std::uint16_t room = 0;
    void* at = StoreFor(rec.elem.header.typeID, rec.span, room);
    return ::new (at) ElementRec(ElementRec::Short{}, std::move(rec), room);
}

ElementRec* StoredRec::Make(const API_Element& e)
{
    // As SetSpan and Make(ElementRec&&) would have it of a whole record of e.
    const std::size_t own = std::min(RecordBytesOf(e.header.typeID), sizeof(API_Element));
    const std::size_t span = ZerosFrom(reinterpret_cast<const unsigned char*>(&e), own, sizeof(API_Element));
    std::uint16_t room = 0;
    void* at = StoreFor(e.header.typeID, span, room);
    return ::new (at) ElementRec(ElementRec::Short{}, e, static_cast<std::uint16_t>(span), room);
}

void StoredRec::Free(ElementRec* rec)
{
    if (rec == nullptr)
        return;
    rec->~ElementRec();
#if LANTOVA_RECORD_POOL
    Pool().Give(rec);
#else
    ::operator delete(static_cast<void*>(rec));
#endif
}

std::shared_ptr<const ElementRec> ShareStored(const ElementRec& rec)
{
    return std::shared_ptr<const ElementRec>(StoredRec::Make(ElementRec(rec)), StoredRec::Deleter{});
}

ElementList::ElementList(ElementList&& o) noexcept
    : run_(std::move(o.run_)), aside_(std::move(o.aside_)), live_(o.live_), gaps_(o.gaps_)
{
    o.run_.clear();
    o.aside_.clear();
    o.live_ = o.gaps_ = 0;
}

ElementList& ElementList::operator=(ElementList&& o) noexcept
{
    if (this != &o) {
        clear();
        run_.swap(o.run_);
        aside_.swap(o.aside_);
        std::swap(live_, o.live_);
        std::swap(gaps_, o.gaps_);
    }
    return *this;
}

void ElementList::FreeRun()
{
    for (const Entry e : run_)
        StoredRec::Free(RecOf(e));
}

void ElementList::clear()
{
    FreeRun();
    run_.clear();
    aside_.clear();
    live_ = 0;
    gaps_ = 0;
}

ElementList::Entry* ElementList::InRun(std::uint64_t order) const
{
    if (run_.empty() || order > OrderOf(run_.back()))
        return nullptr;
    auto at = std::lower_bound(run_.begin(), run_.end(), order,
                               [](Entry e, std::uint64_t o) { return OrderOf(e) < o; });
    return at != run_.end() && OrderOf(*at) == order ? &*at : nullptr;
}

ElementRec& ElementList::Replace(RecPtr& at, ElementRec&& rec)
{
    // The same record stays where it is when the new one fits its room.
    if (rec.span <= at->room) {
        *at = std::move(rec);
        return *at;
    }
    at = MakeStored(std::move(rec));
    return *at;
}

ElementRec& ElementList::Replace(Entry& at, ElementRec&& rec)
{
    ElementRec* old = RecOf(at);
    if (rec.span <= old->room) {
        *old = std::move(rec);
        return *old;
    }
    RecPtr made = MakeStored(std::move(rec));
    at = reinterpret_cast<Entry>(made.get());
    StoredRec::Free(old);
    return *made.release();
}

ElementRec& ElementList::Put(std::uint64_t order, ElementRec&& rec)
{
    rec.order = order;  // the run finds its records by the order they hold
    // A new element goes last: put in place at the end without a search.
    if (run_.empty() || order > OrderOf(run_.back())) {
        RecPtr made = MakeStored(std::move(rec));
        run_.push_back(reinterpret_cast<Entry>(made.get()));
        ++live_;
        return *made.release();
    }
    if (Entry* e = InRun(order)) {
        if (RecOf(*e) != nullptr)
            return Replace(*e, std::move(rec));
        // Back into its gap (undo of a removal).
        *e = reinterpret_cast<Entry>(MakeStored(std::move(rec)).release());
        --gaps_;
        ++live_;
        return *RecOf(*e);
    }
    if (auto it = aside_.find(order); it != aside_.end())
        return Replace(it->second, std::move(rec));
    ElementRec& placed = *aside_.emplace(order, MakeStored(std::move(rec))).first->second;
    ++live_;
    if (aside_.size() > run_.size() / 8 + 64)
        Merge();
    return placed;
}

ElementRec& ElementList::Put(std::uint64_t order, RecPtr rec)
{
    rec->order = order;
    if (run_.empty() || order > OrderOf(run_.back())) {
        run_.push_back(reinterpret_cast<Entry>(rec.get()));
        ++live_;
        return *rec.release();
    }
    if (InRun(order) != nullptr || aside_.count(order) != 0)
        return Put(order, std::move(*rec));  // a replacement: moved into the record there
    ElementRec& placed = *aside_.emplace(order, std::move(rec)).first->second;
    ++live_;
    if (aside_.size() > run_.size() / 8 + 64)
        Merge();
    return placed;
}

RecPtr ElementList::Take(std::uint64_t order)
{
    if (Entry* e = InRun(order); e != nullptr && RecOf(*e) != nullptr) {
        RecPtr rec(RecOf(*e));
        *e = GapOf(order);
        ++gaps_;
        --live_;
        return rec;
    }
    if (auto it = aside_.find(order); it != aside_.end()) {
        RecPtr rec = std::move(it->second);
        aside_.erase(it);
        --live_;
        return rec;
    }
    return nullptr;
}

void ElementList::Tidy() const
{
    if (!aside_.empty() || gaps_ > live_ / 4 + 64)
        Merge();
}

void ElementList::Merge() const
{
    Run merged;
    auto a = run_.begin();
    auto b = aside_.begin();
    while (a != run_.end() || b != aside_.end()) {
        if (b == aside_.end() || (a != run_.end() && OrderOf(*a) < b->first)) {
            if (RecOf(*a) != nullptr)
                merged.push_back(*a);
            ++a;
        } else {
            merged.push_back(reinterpret_cast<Entry>(b->second.get()));
            ++b;
        }
    }
    // Every record is in `merged` now: the side map lets go of its own.
    for (auto& [order, rec] : aside_)
        rec.release();
    run_ = std::move(merged);
    aside_.clear();
    gaps_ = 0;
}

void PutElement(ElementRec&& rec)
{
    Project& p = TheProject();
    p.keptBox.valid = false;
    SetSpan(rec);
    const GS::Guid g = ToGS(rec.elem.header.guid);
    if (rec.order == 0)
        rec.order = p.nextOrder++;
    p.ForgetLastFound();
    const std::int32_t type = rec.elem.header.typeID;
    bool listed = false;
    if (const ElementRec* old = p.byGuid.Find(g); old != nullptr) {
        // The same record slot of the same type stays listed as it is.
        listed = old->order == rec.order && old->elem.header.typeID == type;
        if (!listed)
            p.IndexOf(old->elem.header.typeID).Remove(old->order);
        // Out of the GUID index while the old record is still there to
        // compare with: the list frees it below, or when it is replaced.
        p.byGuid.Erase(g);
        if (old->order != rec.order)
            p.elements.erase(old->order);
    }
    if (!p.deletedGuids.empty())
        p.deletedGuids.erase(g);
    const std::uint64_t order = rec.order;
    // The listed entry is found while the record it names is still there.
    TypeIndex* index = listed ? &p.IndexOf(type) : nullptr;
    const std::size_t at = listed ? index->Locate(order) : 0;
    ElementRec& slot = p.elements.Put(order, std::move(rec));
    p.byGuid.Put(g, &slot);
    if (!listed)
        p.IndexOf(type).Add(order, &slot);
    else
        index->Replaced(at, &slot);
}

namespace {

[[gnu::always_inline]] inline void Extend(API_Box& box, bool& any, API_Coord c)
{
    if (!any) {
        box = {c.x, c.y, c.x, c.y};
        any = true;
        return;
    }
    box.xMin = std::min(box.xMin, c.x);
    box.yMin = std::min(box.yMin, c.y);
    box.xMax = std::max(box.xMax, c.x);
    box.yMax = std::max(box.yMax, c.y);
}

// Inline in the making of every element.
[[gnu::always_inline]] inline void ExtendByKeyPointsOf(API_Box& box, bool& any, const ElementRec& rec)
{
    if (rec.memo.Present())
        for (std::size_t i = 1; i < rec.memo->coords.size(); ++i)
            Extend(box, any, rec.memo->coords[i]);
    const auto& e = rec.elem;
    switch (e.header.typeID) {
    case API_ElemType_Hotspot: Extend(box, any, e.hotspot.pos); break;
    case API_ElemType_Line:
        Extend(box, any, e.line.begC);
        Extend(box, any, e.line.endC);
        break;
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        Extend(box, any, {e.arc.origC.x - e.arc.r, e.arc.origC.y - e.arc.r});
        Extend(box, any, {e.arc.origC.x + e.arc.r, e.arc.origC.y + e.arc.r});
        break;
    case API_ElemType_Text: Extend(box, any, e.text.loc); break;
    case API_ElemType_Object:
    case API_ElemType_Lamp: Extend(box, any, e.object.pos); break;
    default: break;
    }
}

// Keeps the project's box up to date with a new element made in `db`, when
// it was good right before it (kept then at the stamp before the element's).
// A project without elements has a good box, of none.
[[gnu::always_inline]] inline void KeepBox(Project& p, const ElementRec& made, const DbKey& db,
                                           std::size_t countBefore)
{
    Project::KeptBox& k = p.keptBox;
    const std::uint64_t stamp = made.elem.header.modiStamp;
    if (countBefore == 0)
        k = {true, p.currentDb, false, {}, 0, stamp - 1};
    if (!k.valid || k.count != countBefore || k.stamp + 1 != stamp || p.stampCounter != stamp) {
        k.valid = false;
        return;
    }
    k.count = countBefore + 1;
    k.stamp = stamp;
    // As ReadableIn, for the database the record was just put in.
    const bool readable = k.db.kind == API_WindowType_3D ? db == kFloorPlan && InfoOf(made.elem.header.typeID).model
                                                         : db == k.db;
    if (readable)
        ExtendByKeyPointsOf(k.box, k.any, made);
}

}  // namespace

void ExtendByKeyPoints(API_Box& box, bool& any, const ElementRec& rec) { ExtendByKeyPointsOf(box, any, rec); }

GS::Guid NewElementGuid(const Project& p)
{
    GS::Guid g;
    do
        g.Generate();
    while (p.byGuid.Find(g) != nullptr || (!p.deletedGuids.empty() && p.deletedGuids.count(g) != 0));
    return g;
}

void PutNewElement(Project& p, const API_Element& e, const DbKey& db, std::uint32_t unId, MemoData* memo)
{
    // The record is written first: its GUID's slot in the table, asked for
    // when the GUID was made, arrives meanwhile.
    RecPtr made(StoredRec::Make(e));
    made->db = db;
    made->unId = unId;
    if (memo != nullptr && !IsEmpty(*memo))
        made->memo = std::move(*memo);
    const GS::Guid g = ToGS(e.header.guid);
    const GuidIndex::Spot spot = p.byGuid.Reserve(g);
    if (spot.rec != nullptr) {
        // Not a new GUID after all: the general path replaces what it names.
        PutElement(ElementRec(std::move(*made)));
        return;
    }
    made->order = p.nextOrder++;
    if (!p.deletedGuids.empty())
        p.deletedGuids.erase(g);
    const std::uint64_t order = made->order;
    const std::size_t countBefore = p.elements.size();
    ElementRec& slot = p.elements.Put(order, std::move(made));
    KeepBox(p, slot, db, countBefore);
    p.byGuid.Fill(spot, &slot);
    p.IndexOf(e.header.typeID).Add(order, &slot);
    p.NoteFound(e.header.guid, &slot);
}

namespace {

RecPtr RemoveElement(const API_Guid& guid)
{
    Project& p = TheProject();
    const GS::Guid g = ToGS(guid);
    p.ForgetLastFound();
    const ElementRec* rec = p.byGuid.Find(g);
    if (rec == nullptr)
        return nullptr;
    p.keptBox.valid = false;
    p.IndexOf(rec->elem.header.typeID).Remove(rec->order);
    RecPtr taken = p.elements.Take(rec->order);
    p.byGuid.Erase(g);
    p.deletedGuids.insert(g);
    for (auto& sel : p.selection) {
        auto& v = sel.second;
        v.erase(std::remove(v.begin(), v.end(), guid), v.end());
    }
    return taken;
}

}  // namespace

void EraseElement(const API_Guid& guid) { RemoveElement(guid); }

std::shared_ptr<const ElementRec> TakeElement(const API_Guid& guid)
{
    RecPtr rec = RemoveElement(guid);
    if (rec == nullptr)
        return nullptr;
    return std::shared_ptr<const ElementRec>(rec.release(), StoredRec::Deleter{});
}

}  // namespace HostModel
