// Speed of the add-on's element queries and terrain helpers on large
// projects: each indexed form beside the plain form it replaces, the plain
// one on a tenth of the input where it is quadratic.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/SelectedSegms.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/geometry/SegmentationData.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/script/SimHost.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Builds a zero-filled record with '1' in byte 0 and the level as text from byte 1. The limit of
// 26 includes the terminator, so kSize must be at least 27. Level 42 gives the characters 1, 4, 2
// and then zeros.
std::vector<char> PointRecord(double level)
{
    std::vector<char> bytes(UserData::kSize, 0);
    bytes[0] = '1';
    std::snprintf(bytes.data() + 1, 26, "%g", level);
    return bytes;
}

// A project of n hotspots, every one a survey point on a grid of 1 m.
void AddSurveyPoints(SimHost& host, long n)
{
    // The smallest whole side whose square holds n points; the last rows may stay partly or wholly
    // empty. For n = 100000 the side is 317, and the last point, i = 99999, lands in column 144 of
    // row 315.
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (long i = 0; i < n; ++i) {
        const API_Guid g = host.AddHotspot(static_cast<double>(i % side), static_cast<double>(i / side));
        // Levels repeat from 0 to 96, so many points share a level.
        host.SetUserData(g, PointRecord(static_cast<double>(i % 97)));
    }
}

