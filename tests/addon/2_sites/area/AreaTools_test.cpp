// Plateaus, retaining walls and walls on terrains of known shape: what the
// terrain loses and gains by a plateau against the closed forms of prisms and
// wedges, the faces of a retaining wall against the plane they stand on, an
// update against a fresh placement, and the geometry steps' edge cases.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/area/DiggingLP.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/area/ObstacleDlg.hpp"
#include "addon/2_sites/area/PlateauDlg.hpp"
#include "addon/2_sites/area/ObstacleLP.hpp"
#include "addon/2_sites/area/Wall.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "framework/core/VF_Selection.hpp"
#include "addon/2_sites/area/WallDlg.hpp"
#include "addon/2_sites/area/WallLP.hpp"
#include "host/api/Api3D.hpp"
#include "host/api/Selectors.hpp"
#include "host/model3d/SolidOps.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BodyClip.hpp"
#include "standins/RoadStandIns.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

double Volume(const API_Guid& g)
{
    API_ElementQuantity q{};
    API_Quantities quantities{};
    quantities.elements = &q;
    EXPECT_EQ(ACAPI_Element_GetQuantities(g, nullptr, &quantities, nullptr), NoError);
    return q.mesh.volume;
}

}  // namespace

class AreaToolsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        RegisterAreaStandIns();
        gMain.diggingData.Default();
        gMain.obstacleData.Default();
        gMain.wallData.Default();
        gMain.SetDbl(EntGlobal, 6, 0.5);
    }
    void TearDown() override
    {
        for (const char* part : {"ZR_PLATEAU", "ZR_SLOPED_PLATEAU", "ZR_RETAINING_WALL", "ZR_WALL", "ZR_ROAD"})
            HostStandIn::Unregister(GS::UniString(part));
        SiteFixture::TearDown();
    }
    // A terrain over (0, 0) - (100, 60) on the plane z = 5 + g x, tagged.
    API_Element Slope(double g, double base = 5.0)
    {
        const std::vector<API_Coord> outline = {{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}};
        const API_Guid m = host.AddMesh(outline, {base, base + 100 * g, base + 100 * g, base}, {}, 3.0);
        InStep([&] {
            UserData ud;
            ud.terrainGuid = m;
            API_Elem_Head head = Element(m).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
        });
        return Element(m);
    }
    std::vector<API_Coord3D> Rows(const API_Guid& g, const char* name)
    {
        std::vector<API_Coord3D> out;
        WithParams(g, false, [&](VF_Params& p) {
            VF_List<double> v;
            long rows = 0, cols = 0;
            EXPECT_TRUE(p.GetSetMatrixDoubleParam(v, rows, cols, VF_String(name, VF_String::EncASCII), 0)) << name;
            for (long i = 0; i + 3 < v.GetCount(); i += 4)
                out.push_back({v[i], v[i + 1], v[i + 3]});
        });
        return out;
    }
    // A retaining wall placed along a polyline as the tool places it after
    // its dialog and side pick.
    API_Element PlaceRetaining(API_Element& terrain, const std::vector<API_Coord>& line, bool left)
    {
        const API_Guid poly = Polygon(API_ElemType_PolyLine, {line});
        API_Element wall{};
        InStep([&] {
            ObstacleCls b;
            b.data = gMain.obstacleData;
            ASSERT_TRUE(VF_General::GetLPIdxFullLib(VF_String("ZR_RETAINING_WALL", VF_String::EncASCII),
                                                    ObstacleCls::sObLPIdx, false, VF_String(), API_LibTypeObject));
            b.input = Element(poly).header;
            ASSERT_TRUE(b.FillTerrainData(terrain, true));
            ASSERT_TRUE(b.PolyToData());
            b.side = left;
            b.ToSegments();
            ASSERT_TRUE(b.FillAll());
            ASSERT_TRUE(b.CreateObj(nullptr));
            wall = b.object;
        });
        host.EndAction();
        return Element(wall.header.guid);
    }
};

