// Mesh bodies of many level points beside a bare constrained Delaunay
// triangulation of the same points (bulk insertion, the outline added by vertex
// handles); the volume of a large terrain after ten cut and fill operators of
// several shapes beside a bare CGAL corefinement of the same bodies, grouped
// as the host groups them. Same input, same run.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/spatial_sort.h>

#include <cmath>
#include <memory>
#include <random>

#include "HostBody.hpp"
#include "SideBySide.hpp"
#include "host/api/Api3D.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/MeshBody.hpp"
#include "host/model3d/SolidOps.hpp"
#include "host/script/SimHost.hpp"

using namespace Model3D;

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

// A terrain's input as the host reads it from a mesh's memo: the level
// points and lines in one array of nodes with the running ends of the lines.
struct TerrainInput {
    std::vector<MeshNode> nodes;
    std::vector<std::int32_t> ends{0};
    MeshInput in;
};

std::unique_ptr<TerrainInput> Terrain(std::size_t points, double size, std::size_t lineEvery = 0)
{
    auto t = std::make_unique<TerrainInput>();
    MeshInput& in = t->in;
    in.baseZ = 100;
    in.skirt = 5;
    in.contours.push_back({{0, 0, Ground(0, 0)}, {size, 0, Ground(size, 0)}, {size, size, Ground(size, size)},
                           {0, size, Ground(0, size)}});
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    t->nodes.reserve(points + (lineEvery > 0 ? 3 * points / lineEvery : 0));
    auto endLine = [&] { t->ends.push_back(static_cast<std::int32_t>(t->nodes.size())); };
    for (std::size_t i = 0; i < points; ++i) {
        const double x = u(rng), y = u(rng);
        t->nodes.push_back({x, y, Ground(x, y)});
        endLine();
    }
    if (lineEvery > 0) {
        // Short parallel break lines, three vertices each, none crossing.
        const std::size_t lines = points / lineEvery;
        const double pitch = size / static_cast<double>(lines + 1);
        for (std::size_t k = 0; k < lines; ++k) {
            const double y = pitch * static_cast<double>(k + 1) + 1e-4, x = u(rng) * 0.9;
            for (int j = 0; j < 3; ++j)
                t->nodes.push_back({x + 0.03 * size * j, y, Ground(x, y) + 0.5});
            endLine();
        }
    }
    in.levelNodes = {t->nodes.data(), sizeof(MeshNode), t->nodes.size()};
    in.levelEnds = t->ends;
    return t;
}

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using BareCDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;

// The bare triangulation: every point and constraint vertex in one sorted
// insertion, then the outline and the lines as constraints by vertex handles.
std::unique_ptr<BareCDT> Bare(const MeshInput& in)
{
    std::vector<K::Point_2> pts;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    for (const auto& c : in.contours) {
        const std::size_t first = pts.size();
        for (std::size_t i = 0; i < c.size(); ++i) {
            pts.emplace_back(c[i].x, c[i].y);
            edges.emplace_back(first + i, first + (i + 1) % c.size());
        }
    }
    for (std::size_t k = 0; k + 1 < in.levelEnds.size(); ++k) {
        const std::size_t first = pts.size();
        for (auto i = static_cast<std::size_t>(in.levelEnds[k]); i < static_cast<std::size_t>(in.levelEnds[k + 1]); ++i) {
            pts.emplace_back(in.levelNodes[i].x, in.levelNodes[i].y);
            if (pts.size() > first + 1)
                edges.emplace_back(pts.size() - 2, pts.size() - 1);
        }
    }
    auto cdt = std::make_unique<BareCDT>();
    std::vector<std::size_t> order(pts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    using Pmap = CGAL::Pointer_property_map<K::Point_2>::type;
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<K, Pmap>(CGAL::make_property_map(pts)));
    std::vector<BareCDT::Vertex_handle> handle(pts.size());
    BareCDT::Face_handle hint;
    for (std::size_t i : order) {
        handle[i] = cdt->insert(pts[i], hint);
        hint = handle[i]->face();
    }
    for (const auto& [a, b] : edges)
        cdt->insert_constraint(handle[a], handle[b]);
    return cdt;
}

