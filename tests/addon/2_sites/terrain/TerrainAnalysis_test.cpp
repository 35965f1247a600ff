// The terrain analysed through the add-on's own classes: the volumes of the
// works cut into a terrain against their closed forms and read back from the
// contour object, and the failures that must not pass as success.
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/linear/Ditch.hpp"
#include "addon/2_sites/terrain/CLDlg.hpp"
#include "addon/2_sites/terrain/Calculation.hpp"
#include "addon/2_sites/terrain/SlopeDlg.hpp"
#include "addon/2_sites/terrain/SlopeRange.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/TerrainStandIns.hpp"
#include "tests/addon/2_sites/linear/LinearFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace {

using HostScript::Act::Click;
using HostScript::Act::TypeLong;
using HostScript::Act::TypeReal;

class TerrainAnalysisTest : public LinearFixture {
protected:
    // A ditch made through its class along a straight line over the terrain.
    void Ditch(API_Element& terrain, API_Coord a, API_Coord b)
    {
        DitchCls tool;
        tool.data = gMain.ditchData;
        API_Element line = Get(Polyline({a, b}));
        API_Element none{};
        HostScript::ExpectDialog(32650, {Click(1)});
        ASSERT_EQ(tool.CreateFromPolyline(line, terrain, none, false), kErrNone);
        Host().EndAction();
    }
    std::vector<API_Element> ContourObjects() { return Parts("ZR_CONTOURLINES"); }

    // A terrain over (0, 0)-(40, 30) on the fixture's plane; tagged.
    API_Element DeepPlane()
    {
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(Plane(outline[i].x, outline[i].y));
        const API_Guid g = Host().AddMesh(outline, heights, {}, 3.0);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            UserData ud;
            ud.terrainGuid = g;
            API_Elem_Head head = Get(g).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
            return NoError;
        });
        Host().EndAction();
        return Get(g);
    }
    // A level plateau with vertical sides over a square: its cut part is a
    // box from the level up, its fill part a box from below up to the level,
    // linked cut ('SSUU') first, then fill ('SADD').
    void Plateau(API_Element& terrain, double x, double y, double side, double level)
    {
        const API_Guid hatch = Host().AddPolygonElement(
            API_ElemType_Hatch, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
        gMain.diggingData.level = level;
        gMain.diggingData.cutAngle = std::numbers::pi / 2;
        gMain.diggingData.fillAngle = std::numbers::pi / 2;
        HostScript::ExpectDialog(32553, {Click(1)});
        API_Element h = Get(hatch);
        DiggingCls tool;
        ASSERT_EQ(tool.CreateFromHatch(h, terrain), kErrNone);
        Host().EndAction();
        terrain = Get(terrain.header.guid);
    }
    // The plane's mean height over a square is its height at the centre.
    static double MeanOver(double x, double y, double side) { return Plane(x + side / 2, y + side / 2); }
};

// Two ditches on a flat terrain: each takes its channel's trapezoid times its
// length, the two counted once each, newest first as the links were made; the
// numbers written into the contour object read back.
TEST_F(TerrainAnalysisTest, VolumesOfTwoWorksMatchTheirClosedFormsAndReadBack)
{
    API_Element flat = Terrain(false, 10.0);
    const double before = TerrainVolume(flat.header.guid);
    Ditch(flat, {5, 5}, {35, 5});
    Ditch(flat, {5, 20}, {25, 20});
    const DitchData& d = gMain.ditchData;
    const double area = (d.topWidth + d.bottomWidth) / 2 * d.depth;
    ASSERT_NEAR(TerrainVolume(flat.header.guid) - before, -area * 50.0, 1e-6);

    CalculationCls calc;
    flat = Get(flat.header.guid);
    ASSERT_EQ(calc.Compute(flat), kErrNone);
    Host().EndAction();
    ASSERT_EQ(calc.volumes.GetCount(), 2);
    // Newest link first: the 20 m ditch, then the 30 m one.
    const double lengths[2] = {20.0, 30.0};
    for (long i = 0; i < 2; ++i) {
        const CalculationVolume& v = calc.volumes[i];
        EXPECT_NEAR(v.netVolume, -area * lengths[i], 1e-6) << i;
        EXPECT_NEAR(v.cutVolume + v.fillVolume, v.netVolume, 1e-9) << i;
    }
    // The terrain keeps its works: the copy measured was thrown away.
    EXPECT_NEAR(TerrainVolume(flat.header.guid) - before, -area * 50.0, 1e-6);
    EXPECT_EQ(Parts("ZR_DITCH").size(), 4u);

    const std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<double> q = Numbers(objects[0].header.guid, "quantita");
    ASSERT_GE(q.size(), 4u);
    for (long i = 0; i < 2; ++i) {
        EXPECT_NEAR(q[2 * i], calc.volumes[i].cutVolume, 1e-6) << i;
        EXPECT_NEAR(q[2 * i + 1], calc.volumes[i].fillVolume, 1e-6) << i;
    }
}

