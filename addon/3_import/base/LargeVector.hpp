// Vectors for the importers' arrays of millions of entries (vertices,
// segments, the chains of their grids), in large-page memory: on a virtual
// machine the page faults of their first writes took most of the time of
// reading a large drawing.
#pragma once

#include "addon/1_vocabulary/LargePages.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace ImportMemory {

inline void* AllocateBytes(std::size_t bytes) { return LargePages::Allocate(bytes); }
inline void FreeBytes(void* p, std::size_t bytes) noexcept { LargePages::Free(p, bytes); }

template <class T, void* (*Get)(std::size_t), void (*Put)(void*, std::size_t) noexcept>
using BytesAllocator = LargePages::BytesAllocator<T, Get, Put>;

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
