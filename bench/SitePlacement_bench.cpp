// Site objects placed on a terrain of about 100,000 survey points, each
// through its command as the user gives it (drawn element, dialog, palette
// button), and the volume calculation of the terrain with n and 2n objects on
// it: processor time of the calling thread (the machine may be shared),
// absolute figures beside the goals (0.2 s a placement, 1 s for ten objects'
// volumes). The terrain: the real rows of examples/data/topo0.txt tiled side
// by side, every other tile mirrored, as scripts/large_survey.py lays them
// out; the objects stand on a tile in the middle, where the real survey is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SiteRecords.hpp"
#include "TiledSurvey.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "addon/4_front/Entry.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/Resources.hpp"
#include "host/library/Library.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/SolidOps.hpp"
#include "host/script/Session.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/CallLog.hpp"

extern "C" void LantovaRegisterStandIns();

namespace {

using BenchSurvey::RealTiled;
using BenchSurvey::Survey;

// The add-on loaded into a fresh host with every site part's stand-in, the
// palettes of the site objects open, and the terrain of the tiled survey.
class Site {
public:
    explicit Site(std::size_t n) : survey_(RealTiled(n))
    {
        HostCalls::ClearLog();
        Model3D::ClearCache();
        HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources");
        HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
        gVF_Language = 1;
        API_EnvirParams envir;
        envir.serverInfo = {};
        envir.serverInfo.serverApplication = 1;
        CheckEnvironment(&envir);
        RegisterInterface();
        Initialize();
        HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library");
        LantovaRegisterStandIns();
        if (survey_.points.empty())
            return;
        double mean = 0;
        for (const API_Coord3D& p : survey_.points)
            mean += p.z / static_cast<double>(survey_.points.size());
        const std::vector<API_Coord> corners = {
            {0, 0}, {0, survey_.depth}, {survey_.width, survey_.depth}, {survey_.width, 0}};
        for (const API_Coord& c : corners)
            survey_.points.push_back({c.x, c.y, mean});
        for (const API_Coord3D& p : survey_.points)
            host_.SetUserData(host_.AddHotspot(p.x, p.y), Record(EntPoint, p.z));
        std::vector<API_Coord> ring = corners;
        ring.push_back(corners.front());
        host_.SetUserData(host_.AddPolygonElement(API_ElemType_Hatch, ring), Record(EntOutline, 0));
        // The palette and the terrain command on the outline.
        const double t0 = ThreadCpuMs();
        made_ = Play("menu 32501 1\npalette 32400 click 2\nselect type 18\n"
                     "dialog 32547\npick 45 1\nclick 1\nend\nalert 1\npalette 32401 click 8\nselect none\n");
        VF_List<API_Element> meshes;
        gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
        made_ = made_ && meshes.GetCount() == 1;
        terrainMs_ = ThreadCpuMs() - t0;
    }
    ~Site() { FreeData(); }

    bool Made() const { return made_; }
    // The processor time of the terrain command that made the terrain.
    double TerrainMs() const { return terrainMs_; }
    std::size_t Points() const { return survey_.points.size(); }

    // A point of the middle tile, from the survey's own coordinates.
    std::string At(double x, double y) const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f %.3f", survey_.originX + x, survey_.originY + y);
        return text;
    }
    // The mean height of the survey points within 40 m of (x, y) of the middle tile.
    double LevelNear(double x, double y) const
    {
        double sum = 0;
        int count = 0;
        for (const API_Coord3D& p : survey_.points)
            if (std::hypot(p.x - survey_.originX - x, p.y - survey_.originY - y) < 40)
                sum += p.z, ++count;
        return count > 0 ? sum / count : 0;
    }

    // Plays a script; false on a script error (written to stderr).
    bool Play(const std::string& script)
    {
        HostSession::Session session(host_, LANTOVA_SOURCE_DIR "/examples");
        std::vector<std::string> errors;
        if (!session.Parse(script, errors)) {
            for (const std::string& e : errors)
                std::fprintf(stderr, "%s\n", e.c_str());
            return false;
        }
        session.Run();
        host_.EndAction();
        HostCalls::ClearLog();
        for (const std::string& e : session.ScriptErrors())
            std::fprintf(stderr, "%s\n", e.c_str());
        return session.ScriptErrors().empty();
    }
    SimHost& Host() { return host_; }

private:
    SimHost host_;
    Survey survey_;
    bool made_ = false;
    double terrainMs_ = 0;
};

enum class Kind { Sidewalk, Road, Ditch, Plateau, Wall };

// The session lines that place one object of a kind with its corner at (x, y)
// of the middle tile (survey coordinates of examples/data/topo0.txt's rows).
// The palette that places a kind: the urban one for a wall, else the earthworks.
std::string PaletteOf(Kind kind) { return kind == Kind::Wall ? "palette 32400 click 4\n" : "palette 32400 click 3\n"; }