// The texts a placed part draws, as the host explodes its symbol.
struct DrawnText {
    API_Coord at;
    double size;
    std::string text;
};
std::vector<DrawnText> gTexts;
GSErrCode CollectText(const API_PrimElement* prim, const void* par1, const void*, const void*)
{
    if (prim->header.typeID == API_PrimTextID && par1 != nullptr) {
        std::string text;
        for (const char16_t* c = static_cast<const char16_t*>(par1); *c != 0; ++c)
            text += static_cast<char>(*c);
        gTexts.push_back({prim->text.loc, prim->text.size, text});
    }
    return NoError;
}

// The volume table in plan at two drawing scales: its texts (2.5 mm on
// paper) lie in rows whose boxes do not touch, each row's texts in columns
// wide enough for them (a character taken 0.6 text heights wide), and the
// columns line up from the header down through every work's row.
TEST_F(TerrainAnalysisTest, TheVolumeTableKeepsItsRowsApartAtTheDrawingsScale)
{
    gMain.contourLineData.show2D = 1;
    API_Element flat = Terrain(false, 10.0);
    Ditch(flat, {5, 5}, {35, 5});
    Ditch(flat, {5, 20}, {25, 20});
    CalculationCls calc;
    flat = Get(flat.header.guid);
    ASSERT_EQ(calc.Compute(flat), kErrNone);
    Host().EndAction();
    const std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<double> q = Numbers(objects[0].header.guid, "quantita");
    ASSERT_EQ(q.size(), 4u);
    RegisterTerrainStandIns();
    for (const double scale : {100.0, 1000.0}) {
        SCOPED_TRACE(scale);
        SimHost::Project().drawingScale = scale;
        gTexts.clear();
        ASSERT_EQ(ACAPI_Element_ShapePrims(objects[0].header, CollectText), NoError);
        std::map<double, std::vector<DrawnText>> rows;  // by height in the plan
        for (const DrawnText& t : gTexts)
            if (t.size == 2.5)
                rows[t.at.y].push_back(t);
        ASSERT_EQ(rows.size(), 3u);
        const double height = 2.5 * scale / 1000;
        std::vector<double> columns;
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            std::vector<DrawnText>& row = r->second;
            ASSERT_EQ(row.size(), 4u);
            std::sort(row.begin(), row.end(), [](const DrawnText& a, const DrawnText& b) { return a.at.x < b.at.x; });
            for (std::size_t c = 0; c + 1 < row.size(); ++c)
                EXPECT_GT(row[c + 1].at.x - row[c].at.x, 0.6 * height * static_cast<double>(row[c].text.size()))
                    << row[c].text;
            if (columns.empty())
                for (const DrawnText& t : row)
                    columns.push_back(t.at.x);
            for (std::size_t c = 0; c < row.size(); ++c)
                EXPECT_NEAR(row[c].at.x, columns[c], 1e-9) << row[c].text;
            if (r != rows.rbegin())
                EXPECT_GT(std::prev(r)->first - r->first, height * 1.2);
        }
        EXPECT_EQ(rows.rbegin()->second[0].text, "Object");
        // The works' rows under the header, newest first as the calculation lists them.
        char cut[32], net[32];
        std::snprintf(cut, sizeof cut, "%.3f", q[0]);
        std::snprintf(net, sizeof net, "%.3f", q[0] + q[1]);
        EXPECT_EQ(std::next(rows.rbegin())->second[1].text, cut);
        EXPECT_EQ(std::next(rows.rbegin())->second[3].text, net);
    }
    HostStandIn::Unregister(GS::UniString("ZR_CONTOURLINES"));
    HostStandIn::Unregister(GS::UniString("ZR_SLOPE_RANGE"));
}

