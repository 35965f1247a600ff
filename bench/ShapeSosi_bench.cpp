// Shapefile and SOSI reading beside GDAL on the same generated files in the
// same run: a million PointZ records with their table, PolyLineZ with 1.5
// million vertices, and a SOSI contour file of about a million points in
// ISO 8859-10 (through GDAL's SOSI driver). Our side reads the files (the
// shapefiles in large blocks) and builds its records; GDAL's side reads every
// feature's geometry (and fields). bytes_per_input_byte: our heap peak over
// the input files' size (SOSI read in blocks, as the importer reads it), and
// bytes_per_input_byte_tenth the same on files a tenth as large.
#include "SideBySide.hpp"

#include "addon/3_import/shape/ShapeRead.hpp"
#include "addon/3_import/sosi/SOSIRead.hpp"

#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Folder()
{
    static const fs::path p = [] {
        fs::path f = fs::temp_directory_path() / "lantova-import-bench";
        fs::create_directories(f);
        return f;
    }();
    return p;
}

void BE(std::vector<char>& b, std::int32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}
void LE(std::vector<char>& b, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}
void D(std::vector<char>& b, double d)
{
    char c[8];
    std::memcpy(c, &d, 8);
    b.insert(b.end(), c, c + 8);
}

void Header(std::vector<char>& b, std::int32_t type, std::size_t totalBytes)
{
    BE(b, 9994);
    for (int i = 0; i < 5; ++i)
        BE(b, 0);
    BE(b, std::int32_t(totalBytes / 2));
    LE(b, 1000);
    LE(b, type);
    for (int i = 0; i < 8; ++i)
        D(b, i < 4 ? (i < 2 ? 0.0 : 1e6) : 0.0);
}

// Writes .shp, .shx (and .dbf for points): `records` of `perRecord` vertices.
void WriteShapefile(const fs::path& base, std::int32_t type, long records, long perRecord, bool table)
{
    std::vector<char> body, index;
    std::vector<std::pair<std::int32_t, std::int32_t>> offsets;
    std::size_t pos = 100;
    for (long r = 0; r < records; ++r) {
        std::vector<char> c;
        LE(c, type);
        if (type == 11) {
            D(c, double(r % 1000) * 1.5);
            D(c, double(r / 1000) * 1.5);
            D(c, 100.0 + double(r % 77));
            D(c, 0.0);
        } else {
            for (int i = 0; i < 4; ++i)
                D(c, 0.0);
            LE(c, 1);
            LE(c, std::int32_t(perRecord));
            LE(c, 0);
            for (long k = 0; k < perRecord; ++k) {
                D(c, double(k));
                D(c, double(r) * 10.0 + double(k % 7));
            }
            D(c, 0.0);
            D(c, 0.0);
            for (long k = 0; k < perRecord; ++k)
                D(c, 100.0 + double(r));
        }
        BE(body, std::int32_t(r + 1));
        BE(body, std::int32_t(c.size() / 2));
        body.insert(body.end(), c.begin(), c.end());
        offsets.push_back({std::int32_t(pos / 2), std::int32_t(c.size() / 2)});
        pos += 8 + c.size();
    }
    std::vector<char> shp, shx;
    Header(shp, type, 100 + body.size());
    shp.insert(shp.end(), body.begin(), body.end());
    Header(shx, type, 100 + offsets.size() * 8);
    for (auto [o, l] : offsets) {
        BE(shx, o);
        BE(shx, l);
    }
    std::ofstream(base.string() + ".shp", std::ios::binary).write(shp.data(), long(shp.size()));
    std::ofstream(base.string() + ".shx", std::ios::binary).write(shx.data(), long(shx.size()));
    // The table: an integer and a decimal field.
    std::vector<char> dbf;
    const std::int64_t n = table ? records : records;
    dbf.push_back(3);
    dbf.push_back(126);
    dbf.push_back(1);
    dbf.push_back(1);
    LE(dbf, std::int32_t(n));
    const std::uint16_t headerLen = 32 + 2 * 32 + 1, recordLen = 1 + 10 + 12;
    dbf.push_back(char(headerLen & 0xFF));
    dbf.push_back(char(headerLen >> 8));
    dbf.push_back(char(recordLen & 0xFF));
    dbf.push_back(char(recordLen >> 8));
    dbf.resize(32, 0);
    auto field = [&](const char* name, char t, int len, int dec) {
        char f[32] = {};
        std::strncpy(f, name, 10);
        f[11] = t;
        f[16] = char(len);
        f[17] = char(dec);
        dbf.insert(dbf.end(), f, f + 32);
    };
    field("ID", 'N', 10, 0);
    field("ELEV", 'N', 12, 3);
    dbf.push_back(0x0D);
    char row[32];
    for (std::int64_t r = 0; r < n; ++r) {
        std::snprintf(row, sizeof row, " %10lld%12.3f", static_cast<long long>(r), 100.0 + double(r % 77));
        dbf.insert(dbf.end(), row, row + recordLen);
    }
    dbf.push_back(0x1A);
    std::ofstream(base.string() + ".dbf", std::ios::binary).write(dbf.data(), long(dbf.size()));
}

