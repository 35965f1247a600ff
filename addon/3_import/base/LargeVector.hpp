// Vectors for the importers' arrays of millions of entries (vertices,
// segments, the chains of their grids). A block of 4 MiB or more starts on a
// 2 MiB boundary and, where the system offers it, asks for large pages: the
// first write to fresh memory then costs one page fault per 2 MiB instead of
// one per 4 KiB, and on a virtual machine those faults took most of the time
// of reading a large drawing. Smaller blocks come from the usual allocator.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ImportMemory {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;
inline constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

inline void* AllocateBytes(std::size_t bytes)
{
    if (bytes < kLargeBlock)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = ::operator new(rounded, std::align_val_t(kLargePage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, the block works as it is
#endif
    return p;
}

inline void FreeBytes(void* p, std::size_t bytes) noexcept
{
    if (bytes < kLargeBlock)
        ::operator delete(p);
    else
        ::operator delete(p, std::align_val_t(kLargePage));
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

template <class T>
using LargeAllocator = BytesAllocator<T, AllocateBytes, FreeBytes>;

// A forward iterator over a list read by index, for lists that hand out
// their items by value.
template <class List, class Value>
class IndexIterator {
public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    IndexIterator() = default;
    IndexIterator(const List* list, std::size_t i) : list_(list), i_(i) {}
    Value operator*() const { return (*list_)[i_]; }
    IndexIterator& operator++()
    {
        ++i_;
        return *this;
    }
    IndexIterator operator++(int)
    {
        IndexIterator old = *this;
        ++i_;
        return old;
    }
    bool operator==(const IndexIterator& o) const { return i_ == o.i_; }

private:
    const List* list_ = nullptr;
    std::size_t i_ = 0;
};

}  // namespace ImportMemory

template <class T>
using LargeVector = std::vector<T, ImportMemory::LargeAllocator<T>>;

// The bytes of a file read whole.
using LargeBytes = std::basic_string<char, std::char_traits<char>, ImportMemory::LargeAllocator<char>>;
