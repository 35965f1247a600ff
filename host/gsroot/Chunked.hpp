// A sequence held in blocks of a fixed size: it grows without moving what it
// holds, so a list of millions (a command's new elements, their events) costs
// its items and a pointer per block, never the twice its size a vector needs
// while it copies itself into a larger buffer. The first block grows as a
// vector does, so a short list costs what it holds.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace GS {

template <class T, std::size_t kBlockBits = 12>
class Chunked {
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

    template <class List, class Item>
    class Iter {
    public:
        using value_type = T;
        using reference = Item&;
        using pointer = Item*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::bidirectional_iterator_tag;
        Iter() = default;
        Iter(List* list, std::size_t at) : list_(list), at_(at) {}
        reference operator*() const { return (*list_)[at_]; }
        pointer operator->() const { return &(*list_)[at_]; }
        Iter& operator++()
        {
            ++at_;
            return *this;
        }
        Iter operator++(int)
        {
            Iter t = *this;
            ++at_;
            return t;
        }
        Iter& operator--()
        {
            --at_;
            return *this;
        }
        Iter operator--(int)
        {
            Iter t = *this;
            --at_;
            return t;
        }
        bool operator==(const Iter& o) const { return at_ == o.at_; }
        std::size_t Index() const { return at_; }

    private:
        List* list_ = nullptr;
        std::size_t at_ = 0;
    };

public:
    using value_type = T;
    using iterator = Iter<Chunked, T>;
    using const_iterator = Iter<const Chunked, const T>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    template <class... A>
    T& emplace_back(A&&... a)
    {
        if (blocks_.empty() || blocks_.back().size() == kBlock) {
            blocks_.emplace_back();
            if (blocks_.size() > 1)
                blocks_.back().reserve(kBlock);
        }
        ++size_;
        return blocks_.back().emplace_back(std::forward<A>(a)...);
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }

    // Keeps the first n items (n at most the size).
    void truncate(std::size_t n)
    {
        if (n >= size_)
            return;
        const std::size_t keep = (n + kBlock - 1) >> kBlockBits;
        blocks_.resize(keep);
        if (keep != 0)
            blocks_.back().resize(n - ((keep - 1) << kBlockBits));
        size_ = n;
    }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
    }
    // Gives back what the first block holds beyond its items (the others are full).
    void shrink_to_fit()
    {
        if (blocks_.size() == 1)
            blocks_.front().shrink_to_fit();
    }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace GS
