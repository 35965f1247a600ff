// The grid, drawing, shapefile and SOSI import commands whole, as a user runs
// them (the add-on loaded through its entry points, the file chosen, the
// dialogs confirmed with every element kept, the points and break lines
// created with their records in one undo step, the notifications delivered),
// each beside GDAL's read-all of the same file (open, then every band or
// feature with its geometry) in the same run. The inputs are made at run time
// from one synthetic terrain: an ESRI ASCII grid, a DXF of contour
// polylines, a PointZ shapefile with its index and table, and a SOSI file of
// contour curves, each at about 30k, 100k and 1M points. Counters: ours_ms,
// gdal_ms, ratio_vs_gdal, the same in CPU time (*_cpu_ms, cpu_ratio_vs_gdal),
// points and lines created, and the heap peak of the
// command per point created with the file's bytes taken off
// (bytes_per_point; every allocation, malloc's included), and the figures of
// the untimed first runs (cold_*, see Whole). One timed run each: pass
// --benchmark_repetitions=3 for medians.
#include "SideBySide.hpp"

#include "ImportCommandHarness.hpp"

#include "host/answers/Answers.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Project.hpp"

#include <gdal/gdal_priv.h>
#include <gdal/ogrsf_frmts.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace HostScript;

double Terrain(double x, double y) { return 200 + 30 * std::sin(x / 170) * std::cos(y / 230) + 0.01 * x; }

fs::path Folder()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "lantova_import_commands_bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Each input is made once per size and kept for the run.
template <class Make>
const fs::path& Made(std::map<long, fs::path>& made, long size, Make&& make)
{
    auto it = made.find(size);
    if (it == made.end())
        it = made.emplace(size, make(size)).first;
    return it->second;
}

// A square grid of about `cells` cells, 1 m apart.
const fs::path& GridFile(long cells)
{
    static std::map<long, fs::path> made;
    return Made(made, cells, [](long cells) {
        const long n = std::lround(std::sqrt(static_cast<double>(cells)));
        const fs::path f = Folder() / ("grid_" + std::to_string(cells) + ".asc");
        std::ofstream out(f);
        out << "ncols " << n << "\nnrows " << n << "\nxllcorner 500000\nyllcorner 6000000\ncellsize 1\nNODATA_value -9999\n";
        char buf[32];
        for (long r = 0; r < n; ++r) {
            std::string row;
            for (long c = 0; c < n; ++c) {
                std::snprintf(buf, sizeof buf, "%.3f ", Terrain(c, n - r));
                row += buf;
            }
            row.back() = '\n';
            out << row;
        }
        return f;
    });
}

// Contours of a wavy hill every 0.25 m: closed rings of growing radius that
// never cross, vertices about 1.2 m apart, each ring cut into pieces of at
// most 500 vertices that share their end vertices, as contour drawings come;
// about `wanted` vertices. `piece` writes one piece at its height.
using Piece = std::function<void(const std::vector<std::pair<double, double>>&, std::size_t, std::size_t, double)>;
void Contours(long wanted, const Piece& piece)
{
    long vertices = 0;
    for (int level = 0; vertices < wanted; ++level) {
        const double z = 400 - level * 0.25;
        const double r0 = 20 + level * 2.0;
        const int n = std::max(16, static_cast<int>(2 * M_PI * r0 / 1.2));
        std::vector<std::pair<double, double>> ring(static_cast<std::size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double t = 2 * M_PI * (k % n) / n;
            const double r = r0 * (1 + 0.08 * std::sin(5 * t + level * 0.01));
            ring[static_cast<std::size_t>(k)] = {500000 + r * std::cos(t), 6000000 + r * std::sin(t)};
        }
        for (std::size_t s = 0; s + 1 < ring.size(); s += 499) {
            const std::size_t e = std::min(ring.size(), s + 500);
            piece(ring, s, e, z);
            vertices += static_cast<long>(e - s);
        }
    }
}

