// Terrain heights and terrain model queries on meshes built by the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <array>
#include <vector>

#include "host/api/Api3D.hpp"

#include "framework/geometry/Mesh.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/script/SimHost.hpp"

namespace {

double Plane(double x, double y) { return 0.1 * x + 0.2 * y + 5.0; }

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<SimHost>();
        SimHost::ClearBodyCache();
        SimHost::SetNaturalVertexOrder(false);
        Mesh::SetDebugReports(false);
        // A new host is a new project, which the add-on passes on.
        Mesh::ProjectChanged();
    }
    void TearDown() override
    {
        SimHost::ClearCallFailures();
        SimHost::SetNaturalVertexOrder(false);
        std::string all;
        for (const std::string& p : host->TearDownProblems())
            all += p + "\n";
        EXPECT_TRUE(all.empty()) << all;
        SimHost::TakeModel3DNotes();
        host.reset();
    }

    // A tilted-plane terrain over [0, size]^2 with level points on the plane.
    API_Element AddTerrain(double size, double skirt = 2)
    {
        std::vector<API_Coord3D> levelPoints;
        for (double x : {size * 0.3, size * 0.7})
            for (double y : {size * 0.25, size * 0.6})
                levelPoints.push_back({x, y, Plane(x, y)});
        API_Element e{};
        e.header.guid = host->AddMesh({{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}},
                                      {Plane(0, 0), Plane(size, 0), Plane(size, size), Plane(0, size)}, levelPoints,
                                      skirt);
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    // Cuts the square [3, 6] x [3, 6.5] out of `terrain` with a slab operator
    // (its outline starts at the origin and runs in along a slit): the cut
    // leaves triangles of either orientation whose corners lie along their
    // neighbours' edges.
    bool CutSquare(const API_Element& terrain)
    {
        API_Element slab{};
        slab.header.typeID = API_ElemType_Slab;
        slab.header.layer = 1;
        SimHost::MemoData memo;
        memo.coords = {{0, 0}, {3, 3}, {6, 3}, {6, 6.5}, {3, 6.5}, {3, 3}};
        memo.pends = {0, 5};
        slab.slab.poly = {5, 1, 0, 0};
        slab.slab.level = 20;
        slab.slab.thickness = 1;
        const API_Guid op = host->AddElement(slab, std::move(memo));
        return ACAPI_CallUndoableCommand("cut", [&] {
                   return ACAPI_Element_SolidLink_Create(terrain.header.guid, op, APISolid_SubtractDown, 1);
               }) == NoError;
    }

    static VF_List<VF_Coord3DLong> Nodes(const std::vector<API_Coord>& pts)
    {
        VF_List<VF_Coord3DLong> nodes;
        for (const API_Coord& p : pts)
            nodes.AddData(VF_Coord3DLong{{p.x, p.y, -99}, 15}, -1);
        return nodes;
    }

    std::unique_ptr<SimHost> host;
};

// The oracle: every polygon of the element's 3D bodies read straight from the
// host, whatever its normal, split into fan triangles; the height at a plan
// point is the highest triangle holding it (barycentric weights), by brute force.
struct BruteSurface {
    std::vector<std::array<API_Coord3D, 3>> tris;

