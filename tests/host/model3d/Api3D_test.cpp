// The 3D model through the interface: body ranges, components, bounds and
// quantities of meshes and slabs, with solid links applied.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "host/api/Api3D.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/script/SimHost.hpp"
#include "host/model3d/Hooks.hpp"

namespace {

class Api3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<SimHost>();
        Model3D::ClearCache();
        Model3D::SetNaturalVertexOrder(false);
    }
    void TearDown() override
    {
        std::string all;
        for (const std::string& p : host->TearDownProblems())
            all += p + "\n";
        EXPECT_TRUE(all.empty()) << all;
        Model3D::TakeNotes();
        host.reset();
    }

    // A square mesh on story 0 (level `story`) with corner heights.
    API_Guid AddMesh(double size, const std::vector<double>& heights, double level, double skirt)
    {
        const API_Guid g = host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}},
                                                   1, heights);
        HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
        rec->elem.mesh.level = level;
        rec->elem.mesh.skirtLevel = skirt;
        rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
        return g;
    }

    API_Guid AddSlab(const std::vector<std::vector<API_Coord>>& contours, double level, double thickness)
    {
        API_Element e{};
        e.header.typeID = API_ElemType_Slab;
        e.header.layer = 1;
        HostModel::MemoData memo;
        memo.coords.push_back({0, 0});
        memo.pends.push_back(0);
        for (const auto& c : contours) {
            memo.coords.insert(memo.coords.end(), c.begin(), c.end());
            memo.coords.push_back(c[0]);
            memo.pends.push_back(static_cast<std::int32_t>(memo.coords.size() - 1));
        }
        e.slab.poly = {static_cast<std::int32_t>(memo.coords.size() - 1), static_cast<std::int32_t>(contours.size()), 0, 0};
        e.slab.level = level;
        e.slab.thickness = thickness;
        return host->AddElement(e, std::move(memo));
    }

    static API_Elem_Head Head(const API_Guid& g)
    {
        API_Elem_Head h{};
        h.guid = g;
        return h;
    }

    static double Volume(const API_Guid& g, GSErrCode* err = nullptr)
    {
        API_ElementQuantity q{};
        API_Quantities quantities{};
        quantities.elements = &q;
        API_QuantitiesMask mask{};
        std::memset(&mask.elements.mesh.volume, 0xFF, sizeof(double));
        API_QuantityPar par{};
        par.minOpeningSize = 1e-5;
        const GSErrCode e = ACAPI_Element_GetQuantities(g, &par, &quantities, &mask);
        if (err)
            *err = e;
        EXPECT_EQ(q.mesh.surface, 0.0);  // not asked for
        return q.mesh.volume;
    }

    static API_Component3D Get(API_3DTypeID kind, std::int32_t index, GSErrCode expected = NoError)
    {
        API_Component3D c{};
        c.header.typeID = kind;
        c.header.index = index;
        EXPECT_EQ(ACAPI_3D_GetComponent(&c), expected) << kind << " " << index;
        return c;
    }

    std::unique_ptr<SimHost> host;
};

}  // namespace

TEST_F(Api3DTest, MeshBodyComponentsFormAClosedSurfaceInAbsoluteCoordinates)
{
    host->Project().stories[0].level = 3.0;
    const API_Guid hot = host->AddHotspot(1, 1);
    const API_Guid mesh = AddMesh(10, {0, 1, 2, 1}, 2.0, 1.5);

    API_ElemInfo3D info{};
    ASSERT_EQ(ACAPI_Element_Get3DInfo(Head(hot), &info), NoError);
    EXPECT_GT(info.firstBody, info.lastBody);
    ASSERT_EQ(ACAPI_Element_Get3DInfo(Head(mesh), &info), NoError);
    ASSERT_EQ(info.firstBody, 1);
    ASSERT_EQ(info.lastBody, 1);

    const API_Component3D body = Get(API_3DBody, 1);
    ASSERT_EQ(body.body.nVert, 8);
    ASSERT_EQ(body.body.nPgon, 2 + 4 + 1);
    double lastZ = INFINITY;
    for (int v = 1; v <= body.body.nVert; ++v) {
        const API_Component3D c = Get(API_3DVertex, v);
        EXPECT_LE(c.vert.z, lastZ);  // descending z
        lastZ = c.vert.z;
    }
    EXPECT_DOUBLE_EQ(lastZ, 3.0 + 2.0 - 1.5);  // the last vertex is a bottom one
    // Every edge is shared by two polygons running it in opposite directions.
    std::map<int, int> uses;
    for (int p = 1; p <= body.body.nPgon; ++p) {
        const API_Component3D pg = Get(API_3DPolygon, p);
        const API_Component3D n = Get(API_3DVector, pg.pgon.iVect);
        EXPECT_NEAR(std::hypot(n.vect.x, n.vect.y, n.vect.z), 1.0, 1e-12);
        for (int e = pg.pgon.firstPedg; e <= pg.pgon.lastPedg; ++e)
            uses[Get(API_3DPolyEdge, e).pedg.pedg]++;
    }
    EXPECT_EQ(static_cast<int>(uses.size()), 2 * body.body.nEdge);
    for (const auto& [e, count] : uses) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(uses.count(-e), 1u) << e;
    }
    Get(API_3DVertex, body.body.nVert + 1, APIERR_BADINDEX);
    Get(API_3DBody, 2, APIERR_BADINDEX);

    API_Box3D box{};
    const API_Elem_Head h = Head(mesh);
    ASSERT_EQ(ACAPI_Database('CABO', const_cast<API_Elem_Head*>(&h), &box), NoError);
    EXPECT_DOUBLE_EQ(box.zMin, 3.5);
    EXPECT_DOUBLE_EQ(box.zMax, 7.0);
    EXPECT_DOUBLE_EQ(box.xMax, 10.0);
    // Mean of the bilinear-free triangulated top: heights 0,1,2,1 on either
    // diagonal give a mean of 1; plus the skirt.
    EXPECT_NEAR(Volume(mesh), 100 * (1.0 + 1.5), 1e-9);
    const API_Elem_Head hh = Head(hot);
    EXPECT_EQ(ACAPI_Database('CABO', const_cast<API_Elem_Head*>(&hh), &box), APIERR_NO3D);
    GSErrCode err = NoError;
    Volume(hot, &err);
    EXPECT_EQ(err, APIERR_NO3D);
}

