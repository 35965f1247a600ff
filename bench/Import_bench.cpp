// The importers' reading (parse and filters, without creating elements) and
// the terrain export's writing, each beside GDAL's C++ API on the same file in
// the same run: a 1000 x 1000 ASCII grid, a million text rows through GDAL's
// CSV driver, a contour drawing of about 1.5 million LWPOLYLINE vertices
// through its DXF driver, and a million vertices written by its XYZ driver.
// The inputs are made here from one synthetic terrain. Counters: ours_ms,
// gdal_ms, ratio_vs_gdal, and our peak heap per input byte; the contour
// drawing also ours_parse_ms (the file read in blocks and its pairs into
// entities) and ours_stores_ms (the vertex and segment stores).
#include "SideBySide.hpp"

#include "addon/3_import/asc/ASCFile.hpp"
#include "addon/3_import/dxf/DXFFile.hpp"
#include "addon/3_import/export/Export.hpp"
#include "addon/3_import/text/TextFile.hpp"

#include <gdal/gdal_priv.h>
#include <gdal/ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Callers pass local coordinates counted from the grid's corner, not the large map ones, so every
// input samples the same surface. For x from 0 to 1000 the heights stay between 170 and 240: 200,
// plus or minus 30 for the waves, plus at most 10 for the slope along x.
double Terrain(double x, double y) { return 200 + 30 * std::sin(x / 170) * std::cos(y / 230) + 0.01 * x; }

