// The road tool: its edges and node lists, the terrain profiles, and roads
// made, edited and updated through the road command on a plane terrain.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/linear/Road.hpp"
#include "addon/2_sites/linear/RoadDlg.hpp"
#include "addon/2_sites/linear/RoadEdges.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/RoadOpers.hpp"
#include "addon/2_sites/linear/RoadProfile.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/api/Api3D.hpp"
#include "host/library/StandIn.hpp"
#include "host/answers/Answers.hpp"
#include "standins/RoadStandIns.hpp"
#include "tests/addon/2_sites/base/SiteFixture.hpp"

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using HostScript::Act::Click;
using HostScript::Act::TypeReal;

constexpr double kPi = 3.14159265358979323846;

PrimPoly Line(double x0, double y0, double x1, double y1)
{
    PrimPoly p{};
    p.start = {x0, y0};
    p.end = {x1, y1};
    p.kind = 1;
    return p;
}

// An arc from a to b around c, counter-clockwise.
PrimPoly Arc(API_Coord c, double r, double a0, double a1)
{
    PrimPoly p{};
    p.start = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    p.end = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    const double m = 0.5 * (a0 + a1);
    p.middle = {c.x + r * std::cos(m), c.y + r * std::sin(m)};
    p.centre = c;
    p.radius = r;
    p.kind = 0;
    return p;
}

VF_List<PrimPoly> List(std::initializer_list<PrimPoly> prims)
{
    VF_List<PrimPoly> l;
    for (const PrimPoly& p : prims)
        l.AddData(p, -1);
    return l;
}

