// A vector whose copies share one buffer until one of them changes: the
// undo history keeps the state of an element after each step, and a terrain
// mesh carries its level points (megabytes) in its memo. Copying the record
// into the history then costs no byte of them; the first change on either
// side takes a private copy first, so the two never see each other's changes.
//
// Reads (size, [], iteration) through a const object never copy. Anything
// reached through a non-const object may be written, so it copies first when
// the buffer is shared; a reference or pointer taken that way stays valid
// only until the array is next copied or changed, as with a vector.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace HostModel {

template <typename T>
class SharedArray {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = typename std::vector<T>::iterator;

    SharedArray() = default;
    SharedArray(std::initializer_list<T> items) { *this = std::vector<T>(items); }
    SharedArray(std::vector<T> items) { *this = std::move(items); }
    SharedArray& operator=(std::initializer_list<T> items) { return *this = std::vector<T>(items); }
    SharedArray& operator=(std::vector<T> items)
    {
        if (items.empty())
            data_.reset();
        else
            data_ = std::make_shared<std::vector<T>>(std::move(items));
        return *this;
    }

    // Reading.
    const std::vector<T>& Get() const { return data_ ? *data_ : Empty(); }
    operator const std::vector<T>&() const { return Get(); }
    std::size_t size() const { return data_ ? data_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*data_)[i]; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    const T* data() const { return Get().data(); }
    const T& front() const { return data_->front(); }
    const T& back() const { return data_->back(); }
    bool operator==(const SharedArray& o) const { return data_ == o.data_ || Get() == o.Get(); }
    // Whether this array and `o` read the same buffer (for tests).
    bool SharesWith(const SharedArray& o) const { return data_ != nullptr && data_ == o.data_; }

    // Writing: the array's own vector, copied first when it is shared.
    std::vector<T>& Edit()
    {
        if (!data_)
            data_ = std::make_shared<std::vector<T>>();
        else if (data_.use_count() > 1)
            data_ = std::make_shared<std::vector<T>>(*data_);
        return *data_;
    }
    T& operator[](std::size_t i) { return Edit()[i]; }
    iterator begin() { return Edit().begin(); }
    iterator end() { return Edit().end(); }
    T* data() { return Edit().data(); }
    T& front() { return Edit().front(); }
    T& back() { return Edit().back(); }
    void clear() { data_.reset(); }
    void push_back(const T& v) { Edit().push_back(v); }
    template <typename... A>
    T& emplace_back(A&&... a)
    {
        return Edit().emplace_back(std::forward<A>(a)...);
    }
    void resize(std::size_t n) { Edit().resize(n); }
    void reserve(std::size_t n) { Edit().reserve(n); }
    void assign(std::size_t n, const T& v) { Edit().assign(n, v); }
    template <typename It>
    void assign(It first, It last)
    {
        Edit().assign(first, last);
    }

private:
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> empty;
        return empty;
    }
    std::shared_ptr<std::vector<T>> data_;
};

}  // namespace HostModel