// A level plateau across the line where the plane meets its level: the
// terrain loses the wedge east of it and the cut slopes' bands, and gains
// the wedge west of it and the fill slopes' bands. With slopes at angle a
// (t = tan a) on a plane of gradient g, a depth D at the edge and a side H
// long: the wedge H g w^2 / 2, the band along the edge H D^2 / (2 (t - g)),
// each band along a side D^3 / (6 t g), each corner D^3 / (6 (t - g)^2) +
// D^3 / (6 t (t - g)). Vertical slopes leave the wedges alone.
TEST_F(AreaToolsTest, PlateauCutAndFillAreTheClosedForms)
{
    const double g = 0.1, H = 20.0, w = 10.0, D = g * w;
    auto closed = [&](double angle) {
        if (angle >= kPi / 2 - 1e-12)
            return H * g * w * w / 2;
        const double t = std::tan(angle);
        return H * g * w * w / 2 + H * D * D / (2 * (t - g)) +
               2 * (D * D * D / (6 * t * g) + D * D * D / (6 * (t - g) * (t - g)) + D * D * D / (6 * t * (t - g)));
    };
    struct Case {
        double cutAngle, fillAngle;
    };
    // At 30 degrees the fill slopes reach down to the terrain's bottom beyond
    // its outline: what lies outside it adds nothing.
    for (const Case c : {Case{kPi / 2, kPi / 2}, Case{kPi / 4, kPi / 4}, Case{kPi / 3, kPi / 4},
                         Case{kPi / 6, kPi / 6}, Case{kPi / 4, kPi / 6}}) {
        API_Element terrain = Slope(g);
        const double before = Volume(terrain.header.guid);
        const API_Guid hatch = Polygon(API_ElemType_Hatch, {{{40, 20}, {60, 20}, {60, 40}, {40, 40}, {40, 20}}});
        gMain.diggingData.level = 10.0;
        gMain.diggingData.cutAngle = c.cutAngle;
        gMain.diggingData.fillAngle = c.fillAngle;
        HostScript::ExpectDialog(32553, {HostScript::Act::Click(1)});
        API_Element h = Element(hatch);
        DiggingCls b;
        EXPECT_EQ(b.CreateFromHatch(h, terrain), kErrNone);
        host.EndAction();
        VF_List<API_Element> parts;
        ASSERT_TRUE(gMain.GetEntities(EntDigging, API_ElemType_Object, false, parts));
        ASSERT_EQ(parts.GetCount(), 3);
        API_Guid cut{}, fill{}, result{};
        for (long i = 0; i < 3; ++i) {
            VF_String role;
            BaseIDLP lp(nullptr, EntDigging);
            ASSERT_TRUE(lp.GetOperator(parts[i], role));
            const std::string r = role.ToCStr(VF_String::EncASCII).Get();
            (r == "cut" ? cut : r == "fill" ? fill : result) = parts[i].header.guid;
        }
        // The outline from its first node, heights on the plane, level exact.
        const API_Element res = Element(result);
        const std::vector<API_Coord3D> nodes = Rows(result, "perimetro_base");
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes[0].x, 0.0);
        EXPECT_EQ(nodes[0].y, 0.0);
        for (const API_Coord3D& n : nodes) {
            const double x = n.x + res.object.pos.x, y = n.y + res.object.pos.y;
            EXPECT_TRUE((x == 40 || x == 60) && (y == 20 || y == 40)) << x << ", " << y;
            EXPECT_NEAR(n.z, 5 + g * x, 1e-9);
        }
        double level = 0.0;
        DiggingLP dlp;
        EXPECT_TRUE(dlp.GetDiggingLevel(const_cast<API_Element&>(res), level));
        EXPECT_EQ(level, 10.0);
        const double both = Volume(terrain.header.guid);
        InStep([&] { EXPECT_EQ(ACAPI_Element_SolidLink_Remove(terrain.header.guid, fill), NoError); });
        const double cutOnly = Volume(terrain.header.guid);
        EXPECT_NEAR(before - cutOnly, closed(c.cutAngle), 1e-6) << "cut at " << c.cutAngle;
        EXPECT_NEAR(both - cutOnly, closed(c.fillAngle), 1e-6) << "fill at " << c.fillAngle;
        InStep([&] {
            GS::Array<API_Guid> all;
            for (long i = 0; i < 3; ++i)
                all.Push(parts[i].header.guid);
            all.Push(terrain.header.guid);
            all.Push(hatch);
            EXPECT_EQ(ACAPI_Element_Delete(all), NoError);
        });
        host.EndAction();
    }
}

// The faces of a retaining wall on the plane z = 5 + 0.1 x + 0.2 y: the base
// face 1 mm beside the line away from the body, the other face at the
// thickness on the body's side, node opposite node, every height the
// plane's; no node twice.
TEST_F(AreaToolsTest, RetainingWallFacesFollowTheLineAndThePlane)
{
    for (const bool left : {true, false}) {
        API_Element terrain = Terrain();
        const API_Element wall = PlaceRetaining(terrain, {{10, 10}, {30, 10}}, left);
        const std::vector<API_Coord3D> sx = Rows(wall.header.guid, "perimetro_base_SX");
        const std::vector<API_Coord3D> dx = Rows(wall.header.guid, "perimetro_base_DX");
        const std::vector<API_Coord3D>& base = left ? dx : sx;
        const std::vector<API_Coord3D>& other = left ? sx : dx;
        ASSERT_GE(base.size(), 2u);
        ASSERT_EQ(base.size(), other.size());
        const double sign = left ? 1.0 : -1.0;
        for (std::size_t i = 0; i < base.size(); ++i) {
            const double bx = base[i].x + wall.object.pos.x, by = base[i].y + wall.object.pos.y;
            const double ox = other[i].x + wall.object.pos.x, oy = other[i].y + wall.object.pos.y;
            EXPECT_NEAR(by, 10 - sign * 0.001, 1e-9);
            EXPECT_NEAR(oy, by + sign * 0.5, 1e-9);
            EXPECT_NEAR(ox, bx, 1e-9);
            EXPECT_NEAR(base[i].z, Plane(bx, by), 1e-9);
            EXPECT_NEAR(other[i].z, base[i].z, 1e-12);
            if (i > 0)
                EXPECT_GT(bx - (base[i - 1].x + wall.object.pos.x), 1e-7) << "a node repeated";
        }
        EXPECT_NEAR(base.front().x + wall.object.pos.x, 10, 1e-9);
        EXPECT_NEAR(base.back().x + wall.object.pos.x, 30, 1e-9);
        InStep([&] {
            GS::Array<API_Guid> all;
            all.Push(wall.header.guid);
            all.Push(terrain.header.guid);
            EXPECT_EQ(ACAPI_Element_Delete(all), NoError);
        });
        host.EndAction();
    }
}

// A retaining wall whose terrain changed (it now belongs to a terrain on
// another plane) and whose thickness changed is, after its update, the wall
// a fresh placement makes there; a turned and mirrored one keeps its place.
TEST_F(AreaToolsTest, RetainingWallUpdateEqualsAFreshPlacement)
{
    API_Element first = Terrain();
    API_Element wall = PlaceRetaining(first, {{10, 10}, {20, 15}, {30, 12}}, false);
    const API_Element second = Slope(0.05, 8.0);
    gMain.SetDbl(EntGlobal, 6, 0.3);
    InStep([&] {
        UserData ud;
        ASSERT_TRUE(ud.FromEntity(EntObstacle, wall.header, false));
        ud.attachTerrainID = GuidText(second.header.guid);
        ASSERT_TRUE(ud.LinkEntity(EntObstacle, wall.header));
    });
    ObstacleCls updater;
    EXPECT_EQ(updater.Update(wall), kErrNone);
    host.EndAction();
    API_Element secondCopy = second;
    const API_Element fresh = PlaceRetaining(secondCopy, {{10, 10}, {20, 15}, {30, 12}}, false);
    for (const char* face : {"perimetro_base_SX", "perimetro_base_DX"}) {
        const std::vector<API_Coord3D> a = Rows(wall.header.guid, face), b = Rows(fresh.header.guid, face);
        ASSERT_EQ(a.size(), b.size()) << face;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x + wall.object.pos.x, b[i].x + fresh.object.pos.x, 1e-9) << face << " " << i;
            EXPECT_NEAR(a[i].y + wall.object.pos.y, b[i].y + fresh.object.pos.y, 1e-9) << face << " " << i;
            EXPECT_NEAR(a[i].z, b[i].z, 1e-9) << face << " " << i;
        }
    }
}