// The contours as LWPOLYLINEs with their elevation, drawing units mm.
const fs::path& ContourDxf(long wanted)
{
    static std::map<long, fs::path> made;
    return Made(made, wanted, [](long wanted) {
        const fs::path f = Folder() / ("contours_" + std::to_string(wanted) + ".dxf");
        std::ofstream out(f);
        out << "0\nSECTION\n2\nENTITIES\n";
        char buf[128];
        Contours(wanted, [&](const auto& ring, std::size_t s, std::size_t e, double z) {
            out << "0\nLWPOLYLINE\n8\nCONTOURS\n90\n" << (e - s) << "\n70\n0\n38\n" << z * 1000 << "\n";
            for (std::size_t k = s; k < e; ++k) {
                std::snprintf(buf, sizeof buf, "10\n%.1f\n20\n%.1f\n", ring[k].first * 1000, ring[k].second * 1000);
                out << buf;
            }
        });
        out << "0\nENDSEC\n0\nEOF\n";
        return f;
    });
}

// The contours as SOSI curves in centimetres, north before east.
const fs::path& ContourSosi(long wanted)
{
    static std::map<long, fs::path> made;
    return Made(made, wanted, [](long wanted) {
        const fs::path f = Folder() / ("contours_" + std::to_string(wanted) + ".sos");
        std::ofstream out(f);
        // ISO 8859-1, which GDAL's SOSI reader needs for its header.
        out << ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xd8 0 0\n...ENHET 0.01\n"
               "..OMR\xc5" "DE\n...MIN-N\xd8 599000000 49000000\n...MAX-N\xd8 601000000 51000000\n..SOSI-VERSJON 4.0\n"
               "..SOSI-NIV\xc5 2\n";
        char buf[64];
        long id = 0;
        Contours(wanted, [&](const auto& ring, std::size_t s, std::size_t e, double z) {
            std::snprintf(buf, sizeof buf, "%.2f", z);
            out << ".KURVE " << ++id << ":\n..OBJTYPE H\xf8ydekurve\n..H\xd8YDE " << buf << "\n..N\xd8\n";
            for (std::size_t k = s; k < e; ++k) {
                std::snprintf(buf, sizeof buf, "%lld %lld\n", std::llround(ring[k].second * 100),
                              std::llround(ring[k].first * 100));
                out << buf;
            }
        });
        out << ".SLUTT\n";
        return f;
    });
}

void Put32BE(std::vector<char>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (24 - 8 * i)) & 0xff);
}
template <class T>
void PutLE(std::vector<char>& b, std::size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof v);  // the machine is little-endian
}

