// Band objects on a terrain plane: a band from an axis (two offsets joined,
// a temporary hatch, the sides and their heights) and from a hatch on which
// the scripted user picks the two end edges, every refused pick showing its
// alert first.
#include "addon/2_sites/base/BaseRSWCls.hpp"

#include "host/types/Report.hpp"
#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <numbers>

namespace {

struct XY {
    double x, y;
};

void ExpectSide(const VF_List<VF_Coord3DLong>& side, const std::vector<XY>& expected, const char* what)
{
    ASSERT_EQ(side.GetCount(), static_cast<long>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const VF_Coord3DLong& n = side[static_cast<long>(i)];
        EXPECT_NEAR(n.c.x, expected[i].x, 1e-9) << what << " node " << i;
        EXPECT_NEAR(n.c.y, expected[i].y, 1e-9) << what << " node " << i;
    }
}

// Every node of a side lies on the terrain plane.
void ExpectOnPlane(const VF_List<VF_Coord3DLong>& side, double (*plane)(double, double), const char* what)
{
    for (long i = 0; i < side.GetCount(); ++i)
        EXPECT_NEAR(side[i].c.z, plane(side[i].c.x, side[i].c.y), 1e-6) << what << " node " << i;
}

API_Neig OnHatch(const API_Guid& hatch, int edge, int partType = 0)
{
    API_Neig n{};
    n.neigID = API_NeigID(18);
    n.guid = hatch;
    n.inIndex = edge;
    n.elemPartType = partType;
    return n;
}

}  // namespace

class BaseRSWClsTest : public SiteFixture {};

