// Heights of many nodes on a large terrain through the face-based query, the
// host building the terrain's body counted (each query comes after the body is
// dropped, as after the command that made the terrain), beside
// an in-memory triangulation of the same points with sorted point location.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Projection_traits_xy_3.h>
#include <CGAL/spatial_sort.h>

#include <cmath>
#include <memory>
#include <utility>
#include <random>

#include "SideBySide.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/types/CallLog.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/script/SimHost.hpp"
#include "host/model3d/Hooks.hpp"

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Gt = CGAL::Projection_traits_xy_3<K>;
using DT = CGAL::Delaunay_triangulation_2<Gt>;

// The reference: the terrain's points triangulated in memory, the nodes located
// in spatial order, each height on the plane of its triangle.
std::vector<double> ReferenceHeights(const std::vector<K::Point_3>& terrain, const std::vector<API_Coord>& nodes)
{
    DT dt(terrain.begin(), terrain.end());
    std::vector<std::size_t> order(nodes.size());
    std::vector<K::Point_3> q;
    q.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        order[i] = i;
        q.emplace_back(nodes[i].x, nodes[i].y, 0);
    }
    using Pmap = CGAL::Pointer_property_map<K::Point_3>::type;
    CGAL::spatial_sort(order.begin(), order.end(), CGAL::Spatial_sort_traits_adapter_2<Gt, Pmap>(CGAL::make_property_map(q)));
    std::vector<double> z(nodes.size(), 0.0);
    DT::Face_handle hint;
    for (std::size_t i : order) {
        DT::Face_handle f = dt.locate(q[i], hint);
        hint = f;
        if (dt.is_infinite(f))
            continue;
        const K::Point_3 &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
        const double ux = b.x() - a.x(), uy = b.y() - a.y(), uz = b.z() - a.z();
        const double wx = c.x() - a.x(), wy = c.y() - a.y(), wz = c.z() - a.z();
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        z[i] = a.z() - (nx * (q[i].x() - a.x()) + ny * (q[i].y() - a.y())) / nz;
    }
    return z;
}

void BM_MeshHeightsOfNodes(benchmark::State& state)
{
    SimHost host;
    Model3D::ClearCache();
    const double size = 1000;
    const API_Guid g = host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, 1,
                                              {Ground(0, 0), Ground(size, 0), Ground(size, size), Ground(0, size)});
    HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
    std::vector<K::Point_3> terrain = {{0, 0, Ground(0, 0)}, {size, 0, Ground(size, 0)}, {size, size, Ground(size, size)},
                                       {0, size, Ground(0, size)}};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    // n level points give about 2n top triangles.
    const long points = state.range(0) / 2;
    for (long i = 0; i < points; ++i) {
        API_MeshLevelCoord c{};
        const double x = u(rng), y = u(rng);
        c.c = {x, y, Ground(x, y)};
        terrain.emplace_back(x, y, Ground(x, y));
        rec->memo->meshLevelCoords.push_back(c);
        rec->memo->meshLevelEnds.push_back(static_cast<std::int32_t>(i + 1));
    }
    rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
    API_Element terrainElem = HostModel::ElemOf(*rec);
    VF_List<VF_Coord3DLong> nodes;
    std::vector<API_Coord> plan;
    for (long i = 0; i < 100000; ++i) {
        const API_Coord p{u(rng), u(rng)};
        plan.push_back(p);
        nodes.AddData(VF_Coord3DLong{{p.x, p.y, 0}, 15}, -1);
    }
    // The first query builds the body in the host and reads its faces: for
    // the record on its own, and counted in every measured query below (the
    // host's body is dropped after each clock stops, as after the command that
    // changed the terrain).
    double lo = 0, hi = 0;
    const SideBySide::Run first = SideBySide::Measure([&] {
        Mesh warm;
        VF_List<VF_Coord3DLong> one;
        one.AddData(nodes[0], -1);
        return warm.HeightsPoly2(terrainElem, one, lo, hi);
    });
    HostCalls::ClearLog();
    Model3D::ClearCache();
    Mesh::ProjectChanged();
    std::vector<double> reference;
    long missed = 0;
    struct Forget {
        ~Forget()
        {
            Model3D::ClearCache();
            Mesh::ProjectChanged();
        }
    };
    const auto ours = [&] {
        auto forget = std::make_unique<Forget>();
        Mesh m;
        const bool ok = m.HeightsPoly2(terrainElem, nodes, lo, hi);
        missed = m.missedNodes.GetCount();
        HostCalls::ClearLog();
        return std::make_pair(ok, std::move(forget));
    };
    const auto theirs = [&] {
        reference = ReferenceHeights(terrain, plan);
        return reference.size();
    };
    SideBySide::CompareWarm(state, "cgal", ours, theirs, false);
    // Of the query's time, what finding the faces again in a built body takes.
    {
        Mesh m;
        m.HeightsPoly2(terrainElem, nodes, lo, hi);
        Mesh::ProjectChanged();
    }
    const SideBySide::Run init = SideBySide::Measure([&] { return InitMesh(terrainElem); });
    HostCalls::ClearLog();
    state.counters["faces_again_ms"] = init.seconds * 1e3;
    double worst = 0;
    for (long i = 0; i < nodes.GetCount(); ++i)
        worst = std::max(worst, std::fabs(nodes[i].c.z - reference[static_cast<std::size_t>(i)]));
    state.counters["first_query_ms"] = first.seconds * 1e3;
    state.counters["faces"] = static_cast<double>(SurfaceFaceCount());
    state.counters["missed"] = static_cast<double>(missed);
    state.counters["max_height_diff"] = worst;
}
BENCHMARK(BM_MeshHeightsOfNodes)
    ->Arg(50000)->Arg(200000)->Arg(400000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace
