// Inputs whose cost once grew with their square, each timed at n and at 10 n
// (inputs built here, outside the timing): long diagonal break lines side by
// side in a shapefile import, a DXF survey at national-grid coordinates with
// one stray line at 0,0, a SOSI Bezier chain whose chords are all shorter
// than the filter distance, and a dBASE table read from a source that hands
// out 13 bytes a call. Counters: the least processor time per element at n
// and at 10 n over the iterations, their ratio `growth`, and `nlogn_growth` =
// log(10 n) / log(n), what an n log n cost allows in a flat memory.
//
// Memory is not flat: once the 10 n input leaves the caches every access costs
// more, whatever the algorithm (a linear table read alone shows 1.6). So each
// size is also given a reference of the same footprint: std::sort of random
// 64-bit keys filling as many bytes per element as the input and the work
// allocate at n, an n log n algorithm that meets the same caches. `reference_growth` is its
// growth from n to 10 n and `ratio_vs_sort_growth` = growth / reference_growth:
// at or below 1 the input's cost grows no faster than n log n.
//
// The heap keeps the memory given back to it (no trimming, no separate
// mappings below 32 MB): the work's pages are touched for the first time in
// the first iteration only and reused after, as the reference's keys are
// written before it is timed. Otherwise whether a run met fresh pages
// depended on what the allocator had given back before it, not on the input:
// the first touch of a page, linear in the bytes, cost from 0 to twice the
// work at n, and the ratio moved by a third from one repetition to the next.
// What the importers allocate is measured by the import benchmarks.
#include "addon/3_import/dxf/DXFFile.hpp"
#include "addon/3_import/shape/ShapeRead.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "addon/3_import/sosi/SOSIRead.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>

namespace {
// Bytes handed out by operator new since the program started: the footprint of
// an input and of the work done on it.
std::size_t gAllocated = 0;

// Before any allocation of the benchmarks: see the top of the file.
const bool gHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();
}  // namespace

void* operator new(std::size_t size)
{
    gAllocated += size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The importers' large lists take aligned blocks (large pages): their bytes
// belong to the footprint as much as any other.
void* operator new(std::size_t size, std::align_val_t align)
{
    gAllocated += size;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The thread's processor time in nanoseconds: other work on a shared machine
// does not count.
double ThreadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Sorts random keys filling `bytes` and gives the processor time per element
// of an input of `elements`.
double SortReferenceNs(std::size_t bytes, long elements)
{
    std::vector<std::uint64_t> keys(std::max<std::size_t>(bytes / sizeof(std::uint64_t), 1));
    std::mt19937_64 random(7);
    for (std::uint64_t& k : keys)
        k = random();
    const double t0 = ThreadNs();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
    return (ThreadNs() - t0) / double(elements);
}

// Runs `make(n)` then times `run` on what it made, for n and 10 n, once per
// benchmark iteration, each beside its sort reference of the same footprint;
// the counters hold the least time per element of each.
template <class Input>
void AtNAnd10N(benchmark::State& state, const std::function<Input(long)>& make,
               const std::function<void(Input&)>& run)
{
    const long n = state.range(0);
    double ns[2] = {1e300, 1e300}, reference[2] = {1e300, 1e300};
    // Bytes per element, measured at n and kept for 10 n: a container's
    // doubling must not make one reference relatively larger than the other.
    double bytesPerElement = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const long size = k == 0 ? n : 10 * n;
            state.PauseTiming();
            const std::size_t before = gAllocated;
            Input input = make(size);
            state.ResumeTiming();
            const double t0 = ThreadNs();
            run(input);
            ns[k] = std::min(ns[k], (ThreadNs() - t0) / double(size));
            state.PauseTiming();
            if (k == 0 && bytesPerElement == 0)
                bytesPerElement = double(gAllocated - before) / double(size);
            reference[k] = std::min(reference[k], SortReferenceNs(std::size_t(bytesPerElement * double(size)), size));
            state.ResumeTiming();
        }
    }
    state.counters["ns_per_element_n"] = ns[0];
    state.counters["ns_per_element_10n"] = ns[1];
    state.counters["growth"] = ns[1] / ns[0];
    state.counters["nlogn_growth"] = std::log(10.0 * double(n)) / std::log(double(n));
    state.counters["reference_growth"] = reference[1] / reference[0];
    state.counters["ratio_vs_sort_growth"] = (ns[1] / ns[0]) / (reference[1] / reference[0]);
}