// A sidewalk lying flush on the ground moves no earth beyond what its own
// level cross section asks: its embankment lies under the surface, down to
// the terrain's bottom and no further, and its 45-degree cut slopes rise
// steeper than the ground. On a flat terrain, ending at the east edge
// (x = 40) or running on past it (standing on no ground there), cut and fill
// are zero. On the plane rising
// g = 0.2 across it, the 0.6 m sidewalk is level at its lower edge: it cuts
// the wedge over its width, w d / 2 with d = w g, and the one between its
// uphill cut slope and the ground, d^2 / (2 (1 - g)), per metre of its 30 m;
// no fill. The linked terrain changes by just that in each case. (A fill
// body reaching a metre under the terrain's bottom counted 27.6 m3 per metre
// of fill under the flat terrain; one reaching past the north edge near x =
// 40 on the plane gave the terrain back 0.36 m3 of earth outside it.)
TEST_F(TerrainAnalysisTest, AFlushSidewalkMovesNoEarthOnOrPastTheTerrain)
{
    struct Case {
        bool plane;
        double end;
    };
    const double w = 0.6, g = 0.2, d = w * g;
    const double planeCut = -(w * d / 2 + d * d / (2 * (1 - g))) * 30.0;
    for (const Case c : {Case{false, 40}, Case{false, 60}, Case{true, 40}}) {
        SCOPED_TRACE(testing::Message() << (c.plane ? "plane" : "flat") << ", to x = " << c.end);
        API_Element terrain = Terrain(c.plane, 10.0);
        const double before = TerrainVolume(terrain.header.guid);
        SelectOnly({Polyline({{10, 15}, {c.end, 15}})});
        HostScript::ExpectDialog(32552, {Click(1)});
        HostScript::ExpectPoint(30, 18);
        gMain.SideWalks();
        Host().EndAction();
        ASSERT_EQ(Parts("ZR_SIDEWALK").size(), 3u);
        const double expected = c.plane ? planeCut : 0.0;
        EXPECT_NEAR(TerrainVolume(terrain.header.guid) - before, expected, 1e-6 * before);
        CalculationCls calc;
        terrain = Get(terrain.header.guid);
        ASSERT_EQ(calc.Compute(terrain), kErrNone);
        Host().EndAction();
        ASSERT_EQ(calc.volumes.GetCount(), 1);
        EXPECT_NEAR(calc.volumes[0].fillVolume, 0.0, 1e-6 * before);
        EXPECT_NEAR(calc.volumes[0].cutVolume, expected, 1e-6 * before);
        GS::Array<API_Guid> all;
        ACAPI_Element_GetElemList(API_ElemType_Object, &all);
        all.Push(terrain.header.guid);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
}

// The other linear kinds against their closed forms, on the flat terrain and
// on the plane (rising 0.1 along x, 0.2 along y), each alone on its terrain:
// - a railway along x is a band whose edges take the ground's heights, so
//   its surface lies in the ground (flat or plane) and its 45-degree slopes
//   rise and fall steeper than the ground: it moves no earth;
// - a curb stands on the ground and the terrain trims it, not the other way
//   round: no calculation row and no change to the terrain;
// - a ditch along x has its bottom `d` under the lower of its banks' ground
//   heights, so it is a full depth deep everywhere. With half widths t and b
//   and the ground rising g across it (0 flat, 0.2 on the plane), the bottom
//   lies d + g t under the ground at the axis and the cut per metre is the
//   rectangle 2 t (d + g t) less the two wedges beside the floor,
//   d (t - b): d (t + b) + 2 g t^2, over its 30 m; no fill.
// The terrain's own change is the calculation's cut + fill. The railway's
// fill body runs down at 45 degrees to the terrain's bottom 13 m under the
// ground, so the 6 m band's embankment, 32 m wide there, would reach a metre
// past the terrain's outline on each side (30 m3 of earth outside it flat,
// 61.08 m3 on the plane) but for its cut back to the outline; a railway
// running on past the east edge reaches past it at its end too. On the flat
// terrain it moves no earth; on the plane its nodes at x = 60 take the
// ground's height at the edge, 2 m under the plane's there, so its surface
// sinks under the ground towards the edge by delta = 2 (x - 5) / 55: it cuts
// at least the earth over its own 6 m width inside the outline, 6 times the
// integral of delta from 5 to 40 (its slopes, triangulated between nodes
// 55 m apart, have no simple closed form), and the terrain loses just what
// the calculation measures.
TEST_F(TerrainAnalysisTest, RailwaysCurbsAndDitchesMoveTheEarthOfTheirClosedForms)
{
    enum class Kind { Railway, Curb, Ditch };
    struct Case {
        const char* what;
        Kind kind;
        bool plane;
        double end = 35;  // where the work's line ends along x = 5 ... end
    };
    const DitchData& dd = gMain.ditchData;
    const double t = dd.topWidth / 2, b = dd.bottomWidth / 2, d = dd.depth, g = 0.2;
    const double trapezoid = (t + b) * d;
    const Case cases[] = {
        {"railway, flat", Kind::Railway, false}, {"railway, plane", Kind::Railway, true},
        {"railway past the edge, flat", Kind::Railway, false, 60},
        {"railway past the edge, plane", Kind::Railway, true, 60},
        {"curb, flat", Kind::Curb, false},       {"curb, plane", Kind::Curb, true},
        {"ditch, flat", Kind::Ditch, false},     {"ditch, plane", Kind::Ditch, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element terrain = Terrain(c.plane, 10.0);
        const double before = TerrainVolume(terrain.header.guid);
        double cut = 0;
        bool exact = true;  // else `cut` bounds the cut's size from below
        long rows = 1;
        switch (c.kind) {
        case Kind::Railway:
            SelectOnly({Polyline({{5, 15}, {c.end, 15}})});
            HostScript::ExpectDialog(32580, {Click(1)});
            gMain.Railways();
            Host().EndAction();
            ASSERT_EQ(Parts("ZR_RAILWAY").size(), 3u);
            if (c.plane && c.end > 40) {
                exact = false;
                cut = -6 * (2.0 / 55) * (35 * 35 / 2.0);
            }
            break;
        case Kind::Curb:
            SelectOnly({Polyline({{5, 15}, {35, 15}})});
            HostScript::ExpectDialog(32651, {Click(1)});
            HostScript::ExpectPoint(20, 17);
            gMain.Curb();
            Host().EndAction();
            ASSERT_EQ(Parts("ZR_CURB").size(), 1u);
            rows = 0;
            break;
        case Kind::Ditch:
            Ditch(terrain, {5, 15}, {35, 15});
            cut = -(trapezoid + (c.plane ? 2 * g * t * t : 0.0)) * 30.0;
            break;
        }
        CalculationCls calc;
        terrain = Get(terrain.header.guid);
        const double worked = TerrainVolume(terrain.header.guid);
        if (exact)
            EXPECT_NEAR(worked - before, cut, 1e-6 * before);
        ASSERT_EQ(calc.Compute(terrain), kErrNone);
        Host().EndAction();
        ASSERT_EQ(calc.volumes.GetCount(), rows);
        for (long i = 0; i < calc.volumes.GetCount(); ++i) {
            if (exact)
                EXPECT_NEAR(calc.volumes[i].cutVolume, cut, 1e-6 * before);
            else
                EXPECT_LT(calc.volumes[i].cutVolume, cut);
            EXPECT_NEAR(calc.volumes[i].fillVolume, 0.0, 1e-6 * before);
            EXPECT_NEAR(calc.volumes[i].cutVolume + calc.volumes[i].fillVolume, worked - before, 1e-6 * before);
        }
        GS::Array<API_Guid> all;
        ACAPI_Element_GetElemList(API_ElemType_Object, &all);
        GS::Array<API_Guid> lines;
        ACAPI_Element_GetElemList(API_ElemType_PolyLine, &lines);
        for (const API_Guid& l : lines)
            all.Push(l);
        all.Push(terrain.header.guid);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
}

// A flat L-shaped terrain at 10 m, its bottom 13 m under the ground: the
// rectangle (0, 0)-(40, 30) less the notch x > 20, y > 15. Works whose
// slopes reach into the notch add no earth there, where the terrain has no
// ground (its outline's convex hull takes in most of the notch):
// - a railway along y = 7.5: its embankment, running down at 45 degrees to
//   the bottom, reaches y = 23.5 there; on flat ground it moves no earth;
// - a plateau at 12 m over (22, 6)-(32, 14), slopes at 45 degrees: its fill
//   above the ground is the frustum whose section s under the top is
//   (10 + 2 s) by (8 + 2 s), 160 + 72 + 32 / 3 m3 over its 2 m, less what
//   lies in the notch, (s - 1) by (10 + 2 s) for s from 1 to 2, 20 / 3 m3:
//   236 m3 in all; its cut lies above the ground.
// The terrain's change is the calculation's cut + fill and the closed form.
// (Cut by the outline's convex hull instead, the railway added 518 m3 in the
// notch and the plateau 1324 m3, and the calculation missed the railway's.)
TEST_F(TerrainAnalysisTest, SlopesReachingIntoANotchOfTheOutlineAddNoEarthThere)
{
    RegisterAreaStandIns();
    gMain.diggingData.Default();
    gMain.contourLineData.lowest = 0;
    gMain.contourLineData.highest = 30;
    gMain.contourLineData.step = 1;
    enum class Kind { Railway, Plateau };
    struct Case {
        const char* what;
        Kind kind;
        double fill;
    };
    for (const Case& c : {Case{"railway", Kind::Railway, 0.0}, Case{"plateau", Kind::Plateau, 236.0}}) {
        SCOPED_TRACE(c.what);
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 15}, {20, 15}, {20, 30}, {0, 30}, {0, 0}};
        const API_Guid mesh = Host().AddMesh(outline, std::vector<double>(outline.size() - 1, 10.0), {}, 3.0);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            UserData ud;
            ud.terrainGuid = mesh;
            API_Elem_Head head = Get(mesh).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
            return NoError;
        });
        Host().EndAction();
        API_Element terrain = Get(mesh);
        const double before = TerrainVolume(mesh);
        ASSERT_NEAR(before, 900.0 * 13.0, 1e-6);
        if (c.kind == Kind::Railway) {
            SelectOnly({Polyline({{5, 7.5}, {35, 7.5}})});
            HostScript::ExpectDialog(32580, {Click(1)});
            gMain.Railways();
            Host().EndAction();
            ASSERT_EQ(Parts("ZR_RAILWAY").size(), 3u);
        } else {
            const API_Guid hatch =
                Host().AddPolygonElement(API_ElemType_Hatch, {{22, 6}, {32, 6}, {32, 14}, {22, 14}, {22, 6}});
            gMain.diggingData.level = 12.0;
            gMain.diggingData.cutAngle = std::numbers::pi / 4;
            gMain.diggingData.fillAngle = std::numbers::pi / 4;
            HostScript::ExpectDialog(32553, {Click(1)});
            API_Element h = Get(hatch);
            DiggingCls tool;
            ASSERT_EQ(tool.CreateFromHatch(h, terrain), kErrNone);
            Host().EndAction();
        }
        terrain = Get(mesh);
        const double worked = TerrainVolume(mesh);
        EXPECT_NEAR(worked - before, c.fill, 1e-6 * before);
        CalculationCls calc;
        ASSERT_EQ(calc.Compute(terrain), kErrNone);
        Host().EndAction();
        ASSERT_EQ(calc.volumes.GetCount(), 1);
        EXPECT_NEAR(calc.volumes[0].cutVolume, 0.0, 1e-6 * before);
        EXPECT_NEAR(calc.volumes[0].fillVolume, c.fill, 1e-6 * before);
        EXPECT_NEAR(calc.volumes[0].cutVolume + calc.volumes[0].fillVolume, worked - before, 1e-6 * before);
        GS::Array<API_Guid> all;
        for (const API_ElemTypeID type : {API_ElemType_Object, API_ElemType_PolyLine, API_ElemType_Hatch}) {
            GS::Array<API_Guid> some;
            ACAPI_Element_GetElemList(type, &some);
            for (const API_Guid& g : some)
                all.Push(g);
        }
        all.Push(mesh);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
    HostStandIn::Unregister(GS::UniString("ZR_PLATEAU"));
}

