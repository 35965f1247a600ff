// Every heap byte, malloc's too (the host's handles, the mesh's memo and the
// add-on's lists come from it): the C allocator's entry points are replaced by
// ones that count and hand on to the C library's own, so both sides of a
// benchmark hold everything they allocate. The host's large blocks mapped
// past the C allocator are counted as well. Include it in one benchmark
// program's single translation unit only.
#pragma once

#include <malloc.h>

#include "CpuTime.hpp"
#include "HeapCounter.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace AllHeap {
inline HeapCounter gHeap;
inline void* Counted(void* p)
{
    if (p != nullptr)
        gHeap.Grew(malloc_usable_size(p));
    return p;
}
inline void Uncounted(void* p)
{
    if (p != nullptr)
        gHeap.Shrank(malloc_usable_size(p));
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;  // the process's, every thread's
    double peakBytes = 0;
};

// The wall and CPU time of `run` and the heap's growth at its peak.
template <class Run>
Measured Measure(Run&& run)
{
    const std::size_t base = gHeap.StartPeak();
    const double c0 = CpuTime::ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.cpuSeconds = CpuTime::ProcessSeconds() - c0;
    m.peakBytes = static_cast<double>(gHeap.Peak() - base);
    return m;
}
}  // namespace AllHeap

extern "C" {
void* malloc(std::size_t n) { return AllHeap::Counted(__libc_malloc(n)); }
void* calloc(std::size_t n, std::size_t size) { return AllHeap::Counted(__libc_calloc(n, size)); }
void free(void* p)
{
    AllHeap::Uncounted(p);
    __libc_free(p);
}
void* realloc(void* p, std::size_t n)
{
    const std::size_t before = p != nullptr ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    if (q == nullptr)
        return q;
    AllHeap::gHeap.Shrank(before);
    return AllHeap::Counted(q);
}
void* memalign(std::size_t align, std::size_t n) { return AllHeap::Counted(__libc_memalign(align, n)); }
void* aligned_alloc(std::size_t align, std::size_t n) { return AllHeap::Counted(__libc_memalign(align, n)); }
int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    void* p = AllHeap::Counted(__libc_memalign(align, n));
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
// The host's blocks mapped on their own, past the C allocator (HostMemory::MapLarge).
void HostMemoryMapped(std::ptrdiff_t bytes)
{
    if (bytes >= 0)
        AllHeap::gHeap.Grew(static_cast<std::size_t>(bytes));
    else
        AllHeap::gHeap.Shrank(static_cast<std::size_t>(-bytes));
}
}