TEST(RoadNodes, PrimitivesBecomeThreePointNodeLists)
{
    const VF_List<PrimPoly> edges =
        List({Line(0, 0, 10, 0), Line(10, 0, 10, 5), Arc({10, 10}, 5, -kPi / 2, 0), Line(15, 10, 15, 20)});
    VF_List<VF_CoordLong> nodes;
    ASSERT_TRUE(RoadEdges::ToCoordLong(edges, nodes));
    ASSERT_EQ(nodes.GetCount(), 6);  // 4 + 1 arc + 1 end
    const long status[] = {0, 0, 0, 2, 0, 0};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(nodes[i].status, status[i]) << i;
    EXPECT_NEAR(nodes[3].c.x, 10 + 5 * std::cos(-kPi / 4), 1e-12);
    EXPECT_EQ(nodes[5].c.y, 20.0);

    // An empty edge list has no last end to read.
    VF_List<VF_Coord3DLong> none;
    none.AddData(VF_Coord3DLong{}, -1);
    EXPECT_FALSE(RoadEdges::ToCoord3DLong(VF_List<PrimPoly>(), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST(RoadProfileDensify, EighthsOfSegmentsAndEqualAnglesOnArcs)
{
    VF_List<VF_Coord3DLong> edge;
    RoadEdges::ToCoord3DLong(List({Line(0, 0, 8, 0), Arc({8, 4}, 4, -kPi / 2, kPi / 2), Line(8, 8, 0, 8)}), edge);
    edge[0].c.z = 3;
    edge[edge.GetCount() - 1].c.z = 4;
    VF_List<API_Coord3D> profile;
    ASSERT_TRUE(RoadProfile::Densify(edge, profile));
    ASSERT_EQ(profile.GetCount(), 8 * 3 + 1);
    EXPECT_EQ(profile[0].z, 3.0);
    EXPECT_EQ(profile[24].z, 4.0);
    for (long k = 0; k <= 8; ++k)
        EXPECT_NEAR(profile[k].x, k, 1e-12);
    for (long k = 0; k <= 8; ++k) {
        const API_Coord3D& p = profile[8 + k];
        EXPECT_NEAR(std::hypot(p.x - 8, p.y - 4), 4, 1e-12);
        EXPECT_NEAR(std::atan2(p.y - 4, p.x - 8), -kPi / 2 + k * kPi / 8, 1e-12) << k;
    }
    // Nothing to densify is a failure, never a read of a missing node.
    EXPECT_FALSE(RoadProfile::Densify(VF_List<VF_Coord3DLong>(), profile));
    EXPECT_TRUE(profile.IsEmpty());
}

TEST(RoadProfileFrame, PlanAndPartFramesAreInverse)
{
    for (bool mirrored : {false, true}) {
        RoadProfile::Frame f;
        f.pos = {3, -2};
        f.angle = 0.7;
        f.mirrored = mirrored;
        const API_Coord p{1.5, 2.5};
        const API_Coord q = f.ToPart(f.ToPlan(p));
        EXPECT_NEAR(q.x, p.x, 1e-12);
        EXPECT_NEAR(q.y, p.y, 1e-12);
    }
}

TEST(RoadOpersOrder, ByTimeThenSubTime)
{
    VF_List<RoadOperData> r;
    auto add = [&](int t, unsigned s, int tag) {
        RoadOperData d{};
        d.time = t;
        d.subTime = s;
        d.flags = static_cast<std::uint32_t>(tag);
        r.AddData(d, -1);
    };
    add(5, 2, 0);
    add(-1, 0, 1);
    add(5, 1, 2);
    add(3, 9, 3);
    RoadOpers::Order(r);
    const std::uint32_t order[] = {1, 3, 2, 0};
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(r[i].flags, order[i]);
}

// --- the bodies of placed parts, read through the host's 3D model ---

struct Facet {
    std::vector<API_Coord3D> v;
    double x0, x1, y0, y1;
};

// The non-vertical faces of an element's bodies (first contour of each).
std::vector<Facet> Facets(const API_Guid& guid)
{
    std::vector<Facet> out;
    API_Element e{};
    e.header.guid = guid;
    if (ACAPI_Element_Get(&e) != NoError)
        return out;
    API_ElemInfo3D info{};
    if (ACAPI_Element_Get3DInfo(e.header, &info) != NoError)
        return out;
    for (std::int32_t b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c{};
        c.header.typeID = API_3DBody;
        c.header.index = b;
        if (ACAPI_3D_GetComponent(&c) != NoError)
            continue;
        const std::int32_t polygons = c.body.nPgon;
        for (std::int32_t j = 1; j <= polygons; ++j) {
            API_Component3D pg{};
            pg.header.typeID = API_3DPolygon;
            pg.header.index = j;
            if (ACAPI_3D_GetComponent(&pg) != NoError)
                continue;
            Facet f;
            for (std::int32_t k = pg.pgon.firstPedg; k <= pg.pgon.lastPedg; ++k) {
                API_Component3D pe{};
                pe.header.typeID = API_3DPolyEdge;
                pe.header.index = k;
                if (ACAPI_3D_GetComponent(&pe) != NoError || pe.pedg.pedg == 0)
                    break;
                API_Component3D ed{};
                ed.header.typeID = API_3DEdge;
                ed.header.index = std::abs(pe.pedg.pedg);
                ACAPI_3D_GetComponent(&ed);
                API_Component3D vx{};
                vx.header.typeID = API_3DVertex;
                vx.header.index = pe.pedg.pedg > 0 ? ed.edge.vert1 : ed.edge.vert2;
                ACAPI_3D_GetComponent(&vx);
                f.v.push_back({vx.vert.x, vx.vert.y, vx.vert.z});
            }
            if (f.v.size() < 3)
                continue;
            double area = 0.0;
            f.x0 = f.x1 = f.v[0].x;
            f.y0 = f.y1 = f.v[0].y;
            for (std::size_t i = 0; i < f.v.size(); ++i) {
                const API_Coord3D& a = f.v[i];
                const API_Coord3D& q = f.v[(i + 1) % f.v.size()];
                area += a.x * q.y - q.x * a.y;
                f.x0 = std::min(f.x0, a.x), f.x1 = std::max(f.x1, a.x);
                f.y0 = std::min(f.y0, a.y), f.y1 = std::max(f.y1, a.y);
            }
            if (std::fabs(area) > 1e-12)
                out.push_back(std::move(f));
        }
    }
    return out;
}

// Where the vertical line through (x, y) meets the faces: lowest and highest
// height; false when it meets none.
bool Column(const std::vector<Facet>& facets, double x, double y, double& lo, double& hi)
{
    bool any = false;
    for (const Facet& f : facets) {
        if (x < f.x0 || x > f.x1 || y < f.y0 || y > f.y1)
            continue;
        bool inside = false;
        for (std::size_t i = 0, j = f.v.size() - 1; i < f.v.size(); j = i++)
            if ((f.v[i].y > y) != (f.v[j].y > y) &&
                x < (f.v[j].x - f.v[i].x) * (y - f.v[i].y) / (f.v[j].y - f.v[i].y) + f.v[i].x)
                inside = !inside;
        if (!inside)
            continue;
        // The face's plane through its first vertex, by Newell's normal.
        double nx = 0, ny = 0, nz = 0;
        for (std::size_t i = 0; i < f.v.size(); ++i) {
            const API_Coord3D& a = f.v[i];
            const API_Coord3D& q = f.v[(i + 1) % f.v.size()];
            nx += (a.y - q.y) * (a.z + q.z);
            ny += (a.z - q.z) * (a.x + q.x);
            nz += (a.x - q.x) * (a.y + q.y);
        }
        const double z = f.v[0].z - (nx * (x - f.v[0].x) + ny * (y - f.v[0].y)) / nz;
        lo = any ? std::min(lo, z) : z;
        hi = any ? std::max(hi, z) : z;
        any = true;
    }
    return any;
}

double MeshVolume(const API_Guid& guid)
{
    API_QuantityPar par{};
    API_ElementQuantity q{};
    API_Quantities quantities{};
    quantities.elements = &q;
    API_QuantitiesMask mask{};
    std::memset(&mask.elements.mesh.volume, 0xFF, sizeof mask.elements.mesh.volume);
    EXPECT_EQ(ACAPI_Element_GetQuantities(guid, &par, &quantities, &mask), NoError);
    return q.mesh.volume;
}

class RoadTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        RegisterRoadStandIns();
        gMain.roadData.Default();
        gMain.sectionData.Default();
        gMain.SetDbl(EntGlobal, 5, 4.0);
        gMain.SetShrt(EntGlobal, 14, 2);
    }
    void TearDown() override
    {
        HostStandIn::Unregister(GS::UniString("ZR_ROAD"));
        SiteFixture::TearDown();
    }

    // A road drawn along a polyline with the road command and the dialog's OK.
    std::vector<API_Element> MakeRoad(const API_Guid& polyline)
    {
        ACAPI_Element_DeselectAll();
        API_Element pl = Element(polyline);
        VF_Selection::SelectPriv(pl.header, true);
        HostScript::ExpectDialog(32554, {Click(1)});
        gMain.Roads();
        host.EndAction();
        return Parts();
    }
    std::vector<API_Element> Parts()
    {
        std::vector<API_Element> out;
        GS::Array<API_Guid> guids;
        VF_Elements::GetElemsOfType(guids, API_ElemType_Object, nullptr);
        for (GS::USize i = 0; i < guids.GetSize(); ++i) {
            API_Element e = Element(guids[i]);
            UserData ud;
            if (ud.IsEntity(EntRoad, e.header, false))
                out.push_back(e);
        }
        return out;
    }
    API_Element Role(const std::vector<API_Element>& parts, const char* role)
    {
        for (const API_Element& p : parts)
            if (Text(p.header.guid, "operatore") == role)
                return p;
        ADD_FAILURE() << role;
        return {};
    }
    VF_List<VF_Coord3DLong> Nodes(const API_Guid& g, bool left)
    {
        VF_List<VF_Coord3DLong> n;
        WithParams(g, false, [&](VF_Params& p) {
            RoadLP lp(p.GetHandle());
            EXPECT_TRUE(left ? lp.perimetrobaseSX(n, 0) : lp.perimetrobaseDX(n, 0));
        });
        return n;
    }
    // The section's notification handler installed for as long as it lives.
    struct SectionNotify {
        NotifyServices saved = gNotifyServices;
        SectionNotify()
        {
            gNotifyServices = NotifyServices{nullptr, nullptr, nullptr};
            EXPECT_TRUE(InstallNotifyHandlers());
            InstallSectionNotify();
        }
        ~SectionNotify()
        {
            for (NotifyHandler& h : gNotifyHandlers)
                h = nullptr;
            gNotifyServices = saved;
        }
    };
    // A cross-section of the road, placed with the object tool the section
    // command arms (its notification ties it to the road), in the window `db`
    // (the plan when null); null when none was placed.
    API_Guid PlaceSection(const API_Element& result, const API_WindowInfo* db = nullptr)
    {
        SectionCls section;
        API_Element part = result;
        HostScript::ExpectDialog(32556, {Click(1)});
        EXPECT_EQ(section.Create(part), kErrNone);
        host.EndAction();
        if (db != nullptr)
            EXPECT_EQ(host.UserSwitchWindow(db->typeID, db->databaseUnId), NoError);
        EXPECT_NE(host.UserPlaceObject({10, -20}), APINULLGuid);
        host.EndAction();
        API_Guid found = APINULLGuid;
        GS::Array<API_Guid> objects;
        VF_Elements::GetElemsOfType(objects, API_ElemType_Object, nullptr);
        for (GS::USize i = 0; i < objects.GetSize(); ++i)
            if (Number(objects[i], "sezione") != 0)
                found = objects[i];
        return found;
    }
    VF_List<API_Coord3D> Profile(const API_Guid& g, bool left)
    {
        VF_List<API_Coord3D> n;
        WithParams(g, false, [&](VF_Params& p) {
            RoadLP lp(p.GetHandle());
            EXPECT_TRUE(left ? lp.roadSX(n, 0) : lp.roadDX(n, 0));
        });
        return n;
    }
};

TEST_F(RoadTest, APolylineRoadIsThreeLinkedPartsOnThePlane)
{
    API_Element terrain = Terrain();
    const API_Guid pl = Polygon(API_ElemType_PolyLine, {{{5, 15}, {20, 15}, {30, 20}}});
    const std::vector<API_Element> parts = MakeRoad(pl);
    ASSERT_EQ(parts.size(), 3u);
    const API_Element cut = Role(parts, "cut"), fill = Role(parts, "fill"), result = Role(parts, "result");
    // Every part names its siblings and the terrain.
    for (const API_Element& p : parts) {
        const std::vector<API_Guid> links = Links(p, EntRoad);
        EXPECT_EQ(links[0], result.header.guid);
        EXPECT_EQ(links[1], cut.header.guid);
        EXPECT_EQ(links[2], fill.header.guid);
        EXPECT_EQ(links[3], terrain.header.guid);
    }
    EXPECT_NE(cut.header.layer, result.header.layer);
    EXPECT_EQ(fill.header.layer, cut.header.layer);
    // The part stands at its left edge's first node: (5, 17) for an axis
    // along +x with a half width of 2.
    EXPECT_NEAR(result.object.pos.x, 5, 1e-9);
    EXPECT_NEAR(result.object.pos.y, 17, 1e-9);
    const VF_List<VF_Coord3DLong> left = Nodes(result.header.guid, true);
    const VF_List<VF_Coord3DLong> right = Nodes(result.header.guid, false);
    ASSERT_GE(left.GetCount(), 2);
    EXPECT_NEAR(left[0].c.x, 0, 1e-12);
    EXPECT_NEAR(left[0].c.y, 0, 1e-12);
    // The right edge runs beside the left one (same start end), 4 m away.
    EXPECT_NEAR(right[0].c.x, 0, 1e-9);
    EXPECT_NEAR(right[0].c.y, -4, 1e-9);
    // Every node's height and every profile point's height is the plane's.
    for (const auto* side : {&left, &right})
        for (long i = 0; i < side->GetCount(); ++i)
            EXPECT_NEAR((*side)[i].c.z, Plane((*side)[i].c.x + 5, (*side)[i].c.y + 17), 1e-9);
    for (bool l : {true, false}) {
        const VF_List<API_Coord3D> prof = Profile(result.header.guid, l);
        ASSERT_EQ(prof.GetCount(), 8 * 2 + 1);
        for (long i = 0; i < prof.GetCount(); ++i)
            EXPECT_NEAR(prof[i].z, Plane(prof[i].x + 5, prof[i].y + 17), 1e-9) << i;
    }
    // The cut and fill parts operate on the terrain.
    GS::Array<API_Guid> ops;
    ASSERT_TRUE(RoadOpers::Read(terrain.header.guid, ops));
    EXPECT_EQ(ops.GetSize(), 2u);
}

#ifdef LANTOVA_HAVE_GEOS
// The largest distance from the densified edge to GEOS's offset curve of the axis.
double OffsetMiss(const VF_List<PrimPoly>& axis, const VF_List<PrimPoly>& edge, double distance)
{
    GEOSContextHandle_t h = GEOS_init_r();
    // The axis sampled finely enough that its chords stay far below the tolerance.
    VF_List<API_Coord3D> dense;
    for (long k = 0; k < axis.GetCount(); ++k) {
        const PrimPoly& p = axis[k];
        const int n = 2048;
        for (int i = (k == 0 ? 0 : 1); i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            if (p.kind == 1) {
                dense.AddData(API_Coord3D{p.start.x + t * (p.end.x - p.start.x), p.start.y + t * (p.end.y - p.start.y), 0}, -1);
            } else {
                const double a0 = std::atan2(p.start.y - p.centre.y, p.start.x - p.centre.x);
                double a1 = std::atan2(p.end.y - p.centre.y, p.end.x - p.centre.x);
                if (a1 < a0)
                    a1 += 2 * kPi;
                const double a = a0 + t * (a1 - a0);
                dense.AddData(API_Coord3D{p.centre.x + p.radius * std::cos(a), p.centre.y + p.radius * std::sin(a), 0}, -1);
            }
        }
    }
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(dense.GetCount()), 2);
    for (long i = 0; i < dense.GetCount(); ++i) {
        GEOSCoordSeq_setX_r(h, seq, static_cast<unsigned>(i), dense[i].x);
        GEOSCoordSeq_setY_r(h, seq, static_cast<unsigned>(i), dense[i].y);
    }
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    GEOSGeometry* offset = GEOSOffsetCurve_r(h, line, distance, 256, GEOSBUF_JOIN_ROUND, 5.0);
    VF_List<VF_Coord3DLong> en;
    RoadEdges::ToCoord3DLong(edge, en);
    RoadProfile::Densify(en, dense);
    double worst = 0.0;
    for (long i = 0; i < dense.GetCount(); ++i) {
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h, dense[i].x, dense[i].y);
        double d = 0.0;
        GEOSDistance_r(h, pt, offset, &d);
        worst = std::max(worst, d);
        GEOSGeom_destroy_r(h, pt);
    }
    GEOSGeom_destroy_r(h, offset);
    GEOSGeom_destroy_r(h, line);
    GEOS_finish_r(h);
    return worst;
}
#endif

