// The terrain of many survey points with break lines, from the terrain
// command's build from the outline through the host's mesh body, beside a
// bare CGAL constrained Delaunay triangulation of the same input (points and
// line vertices in one sorted insertion, then the edges by vertex handles).
// Also the crossing test of the break-line handler, indexed beside the plain
// pairwise rule.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/spatial_sort.h>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <time.h>

#include "HostBody.hpp"
#include "SideBySide.hpp"
#include "SiteRecords.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/answers/Answers.hpp"
#include "host/api/Api3D.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/dg/Hooks.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/ApiElements.hpp"

#include "AllHeap.hpp"

namespace {

// The heap peak of `make` over all allocations, beside SideBySide's count of
// operator new alone.
template <typename Make>
auto AllHeapPeak(double& mib, Make&& make)
{
    const std::size_t base = AllHeap::gHeap.StartPeak();
    auto kept = make();
    mib = static_cast<double>(AllHeap::gHeap.Peak() - base) / (1 << 20);
    return kept;
}

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

struct Site {
    std::vector<API_Coord3D> points;                       // every survey point; the first four the outline's corners
    std::vector<std::vector<std::size_t>> chains;          // break lines through them
    double size = 0;
};

enum class Kind { Uniform, Real, Lattice, Contours, Crossing };

// The four corners of a square of `size`, closing the outline.
void Corners(Site& s)
{
    for (double x : {0.0, s.size})
        for (double y : {0.0, s.size})
            s.points.push_back({x, y, Ground(x, y)});
}

// Random points over the square until there are n.
void Fill(Site& s, std::size_t n, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(0.001, s.size - 0.001);
    while (s.points.size() < n) {
        const double x = u(rng), y = u(rng);
        s.points.push_back({x, y, Ground(x, y)});
    }
}

// Survey points over a square, 80 % of them on break-line chains of four
// (1.5 segment ends per point), each chain in its own cell so none cross.
// With `crossing`, every fourth chain is a long straight line across its
// neighbours' cells instead, crossing several of them.
Site MakeUniform(std::size_t n, bool crossing)
{
    Site s;
    s.size = 1000 * std::sqrt(static_cast<double>(n) / 1e5);
    Corners(s);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> j(-0.05, 0.05), turn(0, 3.141592653589793);
    const std::size_t chains = n * 8 / 10 / 4;
    const auto g = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(chains))));
    const double cell = s.size / static_cast<double>(g);
    for (std::size_t c = 0; c < chains; ++c) {
        const double cx = cell * static_cast<double>(c % g), cy = cell * static_cast<double>(c / g);
        const bool across = crossing && c % 4 == 0;
        const double a = turn(rng), dx = std::cos(a) * cell * 1.2, dy = std::sin(a) * cell * 1.2;
        std::vector<std::size_t> chain;
        for (int k = 0; k < 4; ++k) {
            double x = cx + cell * (0.1 + 0.25 * k), y = cy + cell * (0.5 + j(rng));
            if (across) {  // through the cell's centre, reaching into the cells around
                x = std::clamp(cx + cell / 2 + dx * (k - 1.5), 0.001, s.size - 0.001);
                y = std::clamp(cy + cell / 2 + dy * (k - 1.5), 0.001, s.size - 0.001);
            }
            chain.push_back(s.points.size());
            s.points.push_back({x, y, Ground(x, y) + 0.3});
        }
        s.chains.push_back(chain);
    }
    Fill(s, n, rng);
    return s;
}