fs::path Folder()
{
    // The static's initialiser runs on the first call only, so the folder exists before any path
    // built from it is opened.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "lantova_import_bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The whole file in one read, as the importers read it in a few large ones
// into large pages.
template <class Bytes = std::string>
Bytes Slurp(const fs::path& p)
{
    // Bytes has to be constructible from a size and a fill character and to offer data() and
    // size(); the buffer gets its full size up front, so the read below never makes it grow.
    Bytes bytes(fs::file_size(p), '\0');
    std::FILE* f = std::fopen(p.c_str(), "rb");
    // A short read aborts the run, because a truncated input would be timed as a fast one.
    if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return bytes;
}

// Each input is made once per size and kept for the run.
template <class Make>
const fs::path& Made(std::map<long, fs::path>& made, long size, Make&& make)
{
    auto it = made.find(size);
    // make runs on a miss only. References into a std::map survive later insertions, so a path
    // handed out earlier stays valid when another size is added.
    if (it == made.end())
        it = made.emplace(size, make(size)).first;
    return it->second;
}

// A square grid of n x n cells.
const fs::path& GridFile(long n = 1000)
{
    // Each generator has its own map, so the same number asked of two generators can't return a
    // file of the wrong format.
    static std::map<long, fs::path> made;
    return Made(made, n, [](long n) {
        const fs::path f = Folder() / ("grid_" + std::to_string(n) + ".asc");
        std::ofstream out(f);
        out << "ncols " << n << "\nnrows " << n << "\nxllcorner 500000\nyllcorner 6000000\ncellsize 1\nNODATA_value -9999\n";
        char buf[32];
        for (long r = 0; r < n; ++r) {
            std::string row;
            for (long c = 0; c < n; ++c) {
                // The first row written is the northernmost, as the format wants, hence n - r:
                // with n = 1000 row 0 samples y = 1000 and the last row y = 1.
                std::snprintf(buf, sizeof buf, "%.3f ", Terrain(c, n - r));
                row += buf;
            }
            row.back() = '\n';
            out << row;
        }
        // The stream is closed as the lambda returns, so the file is complete before Made hands
        // out its path.
        return f;
    });
}

// `rows` points on rows of 1000.
const fs::path& CsvFile(long rows)
{
    static std::map<long, fs::path> made;
    return Made(made, rows, [](long rows) {
        const fs::path f = Folder() / ("points_" + std::to_string(rows) + ".csv");
        std::ofstream out(f);
        out << "X,Y,Z\n";
        char buf[96];
        for (long i = 0; i < rows; ++i) {
            // The integer division picks the row and the remainder the place in it: i = 2500 gives
            // x = 500000 + 500 * 1.013 = 500506.5 and y = 6000000 + 2 * 0.987 = 6000001.974.
            const double x = 500000 + (i % 1000) * 1.013, y = 6000000 + (i / 1000) * 0.987;
            std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f\n", x, y, Terrain(x - 500000, y - 6000000));
            out << buf;
        }
        return f;
    });
}

// Contours of a wavy hill every 0.25 m: closed rings of growing radius that
// never cross, each cut into polylines of at most 500 vertices that share
// their end vertices, as contour drawings come; drawing units mm, about
// `wanted` vertices.
const fs::path& ContourFile(long wanted)
{
    static std::map<long, fs::path> made;
    return Made(made, wanted, [](long wanted) {
        const fs::path f = Folder() / ("contours_" + std::to_string(wanted) + ".dxf");
        std::ofstream out(f);
        out << "0\nSECTION\n2\nENTITIES\n";
        char buf[128];
        long vertices = 0;
        // Only whole rings are written, so the total passes `wanted` by up to one ring; vertices
        // shared by two pieces count twice.
        for (int level = 0; vertices < wanted; ++level) {
            const double z = 400 - level * 0.25;
            const double r0 = 20 + level * 2.0;  // metres
            // Vertices lie about 1.2 m apart along the ring: r0 = 20 gives 125.66 / 1.2, cut to
            // 104.
            const int n = std::max(16, static_cast<int>(2 * M_PI * r0 / 1.2));
            std::vector<std::pair<double, double>> ring(static_cast<std::size_t>(n) + 1);
            for (int k = 0; k <= n; ++k) {
                // k % n brings the last vertex back to t = 0, so it equals the first exactly and
                // the ring closes without a rounding gap.
                const double t = 2 * M_PI * (k % n) / n;
                const double r = r0 * (1 + 0.08 * std::sin(5 * t + level * 0.01));
                ring[static_cast<std::size_t>(k)] = {500000 + r * std::cos(t), 6000000 + r * std::sin(t)};
            }
            // Stepping by 499 while taking up to 500 makes neighbours share a vertex: 1000 ring
            // entries give 0 to 499, 499 to 998 and 998 to 999. The condition s + 1 < size keeps a
            // piece of one vertex from being written.
            for (std::size_t s = 0; s + 1 < ring.size(); s += 499) {
                const std::size_t e = std::min(ring.size(), s + 500);
                // Group 90 must hold the exact number of 10/20 pairs that follow; 70 with 0 leaves
                // the piece open, and 38 carries the one height of all its vertices.
                out << "0\nLWPOLYLINE\n8\nCONTOURS\n90\n" << (e - s) << "\n70\n0\n38\n" << z * 1000 << "\n";
                for (std::size_t k = s; k < e; ++k) {
                    std::snprintf(buf, sizeof buf, "10\n%.1f\n20\n%.1f\n", ring[k].first * 1000, ring[k].second * 1000);
                    out << buf;
                }
                vertices += static_cast<long>(e - s);
            }
        }
        out << "0\nENDSEC\n0\nEOF\n";
        return f;
    });
}

double PerInputByte(const SideBySide::Run& r, const fs::path& input)
{
    return r.peakBytes / static_cast<double>(fs::file_size(input));
}

void Counters(benchmark::State& state, const SideBySide::Run& o, const SideBySide::Run& g, const fs::path& input)
{
    // The benchmarks use manual time, so the time reported is ours alone; GDAL's shows up only in
    // the counters. Those are overwritten on each iteration, so the last one's values remain. A
    // ratio below 1 means ours was faster: 50 ms against 200 ms gives 0.25.
    state.SetIterationTime(o.seconds);
    state.counters["ours_ms"] = o.seconds * 1e3;
    state.counters["gdal_ms"] = g.seconds * 1e3;
    state.counters["ratio_vs_gdal"] = o.seconds / g.seconds;
    state.counters["ours_heap_per_input_byte"] = PerInputByte(o, input);
}

template <typename Ours, typename Gdal>
void Side(benchmark::State& state, const fs::path& input, Ours&& ours, Gdal&& gdal)
{
    // GDAL finds no driver by file or by name until its drivers are registered; this stays outside
    // the measured calls.
    GDALAllRegister();
    // Who goes first alternates, so neither side always gets the caches the other warmed. Being
    // static, the turn carries on over repetitions and sizes of the same benchmark.
    static int turn = 0;
    for (auto _ : state) {
        SideBySide::Run o, g;
        if (turn++ % 2 == 0) {
            o = SideBySide::Measure(ours);
            g = SideBySide::Measure(gdal);
        } else {
            g = SideBySide::Measure(gdal);
            o = SideBySide::Measure(ours);
        }
        Counters(state, o, g, input);
    }
}

void GridReading(benchmark::State& state)
{
    const long n = state.range(0);
    // Made before Side is entered, so generating the file is in neither time.
    const fs::path f = GridFile(n);
    // Benchmark arguments are integers, hence millimetres: 1000 becomes 1.0.
    const double near = state.range(1) / 1000.0;
    Side(
        state, f,
        [&] {
            auto a = std::make_unique<ASCFile::ASCFileCls>();
            a->nearDistance = near;
            std::string error;
            a->ReadBytes(Slurp<LargeBytes>(f), {}, error);
            // An empty result aborts, or a failed parse would pass for a very quick one.
            if (a->points.empty())
                std::abort();
            return a;
        },
        [&] {
            GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(f.c_str(), GA_ReadOnly));
            std::vector<float> v(static_cast<std::size_t>(n * n));
            // Window and buffer are both n x n, so GDAL copies cell for cell without resampling;
            // the two zeros mean tightly packed values.
            if (ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, n, n, v.data(), n, n, GDT_Float32, 0, 0) != CE_None)
                std::abort();
            GDALClose(ds);
            return v;
        });
}
// Cells a side, near distance in mm.
BENCHMARK(GridReading)->Args({1000, 0})->Args({1000, 1000})->Args({500, 0})->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3);

void TextReading(benchmark::State& state)
{
    const long rows = state.range(0);
    const fs::path f = CsvFile(rows);
    const double near = state.range(1) / 1000.0;
    Side(
        state, f,
        [&] {
            auto t = std::make_unique<TextFileCls>();
            t->layout = 3;
            t->separatorMode = 4;
            t->separator = ',';
            // The generated file starts with the line X,Y,Z, which is not a point.
            t->headerRow = true;
            t->nearDistance = near;
            t->ReadBytes(Slurp<LargeBytes>(f), {});
            // A loose bound that catches only a reading that lost most of its points: a million
            // rows must leave at least 100000.
            if (t->points.size() < static_cast<std::size_t>(rows / 10))
                std::abort();
            return t;
        },
        [&] {
            GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(f.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
            OGRLayer* layer = ds->GetLayer(0);
            std::vector<std::array<double, 3>> pts;
            pts.reserve(static_cast<std::size_t>(rows));
            for (auto& feature : layer)
                pts.push_back({feature->GetFieldAsDouble(0), feature->GetFieldAsDouble(1), feature->GetFieldAsDouble(2)});
            GDALClose(ds);
            return pts;
        });
}
// Rows, near distance in mm.
BENCHMARK(TextReading)->Args({1000000, 0})->Args({1000000, 100})->Args({500000, 100})->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3);