TEST_F(RoadTest, EdgesAreTheAxisOffsetsForEveryAlignment)
{
#ifndef LANTOVA_HAVE_GEOS
    GTEST_SKIP() << "GEOS C library not installed (apt install libgeos-dev)";
#else
    const VF_List<PrimPoly> polyline =
        List({Line(0, 0, 10, 0), Arc({10, 6}, 6, -kPi / 2, 0), Line(16, 6, 16, 14)});
    struct Case {
        short alignment;
        double left, right;  // offsets of the edges from the polyline (+ to the left)
    } cases[] = {{2, 2, -2}, {1, 0, -4}, {3, 4, 0}, {7, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        BaseRSWCls band;
        band.primPolys = polyline;
        ASSERT_TRUE(RoadEdges::SideEdges(band, c.alignment, 4.0));
        VF_List<PrimPoly> right = band.rightEdges;
        BaseCls::PrimPolyReverse(right);  // back into the polyline's direction
        for (auto [edge, d] : {std::pair{&band.leftEdges, c.left}, std::pair{&right, c.right}}) {
            if (d == 0.0) {
                ASSERT_EQ(edge->GetCount(), polyline.GetCount());
                for (long i = 0; i < polyline.GetCount(); ++i)
                    EXPECT_NEAR(std::hypot((*edge)[i].start.x - polyline[i].start.x,
                                           (*edge)[i].start.y - polyline[i].start.y), 0, 1e-12);
            } else {
                EXPECT_LT(OffsetMiss(polyline, *edge, d), 1e-4);
            }
        }
        // The axis: the polyline for alignment 2, its half-width offset otherwise.
        const double axisOffset = c.alignment == 2 ? 0.0 : (c.alignment == 1 ? -2.0 : 2.0);
        if (axisOffset != 0.0)
            EXPECT_LT(OffsetMiss(polyline, band.primPolys, axisOffset), 1e-4);
    }
#endif
}

TEST_F(RoadTest, EditOfSeveralRoadsKeepsEachRoadsOwnIdUnlessTyped)
{
    Terrain();
    MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 5}, {30, 5}}}));
    gMain.roadData.id = VF_String("SECOND", VF_String::EncASCII);
    MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 22}, {30, 22}}}));
    std::vector<API_Element> parts = Parts();
    ASSERT_EQ(parts.size(), 6u);
    VF_List<API_Element> results;
    for (const API_Element& p : parts)
        if (Text(p.header.guid, "operatore") == "result")
            results.AddData(p, -1);
    ASSERT_EQ(results.GetCount(), 2);
    // A changed slope reaches both roads; the ID text stays each road's own.
    RoadCls road;
    HostScript::ExpectDialog(32554, {TypeReal(16, 30.0), Click(1)});
    EXPECT_EQ(road.Edit(results), kErrNone);
    host.EndAction();
    std::vector<std::string> ids;
    for (long i = 0; i < results.GetCount(); ++i) {
        EXPECT_NEAR(Number(results[i].header.guid, "slope_SX_cut"), kPi / 6, 1e-9);
        ids.push_back(VF_Element::GetInfoString(Element(results[i].header.guid)).ToCStr(VF_String::EncUTF8).Get());
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(RoadTest, AnUntouchedOkKeepsAPlacementCodeOutsideOneAndTwo)
{
    gMain.SetShrt(EntGlobal, 14, 7);
    RoadCls road;
    HostScript::ExpectDialog(32554, {Click(1)});
    road.Default();
    EXPECT_EQ(gMain.GetShrt(EntGlobal, 14), 7);
}

TEST_F(RoadTest, UpdateOnAChangedTerrainEqualsAFreshRoad)
{
    API_Element terrain = Terrain();
    const API_Guid pl = Polygon(API_ElemType_PolyLine, {{{5, 15}, {20, 15}, {30, 20}}});
    std::vector<API_Element> parts = MakeRoad(pl);
    ASSERT_EQ(parts.size(), 3u);
    API_Element result = Role(parts, "result");
    // The terrain is raised by 2 everywhere: the profiles follow, the edges stay.
    const VF_List<VF_Coord3DLong> before = Nodes(result.header.guid, true);
    InStep([&] {
        API_Element e = Element(terrain.header.guid);
        API_Element mask{};
        API_ELEM_MASK_SET(mask, mesh, level);
        e.mesh.level += 2.0;
        ASSERT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
    });
    host.EndAction();
    RoadCls road;
    EXPECT_EQ(road.Update(result), kErrNone);
    host.EndAction();
    const VF_List<API_Coord3D> prof = Profile(result.header.guid, true);
    ASSERT_EQ(prof.GetCount(), 17);
    for (long i = 0; i < prof.GetCount(); ++i)
        EXPECT_NEAR(prof[i].z, Plane(prof[i].x + 5, prof[i].y + 17) + 2.0, 1e-9) << i;
    const VF_List<VF_Coord3DLong> after = Nodes(result.header.guid, true);
    ASSERT_EQ(after.GetCount(), before.GetCount());
    for (long i = 0; i < after.GetCount(); ++i)
        EXPECT_EQ(after[i].c.z, before[i].c.z);
    // The siblings carry the same profiles; the terrain copy is gone.
    const VF_List<API_Coord3D> cutProf = Profile(Role(Parts(), "cut").header.guid, true);
    for (long i = 0; i < prof.GetCount(); ++i)
        EXPECT_EQ(cutProf[i].z, prof[i].z);
    GS::Array<API_Guid> meshes;
    VF_Elements::GetElemsOfType(meshes, API_ElemType_Mesh, nullptr);
    EXPECT_EQ(meshes.GetSize(), 1u);
}

// The survey under the road changes: the terrain's level point at (20, 15),
// on the road's axis, is raised with the host's mesh tool. The updated road
// equals a road made fresh along the same axis on the changed terrain.
TEST_F(RoadTest, UpdateAfterASurveyEditEqualsAFreshRoad)
{
    const API_Guid g = Terrain(3.0, {{20, 15}, {12, 8}}).header.guid;
    const std::vector<API_Coord> axis = {{5, 15}, {20, 15}, {30, 20}};
    const std::vector<API_Element> first = MakeRoad(Polygon(API_ElemType_PolyLine, {axis}));
    ASSERT_EQ(first.size(), 3u);
    const API_Element result = Role(first, "result");
    const VF_List<API_Coord3D> flat = Profile(result.header.guid, true);
    SectionNotify notify;
    const API_Guid sectionGuid = PlaceSection(result);
    ASSERT_NE(sectionGuid, APINULLGuid);

    host.Select({g});
    ASSERT_EQ(host.UserRaiseMeshPoint({20, 15}, 1.5), NoError);
    ASSERT_EQ(host.UserRaiseMeshPoint({12, 8}, -0.5), NoError);
    host.UserDeselectAll();
    EXPECT_EQ(host.UserRaiseMeshPoint({20, 15}, 1.0), APIERR_BADPARS);  // no mesh selected
    API_Element updated = result;
    RoadCls road;
    ASSERT_EQ(road.Update(updated), kErrNone);
    host.EndAction();
    const VF_List<API_Coord3D> updatedLeft = Profile(result.header.guid, true);
    const VF_List<API_Coord3D> updatedRight = Profile(result.header.guid, false);
    // The section follows the road: its profiles are the terrain's section
    // along the road's edges, sampled from the body of the changed terrain
    // (a copy of it without the road's links).
    {
        API_Element mesh = Element(g), copy{};
        bool created = false;
        std::vector<Facet> ground;
        InStep([&] {
            ASSERT_TRUE(RoadOpers::CopyTerrain(mesh, VF_List<RoadOperData>(), copy, created));
            ground = Facets(copy.header.guid);
            RoadOpers::DeleteCopy(copy);
        });
        ASSERT_FALSE(ground.empty());
        const RoadProfile::Frame frame = RoadProfile::Frame::Of(Element(result.header.guid));
        for (bool left : {true, false}) {
            const VF_List<API_Coord3D> prof = Profile(sectionGuid, left);
            ASSERT_EQ(prof.GetCount(), (left ? updatedLeft : updatedRight).GetCount());
            for (long i = 0; i < prof.GetCount(); ++i) {
                const API_Coord at = frame.ToPlan(API_Coord{prof[i].x, prof[i].y});
                double lo = 0, hi = 0;
                ASSERT_TRUE(Column(ground, at.x, at.y, lo, hi)) << i;
                EXPECT_NEAR(prof[i].z, hi, 1e-9) << (left ? "left " : "right ") << i;
            }
        }
    }
    const double level = Number(result.header.guid, "original_mesh_level");
    const double skirt = Number(result.header.guid, "mesh_skirt");

    // The fresh road stands alone on the changed terrain: the first one goes.
    std::vector<API_Guid> before;
    for (const API_Element& p : first)
        before.push_back(p.header.guid);
    host.UserSelect(before);
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    host.EndAction();
    const std::vector<API_Element> second = MakeRoad(Polygon(API_ElemType_PolyLine, {axis}));
    ASSERT_EQ(second.size(), 3u);
    const API_Element fresh = Role(second, "result");
    bool risen = false;
    for (bool left : {true, false}) {
        const VF_List<API_Coord3D> a = left ? updatedLeft : updatedRight, b = Profile(fresh.header.guid, left);
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (long i = 0; i < a.GetCount(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-9) << i;
            EXPECT_NEAR(a[i].y, b[i].y, 1e-9) << i;
            EXPECT_NEAR(a[i].z, b[i].z, 1e-9) << i;
            if (left && std::fabs(a[i].z - flat[i].z) > 0.1)
                risen = true;
        }
    }
    EXPECT_TRUE(risen) << "the raised level point did not reach the profile";
    EXPECT_NEAR(level, Number(fresh.header.guid, "original_mesh_level"), 1e-9);
    EXPECT_NEAR(skirt, Number(fresh.header.guid, "mesh_skirt"), 1e-9);
}

// A section update that fails after it changed the road answers an error
// from its step, so that the host takes the road's change back with it.
TEST_F(RoadTest, ASectionUpdateThatFailsLeavesTheRoadAsItWas)
{
    const API_Guid g = Terrain(3.0, {{20, 15}}).header.guid;
    const std::vector<API_Element> parts = MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 15}, {20, 15}, {30, 20}}}));
    ASSERT_EQ(parts.size(), 3u);
    const API_Element result = Role(parts, "result");
    SectionNotify notify;
    const API_Guid sectionGuid = PlaceSection(result);
    ASSERT_NE(sectionGuid, APINULLGuid);
    // The user raised the section's left edge: the update takes it to the road.
    WithParams(sectionGuid, true, [](VF_Params& p) {
        RoadLP lp(p.GetHandle());
        VF_List<VF_Coord3DLong> left;
        ASSERT_TRUE(lp.perimetrobaseSX(left, 0));
        for (long i = 0; i < left.GetCount(); ++i)
            left[i].c.z += 1.5;
        ASSERT_TRUE(lp.perimetrobaseSX(left, 1));
    });
    host.EndAction();
    const VF_List<VF_Coord3DLong> before = Nodes(result.header.guid, true);
    // The road's parameters are written, then the section's are refused.
    HostCalls::InjectFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL, 1, 1);
    API_Element sect = Element(sectionGuid);
    EXPECT_NE(SectionCls().Update(sect), kErrNone);
    HostCalls::ClearInjections();
    host.EndAction();
    const VF_List<VF_Coord3DLong> after = Nodes(result.header.guid, true);
    ASSERT_EQ(after.GetCount(), before.GetCount());
    for (long i = 0; i < after.GetCount(); ++i)
        EXPECT_EQ(after[i].c.z, before[i].c.z) << i;
}