// A retaining wall drawn along a plateau or a road registers its line, as
// drawn and relative to the part, on all three of the part's parts, after the
// lines there before (the shorter ones padded with zeros); detaching removes
// the line whose node the user picks on the part, after a pick elsewhere is
// refused, and leaves everything as it was when the pick is cancelled.
TEST_F(AreaToolsTest, RetainingWallLinesAttachToAndDetachFromPlateausAndRoads)
{
    RegisterRoadStandIns();
    gMain.roadData.Default();
    gMain.SetDbl(EntGlobal, 5, 4.0);
    gMain.SetShrt(EntGlobal, 14, 2);
    const std::vector<API_Coord> five = {{10, 22}, {15, 21}, {20, 22}, {25, 21}, {30, 22}};
    const std::vector<API_Coord> three = {{9, 11}, {8, 15}, {9, 19}};
    for (const Entities kind : {EntDigging, EntRoad}) {
        SCOPED_TRACE(kind == EntDigging ? "plateau" : "road");
        API_Element terrain = Terrain();
        // The plateau from a hatch, the road along a polyline, each by its
        // command's dialog and OK.
        if (kind == EntDigging) {
            API_Element hatch = Element(Polygon(API_ElemType_Hatch, {{{12, 12}, {28, 12}, {28, 20}, {12, 20}, {12, 12}}}));
            HostScript::ExpectDialog(32553, {HostScript::Act::Click(1)});
            EXPECT_EQ(DiggingCls().CreateFromHatch(hatch, terrain), kErrNone);
        } else {
            API_Element axis = Element(Polygon(API_ElemType_PolyLine, {{{5, 15}, {35, 15}}}));
            VF_Selection::SelectPriv(axis.header, true);
            HostScript::ExpectDialog(32554, {HostScript::Act::Click(1)});
            gMain.Roads();
        }
        host.EndAction();
        VF_List<API_Element> parts;
        ASSERT_TRUE(gMain.GetEntities(kind, API_ElemType_Object, false, parts));
        ASSERT_EQ(parts.GetCount(), 3);
        API_Element part = parts[0];
        ASSERT_EQ(part.object.angle, 0.0);
        const auto lines = [&](const API_Guid& g) {
            std::pair<std::vector<long>, std::vector<API_Coord>> out;
            WithParams(g, false, [&](VF_Params& p) {
                BaseIDLP lp(p.GetHandle(), kind);
                VF_List<long> counts;
                VF_List<VF_CoordLong> nodes;
                EXPECT_TRUE(lp.ostacolo(counts, nodes, 0));
                lp.params.SetHandle(nullptr);
                for (long i = 0; i < counts.GetCount(); ++i)
                    out.first.push_back(counts[i]);
                for (long i = 0; i < nodes.GetCount(); ++i)
                    out.second.push_back(nodes[i].c);
            });
            return out;
        };
        // Every part holds the lines, as drawn, less the part's position.
        const auto holds = [&](const std::vector<std::vector<API_Coord>>& want) {
            std::vector<long> counts;
            std::vector<API_Coord> nodes;
            for (const auto& l : want) {
                counts.push_back(static_cast<long>(l.size()));
                for (const API_Coord& c : l)
                    nodes.push_back({c.x - part.object.pos.x, c.y - part.object.pos.y});
            }
            for (long k = 0; k < parts.GetCount(); ++k) {
                const auto got = lines(parts[k].header.guid);
                EXPECT_EQ(got.first, counts) << k;
                ASSERT_EQ(got.second.size(), nodes.size()) << k;
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    EXPECT_NEAR(got.second[i].x, nodes[i].x, 1e-9) << k << " " << i;
                    EXPECT_NEAR(got.second[i].y, nodes[i].y, 1e-9) << k << " " << i;
                }
                EXPECT_EQ(Number(parts[k].header.guid, "cancella_obs"), 0.0) << k;
            }
        };
        const auto attach = [&](const std::vector<API_Coord>& line, API_Coord side) {
            API_Element polyline = Element(Polygon(API_ElemType_PolyLine, {line}));
            HostScript::ExpectDialog(32560, {HostScript::Act::Click(1)});
            HostScript::ExpectPoint(side.x, side.y);
            ObstacleCls wall;
            EXPECT_EQ(wall.CreateAttachObstacle(polyline, terrain, part, kind), kErrNone);
            host.EndAction();
        };
        attach(five, {20, 25});
        holds({five});
        attach(three, {5, 15});
        holds({five, three});
        // The shorter line's rows below its end hold zeros.
        WithParams(part.header.guid, false, [&](VF_Params& p) {
            VF_List<double> v;
            long rows = 0, cols = 0;
            ASSERT_TRUE(p.GetSetMatrixDoubleParam(v, rows, cols, VF_String("ostacolo", VF_String::EncASCII), 0));
            ASSERT_EQ(rows, 5);
            ASSERT_EQ(cols, 6);
            for (long r = 3; r < 5; ++r)
                for (long c = 3; c < 6; ++c)
                    EXPECT_EQ(v[r * cols + c], 0.0) << r << " " << c;
        });
        VF_List<API_Element> walls;
        ASSERT_TRUE(gMain.GetEntities(EntObstacle, API_ElemType_Object, false, walls));
        EXPECT_EQ(walls.GetCount(), 2);

        const auto detach = [&] {
            ObstacleCls wall;
            const CodeErrs code = wall.DetachObstacle(part, kind);
            host.EndAction();
            return code;
        };
        API_Neig on{};
        on.guid = part.header.guid;
        HostScript::ExpectCancel();
        EXPECT_EQ(detach(), kErrNone);
        holds({five, three});
        // A pick on the terrain is refused (the alert), then node 6, the
        // second line's first, removes the second line; node 5 the first.
        API_Neig elsewhere{};
        elsewhere.guid = terrain.header.guid;
        HostScript::ExpectPointOn(20, 5, elsewhere);
        HostScript::ExpectAlert(1);
        on.inIndex = 6;
        HostScript::ExpectPointOn(9, 11, on);
        EXPECT_EQ(detach(), kErrNone);
        holds({five});
        on.inIndex = 5;
        HostScript::ExpectPointOn(30, 22, on);
        EXPECT_EQ(detach(), kErrNone);
        holds({});
        EXPECT_EQ(detach(), static_cast<CodeErrs>(37));
        // The walls' own parts stay.
        walls.Reset();
        ASSERT_TRUE(gMain.GetEntities(EntObstacle, API_ElemType_Object, false, walls));
        EXPECT_EQ(walls.GetCount(), 2);
        InStep([&] {
            GS::Array<API_Guid> all;
            for (long i = 0; i < parts.GetCount(); ++i)
                all.Push(parts[i].header.guid);
            for (long i = 0; i < walls.GetCount(); ++i)
                all.Push(walls[i].header.guid);
            all.Push(terrain.header.guid);
            EXPECT_EQ(ACAPI_Element_Delete(all), NoError);
        });
        host.EndAction();
    }
}

