// A band levelled across: every node of its far edge takes the height of the
// reference edge where it projects, by the add-on's own projection beside
// GEOS's (project onto the line, interpolate the point there, its height
// along the segment it lies on) on the same edges, in the same run: wavy
// edges of 100 to 10,000 nodes, as long roads and sidewalks have.
#include <geos_c.h>

#include <cmath>

#include "SideBySide.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"

namespace {

struct Input {
    VF_List<VF_Coord3DLong> reference, other;
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* line = nullptr;
    std::vector<double> heights;  // the reference's heights, node by node

    explicit Input(int n)
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
        for (int i = 0; i < n; ++i) {
            const double x = i * 2.0, y = 5.0 * std::sin(i * 0.05), z = 100.0 + 0.3 * std::cos(i * 0.07);
            reference.AddData(VF_Coord3DLong{{x, y, z}, 0}, -1);
            other.AddData(VF_Coord3DLong{{x + 0.7, y + 2.0, 0.0}, 0}, -1);
            GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), x, y);
            heights.push_back(z);
        }
        line = GEOSGeom_createLineString_r(h, seq);
    }
    ~Input()
    {
        GEOSGeom_destroy_r(h, line);
        GEOS_finish_r(h);
    }
};

void LevelAcross(benchmark::State& state)
{
    Input in(static_cast<int>(state.range(0)));
    SideBySide::Compare(
        state, "geos",
        [&] {
            VF_List<VF_Coord3DLong> out = in.other;
            Linear::LevelAcross(in.reference, out);
            return out.GetCount();
        },
        [&] {
            // Where each node projects, then the height there: GEOS gives the
            // distance along the line, the segment it falls on gives the height.
            std::vector<double> z;
            for (long k = 0; k < in.other.GetCount(); ++k) {
                GEOSGeometry* p = GEOSGeom_createPointFromXY_r(in.h, in.other[k].c.x, in.other[k].c.y);
                const double along = GEOSProject_r(in.h, in.line, p);
                GEOSGeom_destroy_r(in.h, p);
                double run = 0.0;
                double height = in.heights.back();
                for (long i = 0; i + 1 < in.reference.GetCount(); ++i) {
                    const API_Coord3D a = in.reference[i].c, b = in.reference[i + 1].c;
                    const double l = std::hypot(b.x - a.x, b.y - a.y);
                    if (run + l >= along) {
                        const double t = l > 0.0 ? (along - run) / l : 0.0;
                        height = a.z + t * (b.z - a.z);
                        break;
                    }
                    run += l;
                }
                z.push_back(height);
            }
            return z.size();
        },
        false);
}

}  // namespace

BENCHMARK(LevelAcross)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