// The palette must be open.
std::string Placement(const Site& site, Kind kind, double x, double y)
{
    char level[32];
    switch (kind) {
    case Kind::Sidewalk:  // 12 m, 2 m wide, on the side of the click
        return "user polyline " + site.At(x, y) + " " + site.At(x + 12, y) +
               "\nselect last\ndialog 32552\nreal 9 2\nclick 1\nend\npoint " + site.At(x + 6, y + 2) +
               "\npalette 32402 click 7\nselect none\n";
    case Kind::Road:  // 30 m of axis, 6 m wide
        return "user polyline " + site.At(x, y) + " " + site.At(x + 15, y + 4) + " " + site.At(x + 30, y + 2) +
               "\nselect last\ndialog 32554\nreal 9 6\nchoose 47\nclick 1\nend\npalette 32402 click 4\nselect none\n";
    case Kind::Ditch:  // 20 m, its top 2 m wide (the ditch's own button and dialog, not the curb's)
        return "user polyline " + site.At(x, y) + " " + site.At(x + 20, y) +
               "\nselect last\ndialog 32650\nreal 17 2\nclick 1\nend\npalette 32402 click 8\nselect none\n";
    case Kind::Plateau:  // 30 m by 24 m at the ground's mean level
        std::snprintf(level, sizeof level, "%.2f", site.LevelNear(x + 15, y + 12));
        return "user hatch " + site.At(x, y) + " " + site.At(x + 30, y) + " " + site.At(x + 30, y + 24) + " " +
               site.At(x, y + 24) + "\nselect last\ndialog 32553\nreal 9 " + level +
               "\nclick 1\nend\npalette 32402 click 3\nselect none\n";
    case Kind::Wall:  // a free-standing wall 40 m long, 1.2 m high
        return "user polyline " + site.At(x, y) + " " + site.At(x + 40, y) +
               "\nselect last\ndialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\nselect none\n";
    }
    return {};
}

Entities EntityOf(Kind kind)
{
    switch (kind) {
    case Kind::Sidewalk: return EntSideWalk;
    case Kind::Road: return EntRoad;
    case Kind::Ditch: return EntDitch;
    case Kind::Plateau: return EntDigging;
    case Kind::Wall: return EntWall;
    }
    return EntWall;
}

long Count(Entities kind)
{
    VF_List<API_Element> all;
    gMain.GetEntities(kind, API_ElemType_Object, false, all);
    return all.GetCount();
}

// Where the real survey lies in topo0.txt's coordinates: a block of the
// slope near its middle.
constexpr double kX = 538600, kY = 1455350;

// Plays `script` once an iteration, each placement undone after it, and
// answers the mean processor time of a placement; false (the benchmark
// skipped) when an object of the kind was not placed.
bool TimePlacements(benchmark::State& state, Site& site, const std::string& script, Entities kind, double& mean)
{
    double ms = 0;
    int runs = 0;
    bool placed = true;
    for (auto _ : state) {
        const long before = Count(kind);
        const double t0 = ThreadCpuMs();
        const bool played = site.Play(script);
        const double t = ThreadCpuMs() - t0;
        placed = placed && played && Count(kind) > before;
        state.SetIterationTime(t / 1e3);
        ms += t;
        ++runs;
        site.Host().Undo();
        site.Host().EndAction();
    }
    if (!placed) {
        state.SkipWithError("the object was not placed");
        return false;
    }
    mean = runs > 0 ? ms / runs : 0;
    state.counters["points"] = static_cast<double>(site.Points());
    state.counters["ours_cpu_ms"] = mean;
    return true;
}

void BM_PlaceOnTerrain(benchmark::State& state, Kind kind)
{
    Site site(static_cast<std::size_t>(state.range(0)));
    if (!site.Made()) {
        state.SkipWithError("the terrain was not made");
        return;
    }
    const std::string script = Placement(site, kind, kX, kY);
    site.Play(PaletteOf(kind));
    double mean = 0;
    if (TimePlacements(state, site, script, EntityOf(kind), mean))
        state.counters["goal_ms"] = 200;
}

#define PLACE_KIND(name, kind)                                                                           \
    BENCHMARK_CAPTURE(BM_PlaceOnTerrain, name, kind)                                                     \
        ->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
PLACE_KIND(sidewalk, Kind::Sidewalk);
PLACE_KIND(road, Kind::Road);
PLACE_KIND(ditch, Kind::Ditch);
PLACE_KIND(plateau, Kind::Plateau);
PLACE_KIND(wall, Kind::Wall);

// A basin placed by a click on the middle tile, beside the terrain command
// that made the terrain of the same survey: the basin's builder reads the
// whole terrain's body, as the terrain command builds it. Each benchmark run
// places it on a terrain of n and of 10n points, the least processor time of
// a few placements at each (the first one pays for what is read once), so
// that its growth shows in one run: `growth` = time(10n) / time(n) beside
// `nlogn_growth` = 10 log(10n) / log(n), and `growth_vs_nlogn`, their ratio,
// at or below 1 within n log n. `terrain_growth` is the terrain command's
// growth over the same sizes in the same run.
struct BasinTimes {
    double ms = 0;         // least placement time
    double terrainMs = 0;  // the terrain command that made the terrain
    std::size_t points = 0;
    const char* error = nullptr;
};

