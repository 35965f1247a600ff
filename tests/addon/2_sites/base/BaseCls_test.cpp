// The site-object base on host elements: a terrain mesh over a tilted plane,
// polylines and hatches with arcs and holes, and placed parts.
#include "addon/2_sites/base/BaseCls.hpp"

#include "framework/geometry/VF_Poly.hpp"
#include "host/api/Selectors.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "tests/addon/StoreFixture.hpp"
#include "tests/support/Oracles.hpp"

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The surface is linear, so a triangulation with its vertices on it has the plane's height
// everywhere, whichever way the mesh is split. Expected heights can thus be computed directly:
// (0,0) gives 5, (5,5) gives 0.5 + 1 + 5 = 6.5, and (20,15) gives 2 + 3 + 5 = 10, the highest
// corner.
double Plane(double x, double y) { return 0.1 * x + 0.2 * y + 5.0; }

// A notched terrain outline, closed.
const std::vector<API_Coord> kOutline = {{0, 0}, {20, 0}, {20, 15}, {10, 8}, {0, 15}, {0, 0}};

// An expected node of an outline list. In the polyline and hatch readings below, status 0 is a
// plain vertex, 2 the middle node of an arc and -1 the closing node of a contour; the terrain's
// cut polygons use 15 for plain vertices.
struct Node {
    double x, y;
    long status;
};

class BaseClsTest : public StoreFixture {
protected:
    // Geometry cached for an earlier test's elements must not answer for the new ones.
    void SetUp() override { Model3D::ClearCache(); }
    void TearDown() override
    {
        // Injected failures go first, so that the base teardown and the next test run against a
        // host that answers normally.
        HostCalls::ClearInjections();
        StoreFixture::TearDown();
    }

    // The terrain mesh: every vertex on the plane, tagged as a terrain when asked.
    API_Element Terrain(bool tagged = true)
    {
        std::vector<double> heights;
        // The loop stops before the closing point, which repeats the first: six outline points
        // give five heights.
        for (std::size_t i = 0; i + 1 < kOutline.size(); ++i)
            heights.push_back(Plane(kOutline[i].x, kOutline[i].y));
        // The two inner level points lie on the plane as well (6.5 and 7.3), so they add triangles
        // without bending the surface. The last argument comes back as the mesh's skirt level,
        // which later tests expect to be 3.0.
        const API_Guid g = host.AddMesh(kOutline, heights, {{5, 5, Plane(5, 5)}, {15, 4, Plane(15, 4)}}, 3.0);
        API_Element e = Element(g);
        // The side material, which the terrain's settings change, is its
        // skirt's; the mesh's other skirt field is not.
        e.mesh.sideMat = 7;
        // A value different from sideMat, so that reading the wrong field shows up as 3 instead of
        // 7.
        e.mesh.skirtMat = 3;
        if (tagged)
            InStep([&] {
                // The terrain record is what FillTerrainData looks for before it takes levels and
                // cut polygons; without it the call returns false.
                UserData ud;
                EXPECT_TRUE(ud.LinkEntity(EntTerrain, e.header));
            });
        return e;
    }

    // A polygon element of any number of contours (each closed for a hatch)
    // with arcs given as (start index, sweep).
    API_Guid Polygon(API_ElemTypeID type, const std::vector<std::vector<API_Coord>>& contours,
                     const std::vector<std::pair<int, double>>& arcs = {})
    {
        API_Element e{};
        e.header.typeID = type;
        e.header.layer = 1;
        HostModel::MemoData memo;
        // Coordinates and contour ends are indexed from 1, so each array starts with an unused
        // entry. Contours of 5 and 5 points give 11 coordinates and the ends {0, 5, 10}.
        memo.coords.push_back({0, 0});
        memo.pends.push_back(0);
        for (const auto& c : contours) {
            memo.coords.insert(memo.coords.end(), c.begin(), c.end());
            memo.pends.push_back(static_cast<std::int32_t>(memo.coords.size() - 1));
        }
        // An arc runs from its start index to the next point. The index counts from 1 through the
        // contours in sequence, so {3, pi} starts at the third point of the first contour.
        for (const auto& [at, sweep] : arcs)
            memo.parcs.push_back(API_PolyArc{at, at + 1, sweep});
        // The counts leave out the unused first coordinate, hence size minus one.
        API_Polygon poly{static_cast<std::int32_t>(memo.coords.size() - 1), static_cast<std::int32_t>(contours.size()),
                         static_cast<std::int32_t>(arcs.size()), 0};
        // The polygon header sits in a different member for each element type, so filling the
        // wrong one would leave the element without its counts.
        if (type == API_ElemType_Hatch)
            e.hatch.poly = poly;
        else
            e.polyLine.poly = poly;
        return host.AddElement(e, std::move(memo));
    }