// A cross-section placed in a section window lives in that window's
// database: the road's update reaches it there, and its own update from that
// window keeps it and runs the road's.
TEST_F(RoadTest, ASectionInASectionWindowFollowsItsRoad)
{
    const API_Guid g = Terrain(3.0, {{20, 15}}).header.guid;
    const std::vector<API_Element> parts = MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 15}, {20, 15}, {30, 20}}}));
    ASSERT_EQ(parts.size(), 3u);
    const API_Element result = Role(parts, "result");
    const API_WindowInfo db = host.AddSectionDatabase();
    SectionNotify notify;
    const API_Guid sectionGuid = PlaceSection(result, &db);
    ASSERT_NE(sectionGuid, APINULLGuid);
    const VF_List<API_Coord3D> before = Profile(sectionGuid, true);
    ASSERT_EQ(host.UserSwitchWindow(API_WindowType_FloorPlan), NoError);

    host.Select({g});
    ASSERT_EQ(host.UserRaiseMeshPoint({20, 15}, 1.5), NoError);
    host.UserDeselectAll();
    API_Element road = result;
    RoadCls tool;
    ASSERT_EQ(tool.Update(road), kErrNone);
    host.EndAction();
    const VF_List<API_Coord3D> roadLeft = Profile(result.header.guid, true);
    const VF_List<API_Coord3D> roadRight = Profile(result.header.guid, false);
    API_WindowInfo current{};
    ASSERT_EQ(VF_Database::Current(current), NoError);
    EXPECT_EQ(current.typeID, API_WindowType_FloorPlan);

    ASSERT_EQ(host.UserSwitchWindow(db.typeID, db.databaseUnId), NoError);
    bool risen = false;
    for (bool left : {true, false}) {
        const VF_List<API_Coord3D> want = left ? roadLeft : roadRight, got = Profile(sectionGuid, left);
        ASSERT_EQ(got.GetCount(), want.GetCount());
        for (long i = 0; i < got.GetCount(); ++i) {
            EXPECT_NEAR(got[i].z, want[i].z, 1e-9) << (left ? "left " : "right ") << i;
            if (left && i < before.GetCount() && std::fabs(got[i].z - before[i].z) > 0.1)
                risen = true;
        }
    }
    EXPECT_TRUE(risen) << "the section kept the old terrain";

    // Its own update, from the section window: the road is found in the
    // plan, the section stays, and the window's database is current again.
    API_Element sect = Element(sectionGuid);
    SectionCls section;
    EXPECT_EQ(section.Update(sect), kErrNone);
    host.EndAction();
    ASSERT_EQ(VF_Database::Current(current), NoError);
    EXPECT_EQ(current.databaseUnId, db.databaseUnId);
    EXPECT_TRUE(Exists(sectionGuid));
}

