// The contour lines the terrain's contour object traces, beside GDAL's contour
// generator on the same grid in the same process. A grid of n cells (smooth
// hills and valleys with a little noise, 1 m cells, about 130 m of relief) is
// written as an ESRI ASCII grid and read back through the add-on's grid
// reader; its nodes, two triangles a cell, are the terrain surface our tracer
// contours, and the same values in a GDAL memory raster are what GDAL
// contours, every 1 m on both sides. Timed: the tracing alone against
// GDALContourGenerateEx into an in-memory layer; both outputs stay alive
// until the time is taken. Memory: every heap byte at the peak (malloc and
// operator new), GDAL's block cache and features included.
//
// The whole contour object too: the same kind of landscape imported as a grid
// into a fresh host, a terrain built on it, and then, timed, the contour
// command placing its object and the object's drawing made (the terrain's
// part read back, its faces welded, the lines traced and drawn), beside
// GDAL opening the grid file and contouring it, at about 50 levels.
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "ImportCommandHarness.hpp"
#include "SideBySide.hpp"
#include "addon/3_import/asc/ASCGrid.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "host/gsroot/Violations.hpp"
#include "standins/ContourTrace.hpp"
#include "standins/TerrainStandIns.hpp"

#include "AllHeap.hpp"

namespace {

// The heap peak of `make` over all allocations, in MiB.
template <typename Make>
auto AllHeapPeak(double& mib, Make&& make)
{
    const std::size_t base = AllHeap::gHeap.StartPeak();
    auto kept = make();
    mib = std::max(mib, static_cast<double>(AllHeap::gHeap.Peak() - base) / (1 << 20));
    return kept;
}

struct Terrain {
    int cols = 0, rows = 0;         // cells; the nodes are the cells' values
    std::vector<double> values;     // row by row from the top, as the file has them
    ContourTrace::Surface surface;  // the nodes, two triangles a cell
    double low = 0, high = 0;
};

// A landscape of a side of `side` cells: broad hills and valleys, a ridge,
// and centimetre noise, as the text of a grid file.
std::string GridText(int side)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    struct Bump {
        double x, y, r, h;
    };
    std::vector<Bump> bumps;
    for (int k = 0; k < 40; ++k)
        bumps.push_back({u(rng) * side, u(rng) * side, (0.05 + 0.2 * u(rng)) * side, (u(rng) - 0.4) * 60});
    std::normal_distribution<double> noise(0, 0.05);
    std::string text = "ncols " + std::to_string(side) + "\nnrows " + std::to_string(side) +
                       "\nxllcorner 1000\nyllcorner 2000\ncellsize 1\n";
    char number[32];
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const double x = c, y = side - 1 - r;
            double z = 200 + 0.02 * x + 10 * std::sin(y / side * 7);
            for (const Bump& b : bumps)
                z += b.h * std::exp(-((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r));
            z += noise(rng);
            std::snprintf(number, sizeof number, "%.3f ", z);
            text += number;
        }
        text += '\n';
    }
    return text;
}

// The landscape written as a grid file and read back.
Terrain Make(int side)
{
    const std::string text = GridText(side);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "contours_bench.asc";
    std::ofstream(file, std::ios::binary) << text;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);

    ASCFile::Grid grid;
    std::string error;
    Terrain t;
    if (!ASCFile::ReadGrid(bytes, file.string(), grid, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return t;
    }
    t.cols = static_cast<int>(grid.ncols);
    t.rows = static_cast<int>(grid.nrows);
    t.values.assign(static_cast<std::size_t>(t.cols) * t.rows, 0);
    t.low = INFINITY, t.high = -INFINITY;
    t.surface.vertices.resize(t.values.size());
    for (const ASCFile::GridCell& c : grid.cells) {
        const std::size_t n = static_cast<std::size_t>(c.row * grid.ncols + c.col);
        t.values[n] = c.z;
        t.surface.vertices[n] = {grid.xllCorner + static_cast<double>(c.col) * grid.cellSize,
                                 grid.yllCorner + static_cast<double>(grid.nrows - 1 - c.row) * grid.cellSize, c.z};
        t.low = std::min(t.low, c.z);
        t.high = std::max(t.high, c.z);
    }
    for (int r = 0; r + 1 < t.rows; ++r)
        for (int c = 0; c + 1 < t.cols; ++c) {
            const auto a = static_cast<std::uint32_t>(r * t.cols + c), b = a + 1,
                       d = a + static_cast<std::uint32_t>(t.cols), e = d + 1;
            t.surface.triangles.insert(t.surface.triangles.end(), {a, d, e, a, e, b});
        }
    return t;
}