void MeshBodies(benchmark::State& state, std::size_t lineEvery)
{
    const auto terrain = Terrain(static_cast<std::size_t>(state.range(0)), 1000, lineEvery);
    const MeshInput& in = terrain->in;
    std::size_t triangles = 0;
    SideBySide::Compare(
        state, "cgal",
        [&] {
            auto r = std::make_unique<MeshBuildResult>(BuildMeshBody(in));
            triangles = r->topTriangles;
            return r;
        },
        [&] { return Bare(in); }, true);
    state.counters["triangles"] = static_cast<double>(triangles);
}

// A terrain mesh as the terrain command leaves it in the project (a fifth of
// the points alone, the rest on break-line chains of four), its body read
// through the interface as a caller does: the body range, then the body's
// counts. Beside the bare triangulation of the same points and lines.
void BM_MeshBodyThroughHost(benchmark::State& state)
{
    SimHost host;
    Model3D::ClearCache();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const double size = 1000 * std::sqrt(static_cast<double>(n) / 1e5);
    const API_Guid g = host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, 1,
                                              {Ground(0, 0), Ground(size, 0), Ground(size, size), Ground(0, size)});
    HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
    HostModel::MemoData& memo = *rec->memo;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001), j(-0.05, 0.05);
    auto put = [&](double x, double y, double z) {
        API_MeshLevelCoord c{};
        c.c = {x, y, z};
        c.vertexID = static_cast<std::int32_t>(memo.meshLevelCoords.size());
        memo.meshLevelCoords.push_back(c);
    };
    const std::size_t chains = n * 8 / 10 / 4;
    const auto cells = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(chains))));
    const double cell = size / static_cast<double>(cells);
    for (std::size_t c = 0; c < chains; ++c) {
        const double cx = cell * static_cast<double>(c % cells), cy = cell * static_cast<double>(c / cells);
        for (int k = 0; k < 4; ++k) {
            const double x = cx + cell * (0.1 + 0.25 * k), y = cy + cell * (0.5 + j(rng));
            put(x, y, Ground(x, y) + 0.3);
        }
        memo.meshLevelEnds.push_back(static_cast<std::int32_t>(memo.meshLevelCoords.size()));
    }
    while (memo.meshLevelCoords.size() < n) {
        const double x = u(rng), y = u(rng);
        put(x, y, Ground(x, y));
        memo.meshLevelEnds.push_back(static_cast<std::int32_t>(memo.meshLevelCoords.size()));
    }
    rec->elem.mesh.levelLines.nCoords = static_cast<std::int32_t>(memo.meshLevelCoords.size());
    rec->elem.mesh.levelLines.nSubLines = static_cast<std::int32_t>(memo.meshLevelEnds.size() - 1);
    rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
    const API_Elem_Head head = rec->elem.header;
    // The same points and lines for the reference.
    MeshInput bare;
    bare.contours.push_back({{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}});
    bare.levelNodes = {memo.meshLevelCoords.data(), sizeof(API_MeshLevelCoord), memo.meshLevelCoords.size()};
    bare.levelEnds = memo.meshLevelEnds;
    std::int32_t polygons = 0;
    SideBySide::Compare(
        state, "cgal",
        [&] {
            // A body built anew each time, as after the command that made the
            // mesh: the cached one is dropped after the clock stops.
            struct Forget {
                ~Forget() { Model3D::ClearCache(); }
            };
            auto forget = std::make_unique<Forget>();
            polygons = HostBodyPolygons(head);
            return forget;
        },
        [&] { return Bare(bare); }, true);
    state.counters["faces"] = polygons;
}
BENCHMARK(BM_MeshBodyThroughHost)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

void BM_MeshBodyOfLevelPoints(benchmark::State& state) { MeshBodies(state, 0); }
void BM_MeshBodyWithBreakLines(benchmark::State& state) { MeshBodies(state, 2); }

BENCHMARK(BM_MeshBodyOfLevelPoints)
    ->Arg(100000)->Arg(300000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MeshBodyWithBreakLines)
    ->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

