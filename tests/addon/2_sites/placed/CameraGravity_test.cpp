// Camera paths and gravity placement on analytic terrains: cameras equally
// spaced along the path at the terrain's height plus the camera height, the
// refusals that keep the spacing sound, the display option put back; objects
// set onto a plane and a cone exactly, re-levelled as they were created.
#include "tests/addon/2_sites/placed/PlacedFixture.hpp"

#include "addon/2_sites/placed/Camera.hpp"
#include "addon/2_sites/placed/CameraDlg.hpp"
#include "addon/2_sites/placed/Gravity.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Selectors.hpp"

#include <cmath>

namespace {

using HostScript::Act::Click;
using HostScript::Act::TypeReal;

std::uint8_t CameraDisplay()
{
    API_DisplayOptions o{};
    EXPECT_EQ(ACAPI_Environment('GDOP', &o), NoError);
    return o.cameraDisplay;
}

class CameraTest : public PlacedFixture {
protected:
    std::vector<API_Element> Cameras() { return OfType(API_ElemType_Camera); }
    // The cameras of the newest camera set.
    std::vector<API_Element> LastPath()
    {
        std::vector<API_Element> out;
        const std::vector<API_Element> sets = OfType(API_ElemType_CamSet);
        if (sets.empty())
            return out;
        for (const API_Element& c : Cameras())
            if (c.camera.camSetGuid == sets.back().header.guid)
                out.push_back(c);
        return out;
    }
    void Pick(const API_Guid& g)
    {
        ACAPI_Element_DeselectAll();
        Host().Select({g});
    }
    // The camera command on one selected polyline with the spacing typed.
    void Run(const std::vector<API_Coord>& path, double spacing)
    {
        Pick(Polyline(path));
        HostScript::ExpectDialog(32558, {TypeReal(8, spacing), Click(1)});
        gMain.Cameras();
        Host().EndAction();
    }
};

TEST_F(CameraTest, CamerasStandEquallySpacedAlongThePathAtTheTerrainsHeight)
{
    struct Row {
        std::vector<API_Coord> path;
        double spacing;
        std::vector<API_Coord> expected;  // camera positions (the last camera looks at the path's end)
    } rows[] = {
        {{{5, 5}, {15, 5}}, 3, {{5, 5}, {5 + 10.0 / 3, 5}, {5 + 20.0 / 3, 5}}},
        {{{5, 5}, {15, 5}}, 10, {{5, 5}}},
        // A bend: spacing measured along the path; the bend itself is no camera.
        // 14 m at 5 m: two intervals of 7 m, the second camera 1 m past the bend.
        {{{5, 5}, {11, 5}, {11, 13}}, 5, {{5, 5}, {11, 6}}},
    };
    PlaneTerrain();
    std::size_t sets = 0;
    for (const Row& r : rows) {
        const std::uint8_t before = CameraDisplay();
        Run(r.path, r.spacing);
        const std::vector<API_Element> cams = LastPath();
        ASSERT_EQ(cams.size(), r.expected.size());
        ASSERT_EQ(OfType(API_ElemType_CamSet).size(), ++sets);
        double length = 0;
        for (std::size_t i = 0; i + 1 < r.path.size(); ++i)
            length += std::hypot(r.path[i + 1].x - r.path[i].x, r.path[i + 1].y - r.path[i].y);
        const double n = std::floor(length / r.spacing);
        for (std::size_t i = 0; i < cams.size(); ++i) {
            const API_CameraType& c = cams[i].camera;
            EXPECT_NEAR(c.pos.x, r.expected[i].x, 1e-9);
            EXPECT_NEAR(c.pos.y, r.expected[i].y, 1e-9);
            // On a plane the probe is exact; the host's camera height is 1.6.
            EXPECT_NEAR(c.cameraZ, Plane(c.pos.x, c.pos.y) + 1.6, 1e-9);
            EXPECT_NEAR(c.targetZ, Plane(c.target.x, c.target.y) + 1.6, 1e-9);
            EXPECT_NEAR(c.distance, length / n, 1e-12);
            EXPECT_EQ(c.prevCam, i == 0 ? APINULLGuid : cams[i - 1].header.guid);
            EXPECT_EQ(c.camSetGuid, OfType(API_ElemType_CamSet).back().header.guid);
        }
        EXPECT_NEAR(cams.back().camera.target.x, r.path.back().x, 1e-9);
        EXPECT_NEAR(cams.back().camera.target.y, r.path.back().y, 1e-9);
        EXPECT_EQ(CameraDisplay(), before) << "the display option is the user's again";
        EXPECT_NEAR(gMain.GetDbl(EntGlobal, 9), r.spacing, 1e-12);
        EXPECT_TRUE(HostScript::Alerts().empty());
    }
}

TEST_F(CameraTest, IntervalCountsThatWouldWrapOrNeverEndAreRefused)
{
    CameraCls c;
    struct Row {
        double length, spacing;
        bool ok;
        long n;
    } rows[] = {{10, 3, true, 3},           {10, 10, true, 1},        {32767, 1, true, 32767},
                {32768, 1, false, 0},        {1e9, 0.01, false, 0},    {10, 0, false, 0},
                {10, -3, false, 0},          {0, 1, false, 0},         {10, 11, false, 0},
                {10, std::nan(""), false, 0}};
    for (const Row& r : rows) {
        c.pathLength = r.length;
        c.spacing = r.spacing;
        c.intervals = -1;
        EXPECT_EQ(c.Distance(), r.ok) << r.length << " / " << r.spacing;
        if (r.ok) {
            EXPECT_EQ(c.intervals, r.n);
            EXPECT_DOUBLE_EQ(c.spacing, r.length / static_cast<double>(r.n));
        } else {
            EXPECT_EQ(c.intervals, -1);
        }
    }
    // The dialog's lower bound keeps every count it accepts in range.
    EXPECT_DOUBLE_EQ(CCameraDlg::MinSpacing(10), 0.01);
    EXPECT_DOUBLE_EQ(CCameraDlg::MinSpacing(1e6), 1e6 / 32767);
    EXPECT_DOUBLE_EQ(CCameraDlg::MinSpacing(0.005), 0.005);
}

TEST_F(CameraTest, ThePathsFaultsAndAFailedProbeAreReportedAndLeaveNothing)
{
    PlaneTerrain();
    struct Row {
        const char* what;
        std::vector<API_Coord> path;
        std::vector<std::pair<int, double>> arcs;
        const char* alert;  // null: the dialog opens and the spacing is typed
    } rows[] = {
        {"closed", {{5, 5}, {15, 5}, {15, 15}, {5, 5}}, {}, "closed"},
        {"zero length", {{5, 5}, {5, 5}}, {}, "An element or record could not be created, changed or read."},
        {"a height probe fails", {{5, 5}, {25, 5}}, {}, nullptr},
    };
    for (const Row& r : rows) {
        const std::uint8_t before = CameraDisplay();
        const API_Guid pl = Polyline(r.path);
        Pick(pl);
        if (r.alert == nullptr) {
            HostScript::ExpectDialog(32558, {TypeReal(8, 5), Click(1)});
            // The third probe can read neither the terrain's surface nor
            // the terrain cut under it.
            SimHost::InjectCallFailure("ACAPI_Element_Get3DInfo", APIERR_GENERAL, 2, 2);
        }
        HostScript::ExpectAlert(1);
        gMain.Cameras();
        Host().EndAction();
        EXPECT_TRUE(Cameras().empty()) << r.what;
        EXPECT_TRUE(OfType(API_ElemType_CamSet).empty()) << r.what;
        EXPECT_EQ(CameraDisplay(), before) << r.what;
        ASSERT_FALSE(HostScript::Alerts().empty()) << r.what;
        SimHost::ClearCallFailures();
        GS::Array<API_Guid> g;
        g.Push(pl);
        InStep([&] { ACAPI_Element_Delete(g); });
        Host().EndAction();
    }
}

TEST_F(CameraTest, TheExtraButtonTakesTheDialogsSpacingAndCancelKeepsTheStoredOne)
{
    PlaneTerrain();
    gMain.SetDbl(EntGlobal, 9, 2.0);
    const API_Guid pl = Polyline({{5, 5}, {11.5, 5}});
    Pick(pl);
    HostScript::ExpectDialog(32558, {Click(2)});
    gMain.Cameras();
    Host().EndAction();
    EXPECT_TRUE(Cameras().empty());
    EXPECT_EQ(gMain.GetDbl(EntGlobal, 9), 2.0);
    // A stored spacing longer than the path opens at the path's length.
    gMain.SetDbl(EntGlobal, 9, 10.0);
    Pick(pl);
    HostScript::ExpectDialog(32558, {HostScript::Act::Run([](short id) {
                                         EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 8), 6.5);
                                     }),
                                     TypeReal(8, 2.0), Click(9)});
    gMain.Cameras();
    Host().EndAction();
    EXPECT_EQ(Cameras().size(), 3u);
    EXPECT_EQ(gMain.GetDbl(EntGlobal, 9), 2.0);
}

