// One move of the cursor over a terrain while the palette's readout shows its
// height (a probe that cuts the terrain with a temporary slab, inside the
// input's undo step), beside the face-based height query on the same point.
#include <cmath>
#include <random>

#include "SideBySide.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/4_front/Coords.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/CallLog.hpp"

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

void BM_ReadoutCursorMove(benchmark::State& state)
{
    SimHost host;
    Model3D::ClearCache();
    const double size = 1000;
    const API_Guid g = host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, 1,
                                              {Ground(0, 0), Ground(size, 0), Ground(size, size), Ground(0, size)});
    HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    for (long i = 0; i < state.range(0); ++i) {
        API_MeshLevelCoord c{};
        const double x = u(rng), y = u(rng);
        c.c = {x, y, Ground(x, y)};
        rec->memo->meshLevelCoords.push_back(c);
        rec->memo->meshLevelEnds.push_back(static_cast<std::int32_t>(i + 1));
    }
    rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
    API_Element terrain = HostModel::ElemOf(*rec);
    ACAPI_CallUndoableCommand(GS::UniString("tag"), [&] {
        UserData ud;
        return ud.LinkEntity(EntTerrain, terrain.header) ? NoError : APIERR_GENERAL;
    });

    // The palette's readout takes the terrain as a point input starts.
    gCToolsPlt.CoordHdl();
    if (!gCToolsPlt.teReady) {
        state.SkipWithError("the readout found no terrain");
        return;
    }
    const API_Coord3D cursor{412.3, 587.9, 0};
    API_RubberLineInfo info{};
    info.actCoord = cursor;
    info.inputKind = 1;
    // Both sides have seen the terrain once (its body built, its faces read).
    double lo = 0, hi = 0;
    {
        Mesh warm;
        VF_List<VF_Coord3DLong> one;
        one.AddData(VF_Coord3DLong{{cursor.x, cursor.y, 0}, 15}, -1);
        warm.HeightsPoly2(terrain, one, lo, hi);
    }
    double probed = 0, faced = 0;
    SideBySide::Compare(
        state, "faces",
        [&] {
            ACAPI_CallUndoableCommand(GS::UniString("readout"), [&] {
                CoordsRubber(&info);
                return NoError;
            });
            HostCalls::ClearLog();
            return 0;
        },
        [&] {
            Mesh m;
            VF_List<VF_Coord3DLong> one;
            one.AddData(VF_Coord3DLong{{cursor.x, cursor.y, 0}, 15}, -1);
            m.HeightsPoly2(terrain, one, lo, hi);
            faced = one[0].c.z;
            HostCalls::ClearLog();
            return faced;
        },
        false);
    ACAPI_CallUndoableCommand(GS::UniString("readout"), [&] {
        API_Coord3D p = cursor;
        gCToolsPlt.TeZCoord(p, probed);
        return NoError;
    });
    state.counters["height_diff"] = std::fabs(probed - faced);
    gCToolsPlt.CoordReset();
}
BENCHMARK(BM_ReadoutCursorMove)
    ->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace
