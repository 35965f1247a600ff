// The plane-geometry shapes every band object goes through, at n and 10n, so
// that their growth shows: the self-intersection test of a band's outline (a
// band 6 m wide along a gentle wave, n nodes per edge) beside GEOS's
// simplicity test of the same ring, and the body of a band part (its cut
// slopes and level face) along the same wave. The slope map's storage is
// measured on real terrains, in the site-work benchmark.
#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "SideBySide.hpp"
#include "addon/2_sites/base/BandBody.hpp"
#include "framework/geometry/VF_Poly.hpp"

namespace {

std::vector<API_Coord> WaveBand(int nodes)
{
    std::vector<API_Coord> left, right;
    const double length = 0.125 * nodes, k = 2 * std::numbers::pi / 250.0;
    for (int i = 0; i < nodes; ++i) {
        const double x = length * i / (nodes - 1), y = 10 * std::sin(k * x), dy = 10 * k * std::cos(k * x);
        const double l = std::hypot(1.0, dy), nx = -dy / l, ny = 1 / l;
        left.push_back({x + 3 * nx, y + 3 * ny});
        right.push_back({x - 3 * nx, y - 3 * ny});
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

// Time per node beside the total, so that growth beyond linear shows as a
// per-node time that rises from n to 10n.
void PerNode(benchmark::State& state, std::size_t nodes)
{
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BandBodyCut(benchmark::State& state)
{
    const std::vector<API_Coord> ring = WaveBand(static_cast<int>(state.range(0)));
    const std::size_t n = ring.size() / 2;
    std::vector<API_Coord3D> left, right;
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord &l = ring[i], &r = ring[ring.size() - 1 - i];
        left.push_back({l.x, l.y, 0.5 * std::sin(0.05 * l.x)});
        right.push_back({r.x, r.y, 0.5 * std::sin(0.05 * r.x)});
    }
    BandShape shape;
    shape.role = BandRole::Cut;
    shape.outerLevel = 3.0;  // slopes reaching 2.5 to 3.5 m
    BandBody body;
    for (auto _ : state) {
        if (!MakeBandBody(left, right, shape, body))
            state.SkipWithError("no body for a band along a gentle wave");
        benchmark::DoNotOptimize(body.faces.data());
    }
    PerNode(state, 2 * n);
}

void BM_BandSelfIntersect(benchmark::State& state)
{
    VF_List<API_Coord> list;
    for (const API_Coord& p : WaveBand(static_cast<int>(state.range(0))))
        list.AddData(p, -1);
    VF_Poly poly;
    poly.Set(list, true);
    for (auto _ : state)
        if (poly.SelfIntersect())
            state.SkipWithError("a valid band judged self-intersecting");
    PerNode(state, static_cast<std::size_t>(list.GetCount()));
}

void BM_BandGeosIsSimple(benchmark::State& state)
{
    const std::vector<API_Coord> ring = WaveBand(static_cast<int>(state.range(0)));
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        const API_Coord& p = ring[i % ring.size()];
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    for (auto _ : state)
        if (GEOSisSimple_r(h, line) != 1)
            state.SkipWithError("GEOS finds the band not simple");
    GEOSGeom_destroy_r(h, line);
    GEOS_finish_r(h);
}

}  // namespace

BENCHMARK(BM_BandBodyCut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandSelfIntersect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandGeosIsSimple)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