// `count` survey points as a PointZ shapefile with its index and a table of
// their numbers, on rows of 1000.
const fs::path& PointShapefile(long count)
{
    static std::map<long, fs::path> made;
    return Made(made, count, [](long count) {
        const fs::path f = Folder() / ("points_" + std::to_string(count) + ".shp");
        constexpr std::size_t kRecord = 8 + 36;
        std::vector<char> shp(100 + kRecord * static_cast<std::size_t>(count)), shx(100 + 8 * static_cast<std::size_t>(count));
        double box[6] = {1e300, 1e300, -1e300, -1e300, 1e300, -1e300};
        for (long i = 0; i < count; ++i) {
            const double x = 500000 + (i % 1000) * 1.013, y = 6000000 + (i / 1000) * 0.987;
            const double z = Terrain(x - 500000, y - 6000000);
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y), box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y), box[4] = std::min(box[4], z), box[5] = std::max(box[5], z);
            const std::size_t at = 100 + kRecord * static_cast<std::size_t>(i);
            Put32BE(shp, at, static_cast<std::int32_t>(i + 1));
            Put32BE(shp, at + 4, 18);  // 36 bytes in 16-bit words
            PutLE<std::int32_t>(shp, at + 8, 11);
            PutLE(shp, at + 12, x), PutLE(shp, at + 20, y), PutLE(shp, at + 28, z), PutLE(shp, at + 36, 0.0);
            Put32BE(shx, 100 + 8 * static_cast<std::size_t>(i), static_cast<std::int32_t>(at / 2));
            Put32BE(shx, 104 + 8 * static_cast<std::size_t>(i), 18);
        }
        for (auto* b : {&shp, &shx}) {
            Put32BE(*b, 0, 9994);
            Put32BE(*b, 24, static_cast<std::int32_t>(b->size() / 2));
            PutLE<std::int32_t>(*b, 28, 1000);
            PutLE<std::int32_t>(*b, 32, 11);
            for (int k = 0; k < 4; ++k)
                PutLE(*b, 36 + 8 * k, box[k]);
            PutLE(*b, 68, box[4]), PutLE(*b, 76, box[5]);
        }
        // The table: one numeric field ID of 10 digits.
        // Its header of 65 bytes zeros, its records blanks.
        std::vector<char> dbf(32 + 32 + 1, '\0');
        dbf.resize(dbf.size() + 11 * static_cast<std::size_t>(count) + 1, ' ');
        dbf[0] = 3, dbf[1] = 124, dbf[2] = 1, dbf[3] = 1;
        PutLE<std::int32_t>(dbf, 4, static_cast<std::int32_t>(count));
        PutLE<std::int16_t>(dbf, 8, 65);
        PutLE<std::int16_t>(dbf, 10, 11);
        std::memcpy(dbf.data() + 32, "ID", 2);
        dbf[32 + 11] = 'N', dbf[32 + 16] = 10;
        dbf[64] = 0x0d;
        char buf[32];
        for (long i = 0; i < count; ++i) {
            std::snprintf(buf, sizeof buf, " %10ld", i + 1);
            std::memcpy(dbf.data() + 65 + 11 * static_cast<std::size_t>(i), buf, 11);
        }
        dbf.back() = 0x1a;
        auto write = [](const fs::path& p, const std::vector<char>& b) { std::ofstream(p, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size())); };
        write(f, shp);
        write(fs::path(f).replace_extension(".shx"), shx);
        write(fs::path(f).replace_extension(".dbf"), dbf);
        return f;
    });
}

std::uintmax_t FileBytes(const fs::path& f)
{
    std::uintmax_t n = fs::file_size(f);
    if (f.extension() == ".shp")
        for (const char* ext : {".shx", ".dbf"})
            n += fs::file_size(fs::path(f).replace_extension(ext));
    return n;
}

// GDAL's read-all: every feature of every layer with its geometry and fields.
std::size_t GdalVectorReadAll(const fs::path& f)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(f.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (ds == nullptr)
        std::abort();
    std::size_t vertices = 0;
    for (OGRLayer* layer : ds->GetLayers())
        for (auto& feature : layer) {
            const OGRGeometry* g = feature->GetGeometryRef();
            if (g == nullptr)
                continue;
            const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
            if (t == wkbPoint)
                ++vertices;
            else if (t == wkbLineString)
                vertices += static_cast<std::size_t>(g->toLineString()->getNumPoints());
            benchmark::DoNotOptimize(feature->GetFieldAsDouble(0));
        }
    GDALClose(ds);
    return vertices;
}

std::size_t GdalGridReadAll(const fs::path& f)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(f.c_str(), GA_ReadOnly));
    if (ds == nullptr)
        std::abort();
    const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize();
    std::vector<float> v(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, w, h, v.data(), w, h, GDT_Float32, 0, 0) != CE_None)
        std::abort();
    GDALClose(ds);
    return v.size();
}

struct Command {
    std::function<const fs::path&(long)> input;
    std::function<void(const std::string&)> script;  // the file chosen and the dialogs answered
    std::function<void()> run;
    std::function<std::size_t(const fs::path&)> gdal;
    // Forgets what the reference kept of an earlier read of the file, so
    // that each of its reads is a first one as ours is.
    std::function<void(const fs::path&)> forget = [](const fs::path&) {};
};

