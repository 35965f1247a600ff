// Union and difference of two jagged outlines of 1,000 and 10,000 vertices,
// by the framework's clipping and, on the same input, by GEOS.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/geometry/VF_HPoly.hpp"

namespace {

std::vector<API_Coord> Outline(int n, double cx, double cy, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(80.0, 100.0);
    std::vector<API_Coord> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n, rad = r(rng);
        pts.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
    }
    return pts;
}

struct Input {
    VF_HPoly a, b;
    GEOSContextHandle_t h = nullptr;
    GEOSGeometry* ga = nullptr;
    GEOSGeometry* gb = nullptr;

    explicit Input(int n)
    {
        const auto pa = Outline(n, 0, 0, 1), pb = Outline(n, 60, 20, 2);
        a = Make(pa);
        b = Make(pb);
        h = GEOS_init_r();
        ga = Geos(pa);
        gb = Geos(pb);
    }
    ~Input()
    {
        GEOSGeom_destroy_r(h, ga);
        GEOSGeom_destroy_r(h, gb);
        GEOS_finish_r(h);
    }
    static VF_HPoly Make(const std::vector<API_Coord>& pts)
    {
        VF_List<API_Coord> list;
        for (const API_Coord& p : pts)
            list.AddData(p, -1);
        VF_HPoly poly;
        poly[0].Set(list, true);
        return poly;
    }
    GEOSGeometry* Geos(const std::vector<API_Coord>& pts) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size() + 1), 2);
        for (std::size_t i = 0; i <= pts.size(); ++i) {
            GEOSCoordSeq_setX_r(h, seq, static_cast<unsigned>(i), pts[i % pts.size()].x);
            GEOSCoordSeq_setY_r(h, seq, static_cast<unsigned>(i), pts[i % pts.size()].y);
        }
        return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    }
};

void Framework(benchmark::State& state, VF_Poly_Clipping op)
{
    const Input in(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VF_List<VF_HPoly> out;
        in.a.Clipping(op, in.b, out);
        benchmark::DoNotOptimize(out.GetCount());
    }
}

void WithGeos(benchmark::State& state, bool unite)
{
    const Input in(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GEOSGeometry* g = unite ? GEOSUnion_r(in.h, in.ga, in.gb) : GEOSDifference_r(in.h, in.ga, in.gb);
        benchmark::DoNotOptimize(g);
        GEOSGeom_destroy_r(in.h, g);
    }
}

void BM_Union_Framework(benchmark::State& s) { Framework(s, VF_Poly_Clipping_Union); }
void BM_Union_Geos(benchmark::State& s) { WithGeos(s, true); }
void BM_Difference_Framework(benchmark::State& s) { Framework(s, VF_Poly_Clipping_Difference); }
void BM_Difference_Geos(benchmark::State& s) { WithGeos(s, false); }

}  // namespace

BENCHMARK(BM_Union_Framework)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Union_Geos)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Difference_Framework)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Difference_Geos)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