TEST_F(CameraTest, TwoTerrainsOrNoPolylineGiveTheAlertOnly)
{
    PlaneTerrain();
    HostScript::ExpectAlert(1);
    gMain.Cameras();
    PlaneTerrain();
    Host().Select({Polyline({{5, 5}, {15, 5}})});
    HostScript::ExpectAlert(1);
    gMain.Cameras();
    Host().EndAction();
    EXPECT_EQ(HostScript::Alerts().size(), 2u);
    EXPECT_TRUE(Cameras().empty());
}

class GravityTest : public PlacedFixture {
protected:
    // Objects placed by clicks on a terrain on the story at 3.0, then knocked
    // off their height and re-levelled: both times at the terrain's height.
    void PlaceAndRelevel(bool cone, const std::vector<API_Coord>& points)
    {
        Host().AddStory(1, 3.0, "Site");
        const API_Element terrain = cone ? ConeTerrain() : PlaneTerrain(1);
        SimHost::Project().Find(terrain.header.guid)->elem.header.floorInd = 1;
        Model3D::ClearCache();
        auto height = [&](double x, double y) { return (cone ? Cone(x, y) : Plane(x, y)) + 3.0; };
        HostScript::ExpectObjectSettings(PartIndex("ZR_WALL"));
        for (const API_Coord& p : points)
            HostScript::ExpectPoint(p.x, p.y);
        HostScript::ExpectCancel();
        gMain.Gravity();
        Host().EndAction();
        std::vector<API_Element> objs = OfType(API_ElemType_Object);
        ASSERT_EQ(objs.size(), points.size());
        for (std::size_t i = 0; i < objs.size(); ++i) {
            EXPECT_EQ(objs[i].header.floorInd, 1);
            // The elevation lies above the story at 3.0: 2.0 where the terrain is at 5.0.
            EXPECT_NEAR(objs[i].object.level + 3.0, height(points[i].x, points[i].y), 1e-9);
            EXPECT_FALSE(SimHost::Project().Find(objs[i].header.guid)->userData.has_value());
        }
        std::vector<API_Guid> guids;
        for (API_Element& e : objs) {
            SimHost::Project().Find(e.header.guid)->elem.object.level += 7;
            guids.push_back(e.header.guid);
        }
        Host().Select(guids);
        gMain.Gravity();
        Host().EndAction();
        objs = OfType(API_ElemType_Object);
        for (std::size_t i = 0; i < objs.size(); ++i)
            EXPECT_NEAR(objs[i].object.level + 3.0, height(points[i].x, points[i].y), 1e-9);
        EXPECT_TRUE(HostScript::Alerts().empty());
    }
};

