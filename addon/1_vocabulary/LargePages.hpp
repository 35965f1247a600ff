// Memory for lists of millions of entries (an import's vertices and records,
// a large site's point matcher, the break-line crossing grid). On a virtual
// machine the first write to each fresh 4 KiB page costs a fault, and those
// faults took most of the time of filling such lists; where the system
// offers large pages, one fault fills 2 MiB. Asking is a hint: refused, the
// memory works as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define LANTOVA_LARGE_PAGES_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANTOVA_LARGE_PAGES_CHECKED 1
#endif
#endif
#if defined(LANTOVA_LARGE_PAGES_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#define LANTOVA_LARGE_PAGES_MAPPED 1
// A program that measures its memory learns here of the bytes mapped past
// the C allocator (positive) and given back (negative), as of the host's
// own large blocks.
extern "C" [[gnu::weak]] void HostMemoryMapped(std::ptrdiff_t bytes);
#else
#define LANTOVA_LARGE_PAGES_MAPPED 0
#endif

namespace LargePages {

inline constexpr std::size_t kPage = std::size_t{2} << 20;
// Blocks from a quarter of a large page up are worth large pages of their
// own: a small page costs a trip to the hypervisor on its first write, and
// a hundred of them cost more than clearing one large page.
inline constexpr std::size_t kBlock = kPage / 4;

// The bytes a block of `bytes` (kBlock or more) takes: whole large pages,
// the last part one too when it fills a quarter of one or more; a shorter
// last part stays on small pages, so that no block holds three quarters of
// a large page it does not use.
inline std::size_t BlockBytes(std::size_t bytes)
{
    const std::size_t whole = bytes / kPage * kPage;
    if (bytes - whole >= kBlock)
        return whole + kPage;
    constexpr std::size_t kSmall = 4096;
    return (bytes + kSmall - 1) / kSmall * kSmall;
}

// Asks for large pages on the whole large pages inside the block: the block
// takes no byte more, and one smaller than two large pages asks nothing.
inline void Advise(const void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < 2 * kPage)
        return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (at + kPage - 1) & ~std::uintptr_t{kPage - 1};
    const std::uintptr_t end = (at + bytes) & ~std::uintptr_t{kPage - 1};
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// A block from Allocate whose every byte the caller is about to write, from
// its start onwards (a file read whole, a list reserved at the size it will
// have): its pages are mapped on a thread of their own meanwhile, from the
// block's end back towards its start. On a virtual machine clearing a fresh
// page costs more than the writes that fill it, and the command's own thread
// then shares that work with a core that would wait. Where the two meet, the
// writer finds its pages ready. A block of fewer than kFillMin bytes, or one
// not from Allocate's mapping, is left as it is. Free waits for the thread to
// leave the block.
inline constexpr std::size_t kFillMin = 2 * kPage;
void FillFromEnd(void* block, std::size_t bytes);
// Takes a block off the thread's list, waiting while the thread is in it.
void ForgetFill(void* block) noexcept;

// A block of kBlock or more starts on a large-page boundary and takes
// BlockBytes, its whole large pages asked for; smaller blocks come from the
// usual allocator. Free with the same size.
inline void* Allocate(std::size_t bytes)
{
    if (bytes < kBlock)
        return ::operator new(bytes);
    const std::size_t size = BlockBytes(bytes);
#if LANTOVA_LARGE_PAGES_MAPPED
    // Mapped a large page longer and cut to the boundary at both ends: the C
    // allocator's aligned block keeps the addresses it skipped, up to a
    // large page more than asked for.
    void* raw = mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t first = (at + kPage - 1) & ~std::uintptr_t{kPage - 1};
    if (first > at)
        munmap(raw, first - at);
    const std::uintptr_t end = at + size + kPage;
    if (end > first + size)
        munmap(reinterpret_cast<void*>(first + size), end - (first + size));
    void* p = reinterpret_cast<void*>(first);
    madvise(p, size / kPage * kPage, MADV_HUGEPAGE);
#if defined(LANTOVA_LARGE_PAGES_CHECKED)
    // The room past the bytes asked for is out of bounds, as past the end
    // of the C allocator's block.
    __asan_poison_memory_region(static_cast<char*>(p) + bytes, size - bytes);
#endif
    if (HostMemoryMapped != nullptr)
        HostMemoryMapped(static_cast<std::ptrdiff_t>(size));
    return p;
#else
    return ::operator new(size, std::align_val_t(kPage));
#endif
}

inline void Free(void* p, std::size_t bytes) noexcept
{
    if (bytes < kBlock) {
        ::operator delete(p);
        return;
    }
#if LANTOVA_LARGE_PAGES_MAPPED
    const std::size_t size = BlockBytes(bytes);
    if (bytes >= kFillMin)
        ForgetFill(p);
#if defined(LANTOVA_LARGE_PAGES_CHECKED)
    __asan_unpoison_memory_region(p, size);
#endif
    munmap(p, size);
    if (HostMemoryMapped != nullptr)
        HostMemoryMapped(-static_cast<std::ptrdiff_t>(size));
#else
    ::operator delete(p, std::align_val_t(kPage));
#endif
}

// An allocator taking its bytes from a pair of functions, so each kind of
// list memory needs only the two functions.
template <class T, void* (*Get)(std::size_t), void (*Put)(void*, std::size_t) noexcept>
struct BytesAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = BytesAllocator<U, Get, Put>;
    };
    BytesAllocator() = default;
    template <class U>
    BytesAllocator(const BytesAllocator<U, Get, Put>&) noexcept
    {
    }
    // The vector never asks for more than its max_size(): no product overflows.
    T* allocate(std::size_t n) { return static_cast<T*>(Get(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Put(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BytesAllocator<U, Get, Put>&) const noexcept
    {
        return true;
    }
};

}  // namespace LargePages