// A real survey (1311 points with their break lines) tiled side by side
// until there are n points; no survey file, no site.
Site MakeReal(std::size_t n)
{
    Site s;
    std::vector<API_Coord3D> rows;
    std::vector<long> numbers;
    std::FILE* f = std::fopen(LANTOVA_DATA_DIR "/xyz/bezitopo/topo0.pnezd.csv", "rb");
    if (f == nullptr)
        return s;
    char line[512];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long number = 0;
        double north = 0, east = 0, z = 0;
        if (std::sscanf(line, "%ld,%lf,%lf,%lf", &number, &north, &east, &z) == 4) {
            rows.push_back({east, north, z});
            numbers.push_back(number);
        }
    }
    std::fclose(f);
    std::vector<std::vector<std::size_t>> lines;  // indices into rows
    if ((f = std::fopen(LANTOVA_DATA_DIR "/xyz/bezitopo/topo0.brk", "rb")) != nullptr) {
        while (std::fgets(line, sizeof line, f) != nullptr) {
            std::vector<std::size_t> chain;
            for (char* tok = std::strtok(line, "-\r\n"); tok != nullptr; tok = std::strtok(nullptr, "-\r\n")) {
                const long number = std::strtol(tok, nullptr, 10);
                const auto at = std::find(numbers.begin(), numbers.end(), number);
                if (at != numbers.end())
                    chain.push_back(static_cast<std::size_t>(at - numbers.begin()));
            }
            if (chain.size() >= 2)
                lines.push_back(chain);
        }
        std::fclose(f);
    }
    if (rows.empty())
        return s;
    double x0 = rows[0].x, y0 = rows[0].y, x1 = x0, y1 = y0;
    for (const API_Coord3D& r : rows) {
        x0 = std::min(x0, r.x), x1 = std::max(x1, r.x);
        y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
    }
    const std::size_t tiles = (n + rows.size() - 1) / rows.size();
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    const double pitch = std::max(x1 - x0, y1 - y0) + 1;
    s.size = pitch * static_cast<double>(side) + 1;
    Corners(s);
    for (std::size_t t = 0; t < tiles; ++t) {
        const double ox = 1 - x0 + pitch * static_cast<double>(t % side), oy = 1 - y0 + pitch * static_cast<double>(t / side);
        const std::size_t first = s.points.size();
        for (const API_Coord3D& r : rows)
            s.points.push_back({r.x + ox, r.y + oy, r.z});
        for (const auto& l : lines) {
            std::vector<std::size_t> chain;
            for (std::size_t i : l)
                chain.push_back(first + i);
            s.chains.push_back(chain);
        }
    }
    return s;
}

// Points on a square lattice, four on every circle through a cell: the exact
// in-circle test decides every flip.
Site MakeLattice(std::size_t n)
{
    Site s;
    const auto g = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    s.size = static_cast<double>(g - 1);
    Corners(s);
    for (std::size_t i = 0; i < g; ++i)
        for (std::size_t k = 0; k < g; ++k) {
            const bool corner = (i == 0 || i == g - 1) && (k == 0 || k == g - 1);
            if (!corner) {
                const auto x = static_cast<double>(i), y = static_cast<double>(k);
                s.points.push_back({x, y, Ground(x, y)});
            }
        }
    return s;
}

// Dense contour lines, closed rings round a hill with a vertex every half
// their spacing, as many as make up 80 % of the points; the rest random.
Site MakeContours(std::size_t n)
{
    Site s;
    s.size = 1000 * std::sqrt(static_cast<double>(n) / 1e5);
    Corners(s);
    const double pi = 3.141592653589793, r0 = s.size / 2;
    // 2 pi K^2 vertices on K rings spaced r0 / K with a vertex every half spacing.
    const auto rings = static_cast<std::size_t>(std::sqrt(static_cast<double>(n) * 0.8 / (2 * pi)));
    const double spacing = r0 * 0.98 / static_cast<double>(rings);
    for (std::size_t k = 1; k <= rings; ++k) {
        const double r = spacing * static_cast<double>(k);
        const auto m = static_cast<std::size_t>(std::max(3.0, std::ceil(2 * pi * r / (spacing / 2))));
        std::vector<std::size_t> chain;
        for (std::size_t i = 0; i < m; ++i) {
            const double a = 2 * pi * static_cast<double>(i) / static_cast<double>(m);
            chain.push_back(s.points.size());
            s.points.push_back({r0 + r * std::cos(a), r0 + r * std::sin(a), 100 - static_cast<double>(k)});
        }
        chain.push_back(chain.front());
        s.chains.push_back(chain);
    }
    std::mt19937_64 rng(7);
    Fill(s, n, rng);
    return s;
}