TEST_F(GravityTest, ObjectsStandOnAPlaneAndReLevellingKeepsThemThere)
{
    // (0, 0) lies at 5.0 on the plane: elevation 2.0 on the story at 3.0.
    PlaceAndRelevel(false, {{0.001, 0.001}, {10, 10}, {25, 4}});
}

TEST_F(GravityTest, ObjectsStandOnAConeAlongItsEdgesAndAtItsApex)
{
    PlaceAndRelevel(true, {{20, 15}, {10, 7.5}, {30, 22.5}, {36, 3}});
}

TEST_F(GravityTest, LampsAreReLevelledAndWhatStandsOutsideKeepsItsElevation)
{
    PlaneTerrain();
    const long part = PartIndex("ZR_WALL");
    const API_Guid inside = Host().AddObject(static_cast<std::int32_t>(part), 12, 6);
    const API_Guid outside = Host().AddObject(static_cast<std::int32_t>(part), 80, 80);
    API_Element lamp = Element(inside);
    lamp.header.typeID = API_ElemType_Lamp;
    lamp.object.pos = {30, 20};
    const API_Guid lampGuid = Host().AddElement(lamp);
    SimHost::Project().Find(outside)->elem.object.level = 1.25;
    Host().Select({inside, outside, lampGuid});
    gMain.Gravity();
    Host().EndAction();
    EXPECT_NEAR(Element(inside).object.level, Plane(12, 6), 1e-9);
    EXPECT_NEAR(Element(lampGuid).object.level, Plane(30, 20), 1e-9);
    EXPECT_EQ(Element(outside).object.level, 1.25);
    EXPECT_TRUE(HostScript::Alerts().empty());
}