    static void ExpectNodes(const VF_List<VF_CoordLong>& list, const std::vector<Node>& expected, const std::string& what)
    {
        // A differing count ends this helper before the loop can index past the shorter list. The
        // calling test goes on after that, so its later checks still run.
        ASSERT_EQ(list.GetCount(), static_cast<long>(expected.size())) << what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const VF_CoordLong& n = list[static_cast<long>(i)];
            EXPECT_NEAR(n.c.x, expected[i].x, 1e-9) << what << " node " << i;
            EXPECT_NEAR(n.c.y, expected[i].y, 1e-9) << what << " node " << i;
            EXPECT_EQ(n.status, expected[i].status) << what << " node " << i;
        }
    }
    // Both node lists carry the same nodes.
    static void ExpectInStep(const BaseCls& b, const std::string& what)
    {
        // Positions are compared exactly, not within a tolerance: the 3D list has to carry the
        // same numbers as the plan list, with z at 0.
        ASSERT_EQ(b.outline3D.GetCount(), b.outline.GetCount()) << what;
        for (long i = 0; i < b.outline.GetCount(); ++i) {
            EXPECT_EQ(b.outline3D[i].c.x, b.outline[i].c.x) << what << " " << i;
            EXPECT_EQ(b.outline3D[i].c.y, b.outline[i].c.y) << what << " " << i;
            EXPECT_EQ(b.outline3D[i].c.z, 0.0) << what << " " << i;
            EXPECT_EQ(b.outline3D[i].status, b.outline[i].status) << what << " " << i;
        }
    }
};

TEST_F(BaseClsTest, ConstructionLeavesAnEmptyBoxAndNoLists)
{
    BaseCls b;
    // The empty box is inside out, with minima near the largest double and maxima near the lowest,
    // so the first point taken in replaces both limits.
    EXPECT_EQ(b.terrainBox.xMin, 1.79769313486231e308);
    EXPECT_EQ(b.terrainBox.zMax, -1.79769313486231e308);
    EXPECT_EQ(b.lpIndex, -1);
    EXPECT_FALSE(b.closed);
    // Counts are not negative, so a sum of 0 proves each of the three lists empty.
    EXPECT_EQ(b.cutsPoly1.GetCount() + b.outline.GetCount() + b.prims.GetCount(), 0);
    VF_String name;
    // The base accepts an empty name and null pointers and reports success.
    EXPECT_TRUE(b.CreateWithMacro(name, 0, 0, nullptr, nullptr));
}

TEST_F(BaseClsTest, TerrainDataTakesBoundsLevelsAndSkirt)
{
    API_Element mesh = Terrain();
    BaseCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    API_Box3D box{};
    // The host's own 3D bounds serve as the reference for the levels; zMin and zMax must match
    // them exactly.
    ASSERT_EQ(ACAPI_Database('CABO', &mesh.header, &box), NoError);
    EXPECT_EQ(b.terrainBox.xMin, 0);
    EXPECT_EQ(b.terrainBox.yMax, 15);
    EXPECT_EQ(b.zMin, box.zMin);
    EXPECT_EQ(b.zMax, box.zMax);
    EXPECT_NEAR(b.zMax, Plane(20, 15), 1e-9);
    // 7 is the side material set by Terrain(); 3 here would mean the other skirt field was read.
    EXPECT_EQ(b.skirtMaterial, 7);
    EXPECT_EQ(b.meshLevel, 3.0);
    EXPECT_EQ(b.terrain.header.guid, mesh.header.guid);
    EXPECT_GT(b.cutsPoly1.GetCount(), 3);
    EXPECT_GT(b.cutsPoly2.GetCount(), 3);
    // The last node of a cut polygon carries the end mark.
    EXPECT_EQ(b.cutsPoly1[b.cutsPoly1.GetCount() - 1].status, -1);

    // Both cut polygons move by the placement point, statuses kept.
    const VF_CoordLong before = b.cutsPoly2[1];
    // The point is subtracted from the nodes: with (3, -4), x drops by 3 and y rises by 4. The
    // negative ordinate would expose a mixed-up sign.
    API_Coord origin{3, -4};
    b.MoveTerrainPolys(origin);
    EXPECT_EQ(b.cutsPoly2[1].c.x, before.c.x - 3);
    EXPECT_EQ(b.cutsPoly2[1].c.y, before.c.y + 4);
    EXPECT_EQ(b.cutsPoly2[1].status, before.status);
}