// A wall and a retaining wall on a terrain raised to another mesh level
// stand on its surface: their bodies reach from the surface (the terrain
// trims what lies below) to their height above the line's nodes.
TEST_F(AreaToolsTest, WallsStandOnTheTerrainAtAnyMeshLevel)
{
    for (const double raised : {0.0, 2.5, -4.0}) {
        API_Element terrain = Slope(0.1);
        InStep([&] {
            API_Element e = Element(terrain.header.guid);
            API_Element mask{};
            API_ELEM_MASK_SET(mask, mesh, level);
            e.mesh.level = raised;
            ASSERT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
        });
        host.EndAction();
        terrain = Element(terrain.header.guid);
        const API_Guid line = Polygon(API_ElemType_PolyLine, {{{10, 10}, {30, 10}}});
        HostScript::ExpectDialog(32550, {HostScript::Act::Click(1)});
        API_Element input = Element(line);
        WallCls maker;
        ASSERT_EQ(maker.CreateFromPolyline(input, terrain), kErrNone);
        host.EndAction();
        VF_List<API_Element> walls;
        ASSERT_TRUE(gMain.GetEntities(EntWall, API_ElemType_Object, false, walls));
        ASSERT_EQ(walls.GetCount(), 1);
        const API_Element retaining = PlaceRetaining(terrain, {{10, 40}, {30, 40}}, true);
        struct Part {
            const char* what;
            API_Elem_Head head;
            double height;
        };
        for (const Part& p : {Part{"wall", walls[0].header, gMain.wallData.height},
                              Part{"retaining wall", retaining.header, gMain.obstacleData.height}}) {
            API_Box3D box{};
            ASSERT_EQ(ACAPI_Database('CABO', const_cast<API_Elem_Head*>(&p.head), &box), NoError) << p.what;
            EXPECT_NEAR(box.zMax, 5 + 0.1 * 30 + raised + p.height, 1e-6) << p.what << " at " << raised;
            EXPECT_NEAR(box.zMin, 5 + 0.1 * 10 + raised, 1e-6) << p.what << " at " << raised;
        }
        InStep([&] {
            GS::Array<API_Guid> all;
            all.Push(walls[0].header.guid);
            all.Push(retaining.header.guid);
            all.Push(terrain.header.guid);
            all.Push(line);
            EXPECT_EQ(ACAPI_Element_Delete(all), NoError);
        });
        host.EndAction();
    }
}

