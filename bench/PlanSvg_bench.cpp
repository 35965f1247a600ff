// The plan drawing of 100,000 elements of a site as a session leaves it:
// survey points, break lines, texts, filled areas and placed parts with a
// symbol of a few lines, over a 2 km square. The drawing should take well
// under a second. Drawn as one text and written to its file as it is drawn,
// each with the heap's peak while drawing (heap_MB): the file's should not
// grow with the drawing. Beside it, a terrain of 200,000 triangles saved from the
// 3D view: its part's 3D script read back, and the plan with the part placed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/api/ApiSave.hpp"
#include "host/api/Selectors.hpp"
#include "host/library/Library.hpp"
#include "host/library/Script.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/Project.hpp"
#include "host/script/PlanSvg.hpp"
#include "host/script/SimHost.hpp"

#include "AllHeap.hpp"

namespace {

void TreeSymbol(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const double r = ctx.A() / 2;
    sink.Arc({0, 0}, r, 0, 2 * 3.141592653589793, 3);
    sink.Line({-r, 0}, {r, 0}, 3);
    sink.Line({0, -r}, {0, r}, 3);
    sink.Hotspot({0, 0});
}

void Site(SimHost& host)
{
    namespace fs = std::filesystem;
    const fs::path lib = fs::path(host.Home()) / "benchlib";
    fs::create_directories(lib);
    std::ofstream(lib / "Tree.gsm") << "LIBPART 1\nPlaceable: 1\n--- PARD 0 0\nA length 0 - 4 \"\"\nB length 0 - 4 \"\"\n--- END\n";
    HostLibrary::AddActiveFolder(lib);
    const HostLibrary::Part* tree = HostLibrary::FindByName(GS::UniString("Tree", GS::CC_UTF8), HostLibrary::kTypeObject);
    HostStandIn::Register(GS::UniString("Tree", GS::CC_UTF8), TreeSymbol, nullptr);

    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0, 2000);
    for (int i = 0; i < 100000; ++i) {
        const double x = u(rng), y = u(rng);
        switch (i % 10) {
        case 0:
        case 1: host.AddLine({x, y}, {x + 20, y + 5}); break;
        case 2: {
            const API_Guid g = host.AddPolygonElement(API_ElemType_Hatch, {{x, y}, {x + 10, y}, {x + 10, y + 8}, {x, y + 8}, {x, y}});
            HostModel::ElementRec* rec = host.Project().Find(g);
            rec->elem.hatch.fillInd = 65;
            rec->elem.hatch.fillPen = 13;
            rec->elem.hatch.contPen = 5;
            break;
        }
        case 3:
            if (tree != nullptr) {
                host.AddObject(tree->index, x, y);
                break;
            }
            [[fallthrough]];
        default: {
            const API_Guid g = host.AddHotspot(x, y);
            host.Project().Find(g)->elem.hotspot.pen = 4;
            break;
        }
        }
    }
}

void BM_PlanSvgSite100k(benchmark::State& state)
{
    SimHost host;
    Site(host);
    std::size_t bytes = 0;
    double heap = 0;
    for (auto _ : state) {
        const AllHeap::Measured m = AllHeap::Measure([&] {
            const std::string svg = HostPlan::PlanSvg();
            bytes = svg.size();
            benchmark::DoNotOptimize(svg.data());
        });
        heap = std::max(heap, m.peakBytes);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["heap_MB"] = heap / 1e6;
    HostStandIn::Clear();
}
BENCHMARK(BM_PlanSvgSite100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanSvgFileSite100k(benchmark::State& state)
{
    SimHost host;
    Site(host);
    const std::string path = (std::filesystem::path(host.Home()) / "plan.svg").string();
    double heap = 0;
    for (auto _ : state) {
        std::string error;
        const AllHeap::Measured m = AllHeap::Measure([&] {
            if (!HostPlan::WritePlanSvgFile(path, error))
                state.SkipWithError(error.c_str());
        });
        heap = std::max(heap, m.peakBytes);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["heap_MB"] = heap / 1e6;
    HostStandIn::Clear();
}
BENCHMARK(BM_PlanSvgFileSite100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// A terrain of about 200,000 triangles saved from the 3D view as a part,
// read back by its 3D script and placed: what the saved part costs.
void SavedTerrain(SimHost& host, std::int32_t& libInd)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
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
    const std::string file = (std::filesystem::path(host.Home()) / "projects" / "Untitled" / "rfs" / "view.gsm").string();
    IO::Location where(file.c_str());
    API_FileSavePars pars{};
    pars.fileTypeID = APIFType_Object3DView;
    pars.file = &where;
    ACAPI_Automate('SAVE', &pars);
    const HostLibrary::Part* part = HostLibrary::FindByName(GS::UniString("view", GS::CC_UTF8), HostLibrary::kTypeObject);
    libInd = part != nullptr ? part->index : 0;
}

void BM_SavedTerrainPartScriptBody(benchmark::State& state)
{
    SimHost host;
    std::int32_t libInd = 0;
    SavedTerrain(host, libInd);
    const HostLibrary::Part* part = HostLibrary::Get(libInd);
    if (part == nullptr) {
        state.SkipWithError("the view was not saved");
        return;
    }
    const HostStandIn::Context context(nullptr, 1000, 1000, 1, libInd);
    std::size_t faces = 0;
    for (auto _ : state) {
        std::vector<HostLibrary::ScriptBody> bodies;
        std::string error;
        HostLibrary::ScriptBody3D(part->Data(), context, bodies, error);
        faces = bodies.empty() ? 0 : bodies[0].FaceCount();
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_SavedTerrainPartScriptBody)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SavedTerrainPartPlan(benchmark::State& state)
{
    SimHost host;
    std::int32_t libInd = 0;
    SavedTerrain(host, libInd);
    host.AddObject(libInd, 0, 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = HostPlan::PlanSvg();
        bytes = svg.size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SavedTerrainPartPlan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
