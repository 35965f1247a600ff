// Shapefiles as terrain input: the sample files against shpdump's counts, and
// hand-made records for the thinning, the clip window, per-ring break lines,
// crossings, the offset, the lowest height and rows kept after null shapes.
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "tests/addon/3_import/ShapeFixture.hpp"

#include "host/types/CallLog.hpp"

#include <cstdio>
#include <limits>
#include <regex>

namespace {

using namespace ShapeOracle;

void Line(GISCls& gis, std::int32_t number, std::vector<std::vector<std::array<double, 3>>> parts,
          std::int32_t type = 13)
{
    std::vector<GISPoint> pts;
    std::vector<double> z;
    std::vector<std::int32_t> starts;
    for (const auto& part : parts) {
        starts.push_back(std::int32_t(pts.size()));
        for (const auto& p : part) {
            pts.push_back({p[0], p[1]});
            z.push_back(p[2]);
        }
    }
    gis.Add(number, type, pts, z, starts);
}

void PointZ(GISCls& gis, std::int32_t number, double x, double y, double z)
{
    const GISPoint p{x, y};
    gis.Add(number, 11, {&p, 1}, {&z, 1});
}

class ShapeTerrainTest : public ShapeFixture {
protected:
    bool Make(ShapeCls& s, bool breakLines, double filter = 0.0)
    {
        s.DataToGISStructure(true);
        s.CheckPolys();
        s.ComputeExtent();
        s.settings.breakLines = breakLines;
        s.settings.filterDistance = filter;
        s.pointData.Default();
        s.FilterPolys();
        s.FilterPoints();
        return s.CreatePointsConstraints();
    }
};

TEST_F(ShapeTerrainTest, SampleFilesGiveEveryVertexAndTheirStretches)
{
    if (!HaveTool("shpdump"))
        ORACLE_MISSING("shpdump", "shapelib");
    for (const char* name : {"shapelib/masspntz", "derived-gdal/hugo_cont"}) {
        SCOPED_TRACE(name);
        Host().Project().ClearElements();
        const std::string dump = Shell("shpdump '" + (kShp / name).string() + ".shp'");
        const std::regex shape(R"(nVertices=(\d+), nParts=(\d+))");
        long vertices = 0, stretches = 0, shapes = 0;
        for (std::sregex_iterator it(dump.begin(), dump.end(), shape), end; it != end; ++it) {
            vertices += std::stol((*it)[1]);
            stretches += std::stol((*it)[1]) - std::max(1L, std::stol((*it)[2]));
            ++shapes;
        }
        ShapeCls s;
        const auto shp = Bytes(kShp / (std::string(name) + ".shp"));
        const auto dbf = Bytes(kShp / (std::string(name) + ".dbf"));
        ASSERT_EQ(s.ReadBytes(shp.data(), shp.size(), dbf.data(), dbf.size()), SHPReadResult::Ok);
        ASSERT_TRUE(Make(s, true));
        EXPECT_EQ(long(s.shapes.size()), shapes);
        EXPECT_EQ(long(Points().size()), vertices);
        EXPECT_EQ(long(Lines().size()), stretches);  // contours neither cross nor repeat a vertex
    }
    // masspntz: 815 points, the lowest height kept.
    EXPECT_LT(gShapeH, 1e300);
}

TEST_F(ShapeTerrainTest, BreakLinesStayInTheirPartAndRingAndCrossingsGo)
{
    ShapeCls s;
    // A line of two parts, then a line crossing its first part.
    Line(s.gis, 1, {{{0, 0, 1}, {10, 0, 1}, {20, 0, 1}}, {{0, 5, 2}, {10, 5, 2}}});
    Line(s.gis, 2, {{{5, -5, 3}, {5, 2, 3}, {6, 3, 3}}});
    ASSERT_TRUE(Make(s, true));
    EXPECT_EQ(Points().size(), 8u);
    const auto lines = Lines();
    // Part 1: two stretches, part 2: one; the crossing stretch of line 2 goes,
    // its second stays; no stretch joins part 1's end to part 2's start.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines)
        EXPECT_FALSE(l.x1 == 20 && l.x2 == 0) << "parts joined";
    EXPECT_DOUBLE_EQ(lines[3].x1, 5);
    EXPECT_DOUBLE_EQ(lines[3].y1, 2);
}

TEST_F(ShapeTerrainTest, ClipWindowBreaksTheLineAndTheOffsetMovesIt)
{
    ShapeCls s;
    Line(s.gis, 1, {{{1000, 2000, 1}, {1005, 2010, 1}, {1500, 2500, 1}, {1006, 2011, 1}, {1007, 2012, 1}}});
    s.DataToGISStructure(true);
    s.CheckPolys();
    s.ComputeExtent();
    s.settings.clip = true;
    s.settings.clipWindow[0] = 999;
    s.settings.clipWindow[1] = 1999;
    s.settings.clipWindow[2] = 1100;
    s.settings.clipWindow[3] = 2100;
    s.settings.breakLines = true;
    s.pointData.Default();
    gOffset = {1000, 2000};
    ASSERT_TRUE(s.CreatePointsConstraints());
    const auto points = Points();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[1].x, 5);
    EXPECT_DOUBLE_EQ(points[1].y, 10);
    // The stretch out of the window and back is not bridged.
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ShapeTerrainTest, ThinningByHeightAndByPlanAndTheLowestHeight)
{
    struct Case {
        double step;
        std::size_t kept;
    } cases[] = {{0.5, 1}, {0.8, 2}};
    for (const auto& c : cases) {
        Host().Project().ClearElements();
        ShapeCls s;
        Line(s.gis, 1, {{{0, 0, 112.5}, {c.step, 0, 112.5 + c.step}}});
        s.DataToGISStructure(true);
        s.settings.thinPoints = true;
        s.settings.filterDistance = 1.0;
        s.pointData.Default();
        ASSERT_TRUE(s.CreatePointsConstraints());
        EXPECT_EQ(Points().size(), c.kept) << c.step;
    }
    EXPECT_DOUBLE_EQ(gShapeH, 112.5);
    // Point shapes thin by plan distance only.
    Host().Project().ClearElements();
    ShapeCls p;
    PointZ(p.gis, 1, 0, 0, 0);
    PointZ(p.gis, 2, 0.5, 0, 500);
    ASSERT_TRUE(Make(p, false, 1.0));
    EXPECT_EQ(Points().size(), 1u);
    // An extent of no width does not divide by zero.
    ShapeCls flat;
    Line(flat.gis, 1, {{{3, 0, 0}, {3, 0, 0.1}, {3, 5, 0}}});
    flat.DataToGISStructure(true);
    flat.settings.thinPoints = true;
    flat.settings.filterDistance = 1.0;
    flat.ExtractPoints();
    flat.ApplyZFilter();
    EXPECT_EQ(flat.coords.size(), 2u);
}

