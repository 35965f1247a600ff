// Contour lines of terrains built from real elevation grids, against GDAL's
// contour generator on the same grid at the same levels. The grid goes through
// the add-on as a user would take it: the grid import, an outline on the
// grid's nodes, the terrain command and the contour command; the lines are
// then traced as the contour object draws them, from the terrain body it
// names. GDAL contours the grid's cell centres by its own rule on each cell
// while we contour a triangulation of the same nodes, so the lines agree
// within one cell, and their counts of rings and open lines per level agree.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/library/StandIn.hpp"
#include "standins/ContourTrace.hpp"
#include "standins/TerrainStandIns.hpp"
#include "tests/support/Oracles.hpp"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using HostScript::Act::Click;
using HostScript::Act::TypeReal;

// GDAL's lines, one level and a closed flag each, closed rings without the
// repeated first point.
const char* const kGdalContours = R"(import sys
from osgeo import gdal, ogr
gdal.UseExceptions()
src = gdal.Open(sys.argv[1])
band = src.GetRasterBand(1)
ds = ogr.GetDriverByName('Memory').CreateDataSource('m')
lyr = ds.CreateLayer('c')
lyr.CreateField(ogr.FieldDefn('id', ogr.OFTInteger))
lyr.CreateField(ogr.FieldDefn('elev', ogr.OFTReal))
gdal.ContourGenerateEx(band, lyr, options=['LEVEL_INTERVAL=' + sys.argv[2], 'ID_FIELD=0', 'ELEV_FIELD=1'])
out = []
for f in lyr:
    g = f.GetGeometryRef()
    pts = [g.GetPoint_2D(i) for i in range(g.GetPointCount())]
    closed = len(pts) > 3 and pts[0] == pts[-1]
    if closed:
        pts = pts[:-1]
    out.append('L %.17g %d %d' % (f.GetField(1), closed, len(pts)))
    out.extend('%.17g %.17g' % p for p in pts)
print('\n'.join(out))
)";

struct Polyline {
    double level = 0;
    bool closed = false;
    std::vector<API_Coord> points;
};

// The largest distance from any point of `from` (sampled every `spacing`
// along each line) to the nearest line of `to` at the same level, found
// through buckets of the segments of `to`.
double DirectedHausdorff(const std::vector<Polyline>& from, const std::vector<Polyline>& to, double spacing,
                         double bucket)
{
    struct Seg {
        API_Coord a, b;
    };
    std::map<double, std::unordered_map<std::int64_t, std::vector<Seg>>> grid;
    auto cell = [&](double v) { return static_cast<std::int64_t>(std::floor(v / bucket)); };
    auto key = [](std::int64_t i, std::int64_t j) { return i * 1000003 + j; };
    for (const Polyline& l : to) {
        auto& g = grid[l.level];
        const std::size_t n = l.points.size();
        for (std::size_t k = 0; k + 1 < n + (l.closed ? 1 : 0); ++k) {
            const Seg s{l.points[k], l.points[(k + 1) % n]};
            for (std::int64_t i = cell(std::min(s.a.x, s.b.x)); i <= cell(std::max(s.a.x, s.b.x)); ++i)
                for (std::int64_t j = cell(std::min(s.a.y, s.b.y)); j <= cell(std::max(s.a.y, s.b.y)); ++j)
                    g[key(i, j)].push_back(s);
        }
    }
    auto nearest = [&](const std::unordered_map<std::int64_t, std::vector<Seg>>& g, API_Coord p) {
        double best = INFINITY;
        for (int ring = 0; ring < 4 && !(best <= ring * bucket); ++ring)
            for (std::int64_t i = cell(p.x) - ring; i <= cell(p.x) + ring; ++i)
                for (std::int64_t j = cell(p.y) - ring; j <= cell(p.y) + ring; ++j) {
                    const auto it = g.find(key(i, j));
                    if (it == g.end())
                        continue;
                    for (const Seg& s : it->second) {
                        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
                        double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
                        t = std::clamp(t, 0.0, 1.0);
                        best = std::min(best, std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy));
                    }
                }
        return best;
    };
    double worst = 0;
    for (const Polyline& l : from) {
        const auto g = grid.find(l.level);
        if (g == grid.end())
            return INFINITY;
        const std::size_t n = l.points.size();
        for (std::size_t k = 0; k < n; ++k) {
            const API_Coord a = l.points[k];
            worst = std::max(worst, nearest(g->second, a));
            if (k + 1 == n && !l.closed)
                break;
            const API_Coord b = l.points[(k + 1) % n];
            const int steps = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / spacing));
            for (int s = 1; s < steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                worst = std::max(worst, nearest(g->second, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
            }
        }
    }
    return worst;
}