Site MakeSite(std::size_t n, Kind kind = Kind::Uniform)
{
    switch (kind) {
    case Kind::Real: return MakeReal(n);
    case Kind::Lattice: return MakeLattice(n);
    case Kind::Contours: return MakeContours(n);
    case Kind::Crossing: return MakeUniform(n, true);
    case Kind::Uniform: break;
    }
    return MakeUniform(n, false);
}

// The project of the site: tagged hotspots and lines, and the outline hatch.
API_Guid Populate(SimHost& host, const Site& s)
{
    for (const API_Coord3D& p : s.points)
        host.SetUserData(host.AddHotspot(p.x, p.y), Record(EntPoint, p.z));
    const std::vector<char> line = Record(EntConstraint, 0);
    for (const auto& chain : s.chains)
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const API_Coord3D &a = s.points[chain[k]], &b = s.points[chain[k + 1]];
            host.SetUserData(host.AddLine({a.x, a.y}, {b.x, b.y}), line);
        }
    const API_Guid hatch =
        host.AddPolygonElement(API_ElemType_Hatch, {{0, 0}, {0, s.size}, {s.size, s.size}, {s.size, 0}, {0, 0}});
    host.SetUserData(hatch, Record(EntOutline, 0));
    return hatch;
}

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using BareCDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;

std::unique_ptr<BareCDT> Bare(const Site& s)
{
    std::vector<K::Point_2> pts;
    pts.reserve(s.points.size());
    for (const API_Coord3D& p : s.points)
        pts.emplace_back(p.x, p.y);
    std::vector<std::size_t> order(pts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    using Pmap = CGAL::Pointer_property_map<K::Point_2>::type;
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<K, Pmap>(CGAL::make_property_map(pts)));
    auto cdt = std::make_unique<BareCDT>();
    std::vector<BareCDT::Vertex_handle> handle(pts.size());
    BareCDT::Face_handle hint;
    for (std::size_t i : order) {
        handle[i] = cdt->insert(pts[i], hint);
        hint = handle[i]->face();
    }
    // The outline and the break lines.
    const std::size_t corners[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k)
        cdt->insert_constraint(handle[corners[k]], handle[corners[(k + 1) % 4]]);
    for (const auto& chain : s.chains)
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            cdt->insert_constraint(handle[chain[k]], handle[chain[k + 1]]);
    return cdt;
}

// The terrain one measurement built. Both sides are timed for what a user
// waits for, the build: the command up to its mesh and the host's body of it
// on our side, the triangulation on the reference side. Neither side's
// teardown is timed: the mesh is removed (to keep the project for the next
// measurement) and the reference triangulation destroyed after the clock stops.
struct Built {
    GS::Array<API_Guid> meshes;
    ~Built()
    {
        if (meshes.GetSize() > 0)
            ACAPI_CallUndoableCommand("clean", [&] { return ACAPI_Element_Delete(meshes); });
    }
};

void BM_TerrainFromOutline(benchmark::State& state, Kind kind)
{
    const Site site = MakeSite(static_cast<std::size_t>(state.range(0)), kind);
    if (site.points.empty()) {
        state.SkipWithError("the survey file of the real rows cannot be read");
        return;
    }
    SimHost host;
    // Each repetition starts a new project whose mesh gets the GUID and stamp
    // of the last one: the host's cached body of that one must not answer.
    Model3D::ClearCache();
    HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources");
    gVF_Language = 1;
    gMain.terrainData.Default();
    const API_Guid hatchGuid = Populate(host, site);
    std::int32_t triangles = 0;
    // The command's own share of our side (up to the host's mesh element,
    // before its body is built): time and heap peak, for the record only.
    double commandMs = 0, commandMiB = 0, commandAll = 0, oursAll = 0, cgalAll = 0;
    // The command's processor time: on a shared machine the wall time also
    // holds whatever else ran on the core meanwhile.
    double commandCpuMs = 0;
    // The host's body of the mesh on its own (the build the reference is
    // the same kind of work as): time, for the record only.
    double bodyMs = 0;
    SideBySide::Compare(
        state, "cgal",
        [&] { return AllHeapPeak(oursAll, [&] {
            const std::size_t heapBefore = SideBySide::gHeap.Current();
            const std::size_t allBefore = AllHeap::gHeap.Current();
            const double cpu0 = ThreadCpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            auto built = std::make_unique<Built>();
            API_Element hatch{};
            hatch.header.guid = hatchGuid;
            ACAPI_Element_Get(&hatch);
            HostScript::ExpectDialog(32547, {HostScript::Act::Click(1)});
            HostScript::ExpectAlert(1);
            TerrainCls terrain;
            const CodeErrs code = terrain.CreateFromOutline(hatch);
            commandMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            commandCpuMs = ThreadCpuMs() - cpu0;
            commandMiB = static_cast<double>(SideBySide::gHeap.Peak() - heapBefore) / (1 << 20);
            commandAll = static_cast<double>(AllHeap::gHeap.Peak() - allBefore) / (1 << 20);
            VF_List<API_Element> meshes;
            gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes);
            for (long i = 0; i < meshes.GetCount(); ++i)
                built->meshes.Push(meshes[i].header.guid);
            const auto t1 = std::chrono::steady_clock::now();
            triangles = code == kErrNone && meshes.GetCount() == 1 ? HostBodyPolygons(meshes[0].header) : 0;
            bodyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
            return built;
        }); },
        [&] { return AllHeapPeak(cgalAll, [&] { return Bare(site); }); }, true);
    state.counters["faces"] = triangles;
    state.counters["command_ms"] = commandMs;
    state.counters["command_cpu_ms"] = commandCpuMs;
    state.counters["body_ms"] = bodyMs;
    const double cgalMs = state.counters["cgal_ms"];
    state.counters["body_ratio_vs_cgal"] = cgalMs > 0 ? bodyMs / cgalMs : 0;
    state.counters["command_MiB"] = commandMiB;
    // The same peaks with the C allocator's blocks counted too.
    state.counters["command_all_MiB"] = commandAll;
    state.counters["ours_all_MiB"] = oursAll;
    state.counters["cgal_all_MiB"] = cgalAll;
    state.counters["mem_all_ratio_vs_cgal"] = cgalAll > 0 ? oursAll / cgalAll : 0;
    state.counters["points"] = static_cast<double>(site.points.size());
    state.counters["lines"] = static_cast<double>(site.chains.size());
}

#define TERRAIN_KIND(name, kind)                                                                  \
    BENCHMARK_CAPTURE(BM_TerrainFromOutline, name, kind)                                          \
        ->Arg(100000)->Arg(1000000)                                                               \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
TERRAIN_KIND(uniform, Kind::Uniform);
TERRAIN_KIND(real_rows_tiled, Kind::Real);
TERRAIN_KIND(lattice, Kind::Lattice);
TERRAIN_KIND(dense_contours, Kind::Contours);
TERRAIN_KIND(crossing_lines, Kind::Crossing);

std::vector<VF_Segment2D> Lines(std::size_t n)
{
    const Site s = MakeSite(n * 4 / 3 * 10 / 8 + 4);
    std::vector<VF_Segment2D> out;
    for (const auto& chain : s.chains)
        for (std::size_t k = 0; k + 1 < chain.size() && out.size() < n; ++k)
            out.push_back(VF_Segment2D{{s.points[chain[k]].x, s.points[chain[k]].y},
                                       {s.points[chain[k + 1]].x, s.points[chain[k + 1]].y}});
    return out;
}

void BM_BreakLineCrossings(benchmark::State& state)
{
    const std::vector<VF_Segment2D> segs = Lines(static_cast<std::size_t>(state.range(0)));
    SideBySide::Compare(
        state, "plain", [&] { return ConstraintDetail::CrossingLosers(segs, true); },
        [&] { return ConstraintDetail::CrossingLosers(segs, false); }, false);
    state.counters["lines"] = static_cast<double>(segs.size());
}

void BM_BreakLineCrossingsIndexed(benchmark::State& state)
{
    const std::vector<VF_Segment2D> segs = Lines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ConstraintDetail::CrossingLosers(segs, true));
    state.counters["lines"] = static_cast<double>(segs.size());
}

BENCHMARK(BM_BreakLineCrossings)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BreakLineCrossingsIndexed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
