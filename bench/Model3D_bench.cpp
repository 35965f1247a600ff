// Mesh bodies of many level points, and the volume of a large terrain after
// cut and fill operators.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "host/model3d/MeshBody.hpp"
#include "host/model3d/SolidOps.hpp"

using namespace Model3D;

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 50) + 2 * std::cos(y / 70); }

MeshInput Terrain(std::size_t points, double size)
{
    MeshInput in;
    in.baseZ = 100;
    in.skirt = 5;
    in.contours.push_back({{0, 0, Ground(0, 0)}, {size, 0, Ground(size, 0)}, {size, size, Ground(size, size)},
                           {0, size, Ground(0, size)}});
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.001, size - 0.001);
    in.levelLines.reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
        const double x = u(rng), y = u(rng);
        in.levelLines.push_back({{x, y, Ground(x, y)}});
    }
    return in;
}

void BM_MeshBodyOfLevelPoints(benchmark::State& state)
{
    const MeshInput in = Terrain(static_cast<std::size_t>(state.range(0)), 1000);
    for (auto _ : state) {
        MeshBuildResult r = BuildMeshBody(in);
        benchmark::DoNotOptimize(r.body.faces.data());
        state.counters["triangles"] = static_cast<double>(r.topTriangles);
    }
}
BENCHMARK(BM_MeshBodyOfLevelPoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TerrainVolumeWithTenOperators(benchmark::State& state)
{
    // 100,000 points give about 200,000 top triangles.
    const MeshBuildResult terrain = BuildMeshBody(Terrain(100000, 1000));
    std::vector<Body> bodies;
    std::vector<OperatorBody> ops;
    for (int k = 0; k < 10; ++k) {
        const double x = 50 + 90 * k, y = 100 + 70 * k;
        std::vector<Point2> rect = {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}};
        // Cuts lie 2 m below the surface and subtract upwards; fills stand 2 m above it.
        bodies.push_back(k % 2 == 0 ? BuildPrism({rect}, 100 + 5, 100 + 6) : BuildPrism({rect}, 100, 100 + 16));
    }
    for (int k = 0; k < 10; ++k)
        ops.push_back({k % 2 == 0 ? Operation::SubtractUp : Operation::Add, &bodies[static_cast<std::size_t>(k)]});
    for (auto _ : state) {
        SolidResult r = ApplySolidOperations(terrain.body, ops);
        benchmark::DoNotOptimize(r.volume);
        state.counters["triangles"] = static_cast<double>(terrain.topTriangles);
        state.counters["left_out"] = static_cast<double>(r.notes.size());
    }
}
BENCHMARK(BM_TerrainVolumeWithTenOperators)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace


