#include "host/gsroot/Memory.hpp"
#include "host/gsroot/LargeBlock.hpp"

#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Defined by a program that measures its memory (see LargeBlock.hpp).
extern "C" [[gnu::weak]] void HostMemoryMapped(std::ptrdiff_t bytes);

namespace {

// A handle is a master pointer that lives as long as the handle; the block it
// points to may move on reallocation.
struct BlockInfo {
    GSSize size = 0;
    const char* origin = "";
};

// The master pointers live in slots of large chunks: an add-on reads a large
// site's points with a handle per read, and a master pointer of its own plus
// a hash-table entry per handle cost more than the read. A handle is the
// address of its slot's block pointer; it is the host's when it falls on a
// slot of a chunk. Freed slots wait in a queue before they serve again, so a
// handle freed twice soon after is still caught, and a freed handle never
// answers for another one that is live at the same time.
// Four words, so that telling a handle of ours takes a mask and a shift.
struct Slot {
    char* block = nullptr;  // first: the handle points here
    const char* origin = "";
    Slot* nextFree = nullptr;
    GSSize size = 0;
    bool live = false;
};
static_assert(sizeof(Slot) == 32);

class HandleTable {
public:
    GSHandle Add(char* block, GSSize size, const char* origin)
    {
        Slot* s = Take();
        if (s == nullptr)
            return nullptr;
        Guard(s, false);
        s->block = block;
        s->size = size;
        s->origin = origin;
        s->live = true;
        ++live_;
        return &s->block;
    }
    // The live slot of a handle, or null when it is not one of ours.
    Slot* Find(GSHandle handle) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(handle);
        const Chunk* c = nullptr;
        if (last_ != nullptr && at - last_->base < kChunkBytes)
            c = last_;
        else {
            // Chunks sorted by address: the last one starting at or below.
            auto it = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                       [](std::uintptr_t a, const Chunk& ch) { return a < ch.base; });
            if (it == chunks_.begin())
                return nullptr;
            c = &*(it - 1);
            if (at - c->base >= kChunkBytes)
                return nullptr;
            last_ = c;
        }
        if ((at - c->base) % sizeof(Slot) != 0 || (at - c->base) / sizeof(Slot) >= c->used)
            return nullptr;
        Slot* s = reinterpret_cast<Slot*>(at);
        return s->live ? s : nullptr;
    }
    void Remove(Slot* s)
    {
        s->live = false;
        s->block = nullptr;
        s->size = 0;
        s->origin = "";
        s->nextFree = nullptr;
        if (freeTail_ != nullptr)
            freeTail_->nextFree = s;
        else
            freeHead_ = s;
        freeTail_ = s;
        ++free_;
        --live_;
        Guard(s, true);
    }
    std::size_t Live() const { return live_; }
    template <class Visit>
    void ForEachLive(Visit&& visit) const
    {
        for (const Chunk& c : chunks_)
            for (std::size_t i = 0; i < c.used; ++i) {
                const Slot* s = reinterpret_cast<const Slot*>(c.base) + i;
                if (s->live)
                    visit(BlockInfo{s->size, s->origin});
            }
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::uintptr_t kChunkBytes = kSlots * sizeof(Slot);
    static constexpr std::size_t kQuarantine = 1024;
    struct Chunk {
        std::uintptr_t base = 0;
        std::size_t used = 0;
    };

    Slot* Take()
    {
        if (free_ > kQuarantine) {
            Slot* s = freeHead_;
            freeHead_ = s->nextFree;
            if (freeHead_ == nullptr)
                freeTail_ = nullptr;
            --free_;
            return s;
        }
        if (open_ == nullptr || open_->used == kSlots) {
            void* mem = std::malloc(kChunkBytes);
            if (mem == nullptr)
                return nullptr;
            Chunk c{reinterpret_cast<std::uintptr_t>(mem), 0};
            auto it = std::upper_bound(chunks_.begin(), chunks_.end(), c.base,
                                       [](std::uintptr_t a, const Chunk& ch) { return a < ch.base; });
            it = chunks_.insert(it, c);
            open_ = nullptr;
            last_ = nullptr;
            openBase_ = c.base;
        }
        Chunk* c = open_;
        if (c == nullptr) {
            // Insertions move the chunk records: find the open one again.
            for (Chunk& ch : chunks_)
                if (ch.base == openBase_)
                    c = &ch;
            open_ = c;
        }
        Slot* s = new (reinterpret_cast<Slot*>(c->base) + c->used) Slot;
        ++c->used;
        return s;
    }

    // A freed handle read through is a use after free for the address checker.
    static void Guard(Slot* s, bool freed)
    {
#if defined(__SANITIZE_ADDRESS__)
        if (freed)
            __asan_poison_memory_region(&s->block, sizeof s->block);
        else
            __asan_unpoison_memory_region(&s->block, sizeof s->block);
#else
        (void)s;
        (void)freed;
#endif
    }

    std::vector<Chunk> chunks_;
    mutable const Chunk* last_ = nullptr;
    Chunk* open_ = nullptr;
    std::uintptr_t openBase_ = 0;
    Slot* freeHead_ = nullptr;
    Slot* freeTail_ = nullptr;
    std::size_t free_ = 0;
    std::size_t live_ = 0;
};

struct Registry {
    HandleTable handles;
    std::unordered_map<GSPtr, BlockInfo> pointers;
    long allocations = 0;
    long failAt = 0;  // absolute allocation number that fails, 0 = none
    long long failAbove = -1;
    bool moveOnRealloc = false;
};

Registry& Reg()
{
    static Registry* reg = new Registry;  // never destroyed: static destructors may still free blocks
    return *reg;
}

// Counts one allocation and answers whether it must fail.
bool AllocationFails(long long size)
{
    Registry& r = Reg();
    ++r.allocations;
    if (r.failAt != 0 && r.allocations == r.failAt) {
        r.failAt = 0;
        return true;
    }
    return r.failAbove >= 0 && size > r.failAbove;
}

// A block of at least a large page starts on a large-page boundary and takes
// whole large pages: mapped as large pages, its first write costs a fault per
// 2 MiB, not one per 4 KiB (on a virtual machine each small page's first
// write costs more than the work done on it; a mesh's memo of a few
// megabytes took longer to clear than to fill). Smaller blocks come from the
// C allocator as they are. Either kind goes back with free() and grows with
// realloc(). `room` is the block's size as mapped for writing.
char* RawBlock(std::size_t bytes, std::size_t& room)
{
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (bytes < kLargePage) {
        room = bytes;
        // malloc(0) may answer null; a 0-byte handle is still a valid handle.
        return static_cast<char*>(std::malloc(bytes > 0 ? bytes : 1));
    }
    room = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    return static_cast<char*>(std::aligned_alloc(kLargePage, room));
}

char* NewBlock(GSSize size)
{
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    std::size_t room = 0;
    char* block = RawBlock(bytes, room);
    if (block != nullptr) {
        HostMemory::PrepareForWrite(block, room);
        std::memset(block, 0, bytes > 0 ? bytes : 1);
    }
    return block;
}

}  // namespace

namespace {

// A handle of `size` bytes, copied from `bytes` when given, else cleared.
GSHandle AllocateHandle(GSSize size, const void* bytes, GSSize used)
{
    if (size < 0) {
        HostLog::RecordViolation("BMAllocateHandle", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;
    char* block = nullptr;
    if (bytes != nullptr && size > 0) {
        std::size_t room = 0;
        block = RawBlock(static_cast<std::size_t>(size), room);
        if (block != nullptr) {
            HostMemory::PrepareForWrite(block, room);
            const std::size_t copied = static_cast<std::size_t>(std::clamp<GSSize>(used, 0, size));
            std::memcpy(block, bytes, copied);
            std::memset(block + copied, 0, static_cast<std::size_t>(size) - copied);
        }
    } else {
        block = NewBlock(size);
    }
    if (block == nullptr)
        return nullptr;
    GSHandle handle = Reg().handles.Add(block, size, "BMAllocateHandle");
    if (handle == nullptr)
        std::free(block);
    return handle;
}

}  // namespace

GSHandle BMAllocateHandle(GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    return AllocateHandle(size, nullptr, 0);
}

GSHandle BMReallocHandle(GSHandle handle, GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    Registry& r = Reg();
    Slot* slot = handle != nullptr ? r.handles.Find(handle) : nullptr;
    if (slot == nullptr) {
        HostLog::RecordViolation("BMReallocHandle", "unknown handle");
        return nullptr;
    }
    if (size < 0) {
        HostLog::RecordViolation("BMReallocHandle", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;  // the old block stays valid and the caller's
    const GSSize old = slot->size;
    if (size > old && !r.moveOnRealloc) {
        // Growth goes through the C allocator, which can often extend in
        // place: lists grow one element at a time, and copying the whole
        // block on every step made long lists quadratic.
        char* block = static_cast<char*>(std::realloc(*handle, static_cast<std::size_t>(size)));
        if (block == nullptr)
            return nullptr;
        HostMemory::PrepareForWrite(block + old, static_cast<std::size_t>(size - old));
        std::memset(block + old, 0, static_cast<std::size_t>(size - old));
        *handle = block;
    } else if (r.moveOnRealloc || size > old) {
        char* block = NewBlock(size);
        if (block == nullptr)
            return nullptr;
        std::memcpy(block, *handle, static_cast<std::size_t>(old < size ? old : size));
        std::free(*handle);
        *handle = block;
    } else if (size < old / 2) {
        // A block cut to less than half gives the rest back: a list emptied
        // after a large command would otherwise hold its peak for good.
        char* block = static_cast<char*>(std::realloc(*handle, size > 0 ? static_cast<std::size_t>(size) : 1));
        if (block != nullptr)
            *handle = block;
        else
            std::memset(*handle + size, 0, static_cast<std::size_t>(old - size));
    } else if (size < old) {
        // Shrinking in place keeps the block; clear the tail so a later growth reads zeros.
        std::memset(*handle + size, 0, static_cast<std::size_t>(old - size));
    }
    slot->size = size;
    slot->origin = "BMReallocHandle";
    return handle;
}

namespace {
// Kept apart from the asking, which a reader of many records' user data
// does for each of them.
[[gnu::cold, gnu::noinline]] GSSize UnknownHandleSize()
{
    HostLog::RecordViolation("BMGetHandleSize", "unknown handle");
    return 0;
}
}  // namespace

GSSize BMGetHandleSize(GSHandle handle)
{
    const Slot* slot = handle != nullptr ? Reg().handles.Find(handle) : nullptr;
    if (slot == nullptr)
        return UnknownHandleSize();
    return slot->size;
}

void BMKillHandle(GSHandle handle)
{
    if (handle == nullptr)
        return;
    HandleTable& handles = Reg().handles;
    Slot* slot = handles.Find(handle);
    if (slot == nullptr) {
        HostLog::RecordViolation("BMKillHandle", "handle freed twice or not the host's");
        return;
    }
    std::free(slot->block);
    handles.Remove(slot);
}

GSPtr BMAllocatePtr(GSSize size, std::int32_t /*flags*/, std::int32_t /*reserved*/)
{
    if (size < 0) {
        HostLog::RecordViolation("BMAllocatePtr", "negative size " + std::to_string(size));
        return nullptr;
    }
    if (AllocationFails(size))
        return nullptr;
    char* block = NewBlock(size);
    if (block != nullptr)
        Reg().pointers[block] = {size, "BMAllocatePtr"};
    return block;
}

void BMKillPtr(GSPtr ptr)
{
    if (ptr == nullptr)
        return;
    auto& pointers = Reg().pointers;
    auto it = pointers.find(ptr);
    if (it == pointers.end()) {
        HostLog::RecordViolation("BMKillPtr", "pointer freed twice or not the host's");
        return;
    }
    std::free(ptr);
    pointers.erase(it);
}

GSSize BMGetPtrSize(GSPtr ptr)
{
    auto& pointers = Reg().pointers;
    auto it = pointers.find(ptr);
    if (it == pointers.end()) {
        HostLog::RecordViolation("BMGetPtrSize", "unknown pointer");
        return 0;
    }
    return it->second.size;
}

void BNMoveMemory(void* dst, const void* src, std::size_t n)
{
    if (n > 0)
        std::memmove(dst, src, n);
}

void BNZeroMemory(void* dst, std::size_t n)
{
    if (n > 0)
        std::memset(dst, 0, n);
}

namespace HostMemory {

namespace {

#if defined(MADV_POPULATE_WRITE)
// Maps the pages [from, to) for writing, on large pages where whole ones fit.
void MapForWrite(std::uintptr_t from, std::uintptr_t to)
{
#if defined(MADV_HUGEPAGE)
    // On a virtual machine every small page mapped costs a trip to the
    // hypervisor on its first write even when mapped in one request, and a
    // 16 MiB block took a hundred times longer to fill than with large pages.
    // Nothing is mapped beyond the given pages.
    constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
    const std::uintptr_t largeFrom = (from + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t largeTo = to & ~(kLarge - 1);
    if (largeTo > largeFrom)
        (void)madvise(reinterpret_cast<void*>(largeFrom), largeTo - largeFrom, MADV_HUGEPAGE);
#endif
    // An older system refuses the request, and the writes then map the pages
    // one by one as before.
    (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}
#endif

}  // namespace

void PrepareForWrite(void* block, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    // Only a block big enough to be worth a request of its own, and its
    // whole small pages.
    constexpr std::size_t kWorth = std::size_t{1} << 18;
    if (bytes < kWorth)
        return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to <= from)
        return;
    // Only the runs of pages not mapped yet are asked for: asking for mapped
    // ones costs a walk over each of them, and a block the C allocator takes
    // from the top of its heap is often mapped in part (its first pages held
    // what was freed there last) and unmapped for the rest, which its first
    // write would then map a small page at a time.
    constexpr std::size_t kBatch = 4096;
    unsigned char resident[kBatch];
    std::uintptr_t run = 0;  // start of the current run of unmapped pages, 0 = none
    for (std::uintptr_t at = from; at < to;) {
        const std::size_t pages = std::min<std::size_t>(kBatch, (to - at) / page);
        if (mincore(reinterpret_cast<void*>(at), pages * page, resident) != 0)
            return;
        for (std::size_t i = 0; i < pages; ++i, at += page) {
            const bool mapped = (resident[i] & 1) != 0;
            if (!mapped && run == 0)
                run = at;
            else if (mapped && run != 0) {
                MapForWrite(run, at);
                run = 0;
            }
        }
    }
    if (run != 0)
        MapForWrite(run, to);
#else
    (void)block;
    (void)bytes;
#endif
}

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

void CountMapped(std::ptrdiff_t bytes)
{
    if (HostMemoryMapped != nullptr)
        HostMemoryMapped(bytes);
}

// The room of a block past its bytes is out of bounds for the address
// checker, as the end of a block of the C allocator is: its marks stay with
// the addresses, so a block moved or given back is cleared of them first.
void MarkEnd(char* block, std::size_t bytes, std::size_t room)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(block, bytes);
    __asan_poison_memory_region(block + bytes, room - bytes);
#else
    (void)block;
    (void)bytes;
    (void)room;
#endif
}

void ClearMarks(char* block, std::size_t room)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(block, room);
#else
    (void)block;
    (void)room;
#endif
}

// Addresses for `room` bytes (whole large pages) from a large-page boundary:
// a mapping a large page longer, cut to the boundary at both ends.
char* ReserveLarge(std::size_t room)
{
    void* p = mmap(nullptr, room + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (at + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    // One small page written in the part cut off below: the mapping's first
    // write sets up what the system keeps for all of its pages, and it does
    // so under the lock of the whole address space. Done here, on a small
    // page, the slow writes of the large pages later take only the lock of
    // their own mapping (TouchLarge).
    *reinterpret_cast<volatile char*>(first > at ? at : first + room) = 0;
    if (first > at)
        munmap(p, first - at);
    const std::uintptr_t end = at + room + kLargePage;
    if (end > first + room)
        munmap(reinterpret_cast<void*>(first + room), end - (first + room));
    return reinterpret_cast<char*>(first);
}

// Asks for large pages for [from, from + bytes), whole ones, mapping none.
void HugeLarge(char* from, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    (void)madvise(from, bytes, MADV_HUGEPAGE);
#else
    (void)from;
    (void)bytes;
#endif
}

// Maps the pages [from, from + bytes) for writing: the system clears them now.
void PopulateLarge(char* from, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    (void)madvise(from, bytes, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)bytes;
#endif
}

// Maps the pages [from, from + bytes) for writing, as the page thread does:
// by a write to each page, not by a request. A request holds the lock of the
// process's whole address space while the system clears the pages, which on
// a virtual machine takes milliseconds a large page, and the command's own
// thread then waited in every call that changes its mappings (the C
// allocator's heap growing, a block grown or given back), several times in a
// command of a hundred thousand elements. A write fault takes only the lock
// of its own mapping. The pages may be the caller's, written meanwhile: each
// is touched by an exchange of its first byte with itself, atomic, which
// never changes what is there. The bytes past a block's end are marked out
// of bounds for the address checker; their pages are touched all the same.
[[gnu::no_sanitize_address]] void TouchLarge(char* from, std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page) {
        char expected = 0;
        (void)__atomic_compare_exchange_n(from + at, &expected, char{0}, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
    }
}

}  // namespace

std::size_t LargeRoom(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

namespace {

// The large pages made ready ahead for MapLargeAhead, the pages of blocks
// mapped or grown for later (MapLargeLater, GrowLargeLater), and the thread
// that maps and clears them. The thread starts with the first request, so a
// program that never makes a large project never has it.
class Ahead {
public:
    char* Take()
    {
        // A child process (forked) has none of its parent's threads: it
        // maps its own pages.
        if (!Mine())
            return nullptr;
        std::unique_lock<std::mutex> lock(mutex_);
        Start();
        // A page the thread is still clearing is not waited for: the caller
        // clears one of its own meanwhile. On a virtual machine the time of
        // clearing is the hypervisor's, and two threads clear twice as much
        // in that time as one, so a command that fills pages faster than the
        // thread can clear them is held up half as long. The thread's page
        // is there for the next call.
        char* page = nullptr;
        if (!pages_.empty()) {
            page = pages_.back();
            pages_.pop_back();
        }
        ++taken_;
        // Pages the system refused were counted when asked for.
        const std::size_t refused = refused_;
        refused_ = 0;
        const std::size_t have = pages_.size() + owed_;
        const std::size_t ask = have < Depth() ? Depth() - have : 0;
        owed_ += ask;
        lock.unlock();
        if (ask)
            wake_.notify_one();
        for (std::size_t i = 0; i < refused; ++i)
            CountMapped(-static_cast<std::ptrdiff_t>(kLargePage));
        for (std::size_t i = 0; i < ask; ++i)
            CountMapped(static_cast<std::ptrdiff_t>(kLargePage));
        return page;  // null: none was ready, the caller maps its own
    }

    // Has the thread map the pages [from, to) of a block of its caller, a
    // large page at a time; false when no thread can (a forked child).
    bool Later(char* from, char* to)
    {
        if (!Mine())
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Start();
            jobs_.push_back(Job{from, to, false});
            open_.fetch_add(1, std::memory_order_relaxed);
        }
        wake_.notify_one();
        return true;
    }

    // Before the block [from, to) is written, moved or given back: waits for
    // the page the thread is mapping in it now, and takes back what it has
    // not begun there, which is mapped here when `map` (its caller writes it
    // next) and else left alone. The thread never touches the block after.
    void Settle(char* from, char* to, bool map)
    {
        // Only the thread that asked for pages of a block settles it, and it
        // sees its own requests: none open is the common case, and no lock.
        if (open_.load(std::memory_order_acquire) == 0 || !Mine())
            return;
        const auto overlaps = [&](const Job& j) { return j.next < to && from < j.end; };
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [&] {
                return std::none_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.busy && overlaps(j); });
            });
            const auto it = std::find_if(jobs_.begin(), jobs_.end(), overlaps);
            if (it == jobs_.end())
                return;
            char* const next = it->next;
            char* const end = it->end;
            jobs_.erase(it);
            open_.fetch_sub(1, std::memory_order_relaxed);
            if (map) {
                lock.unlock();
                PopulateLarge(next, static_cast<std::size_t>(end - next));
                lock.lock();
            }
        }
    }

private:
    // The pages held ready or being cleared for Take: one at first, then
    // two. On a virtual machine whose host has taken idle memory back, a
    // fresh large page's first write costs milliseconds, about what a
    // command takes to fill one with records. With one page ahead the thread
    // cleared one while the caller cleared the next itself, then sat idle
    // while the caller filled both; with two the thread is busy from the
    // second page on, clearing the next while the caller fills one and the
    // other waits ready. More depth adds nothing while the caller fills
    // pages at least as fast as the thread clears them (the thread then
    // never gets ahead), and every page still ready when the command ends
    // was cleared for nothing: eight ahead left 16 MiB cleared and unused
    // after each large command, in the grid import of 100,000 cells two
    // fifths of its memory and of its time on fresh pages.
    static constexpr std::size_t kMostAhead = 2;  // 4 MiB
    std::size_t Depth() const { return std::clamp<std::size_t>(taken_ * 2, 1, kMostAhead); }

    // Pages of a caller's block still to map: [next, end), whole large pages.
    struct Job {
        char* next = nullptr;
        char* end = nullptr;
        bool busy = false;  // the thread maps the page at `next` now
    };

    bool Mine() const
    {
        const pid_t owner = owner_.load(std::memory_order_acquire);
        return owner == 0 || owner == getpid();
    }
    // Under the lock.
    void Start()
    {
        if (!worker_.joinable()) {
            owner_.store(getpid(), std::memory_order_release);
            worker_ = std::thread([this] { Work(); });
        }
    }
    std::list<Job>::iterator OpenJob()
    {
        return std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.busy; });
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return owed_ > busy_ || OpenJob() != jobs_.end(); });
            if (owed_ > busy_) {
                // A page owed first: the caller takes it as soon as it has
                // filled the last one, and a block's pages are asked for well
                // before they are written.
                ++busy_;
                lock.unlock();
                char* page = ReserveLarge(kLargePage);
                if (page != nullptr) {
                    HugeLarge(page, kLargePage);
                    TouchLarge(page, kLargePage);
                }
                lock.lock();
                --busy_;
                --owed_;
                if (page != nullptr)
                    pages_.push_back(page);
                else
                    ++refused_;
            } else {
                const auto job = OpenJob();
                char* from = job->next;
                char* to = std::min(job->end, from + kLargePage);
                job->busy = true;
                lock.unlock();
                TouchLarge(from, static_cast<std::size_t>(to - from));
                lock.lock();
                job->busy = false;
                job->next = to;
                if (to == job->end) {
                    jobs_.erase(job);
                    open_.fetch_sub(1, std::memory_order_relaxed);
                }
            }
            ready_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;   // the thread: a page or a job is owed
    std::condition_variable ready_;  // the callers: a page is ready or refused, a job moved on
    std::vector<char*> pages_;       // mapped and cleared, counted
    std::list<Job> jobs_;            // callers' pages to map, in the order asked for
    std::atomic<std::size_t> open_{0};  // jobs_.size(), read without the lock
    std::size_t owed_ = 0;           // asked for and counted, not yet ready
    std::size_t taken_ = 0;          // pages Take was asked for
    std::size_t busy_ = 0;           // being made by the thread now
    std::size_t refused_ = 0;        // counted but refused by the system
    std::atomic<pid_t> owner_{0};    // the process whose thread it is
    std::thread worker_;
};

