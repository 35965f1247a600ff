// A road along an axis of 1,000 vertices on a terrain of about 1,000,000
// triangles: made with the road command and updated after the terrain
// changed, each beside the terrain's own height queries for the nodes the
// road measures (both edges, densified), in the same run.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SideBySide.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/linear/Road.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/RoadProfile.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/answers/Answers.hpp"
#include "host/dg/Resources.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/library/Library.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "standins/RoadStandIns.hpp"

namespace {

constexpr double kSize = 2000.0;

// Used for both the outline's corners and the level points, so they lie on one smooth surface.
// Heights stay between 95 and 105; at (0, 0) it gives 100 + 0 + 2 = 102.
double Ground(double x, double y) { return 100 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

// The project both benchmarks work in. The constructor builds the terrain and the axis, MakeRoad
// needs both, and EdgeNodes needs the part MakeRoad returned.
struct Site {
    SimHost host;
    API_Guid terrain = APINULLGuid;
    API_Guid axis = APINULLGuid;

    // n level points give about 2n top triangles.
    explicit Site(long levelPoints)
    {
        // The cache is reached without a host object, so it is emptied before this site builds a
        // terrain of its own.
        Model3D::ClearCache();
        HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources");
        gVF_Language = 1;
        HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library");
        RegisterRoadStandIns();
        gMain.roadData.Default();
        gMain.SetDbl(EntGlobal, 5, 7.0);  // the carriageway's width
        gMain.SetShrt(EntGlobal, 14, 2);  // the polyline is the axis
        // The outline repeats its first point to close, while the heights are given once per
        // distinct corner: five points, four heights.
        terrain = host.AddMesh({{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}, {0, 0}},
                               {Ground(0, 0), Ground(kSize, 0), Ground(kSize, kSize), Ground(0, kSize)}, {}, 5.0);
        HostModel::ElementRec* rec = HostModel::TheProject().Find(terrain);
        std::mt19937_64 rng(7);
        // The margin of 0.001 keeps every level point strictly inside the outline, off its edges.
        // The fixed seed gives both benchmarks the same terrain.
        std::uniform_real_distribution<double> u(0.001, kSize - 0.001);
        for (long i = 0; i < levelPoints; ++i) {
            API_MeshLevelCoord c{};
            const double x = u(rng), y = u(rng);
            c.c = {x, y, Ground(x, y)};
            rec->memo->meshLevelCoords.push_back(c);
            // Each level point is a level line of its own, so the running end index grows by one
            // per point: 1, 2, 3 for the first three.
            rec->memo->meshLevelEnds.push_back(static_cast<std::int32_t>(i + 1));
        }
        // The points were written straight into the project's record and not through an API
        // change, so the element's stamp is renewed by hand.
        rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
        // Read back after the new stamp, so the link below is made with the element's current
        // header.
        API_Element e{};
        e.header.guid = terrain;
        ACAPI_Element_Get(&e);
        ACAPI_CallUndoableCommand(GS::UniString("terrain"), [&] {
            UserData ud;
            ud.terrainGuid = terrain;
            ud.LinkEntity(EntTerrain, e.header);
            return NoError;
        });
        // The axis: 1,000 vertices winding across the terrain.
        std::vector<API_Coord> pts;
        // x runs from 100 to 100 + 999 * 1.8 = 1898.2 and y swings between 960 and 1040, so the
        // axis and the road's width stay well inside the terrain.
        for (int i = 0; i < 1000; ++i) {
            const double x = 100 + i * 1.8;
            pts.push_back({x, kSize / 2 + 40 * std::sin(x / 90)});
        }
        axis = host.AddPolygonElement(API_ElemType_PolyLine, pts);
    }

    // Reads the terrain afresh at each call, so a caller that changed it must call again to get
    // the new level and stamp.
    API_Element Mesh3D()
    {
        API_Element e{};
        e.header.guid = terrain;
        ACAPI_Element_Get(&e);
        return e;
    }

    // The road command on the axis, confirmed as it stands; its result part.
    API_Element MakeRoad()
    {
        // Roads() is given no arguments: the axis reaches it through the selection, which must
        // therefore hold nothing else.
        ACAPI_Element_DeselectAll();
        API_Element pl{};
        pl.header.guid = axis;
        ACAPI_Element_Get(&pl);
        VF_Selection::SelectPriv(pl.header, true);
        // The answer to the dialog has to be queued before the command runs, because the dialog
        // opens inside Roads().
        HostScript::ExpectDialog(32554, {HostScript::Act::Click(1)});
        gMain.Roads();
        host.EndAction();

        // The command hands back no guid, so the objects are searched for the one whose
        // "operatore" parameter reads "result". With several the last found wins; with none the
        // returned guid stays APINULLGuid, which BM_RoadCreate tests.
        GS::Array<API_Guid> guids;
        VF_Elements::GetElemsOfType(guids, API_ElemType_Object, nullptr);
        API_Element result{};
        for (GS::USize i = 0; i < guids.GetSize(); ++i) {
            API_Element p{};
            p.header.guid = guids[i];
            ACAPI_Element_Get(&p);
            API_ElementMemo memo{};
            if (ACAPI_Element_GetMemo(p.header.guid, &memo, APIMemoMask_AddPars) != NoError)
                continue;
            VF_Params params(memo.params);
            VF_String role;
            if (params.GetSetStringParam(role, VF_String("operatore", VF_String::EncASCII), 0) &&
                std::string(role.ToCStr(VF_String::EncUTF8).Get()) == "result")
                result = p;
            ACAPI_DisposeElemMemoHdls(&memo);
        }
        return result;
    }

    // The nodes the road measures: both edges densified as the road does.
    VF_List<VF_Coord3DLong> EdgeNodes(const API_Element& part)
    {
        // If the part's parameters can't be read the list comes back empty, and both benchmarks
        // report that as a road not made.
        VF_List<VF_Coord3DLong> out;
        API_ElementMemo memo{};
        if (ACAPI_Element_GetMemo(part.header.guid, &memo, APIMemoMask_AddPars) != NoError)
            return out;
        RoadLP lp(memo.params);
        VF_List<VF_Coord3DLong> left, right;
        lp.perimetrobaseSX(left, 0);
        lp.perimetrobaseDX(right, 0);
        // The parameter handle goes back to the memo and lp lets go of it, so the dispose call
        // below frees it while lp no longer refers to it.
        memo.params = lp.params.GetHandle();
        lp.params.SetHandle(nullptr);
        ACAPI_DisposeElemMemoHdls(&memo);
        const RoadProfile::Frame frame = RoadProfile::Frame::Of(part);
        for (VF_List<VF_Coord3DLong>* side : {&left, &right}) {
            // The edges are moved from the part's own frame to plan coordinates first, since the
            // terrain is queried at plan positions; the densified points of both sides then join
            // one list, left before right.
            frame.ToPlan(*side);
            VF_List<API_Coord3D> dense;
            RoadProfile::Densify(*side, dense);
            for (long i = 0; i < dense.GetCount(); ++i)
                out.AddData(VF_Coord3DLong{dense[i], 15}, -1);
        }
        return out;
    }
};

// The reference: the terrain's height query for the same nodes.
bool Heights(const API_Element& mesh, const VF_List<VF_Coord3DLong>& nodes)
{
    Mesh m;
    API_Element terrain = mesh;
    // The query gets copies of the terrain and the nodes, so the caller's list stays the same for
    // the next run.
    VF_List<VF_Coord3DLong> copy = nodes;
    double lo = 0, hi = 0;
    const bool ok = m.HeightsPoly2(terrain, copy, lo, hi);
    HostCalls::ClearLog();
    return ok;
}

void BM_RoadCreate(benchmark::State& state)
{
    Site site(state.range(0));
    const API_Element mesh = site.Mesh3D();
    // The first query builds the terrain's body in the host: not part of either side.
    VF_List<VF_Coord3DLong> one;
    one.AddData(VF_Coord3DLong{{kSize / 2, kSize / 2, 0}, 15}, -1);
    Heights(mesh, one);
    VF_List<VF_Coord3DLong> nodes;
    API_Element result{};
    SideBySide::Compare(
        state, "heights",
        [&] {
            result = site.MakeRoad();
            HostCalls::ClearLog();
            return result.header.guid != APINULLGuid;
        },
        [&] {
            // The nodes are known only once a road exists, so they are taken from the first result
            // and kept for later calls. Without a road the list stays empty and the check after
            // the comparison reports it.
            if (nodes.IsEmpty() && result.header.guid != APINULLGuid)
                nodes = site.EdgeNodes(result);
            return Heights(mesh, nodes);
        },
        false);
    state.counters["nodes"] = static_cast<double>(nodes.GetCount());
    if (nodes.IsEmpty())
        state.SkipWithError("the road was not made");
}

void BM_RoadUpdate(benchmark::State& state)
{
    Site site(state.range(0));
    API_Element result = site.MakeRoad();
    // Taken before the terrain is raised: the raise changes only the mesh's level, not the axis.
    const VF_List<VF_Coord3DLong> nodes = site.EdgeNodes(result);
    if (nodes.IsEmpty()) {
        state.SkipWithError("the road was not made");
        return;
    }
    // The terrain raised: the update measures everything again.
    ACAPI_CallUndoableCommand(GS::UniString("raise"), [&] {
        API_Element e = site.Mesh3D();
        API_Element mask{};
        // Only the level is masked, so the change leaves the outline and the level points alone.
        API_ELEM_MASK_SET(mask, mesh, level);
        e.mesh.level += 1.0;
        return ACAPI_Element_Change(&e, &mask, nullptr, 0, true);
    });
    site.host.EndAction();
    // The element is read again after the raise, and one untimed query follows so that neither
    // side pays for the first query on the changed terrain.
    const API_Element mesh = site.Mesh3D();
    Heights(mesh, nodes);
    SideBySide::Compare(
        state, "heights",
        [&] {
            // Each run starts from a new RoadCls and a copy of the part, leaving result as
            // MakeRoad returned it.
            RoadCls road;
            API_Element part = result;
            const CodeErrs code = road.Update(part);
            site.host.EndAction();
            HostCalls::ClearLog();
            return code == kErrNone;
        },
        [&] { return Heights(mesh, nodes); }, false);
    state.counters["nodes"] = static_cast<double>(nodes.GetCount());
}

}  // namespace

// 500,000 points inside a four-cornered outline triangulate to 2 * 500,000 + 2 = 1,000,002
// triangles. A second iteration would run the command in a project that already holds a road.
BENCHMARK(BM_RoadCreate)->Arg(500000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
// The terrain is raised once, before the comparison, so a second iteration would update a road
// already updated to that level.
BENCHMARK(BM_RoadUpdate)->Arg(500000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