TEST_F(Api3DTest, SolidLinksApplyInLinkOrderAndDeletedOperatorsContributeNothing)
{
    const API_Guid mesh = AddMesh(10, {5, 5, 5, 5}, 0, 1);
    EXPECT_NEAR(Volume(mesh), 600, 1e-9);
    // A cutting slab with a 2 x 2 hole over the mesh: only the column under the hole stays.
    const API_Guid slab = AddSlab({{{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}, 20, 1);
    host->AddSolidLink(mesh, slab, APISolid_SubtractDown, 1, 10, 1);
    EXPECT_NEAR(Volume(mesh), 4 * 6, 1e-9);
    API_ElemInfo3D info{};
    ASSERT_EQ(ACAPI_Element_Get3DInfo(Head(mesh), &info), NoError);
    const API_Component3D body = Get(API_3DBody, info.firstBody);
    for (int v = 1; v <= body.body.nVert; ++v) {
        const API_Component3D c = Get(API_3DVertex, v);
        EXPECT_GE(c.vert.x, 2 - 1e-9);
        EXPECT_LE(c.vert.x, 4 + 1e-9);
    }
    // An addition after the cut stands beside the remaining column.
    const API_Guid mound = AddSlab({{{6, 6}, {8, 6}, {8, 8}, {6, 8}}}, 8, 4);
    host->AddSolidLink(mesh, mound, APISolid_Add, 1, 20, 1);
    EXPECT_NEAR(Volume(mesh), 24 + 4 * 4, 1e-9);
    HostModel::EraseElement(slab);
    EXPECT_NEAR(Volume(mesh), 600 + 4 * 3, 1e-9);
    GS::Array<API_Guid> ops;
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), NoError);
    EXPECT_EQ(ops.GetSize(), 2u);  // the dead operator stays listed
}

TEST_F(Api3DTest, UnknownElementsAndMissingCurrentBody)
{
    API_Guid unknown{};
    unknown.time_low = 77;
    API_ElemInfo3D info{};
    EXPECT_EQ(ACAPI_Element_Get3DInfo(Head(unknown), &info), APIERR_BADID);
    Get(API_3DBody, 0, APIERR_BADINDEX);
    GSErrCode err = NoError;
    Volume(unknown, &err);
    EXPECT_EQ(err, APIERR_BADID);
}

// The next project starts the GUID seed and the stamps again, so its first
// mesh has the same GUID and stamp as the last project's: its body is its own.
TEST_F(Api3DTest, ANewProjectDoesNotSeeTheLastProjectsBodies)
{
    const API_Guid first = AddMesh(10, {0, 0, 0, 0}, 0.0, 1.0);
    const double before = Volume(first);
    EXPECT_NEAR(before, 100.0, 1e-9);
    TearDown();
    host = std::make_unique<SimHost>();
    const API_Guid second = AddMesh(10, {2, 2, 2, 2}, 0.0, 1.0);
    ASSERT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_NEAR(Volume(second), 300.0, 1e-9);
}