// A section whose record cannot be read is not a section that lost its road:
// the update fails and keeps it, whether the host refuses the read or the
// record is another kind's.
TEST_F(RoadTest, ASectionWithAnUnreadableRecordIsKept)
{
    Terrain();
    const std::vector<API_Element> parts = MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 15}, {20, 15}}}));
    ASSERT_EQ(parts.size(), 3u);
    SectionNotify notify;
    const API_Guid sectionGuid = PlaceSection(Role(parts, "result"));
    ASSERT_NE(sectionGuid, APINULLGuid);
    for (const bool refused : {true, false}) {
        if (refused)
            HostCalls::InjectFailure("ACAPI_Element_GetUserData", APIERR_GENERAL, 0, -1);
        else
            host.SetUserData(sectionGuid, std::vector<char>(512, 'G'));
        API_Element sect = Element(sectionGuid);
        EXPECT_EQ(SectionCls().Update(sect), kErrOperation) << refused;
        HostCalls::ClearInjections();
        host.EndAction();
        EXPECT_TRUE(Exists(sectionGuid)) << refused;
    }
}

// The copy the update measures on carries the terrain's links older than the
// road, in their order, and none made after it.
TEST_F(RoadTest, TheTerrainCopyKeepsOnlyTheLinksOlderThanTheRoad)
{
    API_Element terrain = Terrain();
    const long part = PartIndex("ZR_ROAD");
    ASSERT_GT(part, 0);
    const API_Guid older1 = host.AddObject(static_cast<std::int32_t>(part), 2, 2);
    const API_Guid older2 = host.AddObject(static_cast<std::int32_t>(part), 3, 3);
    const API_Guid newer = host.AddObject(static_cast<std::int32_t>(part), 4, 4);
    const API_Guid own[3] = {host.AddObject(static_cast<std::int32_t>(part), 5, 5),
                             host.AddObject(static_cast<std::int32_t>(part), 6, 6),
                             host.AddObject(static_cast<std::int32_t>(part), 7, 7)};
    // Given out of order: the same time orders by sub-time.
    host.AddSolidLink(terrain.header.guid, newer, APISolid_Subtract, 0, 300, 0);
    host.AddSolidLink(terrain.header.guid, own[0], APISolid_Subtract, 0, 200, 0);
    host.AddSolidLink(terrain.header.guid, older2, APISolid_Add, 0, 100, 2);
    host.AddSolidLink(terrain.header.guid, own[1], APISolid_Add, 0, 200, 1);
    host.AddSolidLink(terrain.header.guid, older1, APISolid_Subtract, 0, 100, 1);
    GS::Array<API_Guid> ops;
    ASSERT_TRUE(RoadOpers::Read(terrain.header.guid, ops));
    VF_List<RoadOperData> records;
    ASSERT_TRUE(RoadOpers::Store(terrain.header.guid, ops, own, records));
    API_Element copy{};
    bool created = false;
    InStep([&] {
        ASSERT_TRUE(RoadOpers::CopyTerrain(terrain, records, copy, created));
        GS::Array<API_Guid> copied;
        ASSERT_TRUE(RoadOpers::Read(copy.header.guid, copied));
        ASSERT_EQ(copied.GetSize(), 2u);
        VF_List<RoadOperData> order;
        const API_Guid none[3] = {APINULLGuid, APINULLGuid, APINULLGuid};
        ASSERT_TRUE(RoadOpers::Store(copy.header.guid, copied, none, order));
        ASSERT_EQ(order.GetCount(), 2);
        EXPECT_EQ(order[0].oper, older1);
        EXPECT_EQ(order[1].oper, older2);
        EXPECT_EQ(order[1].operation, static_cast<std::int32_t>(APISolid_Add));
        RoadOpers::DeleteCopy(copy);
    });
    EXPECT_TRUE(created);
    EXPECT_FALSE(Exists(copy.header.guid));
}