// n straight break lines from (k, 0) to (k + n, n): each crosses the whole
// survey diagonally beside the others, none crosses another.
void ShapeLongDiagonalBreakLines(benchmark::State& state)
{
    AtNAnd10N<ShapeCls>(
        state,
        [](long n) {
            ShapeCls s;
            s.settings.breakLines = true;
            for (long k = 0; k < n; ++k) {
                s.coords.push_back({double(k), 0.0, 100.0, k, 0, false});
                s.coords.push_back({double(k + n), double(n), 100.0, k, 0, false});
            }
            return s;
        },
        [](ShapeCls& s) {
            s.ExtractConstraints();
            benchmark::DoNotOptimize(s.segments.data());
        });
}
BENCHMARK(ShapeLongDiagonalBreakLines)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// n short lines of a survey at national-grid coordinates (6.6e6, 1.2e6 in
// metres), 3 m apart, and one line at 0,0.
std::string StrayDrawing(long n)
{
    std::ostringstream s;
    s.precision(12);
    s << "0\nSECTION\n2\nENTITIES\n";
    auto line = [&](double x1, double y1, double x2, double y2) {
        s << "0\nLINE\n8\nS\n10\n" << x1 << "\n20\n" << y1 << "\n30\n100\n11\n" << x2 << "\n21\n" << y2
          << "\n31\n101\n";
    };
    line(0, 0, 1, 1);
    const long side = long(std::sqrt(double(n))) + 1;
    for (long k = 0; k < n; ++k) {
        const double x = 6.6e6 + double(k % side) * 3, y = 1.2e6 + double(k / side) * 3;
        line(x, y, x + 1.5, y + 1.0);
    }
    s << "0\nENDSEC\n0\nEOF\n";
    return s.str();
}

void DxfSurveyWithAStrayLine(benchmark::State& state)
{
    struct Input {
        std::unique_ptr<DXFFileCls> dxf = std::make_unique<DXFFileCls>();
    };
    AtNAnd10N<Input>(
        state,
        [](long n) {
            Input in;
            std::string error;
            if (!in.dxf->Parse(StrayDrawing(n), error))
                std::abort();
            in.dxf->scale = 1000;  // drawing units are metres
            for (auto& l : in.dxf->layers)
                l.import = l.breakLines = true;
            return in;
        },
        [](Input& in) {
            in.dxf->ReadEntities();
            benchmark::DoNotOptimize(in.dxf->segmentsRetained);
        });
}
BENCHMARK(DxfSurveyWithAStrayLine)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A chain of n points along a gentle curve, 0.1 to 0.3 m apart; every chord
// is shorter than the filter distance, so it is thinned down to eight points.
void SosiSplineFilter(benchmark::State& state)
{
    AtNAnd10N<SOSICoords>(
        state,
        [](long n) {
            SOSICoords c;
            double x = 0;
            for (long k = 0; k < n; ++k) {
                x += 0.1 + 0.2 * double((k * 7919) % 13) / 13.0;
                c.push_back({x, 0.001 * x * x, 10.0});
            }
            return c;
        },
        [](SOSICoords& c) { benchmark::DoNotOptimize(SOSIReader::FilterSpline(c, 1e9)); });
}
BENCHMARK(SosiSplineFilter)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A table of n rows of 23 bytes; elements are rows.
std::vector<std::uint8_t> Table(long n)
{
    std::vector<std::uint8_t> t(32, 0);
    t[0] = 3;
    std::memcpy(&t[4], &n, 4);
    const std::uint16_t header = 32 + 2 * 32 + 1, record = 1 + 10 + 12;
    std::memcpy(&t[8], &header, 2);
    std::memcpy(&t[10], &record, 2);
    auto field = [&](const char* name, char type, int len, int dec) {
        std::uint8_t f[32] = {};
        std::memcpy(f, name, std::strlen(name));
        f[11] = std::uint8_t(type);
        f[16] = std::uint8_t(len);
        f[17] = std::uint8_t(dec);
        t.insert(t.end(), f, f + 32);
    };
    field("ID", 'N', 10, 0);
    field("ELEV", 'N', 12, 3);
    t.push_back(0x0D);
    char row[32];
    for (long r = 0; r < n; ++r) {
        std::snprintf(row, sizeof row, " %10ld%12.3f", r, 100.0 + double(r % 77));
        t.insert(t.end(), row, row + record);
    }
    t.push_back(0x1A);
    return t;
}

void DbfShortReads(benchmark::State& state)
{
    AtNAnd10N<std::vector<std::uint8_t>>(state, Table, [](std::vector<std::uint8_t>& bytes) {
        std::size_t at = 0;
        const SHPByteSource source = [&](std::uint8_t* into, std::size_t max) {
            const std::size_t n = std::min({std::size_t(13), max, bytes.size() - at});
            std::memcpy(into, bytes.data() + at, n);
            at += n;
            return n;
        };
        // The file's length as the import passes it: the reader reserves its
        // rows once from it instead of doubling into fresh pages at 10 n.
        DBFTable t;
        t.ReadDBF(source, bytes.size());
        benchmark::DoNotOptimize(t.RecordCount());
    });
}
BENCHMARK(DbfShortReads)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
