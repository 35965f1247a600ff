// The add-on's one container: a growable array whose elements lie contiguously
// in one host memory handle, sized exactly (count x element size bytes, no
// spare capacity). Elements are constructed and destroyed in place and moved
// as raw bytes, so every element type must be trivially relocatable.
//
// A failed host allocation leaves the list empty with a null handle. The
// elements held before the failure are destroyed and their handle freed, so a
// failure never leaks what the list owned.
#pragma once

#include "host/gsroot/Memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <concepts>
#include <cstring>
#include <new>

template <class T>
class VF_List {
public:
    using OrderFunc = bool (*)(char*, char*, void*);
    // An order function over the elements themselves. Calling it through
    // OrderFunc would call a function through a type other than its own,
    // which is undefined even where the pointers look alike: the sort keeps
    // it in its own type and calls it so.
    using ElemOrderFunc = bool (*)(T*, T*, void*);

    // The sort's working record.
    struct QuickSortData {
        char* swap;       // one element's bytes
        OrderFunc order;  // true when the first element must come before the second
        char* data;       // the first element
        long size;        // element size in bytes
        ElemOrderFunc elemOrder = nullptr;  // used instead of `order` when set
    };

    VF_List() : count(0), handle(BMAllocateHandle(0, ALLCLEAR, 0)) {}

    VF_List(const VF_List& other) : count(0), handle(nullptr) { CopyFrom(other); }

    virtual ~VF_List()
    {
        Release();
        count = 0;
    }

    VF_List& operator=(const VF_List& other)
    {
        if (this == &other)
            return *this;
        Release();
        CopyFrom(other);
        return *this;
    }

    // Inline accessors, unchecked: callers keep indexes within 0 .. count - 1.
    long GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }
    T& operator[](long index) { return Data()[index]; }
    const T& operator[](long index) const { return Data()[index]; }
    T& Get(long index) { return Data()[index]; }
    const T& Get(long index) const { return Data()[index]; }
    T* GetData() { return Data(); }
    const T* GetData() const { return Data(); }
    T& First() { return Data()[0]; }
    T& Last() { return Data()[count - 1]; }
    GSHandle GetHandle() const { return handle; }

    // Stores a copy of `elem` before position `index`; -1 (and any index
    // outside 0 .. count) appends.
    void AddData(T elem, long index)
    {
        if (handle == nullptr)
            return;
        if (index < 0 || index > count)
            index = count;
        if (!Resize(count + 1))
            return;
        char* bytes = *handle;
        const std::size_t size = sizeof(T);
        if (index < count)
            std::memmove(bytes + (index + 1) * size, bytes + index * size, static_cast<std::size_t>(count - index) * size);
        std::memset(bytes + index * size, 0, size);
        ::new (static_cast<void*>(bytes + index * size)) T(elem);
        ++count;
    }

    // Stores copies of every element of `other` before position `index`; an
    // index below 0 or above the count appends. False only when the handle
    // cannot grow.
    bool InsertData(const VF_List& other, long index)
    {
        if (handle == nullptr || other.count <= 0)
            return true;
        if (&other == this) {
            const VF_List copy(*this);
            if (copy.handle == nullptr)
                return Fail();
            return InsertData(copy, index);
        }
        if (index < 0 || index > count)
            index = count;
        const long added = other.count;
        if (!Resize(count + added))
            return false;
        char* bytes = *handle;
        const std::size_t size = sizeof(T);
        if (index < count)
            std::memmove(bytes + (index + added) * size, bytes + index * size, static_cast<std::size_t>(count - index) * size);
        std::memset(bytes + index * size, 0, static_cast<std::size_t>(added) * size);
        const T* src = other.Data();
        for (long i = 0; i < added; ++i)
            ::new (static_cast<void*>(bytes + (index + i) * size)) T(src[i]);
        count += added;
        return true;
    }

    // Removes the element at `index`; an index outside the list is ignored.
    void DeleteData(const long& index)
    {
        if (handle == nullptr || index < 0 || index >= count)
            return;
        const long at = index;  // `index` may refer into this list
        char* bytes = *handle;
        const std::size_t size = sizeof(T);
        Data()[at].~T();
        if (at < count - 1)
            std::memmove(bytes + at * size, bytes + (at + 1) * size, static_cast<std::size_t>(count - at - 1) * size);
        --count;
        Resize(count);
    }

    void DeleteFirst()
    {
        if (count > 0)
            DeleteData(0);
    }

    void DeleteLast()
    {
        if (count > 0)
            DeleteData(count - 1);
    }

    // Destroys every element and keeps a 0-byte handle.
    void Reset()
    {
        if (handle != nullptr) {
            DestroyRange(0, count);
            count = 0;
            Resize(0);
        }
        count = 0;
    }

    // Makes the list hold exactly max(n, 0) elements. With `keep` the elements
    // that fit stay; otherwise every element is rebuilt. New elements are
    // value-initialised (plain records zero-filled).
    void SetSize(long n, bool keep)
    {
        if (n < 0)
            n = 0;
        long from = 0;
        if (handle != nullptr) {
            if (keep && n < count) {
                DestroyRange(n, count);
                count = n;
            } else if (!keep) {
                DestroyRange(0, count);
                count = 0;
            }
            from = count;
            if (!Resize(n))
                return;
        } else {
            const long long bytes = ByteSize(n);
            handle = bytes < 0 ? nullptr : BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0);
            count = 0;
            if (handle == nullptr)
                return;
        }
        char* data = *handle;
        for (long i = from; i < n; ++i)
            ::new (static_cast<void*>(data + i * sizeof(T))) T();
        count = n;
    }

    // Reverses the order in place (elements swap as raw bytes).
    void Reverse()
    {
        if (handle == nullptr || count < 2)
            return;
        char* buffer = static_cast<char*>(std::malloc(sizeof(T)));
        if (buffer == nullptr)
            return;
        char* bytes = *handle;
        const std::size_t size = sizeof(T);
        for (long i = 1; i <= count / 2; ++i)
            SwapBytes(bytes + (i - 1) * size, bytes + (count - i) * size, buffer, size);
        std::free(buffer);
    }

    // Sorts `n` elements of `elemSize` bytes from `data` with `order` (a strict
    // ordering; the sort is not stable). Callers pass the list's own data.
    void QuickSort(OrderFunc order, char* data, long n, long elemSize, void* user)
    {
        if (n <= 0 || data == nullptr || elemSize <= 0)
            return;
        QuickSortData qs{BMAllocatePtr(static_cast<GSSize>(elemSize), ALLCLEAR, 0), order, data, elemSize};
        if (qs.swap == nullptr)
            return;
        QuickSortOrder(1, n, qs, user);
        BMKillPtr(qs.swap);
    }

    // The same with an order function over the elements (a template only so
    // that a list of char keeps one form).
    template <class U>
        requires std::same_as<U, T> && (!std::same_as<T, char>)
    void QuickSort(bool (*order)(U*, U*, void*), char* data, long n, long elemSize, void* user)
    {
        if (n <= 0 || data == nullptr || elemSize <= 0 || order == nullptr)
            return;
        QuickSortData qs{BMAllocatePtr(static_cast<GSSize>(elemSize), ALLCLEAR, 0), nullptr, data, elemSize, order};
        if (qs.swap == nullptr)
            return;
        QuickSortOrder(1, n, qs, user);
        BMKillPtr(qs.swap);
    }

    // Convenience forms over the whole list.
    void Sort(OrderFunc order, void* user = nullptr)
    {
        if (handle != nullptr)
            QuickSort(order, *handle, count, static_cast<long>(sizeof(T)), user);
    }
    template <class U>
        requires std::same_as<U, T> && (!std::same_as<T, char>)
    void Sort(bool (*order)(U*, U*, void*), void* user = nullptr)
    {
        if (handle != nullptr)
            QuickSort(order, *handle, count, static_cast<long>(sizeof(T)), user);
    }

    // Partition-exchange step over the 1-based positions first .. last,
    // the middle element being the pivot.
    void QuickSortOrder(long first, long last, QuickSortData& qs, void* user)
    {
        const std::size_t size = static_cast<std::size_t>(qs.size);
        char* pivot = BMAllocatePtr(static_cast<GSSize>(qs.size), ALLCLEAR, 0);
        if (pivot == nullptr)
            return;
        BNMoveMemory(pivot, At(qs, (first + last) / 2), size);
        long i = first;
        long j = last;
        do {
            while (Before(qs, At(qs, i), pivot, user))
                ++i;
            while (Before(qs, pivot, At(qs, j), user))
                --j;
            if (i <= j) {
                if (i != j)
                    SwapBytes(At(qs, i), At(qs, j), qs.swap, size);
                ++i;
                --j;
            }
        } while (i <= j);
        BMKillPtr(pivot);
        if (j > first)
            QuickSortOrder(first, j, qs, user);
        if (i < last)
            QuickSortOrder(i, last, qs, user);
    }

protected:
    long count;
    GSHandle handle;

private:
    T* Data() const { return handle != nullptr ? reinterpret_cast<T*>(*handle) : nullptr; }

    static char* At(QuickSortData& qs, long position) { return qs.data + (position - 1) * qs.size; }
    static bool Before(const QuickSortData& qs, char* a, char* b, void* user)
    {
        if (qs.elemOrder != nullptr)
            return qs.elemOrder(reinterpret_cast<T*>(a), reinterpret_cast<T*>(b), user);
        return qs.order(a, b, user);
    }

    static void SwapBytes(char* a, char* b, char* buffer, std::size_t size)
    {
        BNMoveMemory(buffer, a, size);
        BNMoveMemory(a, b, size);
        BNMoveMemory(b, buffer, size);
    }

    // Host sizes are 32-bit: -1 when n elements do not fit in one handle.
    static long long ByteSize(long n)
    {
        const long long bytes = static_cast<long long>(n) * static_cast<long long>(sizeof(T));
        return (n < 0 || bytes > INT32_MAX) ? -1 : bytes;
    }

    void DestroyRange(long from, long to)
    {
        T* data = Data();
        for (long i = from; i < to; ++i)
            data[i].~T();
    }

    // Destroys what is held and drops the handle; the list is then empty with
    // a null handle. Returns false for the callers' convenience.
    bool Fail()
    {
        Release();
        return false;
    }

    void Release()
    {
        if (handle != nullptr) {
            DestroyRange(0, count);
            BMKillHandle(handle);
        }
        handle = nullptr;
        count = 0;
    }

    // Reallocates the handle to exactly n elements; on failure the list drops
    // everything it held (see the file comment).
    bool Resize(long n)
    {
        const long long bytes = ByteSize(n);
        if (bytes < 0 || BMReallocHandle(handle, static_cast<GSSize>(bytes), ALLCLEAR, 0) == nullptr)
            return Fail();
        return true;
    }

    void CopyFrom(const VF_List& other)
    {
        count = 0;
        handle = nullptr;
        if (other.handle == nullptr)
            return;
        handle = BMAllocateHandle(BMGetHandleSize(other.handle), ALLCLEAR, 0);
        if (handle == nullptr)
            return;
        const T* src = other.Data();
        char* bytes = *handle;
        for (long i = 0; i < other.count; ++i)
            ::new (static_cast<void*>(bytes + i * sizeof(T))) T(src[i]);
        count = other.count;
    }
};