BasinTimes PlaceBasins(std::size_t n, int runs)
{
    BasinTimes out;
    Site site(n);
    if (!site.Made()) {
        out.error = "the terrain was not made";
        return out;
    }
    const std::string script = "dialog 32559\nclick 1\nend\npoint " + site.At(kX + 15, kY + 12) +
                               "\npalette 32403 click 4\nselect none\n";
    site.Play("palette 32400 click 4\n");
    out.ms = 1e300;
    for (int r = 0; r < runs; ++r) {
        const long before = Count(EntBasin);
        const double t0 = ThreadCpuMs();
        const bool played = site.Play(script);
        out.ms = std::min(out.ms, ThreadCpuMs() - t0);
        if (!played || Count(EntBasin) <= before) {
            out.error = "the basin was not placed";
            return out;
        }
        site.Host().Undo();
        site.Host().EndAction();
    }
    out.terrainMs = site.TerrainMs();
    out.points = site.Points();
    return out;
}

void BM_PlaceBasin(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    BasinTimes small, large;
    for (auto _ : state) {
        small = PlaceBasins(n, 3);
        large = small.error == nullptr ? PlaceBasins(10 * n, 3) : small;
        if (large.error != nullptr) {
            state.SkipWithError(large.error);
            return;
        }
        state.SetIterationTime((small.ms + large.ms) / 1e3);
    }
    const double a = static_cast<double>(small.points), b = static_cast<double>(large.points);
    const double growth = large.ms / small.ms, nlogn = b * std::log(b) / (a * std::log(a));
    state.counters["points_n"] = a;
    state.counters["points_10n"] = b;
    state.counters["ours_cpu_ms_n"] = small.ms;
    state.counters["ours_cpu_ms_10n"] = large.ms;
    state.counters["terrain_cpu_ms_n"] = small.terrainMs;
    state.counters["terrain_cpu_ms_10n"] = large.terrainMs;
    state.counters["ratio_vs_terrain_10n"] = large.terrainMs > 0 ? large.ms / large.terrainMs : 0;
    state.counters["growth"] = growth;
    state.counters["nlogn_growth"] = nlogn;
    state.counters["growth_vs_nlogn"] = growth / nlogn;
    state.counters["terrain_growth"] = small.terrainMs > 0 ? large.terrainMs / small.terrainMs : 0;
    state.counters["goal_ms"] = 200;
}

BENCHMARK(BM_PlaceBasin)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The volume calculation of the terrain with `objects` earthworks on it
// (plateaus, roads, sidewalks and ditches in turn, 40 m apart on a grid of
// the middle tile): CPU time of the calculation alone, and per link.
void BM_VolumeCalculation(benchmark::State& state)
{
    Site site(static_cast<std::size_t>(state.range(0)));
    if (!site.Made()) {
        state.SkipWithError("the terrain was not made");
        return;
    }
    const auto objects = static_cast<int>(state.range(1));
    const Kind kinds[] = {Kind::Plateau, Kind::Road, Kind::Sidewalk, Kind::Ditch};
    site.Play(PaletteOf(Kind::Plateau));
    for (int k = 0; k < objects; ++k) {
        const double x = kX - 175 + 50.0 * (k % 8), y = kY - 100 + 50.0 * (k / 8);
        if (!site.Play(Placement(site, kinds[k % 4], x, y))) {
            state.SkipWithError("an object was not placed");
            return;
        }
    }
    site.Play("palette 32400 click 5\n");
    VF_List<API_Element> meshes;
    gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
    GS::Array<API_Guid> operators;
    ACAPI_Element_SolidLink_GetOperators(meshes[0].header.guid, &operators);
    double ms = 0;
    int runs = 0;
    bool ok = true;
    const std::size_t patched = Model3D::PatchedOperationCount();
    for (auto _ : state) {
        // Each calculation as the first: nothing kept from the one before.
        Model3D::ForgetPatchStates();
        const double t0 = ThreadCpuMs();
        ok = site.Play("palette 32404 click 1\n") && gCodeErr == kErrNone && ok;
        const double t = ThreadCpuMs() - t0;
        state.SetIterationTime(t / 1e3);
        ms += t;
        ++runs;
    }
    if (!ok) {
        state.SkipWithError("the calculation failed");
        return;
    }
    state.counters["objects"] = objects;
    // Measures worked on the part of the terrain the works reach.
    state.counters["patched"] = static_cast<double>(Model3D::PatchedOperationCount() - patched) / runs;
    state.counters["links"] = static_cast<double>(operators.GetSize());
    state.counters["ours_cpu_ms"] = ms / runs;
    state.counters["ms_per_link"] = operators.GetSize() > 0 ? ms / runs / static_cast<double>(operators.GetSize()) : 0;
    state.counters["goal_ms"] = 1000;
}

BENCHMARK(BM_VolumeCalculation)
    ->Args({100000, 5})->Args({100000, 10})->Args({100000, 20})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
