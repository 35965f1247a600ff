// One point of a terrain raised with the mesh tool and the Update pressed, and the Update button on
// a terrain with no object to change, each beside the
// terrain command that builds the same terrain from scratch (up to the
// host's body of its mesh), in the same run: processor time of each side
// (the machine may be shared). And the slope map's storage of a terrain's
// faces (read from the host's body, their slopes, and the parameters the
// map's part keeps them in) beside the terrain command on the same survey:
// a ratio that stays level from n to 10n points grows as the terrain does.
// Inputs: the
// real rows of examples/data/topo0.txt tiled side by side (every other tile
// mirrored, as scripts/large_survey.py lays them out) and a square lattice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "HostBody.hpp"
#include "SiteRecords.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/library/Library.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/ApiElements.hpp"
#include "TiledSurvey.hpp"
#include "standins/TerrainStandIns.hpp"

namespace {

using BenchSurvey::RealTiled;
using BenchSurvey::Survey;

// A square lattice of about n points, 1 m apart, on a gentle wave.
Survey Lattice(std::size_t n)
{
    Survey s;
    const auto g = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (std::size_t i = 0; i < g; ++i)
        for (std::size_t k = 0; k < g; ++k) {
            const double x = 1 + static_cast<double>(i), y = 1 + static_cast<double>(k);
            s.points.push_back({x, y, 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70)});
        }
    s.width = s.depth = static_cast<double>(g) + 1;
    return s;
}

// The project's terrains and contour objects deleted, untimed.
void Clear()
{
    VF_List<API_Element> all;
    GS::Array<API_Guid> doomed;
    for (auto [kind, type] : {std::pair{EntTerrain, API_ElemType_Mesh}, std::pair{EntContourLine, API_ElemType_Object}}) {
        all.Reset();
        gMain.GetEntities(kind, type, false, all);
        for (long i = 0; i < all.GetCount(); ++i)
            doomed.Push(all[i].header.guid);
    }
    if (doomed.GetSize() > 0)
        ACAPI_CallUndoableCommand("clean", [&] { return ACAPI_Element_Delete(doomed); });
}

// The project's one terrain's level points standing at `at` in plan (to a
// micrometre): how many, and the height of the first; -1 when there is not
// exactly one terrain or its points cannot be read.
long LevelPointsAt(const API_Coord& at, double& z)
{
    VF_List<API_Element> meshes;
    gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
    if (meshes.GetCount() != 1)
        return -1;
    API_ElementMemo memo{};
    if (ACAPI_Element_GetMemo(meshes[0].header.guid, &memo, APIMemoMask_MeshLevel) != NoError)
        return -1;
    long found = -1;
    if (memo.meshLevelCoords != nullptr) {
        found = 0;
        const auto n = static_cast<std::size_t>(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.meshLevelCoords))) /
                       sizeof(API_MeshLevelCoord);
        for (std::size_t i = 0; i < n; ++i) {
            const API_Coord3D& c = (*memo.meshLevelCoords)[i].c;
            if (std::fabs(c.x - at.x) < 1e-6 && std::fabs(c.y - at.y) < 1e-6 && found++ == 0)
                z = c.z;
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return found;
}

enum class Kind { Real, Lattice };

// The survey's points tagged in a fresh host with the add-on's state reset,
// and an outline around them standing on survey points: one at each corner,
// at the survey's mean height.
class Surveyed {
public:
    explicit Surveyed(Survey s) : survey(std::move(s))
    {
        if (survey.points.empty())
            return;
        double mean = 0;
        for (const API_Coord3D& p : survey.points)
            mean += p.z / static_cast<double>(survey.points.size());
        const std::vector<API_Coord> corners = {{0, 0}, {0, survey.depth}, {survey.width, survey.depth}, {survey.width, 0}};
        for (const API_Coord& c : corners)
            survey.points.push_back({c.x, c.y, mean});
        Model3D::ClearCache();
        HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources");
        HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library");
        RegisterTerrainStandIns();
        gVF_Language = 1;
        gShowForceDlg = false;
        gMain.InitDefaults();
        for (const API_Coord3D& p : survey.points) {
            points.push_back(host.AddHotspot(p.x, p.y));
            host.SetUserData(points.back(), Record(EntPoint, p.z));
        }
        std::vector<API_Coord> ring = corners;
        ring.push_back(corners.front());
        hatch = host.AddPolygonElement(API_ElemType_Hatch, ring);
        host.SetUserData(hatch, Record(EntOutline, 0));
    }
    // The terrain command on the outline, after the terrains of an earlier
    // run are gone (untimed), up to the host's body of its mesh: its
    // processor time in `ms`, the terrain and its body's face count.
    CodeErrs TimedTerrain(API_Element& mesh, std::int32_t& faces, double& ms)
    {
        Clear();
        host.EndAction();
        API_Element outline{};
        outline.header.guid = hatch;
        ACAPI_Element_Get(&outline);
        HostScript::ExpectDialog(32547, {HostScript::Act::Click(1)});
        HostScript::ExpectAlert(1);
        const double t0 = ThreadCpuMs();
        TerrainCls terrain;
        CodeErrs built = terrain.CreateFromOutline(outline);
        faces = 0;
        VF_List<API_Element> meshes;
        gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
        if (meshes.GetCount() == 1) {
            mesh = meshes[0];
            faces = HostBodyPolygons(mesh.header);
        }
        if (built == kErrNone && faces == 0)
            built = kErrOperation;
        ms = ThreadCpuMs() - t0;
        host.EndAction();
        return built;
    }