// Never destroyed, nor its thread stopped: blocks may be given back by the
// destructors of other statics, and the thread waits for work at the exit.
Ahead& TheAhead()
{
    static Ahead* ahead = new Ahead;
    return *ahead;
}

// The block at `at`, of `old` bytes of room, given `room` (more), the added
// pages not mapped yet: in place where the addresses after it are free, else
// moved whole to a large-page boundary (the page tables move, the bytes stay
// put). Null when refused, the block then as it was. Its marks for the
// address checker are left to the caller.
char* Extend(char* at, std::size_t old, std::size_t room)
{
    void* grown = mremap(at, old, room, 0);
    if (grown != MAP_FAILED)
        return static_cast<char*>(grown);
    char* to = ReserveLarge(room);
    if (to == nullptr)
        return nullptr;
    ClearMarks(at, old);
    grown = mremap(at, old, room, MREMAP_MAYMOVE | MREMAP_FIXED, to);
    if (grown == MAP_FAILED) {
        munmap(to, room);
        return nullptr;
    }
    return static_cast<char*>(grown);
}

// Maps the fresh pages [from, from + bytes), whole large pages: now, or when
// `later`, by the page thread if it takes them.
void MapFresh(char* from, std::size_t bytes, bool later)
{
    HugeLarge(from, bytes);
    if (!later || !TheAhead().Later(from, from + bytes))
        PopulateLarge(from, bytes);
}

char* MapLargeBlock(std::size_t bytes, bool later)
{
    const std::size_t room = LargeRoom(bytes > 0 ? bytes : 1);
    char* block = ReserveLarge(room);
    if (block == nullptr)
        return nullptr;
    MapFresh(block, room, later);
    CountMapped(static_cast<std::ptrdiff_t>(room));
    MarkEnd(block, bytes, room);
    return block;
}

// Grows a block to `bytes`; the room added for later is not the caller's
// until it grows the block to it.
char* GrowLargeBlock(void* block, std::size_t oldBytes, std::size_t bytes, bool later)
{
    const std::size_t old = LargeRoom(oldBytes > 0 ? oldBytes : 1);
    const std::size_t room = LargeRoom(bytes > 0 ? bytes : 1);
    char* at = static_cast<char*>(block);
    if (later && room <= old)
        return at;
    // What the thread was to map for later is written now, or moved: pages
    // still owed at the old addresses would not follow a move.
    TheAhead().Settle(at, at + old, true);
    if (room > old) {
        char* grown = Extend(at, old, room);
        if (grown == nullptr) {
            MarkEnd(at, oldBytes, old);
            return nullptr;
        }
        at = grown;
        MapFresh(at + old, room - old, later);
        CountMapped(static_cast<std::ptrdiff_t>(room - old));
    }
    MarkEnd(at, later ? std::min(oldBytes, old) : bytes, std::max(room, old));
    return at;
}

}  // namespace

