// The terrain analysed through the add-on's own classes: the volumes of the
// works cut into a terrain against their closed forms and read back from the
// contour object, and the failures that must not pass as success.
#include "addon/2_sites/linear/Ditch.hpp"
#include "addon/2_sites/terrain/CLDlg.hpp"
#include "addon/2_sites/terrain/Calculation.hpp"
#include "addon/2_sites/terrain/SlopeDlg.hpp"
#include "addon/2_sites/terrain/SlopeRange.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "tests/addon/2_sites/linear/LinearFixture.hpp"

#include <gtest/gtest.h>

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