    void Read(const API_Elem_Head& head)
    {
        API_ElemInfo3D info{};
        EXPECT_EQ(ACAPI_Element_Get3DInfo(head, &info), NoError);
        for (long b = info.firstBody; b <= info.lastBody; ++b) {
            API_Component3D c{};
            c.header.typeID = API_3DBody;
            c.header.index = static_cast<std::int32_t>(b);
            ASSERT_EQ(ACAPI_3D_GetComponent(&c), NoError);
            for (long j = 1; j <= c.body.nPgon; ++j) {
                API_Component3D pg{};
                pg.header.typeID = API_3DPolygon;
                pg.header.index = static_cast<std::int32_t>(j);
                ASSERT_EQ(ACAPI_3D_GetComponent(&pg), NoError);
                std::vector<API_Coord3D> ring;
                for (long e = pg.pgon.firstPedg; e <= pg.pgon.lastPedg; ++e) {
                    API_Component3D pe{}, ed{}, v{};
                    pe.header.typeID = API_3DPolyEdge;
                    pe.header.index = static_cast<std::int32_t>(e);
                    ASSERT_EQ(ACAPI_3D_GetComponent(&pe), NoError);
                    if (pe.pedg.pedg == 0)
                        break;  // holes are not needed for these bodies
                    ed.header.typeID = API_3DEdge;
                    ed.header.index = static_cast<std::int32_t>(std::labs(pe.pedg.pedg));
                    ASSERT_EQ(ACAPI_3D_GetComponent(&ed), NoError);
                    v.header.typeID = API_3DVertex;
                    v.header.index = pe.pedg.pedg > 0 ? ed.edge.vert1 : ed.edge.vert2;
                    ASSERT_EQ(ACAPI_3D_GetComponent(&v), NoError);
                    ring.push_back({v.vert.x, v.vert.y, v.vert.z});
                }
                for (std::size_t i = 1; i + 1 < ring.size(); ++i)
                    tris.push_back({ring[0], ring[i], ring[i + 1]});
            }
        }
    }
    bool Z(double x, double y, double& z) const
    {
        bool found = false;
        for (const auto& t : tris) {
            const API_Coord3D &a = t[0], &b = t[1], &c = t[2];
            const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            if (std::fabs(d) < 1e-9)
                continue;  // vertical in plan
            const double l1 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
            const double l2 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
            const double l3 = 1 - l1 - l2;
            if (l1 < -1e-9 || l2 < -1e-9 || l3 < -1e-9)
                continue;
            const double zt = l1 * a.z + l2 * b.z + l3 * c.z;
            z = found ? std::max(z, zt) : zt;
            found = true;
        }
        return found;
    }
};

}  // namespace

TEST_F(MeshTest, HeightsFromFacesFollowThePlaneAndMissesAreListed)
{
    API_Element terrain = AddTerrain(10);
    VF_List<VF_Coord3DLong> nodes =
        Nodes({{0, 0}, {3, 2.5}, {5.5, 5.5}, {0, 4}, {7, 6}, {20, 20}, {1.25, 9.75}, {-5, 12}, {15, -3}});
    double lowest = -5, highest = 55;
    Mesh m;
    ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
    EXPECT_EQ(lowest, -5);
    EXPECT_EQ(highest, 55);
    for (long i = 0; i < 7; ++i) {
        if (i == 5)
            continue;
        EXPECT_NEAR(nodes[i].c.z, Plane(nodes[i].c.x, nodes[i].c.y), 1e-9) << i;
    }
    // Off the terrain: the height of the nearest edge point, here a corner,
    // and listed in the nodes' order.
    EXPECT_NEAR(nodes[5].c.z, Plane(10, 10), 1e-9);
    EXPECT_NEAR(nodes[7].c.z, Plane(0, 10), 1e-9);
    EXPECT_NEAR(nodes[8].c.z, Plane(10, 0), 1e-9);
    ASSERT_EQ(m.missedNodes.GetCount(), 3);
    EXPECT_EQ(m.missedNodes[0], 5);
    EXPECT_EQ(m.missedNodes[1], 7);
    EXPECT_EQ(m.missedNodes[2], 8);
    EXPECT_EQ(SurfaceFaceCount(), 2u * 8 - 4 - 2);  // 8 points, 4 on the hull
    EXPECT_TRUE(SimHost::ReportLines().empty());  // no diagnostics unless asked for
}