// GDAL's SOSI reader keeps an index of the file in a folder beside it, named
// after it, and a later read of the file reads the index instead: ten times
// faster.
void ForgetSosiIndex(const fs::path& f)
{
    std::error_code ec;
    fs::remove_all(f.parent_path() / f.stem(), ec);
}

// One run of our command on a fresh host: its time, its heap peak, and what
// it made.
struct OursRun {
    AllHeap::Measured measured;
    std::size_t points = 0, lines = 0;
};

OursRun RunOurs(const Command& c, const fs::path& f, long size)
{
    OursRun run;
    std::unique_ptr<SimHost> host = ImportCommandHarness::FreshHost();
    // The file where a user keeps it, with its side files: in the host's home.
    const fs::path dir = fs::path(host->Home()) / "survey";
    fs::create_directories(dir);
    for (const char* ext : {"", ".shx", ".dbf"}) {
        const fs::path from = *ext != '\0' ? fs::path(f).replace_extension(ext) : f;
        if (fs::exists(from))
            fs::copy_file(from, dir / from.filename(), fs::copy_options::overwrite_existing);
    }
    c.script((dir / f.filename()).string());
    run.measured = AllHeap::Measure([&] {
        c.run();
        HostModel::Notify::Deliver();
    });
    for (const auto& [order, rec] : HostModel::TheProject().elements) {
        run.points += rec.elem.header.typeID == API_ElemType_Hotspot;
        run.lines += rec.elem.header.typeID == API_ElemType_Line;
    }
    // A dialog answered wrongly would leave little made and a fast figure.
    if (run.points < static_cast<std::size_t>(size) / 4) {
        std::fprintf(stderr, "only %zu points made\n", run.points);
        std::abort();
    }
    for (const auto& v : HostLog::TakeViolations())
        std::fprintf(stderr, "violation: %s: %s\n", v.call.c_str(), v.reason.c_str());
    ImportCommandHarness::Teardown(host);
    return run;
}

// Both sides run once untimed and then once timed, the first of them
// alternating from one repetition to the next. On a virtual machine whose
// host has taken its idle memory back, the first write to each fresh page
// costs the hypervisor's time: here 2.3 ms per MB, thirty times a write to a
// page given back a moment ago. A side run first in a new process pays it
// for all it allocates, and a side run after the other reuses the other's
// freed pages. The first runs give both sides the same memory; their
// figures are kept as cold_ours_ms, cold_gdal_ms and cold_ratio_vs_gdal
// (ours first, on fresh memory: the figure of the first import in a new
// session of such a machine).
void Whole(benchmark::State& state, const Command& c)
{
    static int turn = 0;
    const long size = state.range(0);
    const fs::path f = c.input(size);
    GDALAllRegister();
    double oursSeconds = 0, gdalSeconds = 0, oursPeak = 0, coldOurs = 0, coldGdal = 0;
    double oursCpu = 0, gdalCpu = 0, coldOursCpu = 0, coldGdalCpu = 0;
    std::size_t points = 0, lines = 0, read = 0;
    const auto gdal = [&] {
        c.forget(f);
        const AllHeap::Measured g = AllHeap::Measure([&] { read = c.gdal(f); });
        if (read == 0)
            std::abort();
        return g;
    };
    for (auto _ : state) {
        const OursRun cold = RunOurs(c, f, size);
        coldOurs += cold.measured.seconds;
        coldOursCpu += cold.measured.cpuSeconds;
        // The memory of both runs: the first also takes what the host keeps
        // ready for later (its large pages mapped ahead), which the second
        // then finds there.
        oursPeak = std::max(oursPeak, cold.measured.peakBytes);
        const AllHeap::Measured coldG = gdal();
        coldGdal += coldG.seconds;
        coldGdalCpu += coldG.cpuSeconds;
        AllHeap::Measured gdalTimed;
        const bool gdalFirst = turn++ % 2 == 1;
        if (gdalFirst)
            gdalTimed = gdal();
        const OursRun o = RunOurs(c, f, size);
        if (!gdalFirst)
            gdalTimed = gdal();
        points = o.points;
        lines = o.lines;
        state.SetIterationTime(o.measured.seconds);
        oursSeconds += o.measured.seconds;
        gdalSeconds += gdalTimed.seconds;
        oursCpu += o.measured.cpuSeconds;
        gdalCpu += gdalTimed.cpuSeconds;
        oursPeak = std::max(oursPeak, o.measured.peakBytes);
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || points == 0)
        return;
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["gdal_ms"] = gdalSeconds / n * 1e3;
    state.counters["ratio_vs_gdal"] = oursSeconds / gdalSeconds;
    state.counters["cold_ours_ms"] = coldOurs / n * 1e3;
    state.counters["cold_gdal_ms"] = coldGdal / n * 1e3;
    state.counters["cold_ratio_vs_gdal"] = coldOurs / coldGdal;
    // The same in CPU time, every thread of the process counted.
    state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
    state.counters["gdal_cpu_ms"] = gdalCpu / n * 1e3;
    state.counters["cpu_ratio_vs_gdal"] = gdalCpu > 0 ? oursCpu / gdalCpu : 0;
    state.counters["cold_ours_cpu_ms"] = coldOursCpu / n * 1e3;
    state.counters["cold_gdal_cpu_ms"] = coldGdalCpu / n * 1e3;
    state.counters["cold_cpu_ratio_vs_gdal"] = coldGdalCpu > 0 ? coldOursCpu / coldGdalCpu : 0;
    state.counters["points"] = static_cast<double>(points);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["gdal_vertices"] = static_cast<double>(read);
    state.counters["bytes_per_point"] =
        std::max(0.0, oursPeak - static_cast<double>(FileBytes(f))) / static_cast<double>(points);
}

