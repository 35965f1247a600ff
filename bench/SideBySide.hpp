// Ours and a reference on the same input in the same process, in alternating
// order, with their times and peak heap growth side by side: counters
// ours_ms, <ref>_ms, ratio_vs_<ref> (wall time), their CPU times
// ours_cpu_ms, <ref>_cpu_ms and cpu_ratio_vs_<ref>, and, where memory is a
// goal, mem_ratio_vs_<ref>. Run with repetitions; Google Benchmark reports the
// medians of the counters. Include from one translation unit per program: it
// replaces the global allocation functions to count heap bytes.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "CpuTime.hpp"
#include "HeapCounter.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

namespace SideBySide {

inline HeapCounter gHeap;

inline void Allocated(void* p)
{
    if (p != nullptr)
        gHeap.Grew(malloc_usable_size(p));
}

inline void Freed(void* p)
{
    if (p != nullptr)
        gHeap.Shrank(malloc_usable_size(p));
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakBytes = 0;
};

// Times `make` and the heap growth at its peak; what it returns is destroyed
// after the measurement.
template <typename Make>
Run Measure(Make&& make)
{
    const std::size_t base = gHeap.StartPeak();
    const double c0 = CpuTime::ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto kept = make();
        const auto t1 = std::chrono::steady_clock::now();
        Run r;
        r.seconds = std::chrono::duration<double>(t1 - t0).count();
        r.cpuSeconds = CpuTime::ProcessSeconds() - c0;
        r.peakBytes = static_cast<double>(gHeap.Peak() - base);
        benchmark::DoNotOptimize(kept);
        return r;
    }
}

// Each iteration: ours and the reference, the first of them alternating from
// one iteration to the next. Times are averaged over the iterations (short
// operations run many); memory is the largest peak.
template <typename Ours, typename Ref>
void Compare(benchmark::State& state, const std::string& ref, Ours&& ours, Ref&& reference, bool memory)
{
    static int turn = 0;
    double oursSeconds = 0, refSeconds = 0, oursCpu = 0, refCpu = 0, oursPeak = 0, refPeak = 0;
    for (auto _ : state) {
        Run o, r;
        if (turn++ % 2 == 0) {
            o = Measure(ours);
            r = Measure(reference);
        } else {
            r = Measure(reference);
            o = Measure(ours);
        }
        state.SetIterationTime(o.seconds);
        oursSeconds += o.seconds;
        refSeconds += r.seconds;
        oursCpu += o.cpuSeconds;
        refCpu += r.cpuSeconds;
        oursPeak = std::max(oursPeak, o.peakBytes);
        refPeak = std::max(refPeak, r.peakBytes);
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0)
        return;
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters[ref + "_ms"] = refSeconds / n * 1e3;
    state.counters["ratio_vs_" + ref] = oursSeconds / refSeconds;
    state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
    state.counters[ref + "_cpu_ms"] = refCpu / n * 1e3;
    state.counters["cpu_ratio_vs_" + ref] = refCpu > 0 ? oursCpu / refCpu : 0;
    if (memory) {
        state.counters["ours_MiB"] = oursPeak / (1 << 20);
        state.counters[ref + "_MiB"] = refPeak / (1 << 20);
        state.counters["mem_ratio_vs_" + ref] = refPeak > 0 ? oursPeak / refPeak : 0;
    }
}

// Compare, after both sides have run once untimed, so that the measured runs
// find the same memory: on a virtual machine whose host has taken its idle
// memory back, the first write to a fresh page costs milliseconds a
// megabyte, and the side that ran first in a new process paid it alone.
// The untimed runs' times are kept as cold_ours_ms and cold_<ref>_ms, their
// CPU times as cold_ours_cpu_ms and cold_<ref>_cpu_ms.
template <typename Ours, typename Ref>
void CompareWarm(benchmark::State& state, const std::string& ref, Ours&& ours, Ref&& reference, bool memory)
{
    const Run coldOurs = Measure(ours);
    const Run coldRef = Measure(reference);
    Compare(state, ref, ours, reference, memory);
    state.counters["cold_ours_ms"] = coldOurs.seconds * 1e3;
    state.counters["cold_" + ref + "_ms"] = coldRef.seconds * 1e3;
    state.counters["cold_ours_cpu_ms"] = coldOurs.cpuSeconds * 1e3;
    state.counters["cold_" + ref + "_cpu_ms"] = coldRef.cpuSeconds * 1e3;
}

}  // namespace SideBySide

void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    SideBySide::Allocated(p);
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(n ? n : 1);
    SideBySide::Allocated(p);
    return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a)
{
    const auto al = static_cast<std::size_t>(a);
    void* p = std::aligned_alloc(al, (n + al - 1) / al * al);
    if (p == nullptr)
        throw std::bad_alloc();
    SideBySide::Allocated(p);
    return p;
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// Kept a call of its own: inlined into the sized forms, the compiler would
// take the free of a block its own new took from malloc for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    SideBySide::Freed(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
