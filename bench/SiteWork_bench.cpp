// The Update button on a terrain with no object to change, beside the
// terrain command that builds the same terrain from scratch (up to the
// host's body of its mesh), in the same run: processor time of each side
// (the machine may be shared). Inputs: the
// real rows of examples/data/topo0.txt tiled side by side (every other tile
// mirrored, as scripts/large_survey.py lays them out) and a square lattice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "HostBody.hpp"
#include "SiteRecords.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/Resources.hpp"
#include "host/library/Library.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "standins/TerrainStandIns.hpp"

namespace {

struct Survey {
    std::vector<API_Coord3D> points;
    double width = 0, depth = 0;
};

// The survey's rows tiled on a square of tiles until there are n points,
// every other tile mirrored across its neighbour's edge, 1 m between tiles.
Survey RealTiled(std::size_t n)
{
    Survey s;
    std::vector<API_Coord3D> rows;
    if (std::FILE* f = std::fopen(LANTOVA_SOURCE_DIR "/examples/data/topo0.txt", "rb")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            long number = 0;
            double x = 0, y = 0, z = 0;
            if (std::sscanf(line, "%ld,%lf,%lf,%lf", &number, &x, &y, &z) == 4)
                rows.push_back({x, y, z});
        }
        std::fclose(f);
    }
    if (rows.empty())
        return s;
    double x0 = rows[0].x, x1 = x0, y0 = rows[0].y, y1 = y0;
    for (const API_Coord3D& r : rows) {
        x0 = std::min(x0, r.x), x1 = std::max(x1, r.x);
        y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
    }
    const std::size_t tiles = (n + rows.size() - 1) / rows.size();
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    const double w = x1 - x0 + 1, d = y1 - y0 + 1;
    for (std::size_t t = 0; t < tiles && s.points.size() < n; ++t) {
        const std::size_t i = t % side, j = t / side;
        for (const API_Coord3D& r : rows) {
            if (s.points.size() == n)
                break;
            const double u = i % 2 == 0 ? r.x - x0 : x1 - r.x, v = j % 2 == 0 ? r.y - y0 : y1 - r.y;
            s.points.push_back({5 + static_cast<double>(i) * w + u, 5 + static_cast<double>(j) * d + v, r.z});
        }
    }
    s.width = static_cast<double>(std::min(tiles, side)) * w + 10;
    s.depth = std::ceil(static_cast<double>(tiles) / static_cast<double>(side)) * d + 10;
    return s;
}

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

enum class Kind { Real, Lattice };

void BM_UpdateNothingToChange(benchmark::State& state, Kind kind)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Survey survey = kind == Kind::Real ? RealTiled(n) : Lattice(n);
    if (survey.points.empty()) {
        state.SkipWithError("the survey file cannot be read");
        return;
    }
    // The outline stands on survey points: one at each corner, at the
    // survey's mean height.
    double mean = 0;
    for (const API_Coord3D& p : survey.points)
        mean += p.z / static_cast<double>(survey.points.size());
    const std::vector<API_Coord> corners = {{0, 0}, {0, survey.depth}, {survey.width, survey.depth}, {survey.width, 0}};
    for (const API_Coord& c : corners)
        survey.points.push_back({c.x, c.y, mean});
    SimHost host;
    Model3D::ClearCache();
    HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources");
    HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library");
    RegisterTerrainStandIns();
    gVF_Language = 1;
    gShowForceDlg = false;
    gMain.InitDefaults();
    for (const API_Coord3D& p : survey.points)
        host.SetUserData(host.AddHotspot(p.x, p.y), Record(EntPoint, p.z));
    std::vector<API_Coord> ring = corners;
    ring.push_back(corners.front());
    const API_Guid hatch = host.AddPolygonElement(API_ElemType_Hatch, ring);
    host.SetUserData(hatch, Record(EntOutline, 0));

    double terrainMs = 0, updateMs = 0;
    std::int32_t faces = 0;
    int runs = 0;
    std::string failed;
    for (auto _ : state) {
        Clear();
        host.EndAction();
        API_Element outline{};
        outline.header.guid = hatch;
        ACAPI_Element_Get(&outline);
        HostScript::ExpectDialog(32547, {HostScript::Act::Click(1)});
        HostScript::ExpectAlert(1);
        double t0 = ThreadCpuMs();
        TerrainCls terrain;
        const CodeErrs built = terrain.CreateFromOutline(outline);
        if (built != kErrNone && failed.empty())
            failed = "the terrain command failed with code " + std::to_string(built);
        // The command's terrain as the user sees it: with the host's body
        // of its mesh, which the update would otherwise build.
        VF_List<API_Element> meshes;
        gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
        faces = meshes.GetCount() == 1 ? HostBodyPolygons(meshes[0].header) : 0;
        const double terrainTime = ThreadCpuMs() - t0;
        host.EndAction();
        t0 = ThreadCpuMs();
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
    state.counters["points"] = static_cast<double>(survey.points.size());
    state.counters["faces"] = faces;
    state.counters["ours_cpu_ms"] = updateMs / runs;
    state.counters["terrain_cpu_ms"] = terrainMs / runs;
    state.counters["ratio_vs_terrain"] = terrainMs > 0 ? updateMs / terrainMs : 0;
}

#define UPDATE_KIND(name, kind)                                                                        \
    BENCHMARK_CAPTURE(BM_UpdateNothingToChange, name, kind)                                            \
        ->Arg(100000)->Arg(1000000)                                                                    \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
UPDATE_KIND(real_rows_tiled, Kind::Real);
UPDATE_KIND(lattice, Kind::Lattice);

}  // namespace