// An axis with a right-angle corner becomes a band of 2 m each side: the
// joined outline, the temporary hatch read back, the two sides split at the
// joining edges and their heights on the terrain.
TEST_F(BaseRSWClsTest, ABandFromAnAxisHasItsSidesOnTheTerrain)
{
    API_Element mesh = Terrain();
    BaseRSWCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    b.input.guid = Polygon(API_ElemType_PolyLine, {{{5, 10}, {30, 10}, {30, 25}}});
    ASSERT_TRUE(b.PolyToData());
    double d = 2.0;
    b.Parallel(false, d, b.leftEdges, true);
    b.Parallel(true, d, b.rightEdges, true);
    ASSERT_TRUE(b.UnifyParallels());
    EXPECT_EQ(b.primPolys.GetCount(), 6);
    EXPECT_EQ(b.extreme2, 3);
    EXPECT_EQ(b.extreme1, 6);
    const std::size_t before = host.ElementCount();
    bool ok = false;
    InStep([&] { ok = b.CreateHatch(0) && b.Causeway() && b.HeightsNew(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(host.ElementCount(), before) << "the temporary hatch is gone";
    ExpectSide(b.leftPts, {{5, 12}, {28, 12}, {28, 25}}, "left");
    ExpectSide(b.rightPts, {{32, 25}, {32, 8}, {5, 8}}, "right");
    ExpectOnPlane(b.leftPts, Plane, "left");
    ExpectOnPlane(b.rightPts, Plane, "right");
}

// Two offsets of one straight axis: four edges, the joints numbered 2 and 4.
// Offsets that cross each other make no band; neither does an empty side.
TEST_F(BaseRSWClsTest, UnifyParallelsNumbersTheJointsAndRefusesCrossings)
{
    BaseRSWCls b;
    PrimPoly left{{0, 1}, {10, 1}, 1, {}, {}, 0};
    PrimPoly right{{10, -1}, {0, -1}, 1, {}, {}, 0};
    b.leftEdges.AddData(left, -1);
    b.rightEdges.AddData(right, -1);
    ASSERT_TRUE(b.UnifyParallels());
    EXPECT_EQ(b.primPolys.GetCount(), 4);
    EXPECT_EQ(b.extreme2, 2);
    EXPECT_EQ(b.extreme1, 4);

    b.rightEdges[0] = PrimPoly{{0, -1}, {10, -1}, 1, {}, {}, 0};  // runs the wrong way: the ring crosses itself
    EXPECT_FALSE(b.UnifyParallels());

    BaseRSWCls empty;
    empty.leftEdges.AddData(left, -1);
    EXPECT_FALSE(empty.UnifyParallels());
    EXPECT_EQ(empty.primPolys.GetCount(), 0);
    EXPECT_FALSE(empty.Causeway()) << "no edges to split";
}

// The end edges of a hatch with an arc, picked by the scripted user: a pick
// beside the edges, the arc, a point on no edge, the same edge twice and both
// neighbours of the first edge are each refused with their alert and asked
// again; then the sides run between the two edges, the arc's middle included.
TEST_F(BaseRSWClsTest, EndEdgesPickedOnAHatchEachRefusalShowsItsAlert)
{
    API_Element mesh = Terrain();
    BaseRSWCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    // Edges: 1 (5,5)-(25,5), 2 up to (25,15), 3 an arc to (15,20), 4 to (5,15), 5 back down.
    const double sweep = std::numbers::pi / 3;
    b.input.guid = Polygon(API_ElemType_Hatch, {{{5, 5}, {25, 5}, {25, 15}, {15, 20}, {5, 15}, {5, 5}}}, {{3, sweep}});
    ASSERT_TRUE(b.HatchToData(false, true, false, false, false));
    ASSERT_EQ(b.prims.GetCount(), 5);

    using namespace HostScript;
    const API_Guid hatch = b.input.guid;
    const API_Neig elsewhere{};
    ExpectPointOn(10, 4, OnHatch(hatch, 1, 1));
    ExpectAlert(1, std::nullopt, std::string("The picked part is not an edge."));
    ExpectPointOn(21, 19, OnHatch(hatch, 3));
    ExpectAlert(1, std::nullopt, std::string("The picked edge is an arc."));
    ExpectPointOn(100, 100, elsewhere);
    ExpectAlert(1, std::nullopt, std::string("The position lies on no edge."));
    ExpectPointOn(15, 5, OnHatch(hatch, 1));
    ExpectPointOn(12, 5, OnHatch(hatch, 1));
    ExpectAlert(1, std::nullopt, std::string("The same edge was picked twice."));
    ExpectPointOn(25, 10, OnHatch(hatch, 2));
    ExpectAlert(1, std::nullopt, std::string("The two picked edges are neighbours."));
    ExpectPointOn(5, 10, elsewhere);
    ExpectAlert(1, std::nullopt, std::string("The two picked edges are neighbours."));
    ExpectPointOn(10, 17.5, elsewhere);
    ASSERT_TRUE(b.AskExtremes());
    EXPECT_EQ(b.extreme1, 1);
    EXPECT_EQ(b.extreme2, 4);

    bool ok = false;
    InStep([&] { ok = b.Causeway() && b.HeightsNew(); });
    ASSERT_TRUE(ok);
    ASSERT_EQ(b.leftPts.GetCount(), 4);
    EXPECT_EQ(b.leftPts[2].status, 2) << "the arc's middle";
    ExpectSide(b.leftPts, {{25, 5}, {25, 15}, {b.leftPts[2].c.x, b.leftPts[2].c.y}, {15, 20}}, "first side");
    ExpectSide(b.rightPts, {{5, 15}, {5, 5}}, "second side");
    ExpectOnPlane(b.leftPts, Plane, "first side");
    ExpectOnPlane(b.rightPts, Plane, "second side");
}

// A cancelled pick ends the choice; a terrain that cannot be read leaves the
// sides' heights as they were, after two of the five timing lines.
TEST_F(BaseRSWClsTest, CancelAndAFailedTerrainQueryChangeNothing)
{
    API_Element mesh = Terrain();
    BaseRSWCls b;
    ASSERT_TRUE(b.FillTerrainData(mesh, true));
    b.input.guid = Polygon(API_ElemType_Hatch, {{{5, 5}, {25, 5}, {25, 15}, {5, 15}, {5, 5}}});
    ASSERT_TRUE(b.HatchToData(false, true, false, false, false));
    HostScript::ExpectCancel();
    EXPECT_FALSE(b.AskExtremes());
    HostScript::ExpectPointOn(15, 5, OnHatch(b.input.guid, 1));
    HostScript::ExpectCancel();
    EXPECT_FALSE(b.AskExtremes());

    b.extreme1 = 1;
    b.extreme2 = 3;
    ASSERT_TRUE(b.Causeway());
    ExpectSide(b.leftPts, {{25, 5}, {25, 15}}, "first side");
    ExpectSide(b.rightPts, {{5, 15}, {5, 5}}, "second side");

    HostReport::Clear();
    HostCalls::InjectFailure("ACAPI_Element_Get3DInfo", APIERR_GENERAL, 0, -1);
    bool ok = true;
    InStep([&] { ok = b.HeightsNew(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(b.leftPts[0].c.z, 0.0);
    std::size_t timing = 0;
    for (const auto& line : HostReport::Lines())
        timing += line.text.rfind("--- In HeightsNew", 0) == 0 ? 1 : 0;
    EXPECT_EQ(timing, 2u);
    HostCalls::ClearInjections();
    HostReport::Clear();
    InStep([&] { ok = b.HeightsNew(); });
    EXPECT_TRUE(ok);
    timing = 0;
    for (const auto& line : HostReport::Lines())
        timing += line.text.rfind("--- In HeightsNew", 0) == 0 ? 1 : 0;
    EXPECT_EQ(timing, 5u);
    ExpectOnPlane(b.leftPts, Plane, "first side");
}
