// The host's dynamic array. Elements live in a separate heap block, so an
// object holding an Array stays relocatable.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/gsroot/Memory.hpp"

namespace GS {

template <typename T>
class Array {
public:
    using USize = std::uint32_t;
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}

    void Push(const T& item) { items_.push_back(item); }
    void Push(T&& item) { items_.push_back(std::move(item)); }
    void Insert(USize index, const T& item) { items_.insert(items_.begin() + index, item); }
    void Delete(USize index) { items_.erase(items_.begin() + index); }
    void Pop() { items_.pop_back(); }
    void Clear() { items_.clear(); }
    void SetSize(USize n) { items_.resize(n); }
    // Room for n items without growing again (a long list filled item by
    // item); a large fresh block has its pages mapped in one request.
    void SetCapacity(USize n)
    {
        if (n <= items_.capacity())
            return;
        items_.reserve(n);
        HostMemory::PrepareForWrite(items_.data() + items_.size(), (n - items_.size()) * sizeof(T));
    }
    USize GetSize() const { return static_cast<USize>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T& operator[](USize i) { return items_[i]; }
    const T& operator[](USize i) const { return items_[i]; }
    T& GetLast() { return items_.back(); }
    const T& GetLast() const { return items_.back(); }
    bool Contains(const T& item) const
    {
        for (const T& x : items_)
            if (x == item)
                return true;
        return false;
    }
    bool operator==(const Array& other) const { return items_ == other.items_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

}  // namespace GS
