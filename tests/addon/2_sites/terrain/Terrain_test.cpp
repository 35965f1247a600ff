// The terrain built end to end through the commands, checked against sites
// whose surface is known in closed form, and the automatic outline against a
// brute-force walk along the drawn rectangle.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/Outline.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "framework/core/VF_Element.hpp"
#include "host/api/Progress.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model/ProjectStore.hpp"
#include "standins/TerrainStandIns.hpp"

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

namespace {

using HostScript::Act::Click;

class TerrainTest : public TerrainFixture {
protected:
    // Survey points on a 10 m grid over 100 x 60 m with levels f.
    void Grid(const std::function<double(double, double)>& f, const std::vector<double>& xs)
    {
        for (double x : xs)
            for (double y = 0; y <= 60; y += 10)
                Point(x, y, f(x, y));
    }
    static std::vector<double> Columns()
    {
        std::vector<double> xs;
        for (double x = 0; x <= 100; x += 10)
            xs.push_back(x);
        return xs;
    }
    API_Element TheMesh()
    {
        const std::vector<API_Element> meshes = Elements(EntTerrain, API_ElemType_Mesh);
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.empty() ? API_Element{} : meshes[0];
    }
    // The largest deviation of the mesh from f at random points inside.
    double Deviation(const API_Element& mesh, const std::function<double(double, double)>& f, int count,
                     double x0 = 0.5, double x1 = 99.5)
    {
        EXPECT_TRUE(InitMesh(mesh));
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ux(x0, x1), uy(0.5, 59.5);
        double worst = 0;
        for (int i = 0; i < count; ++i) {
            const API_Coord p{ux(rng), uy(rng)};
            double z = 0;
            EXPECT_TRUE(ZInMesh(mesh.header.guid, p, z)) << p.x << " " << p.y;
            worst = std::max(worst, std::fabs(z - f(p.x, p.y)));
        }
        return worst;
    }
    // The same through the site-object base's probe, which cuts a temporary
    // slab with the terrain: the largest deviation at a few random points.
    double ProbeDeviation(API_Element mesh, const std::function<double(double, double)>& f, int count, double x0,
                          double x1)
    {
        BaseCls base;
        EXPECT_TRUE(base.FillTerrainData(mesh, true));
        std::mt19937 rng(13);
        std::uniform_real_distribution<double> ux(x0, x1), uy(0.5, 59.5);
        double worst = 0;
        for (int i = 0; i < count; ++i) {
            API_Coord p{ux(rng), uy(rng)};
            double z = 0;
            bool ok = false;
            ACAPI_CallUndoableCommand("probe", [&] {
                ok = base.HeightPoint(p, z);
                return NoError;
            });
            EXPECT_TRUE(ok);
            worst = std::max(worst, std::fabs(z - f(p.x, p.y)));
        }
        return worst;
    }
};

TEST_F(TerrainTest, PlaneSiteReachesTheMeshUnchanged)
{
    auto f = [](double x, double y) { return 100 + 0.05 * x - 0.02 * y; };
    Grid(f, Columns());
    // A break line read with one end on no point (as a project may hold it)
    // is left out; the inner point at its other end stays a point of the mesh.
    const API_Guid loose = Host().AddLine({50, 30}, {55, 35});
    UserData tag;
    tag.Reset();
    std::vector<char> bytes(UserData::kSize, 0);
    tag.WriteRecord(EntConstraint, bytes.data());
    Host().SetUserData(loose, bytes);
    RectOutline(-2, -2, 102, 62);
    ASSERT_EQ(Elements(EntOutline, API_ElemType_Hatch).size(), 1u);
    BuildTerrain();
    const API_Element mesh = TheMesh();
    EXPECT_DOUBLE_EQ(mesh.mesh.skirtLevel, 1 - f(0, 60));  // one metre below the lowest point
    EXPECT_DOUBLE_EQ(mesh.mesh.level, 0.0);  // minus the story's level
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(mesh.header.guid, &memo), NoError);
    for (std::int32_t i = 1; i <= mesh.mesh.poly.nCoords; ++i) {
        const API_Coord c = (*memo.coords)[i];
        EXPECT_EQ((*memo.meshPolyZ)[i], f(c.x, c.y));
    }
    // The 45 inner points are single-point level lines at their levels.
    EXPECT_EQ(mesh.mesh.levelLines.nSubLines, 45);
    EXPECT_EQ(mesh.mesh.levelLines.nCoords, 45);
    for (std::int32_t i = 0; i < mesh.mesh.levelLines.nCoords; ++i) {
        const API_Coord3D c = (*memo.meshLevelCoords)[i].c;
        EXPECT_EQ(c.z, f(c.x, c.y));
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    EXPECT_LT(Deviation(mesh, f, 200), 1e-9);
    EXPECT_LT(ProbeDeviation(mesh, f, 8, 0.5, 99.5), 1e-9);
    UserData ud;
    EXPECT_TRUE(ud.IsEntity(EntTerrain, mesh.header, false));
}

TEST_F(TerrainTest, RidgeKeepsItsCreaseOnlyWithTheBreakLines)
{
    auto f = [](double x, double) { return 100 + 0.1 * std::fabs(x - 50); };
    // The crease carries points only every 30 m: without break lines the
    // triangulation may bridge it between the columns at 40 and 60.
    std::vector<double> xs;
    for (double x = 0; x <= 100; x += 10)
        if (x != 50)
            xs.push_back(x);
    for (bool withLines : {true, false}) {
        SCOPED_TRACE(withLines ? "break lines" : "no break lines");
        if (!withLines) {
            TearDown();
            SetUp();
        }
        Grid(f, xs);
        for (double y = 0; y <= 60; y += 30)
            Point(50, y, f(50, y));
        if (withLines) {
            Line(50, 0, 50, 30);
            Line(50, 30, 50, 60);
        }
        RectOutline(-2, -2, 102, 62);
        BuildTerrain();
        const API_Element mesh = TheMesh();
        const double dev = Deviation(mesh, f, 300, 40.5, 59.5);
        if (withLines) {
            EXPECT_LT(dev, 1e-9);
            EXPECT_LT(ProbeDeviation(mesh, f, 8, 40.5, 59.5), 1e-9);
            // 73 points, 32 on the outline; of the 41 inside (50, 30) is on the
            // chain: 40 single points and one chain of three.
            EXPECT_EQ(mesh.mesh.levelLines.nSubLines, 41);
            EXPECT_EQ(mesh.mesh.levelLines.nCoords, 43);
        } else {
            EXPECT_GT(dev, 0.1);
        }
    }
}

// The outline a brute-force walk gives: along each edge of the clockwise
// rectangle, the points within the half-width of it in the edge's order,
// each taken by the first edge that reaches it.
std::vector<API_Coord> BruteOutline(const std::vector<API_Coord>& points, const std::vector<API_Coord>& path,
                                    double half)
{
    std::vector<API_Coord> out;
    std::vector<bool> taken(points.size(), false);
    for (std::size_t e = 0; e + 1 < path.size(); ++e) {
        const API_Coord a = path[e], b = path[e + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        std::vector<std::pair<double, std::size_t>> near;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double t = ((points[i].x - a.x) * (b.x - a.x) + (points[i].y - a.y) * (b.y - a.y)) / len;
            const double d = std::fabs((points[i].x - a.x) * (b.y - a.y) - (points[i].y - a.y) * (b.x - a.x)) / len;
            if (!taken[i] && d <= half + 1e-9 && t >= -half && t <= len + half) {
                near.push_back({t, i});
                taken[i] = true;
            }
        }
        std::sort(near.begin(), near.end());
        for (const auto& [t, i] : near)
            out.push_back(points[i]);
    }
    return out;
}

TEST_F(TerrainTest, AutomaticOutlineOfARectangleEqualsTheBruteForceWalk)
{
    std::vector<API_Coord> points;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    for (double x = 0; x <= 100; x += 10)
        for (double y = 0; y <= 60; y += 10) {
            // Inner points move; the boundary stays straight so the walk is exact.
            const bool edge = x == 0 || x == 100 || y == 0 || y == 60;
            const API_Coord p{x + (edge ? 0 : jitter(rng)), y + (edge ? 0 : jitter(rng))};
            points.push_back(p);
            Point(p.x, p.y, 100);
        }
    RectOutline(-2, -2, 102, 62);
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    API_Elem_Head head = outlines[0].header;
    VF_List<API_Coord> got;
    ASSERT_TRUE(CosFromHatch(head, got));
    // The rectangle becomes the points' bounding box, clockwise; the band is
    // half the default width, the diagonal over 25, on each side.
    const std::vector<API_Coord> path = {{0, 0}, {0, 60}, {100, 60}, {100, 0}, {0, 0}};
    const double half = std::hypot(100, 60) / 25 / 2;
    const std::vector<API_Coord> expected = BruteOutline(points, path, half);
    ASSERT_EQ(got.GetCount(), static_cast<long>(expected.size()) + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[static_cast<long>(i)].x, expected[i].x) << i;
        EXPECT_EQ(got[static_cast<long>(i)].y, expected[i].y) << i;
    }
}