TEST_F(MeshTest, HeightsByCuttingLeaveNoSlabAndKeepEveryBodyVertex)
{
    API_Element terrain = AddTerrain(10);
    const std::size_t before = host->ElementCount();
    for (bool natural : {false, true}) {
        SimHost::SetNaturalVertexOrder(natural);
        VF_List<VF_Coord3DLong> nodes = Nodes({{2, 2}, {5, 2}, {5, 6}, {2, 6}, {2, 2}});
        double lowest = 0, highest = 0;
        Mesh m;
        bool ok = false;
        ASSERT_EQ(ACAPI_CallUndoableCommand("heights", [&] {
            ok = m.HeightsPoly(terrain, nodes, lowest, highest);
            return NoError;
        }), NoError);
        ASSERT_TRUE(ok);
        for (long i = 0; i < nodes.GetCount(); ++i)
            EXPECT_NEAR(nodes[i].c.z, Plane(nodes[i].c.x, nodes[i].c.y), 1e-9) << natural << " " << i;
        EXPECT_NEAR(lowest, Plane(2, 2), 1e-9);
        EXPECT_NEAR(highest, Plane(5, 6), 1e-9);
        EXPECT_EQ(host->ElementCount(), before);
    }
}

TEST_F(MeshTest, CuttingFailsWhenTheStoryLevelIsUnknown)
{
    API_Element terrain = AddTerrain(10);
    SimHost::InjectCallFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
    VF_List<VF_Coord3DLong> nodes = Nodes({{2, 2}, {5, 2}, {5, 6}, {2, 2}});
    double lowest = 7, highest = 8;
    Mesh m;
    bool ok = true;
    ACAPI_CallUndoableCommand("heights", [&] {
        ok = m.HeightsPoly(terrain, nodes, lowest, highest);
        return NoError;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(lowest, 7);
    EXPECT_EQ(nodes[1].c.z, -99);
    EXPECT_EQ(host->ElementCount(), 1u);
}

TEST_F(MeshTest, ModelQueriesDropTheSkirt)
{
    API_Element terrain = AddTerrain(10);
    Mesh m;
    VF_List<API_Coord3D> verts;
    ASSERT_TRUE(m.GetVertexes(terrain, verts));
    EXPECT_EQ(verts.GetCount(), 8);
    for (long i = 0; i < verts.GetCount(); ++i)
        EXPECT_NEAR(verts[i].z, Plane(verts[i].x, verts[i].y), 1e-9);
    Mesh faces;
    ASSERT_TRUE(faces.GetPgons(terrain));
    ASSERT_EQ(faces.pgons.GetCount(), 10);
    for (long i = 0; i < faces.pgons.GetCount(); ++i)
        EXPECT_EQ(faces.pgonsCount[i], 4);
    faces.ComputePgonsAngle();
    const double slope = std::atan(std::hypot(0.1, 0.2));
    for (long i = 0; i < faces.pgonsAngle.GetCount(); ++i)
        EXPECT_NEAR(faces.pgonsAngle[i], slope, 1e-9);
    // A degenerate polygon gets an angle and does not stop the computation.
    faces.pgons.AddData(VF_Poly3D(), -1);
    faces.pgonsCount.AddData(0, -1);
    faces.ComputePgonsAngle();
    EXPECT_EQ(faces.pgonsAngle.GetCount(), 11);
}

// The faces a slope map keeps are the terrain's top triangles, closed (four
// points): on a plain terrain, on one with a hole (whose bottom face has a
// hole of its own, read past its separator) and on one an operator has cut.
// So the map's list of faces, padded to its longest face, stays as long as
// the terrain has faces, whatever their number.
TEST_F(MeshTest, EveryFaceTheSlopeMapKeepsIsAClosedTriangle)
{
    auto holed = [&] {
        API_Element e{};
        e.header.typeID = API_ElemType_Mesh;
        e.header.layer = 1;
        e.mesh.skirtLevel = 2;
        SimHost::MemoData memo;
        memo.coords = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}};
        memo.pends = {0, 5, 10};
        e.mesh.poly = {10, 2, 0, 0};
        memo.meshPolyZ.assign(memo.coords.size(), 0.0);
        for (std::size_t i = 1; i < memo.coords.size(); ++i)
            memo.meshPolyZ[i] = Plane(memo.coords[i].x, memo.coords[i].y);
        memo.meshLevelEnds = {0};
        e.header.guid = host->AddElement(e, std::move(memo));
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    };
    struct Row {
        const char* what;
        std::function<API_Element()> make;
    };
    const Row rows[] = {
        {"plain", [&] { return AddTerrain(10); }},
        {"with a hole", holed},
        {"cut by an operator",
         [&] {
             API_Element t = AddTerrain(10);
             EXPECT_TRUE(CutSquare(t));
             return t;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        API_Element terrain = r.make();
        Mesh faces;
        ASSERT_TRUE(faces.GetPgons(terrain));
        ASSERT_GT(faces.pgons.GetCount(), 0);
        ASSERT_EQ(faces.pgonsCount.GetCount(), faces.pgons.GetCount());
        for (long i = 0; i < faces.pgons.GetCount(); ++i) {
            const VF_Poly3D& p = faces.pgons[i];
            ASSERT_EQ(p.GetCount(), 4) << i;
            EXPECT_EQ(faces.pgonsCount[i], 4) << i;
            EXPECT_TRUE(p[0].x == p[3].x && p[0].y == p[3].y && p[0].z == p[3].z) << i;
            // Tops only: no vertical face of the skirt or of a cut's wall.
            const API_Coord3D u{p[1].x - p[0].x, p[1].y - p[0].y, 0}, w{p[2].x - p[0].x, p[2].y - p[0].y, 0};
            EXPECT_GT(std::fabs(u.x * w.y - u.y * w.x), 1e-9) << i;
        }
    }
}

TEST_F(MeshTest, SkirtLevelIsDeepenedOnlyWhenTheLowestPointIsBelowIt)
{
    struct Case {
        double lowest, skirt, expected;
        bool changed;
    };
    for (const Case& c : {Case{-3, 2.5, 4, true}, Case{-3, 3, 3, false}, Case{2, 0, 0, false}}) {
        API_Element e{};
        e.header.typeID = API_ElemType_Mesh;
        e.mesh.skirtLevel = c.skirt;
        bool changed = !c.changed;
        double lowest = c.lowest;
        ASSERT_TRUE(Mesh::CheckSkirtLevel(e, &lowest, changed));
        EXPECT_EQ(changed, c.changed);
        EXPECT_DOUBLE_EQ(e.mesh.skirtLevel, c.expected);
    }
}

TEST_F(MeshTest, FacesAreReadAgainOnlyWhenTheTerrainOrItsOperatorsChange)
{
    API_Element terrain = AddTerrain(10);
    auto heights = [&](std::size_t& reads) {
        VF_List<VF_Coord3DLong> nodes = Nodes({{3, 2.5}, {2, 2}, {7, 6}});
        double lowest = 0, highest = 0;
        Mesh m;
        SimHost::ClearCallLog();
        EXPECT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
        reads = SimHost::CallsNamed("ACAPI_3D_GetComponent").size();
        std::vector<double> z;
        for (long i = 0; i < nodes.GetCount(); ++i)
            z.push_back(nodes[i].c.z);
        for (long k = 0; k < m.missedNodes.GetCount(); ++k)
            z[static_cast<std::size_t>(m.missedNodes[k])] = NAN;
        return z;
    };
    std::size_t first = 0, again = 0;
    const std::vector<double> z0 = heights(first);
    EXPECT_NEAR(z0[0], Plane(3, 2.5), 1e-9);
    const std::vector<double> z1 = heights(again);
    EXPECT_EQ(z1, z0);
    EXPECT_LT(2 * again, first) << "a second query reads the body and its vertex table only";

    // The terrain changes: a level point is raised.
    SimHost::ElementRecord* rec = host->Project().Find(terrain.header.guid);
    rec->memo->meshLevelCoords[0].c.z += 1;
    rec->elem.header.modiStamp = host->Project().NextStamp();
    EXPECT_NEAR(heights(again)[0], Plane(3, 2.5) + 1, 1e-9);

    // An operator is linked; the terrain's own record is unchanged.
    API_Element slab{};
    slab.header.typeID = API_ElemType_Slab;
    slab.header.layer = 1;
    SimHost::MemoData memo;
    memo.coords = {{0, 0}, {-1, -1}, {5, -1}, {5, 11}, {-1, 11}, {-1, -1}};
    memo.pends = {0, 5};
    slab.slab.poly = {5, 1, 0, 0};
    slab.slab.level = 20;
    slab.slab.thickness = 1;
    const API_Guid cut = host->AddElement(slab, std::move(memo));
    ASSERT_EQ(ACAPI_CallUndoableCommand("cut", [&] {
        return ACAPI_Element_SolidLink_Create(terrain.header.guid, cut, APISolid_SubtractDown, 1);
    }), NoError);
    const std::vector<double> z2 = heights(again);
    EXPECT_TRUE(std::isnan(z2[1])) << "the terrain under the operator is gone";
    EXPECT_NEAR(z2[2], Plane(7, 6), 1e-9);

    // Another project may repeat the GUIDs, the stamps and the vertices.
    heights(again);
    Mesh::ProjectChanged();
    std::size_t afterChange = 0;
    const std::vector<double> z3 = heights(afterChange);
    EXPECT_TRUE(std::isnan(z3[1]));
    EXPECT_EQ(z3[2], z2[2]);
    EXPECT_GT(afterChange, 2 * again) << "the faces are read again";
}

// A refused read of the terrain (its element, its operators' elements, any
// component of its 3D body) fails the query: a vertex taken at the origin or
// a face left out would give made-up heights. Each refusal in turn, then the
// query reads right again.
TEST_F(MeshTest, EveryRefusedReadOfTheTerrainFailsTheHeights)
{
    API_Element terrain = AddTerrain(10);
    ASSERT_TRUE(CutSquare(terrain));
    auto query = [&](VF_List<VF_Coord3DLong>& nodes) {
        double lowest = 0, highest = 0;
        Mesh m;
        Mesh::ProjectChanged();
        return m.HeightsPoly2(terrain, nodes, lowest, highest);
    };
    SimHost::ClearCallLog();
    VF_List<VF_Coord3DLong> nodes = Nodes({{2, 2}, {8, 8}});
    ASSERT_TRUE(query(nodes));
    for (const char* call : {"ACAPI_Element_Get", "ACAPI_3D_GetComponent"}) {
        const std::size_t count = SimHost::CallsNamed(call).size();
        ASSERT_GT(count, 0u) << call;
        for (std::size_t n = 0; n < count; ++n) {
            SimHost::InjectCallFailure(call, APIERR_GENERAL, static_cast<int>(n), 1);
            VF_List<VF_Coord3DLong> refused = Nodes({{2, 2}, {8, 8}});
            EXPECT_FALSE(query(refused)) << call << " #" << n + 1;
            SimHost::ClearCallFailures();
        }
    }
    nodes = Nodes({{2, 2}, {8, 8}});
    ASSERT_TRUE(query(nodes));
    EXPECT_NEAR(nodes[0].c.z, Plane(2, 2), 1e-9);
    EXPECT_NEAR(nodes[1].c.z, Plane(8, 8), 1e-9);
}

// A terrain cut by a slab operator: the solid operation leaves a surface of
// triangles of either orientation whose corners lie along their neighbours'
// edges. Every point on it, on its edges and at such corners included, gets
// the height of the highest face holding it; a point in the cut-out square or
// off the terrain is listed as missed.
TEST_F(MeshTest, HeightsOfACutTerrainMatchTheHighestFaceByBruteForce)
{
    API_Element terrain = AddTerrain(10);
    ASSERT_TRUE(CutSquare(terrain));
    BruteSurface oracle;
    oracle.Read(terrain.header);
    ASSERT_FALSE(oracle.tris.empty());
    std::vector<API_Coord> pts;
    for (double x = -1; x <= 11; x += 0.25)
        for (double y = -1; y <= 11; y += 0.25)
            pts.push_back({x, y});
    // Nodes far off the terrain, whose nearest edge lies many index cells away.
    for (const API_Coord far : {API_Coord{-6, 4.3}, API_Coord{23, 17}, API_Coord{5.2, -30}, API_Coord{-40, -25}})
        pts.push_back(far);
    VF_List<VF_Coord3DLong> nodes = Nodes(pts);
    double lowest = 0, highest = 0;
    Mesh m;
    ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
    std::vector<bool> missed(pts.size(), false);
    for (long k = 0; k < m.missedNodes.GetCount(); ++k)
        missed[static_cast<std::size_t>(m.missedNodes[k])] = true;
    long inside = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = pts[i].x, y = pts[i].y;
        // The cut square keeps no surface inside; its rim does.
        const bool hole = x > 3 + 1e-9 && x < 6 - 1e-9 && y > 3 + 1e-9 && y < 6.5 - 1e-9;
        const bool on = x >= 0 && x <= 10 && y >= 0 && y <= 10 && !hole;
        EXPECT_EQ(missed[i], !on) << x << " " << y;
        if (!on)
            continue;
        ++inside;
        double z = 0;
        ASSERT_TRUE(oracle.Z(x, y, z)) << x << " " << y;
        EXPECT_NEAR(nodes[static_cast<long>(i)].c.z, z, 1e-9) << x << " " << y;
        EXPECT_NEAR(z, Plane(x, y), 1e-9) << "the surface left is the plane's";
    }
    EXPECT_GT(inside, 1000);
    // A missed node takes the height of the nearest point of any face's
    // edge (the highest where edges tie), found here over every face.
    for (long k = 0; k < m.missedNodes.GetCount(); ++k) {
        const API_Coord p = pts[static_cast<std::size_t>(m.missedNodes[k])];
        double best = 1e300, z = 0;
        for (std::size_t f = 0; f < SurfaceFaceCount(); ++f) {
            const auto ring = SurfaceFaceOutline(f);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const API_Coord3D &a = ring[i], &b = ring[(i + 1) % ring.size()];
                const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
                const double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
                const double d = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y), zt = a.z + t * (b.z - a.z);
                if (d < best - 1e-7)
                    best = d, z = zt;
                else if (d <= best + 1e-7)
                    best = std::min(best, d), z = std::max(z, zt);
            }
        }
        EXPECT_NEAR(nodes[m.missedNodes[k]].c.z, z, 1e-9) << p.x << " " << p.y;
    }
}

// Which faces make the surface is settled for a face when a query first
// lands on it, or for every face once the faces are listed (or a node lies
// off the terrain): the heights are the same whichever comes first, and the
// faces, once all judged, serve the next query without being read again. On
// a plain terrain and on one cut by an operator (faces of either
// orientation, corners along their neighbours' edges).
TEST_F(MeshTest, HeightsDoNotDependOnWhenTheSurfaceIsPickedOut)
{
    for (const bool cut : {false, true}) {
        {
            API_Element terrain = AddTerrain(10);
            if (cut)
                ASSERT_TRUE(CutSquare(terrain));
            // Corners, edges and the cut's rim among them.
            std::vector<API_Coord> pts;
            for (double x = -0.5; x <= 10.5; x += 0.25)
                for (double y = -0.5; y <= 10.5; y += 0.25)
                    pts.push_back({x, y});
            auto query = [&] {
                std::vector<std::pair<bool, double>> out;
                for (const API_Coord& p : pts) {
                    double z = 0;
                    const bool on = ZInMesh(terrain.header.guid, p, z);
                    out.emplace_back(on, on ? z : 0.0);
                }
                return out;
            };
            auto reads = [&] {
                SimHost::ClearCallLog();
                EXPECT_TRUE(InitMesh(terrain));
                return SimHost::CallsNamed("ACAPI_3D_GetComponent").size();
            };
            Mesh::ProjectChanged();
            const std::size_t whole = reads();
            const auto judgedByQueries = query();
            const std::size_t faces = SurfaceFaceCount();
            EXPECT_EQ(query(), judgedByQueries) << cut;
            EXPECT_LT(2 * reads(), whole) << cut << ": the faces kept serve again";
            EXPECT_EQ(query(), judgedByQueries) << cut;

            Mesh::ProjectChanged();
            reads();
            EXPECT_EQ(SurfaceFaceCount(), faces) << cut;
            EXPECT_EQ(query(), judgedByQueries) << cut;
            EXPECT_GT(std::count_if(judgedByQueries.begin(), judgedByQueries.end(), [](auto& r) { return r.first; }),
                      1500)
                << cut;
        }
        TearDown();
        SetUp();
    }
}

