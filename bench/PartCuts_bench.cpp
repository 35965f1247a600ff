// A terrain of about 200,000 triangles cut by ten placed box parts ('SSUU'),
// its volume read through the interface, beside the same cuts run on bare
// CGAL surface meshes: the terrain's triangles and the ten boxes swept up to
// the same plane, subtracted one corefined difference after the other (second
// argument 0) or all ten in one difference, as the host does when its
// operators lie apart (1), then the exact volume. Same input, same process. Ours is timed from the parts' change to
// the volume: the parts' bodies drawn by their stand-in and checked, the
// cuts, the measure; the terrain's own triangulation stays cached, as it does
// when a user moves a part.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "SideBySide.hpp"
#include "host/api/Api3D.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/MeshBody.hpp"
#include "host/script/SimHost.hpp"

namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using EMesh = CGAL::Surface_mesh<EK::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

void Box(const HostStandIn::Context& c, HostStandIn::Sink3D& s)
{
    s.Prism({{{0, 0}, {c.A(), 0}, {c.A(), c.B()}, {0, c.B()}}}, 0, c.ZZYZX());
}

struct Cut {
    double x, y, a, b, bottom;
};

// The ten boxes: 40 x 30, their bottoms 2 m under the lowest corner of the
// surface over them, spread over the terrain.
std::vector<Cut> Cuts()
{
    std::vector<Cut> cuts;
    for (int k = 0; k < 10; ++k) {
        const double x = 50 + 90 * k, y = 100 + 70 * k, a = 40, b = 30;
        const double low = std::min({Ground(x, y), Ground(x + a, y), Ground(x, y + b), Ground(x + a, y + b)});
        cuts.push_back({x, y, a, b, 100 + low - 2.5});
    }
    return cuts;
}

double Volume(const API_Guid& g)
{
    API_ElementQuantity q{};
    API_Quantities quantities{};
    quantities.elements = &q;
    return ACAPI_Element_GetQuantities(g, nullptr, &quantities, nullptr) == NoError ? q.mesh.volume : -1;
}

// The bare run: the terrain's triangles as an exact surface mesh, each box
// from its bottom up to the plane subtracted in turn, the exact volume.
// The bare run's time without its volume: the corefinement alone.
double gBareCorefineSeconds = 0;