TEST_F(BaseClsTest, TerrainWithoutBoundsOrRecordFails)
{
    API_Element mesh = Terrain();
    {
        // Neither the mesh's own polygon nor the host's 3D bounds.
        HostCalls::InjectFailure("ACAPI_Element_GetMemo", APIERR_GENERAL, 0, -1);
        HostCalls::InjectFailure("ACAPI_Database 'CABO'", APIERR_GENERAL, 0, -1);
        BaseCls b;
        // With both sources of bounds failing, the box keeps its empty inside-out state, but the
        // terrain element has already been taken over. Callers therefore can't read a filled
        // terrain member as a sign of success.
        EXPECT_FALSE(b.FillTerrainData(mesh, true));
        EXPECT_EQ(b.terrainBox.xMin, 1.79769313486231e308);
        EXPECT_EQ(b.terrain.header.guid, mesh.header.guid);
        HostCalls::ClearInjections();
    }
    // A mesh that is no terrain: terrain and box filled, cut polygons and
    // levels as they were.
    API_Element plain = Element(host.AddPolygonElement(API_ElemType_Mesh, kOutline, 1, {1, 2, 3, 4, 5}));
    BaseCls b;
    // Values the call would not produce itself are planted first, so that either a reset or a
    // refill of the cut polygons and levels becomes visible.
    b.cutsPoly1.AddData(VF_CoordLong{{1, 1}, 15}, -1);
    b.zMax = 42;
    // False here does not mean nothing was filled: the bounds are taken before the missing record
    // ends the call, so xMax is already 20.
    EXPECT_FALSE(b.FillTerrainData(plain, true));
    EXPECT_EQ(b.terrain.header.guid, plain.header.guid);
    EXPECT_EQ(b.terrainBox.xMax, 20);
    EXPECT_EQ(b.cutsPoly1.GetCount(), 1);
    EXPECT_EQ(b.zMax, 42);
}

#ifdef LANTOVA_HAVE_GEOS
// Owns one GEOS context and keeps the geometries made through it until Free, so the intermediate
// results of nested calls need no handling by the caller. Free has to run while the object lives,
// because the destructor ends just the context.
class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    // A copy would hold the same handle and finish the context a second time.
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;
    // A polygon from plan points, closed here when the last does not repeat the first.
    GEOSGeometry* Poly(std::vector<API_Coord> pts)
    {
        // GEOS builds a linear ring only from a sequence whose last point equals its first. The
        // points are taken by value, so the caller's list stays unchanged.
        if (pts.front().x != pts.back().x || pts.front().y != pts.back().y)
            pts.push_back(pts.front());
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(pts.size()), 2);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            GEOSCoordSeq_setX_r(h_, seq, static_cast<unsigned>(i), pts[i].x);
            GEOSCoordSeq_setY_r(h_, seq, static_cast<unsigned>(i), pts[i].y);
        }
        // The ring takes over the sequence and the polygon takes over the ring, so the polygon
        // alone is recorded for destruction.
        return Keep(GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0));
    }
    double Area(GEOSGeometry* g)
    {
        double a = 0;
        GEOSArea_r(h_, g, &a);
        return a;
    }
    // Shapes that merely share an edge intersect in a line, whose area is 0, so touching
    // neighbours do not count as overlapping.
    double Overlap(GEOSGeometry* a, GEOSGeometry* b) { return Area(Keep(GEOSIntersection_r(h_, a, b))); }
    // GEOS answers 1 for valid, 0 for invalid and 2 for an error; comparing with 1 makes an error
    // count as not valid.
    bool Valid(GEOSGeometry* g) { return GEOSisValid_r(h_, g) == 1; }
    GEOSGeometry* Union(GEOSGeometry* a, GEOSGeometry* b) { return Keep(GEOSUnion_r(h_, a, b)); }