// The project is filled once, before the timed loop. The result list is created anew in each
// iteration, so heads from one query never add to the next.
void GetEntitiesOfSurveyPoints(benchmark::State& state)
{
    SimHost host;
    AddSurveyPoints(host, state.range(0));
    Main store;
    for (auto _ : state) {
        VF_List<API_Elem_Head> heads;
        store.GetEntities(EntPoint, API_ElemType_Hotspot, true, heads);
        benchmark::DoNotOptimize(heads.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GetEntitiesOfSurveyPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

// Lists every hotspot and reads each one, with its user data when asked;
// answers how many were read.
long ListAndReadHotspots(bool withUserData)
{
    GS::Array<API_Guid> guids;
    VF_Elements::GetElemsOfType(guids, API_ElemType_Hotspot, nullptr);
    long read = 0;
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        API_Element e;
        // The structure is cleared before the guid is set, because the guid in the header is what
        // tells the call which element to read.
        std::memset(&e, 0, sizeof e);
        e.header.guid = guids[i];
        // An element that cannot be read is left out of the count and does not stop the listing.
        if (ACAPI_Element_Get(&e) != NoError)
            continue;
        if (!withUserData) {
            ++read;
            continue;
        }
        API_UserData ud;
        std::memset(&ud, 0, sizeof ud);
        // In this mode a hotspot counts only if its user data could be read too.
        if (ACAPI_Element_GetUserData(&e.header, &ud) == NoError) {
            ++read;
            // The data handle is released after each successful read; otherwise every pass over
            // the project would leave one handle per point behind.
            BMKillHandle(ud.dataHdl);
        }
    }
    return read;
}

// Both listings run on the same kind of project, so the difference between their times is the cost
// of the user data reads.
void ListingBench(benchmark::State& state, bool withUserData)
{
    SimHost host;
    AddSurveyPoints(host, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListAndReadHotspots(withUserData));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor under the query: listing and reading every hotspot...
void BareListingAndReads(benchmark::State& state) { ListingBench(state, false); }
BENCHMARK(BareListingAndReads)->Arg(100000)->Unit(benchmark::kMillisecond);

// ... and with their user data as well.
void ListingWithUserDataReads(benchmark::State& state) { ListingBench(state, true); }
BENCHMARK(ListingWithUserDataReads)->Arg(100000)->Unit(benchmark::kMillisecond);

// An outline of `vertices` points on a circle through the survey-point grid.
VF_List<API_Coord> Outline(long vertices, double radius, double centre)
{
    // Rounding puts the vertices on whole coordinates, where the hotspots stand. With 100000
    // points the radius is about 142.3 and the centre 158.1, so vertex 0 becomes (300, 158), which
    // is the hotspot with index 158 * 317 + 300 = 50386.
    VF_List<API_Coord> l;
    for (long i = 0; i < vertices; ++i) {
        const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(vertices);
        l.AddData({std::round(centre + radius * std::cos(a)), std::round(centre + radius * std::sin(a))}, -1);
    }
    // The first vertex is repeated to close the outline, so the list holds vertices + 1 entries,
    // and vertices must be at least 1.
    l.AddData(l[0], -1);
    return l;
}

// args: outline vertices, survey points
template <bool Indexed>
void RemoveCos(benchmark::State& state)
{
    SimHost host;
    AddSurveyPoints(host, state.range(1));
    // With these factors the circle spans 0.05 to 0.95 of the side and stays within the grid: 5 to
    // 95 for 10000 points.
    const double side = std::sqrt(static_cast<double>(state.range(1)));
    const VF_List<API_Coord> outline = Outline(state.range(0), side * 0.45, side * 0.5);
    for (auto _ : state) {
        // The call works on l itself, so every iteration needs a fresh copy of the outline. The
        // copy is part of the measured time in both forms.
        VF_List<API_Coord> l = outline;
        if constexpr (Indexed)
            RemoveCosNoPointEntities(l);
        else
            HatchPointDetail::RemoveCosNoPointEntitiesPlain(l);
        benchmark::DoNotOptimize(l.GetCount());
    }
}
void RemoveCosIndexed(benchmark::State& state) { RemoveCos<true>(state); }
void RemoveCosPlainOnATenth(benchmark::State& state) { RemoveCos<false>(state); }
BENCHMARK(RemoveCosIndexed)->Args({1000, 100000})->Unit(benchmark::kMillisecond);
// Both arguments are a tenth of the indexed run's, so vertices times points falls from 100 million
// to 1 million, a hundredth. Keep that in mind when comparing the two times.
BENCHMARK(RemoveCosPlainOnATenth)->Args({100, 10000})->Unit(benchmark::kMillisecond);

// n short selected lines scattered over a square, a few of them crossing.
void SelectLines(SimHost& host, long n)
{
    // The fixed seed gives the same lines in every run, and so the same input to both forms.
    std::mt19937 rng(5);
    // The side grows with the square root of n, which keeps 16 square units per line at any count,
    // so 2000 and 20000 lines are equally dense.
    const double side = std::sqrt(static_cast<double>(n)) * 4;
    std::uniform_real_distribution<double> u(0, side);
    std::vector<API_Guid> sel;
    sel.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng);
        sel.push_back(host.AddLine({x, y}, {x + 1.5, y + 0.5}));
    }
    host.Select(sel);
}

template <bool Indexed>
void SelectedToSegms(benchmark::State& state)
{
    SimHost host;
    SelectLines(host, state.range(0));
    // This is global state, set before the loop so that both forms run under the same values. It
    // is not restored afterwards.
    gSegmentation = {true, 1.0, 36};
    for (auto _ : state) {
        VF_List<VF_Segment2D> segs;
        VF_List<API_Elem_Head> heads;
        if (Indexed)
            SelectedEntitiesToSegms(true, true, segs, heads);
        else
            SegmsDetail::SelectedEntitiesToSegmsPlain(true, true, segs, heads);
        benchmark::DoNotOptimize(segs.GetCount());
    }
}
void SelectedToSegmsIndexed(benchmark::State& s) { SelectedToSegms<true>(s); }
void SelectedToSegmsPlainOnATenth(benchmark::State& s) { SelectedToSegms<false>(s); }
BENCHMARK(SelectedToSegmsIndexed)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectedToSegmsPlainOnATenth)->Arg(2000)->Unit(benchmark::kMillisecond);

// Odd indices are hotspots and even ones lines, and every guid looked up belongs to an existing
// element, so only successful lookups are measured.
template <bool Filter>
void ElementExistOf(benchmark::State& state)
{
    SimHost host;
    std::vector<API_Guid> guids;
    for (long i = 0; i < state.range(0); ++i)
        guids.push_back(i % 2 ? host.AddHotspot(i, 0) : host.AddLine({0, double(i)}, {1, double(i)}));
    long k = 0;
    for (auto _ : state) {
        // One lookup per iteration, walking through the guids in order and starting over after the
        // last, so the time is an average over positions.
        API_Guid g = guids[static_cast<std::size_t>(k++ % state.range(0))];
        benchmark::DoNotOptimize(Filter ? ElementExist(g) : SegmsDetail::ElementExistByScan(g));
    }
}
void ElementExistByFilter(benchmark::State& s) { ElementExistOf<true>(s); }
void ElementExistByTypeScan(benchmark::State& s) { ElementExistOf<false>(s); }
// Without a unit this one reports in nanoseconds, the library's default, while the scan below
// reports in milliseconds.
BENCHMARK(ElementExistByFilter)->Arg(10000);
BENCHMARK(ElementExistByTypeScan)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