    SimHost host;
    Survey survey;
    std::vector<API_Guid> points;
    API_Guid hatch = APINULLGuid;
};

Survey Of(Kind kind, std::size_t n) { return kind == Kind::Real ? RealTiled(n) : Lattice(n); }

void BM_UpdateNothingToChange(benchmark::State& state, Kind kind)
{
    Surveyed site(Of(kind, static_cast<std::size_t>(state.range(0))));
    if (site.survey.points.empty()) {
        state.SkipWithError("the survey file cannot be read");
        return;
    }
    SimHost& host = site.host;
    double terrainMs = 0, updateMs = 0;
    std::int32_t faces = 0;
    int runs = 0;
    std::string failed;
    for (auto _ : state) {
        API_Element mesh{};
        double terrainTime = 0;
        const CodeErrs built = site.TimedTerrain(mesh, faces, terrainTime);
        if (built != kErrNone && failed.empty())
            failed = "the terrain command failed with code " + std::to_string(built);
        double t0 = ThreadCpuMs();
        gMain.Update();
        const double updated = ThreadCpuMs() - t0;
        host.EndAction();
        if (gCodeErr != kErrNone && failed.empty())
            failed = "the update failed with code " + std::to_string(gCodeErr);
        state.SetIterationTime(updated / 1e3);
        terrainMs += terrainTime;
        updateMs += updated;
        ++runs;
    }
    Clear();
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    state.counters["points"] = static_cast<double>(site.survey.points.size());
    state.counters["faces"] = faces;
    state.counters["ours_cpu_ms"] = updateMs / runs;
    state.counters["terrain_cpu_ms"] = terrainMs / runs;
    state.counters["ratio_vs_terrain"] = terrainMs > 0 ? updateMs / terrainMs : 0;
}

// One point of the terrain (tiled real rows or a lattice), where a survey
// point in its middle stands, raised 0.5 m with the host's mesh tool, the
// objects on the terrain following it, and the Update pressed: processor
// time of the edit and the Update together, beside the terrain command that
// builds the same terrain from scratch, in the same run (goal: at most 2x).
// A survey point dragged instead would leave the surface as it was: the
// terrain is built from its points only by the terrain command, so the time
// would be that of an update with nothing to change. The edit is checked to
// have raised the surface, untimed; a run where it did not fails.
void BM_MovePointThenUpdate(benchmark::State& state, Kind kind)
{
    Surveyed site(Of(kind, static_cast<std::size_t>(state.range(0))));
    if (site.survey.points.empty()) {
        state.SkipWithError("the survey file cannot be read");
        return;
    }
    SimHost& host = site.host;
    // A point of the middle of the survey, well inside the terrain.
    const std::size_t middle = site.points.size() / 2;
    const API_Coord at{site.survey.points[middle].x, site.survey.points[middle].y};
    constexpr double dz = 0.5;

    double terrainMs = 0, moveMs = 0;
    int runs = 0;
    std::string failed;
    for (auto _ : state) {
        API_Element mesh{};
        std::int32_t faces = 0;
        double terrainTime = 0;
        const CodeErrs built = site.TimedTerrain(mesh, faces, terrainTime);
        if (built != kErrNone && failed.empty())
            failed = "the terrain command failed with code " + std::to_string(built);
        double before = 0, after = 0;
        const long there = LevelPointsAt(at, before);
        double t0 = ThreadCpuMs();
        host.UserSelect({mesh.header.guid});
        const GSErrCode raised = host.UserRaiseMeshPoint(at, dz);
        host.UserDeselectAll();
        host.EndAction();
        gMain.Update();
        const double movedTime = ThreadCpuMs() - t0;
        host.EndAction();
        if (raised != NoError && failed.empty())
            failed = "the terrain's point was not raised: host error " + std::to_string(raised);
        if (gCodeErr != kErrNone && failed.empty())
            failed = "the update failed with code " + std::to_string(gCodeErr);
        if ((there != 1 || LevelPointsAt(at, after) != 1 || std::fabs(after - before - dz) > 1e-9) && failed.empty())
            failed = "the edit left the terrain's surface as it was";
        state.SetIterationTime(movedTime / 1e3);
        terrainMs += terrainTime;
        moveMs += movedTime;
        ++runs;
    }
    Clear();
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    state.counters["points"] = static_cast<double>(site.survey.points.size());
    state.counters["ours_cpu_ms"] = moveMs / runs;
    state.counters["terrain_cpu_ms"] = terrainMs / runs;
    state.counters["ratio_vs_terrain"] = terrainMs > 0 ? moveMs / terrainMs : 0;
    state.counters["goal_ratio"] = 2;
}