struct GdalOutput {
    OGRDataSourceH source = nullptr;
    ~GdalOutput()
    {
        if (source != nullptr)
            OGR_DS_Destroy(source);
    }
};

void BM_Contours(benchmark::State& state)
{
    GDALAllRegister();
    const int side = static_cast<int>(state.range(0));
    static std::map<int, Terrain> made;
    if (!made.count(side))
        made.emplace(side, Make(side));
    const Terrain& t = made.at(side);
    if (t.values.empty()) {
        state.SkipWithError("the grid could not be read");
        return;
    }
    const double step = 1.0;
    ContourTrace::Levels levels;
    if (ContourTrace::MakeLevels(t.low, t.high, step, levels) != ContourTrace::LevelsResult::Ok) {
        state.SkipWithError("no levels");
        return;
    }

    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH raster = GDALCreate(mem, "", t.cols, t.rows, 1, GDT_Float64, nullptr);
    GDALRasterBandH band = GDALGetRasterBand(raster, 1);
    if (GDALRasterIO(band, GF_Write, 0, 0, t.cols, t.rows, const_cast<double*>(t.values.data()), t.cols, t.rows,
                     GDT_Float64, 0, 0) != CE_None) {
        state.SkipWithError("GDAL could not take the grid");
        GDALClose(raster);
        return;
    }
    const std::string interval = "LEVEL_INTERVAL=" + std::to_string(step);
    const char* options[] = {interval.c_str(), "ELEV_FIELD=0", nullptr};
    OGRSFDriverH memVector = OGRGetDriverByName("Memory");

    double oursMiB = 0, gdalMiB = 0;
    std::size_t oursPoints = 0, gdalPoints = 0, oursLines = 0, gdalLines = 0;
    double outputBytes = 0;  // what our lines themselves hold
    SideBySide::Compare(
        state, "gdal_contour",
        [&] {
            return AllHeapPeak(oursMiB, [&] {
                auto lines = ContourTrace::Trace(t.surface, levels);
                oursLines = lines.size();
                oursPoints = 0;
                outputBytes = static_cast<double>(lines.capacity() * sizeof(ContourTrace::Line));
                for (const auto& l : lines) {
                    oursPoints += l.points.size();
                    outputBytes += static_cast<double>(l.points.capacity() * sizeof(API_Coord));
                }
                return lines;
            });
        },
        [&] {
            return AllHeapPeak(gdalMiB, [&] {
                auto out = std::make_unique<GdalOutput>();
                out->source = OGR_Dr_CreateDataSource(memVector, "contours", nullptr);
                OGRLayerH layer = OGR_DS_CreateLayer(out->source, "contours", nullptr, wkbLineString, nullptr);
                OGRFieldDefnH field = OGR_Fld_Create("elev", OFTReal);
                OGR_L_CreateField(layer, field, FALSE);
                OGR_Fld_Destroy(field);
                GDALContourGenerateEx(band, layer, const_cast<char**>(options), nullptr, nullptr);
                gdalLines = static_cast<std::size_t>(OGR_L_GetFeatureCount(layer, TRUE));
                return out;
            });
        },
        false);
    // GDAL's points, counted once outside the timing.
    {
        GdalOutput out;
        out.source = OGR_Dr_CreateDataSource(memVector, "count", nullptr);
        OGRLayerH layer = OGR_DS_CreateLayer(out.source, "count", nullptr, wkbLineString, nullptr);
        OGRFieldDefnH field = OGR_Fld_Create("elev", OFTReal);
        OGR_L_CreateField(layer, field, FALSE);
        OGR_Fld_Destroy(field);
        GDALContourGenerateEx(band, layer, const_cast<char**>(options), nullptr, nullptr);
        OGR_L_ResetReading(layer);
        for (OGRFeatureH f; (f = OGR_L_GetNextFeature(layer)) != nullptr; OGR_F_Destroy(f))
            gdalPoints += static_cast<std::size_t>(OGR_G_GetPointCount(OGR_F_GetGeometryRef(f)));
    }
    GDALClose(raster);
    state.counters["cells"] = static_cast<double>(t.cols) * t.rows;
    state.counters["levels"] = static_cast<double>(levels.count);
    state.counters["ours_lines"] = static_cast<double>(oursLines);
    state.counters["gdal_lines"] = static_cast<double>(gdalLines);
    state.counters["ours_points"] = static_cast<double>(oursPoints);
    state.counters["gdal_points"] = static_cast<double>(gdalPoints);
    state.counters["ours_heap_MiB"] = oursMiB;
    state.counters["gdal_heap_MiB"] = gdalMiB;
    state.counters["mem_ratio_vs_gdal_contour"] = gdalMiB > 0 ? oursMiB / gdalMiB : 0;
    // Bytes held at the peak per output point: memory that follows the output.
    // The peak against the bytes of the lines handed back: 1 would be the
    // output alone.
    state.counters["ours_heap_vs_output"] = outputBytes > 0 ? oursMiB * (1 << 20) / outputBytes : 0;
    state.counters["ours_bytes_per_point"] = oursPoints > 0 ? oursMiB * (1 << 20) / static_cast<double>(oursPoints) : 0;
}