struct GridHeader {
    int ncols = 0, nrows = 0;
    double xll = 0, yll = 0, cellSize = 0;
    double noData = NAN;
    double low = INFINITY, high = -INFINITY;
};

// The header of a grid with corner keys and no no-data cells, and its range.
GridHeader ReadHeader(const fs::path& file)
{
    GridHeader h;
    std::ifstream in(file);
    std::streampos first = 0;
    // Header lines until the first value.
    for (std::string key; in >> key && std::isalpha(static_cast<unsigned char>(key[0]));) {
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        double v = 0;
        in >> v;
        if (key == "ncols")
            h.ncols = static_cast<int>(v);
        else if (key == "nrows")
            h.nrows = static_cast<int>(v);
        else if (key == "xllcorner")
            h.xll = v;
        else if (key == "yllcorner")
            h.yll = v;
        else if (key == "cellsize")
            h.cellSize = v;
        else if (key == "nodata_value")
            h.noData = v;
        first = in.tellg();
    }
    in.seekg(first);
    for (double z; in >> z;) {
        if (z == h.noData)
            continue;
        h.low = std::min(h.low, z);
        h.high = std::max(h.high, z);
    }
    return h;
}

class ContourGdalTest : public TerrainFixture {
protected:
    void SetUp() override
    {
        TerrainFixture::SetUp();
        ASSERT_EQ(SimHost::AddActiveLibrary(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        RegisterTerrainStandIns();
        gOffset = {0.0, 0.0};
        gMain.pointData.codeNumber = 0;
    }
    void TearDown() override
    {
        gIsCreating.Clear();
        gIsCreating = false;
        gOffset = {0.0, 0.0};
        for (const char* part : {"ZR_CONTOURLINES", "ZR_SLOPE_RANGE"})
            HostStandIn::Unregister(GS::UniString(part));
        TerrainFixture::TearDown();
    }
    // The grid imported with no near filter, its lower-left node at (0, 0).
    void ImportGrid(const fs::path& file)
    {
        HostScript::ExpectFiles({file.string()});
        HostScript::ExpectDialog(32577, {TypeReal(19, 0), Click(1)});
        HostScript::ExpectDialog(32569, {TypeReal(21, 0), TypeReal(23, 0), Click(1)});
        gMain.ImportASC();
        Host().EndAction();
    }
    // The contour object of the only terrain, every `step` metres.
    API_Element PlaceContours(double step)
    {
        gMain.contourLineData.layer = 1;
        HostScript::ExpectDialog(32549, {TypeReal(15, step), Click(1)});
        gMain.ContourLines();
        Host().EndAction();
        const long index = VF_LibPart::Index("ZR_CONTOURLINES", API_LibTypeObject);
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        for (const API_Guid& g : guids) {
            API_Element e{};
            e.header.guid = g;
            if (ACAPI_Element_Get(&e) == NoError && e.object.libInd == index)
                return e;
        }
        ADD_FAILURE() << "no contour object placed";
        return {};
    }
    static std::string TextParam(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        VF_String s;
        p.GetSetStringParam(s, VF_String(name, VF_String::EncASCII), 0);
        ACAPI_DisposeElemMemoHdls(&memo);
        return s.ToCStr(VF_String::EncUTF8).Get();
    }
    // The lines the contour object draws, traced as it traces them from the
    // body of the terrain part it names.
    std::vector<ContourTrace::Line> TraceOurs(const API_Element& object, const ContourTrace::Levels& levels)
    {
        std::vector<HostLibrary::ScriptBody> bodies;
        std::string error;
        EXPECT_TRUE(HostStandIn::NamedPartBodies(
            GS::UniString(TextParam(object.header.guid, "macro_name").c_str(), GS::CC_UTF8), bodies, error))
            << error;
        ContourTrace::Surface surface;
        TerrainStandIns::UpwardTriangles(bodies, 0, 0, surface);
        ContourTrace::Weld(surface);
        surface_ = surface;
        return ContourTrace::Trace(surface, levels);
    }
    ContourTrace::Surface surface_;

    // The terrain of one grid file of the shared data against GDAL's
    // contours every `step` metres.
    void Compare(const char* file, double step)
    {
        if (!Oracles::PythonHas("osgeo.gdal, osgeo.ogr"))
            ORACLE_MISSING("GDAL's Python module (osgeo.gdal)", "python3-gdal");
        // Scratch files in the host's home, which goes with the test.
        const fs::path tmp = fs::path(Host().Home()) / "scratch";
        fs::create_directories(tmp);
        const fs::path script = tmp / "contours.py";
        std::ofstream(script) << kGdalContours;
        const fs::path grid = tmp / file;
        fs::copy_file(fs::path(LANTOVA_SHARED_DIR) / "data/asc/landlab" / file, grid,
                      fs::copy_options::overwrite_existing);
        const GridHeader h = ReadHeader(grid);
        ASSERT_GT(h.ncols, 1);
        ASSERT_GT(h.cellSize, 0);

        // GDAL's lines, moved from cell centres onto our nodes: the import
        // puts the lower-left node at (0, 0).
        const fs::path out = tmp / "gdal.txt";
        std::ostringstream text;
        text.precision(17);
        text << step;
        ASSERT_EQ(std::system((Oracles::kPython + " '" + script.string() + "' '" + grid.string() + "' " +
                               text.str() + " > '" + out.string() + "'")
                                  .c_str()),
                  0);
        std::vector<Polyline> gdal;
        {
            std::ifstream in(out);
            std::string tag;
            while (in >> tag) {
                ASSERT_EQ(tag, "L");
                Polyline l;
                int closed = 0;
                std::size_t n = 0;
                in >> l.level >> closed >> n;
                l.closed = closed != 0;
                for (std::size_t k = 0; k < n; ++k) {
                    API_Coord p;
                    in >> p.x >> p.y;
                    l.points.push_back({p.x - h.xll - h.cellSize / 2, p.y - h.yll - h.cellSize / 2});
                }
                gdal.push_back(std::move(l));
            }
        }
        ASSERT_GT(gdal.size(), 10u);

        ImportGrid(grid);
        ASSERT_EQ(Elements(EntPoint, API_ElemType_Hotspot).size(), static_cast<std::size_t>(h.ncols) * h.nrows);
        const double w = (h.ncols - 1) * h.cellSize, ht = (h.nrows - 1) * h.cellSize;
        RectOutline(0, 0, w, ht);
        BuildTerrain();
        const API_Element object = PlaceContours(step);
        ContourTrace::Levels levels;
        ASSERT_EQ(ContourTrace::MakeLevels(h.low, h.high, step, levels), ContourTrace::LevelsResult::Ok);
        const std::vector<ContourTrace::Line> traced = TraceOurs(object, levels);

        // The body lies on the nodes: its plan extent is the grid's.
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const API_Coord3D& v : surface_.vertices) {
            minX = std::min(minX, v.x), minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
        }
        const double eps = 1e-6 * std::max(1.0, w);
        ASSERT_NEAR(maxX - minX, w, eps);
        ASSERT_NEAR(maxY - minY, ht, eps);

        std::vector<Polyline> ours;
        for (const ContourTrace::Line& t : traced) {
            Polyline l{levels.Level(t.levelIndex), t.closed, {}};
            for (const API_Coord& p : t.points)
                l.points.push_back({p.x - minX, p.y - minY});
            ours.push_back(std::move(l));
        }

        std::map<double, std::array<int, 4>> counts;  // GDAL rings, open; ours rings, open
        for (const Polyline& l : gdal)
            ++counts[l.level][l.closed ? 0 : 1];
        for (const Polyline& l : ours)
            ++counts[l.level][l.closed ? 2 : 3];
        for (const auto& [level, n] : counts) {
            EXPECT_EQ(n[2], n[0]) << "rings at " << level;
            EXPECT_EQ(n[3], n[1]) << "open lines at " << level;
        }
        const double spacing = h.cellSize / 4;
        EXPECT_LE(DirectedHausdorff(gdal, ours, spacing, h.cellSize), h.cellSize);
        EXPECT_LE(DirectedHausdorff(ours, gdal, spacing, h.cellSize), h.cellSize);
    }
};

// Lidar of a gully, a cell of 4.99 m: many small rings on its floor.
TEST_F(ContourGdalTest, ALidarGullyContoursLikeGdal) { Compare("bijou_gully_subset_5m_edit_dx_filled.asc", 1.0); }

}  // namespace