// The project upkeep moves roads of the old slope model to the new one: the
// depths take the old increments; current roads are left as they are.
TEST_F(RoadTest, UpkeepTurnsOldSlopeRoadsIntoDepthSlopes)
{
    Terrain();
    const std::vector<API_Element> parts = MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 15}, {30, 15}}}));
    ASSERT_EQ(parts.size(), 3u);
    const API_Guid old = Role(parts, "cut").header.guid, current = Role(parts, "fill").header.guid;
    SetNumber(old, "use_new_slope", 0);
    SetNumber(old, "slope_inc_fill", 1.5);
    SetNumber(old, "slope_inc_cut", 2.5);
    SetNumber(current, "slope_inc_fill", 4.0);
    SetNumber(current, "slope_depth_fill", 0.75);
    gMain.UpdateToNewRoad();
    host.EndAction();
    EXPECT_EQ(Number(old, "use_new_slope"), 1);
    EXPECT_EQ(Number(old, "slope_depth_fill"), 1.5);
    EXPECT_EQ(Number(old, "slope_depth_cut"), 2.5);
    EXPECT_EQ(Number(current, "slope_depth_fill"), 0.75);
}

// The terrain's exact volume after the road is linked equals its volume
// before, less what the cut part swept up removes from it, plus what the fill
// part adds outside it: the columns of the bodies, summed on a fine grid. The
// fill reaches no deeper than the terrain's bottom, and no further than its
// outline: its slopes, widening down to the bottom, would otherwise stand
// past the north and south edges on no ground.
TEST_F(RoadTest, TheLinkedTerrainLosesTheCutAndGainsTheFill)
{
    const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(Plane(outline[i].x, outline[i].y));
    // A knoll on the axis (cut) and a hollow beside it (fill).
    const API_Guid g = host.AddMesh(outline, heights,
                                    {{20, 15, Plane(20, 15) + 1.5}, {12, 16.5, Plane(12, 16.5) - 1.0}}, 3.0);
    InStep([&] {
        API_Element terrain = Element(g);
        UserData ud;
        ud.terrainGuid = g;
        EXPECT_TRUE(ud.LinkEntity(EntTerrain, terrain.header));
    });
    const double before = MeshVolume(g);
    const std::vector<Facet> ground = Facets(g);
    ASSERT_FALSE(ground.empty());
    const std::vector<API_Element> parts = MakeRoad(Polygon(API_ElemType_PolyLine, {{{5, 15}, {35, 15}}}));
    ASSERT_EQ(parts.size(), 3u);
    const std::vector<Facet> cut = Facets(Role(parts, "cut").header.guid);
    const std::vector<Facet> fill = Facets(Role(parts, "fill").header.guid);
    ASSERT_FALSE(cut.empty());
    ASSERT_FALSE(fill.empty());
    const double after = MeshVolume(g);

    // Each column: the terrain [bottom, surface] loses what lies above the
    // cut's lowest point and gains the fill's part outside what is left.
    const double step = 0.05, cell = step * step;
    double measured = 0.0, removed = 0.0, added = 0.0, belowBottom = 0.0, offGround = 0.0;
    for (double x = -20 + step / 2; x < 60; x += step)
        for (double y = -20 + step / 2; y < 50; y += step) {
            double b = 0, h = 0, clo = 0, chi = 0, flo = 0, fhi = 0;
            const bool onGround = Column(ground, x, y, b, h);
            const bool inFill = Column(fill, x, y, flo, fhi);
            if (!onGround) {
                if (inFill)
                    offGround += (fhi - flo) * cell;
                continue;
            }
            measured += (h - b) * cell;
            double top = h;
            if (Column(cut, x, y, clo, chi) && clo < h) {
                top = std::max(b, clo);
                removed += (h - top) * cell;
            }
            if (inFill) {
                added += (std::max(0.0, fhi - std::max(flo, top)) + std::max(0.0, std::min(fhi, b) - flo)) * cell;
                belowBottom += std::max(0.0, std::min(fhi, b) - flo) * cell;
            }
        }
    EXPECT_NEAR(measured, before, 1e-3);  // the grid integrates the plane terrain exactly
    ASSERT_GT(removed, 1.0);
    ASSERT_GT(added, 1.0);
    EXPECT_NEAR(after, before - removed + added, 1e-3 * (removed + added))
        << "before " << before << ", removed " << removed << ", added " << added;
    EXPECT_LT(belowBottom, 1e-6);
    EXPECT_LT(offGround, 1e-6);
}

}  // namespace
