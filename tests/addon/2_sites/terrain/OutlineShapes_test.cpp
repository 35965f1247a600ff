// Outlines of unusual shape: a rectangle around a few survey points that do
// not lie on the edges of their bounding box, and outline hatches with arcs
// and holes, built into terrains and compared with the surface they sample.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"
#include "tests/support/Oracles.hpp"

#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/Outline.hpp"
#include "framework/geometry/SegmentationData.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

double Plane(double x, double y) { return 100 + 0.05 * x - 0.02 * y; }

std::vector<std::pair<double, double>> Contour(const API_Elem_Head& head)
{
    API_Elem_Head h = head;
    VF_List<API_Coord> c;
    EXPECT_TRUE(CosFromHatch(h, c));
    std::vector<std::pair<double, double>> out;
    for (long i = 0; i < c.GetCount(); ++i)
        out.emplace_back(c[i].x, c[i].y);
    return out;
}

class OutlineShapesTest : public TerrainFixture {
protected:
    // A hatch of closed contours (their ends in `pends`, from 0) whose edge
    // from coordinate 3 to 4 (from 1) is an arc of 90 degrees bulging out.
    API_Guid Hatch(const std::vector<API_Coord>& coords, std::vector<std::int32_t> pends)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = API_ElemType_Hatch;
        e.header.layer = 1;
        HostModel::MemoData memo;
        memo.coords = {{0, 0}};
        memo.coords.insert(memo.coords.end(), coords.begin(), coords.end());
        memo.pends = std::move(pends);
        memo.parcs = {{3, 4, -std::numbers::pi / 2}};
        e.hatch.poly = {static_cast<std::int32_t>(coords.size()), static_cast<std::int32_t>(memo.pends.size() - 1), 1,
                        0};
        return Host().AddElement(e, memo);
    }
    // A hatch tagged as the terrain outline: the rectangle 0 ... 60 x 0 ... 40
    // whose right edge is an arc of 90 degrees bulging out to the east, with
    // a square hole 20 ... 30 x 15 ... 25.
    API_Guid ArcAndHoleOutline()
    {
        const API_Guid g = Hatch({{0, 0}, {0, 40}, {60, 40}, {60, 0}, {0, 0}, {20, 15}, {30, 15}, {30, 25},
                                  {20, 25}, {20, 15}},
                                 {0, 5, 10});
        API_Element made{};
        made.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&made), NoError);
        ACAPI_CallUndoableCommand(GS::UniString("tag"), [&] {
            UserData ud;
            ud.Reset();
            EXPECT_TRUE(ud.LinkEntity(EntOutline, made.header));
            return NoError;
        });
        Host().EndAction();
        return g;
    }

    // Survey points on a 10 m grid over 0 ... 60, levels on the plane.
    void Grid()
    {
        for (double x = 0; x <= 60; x += 10)
            for (double y = 0; y <= 60; y += 10)
                Point(x, y, Plane(x, y));
    }
};

TEST_F(OutlineShapesTest, RectangleAroundThreePointsOneInsideTheirBoxGivesTheirTriangle)
{
    // Two of the three points inside the rectangle are corners of their
    // bounding box; the third lies inside it, beyond the band along the box.
    for (const API_Coord p : {API_Coord{0, 0}, API_Coord{100, 0}, API_Coord{0, 100}, API_Coord{100, 100}})
        Point(p.x, p.y, Plane(p.x, p.y));
    for (const API_Coord p : {API_Coord{10, 60}, API_Coord{40, 40}, API_Coord{25, 52}})
        Point(p.x, p.y, Plane(p.x, p.y));
    RectOutline(5, 35, 45, 65);
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    using P = std::pair<double, double>;
    EXPECT_EQ(Contour(outlines[0].header), (std::vector<P>{{10, 60}, {25, 52}, {40, 40}, {10, 60}}));

    BuildTerrain();
    const std::vector<API_Element> meshes = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].mesh.poly.nCoords, 4);
    ASSERT_TRUE(InitMesh(meshes[0]));
    for (const API_Coord p : {API_Coord{25, 50.5}, API_Coord{28, 49}, API_Coord{15, 57}}) {
        double z = 0;
        ASSERT_TRUE(ZInMesh(meshes[0].header.guid, p, z)) << p.x << " " << p.y;
        EXPECT_NEAR(z, Plane(p.x, p.y), 1e-9);
    }
}