private:
    GEOSGeometry* Keep(GEOSGeometry* g)
    {
        kept_.push_back(g);
        return g;
    }
    GEOSContextHandle_t h_;
    std::vector<GEOSGeometry*> kept_;

public:
    void Free()
    {
        // Destroying a geometry needs a live context, and clearing the list afterwards keeps a
        // second call from destroying the same ones again.
        for (GEOSGeometry* g : kept_)
            GEOSGeom_destroy_r(h_, g);
        kept_.clear();
    }
};
#endif

// The two cut polygons and the terrain's outline cover the box enlarged by
// 100 on every side without overlapping.
TEST_F(BaseClsTest, CutPolygonsAndOutlineTileTheEnlargedBox)
{
#ifndef LANTOVA_HAVE_GEOS
    ORACLE_MISSING("GEOS's C library", "libgeos-dev");
#else
    API_Element mesh = Terrain();
    BaseCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    // Reduces nodes to plan points. This keeps the shape only while there are no arcs, so an arc
    // node's status fails the test here instead of silently giving a wrong area.
    auto points = [](const VF_List<VF_CoordLong>& nodes) {
        std::vector<API_Coord> pts;
        for (long i = 0; i < nodes.GetCount(); ++i) {
            EXPECT_TRUE(nodes[i].status == 15 || nodes[i].status == -1) << "straight outline, plain vertices";
            pts.push_back(nodes[i].c);
        }
        return pts;
    };
    Geos g;
    GEOSGeometry* c1 = g.Poly(points(b.cutsPoly1));
    GEOSGeometry* c2 = g.Poly(points(b.cutsPoly2));
    GEOSGeometry* terrain = g.Poly(kOutline);
    ASSERT_TRUE(g.Valid(c1) && g.Valid(c2) && g.Valid(terrain));
    // The outline spans 20 by 15 and gains 100 on each side: 220 * 215 = 47300. The notched
    // terrain covers 300 - 70 = 230 of it, which leaves 47070 to the two cut polygons.
    const double box = (20 + 200) * (15 + 200);
    // The sum of areas alone could hide a gap balanced by an overlap, so the pairwise overlaps are
    // checked as well.
    EXPECT_NEAR(g.Area(c1) + g.Area(c2) + g.Area(terrain), box, 1e-6);
    EXPECT_NEAR(g.Overlap(c1, c2), 0, 1e-9);
    EXPECT_NEAR(g.Overlap(c1, terrain), 0, 1e-9);
    EXPECT_NEAR(g.Overlap(c2, terrain), 0, 1e-9);
    EXPECT_NEAR(g.Area(g.Union(g.Union(c1, c2), terrain)), box, 1e-6);
    g.Free();
#endif
}