TEST_F(TerrainTest, ASavedAndReopenedProjectHoldsTheSameTerrain)
{
    auto f = [](double x, double y) { return 50 + 0.03 * x + 0.01 * y * y / 60; };
    Grid(f, Columns());
    Line(30, 0, 30, 30);
    Line(30, 30, 60, 60);
    RectOutline(-2, -2, 102, 62);
    BuildTerrain();
    const API_Element before = TheMesh();
    auto memoText = [](const API_Element& m) {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(m.header.guid, &memo), NoError);
        std::string s;
        s.append(reinterpret_cast<const char*>(*memo.coords), sizeof(API_Coord) * (m.mesh.poly.nCoords + 1));
        s.append(reinterpret_cast<const char*>(*memo.meshPolyZ), sizeof(double) * (m.mesh.poly.nCoords + 1));
        for (std::int32_t i = 0; i < m.mesh.levelLines.nCoords; ++i)
            s.append(reinterpret_cast<const char*>(&(*memo.meshLevelCoords)[i].c), sizeof(API_Coord3D));
        s.append(reinterpret_cast<const char*>(*memo.meshLevelEnds),
                 sizeof(std::int32_t) * (m.mesh.levelLines.nSubLines + 1));
        ACAPI_DisposeElemMemoHdls(&memo);
        return s;
    };
    const std::string memoBefore = memoText(before);
    std::string error;
    ASSERT_TRUE(Host().UserSaveProject("Site", error)) << error;
    ASSERT_TRUE(Host().UserOpenProject(HostModel::ProjectFilePath("Site"), error)) << error;
    const API_Element after = TheMesh();
    EXPECT_EQ(memoText(after), memoBefore);
    EXPECT_EQ(after.mesh.skirtLevel, before.mesh.skirtLevel);
    EXPECT_EQ(after.mesh.level, before.mesh.level);
    ASSERT_TRUE(InitMesh(after));
    double z = 0;
    ASSERT_TRUE(ZInMesh(after.header.guid, {10, 10}, z));
    EXPECT_NEAR(z, f(10, 10), 1e-9);
    EXPECT_EQ(Elements(EntPoint, API_ElemType_Hotspot).size(), 77u);
    EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), 2u);
}