// A click beyond the terrain places the object as a placement without a
// terrain does, at the object's own level on the current story, and one
// report line says where; the one on the terrain stands on it, unreported.
TEST_F(GravityTest, AnObjectPlacedBeyondTheTerrainKeepsItsLevelAndIsReported)
{
    PlaneTerrain();
    HostScript::ExpectObjectSettings(PartIndex("ZR_WALL"));
    HostScript::ExpectPoint(10, 10);
    HostScript::ExpectPoint(50, 50);
    HostScript::ExpectCancel();
    gMain.Gravity();
    Host().EndAction();
    const std::vector<API_Element> objs = OfType(API_ElemType_Object);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_NEAR(objs[0].object.level, Plane(10, 10), 1e-9);
    EXPECT_EQ(objs[1].object.level, 0.0);
    const std::vector<std::string> lines = ReportedAbout("Object:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("outside the terrain at (50.00, 50.00)"), std::string::npos) << lines[0];
    EXPECT_TRUE(HostScript::Alerts().empty());
}

// A terrain whose story cannot be listed: neither a placed nor a re-levelled
// object takes a level from it, and each command says it failed.
TEST_F(GravityTest, AStoryThatCannotBeReadLevelsNothing)
{
    PlaneTerrain();
    const long part = PartIndex("ZR_WALL");
    const API_Guid placed = Host().AddObject(static_cast<std::int32_t>(part), 12, 6);
    SimHost::Project().Find(placed)->elem.object.level = 1.25;
    HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
    Host().Select({placed});
    HostScript::ExpectAlert(1);
    gMain.Gravity();
    Host().EndAction();
    EXPECT_EQ(Element(placed).object.level, 1.25);
    // With nothing selected the placement needs the story before it asks
    // for the object: it fails there.
    Host().Select({});
    HostScript::ExpectAlert(1);
    gMain.Gravity();
    Host().EndAction();
    HostCalls::ClearInjections();
    EXPECT_EQ(OfType(API_ElemType_Object).size(), 1u);
    EXPECT_EQ(HostScript::Alerts().size(), 2u);
}

TEST_F(GravityTest, PlacingWithoutATerrainCancelsCleanlyAtEveryStep)
{
    HostScript::ExpectSettingsCancel();
    gMain.Gravity();
    const long part = PartIndex("ZR_WALL");
    HostScript::ExpectObjectSettings(part);
    HostScript::ExpectPoint(3, 4);
    HostScript::ExpectCancel();
    gMain.Gravity();
    Host().EndAction();
    ASSERT_EQ(OfType(API_ElemType_Object).size(), 1u);
    EXPECT_TRUE(HostScript::Alerts().empty());
}

}  // namespace