// A wall and a plateau whose terrain was raised are, after their update,
// what a fresh placement on the raised terrain makes: the same nodes (the
// wall's with their new heights; the plateau keeps the heights it was placed
// at, which its bodies do not use), the same bodies, and for the plateau the
// same terrain volume.
TEST_F(AreaToolsTest, UpdateAfterTheTerrainRoseEqualsAFreshPlacement)
{
    API_Element terrain = Slope(0.1);
    auto raise = [&](double level) {
        InStep([&] {
            API_Element e = Element(terrain.header.guid);
            API_Element mask{};
            API_ELEM_MASK_SET(mask, mesh, level);
            e.mesh.level = level;
            ASSERT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
        });
        host.EndAction();
        terrain = Element(terrain.header.guid);
    };
    auto box = [](const API_Guid& g) {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        API_Box3D b{};
        EXPECT_EQ(ACAPI_Database('CABO', &e.header, &b), NoError);
        return b;
    };
    // What a part is: its role, its nodes in the plan with their heights, its body's box.
    struct Snapshot {
        std::string role;
        std::vector<API_Coord3D> nodes;
        API_Box3D box;
    };
    auto snapshot = [&](const API_Guid& g) {
        Snapshot out;
        API_Element e = Element(g);
        VF_String role;
        BaseIDLP lp(nullptr, EntDigging);
        if (lp.GetOperator(e, role))
            out.role = role.ToCStr(VF_String::EncASCII).Get();
        for (API_Coord3D n : Rows(g, "perimetro_base"))
            out.nodes.push_back({n.x + e.object.pos.x, n.y + e.object.pos.y, n.z});
        out.box = box(g);
        return out;
    };
    auto same = [](const Snapshot& a, const Snapshot& b, const std::string& what, bool heights) {
        EXPECT_EQ(a.role, b.role) << what;
        ASSERT_EQ(a.nodes.size(), b.nodes.size()) << what;
        for (std::size_t i = 0; i < a.nodes.size(); ++i) {
            EXPECT_NEAR(a.nodes[i].x, b.nodes[i].x, 1e-9) << what << " " << i;
            EXPECT_NEAR(a.nodes[i].y, b.nodes[i].y, 1e-9) << what << " " << i;
            if (heights)
                EXPECT_NEAR(a.nodes[i].z, b.nodes[i].z, 1e-9) << what << " " << i;
        }
        for (const auto& [p, q] : {std::pair{a.box.zMin, b.box.zMin}, std::pair{a.box.zMax, b.box.zMax},
                                   std::pair{a.box.xMin, b.box.xMin}, std::pair{a.box.yMax, b.box.yMax}})
            EXPECT_NEAR(p, q, 1e-6) << what;
    };
    auto all = [&](Entities kind) {
        VF_List<API_Element> parts;
        EXPECT_TRUE(gMain.GetEntities(kind, API_ElemType_Object, false, parts));
        std::vector<API_Guid> out;
        for (long i = 0; i < parts.GetCount(); ++i)
            out.push_back(parts[i].header.guid);
        return out;
    };
    auto remove = [&](const std::vector<API_Guid>& guids) {
        InStep([&] {
            GS::Array<API_Guid> list;
            for (const API_Guid& g : guids)
                list.Push(g);
            EXPECT_EQ(ACAPI_Element_Delete(list), NoError);
        });
        host.EndAction();
    };
    auto wall = [&] {
        const API_Guid line = Polygon(API_ElemType_PolyLine, {{{10, 10}, {20, 14}, {30, 12}}});
        HostScript::ExpectDialog(32550, {HostScript::Act::Click(1)});
        API_Element input = Element(line);
        WallCls maker;
        EXPECT_EQ(maker.CreateFromPolyline(input, terrain), kErrNone);
        host.EndAction();
    };
    auto plateau = [&] {
        const API_Guid hatch = Polygon(API_ElemType_Hatch, {{{40, 20}, {60, 20}, {60, 40}, {40, 40}, {40, 20}}});
        gMain.diggingData.level = 10.0;
        HostScript::ExpectDialog(32553, {HostScript::Act::Click(1)});
        API_Element h = Element(hatch);
        DiggingCls maker;
        EXPECT_EQ(maker.CreateFromHatch(h, terrain), kErrNone);
        host.EndAction();
    };
    wall();
    plateau();
    raise(1.5);
    const std::vector<API_Guid> walls = all(EntWall);
    ASSERT_EQ(walls.size(), 1u);
    InStep([&] {
        API_Element w = Element(walls[0]);
        WallCls updater;
        EXPECT_TRUE(updater.Update(w));
    });
    host.EndAction();
    std::vector<API_Guid> plateaus = all(EntDigging);
    ASSERT_EQ(plateaus.size(), 3u);
    API_Element first = Element(plateaus[0]);
    DiggingCls updater;
    EXPECT_EQ(updater.Update(first), kErrNone);
    host.EndAction();
    plateaus = all(EntDigging);
    ASSERT_EQ(plateaus.size(), 3u);
    const double updatedVolume = Volume(terrain.header.guid);
    std::vector<Snapshot> updated;
    for (const API_Guid& g : plateaus)
        updated.push_back(snapshot(g));
    wall();
    const std::vector<API_Guid> both = all(EntWall);
    ASSERT_EQ(both.size(), 2u);
    same(snapshot(both[0]), snapshot(both[1]), "wall", true);
    remove(plateaus);
    plateau();
    const std::vector<API_Guid> fresh = all(EntDigging);
    ASSERT_EQ(fresh.size(), 3u);
    for (const API_Guid& g : fresh) {
        const Snapshot made = snapshot(g);
        for (const Snapshot& u : updated)
            if (u.role == made.role)
                same(u, made, "plateau " + made.role, false);
    }
    EXPECT_NEAR(Volume(terrain.header.guid), updatedVolume, 1e-6);
}

// The settings dialogs confirmed untouched change nothing and flag nothing,
// whatever the record holds (angles go through degrees and back).
TEST_F(AreaToolsTest, DialogsConfirmedUntouchedChangeNothing)
{
    for (const double angle : {kPi / 4, 0.6108652381980153, 1.2345678901234567}) {
        DiggingData plateau = gMain.diggingData;
        plateau.level = 7.25;
        plateau.cutAngle = angle;
        plateau.fillAngle = angle / 2;
        plateau.slope = angle / 10;
        const DiggingData plateauBefore = plateau;
        CPlateauDlg pd;
        HostScript::ExpectDialog(32553, {HostScript::Act::Click(1)});
        EXPECT_TRUE(pd.ShowDialog(&plateau, false, false));
        EXPECT_FALSE(pd.changes.Any()) << angle;
        EXPECT_EQ(plateau.cutAngle, plateauBefore.cutAngle);
        EXPECT_EQ(plateau.fillAngle, plateauBefore.fillAngle);
        EXPECT_EQ(plateau.level, plateauBefore.level);

        ObstacleData obstacle = gMain.obstacleData;
        obstacle.leftAngle = angle;
        obstacle.rightAngle = angle / 3;
        obstacle.height = 1.75;
        const ObstacleData obstacleBefore = obstacle;
        CObstacleDlg od;
        od.thickness = 0.5;  // the retaining walls' thickness, as the command shows it
        HostScript::ExpectDialog(32560, {HostScript::Act::Click(1)});
        EXPECT_TRUE(od.ShowDialog(&obstacle, false));
        EXPECT_FALSE(od.changes.Any()) << angle;
        EXPECT_EQ(obstacle.leftAngle, obstacleBefore.leftAngle);
        EXPECT_EQ(obstacle.rightAngle, obstacleBefore.rightAngle);

        WallData wall = gMain.wallData;
        wall.height = angle;
        const WallData wallBefore = wall;
        CWallDlg wd;
        HostScript::ExpectDialog(32550, {HostScript::Act::Click(1)});
        EXPECT_TRUE(wd.ShowDialog(&wall));
        EXPECT_FALSE(wd.changes.Any()) << angle;
        EXPECT_EQ(wall.height, wallBefore.height);
    }
}

