// Heights of many nodes on a large terrain through the face-based query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "framework/geometry/Mesh.hpp"
#include "host/api/types/CallLog.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/script/SimHost.hpp"

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

void BM_MeshHeightsOfNodes(benchmark::State& state)
{
    SimHost host;
    Model3D::ClearCache();
    const double size = 1000;
    const API_Guid g = host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, 1,
                                              {Ground(0, 0), Ground(size, 0), Ground(size, size), Ground(0, size)});
    HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    // 100,000 level points give about 200,000 top triangles.
    for (int i = 0; i < 100000; ++i) {
        API_MeshLevelCoord c{};
        const double x = u(rng), y = u(rng);
        c.c = {x, y, Ground(x, y)};
        rec->memo.meshLevelCoords.push_back(c);
        rec->memo.meshLevelEnds.push_back(i + 1);
    }
    rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
    API_Element terrain = rec->elem;
    VF_List<VF_Coord3DLong> nodes;
    for (long i = 0; i < state.range(0); ++i)
        nodes.AddData(VF_Coord3DLong{{u(rng), u(rng), 0}, 15}, -1);
    Mesh warm;  // the body is built once and cached, as in the host
    double lo = 0, hi = 0;
    VF_List<VF_Coord3DLong> one;
    one.AddData(nodes[0], -1);
    warm.HeightsPoly2(terrain, one, lo, hi);
    for (auto _ : state) {
        Mesh m;
        benchmark::DoNotOptimize(m.HeightsPoly2(terrain, nodes, lo, hi));
        state.counters["faces"] = static_cast<double>(polys.GetSize());
        state.counters["missed"] = static_cast<double>(m.missedNodes.GetCount());
    }
    HostCalls::ClearLog();
}
BENCHMARK(BM_MeshHeightsOfNodes)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
