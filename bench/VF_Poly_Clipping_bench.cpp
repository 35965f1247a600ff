// Union and difference of two outlines by the framework's clipping beside GEOS
// on the same input, in the same run: smooth outlines that cross in few points
// (plain, with holes, at survey coordinates) at 1,000 to 100,000 vertices, and
// spiky ones where a horizontal line meets most edges.
#include <geos_c.h>

#include <cmath>
#include <memory>

#include "SideBySide.hpp"
#include "tests/framework/geometry/ClippingOutlines.hpp"

using namespace ClippingOutlines;

namespace {

// Holds the two outlines twice, as framework polygons and as GEOS geometries, both built from the
// same Pair so that the two libraries clip identical coordinates. It owns the raw GEOS handles and
// must therefore stay a single instance, used by reference.
struct Input {
    VF_HPoly a, b;
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* ga = nullptr;
    GEOSGeometry* gb = nullptr;

    Input(Shape shape, int n, bool survey)
    {
        const Pair pair = MakePair(shape, n, survey);
        a = Polygon(pair.a);
        b = Polygon(pair.b);
        ga = Geos(pair.a);
        gb = Geos(pair.b);
    }
    // The geometries belong to the context h, so they are destroyed while it still exists;
    // finishing the context comes last.
    ~Input()
    {
        GEOSGeom_destroy_r(h, ga);
        GEOSGeom_destroy_r(h, gb);
        GEOS_finish_r(h);
    }
    // GEOS accepts a linear ring only when its last point repeats the first, hence size + 1 points
    // and the index taken modulo the size: for 4 points, i = 4 reads point 0 again. The ring must
    // not be empty. The returned ring takes over the coordinate sequence, so seq is not freed
    // here.
    GEOSGeometry* GeosRing(const Ring& pts) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size() + 1), 2);
        for (std::size_t i = 0; i <= pts.size(); ++i) {
            GEOSCoordSeq_setX_r(h, seq, static_cast<unsigned>(i), pts[i % pts.size()].x);
            GEOSCoordSeq_setY_r(h, seq, static_cast<unsigned>(i), pts[i % pts.size()].y);
        }
        return GEOSGeom_createLinearRing_r(h, seq);
    }
    // Ring 0 is the outer boundary and the others are holes, so rings needs at least one entry.
    // The polygon takes over the ring geometries but not the array of pointers, which is why holes
    // can be a local vector.
    GEOSGeometry* Geos(const std::vector<Ring>& rings) const
    {
        std::vector<GEOSGeometry*> holes;
        for (std::size_t i = 1; i < rings.size(); ++i)
            holes.push_back(GeosRing(rings[i]));
        return GEOSGeom_createPolygon_r(h, GeosRing(rings[0]), holes.data(), static_cast<unsigned>(holes.size()));
    }
};

// Contour 0 of each polygon counts as positive and the later ones as holes. The absolute value
// removes the sign that comes from the direction of a contour: an outer area of -100 with a hole
// of 4 gives 96.
double Area(const VF_List<VF_HPoly>& list)
{
    double a = 0;
    for (long i = 0; i < list.GetCount(); ++i)
        for (long c = 0; c < list[i].GetCount(); ++c)
            a += (c == 0 ? 1 : -1) * std::fabs(list[i][c].Area());
    return a;
}

void Clip(benchmark::State& state, Shape shape, VF_Poly_Clipping op, bool survey = false)
{
    const Input in(shape, static_cast<int>(state.range(0)), survey);
    // Any operation other than union runs as a difference on the GEOS side, so a further operation
    // needs its own case here.
    const bool unite = op == VF_Poly_Clipping_Union;
    auto geos = [&] {
        // The deleter needs the context as well as the geometry, so it refers to in, which must
        // outlive every result.
        auto destroy = [&in](GEOSGeometry* g) { GEOSGeom_destroy_r(in.h, g); };
        return std::unique_ptr<GEOSGeometry, decltype(destroy)>(
            unite ? GEOSUnion_r(in.h, in.ga, in.gb) : GEOSDifference_r(in.h, in.ga, in.gb), destroy);
    };
    SideBySide::Compare(
        state, "geos",
        [&] {
            auto out = std::make_unique<VF_List<VF_HPoly>>();
            in.a.Clipping(op, in.b, *out);
            return out;
        },
        geos, false);
    // The same result: areas agree (the tests check this and the memberships).
    VF_List<VF_HPoly> out;
    in.a.Clipping(op, in.b, out);
    double geosArea = 0;
    // The temporary result of geos() lives until the end of this statement, long enough for its
    // area to be read.
    GEOSArea_r(in.h, geos().get(), &geosArea);
    // Relative to the GEOS area, so the input must leave a result that is not empty. Areas of 1001
    // and 1000 give 0.001.
    state.counters["area_rel_diff"] = std::fabs(Area(out) - geosArea) / geosArea;
}

void BM_SmoothUnion(benchmark::State& s) { Clip(s, Shape::kSmooth, VF_Poly_Clipping_Union); }
void BM_SmoothDifference(benchmark::State& s) { Clip(s, Shape::kSmooth, VF_Poly_Clipping_Difference); }
void BM_SmoothWithHolesDifference(benchmark::State& s) { Clip(s, Shape::kSmoothWithHoles, VF_Poly_Clipping_Difference); }
void BM_SmoothSurveyUnion(benchmark::State& s) { Clip(s, Shape::kSmooth, VF_Poly_Clipping_Union, true); }
void BM_SmoothWithHolesSurveyDifference(benchmark::State& s)
{
    Clip(s, Shape::kSmoothWithHoles, VF_Poly_Clipping_Difference, true);
}
void BM_SpikyUnion(benchmark::State& s) { Clip(s, Shape::kSpiky, VF_Poly_Clipping_Union); }
void BM_SpikyDifference(benchmark::State& s) { Clip(s, Shape::kSpiky, VF_Poly_Clipping_Difference); }

}  // namespace

BENCHMARK(BM_SmoothUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SmoothDifference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SmoothWithHolesDifference)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SmoothSurveyUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SmoothWithHolesSurveyDifference)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SpikyUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SpikyDifference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