TEST_F(TerrainTest, AFlatSiteIsAcceptedByTheTerrainDialog)
{
    // Lowest and highest level are equal: the dialog takes the empty range.
    Grid([](double, double) { return 100.0; }, {0, 50, 100});
    RectOutline(-2, -2, 102, 62);
    BuildTerrain();
    const API_Element mesh = TheMesh();
    EXPECT_DOUBLE_EQ(mesh.mesh.skirtLevel, 1 - 100.0);
    EXPECT_LT(Deviation(mesh, [](double, double) { return 100.0; }, 20), 1e-9);
}

// The bar moves every 1024 points; a site of fewer still shows its end, not
// "0 of 21".
TEST_F(TerrainTest, TheProgressBarReachesItsEnd)
{
    Grid([](double x, double) { return 100 + x / 100; }, {0, 50, 100});
    RectOutline(-2, -2, 102, 62);
    BuildTerrain();
    ASSERT_EQ(HostProgress::Current().phases.size(), 1u);
    const HostProgress::Phase& phase = HostProgress::Current().phases[0];
    EXPECT_EQ(phase.name, "Terrain points");
    EXPECT_EQ(phase.steps, 21);
    ASSERT_FALSE(phase.values.empty());
    EXPECT_EQ(phase.values.back(), 21);
}