void GridImportCommand(benchmark::State& state)
{
    Whole(state, {GridFile,
                  [](const std::string& file) {
                      ExpectFiles({file});
                      // Every cell kept: no thinning by distance.
                      ExpectDialog(32577, {Act::TypeReal(19, 0), Act::Click(1)});
                      ExpectDialog(32569, {Act::Click(1)});
                  },
                  [] { gMain.ImportASC(); }, GdalGridReadAll});
}

void DrawingImportCommand(benchmark::State& state)
{
    Whole(state, {ContourDxf,
                  [](const std::string& file) {
                      ExpectFiles({file});
                      // Every layer imported, with break lines.
                      ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(1)});
                      ExpectDialog(32569, {Act::Click(1)});
                  },
                  [] { gMain.ImportDXF(); }, GdalVectorReadAll});
}

void ShapefileTerrainCommand(benchmark::State& state)
{
    Whole(state, {PointShapefile,
                  [](const std::string& file) {
                      ExpectFiles({file});
                      ExpectDialog(32572, {Act::TypeReal(7, 0.0), Act::Click(1)});
                  },
                  [] { gMain.SHAPEMesh(); }, GdalVectorReadAll});
}

void SosiTerrainCommand(benchmark::State& state)
{
    Whole(state, {ContourSosi,
                  [](const std::string& file) {
                      ExpectDialog(32538, {Act::Click(8)});
                      ExpectFiles({file});
                      // Every type with break lines, no thinning of points or lines.
                      ExpectDialog(32543, {Act::Click(11), Act::Click(26), Act::TypeReal(20, 0.0),
                                           Act::TypeReal(22, 0.0), Act::Click(1)});
                      ExpectDialog(32544, {Act::Click(1)});
                  },
                  [] { gMain.ImportSOSI(); }, GdalVectorReadAll, ForgetSosiIndex});
}

// 30k too: a small survey, where what a command keeps whatever the size
// weighs most on each point.
#define IMPORT_BENCH(name) \
    BENCHMARK(name)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
IMPORT_BENCH(GridImportCommand);
IMPORT_BENCH(DrawingImportCommand);
IMPORT_BENCH(ShapefileTerrainCommand);
IMPORT_BENCH(SosiTerrainCommand);

}  // namespace