// Editing two walls at once: an untouched dialog changes neither; a new
// height reaches both while each keeps its own ID; a new ID reaches both.
TEST_F(AreaToolsTest, EditingSeveralWallsKeepsTheirOwnIDs)
{
    API_Element terrain = Slope(0.1);
    for (const char* id : {"W1", "W2"}) {
        gMain.wallData.id = VF_String(id, VF_String::EncASCII);
        const API_Guid line = Polygon(API_ElemType_PolyLine, {{{10, id[1] == '1' ? 10.0 : 20.0}, {30, 15}}});
        HostScript::ExpectDialog(32550, {HostScript::Act::Click(1)});
        API_Element input = Element(line);
        WallCls maker;
        ASSERT_EQ(maker.CreateFromPolyline(input, terrain), kErrNone);
        host.EndAction();
    }
    auto walls = [&] {
        VF_List<API_Element> out;
        EXPECT_TRUE(gMain.GetEntities(EntWall, API_ElemType_Object, false, out));
        return out;
    };
    auto state = [&](const API_Element& w) {
        VF_String id;
        EXPECT_TRUE(AreaTools::ElementID(w.header.guid, id));
        double height = 0.0;
        WithParams(w.header.guid, false, [&](VF_Params& p) { EXPECT_TRUE(p.GetSetDoubleParam(height, VF_String("ZZYZX", VF_String::EncASCII), 0)); });
        return std::pair{std::string(id.ToCStr(VF_String::EncASCII).Get()), height};
    };
    struct Case {
        std::vector<HostScript::DialogAction> answers;
        std::pair<std::string, double> first, second;
        bool stampsKept;
    };
    const double h = gMain.wallData.height;
    const Case cases[] = {
        {{HostScript::Act::Click(1)}, {"W1", h}, {"W2", h}, true},
        {{HostScript::Act::TypeReal(9, 2.5), HostScript::Act::Click(1)}, {"W1", 2.5}, {"W2", 2.5}, false},
        {{HostScript::Act::Type(34, "WX"), HostScript::Act::Click(1)}, {"WX", 2.5}, {"WX", 2.5}, false},
    };
    for (const Case& c : cases) {
        VF_List<API_Element> both = walls();
        ASSERT_EQ(both.GetCount(), 2);
        const std::uint64_t stamp0 = Element(both[0].header.guid).header.modiStamp;
        const std::uint64_t stamp1 = Element(both[1].header.guid).header.modiStamp;
        HostScript::ExpectDialog(32550, c.answers);
        WallCls editor;
        EXPECT_EQ(editor.Edit(both), kErrNone);
        host.EndAction();
        EXPECT_EQ(state(Element(both[0].header.guid)), c.first);
        EXPECT_EQ(state(Element(both[1].header.guid)), c.second);
        EXPECT_EQ(Element(both[0].header.guid).header.modiStamp == stamp0, c.stampsKept);
        EXPECT_EQ(Element(both[1].header.guid).header.modiStamp == stamp1, c.stampsKept);
    }
}

// Editing two retaining walls at once through the edit the walls share: the
// 3D pen is the element's own (not a parameter as a wall's), the height a
// parameter; both reach both walls, each keeping its own ID.
TEST_F(AreaToolsTest, EditingSeveralRetainingWallsWritesPenAndHeight)
{
    API_Element terrain = Terrain();
    VF_List<API_Element> both;
    for (const char* id : {"R1", "R2"}) {
        gMain.obstacleData.id = VF_String(id, VF_String::EncASCII);
        const double y = id[1] == '1' ? 10.0 : 20.0;
        both.AddData(PlaceRetaining(terrain, {{10, y}, {30, y}}, true), -1);
    }
    HostScript::ExpectDialog(32560, {HostScript::Act::TypeReal(9, 2.25), HostScript::Act::TypeLong(22, 7),
                                     HostScript::Act::Click(1)});
    ObstacleCls editor;
    EXPECT_EQ(editor.Edit(both), kErrNone);
    host.EndAction();
    for (long i = 0; i < both.GetCount(); ++i) {
        const API_Element wall = Element(both[i].header.guid);
        EXPECT_EQ(wall.object.pen, 7);
        double height = 0.0;
        WithParams(wall.header.guid, false, [&](VF_Params& p) {
            EXPECT_TRUE(p.GetSetDoubleParam(height, VF_String("ZZYZX", VF_String::EncASCII), 0));
        });
        EXPECT_DOUBLE_EQ(height, 2.25);
        VF_String id;
        EXPECT_TRUE(AreaTools::ElementID(wall.header.guid, id));
        EXPECT_EQ(std::string(id.ToCStr(VF_String::EncASCII).Get()), i == 0 ? "R1" : "R2");
    }
}

// The geometry steps' edge cases, each on a small fixture.
TEST_F(AreaToolsTest, GeometryStepsEdgeCases)
{
    // An arc with resolution below 1 is one chord, never a gap in the line.
    for (const short resolution : {short(0), short(1), short(6)}) {
        ObstacleCls b;
        gMain.obstacleData.resolution = resolution;
        PrimPoly arc{};
        arc.start = {1, 0};
        arc.end = {-1, 0};
        arc.middle = {0, 1};
        arc.centre = {0, 0};
        arc.radius = 1;
        arc.kind = 0;
        b.primPolys.AddData(arc, -1);
        b.ToSegments();
        const long chords = std::max<short>(resolution, 1);
        ASSERT_EQ(b.primPolys.GetCount(), chords) << resolution;
        EXPECT_EQ(b.primPolys[0].start.x, 1.0);
        EXPECT_EQ(b.primPolys[chords - 1].end.x, -1.0);
        for (long i = 0; i + 1 < chords; ++i)
            EXPECT_NEAR(std::hypot(b.primPolys[i].end.x, b.primPolys[i].end.y), 1.0, 1e-12);
        EXPECT_EQ(b.outline.GetCount(), chords + 1);
    }
    // Vertices closer than 0.01 in x and y are one, at the higher height.
    VF_List<API_Coord3D> verts;
    for (API_Coord3D v : {API_Coord3D{0, 0, 1}, API_Coord3D{0.009, 0.005, 3}, API_Coord3D{0.02, 0, 2}})
        verts.AddData(v, -1);
    ObstacleCls::CosRemove(verts);
    ASSERT_EQ(verts.GetCount(), 2);
    EXPECT_EQ(verts[0].z, 3.0);
    // A vertex on a node the face has is not inserted again.
    ObstacleCls b;
    PrimPoly edge{};
    edge.start = {0, 0};
    edge.end = {10, 0};
    edge.kind = 1;
    b.primPolys.AddData(edge, -1);
    ObstacleCls::Causeway(b.primPolys, b.outline3D);
    VF_List<API_Coord3D> onFace;
    for (API_Coord3D v : {API_Coord3D{0, 0, 1}, API_Coord3D{4, 0, 1}, API_Coord3D{10, 5e-8, 1}, API_Coord3D{5, 1, 1}})
        onFace.AddData(v, -1);
    VF_List<long> edgeOf;
    EXPECT_TRUE(b.CosLocate(onFace, edgeOf));
    EXPECT_EQ(edgeOf[0], -1);
    EXPECT_EQ(edgeOf[1], 0);
    EXPECT_EQ(edgeOf[2], -1);
    EXPECT_EQ(edgeOf[3], -1);
    ObstacleCls::CosAdd(onFace, edgeOf, b.outline3D, b.primPolys);
    EXPECT_EQ(b.outline3D.GetCount(), 3);
}