double BareCuts(const std::vector<EK::Point_3>& points, const std::vector<std::array<std::size_t, 3>>& triangles,
                const std::vector<Cut>& cuts, double plane, bool grouped)
{
    const auto t0 = std::chrono::steady_clock::now();
    EMesh terrain, boxes;
    PMP::polygon_soup_to_polygon_mesh(points, triangles, terrain);
    for (const Cut& c : cuts) {
        const std::vector<EK::Point_3> p = {{c.x, c.y, c.bottom},           {c.x + c.a, c.y, c.bottom},
                                            {c.x + c.a, c.y + c.b, c.bottom}, {c.x, c.y + c.b, c.bottom},
                                            {c.x, c.y, plane},              {c.x + c.a, c.y, plane},
                                            {c.x + c.a, c.y + c.b, plane},  {c.x, c.y + c.b, plane}};
        const std::vector<std::array<std::size_t, 3>> t = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                           {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                                           {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        EMesh box;
        PMP::polygon_soup_to_polygon_mesh(p, t, box);
        if (grouped)
            boxes += box;
        else
            PMP::corefine_and_compute_difference(terrain, box, terrain);
    }
    if (grouped)
        PMP::corefine_and_compute_difference(terrain, boxes, terrain);
    gBareCorefineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return CGAL::to_double(PMP::volume(terrain));
}

void BM_TerrainCutByTenBoxParts(benchmark::State& state)
{
    SimHost host;
    Model3D::ClearCache();
    // The part and its stand-in.
    namespace fs = std::filesystem;
    const fs::path lib = fs::path(host.Home()) / "bench-parts";
    fs::create_directories(lib);
    std::ofstream(lib / "BenchBox.gsm")
        << "LIBPART 1\nOwn-ID: {00000B0B-0000-4000-8000-000000000000}-{00000000-0000-0000-0000-000000000000}\n"
           "Parent-ID: {F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}\n"
           "Placeable: 1\nStored: 0 0\n--- PARD 0 0\nA length 0 - 1 \"\"\nB length 0 - 1 \"\"\n"
           "ZZYZX length 0 - 1 \"\"\n--- END\n";
    HostLibrary::AddActiveFolder(lib);
    HostStandIn::Register(GS::UniString("BenchBox"), nullptr, Box);
    const HostLibrary::Part* part = HostLibrary::FindByName(GS::UniString("BenchBox"), HostLibrary::kTypeObject);
    if (part == nullptr) {
        state.SkipWithError("the bench part did not load");
        return;
    }

    // The terrain: n level points give about 2n triangles; its base at 100.
    const auto n = static_cast<std::size_t>(state.range(0)) / 2;
    const double size = 1000;
    std::vector<API_Coord3D> points;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng);
        points.push_back({x, y, Ground(x, y)});
    }
    const API_Guid terrain =
        host.AddMesh({{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}},
                     {Ground(0, 0), Ground(size, 0), Ground(size, size), Ground(0, size)}, points, 5);
    HostModel::ElementRec* rec = HostModel::TheProject().Find(terrain);
    rec->elem.mesh.level = 100;
    rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();

    // The same terrain, as triangles, for the bare run.
    Model3D::ResultBody own;
    Model3D::ElementResult(terrain, own);
    std::vector<EK::Point_3> epoints;
    for (const Model3D::Point3& p : own.body.vertices)
        epoints.emplace_back(p.x, p.y, p.z);
    std::vector<std::array<std::uint32_t, 3>> tris;
    for (Model3D::FaceView f : own.body.faces)
        Model3D::TriangulateFace(own.body.vertices, f, tris);
    std::vector<std::array<std::size_t, 3>> triangles(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i)
        triangles[i] = {tris[i][0], tris[i][1], tris[i][2]};
    const Model3D::Box3 box = Model3D::BoundingBox(own.body);

    // The parts, each linked to the terrain as a cut.
    const std::vector<Cut> cuts = Cuts();
    std::vector<API_Guid> parts;
    for (const Cut& c : cuts) {
        API_Element e{};
        e.header.typeID = API_ElemType_Object;
        e.header.layer = 1;
        e.object.libInd = part->index;
        e.object.pos = {c.x, c.y};
        e.object.level = c.bottom;
        e.object.xRatio = c.a;
        e.object.yRatio = c.b;
        parts.push_back(host.AddElement(e));
        HostModel::SetRealParam(HostModel::TheProject().Find(parts.back())->memo->params, "ZZYZX", 4);
        host.AddSolidLink(terrain, parts.back(), APISolid_Subtract, 1, 1, static_cast<std::uint32_t>(parts.size()));
    }
    double topOfParts = -INFINITY;
    for (const Cut& c : cuts)
        topOfParts = std::max(topOfParts, c.bottom + 4);
    const double plane = std::max(box.zMax, topOfParts) + 1;

    double ours = 0, bare = 0;
    SideBySide::Compare(
        state, "cgal",
        [&] {
            // The parts changed: their bodies and the terrain's result are made again.
            for (const API_Guid& g : parts)
                HostModel::TheProject().Find(g)->elem.header.modiStamp = HostModel::TheProject().NextStamp();
            ours = Volume(terrain);
            return ours;
        },
        [&] {
            bare = BareCuts(epoints, triangles, cuts, plane, state.range(1) != 0);
            return bare;
        },
        false);
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["volume"] = ours;
    state.counters["cgal_volume"] = bare;
    state.counters["volume_difference"] = std::fabs(ours - bare);
    state.counters["cgal_corefine_ms"] = gBareCorefineSeconds * 1e3;
    HostStandIn::Clear();
}
BENCHMARK(BM_TerrainCutByTenBoxParts)
    ->Args({200000, 0})->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