// A node within the coordinate tolerance (1e-7) of the terrain's rim is on
// the terrain and takes the height of the edge under it; a few tolerances
// beyond the rim it is off and listed as missed. Both hold where coordinates
// are survey-sized, whose rounding is far coarser than near the origin.
TEST_F(MeshTest, NodesJustOutsideTheRimAreOnItWithinTheTolerance)
{
    struct Case {
        double origin;  // the terrain's lower left corner, on both axes
        double beyond;  // how far outside the rim the node lies
        bool on;
    };
    for (const Case& c : {Case{0, 0.5e-7, true}, Case{0, 5e-7, false}, Case{6.5e6, 0.5e-7, true},
                          Case{6.5e6, 5e-7, false}}) {
        {
            const double o = c.origin, size = 10;
            auto plane = [&](double x, double y) { return Plane(x - o, y - o); };
            const std::vector<API_Coord3D> levelPoints = {{o + 3, o + 2.5, plane(o + 3, o + 2.5)},
                                                          {o + 7, o + 6, plane(o + 7, o + 6)}};
            API_Element terrain{};
            const std::vector<double> corners = {plane(o, o), plane(o + size, o), plane(o + size, o + size),
                                                 plane(o, o + size)};
            terrain.header.guid = host->AddMesh({{o, o}, {o + size, o}, {o + size, o + size}, {o, o + size}, {o, o}},
                                                corners, levelPoints, 2);
            ASSERT_EQ(ACAPI_Element_Get(&terrain), NoError);
            // Below the bottom edge, left of the left edge, beyond the upper right corner.
            const std::vector<API_Coord> at = {{o + 4.25, o - c.beyond}, {o - c.beyond, o + 6.5},
                                               {o + size + c.beyond, o + size + c.beyond}};
            VF_List<VF_Coord3DLong> nodes = Nodes(at);
            double lowest = 0, highest = 0;
            Mesh m;
            ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
            EXPECT_EQ(m.missedNodes.GetCount(), c.on ? 0 : 3) << c.origin << " " << c.beyond;
            for (long i = 0; i < nodes.GetCount(); ++i) {
                // On the rim's plane either way: off the terrain the nearest rim point gives it.
                const double x = std::clamp(at[static_cast<std::size_t>(i)].x, o, o + size);
                const double y = std::clamp(at[static_cast<std::size_t>(i)].y, o, o + size);
                EXPECT_NEAR(nodes[i].c.z, plane(x, y), 1e-6) << c.origin << " " << c.beyond << " " << i;
            }
        }
        // A new project for the next case (the nodes and the query gone first).
        TearDown();
        SetUp();
    }
}