// The registered lines of a road or plateau part: the picked node names the
// line; an index outside 1 ... total removes nothing.
TEST_F(AreaToolsTest, RemovingARegisteredLine)
{
    struct Case {
        long picked;
        bool removed;
        long left;  // the count that stays
    };
    for (const Case c : {Case{6, true, 5}, Case{5, true, 3}, Case{1, true, 3}, Case{8, true, 5}, Case{0, false, 0},
                         Case{9, false, 0}, Case{-3, false, 0}}) {
        VF_List<long> counts;
        counts.AddData(5, -1);
        counts.AddData(3, -1);
        VF_List<VF_CoordLong> nodes;
        for (long i = 0; i < 8; ++i)
            nodes.AddData(VF_CoordLong{{double(i), 0.0}, 0}, -1);
        EXPECT_EQ(RemoveRegisteredLine(counts, nodes, c.picked), c.removed) << c.picked;
        if (c.removed) {
            ASSERT_EQ(counts.GetCount(), 1);
            EXPECT_EQ(counts[0], c.left);
            ASSERT_EQ(nodes.GetCount(), c.left);
            EXPECT_EQ(nodes[0].c.x, c.left == 5 ? 0.0 : 5.0);
        } else {
            EXPECT_EQ(counts.GetCount(), 2);
            EXPECT_EQ(nodes.GetCount(), 8);
        }
    }
}

// A closed body cut back to a convex outline stays closed (every edge met
// once each way) and keeps exactly what lies inside: a cube cut by a wall
// through its middle, by a diagonal through two of its edges, by walls on its
// own faces, a pyramid cut through its apex, and a cube wholly outside.
TEST(BodyClip, KeepsWhatLiesInsideAndStaysClosed)
{
    auto cube = [] {
        BandBody b;
        for (int i = 0; i < 8; ++i)
            b.vertices.push_back({10.0 * (i & 1), 10.0 * ((i >> 1) & 1), 10.0 * ((i >> 2) & 1)});
        b.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        return b;
    };
    BandBody pyramid;
    pyramid.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 10}};
    pyramid.faces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    struct Case {
        const char* what;
        BandBody body;
        std::vector<API_Coord> hull;
        double volume;
    };
    const Case cases[] = {
        {"half", cube(), {{5, -10}, {20, -10}, {20, 20}, {5, 20}}, 500.0},
        {"diagonal", cube(), {{0, 0}, {10, 0}, {0, 10}}, 500.0},
        {"on its faces", cube(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1000.0},
        {"a corner", cube(), {{-10, -10}, {4, -10}, {4, 6}, {-10, 6}}, 240.0},
        {"through the apex", pyramid, {{-10, -10}, {5, -10}, {5, 20}, {-10, 20}}, 1000.0 / 6},
        {"outside", cube(), {{20, 20}, {30, 20}, {30, 30}, {20, 30}}, 0.0},
    };
    for (const Case& c : cases) {
        BandBody b = c.body;
        ClipToHull(b, c.hull);
        EXPECT_NEAR(b.faces.empty() ? 0.0 : BandBodyVolume(b), c.volume, 1e-9) << c.what;
        std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
        for (const auto& f : b.faces) {
            EXPECT_GE(f.size(), 3u) << c.what;
            for (std::size_t i = 0; i < f.size(); ++i)
                ++edges[{f[i], f[(i + 1) % f.size()]}];
        }
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1) << c.what << ": edge " << e.first << "-" << e.second;
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << c.what << ": edge " << e.first << "-" << e.second;
        }
    }
}