// What the contour object draws: its primitives, counted.
std::size_t gPrims = 0;
GSErrCode CountPrim(const API_PrimElement*, const void*, const void*, const void*)
{
    ++gPrims;
    return NoError;
}

// A contour object placed and drawn in one measurement, removed (to keep
// the project for the next one) after the clock stops.
struct Placed {
    GS::Array<API_Guid> objects;
    ~Placed()
    {
        if (objects.GetSize() > 0)
            ACAPI_CallUndoableCommand("clean", [&] { return ACAPI_Element_Delete(objects); });
    }
};

std::vector<API_Guid> Objects()
{
    GS::Array<API_Guid> guids;
    ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
    return std::vector<API_Guid>(guids.begin(), guids.end());
}

// The whole contour object on the terrain of a grid of side × side nodes:
// the grid imported, the outline on its corner nodes and the terrain built
// once, untimed; then the contour command and the object's drawing, beside
// GDAL reading the grid file and contouring it into a memory layer.
void BM_ContourObject(benchmark::State& state)
{
    using HostScript::Act::Click;
    using HostScript::Act::TypeReal;
    GDALAllRegister();
    const int side = static_cast<int>(state.range(0));
    std::unique_ptr<SimHost> host = ImportCommandHarness::FreshHost();
    if (SimHost::AddActiveLibrary(LANTOVA_SOURCE_DIR "/TRB_Library") != NoError) {
        state.SkipWithError("the part library cannot be loaded");
        return;
    }
    RegisterTerrainStandIns();
    gOffset = {0.0, 0.0};
    gMain.terrainData.Default();
    gMain.outlineData.layer = 1;
    gMain.constraintData.layer = 1;
    const std::filesystem::path dir = std::filesystem::path(host->Home()) / "survey";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "contours.asc";
    double low = INFINITY, high = -INFINITY;
    {
        const std::string text = GridText(side);
        std::ofstream(file, std::ios::binary) << text;
        ASCFile::Grid grid;
        std::string error;
        if (!ASCFile::ReadGrid(text, file.string(), grid, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const ASCFile::GridCell& c : grid.cells)
            low = std::min(low, c.z), high = std::max(high, c.z);
    }
    HostScript::ExpectFiles({file.string()});
    HostScript::ExpectDialog(32577, {TypeReal(19, 0), Click(1)});
    HostScript::ExpectDialog(32569, {TypeReal(21, 0), TypeReal(23, 0), Click(1)});
    gMain.ImportASC();
    host->EndAction();
    HostScript::ExpectDialog(32546, {HostScript::Act::Choose(9), Click(1)});
    HostScript::ExpectPoint(0, 0);
    HostScript::ExpectPolygon({{false, {side - 1.0, side - 1.0, 0}}});
    gMain.Outline();
    host->EndAction();
    HostScript::ExpectDialog(32547, {Click(1)});
    HostScript::ExpectAlert(1, -3);
    gMain.Terrain();
    host->EndAction();
    for (const auto& v : HostLog::TakeViolations())
        std::fprintf(stderr, "violation: %s: %s\n", v.call.c_str(), v.reason.c_str());

    // About 50 levels, at a step of whole decimetres.
    const double step = std::ceil((high - low) / 50 * 10) / 10;
    const std::string interval = "LEVEL_INTERVAL=" + std::to_string(step);
    const char* options[] = {interval.c_str(), "ELEV_FIELD=0", nullptr};
    OGRSFDriverH memVector = OGRGetDriverByName("Memory");
    std::size_t prims = 0, gdalLines = 0;
    bool placed = true;
    // Our side's two shares, for the record: the command placing the object
    // (its part of the terrain's surface written) and the object's drawing.
    double commandMs = 0, drawingMs = 0, commandCpuMs = 0, drawingCpuMs = 0;
    int runs = 0;
    SideBySide::CompareWarm(
        state, "gdal_contour",
        [&] {
            auto made = std::make_unique<Placed>();
            const std::vector<API_Guid> before = Objects();
            gMain.contourLineData.layer = 1;
            gMain.contourLineData.show2D = 1;  // shown in plan, as the drawing is what is measured
            HostScript::ExpectDialog(32549, {TypeReal(15, step), Click(1)});
            const double c0 = CpuTime::ProcessSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            gMain.ContourLines();
            host->EndAction();
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = CpuTime::ProcessSeconds();
            gPrims = 0;
            for (const API_Guid& g : Objects())
                if (std::find(before.begin(), before.end(), g) == before.end()) {
                    made->objects.Push(g);
                    API_Elem_Head head{};
                    head.guid = g;
                    ACAPI_Element_ShapePrims(head, CountPrim);
                }
            prims = gPrims;
            commandMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            drawingMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
            commandCpuMs += (c1 - c0) * 1e3;
            drawingCpuMs += (CpuTime::ProcessSeconds() - c1) * 1e3;
            ++runs;
            placed = placed && made->objects.GetSize() == 1;
            return made;
        },
        [&] {
            auto out = std::make_unique<GdalOutput>();
            GDALDatasetH raster = GDALOpen(file.c_str(), GA_ReadOnly);
            out->source = OGR_Dr_CreateDataSource(memVector, "contours", nullptr);
            OGRLayerH layer = OGR_DS_CreateLayer(out->source, "contours", nullptr, wkbLineString, nullptr);
            OGRFieldDefnH field = OGR_Fld_Create("elev", OFTReal);
            OGR_L_CreateField(layer, field, FALSE);
            OGR_Fld_Destroy(field);
            if (raster != nullptr) {
                GDALContourGenerateEx(GDALGetRasterBand(raster, 1), layer, const_cast<char**>(options), nullptr,
                                      nullptr);
                GDALClose(raster);
            }
            gdalLines = static_cast<std::size_t>(OGR_L_GetFeatureCount(layer, TRUE));
            return out;
        },
        false);
    if (!placed)
        state.SkipWithError("the contour command placed no single object");
    state.counters["cells"] = static_cast<double>(side) * side;
    state.counters["levels"] = std::floor(high / step) - std::ceil(low / step) + 1;
    state.counters["ours_prims"] = static_cast<double>(prims);
    state.counters["command_ms"] = runs > 0 ? commandMs / runs : 0;
    state.counters["drawing_ms"] = runs > 0 ? drawingMs / runs : 0;
    state.counters["command_cpu_ms"] = runs > 0 ? commandCpuMs / runs : 0;
    state.counters["drawing_cpu_ms"] = runs > 0 ? drawingCpuMs / runs : 0;
    state.counters["gdal_lines"] = static_cast<double>(gdalLines);
    ImportCommandHarness::Teardown(host);
}

}  // namespace

// 500² = 250,000 cells and 1000² = 1,000,000 cells.
BENCHMARK(BM_Contours)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// The whole object at a side of 1000 nodes, as the goal names it, and a
// small one that shows the fixed costs.
BENCHMARK(BM_ContourObject)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