TEST_F(BaseClsTest, HeightPointFollowsThePlaneAndLeavesNothingBehind)
{
    API_Element mesh = Terrain();
    BaseCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    // Levels and element count are noted before probing, since a height probe works with levels of
    // its own and may create elements on the way.
    const double zMin = b.zMin, zMax = b.zMax;
    const std::size_t elements = host.ElementCount();
    // All five points lie inside the notched outline. At x = 2.3, for example, the notch edge runs
    // at y = 15 - 0.7 * 2.3 = 13.39, above the 12.1 used here.
    for (API_Coord p : std::vector<API_Coord>{{5, 5}, {15, 3}, {2.3, 12.1}, {17.7, 10.2}, {0.25, 0.75}}) {
        double z = -1;
        bool ok = false;
        InStep([&] { ok = b.HeightPoint(p, z); });
        ASSERT_TRUE(ok) << p.x << " " << p.y;
        EXPECT_NEAR(z, Plane(p.x, p.y), 1e-9) << p.x << " " << p.y;
        // The incoming z of 99 must not influence the answer; the overload for 3D points uses just
        // the plan position.
        API_Coord3D p3{p.x, p.y, 99};
        InStep([&] { ok = b.HeightPoint(p3, z); });
        EXPECT_NEAR(z, Plane(p.x, p.y), 1e-9);
    }
    // The probe reports its own levels; the terrain's stay.
    EXPECT_EQ(b.zMin, zMin);
    EXPECT_EQ(b.zMax, zMax);
    EXPECT_EQ(host.ElementCount(), elements);
    GS::Array<API_Guid> operators;
    ACAPI_Element_SolidLink_GetOperators(mesh.header.guid, &operators);  // none: the host answers an error
    EXPECT_EQ(operators.GetSize(), 0u);

    // A failed probe answers 0: the surface cannot be read, nor the terrain cut.
    HostCalls::InjectFailure("ACAPI_Element_Get3DInfo", APIERR_GENERAL, 0, -1);
    // Both ways to a height are blocked, reading the surface and cutting the terrain, because one
    // alone might still deliver it.
    HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL, 0, -1);
    // Starting at 5 shows that a failure writes 0 and does not merely leave the output alone. The
    // point (5,5) succeeded above, so the failure comes from the injected errors.
    double z = 5;
    bool ok = true;
    API_Coord p{5, 5};
    InStep([&] { ok = b.HeightPoint(p, z); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(z, 0);
}

TEST_F(BaseClsTest, HeightPointOnTheOutlineHasItsHeightAndBeyondItNone)
{
    API_Element mesh = Terrain();
    BaseCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    struct Case {
        const char* where;
        API_Coord p;
        bool on;
    };
    // The notch edge point is the middle between (20,15) and (10,8). The point just below the
    // bottom edge misses by 0.01, so the tolerance that accepts edge points has to be smaller than
    // that.
    const Case cases[] = {
        {"right edge", {20, 5}, true},      {"bottom edge", {10, 0}, true},   {"left edge", {0, 7}, true},
        {"notch edge", {15, 11.5}, true},   {"corner 0 0", {0, 0}, true},     {"corner 20 0", {20, 0}, true},
        {"corner 20 15", {20, 15}, true},   {"notch corner", {10, 8}, true},  {"corner 0 15", {0, 15}, true},
        {"right of it", {21, 5}, false},    {"just below", {10, -0.01}, false}, {"in the notch", {10, 12}, false},
        {"beyond a corner", {-1, -1}, false},
    };
    for (const Case& c : cases) {
        double z = -1;
        // Starts as the opposite of the expected answer, so a call that reports nothing can't
        // pass.
        bool ok = !c.on;
        API_Coord p = c.p;
        InStep([&] { ok = b.HeightPoint(p, z); });
        EXPECT_EQ(ok, c.on) << c.where;
        if (c.on)
            EXPECT_NEAR(z, Plane(c.p.x, c.p.y), 1e-9) << c.where;
    }
}

TEST_F(BaseClsTest, SkirtRisesOnlyToANegativeLevelAboveTheMeshLevel)
{
    struct Case {
        double meshLevel, level;
        bool changes;
    };
    // A change needs a level that is below zero and also above the mesh level. From -5, the level
    // -2 is taken; from -1 it would sink and from -2 it is equal, while 0 and 3 are not negative.
    for (const Case& c : {Case{-5, -2, true}, Case{-1, -2, false}, Case{-2, -2, false}, Case{-5, 0, false},
                          Case{-5, 3, false}}) {
        API_Element mesh = Terrain(false);
        BaseCls b;
        // The terrain is set directly because FillTerrainData would set meshLevel from the mesh,
        // overriding the level each case needs.
        std::memcpy(&b.terrain, &mesh, sizeof mesh);
        b.meshLevel = c.meshLevel;
        double level = c.level;
        bool ok = false;
        InStep([&] { ok = b.UpdSkirtLevel(level); });
        // Having nothing to change still counts as success.
        EXPECT_TRUE(ok) << c.meshLevel << " " << c.level;
        // 3.0 is the skirt level the mesh was created with, so it marks the cases where the host's
        // element stayed as it was.
        EXPECT_EQ(Element(mesh.header.guid).mesh.skirtLevel, c.changes ? c.level : 3.0) << c.meshLevel << " " << c.level;
        EXPECT_EQ(b.meshLevel, c.meshLevel);
    }
}

TEST_F(BaseClsTest, PolylineNodesArcsAndClosure)
{
    // A repeated point, then an arc from (10,0) to (10,10) bulging to (15,5).
    const API_Guid open = Polygon(API_ElemType_PolyLine, {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
                                  {{3, std::numbers::pi}});
    BaseCls b;
    b.input.guid = open;
    ASSERT_TRUE(b.PolyToData());
    // Five points go in and five nodes come out: the repeated (10,0) is dropped and the arc adds
    // its middle node (15,5).
    ExpectNodes(b.outline, {{0, 0, 0}, {10, 0, 0}, {15, 5, 2}, {10, 10, 0}, {0, 10, 0}}, "open");
    ExpectInStep(b, "open");
    EXPECT_FALSE(b.closed);
    // Line, arc, line. The repeated point yields no primitive of zero length, and an open polyline
    // gets no closing one.
    ASSERT_EQ(b.primPolys.GetCount(), 3);
    EXPECT_EQ(b.GetNArcs(), 1);
    const PrimPoly& arc = b.primPolys[1];
    // Kind 0 is an arc and 1 a straight piece, whose radius is 0. The half circle over the chord
    // from (10,0) to (10,10) has its centre at (10,5) and radius 5.
    EXPECT_EQ(arc.kind, 0);
    EXPECT_NEAR(arc.centre.x, 10, 1e-9);
    EXPECT_NEAR(arc.centre.y, 5, 1e-9);
    EXPECT_NEAR(arc.radius, 5, 1e-9);
    EXPECT_EQ(b.primPolys[0].kind, 1);
    EXPECT_EQ(b.primPolys[0].radius, 0);

    // A quarter arc clockwise: the mid node lies on its circle at the
    // bisecting angle of the sweep.
    const double sweep = -std::numbers::pi / 2;
    // A sweep of -90 degrees from (0,0) to (3,3) has its centre at (3,0) and radius 3. It runs
    // from 180 to 90 degrees, so the middle node lies at 135 degrees.
    const API_Guid quarter = Polygon(API_ElemType_PolyLine, {{{0, 0}, {3, 3}, {0, 0}}}, {{1, sweep}});
    b.input.guid = quarter;
    ASSERT_TRUE(b.PolyToData());
    // The last point repeats the first, which is what makes the polyline closed.
    EXPECT_TRUE(b.closed);
    ASSERT_EQ(b.primPolys.GetCount(), 2);
    const PrimPoly& q = b.primPolys[0];
    const double r = std::hypot(q.middle.x - q.centre.x, q.middle.y - q.centre.y);
    EXPECT_NEAR(r, q.radius, 1e-9);
    const double a0 = std::atan2(0 - q.centre.y, 0 - q.centre.x);
    const double am = std::atan2(q.middle.y - q.centre.y, q.middle.x - q.centre.x);
    // Angles from atan2 can differ by a full turn and still mean the same direction; the remainder
    // brings the difference to the range of -pi to pi before it is compared with 0.
    EXPECT_NEAR(std::remainder(am - (a0 + sweep / 2), 2 * std::numbers::pi), 0, 1e-9);
    EXPECT_NEAR(std::hypot(3 - q.centre.x, 3 - q.centre.y), q.radius, 1e-9);

    // Reversing swaps the ends and keeps the arc data.
    VF_List<PrimPoly> list = b.primPolys;
    BaseCls::PrimPolyReverse(list);
    // The order of the list turns too, so the arc that was first is now at index 1. Its middle
    // point is the same from either end and stays.
    EXPECT_EQ(list[1].start.x, q.end.x);
    EXPECT_EQ(list[1].end.x, q.start.x);
    EXPECT_EQ(list[1].middle.x, q.middle.x);
    EXPECT_EQ(list[1].kind, 0);
    VF_List<PrimPoly> none;
    // An empty list has no first or last entry to exchange and must pass without access to one.
    BaseCls::PrimPolyReverse(none);

    // A missing element leaves the lists empty.
    b.input.guid = API_Guid{};
    EXPECT_FALSE(b.PolyToData());
    EXPECT_EQ(b.outline.GetCount() + b.primPolys.GetCount(), 0);
}

// A clockwise square with an arc bulging below its bottom edge and a square hole.
class BaseClsHatchTest : public BaseClsTest {
protected:
    API_Guid Hatch(bool clockwise)
    {
        // The repeated (10,10) is deliberate: it shifts the arc's start index without being a
        // corner, so dropping it must not move the arc to another edge.
        std::vector<API_Coord> outer = {{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}, {0, 0}};
        std::vector<API_Coord> hole = {{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}};
        // Drawn the other way, the arc starts at the second point and bulges to the right, from
        // (10,0) over (15,5) to (10,10).
        if (!clockwise)
            return Polygon(API_ElemType_Hatch, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, hole},
                           {{2, std::numbers::pi}});
        // Index 5 counts the repeated point and thus means (10,0). The negative half turn to (0,0)
        // passes through (5,-5).
        return Polygon(API_ElemType_Hatch, {outer, hole}, {{5, -std::numbers::pi}});
    }
};

TEST_F(BaseClsHatchTest, TheFourReadingsOfAHatchWithAHole)
{
    // One object serves the four readings in turn, so each call also has to replace what the one
    // before left in the lists.
    BaseCls b;
    b.input.guid = Hatch(true);

    // Roads: the outline with its edges, drawn order.
    ASSERT_TRUE(b.HatchToData(false, true, false, false, false));
    // Six drawn points lose the repeated one and gain the arc's middle node, which makes six
    // again. The hole is left out of this reading.
    ExpectNodes(b.outline, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, -5, 2}, {0, 0, 0}}, "roads");
    ExpectInStep(b, "roads");
    ASSERT_EQ(b.primSegs.GetCount(), 4);
    EXPECT_EQ(b.primSegs[3].straight, 0);
    EXPECT_EQ(b.primSegs[3].start.x, 10);
    ASSERT_EQ(b.prims.GetCount(), 4);
    EXPECT_EQ(b.prims[0].start.c.x, 0);
    EXPECT_EQ(b.prims[0].end.c.y, 10);
    EXPECT_EQ(b.prims[3].kind, 0);
    EXPECT_NEAR(b.prims[3].mid.c.y, -5, 1e-9);
    EXPECT_EQ(b.prims[3].mid.status, 2);
    // A straight edge has no arc node, so the status of its middle stays 0.
    EXPECT_EQ(b.prims[1].mid.status, 0);

    // Band objects from a hatch: the same with the closing point first.
    ASSERT_TRUE(b.HatchToData(false, true, false, true, false));
    ExpectNodes(b.outline, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, -5, 2}, {0, 0, 0}}, "bands");
    EXPECT_EQ(b.prims.GetCount(), 4);

    // Buildings and painted areas: every contour, closed first, end marked.
    ASSERT_TRUE(b.HatchToData(false, false, true, true, true));
    ExpectNodes(b.outline,
                {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, -5, 2}, {0, 0, -1},  //
                 {3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}, {3, 3, -1}},
                "buildings");
    ExpectInStep(b, "buildings");
    // Four edges of the outline and four of the hole; the edge list prims stays empty in this
    // reading.
    EXPECT_EQ(b.primSegs.GetCount(), 8);
    EXPECT_EQ(b.prims.GetCount(), 0);

    // Plateaus: the outline, turned counter-clockwise.
    ASSERT_TRUE(b.HatchToData(true, false, false, true, false));
    // Turning the order keeps the arc's middle node between its two ends, (0,0) and (10,0), so the
    // bulge stays on the same edge.
    ExpectNodes(b.outline, {{0, 0, 0}, {5, -5, 2}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, "plateaus");
    ExpectInStep(b, "plateaus");
    EXPECT_EQ(b.prims.GetCount(), 0);
}