// About a million contour points (1000 contours of 1000) in ISO 8859-10, in
// metres with unit 0.01.
fs::path WriteSosi(int contours = 1000)
{
    const fs::path p = Folder() / (contours == 1000 ? "contours.sos" : "contours_" + std::to_string(contours) + ".sos");
    if (fs::exists(p))
        return p;
    std::string s = ".HODE\r\n..TEGNSETT ISO8859-10\r\n..TRANSPAR\r\n...KOORDSYS 22\r\n...ORIGO-N\xD8 0 0\r\n"
                    "...ENHET 0.01\r\n..OMR\xC5" "DE\r\n...MIN-N\xD8 0 0\r\n...MAX-N\xD8 100000 100000\r\n"
                    "..SOSI-VERSJON 4.0\r\n..SOSI-NIV\xC5 2\r\n";
    char row[64];
    for (int c = 0; c < contours; ++c) {
        std::snprintf(row, sizeof row, ".KURVE %d:\r\n", c + 1);
        s += row;
        s += "..OBJTYPE H\xF8ydekurve\r\n";
        std::snprintf(row, sizeof row, "..H\xD8YDE %d\r\n..N\xD8\r\n", 100 + c);
        s += row;
        for (int k = 0; k < 1000; ++k) {
            std::snprintf(row, sizeof row, "%d %d\r\n", 660000000 + c * 1000 + (k % 13), 30000000 + k * 100);
            s += row;
        }
    }
    s += ".SLUTT\r\n";
    std::ofstream(p, std::ios::binary) << s;
    return p;
}

// Hands `read` a source over the file and its length.
template <typename Read>
void FileSource(const fs::path& p, Read&& read)
{
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr)
        return;
    const SHPByteSource src = [f](std::uint8_t* into, std::size_t max) { return std::fread(into, 1, max, f); };
    read(src, std::uint64_t(fs::file_size(p)));
    std::fclose(f);
}