TEST_F(OutlineShapesTest, RectangleAroundCollinearPointsMakesNothing)
{
    Grid();
    const std::string before = Snapshot();
    HostScript::ExpectDialog(32546, {HostScript::Act::Choose(9), HostScript::Act::Click(1)});
    HostScript::ExpectPoint(15, 15);
    HostScript::ExpectPolygon({{false, {45, 25, 0}}});
    HostScript::ExpectAlert(1);  // 16: too few vertices
    gMain.Outline();
    Host().EndAction();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(HostScript::Alerts().back().large, "There are too few vertices.");
}

TEST_F(OutlineShapesTest, OutlineHatchWithAnArcAndAHoleBuildsTheTerrainItEncloses)
{
    gSegmentation = SegmentationData{true, 1.0, 8};
    const std::vector<API_Coord> vertices = {{0, 0},   {0, 40},  {60, 40}, {60, 0},
                                             {20, 15}, {30, 15}, {30, 25}, {20, 25}};
    const std::vector<API_Coord> inner = {{10, 10}, {10, 30}, {45, 10}, {45, 30}, {50, 20}};
    for (const std::vector<API_Coord>* list : {&vertices, &inner})
        for (const API_Coord& p : *list)
            Point(p.x, p.y, Plane(p.x, p.y));
    Point(25, 20, 500);  // inside the hole: no part of the terrain
    Point(90, 20, 500);  // outside
    ArcAndHoleOutline();
    BuildTerrain();

    const std::vector<API_Element> meshes = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    const API_Element mesh = meshes[0];
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(mesh.header.guid, &memo, 0), NoError);
    // The outer contour: four corners, seven chord points, the closing point;
    // then the hole.
    ASSERT_EQ(mesh.mesh.poly.nSubPolys, 2);
    ASSERT_EQ(mesh.mesh.poly.nCoords, 17);
    EXPECT_EQ((*memo.pends)[1], 12);
    EXPECT_EQ((*memo.pends)[2], 17);
    // The chord points lie on the arc; their levels run evenly along it from
    // one end's level to the other's, half way at the middle one.
    const double r = 20 / std::sin(std::numbers::pi / 4);
    const API_Coord centre{60 - 20, 20};
    // Entries 1 to 3: the corners up to (60, 40); 4 to 10 the chord points;
    // 11 the corner (60, 0).
    for (int i = 4; i <= 10; ++i) {
        const API_Coord c = (*memo.coords)[i];
        EXPECT_NEAR(std::hypot(c.x - centre.x, c.y - centre.y), r, 1e-9) << i;
        EXPECT_GT(c.x, 60);
        EXPECT_GT((*memo.meshPolyZ)[i], (*memo.meshPolyZ)[i - 1]) << i;
    }
    EXPECT_NEAR((*memo.meshPolyZ)[7], (Plane(60, 40) + Plane(60, 0)) / 2, 1e-9);
    EXPECT_GT((*memo.meshPolyZ)[11], (*memo.meshPolyZ)[10]);

    ASSERT_TRUE(InitMesh(mesh));
    for (const std::vector<API_Coord>* list : {&vertices, &inner})
        for (const API_Coord& p : *list) {
            double z = 0;
            ASSERT_TRUE(ZInMesh(mesh.header.guid, p, z)) << p.x << " " << p.y;
            EXPECT_NEAR(z, Plane(p.x, p.y), 1e-9) << p.x << " " << p.y;
        }
    double z = 0;
    EXPECT_FALSE(ZInMesh(mesh.header.guid, {25, 20}, z)) << z;

    // The top covers the outline less the hole: its area against the
    // polygon of chords (analytic) and against GEOS on the mesh's contours.
    const double top = TopArea();
    const double chords = 8 * r * r / 2 * std::sin(std::numbers::pi / 16) - r * r / 2;
    EXPECT_NEAR(top, 60 * 40 + chords - 100, 1e-6);
#ifdef LANTOVA_HAVE_GEOS
    std::vector<std::vector<API_Coord>> rings(2);
    for (std::int32_t k = 0; k < 2; ++k)
        for (std::int32_t i = (*memo.pends)[k]; i < (*memo.pends)[k + 1]; ++i)
            rings[k].push_back((*memo.coords)[i + 1]);
    const double area = GeosArea(rings);
    EXPECT_NEAR(top, area, 1e-6 * area);
#else
    Oracles::PartMissing("GEOS's C library (the area check against it)", "libgeos-dev");
#endif
    ACAPI_DisposeElemMemoHdls(&memo);
    // Every vertex sat on a survey point: the user's hatch stays, arc and all.
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].hatch.poly.nArcs, 1);
}