void ContourReading(benchmark::State& state)
{
    const fs::path f = ContourFile(state.range(0));
    Side(
        state, f,
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            auto d = std::make_unique<DXFFileCls>();
            std::string error;
            // The file in blocks as it is parsed, as the importer reads it.
            std::FILE* file = std::fopen(f.c_str(), "rb");
            // If the file didn't open, && skips Parse. The callback reports end of file as success
            // with got = 0, and false only for a read error.
            const bool parsed = file != nullptr &&
                d->Parse([&](char* into, std::size_t room, std::size_t& got, std::string&) {
                    got = std::fread(into, 1, room, file);
                    return std::ferror(file) == 0;
                }, fs::file_size(f), error);
            if (file != nullptr)
                std::fclose(file);
            if (!parsed)
                std::abort();
            for (auto& l : d->layers)
                l.import = l.breakLines = true;
            // Taken after the layers are marked, so that loop counts as parsing and ReadEntities
            // is timed alone.
            const auto t1 = std::chrono::steady_clock::now();
            d->ReadEntities();
            const auto t2 = std::chrono::steady_clock::now();
            state.counters["ours_parse_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
            state.counters["ours_stores_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
            return d;
        },
        [&] {
            GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(f.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
            OGRLayer* layer = ds->GetLayer(0);
            std::vector<std::array<double, 3>> pts;
            for (auto& feature : layer) {
                const OGRGeometry* g = feature->GetGeometryRef();
                // wkbFlatten drops the Z flag from the type, so lines with heights match
                // wkbLineString too.
                if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbLineString)
                    for (const OGRPoint& p : *g->toLineString())
                        pts.push_back({p.getX(), p.getY(), p.getZ()});
            }
            GDALClose(ds);
            return pts;
        });
}
// Vertices about.
BENCHMARK(ContourReading)->Arg(1500000)->Arg(750000)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3);

void ExportWriting(benchmark::State& state)
{
    std::vector<std::array<double, 3>> v;
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c)
            v.push_back({500000.0 + c, 6000000.0 + r, Terrain(c, r)});
    const fs::path ours = Folder() / "export.txt", theirs = Folder() / "export.xyz";
    // The grid file isn't read here; its size is only the divisor for the heap per input byte.
    Side(
        state, GridFile(),
        [&] {
            ExportCls e;
            e.file = VF_Location(VF_String(ours.c_str(), VF_String::EncUTF8));
            std::string text;
            // One allocation of 40 MB for the million points, so the text doesn't regrow while
            // lines average 40 bytes or less.
            text.reserve(v.size() * 40);
            for (const auto& p : v)
                e.AppendLine(text, p[0], p[1], p[2]);
            if (!e.WriteData(text))
                std::abort();
            return text.size();
        },
        [&] {
            GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
            GDALDataset* ds = mem->Create("", 1000, 1000, 1, GDT_Float64, nullptr);
            // GDAL's origin is a cell's corner and XYZ writes cell centres, so half a cell is
            // taken off: column 0 lands on 500000 - 0.5 + 0.5 = 500000. The positive row step
            // makes row 0 the lowest y, matching the order of v.
            double gt[6] = {500000 - 0.5, 1, 0, 6000000 - 0.5, 0, 1};
            ds->SetGeoTransform(gt);
            std::vector<double> z(v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                z[i] = v[i][2];
            if (ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 1000, 1000, z.data(), 1000, 1000, GDT_Float64, 0, 0) != CE_None)
                std::abort();
            const char* options[] = {"DECIMAL_PRECISION=3", "COLUMN_SEPARATOR=\t", nullptr};
            GDALDataset* out = GetGDALDriverManager()->GetDriverByName("XYZ")->CreateCopy(
                theirs.c_str(), ds, FALSE, const_cast<char**>(options), nullptr, nullptr);
            // Closing flushes the written file, so it belongs inside the measured call; the copy
            // is closed before its source.
            GDALClose(out);
            GDALClose(ds);
            return z.size();
        });
}
BENCHMARK(ExportWriting)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3);

}  // namespace
