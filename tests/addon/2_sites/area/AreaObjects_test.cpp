// Basins, buildings and painted areas made, edited and updated through their
// tools on terrains of known shape: a paraboloid bowl whose level sets are
// circles of known radius, and the plane of the site fixture.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BasinLP.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "host/api/Api3D.hpp"
#include "host/types/Report.hpp"
#include "standins/TerrainAreaStandIns.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// The bowl z = (x² + y²) / 10 on a 1 m grid over -10 .. 10.
constexpr double kHalf = 10.0;
double Bowl(double x, double y) { return (x * x + y * y) / 10.0; }

double Area(const std::vector<API_Coord>& c)
{
    double a = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        a += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    return std::fabs(a) / 2.0;
}

}  // namespace

class AreaObjectsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        RegisterTerrainAreaStandIns();
        gMain.basinData.Default();
        gMain.buildingData.Default();
        gMain.paintData.Default();
    }
    void TearDown() override
    {
        for (const char* part : {"ZR_BasinBuilder", "ZR_BASIN", "ZR_BUILDING", "ZR_PAINTER"})
            HostStandIn::Unregister(GS::UniString(part));
        SiteFixture::TearDown();
    }
    // The bowl as a tagged terrain: its corners and every inner grid node.
    API_Element BowlTerrain()
    {
        const std::vector<API_Coord> outline = {
            {-kHalf, -kHalf}, {kHalf, -kHalf}, {kHalf, kHalf}, {-kHalf, kHalf}, {-kHalf, -kHalf}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(Bowl(outline[i].x, outline[i].y));
        std::vector<API_Coord3D> inner;
        for (int i = -9; i <= 9; ++i)
            for (int j = -9; j <= 9; ++j)
                inner.push_back({double(i), double(j), Bowl(i, j)});
        for (int k = -9; k <= 9; ++k)
            for (const API_Coord p : {API_Coord{double(k), -kHalf}, API_Coord{double(k), kHalf},
                                      API_Coord{-kHalf, double(k)}, API_Coord{kHalf, double(k)}})
                inner.push_back({p.x, p.y, Bowl(p.x, p.y)});
        const API_Guid m = host.AddMesh(outline, heights, inner, 3.0);
        InStep([&] {
            UserData ud;
            ud.terrainGuid = m;
            API_Elem_Head head = Element(m).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
        });
        return Element(m);
    }
    std::vector<API_Guid> Basins()
    {
        VF_List<API_Element> all;
        EXPECT_TRUE(gMain.GetEntities(EntBasin, API_ElemType_Object, false, all));
        std::vector<API_Guid> out;
        for (long i = 0; i < all.GetCount(); ++i)
            out.push_back(all[i].header.guid);
        return out;
    }
    // The basin's outline in plan, its first contour closed.
    std::vector<API_Coord> Outline(const API_Guid& g)
    {
        const API_Element e = Element(g);
        std::vector<API_Coord> out;
        WithParams(g, false, [&](VF_Params& p) {
            VF_List<double> v;
            long rows = 0, cols = 0;
            ASSERT_TRUE(p.GetSetMatrixDoubleParam(v, rows, cols, VF_String("perimetro_base", VF_String::EncASCII), 0));
            for (long r = 0; r < rows; ++r) {
                out.push_back({v[r * cols] + e.object.pos.x, v[r * cols + 1] + e.object.pos.y});
                if (v[r * cols + 2] == -1.0)
                    break;
            }
        });
        return out;
    }
    // The basin tool from its dialog's OK and a click at (x, y).
    CodeErrs CreateBasin(API_Element& terrain, double x, double y)
    {
        HostScript::ExpectDialog(32559, {HostScript::Act::Click(1)});
        HostScript::ExpectPoint(x, y);
        Basin::BasinCls basin;
        const CodeErrs code = basin.Create(terrain);
        host.EndAction();
        return code;
    }
    CodeErrs UpdateBasin(const API_Guid& g)
    {
        API_Element e = Element(g);
        Basin::BasinCls basin;
        const CodeErrs code = basin.Update(e);
        host.EndAction();
        return code;
    }
    void ShiftTerrain(const API_Element& terrain, double dz)
    {
        host.UserSelect({terrain.header.guid});
        EXPECT_EQ(host.UserDragSelection(0, 0, dz), NoError);
        host.UserDeselectAll();
    }
    // A square and a triangle hatch on the plane painted as one object by the
    // tool's OK; the painted objects there are afterwards.
    VF_List<API_Element> PaintSquareAndTriangle()
    {
        API_Element terrain = Terrain();
        VF_List<API_Element> hatches;
        hatches.AddData(Element(Polygon(API_ElemType_Hatch, {{{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}})), -1);
        hatches.AddData(Element(Polygon(API_ElemType_Hatch, {{{22, 4}, {34, 6}, {28, 20}, {22, 4}}})), -1);
        HostScript::ExpectDialog(32562, {HostScript::Act::Click(1)});
        PaintCls tool;
        tool.lpIndex = PartIndex("ZR_PAINTER");
        EXPECT_EQ(tool.CreateFromHatches(hatches, terrain), kErrNone);
        host.EndAction();
        VF_List<API_Element> paints;
        EXPECT_TRUE(gMain.GetEntities(EntPaint, API_ElemType_Object, false, paints));
        return paints;
    }
};

// A click on the bowl's side at the height h fills it up to h: the outline is
// the circle of radius √(10 h) and its area 10 π h, each within what the
// 1 m triangles' chords allow. The whole
// command is one undo step and leaves neither the builder nor anything else.
TEST_F(AreaObjectsTest, BasinFillsTheBowlToTheClickedLevel)
{
    API_Element terrain = BowlTerrain();
    const std::size_t before = host.ElementCount();
    ASSERT_EQ(CreateBasin(terrain, 0, 5), kErrNone);
    const std::vector<API_Guid> basins = Basins();
    ASSERT_EQ(basins.size(), 1u);
    EXPECT_EQ(host.ElementCount(), before + 1) << "the builder is gone";

    const double h = 2.5, r = std::sqrt(10 * h);
    // Linear triangles sit above the bowl by at most d² κ / 8 (d the 1.41 m
    // diagonal, κ = 0.2 the curvature): the outline moves in by that over
    // the slope there, at least 2 (r - 0.1) / 10.
    const double sag = 2.0 * 0.2 / 8.0, chord = sag / (2 * (r - 0.1) / 10);
    const std::vector<API_Coord> outline = Outline(basins[0]);
    ASSERT_GE(outline.size(), 8u);
    for (const API_Coord& c : outline) {
        EXPECT_LE(std::hypot(c.x, c.y), r + 1e-9);
        EXPECT_GE(std::hypot(c.x, c.y), r - chord);
    }
    EXPECT_NEAR(Area(outline), kPi * r * r, 2 * kPi * r * chord);
    EXPECT_EQ(Number(basins[0], "ZZYZX"), h) << "the water stands at the clicked level";

    ASSERT_EQ(host.Undo(), NoError);
    EXPECT_EQ(host.ElementCount(), before) << "one command, one undo step";
    EXPECT_TRUE(Basins().empty());
}

// The line type is the basin element's own, not its part's: an edit that
// changes it sets it on the element, and leaves the level, the layer and
// the ID as they were.
TEST_F(AreaObjectsTest, ABasinEditSetsTheLineTypeOnItsElement)
{
    Basin::BasinData settings = gMain.basinData;
    settings.id = VF_String("B1", VF_String::EncASCII);
    gMain.SetBasinData(settings);
    API_Element terrain = BowlTerrain();
    ASSERT_EQ(CreateBasin(terrain, 0, 5), kErrNone);
    const API_Element before = Element(Basins().at(0));
    const std::int32_t lineType = before.object.ltypeInd == 2 ? 3 : 2;
    HostScript::ExpectDialog(32559, {HostScript::Act::Pick(19, lineType), HostScript::Act::Click(1)});
    VF_List<API_Element> basins;
    basins.AddData(before, -1);
    Basin::BasinCls edit;
    EXPECT_EQ(edit.Edit(basins), kErrNone);
    host.EndAction();
    const API_Element after = Element(before.header.guid);
    EXPECT_EQ(after.object.ltypeInd, lineType);
    EXPECT_EQ(after.header.layer, before.header.layer);
    VF_String id;
    EXPECT_TRUE(AreaTools::ElementID(before.header.guid, id));
    EXPECT_STREQ(id.ToCStr(VF_String::EncASCII).Get(), "B1");
    EXPECT_EQ(Number(before.header.guid, "ZZYZX"), 2.5);
}

// A click beyond the terrain finds no ground for a basin: its alert, and
// the click is asked for again; the next one, on the bowl, makes the basin.
TEST_F(AreaObjectsTest, ABasinClickBeyondTheTerrainIsAlertedAndAskedAgain)
{
    API_Element terrain = BowlTerrain();
    HostScript::ExpectDialog(32559, {HostScript::Act::Click(1)});
    HostScript::ExpectPoint(kHalf + 5, 0);
    HostScript::ExpectAlert(1);
    HostScript::ExpectPoint(0, 5);
    Basin::BasinCls basin;
    EXPECT_EQ(basin.Create(terrain), kErrNone);
    host.EndAction();
    ASSERT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_EQ(HostScript::Alerts()[0].large, "The basin or the markers could not be placed.");
    EXPECT_EQ(Basins().size(), 1u);
}

// A click at the bowl's lowest point finds no area below its level: the
// command fails and takes back all it placed, the builder too.
TEST_F(AreaObjectsTest, FailedOutlineSearchLeavesNothing)
{
    API_Element terrain = BowlTerrain();
    const std::size_t before = host.ElementCount();
    EXPECT_NE(CreateBasin(terrain, 0, 0), kErrNone);
    EXPECT_EQ(host.ElementCount(), before);
    EXPECT_TRUE(Basins().empty());
}

// After the terrain moves, the update keeps the basin's level: a terrain that
// sank widens the area around the old outline, one that rose shrinks it; a
// terrain moved aside leaves one area away from the old outline, which the
// basin takes; a terrain risen above the level leaves no water, and the
// basin is deleted with a line in the report naming it.
TEST_F(AreaObjectsTest, UpdateFollowsTheTerrainAndDeletesABasinWithoutWater)
{
    API_Element terrain = BowlTerrain();
    ASSERT_EQ(CreateBasin(terrain, 0, 5), kErrNone);
    const API_Guid basin = Basins().at(0);
    // The outline's mean centre and mean distance from it.
    auto circle = [&] {
        const std::vector<API_Coord> o = Outline(basin);
        const double n = double(o.size() - 1);
        API_Coord c{0, 0};
        for (std::size_t i = 0; i + 1 < o.size(); ++i)
            c = {c.x + o[i].x / n, c.y + o[i].y / n};
        double r = 0.0;
        for (std::size_t i = 0; i + 1 < o.size(); ++i)
            r += std::hypot(o[i].x - c.x, o[i].y - c.y) / n;
        return std::pair{c, r};
    };
    struct Step {
        double dx, dz;
        double x, radius;  // the expected centre's x and radius on the true bowl
    };
    for (const Step s : {Step{0, -1.1, 0, std::sqrt(10 * 3.6)}, Step{0, 2.0, 0, std::sqrt(10 * 1.6)},
                         Step{15, 0, 15, std::sqrt(10 * 1.6)}}) {
        host.UserSelect({terrain.header.guid});
        EXPECT_EQ(host.UserDragSelection(s.dx, 0, s.dz), NoError);
        host.UserDeselectAll();
        ASSERT_EQ(UpdateBasin(basin), kErrNone) << s.dx << " " << s.dz;
        const auto [centre, r] = circle();
        EXPECT_NEAR(centre.x, s.x, 0.1) << s.dx << " " << s.dz;
        EXPECT_NEAR(centre.y, 0, 0.1) << s.dx << " " << s.dz;
        EXPECT_NEAR(r, s.radius, 0.1) << s.dx << " " << s.dz;
    }
    const std::size_t before = host.ElementCount();
    ShiftTerrain(terrain, 3.0);
    HostReport::Clear();
    EXPECT_EQ(UpdateBasin(basin), kErrNone);
    EXPECT_TRUE(Basins().empty());
    EXPECT_EQ(host.ElementCount(), before - 1) << "the builder is gone too";
    const std::string guid = GuidText(basin).ToCStr(VF_String::EncASCII).Get();
    int lines = 0;
    for (const HostReport::Line& l : HostReport::Lines())
        lines += l.text.find(guid) != std::string::npos && l.text.find("deleted") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The basin's body, less the terrain it is attached to, is the water in the
// bowl up to the level: π (10 h² − 5 h²) = 5 π h² on the true bowl. The 1 m
// triangles never lie below the bowl and at most d² κ / 8 above it, so the
// water is at most that much shallower over the whole pond. The level passes
// exactly through grid nodes at (0, 5), (3, 4) and the like, where the
// outline must not repeat a point.
TEST_F(AreaObjectsTest, BasinHoldsTheWaterBelowItsLevel)
{
    API_Element terrain = BowlTerrain();
    ASSERT_EQ(CreateBasin(terrain, 0, 5), kErrNone);
    const API_Guid basin = Basins().at(0);
    const std::vector<API_Coord> outline = Outline(basin);
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        EXPECT_GT(std::hypot(outline[i + 1].x - outline[i].x, outline[i + 1].y - outline[i].y), 1e-7) << i;

    API_ElementQuantity eq{};
    API_Quantities quantities{};
    quantities.elements = &eq;
    SimHost::TakeModel3DNotes();
    const GSErrCode measured = ACAPI_Element_GetQuantities(basin, nullptr, &quantities, nullptr);
    const std::vector<std::string> notes = SimHost::TakeModel3DNotes();
    ASSERT_EQ(measured, NoError) << (notes.empty() ? "" : notes.front());
    const double h = 2.5, r = std::sqrt(10 * h), sag = 2.0 * 0.2 / 8.0;
    EXPECT_LE(eq.mesh.volume, 5 * kPi * h * h + 1e-6);
    EXPECT_GE(eq.mesh.volume, 5 * kPi * h * h - sag * kPi * r * r);
}

namespace {

// The fills the builder draws in the search cases, in its own frame.
HostStandIn::Contours gFills[8];
std::size_t gFillCount = 0;

void DrawFills(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    HostStandIn::FillAttributes fill;
    fill.fillIndex = 1;
    for (std::size_t i = 0; i < gFillCount; ++i)
        sink.Polygon(gFills[i], fill);
}

std::vector<API_Coord> Square(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    std::vector<API_Coord> c = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

// Whether p lies in the outline's area: inside an odd number of its contours.
bool InOutline(const VF_List<VF_CoordLong>& out, const API_Coord& p)
{
    std::vector<API_Coord> contour;
    bool in = false;
    for (long i = 0; i < out.GetCount(); ++i) {
        contour.push_back(out[i].c);
        if (out[i].status != -1)
            continue;
        for (std::size_t a = 0, b = contour.size() - 1; a < contour.size(); b = a++)
            if ((contour[a].y > p.y) != (contour[b].y > p.y) &&
                p.x < (contour[b].x - contour[a].x) * (p.y - contour[a].y) / (contour[b].y - contour[a].y) + contour[a].x)
                in = !in;
        contour.clear();
    }
    return in;
}

}  // namespace

// The outline search on the fills the builder draws, exploded from the
// placed builder as a creation does it. The fills:
//   A  an L whose reflex corner is (4, 4), and B, a square against its side;
//   C  a square apart, half a metre from B;
//   E  a square ring around a hole, and F an island in that hole;
//   G and H, squares meeting at one corner only.
// The area that holds the click is the one meant, joined by every area a
// chain of touching areas reaches; only a click in no area goes by the
// nearest edge.
TEST_F(AreaObjectsTest, OutlineSearchTakesTheClickedAreaAndWhatTouchesIt)
{
    gFillCount = 0;
    for (const HostStandIn::Contours& f : {
             HostStandIn::Contours{{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}},  // A
             HostStandIn::Contours{Square(10, 0, 14, 4)},                                    // B
             HostStandIn::Contours{Square(14.5, 0, 18, 4)},                                  // C
             HostStandIn::Contours{Square(30, 0, 40, 10), Square(33, 3, 37, 7, true)},       // E
             HostStandIn::Contours{Square(34, 4, 36, 6)},                                    // F
             HostStandIn::Contours{Square(0, 20, 4, 24)},                                    // G
             HostStandIn::Contours{Square(4, 24, 8, 28)},                                    // H
         })
        gFills[gFillCount++] = f;
    HostStandIn::Register(GS::UniString("ZR_BasinBuilder"), DrawFills, nullptr);
    const API_Guid builder = host.AddObject(static_cast<std::int32_t>(PartIndex("ZR_BasinBuilder")), 0, 0);

    // A point well inside each fill, and one in E's hole outside F.
    const std::map<char, API_Coord> probe = {{'A', {2, 8}},   {'B', {12, 2}}, {'C', {16, 2}}, {'E', {31, 1}},
                                             {'F', {35, 5}},  {'G', {2, 22}}, {'H', {6, 26}}, {'h', {33.5, 5}}};
    struct Case {
        const char* what;
        API_Coord click;
        const char* areas;  // the probes the outline holds; empty: the search fails
    };
    const Case cases[] = {
        {"inside the L", {2, 2}, "AB"},
        {"inside the L at its reflex corner", {3.9, 3.9}, "AB"},
        {"in the L's notch just off its reflex corner", {4.1, 4.1}, "AB"},
        {"inside the square against the L", {13, 3}, "AB"},
        {"on the border the L and its neighbour share", {10, 2}, "AB"},
        {"inside the square apart", {16, 1}, "C"},
        {"on the outer border of the square apart", {18, 2}, "C"},
        {"in the ring, nearer the island than the ring's outer edge", {32.9, 5}, "E"},
        {"on the island", {35, 5}, "F"},
        {"in a square meeting another at a corner", {1, 21}, "GH"},
        {"beyond every edge's reach", {-5, -5}, ""},
    };
    for (const Case& c : cases) {
        Basin::BasinCls basin;
        basin.object = Element(builder);
        basin.click = {c.click.x, c.click.y, 0};
        VF_Explode explode;
        basin.CreateTmpExplode(explode);
        Basin::BasinCls::CreateTmpCutTrames(explode);
        ASSERT_EQ(explode.polys.GetCount(), static_cast<long>(gFillCount)) << "every fill is exploded";
        VF_List<VF_CoordLong> out;
        const bool found = basin.CreateGetPolygon(explode, out);
        EXPECT_EQ(found, *c.areas != 0) << c.what;
        if (!found)
            continue;
        for (const auto& [name, at] : probe)
            EXPECT_EQ(InOutline(out, at), std::string(c.areas).find(name) != std::string::npos)
                << c.what << ": probe " << name;
    }
}

// Whether two areas touch is decided by a sweep over their edges; it must
// answer as the test of every pair of edges does, also for edges of no
// length, ends a hair off another edge and at survey coordinates.
TEST(BasinOutlineSearch, TouchingAreasAreFoundAsTheTestOfEveryEdgePairFindsThem)
{
    std::mt19937 random(71);
    std::uniform_int_distribution<int> grid(0, 8), count(3, 9), pick(0, 5);
    std::uniform_real_distribution<double> tiny(-3e-7, 3e-7);
    long meeting = 0, apart = 0;
    for (const double origin : {0.0, 538600.0}) {
        for (int trial = 0; trial < 3000; ++trial) {
            VF_Poly polys[2];
            for (VF_Poly& poly : polys) {
                // Vertices on a half-metre grid, so that edges often share
                // points and lines; some moved by about the tolerance, some
                // repeated, one in places a hair beside the one before.
                VF_List<API_Coord> c;
                const int n = count(random);
                for (int k = 0; k < n; ++k) {
                    API_Coord p{origin + 0.5 * grid(random), origin + 0.5 * grid(random)};
                    switch (pick(random)) {
                    case 0: p.x += tiny(random), p.y += tiny(random); break;
                    case 1:
                        if (c.GetCount() > 0)
                            p = c[c.GetCount() - 1];
                        break;
                    case 2:
                        if (c.GetCount() > 0)
                            p = {c[c.GetCount() - 1].x + 1e-9, c[c.GetCount() - 1].y + tiny(random)};
                        break;
                    default: break;
                    }
                    c.AddData(p, -1);
                }
                poly.Set(c, true);
            }
            const bool all = polys[0].Intersect(polys[1], 1e-7, nullptr) == 0;
            ASSERT_EQ(Basin::OutlinesMeet(polys[0], polys[1], 1e-7), all) << "origin " << origin << " trial " << trial;
            ++(all ? meeting : apart);
        }
    }
    // Both answers came up often enough to tell.
    EXPECT_GT(meeting, 500);
    EXPECT_GT(apart, 500);
}

// Buildings on the plane z = 5 + 0.1 x + 0.2 y over the outline (10, 10) -
// (20, 16): the terrain under it runs from 7 at (10, 10) to 10.2 at
// (20, 16), both exact at the outline's corners. The top stands the typed
// height above the lowest point, and never less than 1 mm above the highest.
TEST_F(AreaObjectsTest, BuildingTopFollowsTheTerrainUnderItsOutline)
{
    API_Element terrain = Terrain();
    const double lowest = Plane(10, 10), highest = Plane(20, 16);
    struct Case {
        double typed;       // in the dialog
        double stored;      // then written as the building's height, before an update
        double created;     // the top after the creation
        double updated;     // the top after the update
    };
    const Case cases[] = {
        {5.0, 5.0, lowest + 5.0, lowest + 5.001},
        {1.0, 1.0, highest + 0.001, highest + 0.001},  // too low to type: the dialog raises it
        {5.0, 2.0, lowest + 5.0, highest + 0.001},     // stored too low: the update raises it
    };
    for (const Case& c : cases) {
        const API_Guid hatch = Polygon(API_ElemType_Hatch, {{{10, 10}, {20, 10}, {20, 16}, {10, 16}, {10, 10}}});
        API_Element h = Element(hatch);
        HostScript::ExpectDialog(32561, {HostScript::Act::TypeReal(9, c.typed), HostScript::Act::Click(1)});
        BuildingCls tool;
        ASSERT_EQ(tool.CreateFromHatch(h, terrain), kErrNone) << c.typed;
        host.EndAction();
        VF_List<API_Element> all;
        ASSERT_TRUE(gMain.GetEntities(EntBuilding, API_ElemType_Object, false, all));
        const API_Guid b = all[all.GetCount() - 1].header.guid;
        EXPECT_NEAR(Number(b, "ZZYZX"), c.created, 1e-9) << c.typed;
        SetNumber(b, "acca_palazzo", c.stored);
        API_Element e = Element(b);
        BuildingCls update;
        ASSERT_EQ(update.Update(e), kErrNone) << c.typed;
        host.EndAction();
        EXPECT_NEAR(Number(b, "ZZYZX"), c.updated, 1e-9) << c.typed;
    }
}

// The defaults dialog shows no height to measure and keeps the stored one;
// an OK on one building that touches nothing leaves every parameter as it was.
TEST_F(AreaObjectsTest, UntouchedBuildingDialogsChangeNothing)
{
    gMain.buildingData.height = 7.5;
    gMain.buildingData.buildingHeight = 2.5;
    HostScript::ExpectDialog(32561, {HostScript::Act::Click(1)});
    BuildingCls defaults;
    defaults.Default();
    EXPECT_EQ(gMain.buildingData.height, 7.5);
    EXPECT_EQ(gMain.buildingData.buildingHeight, 2.5);

    API_Element terrain = Terrain();
    API_Element h = Element(Polygon(API_ElemType_Hatch, {{{10, 10}, {20, 10}, {20, 16}, {10, 16}, {10, 10}}}));
    HostScript::ExpectDialog(32561, {HostScript::Act::TypeReal(9, 6.0), HostScript::Act::Click(1)});
    BuildingCls tool;
    ASSERT_EQ(tool.CreateFromHatch(h, terrain), kErrNone);
    host.EndAction();
    VF_List<API_Element> one;
    ASSERT_TRUE(gMain.GetEntities(EntBuilding, API_ElemType_Object, false, one));
    ASSERT_EQ(one.GetCount(), 1);
    const API_Guid b = one[0].header.guid;
    const char* names[] = {"ZZYZX", "negative_level", "acca_palazzo", "mostra_falda", "angolo_falda", "retino",
                           "penna_2D", "penna3D", "resol_arco"};
    std::vector<double> was;
    for (const char* n : names)
        was.push_back(Number(b, n));
    HostScript::ExpectDialog(32561, {HostScript::Act::Click(1)});
    BuildingCls edit;
    EXPECT_EQ(edit.Edit(one), kErrNone);
    host.EndAction();
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(Number(b, names[i]), was[i]) << names[i];
}

namespace {

// The (x, y, z) of every vertex of an element's 3D body.
std::vector<API_Coord3D> BodyVertices(const API_Element& e)
{
    std::vector<API_Coord3D> out;
    API_ElemInfo3D info{};
    if (ACAPI_Element_Get3DInfo(e.header, &info) != NoError)
        return out;
    for (std::int32_t b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c{};
        c.header.typeID = API_3DBody;
        c.header.index = b;
        if (ACAPI_3D_GetComponent(&c) != NoError)
            return out;
        const std::int32_t n = c.body.nVert;
        for (std::int32_t k = 1; k <= n; ++k) {
            API_Component3D v{};
            v.header.typeID = API_3DVertex;
            v.header.index = k;
            if (ACAPI_3D_GetComponent(&v) == NoError)
                out.push_back({v.vert.x, v.vert.y, v.vert.z});
        }
    }
    return out;
}

}  // namespace

// Two painted areas on the plane, a square and a triangle: every vertex of their bodies lies the
// offset above the terrain, or the offset and the area's rise, at its own
// (x, y). Marked for deletion in the list, the square goes.
TEST_F(AreaObjectsTest, PaintedAreasLieOnTheTerrainAndGoWhenMarked)
{
    VF_List<API_Element> paints = PaintSquareAndTriangle();
    ASSERT_EQ(paints.GetCount(), 1);
    const API_Guid p = paints[0].header.guid;
    const double offset = Number(p, "offset_Z");
    const std::vector<API_Coord3D> v = BodyVertices(Element(p));
    ASSERT_EQ(v.size(), 2u * (4 + 3)) << "a top and a bottom vertex at every corner";
    for (const API_Coord3D& q : v) {
        const double above = q.z - Plane(q.x, q.y);
        EXPECT_TRUE(std::fabs(above - offset) < 1e-9 || above > offset + 1e-4)
            << q.x << ", " << q.y << " is " << above << " above the terrain";
        EXPECT_LT(above, 1.0);
    }

    HostScript::ExpectDialog(32562, {HostScript::Act::ListClickCell(36, 1, 17), HostScript::Act::Click(1)});
    PaintCls edit;
    edit.lpIndex = PartIndex("ZR_PAINTER");
    EXPECT_EQ(edit.Edit(paints), kErrNone);
    host.EndAction();
    std::vector<double> counts;
    WithParams(p, false, [&](VF_Params& params) {
        VF_List<double> n;
        long rows = 0, cols = 0;
        ASSERT_TRUE(params.GetSetMatrixDoubleParam(n, rows, cols, VF_String("nodes", VF_String::EncASCII), 0));
        for (long i = 0; i < n.GetCount(); ++i)
            counts.push_back(n[i]);
    });
    EXPECT_EQ(counts, std::vector<double>{4.0}) << "the triangle is left, its first node repeated last";
}

// The list draws each row's material colour, fill and three pen swatches
// centred in their cells, a missing background pen as an empty black frame,
// and nothing in the cells under the editors.
TEST_F(AreaObjectsTest, PaintedAreaListDrawsItsSwatches)
{
    VF_List<API_Element> paints = PaintSquareAndTriangle();
    ASSERT_EQ(paints.GetCount(), 1);

    const auto colour = [](API_AttrTypeID type, std::int32_t index, API_RGBColor rgb) {
        API_Attribute a{};
        a.header.typeID = type;
        a.header.index = index;
        ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
        (type == API_AttrType_Pen ? a.pen.rgb : a.material.surfaceRGB) = rgb;
        ASSERT_EQ(ACAPI_Attribute_Modify(&a, nullptr), NoError);
    };
    colour(API_AttrType_Material, 3, {0, 1, 0});
    colour(API_AttrType_Pen, 5, {1, 0, 0});
    colour(API_AttrType_Pen, 7, {0, 0, 1});
    using Op = SimHost::DrawOp;
    const auto fills = [](short id, short row, short field) {
        std::vector<Op> out;
        for (const Op& op : SimHost::DisplayList(id, 36, row, field))
            if (op.kind == Op::Kind::FillRect)
                out.push_back(op);
        return out;
    };
    using namespace HostScript::Act;
    HostScript::ExpectDialog(
        32562, {ListSelect(36, 1), Pick(27, 3), Pick(28, 65), TypeLong(29, 5), TypeLong(33, 0), ListSelect(36, 2),
                TypeLong(33, 7), Redraw(36), HostScript::Act::Run([&](short id) {
                    // A 22-pixel cell's 16 x 16 square starts 3 pixels in.
                    const std::vector<double> square = {3, 3, 19, 19};
                    ASSERT_EQ(fills(id, 1, 2).size(), 1u);
                    EXPECT_EQ(fills(id, 1, 2)[0].fore, Gfx::Color(0, 255, 0));
                    EXPECT_EQ(fills(id, 1, 2)[0].v, square);
                    ASSERT_EQ(fills(id, 1, 7).size(), 1u);
                    EXPECT_EQ(fills(id, 1, 7)[0].fore, Gfx::Color(255, 0, 0));
                    EXPECT_TRUE(fills(id, 1, 13).empty());
                    const std::vector<Op>& frame = SimHost::DisplayList(id, 36, 1, 13);
                    ASSERT_EQ(frame.size(), 1u);
                    EXPECT_EQ(frame[0].kind, Op::Kind::FrameRect);
                    EXPECT_EQ(frame[0].fore, Gfx::Color(0, 0, 0));
                    ASSERT_EQ(fills(id, 2, 13).size(), 1u);
                    EXPECT_EQ(fills(id, 2, 13)[0].fore, Gfx::Color(0, 0, 255));
                    // The fill's preview: its pattern over 40 x 16 in a 46-pixel cell.
                    const std::vector<Op>& fill = SimHost::DisplayList(id, 36, 1, 5);
                    ASSERT_FALSE(fill.empty());
                    EXPECT_EQ(fill[0].kind, Op::Kind::FillPolygon);
                    EXPECT_TRUE(fill[0].patterned);
                    EXPECT_EQ(fill[0].v, (std::vector<double>{3, 3, 43, 3, 43, 19, 3, 19, 3, 3}));
                    for (short field : {1, 3, 4, 6, 8, 9, 12, 15, 16})
                        EXPECT_TRUE(SimHost::DisplayList(id, 36, 1, field).empty()) << field;
                }),
                Click(2)});
    PaintCls edit;
    edit.lpIndex = PartIndex("ZR_PAINTER");
    EXPECT_EQ(edit.Edit(paints), kErrNone);
    host.EndAction();
}

// Area works drawn partly past the terrain (0 ... 40 x 0 ... 30) are made
// and one report line says how many of their nodes lie outside; one wholly
// past it is not made (no plateau over empty ground), and the command's
// alert says why. Paint is refused before its dialog, a plateau after it.
TEST_F(AreaObjectsTest, AreaWorksPastTheTerrainAreReportedAndThoseWhollyOffItRefused)
{
    Terrain();
    // A plateau of the built-in settings at 10 m (the fixture's record is empty).
    gMain.diggingData.Default();
    gMain.diggingData.level = 10.0;
    struct Kind {
        const char* name;
        void (Main::*command)();
        short dialog;
        bool dialogFirst;  // the dialog comes before the refusal
        Entities entity;
    };
    const Kind kinds[] = {{"Painted area", &Main::Paints, 32562, false, EntPaint},
                          {"Plateau", &Main::Plateaus, 32553, true, EntDigging}};
    struct Place {
        std::vector<API_Coord> outline;
        bool made;
        const char* report;
    };
    const Place places[] = {
        {{{30, 10}, {50, 10}, {50, 20}, {30, 20}, {30, 10}}, true, "nodes lie outside the terrain"},
        {{{60, 10}, {80, 10}, {80, 20}, {60, 20}, {60, 10}}, false, "none of its"}};
    for (const Kind& k : kinds)
        for (const Place& at : places) {
            SCOPED_TRACE(std::string(k.name) + (at.made ? " partly outside" : " wholly outside"));
            VF_List<API_Element> before;
            EXPECT_TRUE(gMain.GetEntities(k.entity, API_ElemType_Object, false, before));
            SimHost::ClearReport();
            host.UserDeselectAll();
            host.UserSelect({Polygon(API_ElemType_Hatch, {at.outline})});
            if (at.made || k.dialogFirst)
                HostScript::ExpectDialog(k.dialog, {HostScript::Act::Click(1)});
            if (!at.made)
                HostScript::ExpectAlert(1);
            const std::size_t alerts = HostScript::Alerts().size();
            (gMain.*k.command)();
            host.EndAction();
            VF_List<API_Element> after;
            EXPECT_TRUE(gMain.GetEntities(k.entity, API_ElemType_Object, false, after));
            EXPECT_EQ(after.GetCount() > before.GetCount(), at.made);
            std::vector<std::string> lines;
            for (const SimHost::ReportLine& l : SimHost::ReportLines())
                if (l.text.rfind(std::string(k.name) + ":", 0) == 0)
                    lines.push_back(l.text);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(at.report), std::string::npos) << lines[0];
            ASSERT_EQ(HostScript::Alerts().size(), alerts + (at.made ? 0 : 1));
            if (!at.made)
                EXPECT_NE(HostScript::Alerts().back().small.find("wholly outside the terrain"), std::string::npos);
        }
}

// A terrain whose story the host does not list: no building or painted area
// is placed at an unknown height, and the command says it failed.
TEST_F(AreaObjectsTest, MissingStoryFailsTheCommand)
{
    API_Element terrain = Terrain();
    const std::size_t before = host.ElementCount();
    API_Element h = Element(Polygon(API_ElemType_Hatch, {{{10, 10}, {20, 10}, {20, 16}, {10, 16}, {10, 10}}}));
    HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
    // The terrain's bounds need its story: the commands fail before their
    // dialogs open.
    BuildingCls building;
    EXPECT_NE(building.CreateFromHatch(h, terrain), kErrNone);
    host.EndAction();
    VF_List<API_Element> hatches;
    hatches.AddData(h, -1);
    PaintCls paint;
    paint.lpIndex = PartIndex("ZR_PAINTER");
    EXPECT_NE(paint.CreateFromHatches(hatches, terrain), kErrNone);
    host.EndAction();
    HostCalls::ClearInjections();
    EXPECT_EQ(host.ElementCount(), before + 1) << "only the hatch";
}