// Plateaus with vertical sides are boxes: on the plane z = 5 + 0.1 x +
// 0.2 y, a box wholly below the surface cuts side^2 times the mean depth, one
// wholly above fills side^2 times the mean height; cut is the terrain's loss
// (negative), fill its gain. Two overlapping boxes count the shared earth
// once: the newer is measured with the older in place, so it removes only
// what the older left. The table written into the contour object reads back.
// The works' net volumes add up to the terrain's change from its bare form:
// placing a later plateau must not move the terrain's bottom above an
// earlier fill box (which would then add earth under the terrain).
TEST_F(TerrainAnalysisTest, BoxVolumesMatchTheClosedFormsOverlapsCountOnceAndReadBack)
{
    RegisterAreaStandIns();
    gMain.diggingData.Default();
    // Each plateau refreshes the contour object from the stored settings:
    // a usable contour step, as the loaded preferences give.
    gMain.contourLineData.lowest = 0;
    gMain.contourLineData.highest = 30;
    gMain.contourLineData.step = 1;
    struct Box {
        double x, y, side, level;
    };
    struct Case {
        const char* what;
        std::vector<Box> boxes;        // in the order placed (linked)
        std::vector<double> cut, fill; // per box, newest first as the table lists them
    };
    const double a = MeanOver(10, 10, 10), b = MeanOver(15, 15, 10), shared = MeanOver(15, 15, 5);
    const Case cases[] = {
        {"a box below cuts", {{10, 10, 10, 6}}, {-100 * (a - 6)}, {0}},
        {"a box above fills", {{10, 10, 10, 13}}, {0}, {100 * (13 - a)}},
        // The newer box (level 5) finds the older's square (level 7) already
        // dug down to 7 over their 5 x 5 m overlap.
        {"overlapping cuts", {{10, 10, 10, 7}, {15, 15, 10, 5}}, {-(100 * (b - 5) - 25 * (shared - 7)), -100 * (a - 7)}, {0, 0}},
        // The newer box (level 14) finds the overlap already raised to 13.
        {"overlapping fills", {{10, 10, 10, 13}, {15, 15, 10, 14}}, {0, 0}, {100 * (14 - b) - 25 * (13 - shared), 100 * (13 - a)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element terrain = DeepPlane();
        const double bare = TerrainVolume(terrain.header.guid);
        for (const Box& box : c.boxes)
            Plateau(terrain, box.x, box.y, box.side, box.level);
        const double worked = TerrainVolume(terrain.header.guid);
        CalculationCls calc;
        ASSERT_EQ(calc.Compute(terrain), kErrNone);
        Host().EndAction();
        ASSERT_EQ(calc.volumes.GetCount(), static_cast<long>(c.boxes.size()));
        double net = 0;
        for (long i = 0; i < calc.volumes.GetCount(); ++i)
            net += calc.volumes[i].netVolume;
        EXPECT_NEAR(net, worked - bare, 1e-6 * std::max(1.0, std::fabs(net)));
        EXPECT_NEAR(TerrainVolume(terrain.header.guid), worked, 1e-6 * worked) << "the calculation leaves the terrain as it was";
        for (long i = 0; i < calc.volumes.GetCount(); ++i) {
            const CalculationVolume& v = calc.volumes[i];
            const auto k = static_cast<std::size_t>(i);
            EXPECT_NEAR(v.cutVolume, c.cut[k], 1e-6 * std::max(1.0, std::fabs(c.cut[k]))) << i;
            EXPECT_NEAR(v.fillVolume, c.fill[k], 1e-6 * std::max(1.0, std::fabs(c.fill[k]))) << i;
            EXPECT_NEAR(v.netVolume, v.cutVolume + v.fillVolume, 1e-9) << i;
        }
        const std::vector<API_Element> objects = ContourObjects();
        ASSERT_EQ(objects.size(), 1u);
        const std::vector<double> q = Numbers(objects[0].header.guid, "quantita");
        ASSERT_EQ(q.size(), 2 * c.boxes.size());
        API_ElementMemo memo{};
        ASSERT_EQ(ACAPI_Element_GetMemo(objects[0].header.guid, &memo, APIMemoMask_AddPars), NoError);
        VF_List<VF_String> texts;
        long rows = 0, cols = 0;
        EXPECT_TRUE(VF_Params(memo.params)
                        .GetSetMatrixStringParam(texts, rows, cols, VF_String("identificatori", VF_String::EncASCII), 0));
        ACAPI_DisposeElemMemoHdls(&memo);
        ASSERT_EQ(texts.GetCount(), static_cast<long>(2 * c.boxes.size()));
        for (long i = 0; i < calc.volumes.GetCount(); ++i) {
            EXPECT_EQ(q[2 * static_cast<std::size_t>(i)], calc.volumes[i].cutVolume) << i;
            EXPECT_EQ(q[2 * static_cast<std::size_t>(i) + 1], calc.volumes[i].fillVolume) << i;
            EXPECT_EQ(VF_String::Compare(texts[2 * i], 0, calc.volumes[i].objectName, 0, 0), 0) << i;
            EXPECT_EQ(VF_String::Compare(texts[2 * i + 1], 0, calc.volumes[i].TerrainId(), 0, 0), 0) << i;
        }
        // The next case starts on an empty plan.
        GS::Array<API_Guid> all;
        ACAPI_Element_GetElemList(API_ElemType_Object, &all);
        GS::Array<API_Guid> others;
        ACAPI_Element_GetElemList(API_ElemType_Hatch, &others);
        for (const API_Guid& g : others)
            all.Push(g);
        all.Push(terrain.header.guid);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
    HostStandIn::Unregister(GS::UniString("ZR_PLATEAU"));
    HostStandIn::Unregister(GS::UniString("ZR_SLOPED_PLATEAU"));
    HostStandIn::Unregister(GS::UniString("ZR_RETAINING_WALL"));
    HostStandIn::Unregister(GS::UniString("ZR_WALL"));
}

// A work whose only link is its cut part (a ditch) reports that change as
// cut, the fill side empty.
TEST_F(TerrainAnalysisTest, AWorkWithOnlyACutLinkReportsItAsCut)
{
    API_Element flat = Terrain(false, 10.0);
    Ditch(flat, {5, 5}, {35, 5});
    const DitchData& d = gMain.ditchData;
    const double area = (d.topWidth + d.bottomWidth) / 2 * d.depth;
    CalculationCls calc;
    flat = Get(flat.header.guid);
    ASSERT_EQ(calc.Compute(flat), kErrNone);
    Host().EndAction();
    ASSERT_EQ(calc.volumes.GetCount(), 1);
    EXPECT_NEAR(calc.volumes[0].cutVolume, -area * 30.0, 1e-6);
    EXPECT_EQ(calc.volumes[0].fillVolume, 0.0);
}

// The Update button on a terrain with two plateaus regenerates its contour
// object once, after both plateaus: not after the terrain and again after
// each plateau (every regeneration saves the terrain's body as a part).
TEST_F(TerrainAnalysisTest, UpdateRegeneratesTheContourObjectOnceAfterThePlateaus)
{
    RegisterAreaStandIns();
    gMain.diggingData.Default();
    ContourLineData& c = gMain.contourLineData;
    c.lowest = 0, c.highest = 30, c.step = 1;
    API_Element terrain = DeepPlane();
    Plateau(terrain, 5, 5, 6, 6);
    Plateau(terrain, 20, 10, 6, 13);
    ASSERT_EQ(ContourObjects().size(), 1u);
    gShowForceDlg = false;
    HostCalls::ClearLog();
    gMain.Update();
    Host().EndAction();
    EXPECT_EQ(gCodeErr, kErrNone);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Automate 'SS3D'").size(), 1u);
    EXPECT_EQ(ContourObjects().size(), 1u);
    HostStandIn::Unregister(GS::UniString("ZR_PLATEAU"));
}

// A contour object whose step a user set to 0 cannot be drawn: the next
// calculation places it again with the stored range and writes its volumes,
// instead of reporting success with nothing written.
TEST_F(TerrainAnalysisTest, ACalculationRepairsAContourObjectWithAStepOf0AndWritesItsVolumes)
{
    API_Element flat = Terrain(false, 10.0);
    ContourLineData& c = gMain.contourLineData;
    c.lowest = 0, c.highest = 30, c.step = 1;
    Ditch(flat, {5, 5}, {35, 5});
    gMain.MakeUpdPreview(flat, nullptr);
    Host().EndAction();
    ASSERT_EQ(ContourObjects().size(), 1u);
    const API_Guid object = ContourObjects()[0].header.guid;
    ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(object, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        double zero = 0;
        EXPECT_TRUE(p.GetSetDoubleParam(zero, VF_String("passo", VF_String::EncASCII), 1));
        memo.params = p.GetHandle();
        p.SetHandle(nullptr);
        API_Element e = Get(object), mask{};
        GS::Array<API_Guid> one;
        one.Push(object);
        EXPECT_EQ(ACAPI_Element_ChangeParameters(one, &e, &memo, &mask), NoError);
        ACAPI_DisposeElemMemoHdls(&memo);
        return NoError;
    });
    Host().EndAction();
    ASSERT_EQ(Number(ContourObjects()[0].header.guid, "passo"), 0.0);

    CalculationCls calc;
    flat = Get(flat.header.guid);
    ASSERT_EQ(calc.Compute(flat), kErrNone);
    Host().EndAction();
    ASSERT_EQ(calc.volumes.GetCount(), 1);
    ASSERT_EQ(ContourObjects().size(), 1u);
    const API_Guid repaired = ContourObjects()[0].header.guid;
    EXPECT_EQ(Number(repaired, "passo"), 1.0);
    const std::vector<double> q = Numbers(repaired, "quantita");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], calc.volumes[0].cutVolume);
    EXPECT_LT(q[0], 0.0);
}