TEST_F(TerrainTest, EditingTheTerrainWritesOnlyWhatChanged)
{
    Grid([](double x, double) { return 100 + x / 100; }, {0, 50, 100});
    RectOutline(-2, -2, 102, 62);
    BuildTerrain();
    const API_Element before = TheMesh();
    // Confirmed without a change: the mesh is not touched.
    HostScript::ExpectDialog(32547, {Click(1)});
    gMain.Terrain();
    Host().EndAction();
    EXPECT_EQ(TheMesh().header.modiStamp, before.header.modiStamp);
    // A new ID and hidden 3D triangles reach the mesh; its outline and levels stay.
    HostScript::ExpectDialog(32547, {HostScript::Act::Type(47, "SITE"), HostScript::Act::Choose(24), Click(1)});
    gMain.Terrain();
    Host().EndAction();
    const API_Element after = TheMesh();
    EXPECT_NE(after.header.modiStamp, before.header.modiStamp);
    EXPECT_EQ(after.mesh.levelLineDisplay, 2);
    EXPECT_EQ(VF_Element::GetInfoString(after).ToCStr(VF_String::EncUTF8).Get(), std::string("SITE"));
    EXPECT_EQ(after.mesh.poly.nCoords, before.mesh.poly.nCoords);
    EXPECT_EQ(after.mesh.skirtLevel, before.mesh.skirtLevel);
    // Editing leaves the last-used settings for new terrains alone.
    EXPECT_NE(gMain.terrainData.id.ToCStr(VF_String::EncUTF8).Get(), std::string("SITE"));
}

// The Update button on a terrain with nothing standing on it regenerates the
// contour object once: one 3D view saved as its part, and the object still
// there afterwards.
TEST_F(TerrainTest, UpdateWithNoObjectRegeneratesTheContourObjectOnce)
{
    Model3D::ClearCache();
    ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
    RegisterTerrainStandIns();
    Grid([](double x, double y) { return 100 + x / 100 + y / 200; }, {0, 50, 100});
    RectOutline(-2, -2, 102, 62);
    BuildTerrain();
    gShowForceDlg = false;
    HostCalls::ClearLog();
    gMain.Update();
    Host().EndAction();
    EXPECT_EQ(gCodeErr, kErrNone);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Automate 'SS3D'").size(), 1u);
    EXPECT_EQ(Elements(EntContourLine, API_ElemType_Object).size(), 1u);
    HostStandIn::Clear();
}

TEST(OutlineAngleTest, TheAngularWindowWrapsAroundNorth)
{
    const double deg = 3.141592653589793 / 180;
    EXPECT_TRUE(OutlineDetail::InAngularWindow(5 * deg, 355 * deg, 15 * deg));
    EXPECT_TRUE(OutlineDetail::InAngularWindow(355 * deg, 5 * deg, 15 * deg));
    EXPECT_FALSE(OutlineDetail::InAngularWindow(5 * deg, 340 * deg, 15 * deg));
    EXPECT_TRUE(OutlineDetail::InAngularWindow(90 * deg, 100 * deg, 15 * deg));
}

}  // namespace

TEST(PointMatcherTest, FindsTheSameFirstPointAsAScanInListOrder)
{
    // Clusters on the corners of the index's cells, near zero (both signs)
    // and at survey-sized coordinates: near-duplicates inside the matching
    // tolerance, others just outside it, probes that hit and miss.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(-9e-5, 9e-5);
    VF_List<API_Coord3D> points;
    std::vector<API_Coord> probes;
    for (double ox : {0.0, 512345.678})
        for (int c = 0; c < 200; ++c) {
            const double cx = ox + (c % 20) * 5e-4 - 5e-3, cy = 6.6e6 * (ox > 0) + (c / 20) * 5e-4 - 2.5e-3;
            for (int k = 0; k < 4; ++k)
                points.AddData({cx + jitter(rng), cy + jitter(rng), static_cast<double>(k)}, -1);
            for (int k = 0; k < 6; ++k)
                probes.push_back({cx + jitter(rng), cy + jitter(rng)});
        }
    const TerrainDetail::PointMatcher<API_Coord3D> matcher(points.GetData(), static_cast<std::size_t>(points.GetCount()));
    int hits = 0, misses = 0;
    for (const API_Coord& p : probes) {
        const long plain = matcher.FindPlain(p.x, p.y);
        ASSERT_EQ(matcher.Find(p.x, p.y), plain) << p.x << " " << p.y;
        ++(plain >= 0 ? hits : misses);
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 30);
    EXPECT_EQ(TerrainDetail::PointMatcher<API_Coord3D>(nullptr, 0).Find(0, 0), -1);
}