TEST_F(OutlineShapesTest, EditingAnOutlineKeepsItsHoleAndItsArcAsChords)
{
    gSegmentation = SegmentationData{true, 1.0, 8};
    for (const API_Coord p : {API_Coord{0, 0}, API_Coord{0, 40}, API_Coord{60, 40}, API_Coord{60, 0},
                              API_Coord{20, 15}, API_Coord{30, 15}, API_Coord{30, 25}, API_Coord{20, 25}})
        Point(p.x, p.y, Plane(p.x, p.y));
    Host().Select({ArcAndHoleOutline()});
    HostScript::ExpectDialog(32546, {HostScript::Act::Click(1)});
    gMain.Outline();
    Host().EndAction();
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].hatch.poly.nSubPolys, 2);
    EXPECT_EQ(outlines[0].hatch.poly.nCoords, 12 + 5);
    EXPECT_EQ(outlines[0].hatch.poly.nArcs, 0);
}

TEST_F(OutlineShapesTest, HatchWithAnArcGivesAnOutlineAlongTheArc)
{
    // Survey points on the arc that bulges 8.3 m beyond the chord x = 60: the
    // band along the arc takes them, a band along the chord would not.
    gSegmentation = SegmentationData{true, 1.0, 36};
    const double r = 20 / std::sin(std::numbers::pi / 4);
    std::vector<API_Coord> onArc;
    for (double a : {-30.0, 0.0, 30.0})
        onArc.push_back({40 + r * std::cos(a * std::numbers::pi / 180), 20 + r * std::sin(a * std::numbers::pi / 180)});
    for (const API_Coord p : {API_Coord{0, 0}, API_Coord{0, 40}, API_Coord{60, 40}, API_Coord{60, 0}})
        Point(p.x, p.y, Plane(p.x, p.y));
    for (const API_Coord& p : onArc)
        Point(p.x, p.y, Plane(p.x, p.y));
    Host().Select({Hatch({{0, 0}, {0, 40}, {60, 40}, {60, 0}, {0, 0}}, {0, 5})});
    HostScript::ExpectDialog(32546, {HostScript::Act::TypeReal(13, 2.0), HostScript::Act::Click(1)});
    gMain.Outline();
    Host().EndAction();
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    const std::vector<std::pair<double, double>> contour = Contour(outlines[0].header);
    for (const API_Coord& p : onArc)
        EXPECT_NE(std::find(contour.begin(), contour.end(), std::make_pair(p.x, p.y)), contour.end())
            << p.x << " " << p.y;
    EXPECT_EQ(contour.size(), 4u + 3u + 1u);
}

// One hole corner on no survey point: the hole keeps three corners and the
// outline hatch is made again as the terrain's; two off: the hole goes.
class HoleCornersOffTest : public OutlineShapesTest, public ::testing::WithParamInterface<int> {};

TEST_P(HoleCornersOffTest, HoleKeepsItsCornersOnSurveyPointsOrGoes)
{
    const int off = GetParam();
    gSegmentation = SegmentationData{true, 1.0, 4};
    for (const API_Coord p : {API_Coord{0, 0}, API_Coord{0, 40}, API_Coord{60, 40}, API_Coord{60, 0},
                              API_Coord{20, 15}, API_Coord{30, 15}, API_Coord{30, 25}, API_Coord{20, 25}})
        if (!(p.x == 20 && p.y == 25) && !(off == 2 && p.x == 30 && p.y == 25))
            Point(p.x, p.y, Plane(p.x, p.y));
    ArcAndHoleOutline();
    BuildTerrain();
    const std::vector<API_Element> meshes = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    // The outer contour: 4 corners, 3 chord points, the closing point.
    EXPECT_EQ(meshes[0].mesh.poly.nSubPolys, off == 1 ? 2 : 1);
    EXPECT_EQ(meshes[0].mesh.poly.nCoords, off == 1 ? 8 + 4 : 8);
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].hatch.poly.nSubPolys, meshes[0].mesh.poly.nSubPolys);
    EXPECT_EQ(outlines[0].hatch.poly.nCoords, meshes[0].mesh.poly.nCoords);
}

INSTANTIATE_TEST_SUITE_P(OneOrTwo, HoleCornersOffTest, ::testing::Values(1, 2));

TEST(OutlineHullTest, ClockwiseWithoutCollinearOrRepeatedPoints)
{
    using OutlineDetail::ClockwiseHull;
    const std::vector<API_Coord> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {5, 0}, {10, 10}};
    const std::vector<API_Coord> hull = ClockwiseHull(square);
    ASSERT_EQ(hull.size(), 4u);
    const double expected[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hull[i].x, expected[i][0]);
        EXPECT_EQ(hull[i].y, expected[i][1]);
    }
    EXPECT_TRUE(ClockwiseHull({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());
    EXPECT_TRUE(ClockwiseHull({{0, 0}, {1, 1}}).empty());
}

}  // namespace