// A terrain edited with its first middle level turned on: the contour
// object it already has takes the level, so its height bands switch colour
// there (the fields the terrain dialog changed reach the object).
TEST_F(TerrainAnalysisTest, TheTerrainDialogsMiddleLevelReachesTheContourObject)
{
    API_Element plane = Terrain(true);
    ContourLineData& c = gMain.contourLineData;
    c.lowest = 0, c.highest = 30, c.step = 1;
    c.depthLowest = 5, c.depthHighest = 16, c.middle1 = 20, c.useMiddle1 = 0;
    gMain.MakeUpdPreview(plane, nullptr);
    Host().EndAction();
    ASSERT_EQ(ContourObjects().size(), 1u);
    const API_Guid object = ContourObjects()[0].header.guid;
    ASSERT_EQ(Number(object, "usa_quota_media"), 0.0);

    VF_List<API_Element> meshes;
    meshes.AddData(Get(plane.header.guid), -1);
    HostScript::ExpectDialog(32547, {HostScript::Act::Toggle(37), TypeReal(35, 10.5), Click(1)});
    TerrainCls terrain;
    ASSERT_EQ(terrain.Edit(meshes), kErrNone);
    Host().EndAction();
    ASSERT_EQ(ContourObjects().size(), 1u);
    const API_Guid edited = ContourObjects()[0].header.guid;
    EXPECT_EQ(Number(edited, "usa_quota_media"), 1.0);
    EXPECT_EQ(Number(edited, "quota_media"), 10.5);
    // The fields left alone keep the object's values.
    EXPECT_EQ(Number(edited, "quota_min_depth"), 5.0);
    EXPECT_EQ(Number(edited, "quota_max_depth"), 16.0);
    EXPECT_EQ(Number(edited, "usa_quota_media_2"), 0.0);
}