BENCHMARK_CAPTURE(BM_MovePointThenUpdate, real_rows, Kind::Real)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_MovePointThenUpdate, lattice, Kind::Lattice)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// The slope map's storage of the terrain's faces, as the map writes it when
// it is made and whenever its terrain changes: the faces read from the
// host's body (the skirt left out), their slopes, and the three lists of
// the map's part. Beside it, the terrain command on the same survey (up to
// the host's body of its mesh). The counters say how many faces the map
// holds and how many rows its polygon list has: the largest face's points,
// closed, which for a terrain's triangles stays 4 at any size.
void BM_SlopeMapStorage(benchmark::State& state, Kind kind)
{
    Surveyed site(Of(kind, static_cast<std::size_t>(state.range(0))));
    if (site.survey.points.empty()) {
        state.SkipWithError("the survey file cannot be read");
        return;
    }
    long part = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_SLOPE_RANGE", VF_String::EncASCII), part, true, VF_String(),
                                     API_LibTypeObject)) {
        state.SkipWithError("the slope map's part is not in the library");
        return;
    }
    API_ElementMemo memo{};
    if (!VF_LibPart::Params(part, &memo.params, nullptr, nullptr, nullptr) || memo.params == nullptr) {
        state.SkipWithError("the slope map's part has no parameters");
        return;
    }
    double terrainMs = 0, oursMs = 0;
    std::int32_t bodyFaces = 0;
    long stored = 0, rows = 0;
    int runs = 0;
    std::string failed;
    for (auto _ : state) {
        API_Element mesh{};
        double terrainTime = 0;
        const CodeErrs built = site.TimedTerrain(mesh, bodyFaces, terrainTime);
        if (built != kErrNone) {
            failed = "the terrain command failed with code " + std::to_string(built);
            state.SkipWithError(failed.c_str());
            break;
        }
        const double t0 = ThreadCpuMs();
        Mesh faces;
        bool ok = faces.GetPgons(mesh);
        faces.ComputePgonsAngle();
        SlopeRangeLP lp(memo.params);
        VF_List<long> indices = faces.pgonsCount;
        ok = ok && lp.XYZmask(faces.pgons) && lp.indici(indices) && lp.slopes(faces.pgonsAngle);
        memo.params = lp.params.GetHandle();
        lp.params.SetHandle(nullptr);
        const double ours = ThreadCpuMs() - t0;
        if (!ok) {
            failed = "the slope map's lists could not be written";
            state.SkipWithError(failed.c_str());
            break;
        }
        stored = faces.pgons.GetCount();
        rows = 0;
        for (long i = 0; i < faces.pgonsCount.GetCount(); ++i)
            rows = std::max(rows, faces.pgonsCount[i]);
        state.SetIterationTime(ours / 1e3);
        terrainMs += terrainTime;
        oursMs += ours;
        ++runs;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    Clear();
    if (!failed.empty())
        return;
    state.counters["points"] = static_cast<double>(site.survey.points.size());
    state.counters["faces"] = static_cast<double>(stored);
    state.counters["body_faces"] = bodyFaces;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ours_cpu_ms"] = oursMs / runs;
    state.counters["terrain_cpu_ms"] = terrainMs / runs;
    state.counters["ratio_vs_terrain"] = terrainMs > 0 ? oursMs / terrainMs : 0;
    state.counters["per_face_us"] = stored > 0 ? oursMs / runs * 1e3 / static_cast<double>(stored) : 0;
}

#define UPDATE_KIND(name, kind)                                                                        \
    BENCHMARK_CAPTURE(BM_UpdateNothingToChange, name, kind)                                            \
        ->Arg(100000)->Arg(1000000)                                                                    \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
UPDATE_KIND(real_rows_tiled, Kind::Real);
UPDATE_KIND(lattice, Kind::Lattice);

#define SLOPE_MAP_KIND(name, kind)                                                                     \
    BENCHMARK_CAPTURE(BM_SlopeMapStorage, name, kind)                                                  \
        ->Arg(10000)->Arg(100000)                                                                      \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
SLOPE_MAP_KIND(real_rows_tiled, Kind::Real);
SLOPE_MAP_KIND(lattice, Kind::Lattice);

}  // namespace