void* MapLarge(std::size_t bytes) { return MapLargeBlock(bytes, false); }

void* GrowLarge(void* block, std::size_t oldBytes, std::size_t bytes)
{
    return GrowLargeBlock(block, oldBytes, bytes, false);
}

void* MapLargeAhead()
{
    char* page = TheAhead().Take();
    if (page == nullptr)
        return MapLarge(kLargePage);
    MarkEnd(page, kLargePage, kLargePage);
    return page;
}

void* MapLargeLater(std::size_t bytes) { return MapLargeBlock(bytes, true); }

void* GrowLargeLater(void* block, std::size_t oldBytes, std::size_t bytes)
{
    return GrowLargeBlock(block, oldBytes, bytes, true);
}

void UnmapLarge(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    const std::size_t room = LargeRoom(bytes > 0 ? bytes : 1);
    char* at = static_cast<char*>(block);
    TheAhead().Settle(at, at + room, false);
    ClearMarks(at, room);
    munmap(block, room);
    CountMapped(-static_cast<std::ptrdiff_t>(room));
}

GSHandle NewHandleWith(const void* bytes, GSSize size) { return AllocateHandle(size, bytes, size); }
GSHandle NewHandleWith(const void* bytes, GSSize used, GSSize size) { return AllocateHandle(size, bytes, used); }

