// Saving and opening a large project (100,000 hotspots with 750 bytes of user
// data each and a mesh with 100,000 level points, about 200,000 triangles)
// beside the JSON library's bare dump and parse of the same document, and the
// plan drawing of 100,000 elements.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>

#include "host/model/Project.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/script/PlanSvg.hpp"
#include "host/script/SimHost.hpp"

namespace {

void BigProject(SimHost& host)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<char> bytes(750);
    for (int i = 0; i < 100000; ++i) {
        const API_Guid g = host.AddHotspot(u(rng), u(rng));
        for (char& b : bytes)
            b = static_cast<char>(rng());
        host.SetUserData(g, bytes);
    }
    const API_Guid mesh = host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
                                                 1, {10, 11, 12, 13});
    HostModel::ElementRec* rec = host.Project().Find(mesh);
    for (int i = 0; i < 100000; ++i) {
        API_MeshLevelCoord c{};
        c.c = {u(rng), u(rng), u(rng) / 100};
        rec->memo->meshLevelCoords.push_back(c);
        rec->memo->meshLevelEnds.push_back(i + 1);
    }
    rec->elem.mesh.levelLines.nCoords = 100000;
    rec->elem.mesh.levelLines.nSubLines = 100000;
}

void BM_ProjectSave(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = HostModel::WriteProjectText(host.Project());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectOpen(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const std::string text = HostModel::WriteProjectText(host.Project());
    for (auto _ : state) {
        HostModel::Project p;
        std::string error;
        if (!HostModel::ReadProjectText(text, p, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(p.elements.size());
    }
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the JSON library alone on the same document.
void BM_ReferenceDump(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(HostModel::WriteProjectText(host.Project()));
    for (auto _ : state) {
        const std::string text = doc.dump(1);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ReferenceDump)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceParse(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const std::string text = HostModel::WriteProjectText(host.Project());
    for (auto _ : state) {
        const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_ReferenceParse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanSvg100k(benchmark::State& state)
{
    SimHost host;
    for (int i = 0; i < 100000; ++i)
        host.AddLine({i * 0.1, 0}, {i * 0.1, 5});
    for (auto _ : state) {
        const std::string svg = HostPlan::PlanSvg();
        benchmark::DoNotOptimize(svg.data());
    }
}
BENCHMARK(BM_PlanSvg100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
