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

namespace LargePages {

inline constexpr std::size_t kPage = std::size_t{2} << 20;
// Blocks from this size up are worth large pages of their own: a small page
// costs a trip to the hypervisor on its first write, and 128 of them cost
// more than clearing one large page.
inline constexpr std::size_t kBlock = std::size_t{512} << 10;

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

// A block of kBlock or more starts on a large-page boundary, rounded up to
// whole large pages, all of them asked for; smaller blocks come from the
// usual allocator. Free with the same size.
inline void* Allocate(std::size_t bytes)
{
    if (bytes < kBlock)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + kPage - 1) / kPage * kPage;
    void* p = ::operator new(rounded, std::align_val_t(kPage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

inline void Free(void* p, std::size_t bytes) noexcept
{
    if (bytes < kBlock)
        ::operator delete(p);
    else
        ::operator delete(p, std::align_val_t(kPage));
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