// A volume the host cannot measure fails the calculation: nothing written,
// no zero taken for a volume.
TEST_F(TerrainAnalysisTest, AFailedVolumeQueryFailsTheCalculationAndWritesNothing)
{
    API_Element flat = Terrain(false, 10.0);
    Ditch(flat, {5, 5}, {35, 5});
    flat = Get(flat.header.guid);
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        SimHost::InjectCallFailure("ACAPI_Element_GetQuantities", APIERR_GENERAL, skip);
        CalculationCls calc;
        EXPECT_EQ(calc.Compute(flat), static_cast<CodeErrs>(41));
        Host().EndAction();
        SimHost::ClearCallFailures();
        EXPECT_TRUE(ContourObjects().empty());
        EXPECT_EQ(Parts("ZR_DITCH").size(), 2u);
    }
}

// The volumes must reach the contour object, or the calculation fails: each
// call of these kinds that it makes fails once in turn (those of the contour
// object's upkeep after the measuring among them). Either it answers success
// and the object shows the volumes, or it answers an error and the object
// stays as it was. The command shows the error's alert.
TEST_F(TerrainAnalysisTest, VolumesThatNeverReachTheContourObjectFailTheCalculation)
{
    API_Element flat = Terrain(false, 10.0);
    Ditch(flat, {5, 5}, {35, 5});
    flat = Get(flat.header.guid);
    // An object that shows no volumes yet.
    auto fresh = [&] {
        std::vector<API_Element> objects = ContourObjects();
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            GS::Array<API_Guid> doomed;
            for (const API_Element& o : objects)
                doomed.Push(o.header.guid);
            return doomed.IsEmpty() ? NoError : ACAPI_Element_Delete(doomed);
        });
        EXPECT_TRUE(gMain.MakeUpdPreview(flat, nullptr));
        Host().EndAction();
        objects = ContourObjects();
        EXPECT_EQ(objects.size(), 1u);
        return objects.empty() ? API_Guid{} : objects[0].header.guid;
    };
    API_Guid shown = fresh();
    const std::vector<double> empty = Numbers(shown, "quantita");
    ASSERT_FALSE(empty.empty());
    ASSERT_TRUE(std::all_of(empty.begin(), empty.end(), [](double v) { return v == 0; }));

    std::map<std::string, int> failures;
    for (const char* call : {"ACAPI_Element_GetMemo", "ACAPI_Element_Create", "ACAPI_Element_Delete",
                             "ACAPI_Element_ChangeParameters", "ACAPI_LibPart_Create"}) {
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(skip));
            SimHost::ClearCallLog();
            SimHost::InjectCallFailure(call, APIERR_GENERAL, skip);
            // A failure may reach the notification handlers too: their
            // alerts are not this test's.
            HostScript::ExpectAlert(1);
            CalculationCls calc;
            const CodeErrs code = calc.Compute(flat);
            Host().EndAction();
            const bool fired = SimHost::CallsNamed(call).size() > static_cast<std::size_t>(skip);
            SimHost::ClearCallFailures();
            SimHost::ClearAnswers();
            const std::vector<API_Element> objects = ContourObjects();
            ASSERT_EQ(objects.size(), 1u);
            const std::vector<double> q = Numbers(objects[0].header.guid, "quantita");
            if (code != kErrNone) {
                EXPECT_EQ(code, static_cast<CodeErrs>(41));
                ++failures[call];
                EXPECT_EQ(objects[0].header.guid, shown);
                EXPECT_EQ(q, empty);
            } else {
                ASSERT_GE(q.size(), 2u);
                EXPECT_LT(q[0] + q[1], -1.0);
                shown = fresh();
            }
            if (!fired)
                break;
        }
    }
    // The part's creation and the object's settings are among the failures.
    EXPECT_GT(failures["ACAPI_LibPart_Create"], 0);
    EXPECT_GT(failures["ACAPI_Element_Create"], 2);

    // Through the command, the failure is the user's to read.
    SimHost::InjectCallFailure("ACAPI_LibPart_Create", APIERR_GENERAL);
    HostScript::ExpectAlert(1);
    const std::size_t alerts = HostScript::Alerts().size();
    gMain.Calculation();
    Host().EndAction();
    SimHost::ClearCallFailures();
    ASSERT_EQ(HostScript::Alerts().size(), alerts + 1);
    EXPECT_NE(HostScript::Alerts().back().large.find("volume calculation"), std::string::npos)
        << HostScript::Alerts().back().large;
    EXPECT_EQ(ContourObjects().size(), 1u);
    EXPECT_EQ(Numbers(ContourObjects()[0].header.guid, "quantita"), empty);
}

