// Memory for lists of a word per element that grow one entry at a time to
// millions: the element list's run, the GUID table's run of the stream's
// GUIDs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace HostModel {

// Memory for the pieces of an element list's run: those of 512 bytes come
// from the records' pool, on the large pages a large project's records take
// (a million elements' entries are tens of thousands of such pieces, each a
// page fault of its own on the C allocator's fresh small pages), the rest
// from the heap.
void* TakeRunPiece(std::size_t bytes);
void GiveRunPiece(void* piece, std::size_t bytes) noexcept;
template <class T>
struct RunAllocator {
    using value_type = T;
    RunAllocator() = default;
    template <class U>
    RunAllocator(const RunAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(TakeRunPiece(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveRunPiece(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RunAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A list of words in pieces of 64 from the records' pool: it grows without
// a copy and without fresh small pages of its own, and a word is found by a
// shift and a mask (a deque's arithmetic took a third of each read along a
// listing of a hundred thousand records).
class WordPieces {
public:
    WordPieces() = default;
    WordPieces(const WordPieces&) = delete;
    WordPieces& operator=(const WordPieces&) = delete;
    WordPieces(WordPieces&& o) noexcept : pieces_(std::move(o.pieces_)), size_(std::exchange(o.size_, 0))
    {
        o.pieces_.clear();
    }
    WordPieces& operator=(WordPieces&& o) noexcept
    {
        if (this != &o) {
            Truncate(0);
            pieces_.swap(o.pieces_);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    ~WordPieces() { Truncate(0); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uintptr_t& operator[](std::size_t i) { return pieces_[i >> kShift][i & kMask]; }
    std::uintptr_t operator[](std::size_t i) const { return pieces_[i >> kShift][i & kMask]; }
    std::uintptr_t back() const { return (*this)[size_ - 1]; }
    void push_back(std::uintptr_t word)
    {
        if ((size_ >> kShift) == pieces_.size()) {
            pieces_.push_back(nullptr);
            try {
                pieces_.back() = RunAllocator<std::uintptr_t>().allocate(kPiece);
            } catch (...) {
                pieces_.pop_back();
                throw;
            }
        }
        (*this)[size_++] = word;
    }
    // Keeps the first n words (n <= size()); the pieces past them go back.
    void Truncate(std::size_t n) noexcept
    {
        const std::size_t keep = (n + kMask) >> kShift;
        for (; pieces_.size() > keep; pieces_.pop_back())
            RunAllocator<std::uintptr_t>().deallocate(pieces_.back(), kPiece);
        size_ = n;
    }

private:
    static constexpr std::size_t kShift = 6;
    static constexpr std::size_t kPiece = std::size_t{1} << kShift;  // 512 bytes, a pool piece
    static constexpr std::size_t kMask = kPiece - 1;
    std::vector<std::uintptr_t*> pieces_;
    std::size_t size_ = 0;
};

}  // namespace HostModel