TEST(PointMatcherTest, LayoutsOfManyKindsAnswerAsTheScan)
{
    // The matcher sizes its blocks from the points' density and shrinks them
    // where points crowd: each kind of survey below gets another layout, and
    // every one must answer exactly as the scan in list order does, at the
    // points, just inside and outside the tolerance, and across the borders
    // of blocks of any size (positions at power-of-two multiples of the
    // millimetre cell, on both sides of zero).
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    auto scatter = [&](std::vector<API_Coord3D>& pts, std::size_t n, double x0, double y0, double side) {
        for (std::size_t i = 0; i < n; ++i)
            pts.push_back({x0 + side * unit(rng), y0 + side * unit(rng), 0});
    };
    struct Case {
        const char* name;
        std::vector<API_Coord3D> points;
    };
    std::vector<Case> cases;
    {
        Case c{"survey with block borders", {}};
        scatter(c.points, 4000, -350, -350, 700);
        for (int j = 0; j <= 24; ++j)
            for (double sign : {-1.0, 1.0})
                for (double off : {-3e-5, 0.0, 2e-5, 7e-5}) {
                    const double at = sign * std::ldexp(1e-3, j) + off;
                    c.points.push_back({at, 1.0, 0});
                    c.points.push_back({2.0, at, 0});
                    c.points.push_back({at, at, 0});
                }
        cases.push_back(c);
    }
    {
        // Most points within centimetres, a few kilometres apart: the blocks
        // the density suggests hold nearly all of them.
        Case c{"crowded with far outliers", {}};
        scatter(c.points, 3000, 100, 100, 0.05);
        scatter(c.points, 300, -5000, -5000, 10000);
        cases.push_back(c);
    }
    {
        Case c{"a line of points", {}};
        for (int i = 0; i < 2000; ++i)
            c.points.push_back({512345.678 + 0.37 * i, 6.6e6, 0});
        cases.push_back(c);
    }
    {
        // The same positions again later in the list, and near-duplicates.
        Case c{"duplicates", {}};
        scatter(c.points, 500, 0, 0, 20);
        for (int i = 0; i < 500; ++i) {
            const API_Coord3D p = c.points[static_cast<std::size_t>(i)];
            c.points.push_back(i % 2 == 0 ? p : API_Coord3D{p.x + 4e-5, p.y - 4e-5, 1});
        }
        cases.push_back(c);
    }
    {
        const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
        Case c{"huge, infinite and undefined coordinates", {}};
        for (double v : {1e12, -1e12, 4.5e15, 1e300, -1e300, inf, -inf, nan, -0.0, -1e-9, 1e-9})
            for (double w : {0.0, 1e12, -1e300, nan})
                c.points.push_back({v, w, 0});
        scatter(c.points, 200, 0, 0, 1);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainDetail::PointMatcher<API_Coord3D> matcher(c.points.data(), c.points.size());
        int hits = 0, misses = 0;
        for (const API_Coord3D& p : c.points)
            for (const API_Coord d : {API_Coord{0, 0}, API_Coord{4.99e-5, -4.99e-5}, API_Coord{-5.01e-5, 0},
                                      API_Coord{0, 5.01e-5}, API_Coord{1.7e-4 * (unit(rng) - 0.5), 1.7e-4 * (unit(rng) - 0.5)}}) {
                const double x = p.x + d.x, y = p.y + d.y;
                const long plain = matcher.FindPlain(x, y);
                ASSERT_EQ(matcher.Find(x, y), plain) << std::setprecision(17) << x << " " << y;
                ++(plain >= 0 ? hits : misses);
            }
        EXPECT_GT(hits, 0);
        EXPECT_GT(misses, 0);
    }
}