// Every feature's geometry (and fields) through GDAL; the sum keeps it honest.
double GdalRead(const fs::path& p, bool fields)
{
    GDALDatasetH ds = GDALOpenEx(p.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (ds == nullptr)
        return -1;
    double sum = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGRFeatureH f;
        while ((f = OGR_L_GetNextFeature(layer)) != nullptr) {
            OGRGeometryH g = OGR_F_GetGeometryRef(f);
            if (g != nullptr) {
                const int parts = OGR_G_GetGeometryCount(g);
                if (parts == 0) {
                    for (int i = 0; i < OGR_G_GetPointCount(g); ++i)
                        sum += OGR_G_GetX(g, i);
                } else {
                    for (int k = 0; k < parts; ++k) {
                        OGRGeometryH s = OGR_G_GetGeometryRef(g, k);
                        for (int i = 0; i < OGR_G_GetPointCount(s); ++i)
                            sum += OGR_G_GetX(s, i);
                    }
                }
            }
            if (fields)
                for (int i = 0; i < OGR_F_GetFieldCount(f); ++i)
                    sum += OGR_F_GetFieldAsDouble(f, i);
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return sum;
}

// Our reading of the shapefile (and its table) in large blocks.
auto ReadShapes(const fs::path& shp, const fs::path& dbfPath, bool table)
{
    auto gis = std::make_unique<GISCls>();
    FileSource(shp, [&](const SHPByteSource& src, std::uint64_t size) { gis->ReadSHP(src, size); });
    auto dbf = std::make_unique<DBFTable>();
    if (table)
        FileSource(dbfPath, [&](const SHPByteSource& src, std::uint64_t size) { dbf->ReadDBF(src, size); });
    return std::make_pair(std::move(gis), std::move(dbf));
}

// Our heap peak over the input size, on the files of `base` (made when missing).
double MemoryPerInputByte(const fs::path& base, std::int32_t type, long records, long perRecord)
{
    const bool table = type == 11;
    if (!fs::exists(base.string() + ".shp"))
        WriteShapefile(base, type, records, perRecord, table);
    const fs::path shp = base.string() + ".shp", dbfPath = base.string() + ".dbf";
    const double inputBytes = double(fs::file_size(shp) + (table ? fs::file_size(dbfPath) : 0));
    return SideBySide::Measure([&] { return ReadShapes(shp, dbfPath, table); }).peakBytes / inputBytes;
}

void Shapes(benchmark::State& state, std::int32_t type, long records, long perRecord)
{
    GDALAllRegister();
    const fs::path base = Folder() / (type == 11 ? "points" : "lines");
    if (!fs::exists(base.string() + ".shp"))
        WriteShapefile(base, type, records, perRecord, type == 11);
    const fs::path shp = base.string() + ".shp", dbfPath = base.string() + ".dbf";
    SideBySide::Compare(
        state, "gdal", [&] { return ReadShapes(shp, dbfPath, type == 11); },
        [&] { return GdalRead(shp, type == 11); }, false);
    state.counters["bytes_per_input_byte"] = MemoryPerInputByte(base, type, records, perRecord);
    // A tenth of the records: what is fixed per file shows against what grows.
    state.counters["bytes_per_input_byte_tenth"] =
        MemoryPerInputByte(Folder() / (type == 11 ? "points_tenth" : "lines_tenth"), type, records / 10, perRecord);
}

void BM_PointZWithTable(benchmark::State& state) { Shapes(state, 11, 1000000, 1); }
void BM_PolyLineZ(benchmark::State& state) { Shapes(state, 13, 1500, 1000); }

// Our reading of a SOSI file: the file in blocks, the index, every contour's
// records.
std::unique_ptr<SOSIReader> ReadSosi(const fs::path& p)
{
    auto r = std::make_unique<SOSIReader>();
    r->mode = 2;
    r->lineDistance = 0.0;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr)
        return r;
    SOSISource source;
    source.read = [f](std::uint8_t* into, std::size_t max) { return std::fread(into, 1, max, f); };
    source.rewind = [f] { return std::fseek(f, 0, SEEK_SET) == 0; };
    r->AddFile(p.filename().string(), source);
    std::fclose(f);
    r->IncludeAll();
    r->ImportData();
    return r;
}

void BM_SosiContours(benchmark::State& state)
{
    GDALAllRegister();
    const fs::path p = WriteSosi();
    SideBySide::Compare(state, "gdal", [&] { return ReadSosi(p); }, [&] { return GdalRead(p, false); }, false);
    for (int contours : {1000, 100}) {
        const fs::path f = WriteSosi(contours);
        const double peak = SideBySide::Measure([&] { return ReadSosi(f); }).peakBytes;
        state.counters[contours == 1000 ? "bytes_per_input_byte" : "bytes_per_input_byte_tenth"] =
            peak / double(fs::file_size(f));
    }
}

}  // namespace

BENCHMARK(BM_PointZWithTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PolyLineZ)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SosiContours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