// A concave outline is split into convex pieces that tile it, and a body
// cut back to it comes as one closed body per piece it reaches. The host
// unites them into the solid of exactly what lies inside: their volumes add
// up to the united one (they do not overlap), which is the closed form for
// a cube, and the union has no sliver faces (the pieces meet on their shared
// walls point for point). The same pieces joined in the stand-in
// (CutToOutline) give one body, closed with every edge met once each way,
// that the host takes as a solid of the same volume. Outlines: an L and a U
// (their notches at x, y > 5 and at 5 < x < 15, y > 5), a comb with two
// notches above y = 4 (three teeth 3, 10 and 3 m wide within the cube), a
// plus (a 10 m square with an arm on each side; the cube over its centre
// reaches 8 m into each); a bar across the U's notch keeps two bars in its arms, one body of two
// shells; an L far from the origin as survey coordinates lie; a bow tie
// crosses itself and is not split (the cut falls back to its convex hull).
TEST(BodyClip, AConcaveOutlineCutsByItsConvexPieces)
{
    auto box = [](double x, double y, double dx, double dy, double h) {
        BandBody b;
        for (int i = 0; i < 8; ++i)
            b.vertices.push_back({x + dx * (i & 1), y + dy * ((i >> 1) & 1), h * ((i >> 2) & 1)});
        b.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        return b;
    };
    auto cube = [&](double x, double y, double side) { return box(x, y, side, side, side); };
    // Far off, as a surveyed terrain's coordinates may be.
    constexpr double kFarX = 512345.0, kFarY = 6712345.0;
    auto far = [&](std::vector<API_Coord> ring) {
        for (API_Coord& p : ring)
            p.x += kFarX, p.y += kFarY;
        return ring;
    };
    // A ridge 4 m high running across the outline at a slant.
    BandBody ridge;
    ridge.vertices = {{-2, 1, 0}, {14, 9, 0}, {-4, 5, 0}, {12, 13, 0}, {-3, 3, 4}, {13, 11, 4}};
    ridge.faces = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 4, 5, 3}, {0, 4, 2}, {1, 3, 5}};
    const std::vector<API_Coord> L = {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}};
    const std::vector<API_Coord> U = {{0, 0}, {20, 0}, {20, 20}, {15, 20}, {15, 5}, {5, 5}, {5, 20}, {0, 20}};
    const std::vector<API_Coord> comb = {{0, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 4}, {20, 4}, {20, 10},
                                         {10, 10}, {10, 4}, {5, 4}, {5, 10}, {0, 10}};
    const std::vector<API_Coord> plus = {{10, 0},  {20, 0},  {20, 10}, {30, 10}, {30, 20}, {20, 20},
                                         {20, 30}, {10, 30}, {10, 20}, {0, 20},  {0, 10},  {10, 10}};
    const std::vector<API_Coord> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    auto area = [](const std::vector<API_Coord>& r) {
        double a = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            a += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
        return a / 2;
    };
    struct Case {
        const char* what;
        BandBody body;
        std::vector<API_Coord> outline;
        std::size_t pieces;  // convex pieces of the outline (0: not split)
        double volume;       // of what is kept; negative: no closed form
        std::size_t bodies;  // bodies the cut gives
    };
    const Case cases[] = {
        {"a cube over the L's notch", cube(0, 0, 10), L, 2, 750.0, 2},
        {"a cube in the L's arm", cube(0, 8, 4), L, 2, 64.0, 1},
        {"a cube in the L's notch", cube(8, 8, 4), L, 2, 0.0, 0},
        {"a ridge across the L", ridge, L, 2, -1.0, 2},
        {"a cube over the U's notch", cube(2, 2, 16), U, 3, 16 * (256.0 - 130.0), 3},
        {"a cube along the comb", cube(2, 2, 26), comb, 6, 26 * (26 * 2 + (3 + 10 + 3) * 6.0), 6},
        {"a bar across the U's notch", box(-2, 10, 24, 2, 2), U, 3, 40.0, 2},
        {"a cube over a plus's four notches", cube(2, 2, 26), plus, 6, 26 * (100 + 4 * 80.0), 6},
        {"a cube over the L's notch far off", cube(kFarX, kFarY, 10), far(L), 2, 750.0, 2},
        {"a bow tie", cube(3, 1, 4), bowTie, 0, 64.0, 1},
    };
    // Volumes about the body's first point: far coordinates keep their digits.
    auto volume = [](const BandBody& b) {
        BandBody local = b;
        for (API_Coord3D& p : local.vertices)
            p = {p.x - b.vertices[0].x, p.y - b.vertices[0].y, p.z - b.vertices[0].z};
        return BandBodyVolume(local);
    };
    auto solid = [](const BandBody& b) {
        Model3D::Body m;
        for (const API_Coord3D& p : b.vertices)
            m.vertices.push_back({p.x, p.y, p.z});
        for (const auto& f : b.faces) {
            m.faces.AddContour(std::vector<std::uint32_t>(f.begin(), f.end()));
            m.faces.EndFace();
        }
        return m;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<API_Coord>> pieces = ConvexPieces(c.outline);
        EXPECT_EQ(pieces.size(), c.pieces);
        double tiled = 0;
        for (const auto& piece : pieces) {
            tiled += area(piece);
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const API_Coord &a = piece[i], &b = piece[(i + 1) % piece.size()], &d = piece[(i + 2) % piece.size()];
                EXPECT_GE((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), -1e-9) << "a piece is not convex";
            }
        }
        if (c.pieces > 0)
            EXPECT_NEAR(tiled, area(c.outline), 1e-9 * std::fabs(area(c.outline)));
        const std::vector<BandBody> bodies = ClipToOutline(c.body, c.outline);
        ASSERT_EQ(bodies.size(), c.bodies);
        double sum = 0;
        std::vector<Model3D::Body> solids;
        for (const BandBody& b : bodies) {
            sum += volume(b);
            Model3D::Body m = solid(b);
            ASSERT_EQ(Model3D::ValidateSolid(m), "");
            solids.push_back(std::move(m));
        }
        if (c.volume >= 0)
            EXPECT_NEAR(sum, c.volume, 1e-6);
        const BandBody one = CutToOutline(c.body, c.outline);
        if (bodies.empty()) {
            EXPECT_TRUE(one.faces.empty());
            continue;
        }
        {
            SCOPED_TRACE("joined in the stand-in");
            EXPECT_NEAR(volume(one), sum, 1e-6);
            std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
            for (const auto& f : one.faces)
                for (std::size_t i = 0; i < f.size(); ++i)
                    ++edges[{f[i], f[(i + 1) % f.size()]}];
            for (const auto& [e, n] : edges) {
                ASSERT_EQ(n, 1) << "edge " << e.first << "-" << e.second;
                ASSERT_EQ(edges.count({e.second, e.first}), 1u) << "edge " << e.first << "-" << e.second;
            }
            Model3D::Body m = solid(one);
            ASSERT_EQ(Model3D::ValidateSolid(m), "");
            const Model3D::Measures measured = Model3D::MeasureBody(m);
            ASSERT_TRUE(measured.ok);
            EXPECT_NEAR(measured.volume, sum, 1e-6);
        }
        Model3D::Body united;
        ASSERT_EQ(Model3D::CombineSolids(solids, united), "");
        const Model3D::Measures m = Model3D::MeasureBody(united);
        ASSERT_TRUE(m.ok);
        EXPECT_NEAR(m.volume, sum, 1e-6);
        double smallest = 1e300;
        for (Model3D::FaceView f : united.faces)
            for (Model3D::ContourView contour : f.contours) {
                const Model3D::Point3 n = Model3D::NewellNormal(united.vertices, contour);
                smallest = std::min(smallest, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2);
            }
        EXPECT_GT(smallest, 1e-6) << "a sliver face in the united body";
    }
    // Pieces that do not join into a closed body (here a cube without its
    // top over the L's notch) are not dropped: the cut falls back to the
    // outline's convex hull.
    BandBody open = cube(0, 0, 10);
    open.faces.erase(open.faces.begin() + 1);
    BandBody hullCut = open;
    ClipToHull(hullCut, {{0, 0}, {20, 0}, {20, 5}, {5, 20}, {0, 20}});
    const BandBody fallen = CutToOutline(open, L);
    EXPECT_FALSE(fallen.faces.empty());
    EXPECT_EQ(fallen.faces, hullCut.faces);
}