// Plateaus get a counter-clockwise outline in both node lists, whichever way
// the hatch was drawn.
TEST_F(BaseClsHatchTest, ReversedReadingMeasuresTheDrawnOrientation)
{
    const std::vector<Node> counterClockwise = {{0, 0, 0}, {10, 0, 0}, {15, 5, 2}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<Node> turned = {{0, 0, 0}, {5, -5, 2}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // One drawing has to be turned and the other left alone. Testing both shows that the
    // orientation is measured, since a blind reversal would spoil the second.
    for (bool clockwise : {true, false}) {
        BaseCls b;
        b.input.guid = Hatch(clockwise);
        ASSERT_TRUE(b.HatchToData(true, false, false, true, false));
        ExpectNodes(b.outline, clockwise ? turned : counterClockwise, clockwise ? "drawn clockwise" : "drawn counter");
        ExpectInStep(b, "reverse");
        VF_Poly poly;
        poly.Set(b.outline, 1);
        // VF_Poly gives a negative area for a counter-clockwise outline, the opposite of the usual
        // shoelace sign.
        EXPECT_LT(poly.Area(), 0) << clockwise;
    }
}

TEST_F(BaseClsHatchTest, EdgesOfACounterClockwiseOutlineTurnWhenMeasured)
{
    BaseCls b;
    b.input.guid = Hatch(false);
    // The last argument is what differs from the second call below: with it the orientation is
    // measured and the edges of this counter-clockwise hatch are turned.
    ASSERT_TRUE(b.HatchToData(false, true, false, true, true));
    ASSERT_EQ(b.prims.GetCount(), 4);
    // Last drawn edge first, ends exchanged: the outline runs clockwise.
    EXPECT_EQ(b.prims[0].start.c.x, 0);
    EXPECT_EQ(b.prims[0].start.c.y, 0);
    EXPECT_EQ(b.prims[0].end.c.x, 0);
    EXPECT_EQ(b.prims[0].end.c.y, 10);
    // Drawn second of four, the arc ends up third. Its ends are exchanged, so it now starts at
    // (10,10), while its middle stays at (15,5).
    EXPECT_EQ(b.prims[2].kind, 0);
    EXPECT_EQ(b.prims[2].start.c.y, 10);
    EXPECT_NEAR(b.prims[2].mid.c.x, 15, 1e-9);
    // Without the measurement the drawn order stays.
    ASSERT_TRUE(b.HatchToData(false, true, false, true, false));
    EXPECT_EQ(b.prims[0].end.c.x, 10);

    // A polyline is no hatch input: refused, lists emptied.
    b.input.guid = host.AddLine({0, 0}, {1, 1});
    EXPECT_FALSE(b.HatchToData(false, true, false, false, false));
    EXPECT_EQ(b.outline.GetCount() + b.prims.GetCount() + b.primSegs.GetCount(), 0);
}

TEST_F(BaseClsTest, PlacedPartSettersChangeOnlyTheirFields)
{
    // The object is placed with a bare library index that has no part behind it, which the host
    // has to be told to accept.
    AllowAnyLibraryIndex();
    // Floor 1 must exist before an object can be moved to it.
    host.AddStory(1, 3.0);
    const API_Guid g = host.AddObject(1, 2, 3);
    API_Element start = Element(g);
    ASSERT_EQ(start.header.floorInd, 0);

    BaseCls b;
    API_Coord pos{7, 8};
    double level = 1.5;
    bool ok = false;
    // The same element copy goes into the calls below with its altered angle, so a setter that
    // marks more than its own fields would write that angle to the project.
    API_Element e = start;
    e.object.angle = 0.7;  // not marked: stays as the project has it
    InStep([&] { ok = b.UpdPos(e, pos); });
    EXPECT_TRUE(ok);
    API_Element now = Element(g);
    EXPECT_EQ(now.object.pos.x, 7);
    EXPECT_EQ(now.object.angle, start.object.angle);
    EXPECT_EQ(now.object.level, start.object.level);

    InStep([&] { ok = b.UpdLevelFloor(e, level, 1); });
    EXPECT_TRUE(ok);
    now = Element(g);
    EXPECT_EQ(now.object.level, 1.5);
    EXPECT_EQ(now.header.floorInd, 1);

    pos = {1, 1};
    level = -2;
    InStep([&] { ok = b.UpdPosLevel(e, pos, level); });
    EXPECT_TRUE(ok);
    now = Element(g);
    EXPECT_EQ(now.object.pos.y, 1);
    EXPECT_EQ(now.object.level, -2);
    // This setter takes no floor, so the object has to stay on the one set by the previous call.
    EXPECT_EQ(now.header.floorInd, 1);

    InStep([&] { ok = b.UpdPosLevelFloor(e, pos, level, 0); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Element(g).header.floorInd, 0);
    InStep([&] { ok = b.UpdLevel(e, level); });
    EXPECT_TRUE(ok);

    // Outside an undo step the host refuses.
    HostLog::TakeViolations();
    EXPECT_FALSE(b.UpdPos(e, pos));
    HostLog::TakeViolations();
}

}  // namespace