TEST(PointMatcherTest, ASiteOfMegabytesOfEntriesFindsEveryPoint)
{
    // Entries of megabytes take another kind of block: on a centimetre
    // lattice (points 200 tolerances apart) every point finds itself, and a
    // position just beyond the tolerance finds none.
    constexpr std::size_t kSide = 800;
    std::vector<API_Coord3D> points;
    for (std::size_t i = 0; i < kSide * kSide; ++i)
        points.push_back({512000 + 0.01 * static_cast<double>(i % kSide), 6.6e6 + 0.01 * static_cast<double>(i / kSide), 0});
    const TerrainDetail::PointMatcher<API_Coord3D> matcher(points.data(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(matcher.Find(points[i].x + 4e-5, points[i].y - 4e-5), static_cast<long>(i));
        ASSERT_EQ(matcher.Find(points[i].x + 6e-5, points[i].y), -1);
    }
}

TEST(PointMatcherTest, CrowdedPointsGetSmallerBlocks)
{
    // The same number of points spread out, then crowded into a corner with
    // a few far away: the crowded layout reads short runs only if its blocks
    // are smaller.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<API_Coord3D> spread, crowded;
    for (int i = 0; i < 20000; ++i) {
        spread.push_back({1000 * unit(rng), 1000 * unit(rng), 0});
        crowded.push_back(i % 100 == 0 ? API_Coord3D{1000 * unit(rng), 1000 * unit(rng), 0}
                                       : API_Coord3D{10 * unit(rng), 10 * unit(rng), 0});
    }
    const TerrainDetail::PointMatcher<API_Coord3D> a(spread.data(), spread.size()), b(crowded.data(), crowded.size());
    EXPECT_LT(b.BlockBits(), a.BlockBits());
}

TEST(OutlineIndexTest, BoxedEdgesAnswerAsEveryEdgeTestedByDistance)
{
    // Long and short edges, slanted and axis-parallel, at survey-sized
    // coordinates and near zero, with a hole: probes across each edge at
    // offsets around the reach of the distance test (which, for a long edge,
    // is millimetres, not the tolerance), beyond its ends, and at vertices.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const API_Coord origin : {API_Coord{0, 0}, API_Coord{512345.6789, 6.6e6}}) {
        const std::vector<API_Coord> outer = {{0, 0}, {2000, 0}, {2000, 1500}, {1999.99, 1500.003}, {0, 1500}, {0, 0}};
        const std::vector<API_Coord> hole = {{500, 500}, {1500, 700}, {1000, 1100}, {500, 500}};
        VF_List<API_Coord3D> poly;
        std::vector<long> ends;
        for (const auto* contour : {&outer, &hole}) {
            for (const API_Coord& c : *contour)
                poly.AddData({origin.x + c.x, origin.y + c.y, 0}, -1);
            ends.push_back(poly.GetCount());
        }
        const TerrainDetail::OutlineIndex index(poly, ends);
        int on = 0, off = 0;
        for (long i = 0; i + 1 < poly.GetCount(); ++i) {
            if (i + 1 == ends[0])
                continue;
            const API_Coord3D a = poly[i], b = poly[i + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0)
                continue;
            const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
            const double reach = std::sqrt(len * 1e-7 / 2);
            for (int k = 0; k < 400; ++k) {
                const double t = k % 4 == 0 ? -0.001 + 0.002 * unit(rng) : k % 4 == 1 ? 1 + 1e-6 * unit(rng) : unit(rng);
                const double offset = reach * (4 * unit(rng) - 2) * (k % 3 == 0 ? 1e-3 : 1);
                const double x = a.x + t * (b.x - a.x) + offset * nx, y = a.y + t * (b.y - a.y) + offset * ny;
                const int plain = index.Where(x, y, false);
                ASSERT_EQ(index.Where(x, y), plain) << std::setprecision(17) << x << " " << y;
                ++(plain == 0 ? on : off);
            }
            EXPECT_EQ(index.Where(a.x, a.y), 0);
        }
        // Anywhere over the outline's box and a little beyond: the grid's
        // cells answer as the rule does, inside, outside and in the hole.
        int in = 0;
        for (int k = 0; k < 20000; ++k) {
            const double x = origin.x - 10 + 2020 * unit(rng), y = origin.y - 10 + 1520 * unit(rng);
            const int plain = index.Where(x, y, false);
            ASSERT_EQ(index.Where(x, y), plain) << std::setprecision(17) << x << " " << y;
            in += plain > 0;
        }
        EXPECT_GT(in, 10000);
        EXPECT_GT(on, 500);
        EXPECT_GT(off, 500);
        EXPECT_EQ(index.Where(origin.x + 250, origin.y + 250), 1);
        EXPECT_EQ(index.Where(origin.x + 1000, origin.y + 700), -1);  // in the hole
        EXPECT_EQ(index.Where(origin.x - 1, origin.y + 700), -1);
        const double nan = std::nan("");
        EXPECT_EQ(index.Where(nan, origin.y + 700), index.Where(nan, origin.y + 700, false));
    }
}