// A body's counts are told before its parts are read (a closed body built by
// the host counts its edges from its faces): they must agree with the parts
// read afterwards, for a terrain, a cut terrain, a slab and a mesh under a
// slab with a hole.
TEST_F(Api3DTest, BodyCountsAgreeWithThePartsReadAfterThem)
{
    AddMesh(10, {0, 1, 2, 1}, 0, 1);
    const API_Guid cut = AddMesh(10, {5, 5, 5, 5}, 0, 1);
    const API_Guid slab = AddSlab({{{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}, 20, 1);
    host->AddSolidLink(cut, slab, APISolid_SubtractDown, 1, 10, 1);
    AddSlab({{{6, 6}, {8, 6}, {8, 8}, {6, 8}}}, 8, 4);
    for (std::int32_t b = 1; b <= 4; ++b) {
        Model3D::ClearCache();
        const API_Component3D before = Get(API_3DBody, b);
        ASSERT_GT(before.body.nEdge, 0) << b;
        Get(API_3DEdge, before.body.nEdge);
        Get(API_3DEdge, before.body.nEdge + 1, APIERR_BADINDEX);
        Get(API_3DVector, before.body.nPgon);
        Get(API_3DVector, before.body.nPgon + 1, APIERR_BADINDEX);
        const API_Component3D after = Get(API_3DBody, b);
        EXPECT_EQ(after.body.nVert, before.body.nVert) << b;
        EXPECT_EQ(after.body.nEdge, before.body.nEdge) << b;
        EXPECT_EQ(after.body.nPgon, before.body.nPgon) << b;
    }
    Get(API_3DBody, 5, APIERR_BADINDEX);
}

TEST(ComponentBodyOrder, VerticesRunByDescendingHeightThenXThenYAndTiesKeepTheBodysOrder)
{
    auto body = std::make_shared<Model3D::Body>();
    // Equal points (and heights of either sign of zero) are ties: the body's order decides.
    body->vertices = {{1, 0, 5}, {0, 2, 5}, {0, 1, 5}, {0, 1, 5}, {2, 2, 7}, {-1, 0, 5}, {0, 1, 5}, {3, 3, -0.0}, {3, 3, 0.0}};
    const Model3D::ComponentBody sorted = Model3D::MakeComponentBody(body, false);
    EXPECT_EQ(sorted.order, (std::vector<std::uint32_t>{4, 5, 2, 3, 6, 1, 0, 7, 8}));
    const Model3D::ComponentBody natural = Model3D::MakeComponentBody(body, true);
    EXPECT_EQ(natural.order, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// A terrain's top triangles lead its faces and are read from their flat run;
// the view must be the one the same faces give when each is read as a face.
TEST(ComponentBodyOrder, LeadingTrianglesGiveTheSameViewAsTheSameFacesReadOneByOne)
{
    using Model3D::Face;
    const std::vector<Model3D::Point3> vertices = {{0, 0, 1}, {4, 0, 2}, {4, 4, 3}, {0, 4, 2}, {0, 0, 0},
                                                   {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    const std::vector<std::array<std::uint32_t, 3>> top = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<Face> rest = {Face{{{1, 0, 4, 5}}}, Face{{{2, 1, 5, 6}}}, Face{{{3, 2, 6, 7}}},
                                    Face{{{0, 3, 7, 4}}}, Face{{{4, 7, 6, 5}, {8, 9, 10}}}};
    auto leading = std::make_shared<Model3D::Body>();
    auto oneByOne = std::make_shared<Model3D::Body>();
    leading->vertices = oneByOne->vertices = vertices;
    for (const auto& t : top) {
        leading->faces.AddTriangle(t[0], t[1], t[2]);
        oneByOne->faces.push_back(Face{{{t[0], t[1], t[2]}}});
    }
    for (const Face& f : rest) {
        leading->faces.push_back(f);
        oneByOne->faces.push_back(f);
    }
    ASSERT_EQ(leading->faces.LeadingTriangles().size(), 6u);
    ASSERT_TRUE(oneByOne->faces.LeadingTriangles().empty());
    for (const bool natural : {false, true}) {
        const Model3D::ComponentBody a = Model3D::MakeComponentBody(leading, natural);
        const Model3D::ComponentBody b = Model3D::MakeComponentBody(oneByOne, natural);
        EXPECT_EQ(a.order, b.order);
        EXPECT_EQ(a.edges, b.edges);
        EXPECT_EQ(a.pedges, b.pedges);
        EXPECT_EQ(a.polygonEnds, b.polygonEnds);
        ASSERT_EQ(a.PolygonCount(), top.size() + rest.size());
        for (std::size_t k = 0; k < a.PolygonCount(); ++k) {
            const Model3D::Point3 u = a.Vector(k), w = b.Vector(k);
            EXPECT_EQ(std::memcmp(&u, &w, sizeof u), 0) << k;
        }
    }
}