GSHandle ClearedHandle(GSHandle reuse, GSSize size)
{
    const Slot* slot = reuse != nullptr ? Reg().handles.Find(reuse) : nullptr;
    if (slot == nullptr)
        return AllocateHandle(size, nullptr, 0);
    // A handle of the same size is no new allocation: nothing for an
    // injected failure to refuse, nothing for the C allocator to do.
    if (size != slot->size && BMReallocHandle(reuse, size, 0, 0) == nullptr)
        return nullptr;
    if (size > 0)
        std::memset(*reuse, 0, static_cast<std::size_t>(size));
    return reuse;
}

std::size_t LiveHandles() { return Reg().handles.Live(); }
std::size_t LivePointers() { return Reg().pointers.size(); }

std::vector<std::string> LiveBlocks()
{
    std::vector<std::string> out;
    Reg().handles.ForEachLive([&](const BlockInfo& info) {
        out.push_back(std::string(info.origin) + " handle of " + std::to_string(info.size) + " bytes");
    });
    for (const auto& [p, info] : Reg().pointers)
        out.push_back(std::string(info.origin) + " pointer of " + std::to_string(info.size) + " bytes");
    return out;
}

void FailNthAllocation(long k)
{
    Registry& r = Reg();
    r.failAt = k > 0 ? r.allocations + k : 0;
}

void FailAllocationsAbove(long long bytes) { Reg().failAbove = bytes; }
void MoveOnRealloc(bool on) { Reg().moveOnRealloc = on; }
long AllocationCount() { return Reg().allocations; }

void ResetHooks()
{
    Registry& r = Reg();
    r.failAt = 0;
    r.failAbove = -1;
    r.moveOnRealloc = false;
}

}  // namespace HostMemory