TEST_F(ShapeTerrainTest, RowsFollowRecordNumbersAndTinyRingsGoAlone)
{
    ShapeCls s;
    // Record 2 was a null shape: record 3 keeps row 2.
    PointZ(s.gis, 1, 0, 0, 0);
    PointZ(s.gis, 3, 10, 0, 0);
    Line(s.gis, 4,
         {{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}}, {{0, 0, 0}, {0.01, 0, 0}, {0.01, 0.01, 0}, {0, 0, 0}}},
         15);
    s.DataToGISStructure(true);
    s.CheckPolys();
    ASSERT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[0].rings.size(), 1u);  // the tiny ring goes, the polygon stays
    EXPECT_EQ(s.degenerateRings, 1);
    EXPECT_EQ(s.shapes[2].row, 2);
    EXPECT_EQ(s.settings.validCount, 3);
}

// Vertices that are no number, infinite or far past any survey are left out
// before any grid sees them; those at the edge of the range (their cells
// near 2^60 on a millimetre filter) go through the point filter, the height
// thinning and the break lines with every cell's arithmetic defined.
TEST_F(ShapeTerrainTest, FarAndNanCoordinatesStayDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    ShapeCls s;
    PointZ(s.gis, 1, 1e15, 1e15, 1);
    PointZ(s.gis, 2, -1e15, 0, nan);  // kept, its height 0
    PointZ(s.gis, 3, nan, 0, 1);
    PointZ(s.gis, 4, 0, inf, 1);
    PointZ(s.gis, 5, 1e300, 0, 1);
    Line(s.gis, 6, {{{-1e15, -1e15, 2}, {nan, 0, 2}, {1e15, -1e15, 2}, {1e300, 5, 2}, {0, 1e15, 2}}});
    s.DataToGISStructure(true);
    s.CheckPolys();
    s.ComputeExtent();
    ASSERT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[0].rings[0].coords.size(), 3u);
    EXPECT_EQ(s.shapes[2].position.z, 0.0);
    EXPECT_EQ(s.settings.extent[0], -1e15);
    EXPECT_EQ(s.settings.extent[3], 1e15);
    s.settings.breakLines = true;
    s.settings.thinPoints = true;
    s.settings.filterDistance = 0.001;
    s.pointData.Default();
    s.FilterPoints();
    s.ExtractPoints();
    s.ApplyZFilter();
    s.ExtractConstraints();
    EXPECT_EQ(s.coords.size(), 5u);
    EXPECT_EQ(s.segments.size(), 2u);
}

// Long diagonal lines across short ones: a line goes when it crosses one
// kept before it, and stays when what it crosses was taken out already.
TEST_F(ShapeTerrainTest, CrossingLinesGoInFileOrderWhateverTheirLength)
{
    ShapeCls s;
    for (int k = 0; k < 40; ++k)  // short lines, none crossing another
        Line(s.gis, k + 1, {{{k * 10.0, 0, 1}, {k * 10.0 + 3, 3, 1}}});
    Line(s.gis, 41, {{{-5, -5, 1}, {400, 400, 1}}});     // crosses none of them: kept
    Line(s.gis, 42, {{{-5, 400, 1}, {400, -5, 1}}});     // crosses line 41: goes
    Line(s.gis, 43, {{{-5, 390, 1}, {390, -5, 1}}});     // crosses line 41 too: goes
    Line(s.gis, 44, {{{0, 420, 1}, {40, 330, 1}}});      // crosses 42 and 43 only: stays
    Line(s.gis, 45, {{{1.5, -1, 1}, {1.5, 2.5, 1}}});    // crosses the first short line: goes
    ASSERT_TRUE(Make(s, true));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_DOUBLE_EQ(lines[40].x1, -5);
    EXPECT_DOUBLE_EQ(lines[40].y1, -5);
    EXPECT_DOUBLE_EQ(lines[41].y1, 420);
}

TEST_F(ShapeTerrainTest, AFailedCreationIsReportedWithError43)
{
    ShapeCls s;
    Line(s.gis, 1, {{{0, 0, 1}, {10, 0, 1}}});
    HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL, 1, 1);
    HostScript::ExpectAlert(1, -1);
    EXPECT_FALSE(Make(s, true));
    EXPECT_EQ(Points().size(), 1u);
    ASSERT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

}  // namespace