// A floor plan that cannot be made current ends the edits with 42.
TEST_F(TerrainAnalysisTest, AFailedSwitchToTheFloorPlanIsReportedNotPassedOver)
{
    API_Element flat = Terrain(false, 10.0);
    Host().SetWindow(API_WindowType_3D);
    VF_List<API_Element> meshes;
    meshes.AddData(flat, -1);
    SimHost::InjectCallFailure("ACAPI_Database 'CDAT'", APIERR_GENERAL, 0, 2);
    TerrainCls terrain;
    EXPECT_EQ(terrain.Edit(meshes), static_cast<CodeErrs>(42));
    SlopeRangeCls slope;
    EXPECT_EQ(slope.Edit(meshes), static_cast<CodeErrs>(42));
    SimHost::ClearCallFailures();
}

// Without a terrain both level bounds are 0: the stored range survives OK.
TEST_F(TerrainAnalysisTest, TheContourDialogWithoutATerrainKeepsTheStoredRange)
{
    ContourLineData data = gMain.contourLineData;
    data.lowest = 100;
    data.highest = 250;
    data.layer = 1;
    // A step and main-line count the dialog takes: it refuses 0 for either.
    data.step = 5;
    data.mainStep = 5;
    double lo = 0, hi = 0;
    CCLDlg dlg;
    HostScript::ExpectDialog(32549, {Click(1)});
    ASSERT_TRUE(dlg.ShowDialog(&data, &lo, &hi, false));
    EXPECT_EQ(data.lowest, 100);
    EXPECT_EQ(data.highest, 250);
    // Within a terrain's range the bounds are held to it.
    lo = 120, hi = 200;
    HostScript::ExpectDialog(32549, {TypeReal(11, 50), TypeReal(13, 900), Click(1)});
    ASSERT_TRUE(dlg.ShowDialog(&data, &lo, &hi, true));
    EXPECT_EQ(data.lowest, 120);
    EXPECT_EQ(data.highest, 200);
}

