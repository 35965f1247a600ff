// Saving and opening a large project (100,000 hotspots with 750 bytes of user
// data each and a mesh with 100,000 level points, about 200,000 triangles)
// beside the JSON library's bare dump and parse of the same document, and the
// plan drawing of 100,000 elements. Save and open run beside the reference
// in one benchmark: ratio_vs_nlohmann and mem_ratio_vs_nlohmann, and
// ours_per_file, our peak heap over the file's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>

#include "host/model/Project.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/script/PlanSvg.hpp"
#include "host/script/SimHost.hpp"
#include "SideBySide.hpp"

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

// Save: ours writes the document from the project; the reference dumps the
// same document already built as the JSON library's tree. Memory is the heap
// growth at the peak, the finished text included.
void BM_ProjectSaveText(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(HostModel::WriteProjectText(host.Project()));
    std::size_t bytes = 0;
    SideBySide::Compare(
        state, "nlohmann",
        [&] {
            std::string text = HostModel::WriteProjectText(host.Project());
            bytes = text.size();
            return text;
        },
        [&] { return doc.dump(1); }, true);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["ours_per_file"] = state.counters["ours_MiB"] * (1 << 20) / static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectSaveText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Save to a file, as the host saves: ours streams the document into the file
// through a small buffer; the reference dumps the tree and writes the text to
// a file beside it. Memory is the heap growth at the peak.
void BM_ProjectSave(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(HostModel::WriteProjectText(host.Project()));
    const std::string dir = std::filesystem::temp_directory_path() / ("project_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string ours = dir + "/ours.json", reference = dir + "/reference.json";
    SideBySide::Compare(
        state, "nlohmann",
        [&] {
            std::string error;
            if (!HostModel::WriteProjectFile(host.Project(), ours, error))
                std::abort();
            return 0;
        },
        [&] {
            const std::string text = doc.dump(1) + '\n';
            std::ofstream out(reference, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            if (!out)
                std::abort();
            return 0;
        },
        true);
    const double bytes = static_cast<double>(std::filesystem::file_size(ours));
    std::filesystem::remove_all(dir);
    state.counters["MB"] = bytes / 1e6;
    state.counters["ours_per_file"] = state.counters["ours_MiB"] * (1 << 20) / bytes;
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Open: ours checks the text and builds the project; the reference parses the
// same text into its tree. Memory is the heap growth at the peak beside the
// text, whose bytes are already in memory on both sides.
void BM_ProjectOpen(benchmark::State& state)
{
    SimHost host;
    BigProject(host);
    const std::string text = HostModel::WriteProjectText(host.Project());
    SideBySide::Compare(
        state, "nlohmann",
        [&] {
            auto p = std::make_unique<HostModel::Project>();
            std::string error;
            if (!HostModel::ReadProjectText(text, *p, error))
                std::abort();
            return p;
        },
        [&] { return nlohmann::ordered_json::parse(text); }, true);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["ours_per_file"] = state.counters["ours_MiB"] * (1 << 20) / static_cast<double>(text.size());
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