using EK = CGAL::Exact_predicates_exact_constructions_kernel;

// The operators' footprints: small rectangles apart, large rectangles apart,
// rectangles overlapping one another, discs of 64 sides apart.
enum class Shapes { Small, Large, Overlapping, Discs };

std::vector<Point2> Footprint(Shapes shapes, int k)
{
    const double pi = 3.141592653589793;
    switch (shapes) {
    case Shapes::Small: {
        const double x = 50 + 90 * k, y = 100 + 70 * k;
        return {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}};
    }
    case Shapes::Large: {
        const double x = 10 + 198 * (k % 5), y = 100 + 450 * (k / 5);
        return {{x, y}, {x + 180, y}, {x + 180, y + 300}, {x, y + 300}};
    }
    case Shapes::Overlapping: {
        const double x = 100 + 60 * k, y = 150 + 55 * k;
        return {{x, y}, {x + 150, y}, {x + 150, y + 100}, {x, y + 100}};
    }
    case Shapes::Discs: {
        const double cx = 60 + 90 * k, cy = 100 + 80 * k;
        std::vector<Point2> disc;
        for (int i = 0; i < 64; ++i)
            disc.push_back({cx + 40 * std::cos(2 * pi * i / 64), cy + 40 * std::sin(2 * pi * i / 64)});
        return disc;
    }
    }
    return {};
}

using ESMesh = CGAL::Surface_mesh<EK::Point_3>;

// A closed body as an exact surface mesh, its faces triangulated.
ESMesh ExactMesh(const Body& body)
{
    std::vector<EK::Point_3> points;
    points.reserve(body.vertices.size());
    for (const Point3& p : body.vertices)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (FaceView f : body.faces)
        TriangulateFace(body.vertices, f, triangles);
    std::vector<std::array<std::size_t, 3>> polygons(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        polygons[i] = {triangles[i][0], triangles[i][1], triangles[i][2]};
    ESMesh mesh;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    return mesh;
}

// The reference: the terrain and every operator as exact surface meshes (a
// cut as its prism reaching 1 m above the terrain and every fill taken in
// before it, as the host sweeps it), grouped as the host groups them: while
// every cut lies apart in plan from every fill, the cuts in one solid and the
// fills in another (side by side while their boxes are apart, united where
// they meet), then one difference and one union on the terrain, every fill
// counting as taken in; else one operator after the other. The result
// measured.
double BareCorefinement(const Body& terrain, const std::vector<std::vector<Point2>>& feet,
                        const std::vector<OperatorBody>& ops)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    ESMesh current = ExactMesh(terrain);
    auto prism = [&](std::size_t k, const Box3& reach) {
        const Box3 box = BoundingBox(*ops[k].body);
        return BuildPrism({feet[k]}, box.zMin, std::max(reach.zMax, box.zMax) + 1);
    };
    // A cut meeting a fill in plan: the order counts, and the host runs them
    // one after the other, as here.
    bool meet = false;
    for (std::size_t i = 0; i < ops.size(); ++i)
        for (std::size_t j = 0; j < ops.size(); ++j) {
            if (ops[i].operation == Operation::Add || ops[j].operation != Operation::Add)
                continue;
            const Box3 a = BoundingBox(*ops[i].body), b = BoundingBox(*ops[j].body);
            meet = meet || !(a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin);
        }
    Box3 reach = BoundingBox(terrain);
    for (std::size_t k = 0; meet && k < ops.size(); ++k) {
        const bool add = ops[k].operation == Operation::Add;
        ESMesh operand = ExactMesh(add ? *ops[k].body : prism(k, reach));
        if (add) {
            PMP::corefine_and_compute_union(current, operand, current);
            reach.Add(BoundingBox(*ops[k].body));
        } else {
            PMP::corefine_and_compute_difference(current, operand, current);
        }
    }
    for (std::size_t k = 0; !meet && k < ops.size(); ++k)
        if (ops[k].operation == Operation::Add)
            reach.Add(BoundingBox(*ops[k].body));
    ESMesh cuts, fills;
    Box3 cutBox, fillBox;
    for (std::size_t k = 0; !meet && k < ops.size(); ++k) {
        const bool add = ops[k].operation == Operation::Add;
        const Body body = add ? *ops[k].body : prism(k, reach);
        ESMesh operand = ExactMesh(body);
        ESMesh& group = add ? fills : cuts;
        Box3& groupBox = add ? fillBox : cutBox;
        const Box3 opBox = BoundingBox(body);
        const bool apart = groupBox.empty || groupBox.xMax < opBox.xMin || opBox.xMax < groupBox.xMin ||
                           groupBox.yMax < opBox.yMin || opBox.yMax < groupBox.yMin ||
                           groupBox.zMax < opBox.zMin || opBox.zMax < groupBox.zMin;
        groupBox.Add(opBox);
        if (apart)
            group += operand;
        else
            PMP::corefine_and_compute_union(group, operand, group);
    }
    if (!cuts.is_empty())
        PMP::corefine_and_compute_difference(current, cuts, current);
    if (!fills.is_empty())
        PMP::corefine_and_compute_union(current, fills, current);
    // Measured as a caller would on the rounded result: each vertex rounded
    // to doubles once, the volume summed in doubles (PMP::volume on the exact
    // mesh would evaluate the whole sum exactly).
    std::vector<Point3> rounded(current.number_of_vertices() + current.number_of_removed_vertices());
    for (auto v : current.vertices()) {
        const EK::Point_3& p = current.point(v);
        rounded[v.idx()] = {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
    }
    double six = 0;
    for (auto f : current.faces()) {
        const auto h = current.halfedge(f);
        const Point3 &a = rounded[current.source(h).idx()], &b = rounded[current.target(h).idx()],
                     &c = rounded[current.target(current.next(h)).idx()];
        six += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return six / 6;
}

void TerrainVolume(benchmark::State& state, Shapes shapes)
{
    // n points give about 2n top triangles.
    const MeshBuildResult terrain = BuildMeshBody(Terrain(static_cast<std::size_t>(state.range(0)) / 2, 1000)->in);
    std::vector<Body> bodies;
    std::vector<std::vector<Point2>> feet;
    std::vector<OperatorBody> ops;
    for (int k = 0; k < 10; ++k) {
        feet.push_back(Footprint(shapes, k));
        // Cuts lie 2 m below the surface and subtract upwards; fills stand 2 m above it.
        bodies.push_back(k % 2 == 0 ? BuildPrism({feet.back()}, 100 + 5, 100 + 6) : BuildPrism({feet.back()}, 100, 100 + 16));
    }
    for (int k = 0; k < 10; ++k)
        ops.push_back({k % 2 == 0 ? Operation::SubtractUp : Operation::Add, &bodies[static_cast<std::size_t>(k)]});
    double volume = 0, bare = 0;
    std::size_t resultTriangles = 0;
    SideBySide::CompareWarm(
        state, "cgal",
        [&] {
            auto r = std::make_unique<SolidResult>(ApplySolidOperations(terrain.body, ops, nullptr, terrain.topTriangles));
            volume = r->volume;
            resultTriangles = r->body.faces.size();
            return r;
        },
        [&] {
            bare = BareCorefinement(terrain.body, feet, ops);
            return bare;
        },
        true);
    state.counters["triangles"] = static_cast<double>(terrain.topTriangles);
    state.counters["volume"] = volume;
    state.counters["cgal_volume"] = bare;
    state.counters["result_triangles"] = static_cast<double>(resultTriangles);
}

void BM_TerrainVolumeWithTenOperators(benchmark::State& state, Shapes shapes) { TerrainVolume(state, shapes); }

#define VOLUME_SHAPES(name, shapes)                                                                  \
    BENCHMARK_CAPTURE(BM_TerrainVolumeWithTenOperators, name, shapes)                                \
        ->Arg(50000)->Arg(200000)                                                                    \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
VOLUME_SHAPES(small_apart, Shapes::Small);
VOLUME_SHAPES(large, Shapes::Large);
VOLUME_SHAPES(overlapping, Shapes::Overlapping);
VOLUME_SHAPES(discs, Shapes::Discs);

}  // namespace