// Limits out of order are put right one field at a time; OK checks the set,
// and a limit beyond 16 bits is refused, not wrapped into range.
TEST_F(TerrainAnalysisTest, SlopeLimitsAreRepairedFieldByFieldAndOverflowIsRefused)
{
    SlopeRangeData data;
    data.Default();
    data.layer = 1;
    const std::int16_t broken[6] = {50, 20, 30, 40, 45, 60};
    std::copy(std::begin(broken), std::end(broken), data.limits);
    CSlopeDlg dlg;
    // The first field typed low makes the set rise: OK closes.
    HostScript::ExpectDialog(32548, {TypeLong(20, 10), Click(1)});
    ASSERT_TRUE(dlg.ShowDialog(&data));
    const std::int16_t repaired[6] = {10, 20, 30, 40, 45, 60};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(data.limits[k], repaired[k]) << k;

    // 40000 does not fit: OK is refused with an alert; the old limit stays
    // once the user gives up.
    HostScript::ExpectDialog(32548, {TypeLong(25, 40000), Click(1), Click(2)});
    HostScript::ExpectAlert(1);
    EXPECT_FALSE(dlg.ShowDialog(&data));
    EXPECT_EQ(data.limits[5], 60);
    // Out of order on OK: refused too, then put right and accepted.
    HostScript::ExpectDialog(32548, {TypeLong(22, 5), Click(1), TypeLong(22, 25), Click(1)});
    HostScript::ExpectAlert(1);
    ASSERT_TRUE(dlg.ShowDialog(&data));
    EXPECT_EQ(data.limits[2], 25);
}

}  // namespace
