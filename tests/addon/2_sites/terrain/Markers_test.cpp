// Gradient arrows and level and point markers placed through their commands
// on a terrain built from survey points on the plane z = 100 + 0.1 x + 0.05 y
// over (0, 0) - (40, 30): every height the terrain gives is the plane's, so
// the slopes and levels have closed forms.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "addon/2_sites/terrain/Gradient.hpp"
#include "addon/2_sites/terrain/MarkDlg.hpp"
#include "addon/2_sites/terrain/Marker.hpp"
#include "addon/2_sites/terrain/MarkerLP.hpp"
#include "framework/core/VF_General.hpp"
#include "addon/2_sites/terrain/PlacedPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/library/Library.hpp"

#include <cmath>

namespace {

using HostScript::Act::Choose;
using HostScript::Act::ChoosePopup;
using HostScript::Act::Click;
using HostScript::Act::TypeReal;

// Drives the gradient and marker commands through a scripted host and checks the parameters of the
// placed objects against heights worked out by hand. A test first queues the answers to the
// dialog, the picks and the alerts, then runs the command, ends the host's action and reads the
// objects back. The flat fixture takes its heights from this linear function, so the result does
// not depend on how the terrain is cut into triangles. The second fixture uses a cone, where
// heights between samples are held to bounds instead.
double Plane(double x, double y) { return 100 + 0.1 * x + 0.05 * y; }

class MarkersTest : public TerrainFixture {
protected:
    void SetUp() override
    {
        TerrainFixture::SetUp();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        // Four corners and the centre, which gets 100 + 2 + 0.75 = 102.75. The corners are also
        // those of the outline drawn next, so the outline's vertices have survey points under
        // them.
        for (auto [x, y] : {std::pair{0.0, 0.0}, {40, 0}, {0, 30}, {40, 30}, {20, 15}})
            Point(x, y, Plane(x, y));
        RectOutline(0, 0, 40, 30);
        BuildTerrain();
        // at(0) throws when no mesh was made, so a failed build stops the setup here and not later
        // in a test.
        terrain = Elements(EntTerrain, API_ElemType_Mesh).at(0);
        gMain.markerData.Default();
        // Set after Default(), so that layer 1 stands whatever the defaults hold.
        gMain.markerData.layer = 1;
        gMain.gradientData.layer = 1;
    }
    static double Num(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        // The value has to be copied out before the memo's handles are disposed of, because the
        // parameter list belongs to them.
        const double v = p.GetRealParam(name);
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    std::vector<API_Element> Arrows() { return Elements(EntGradient, API_ElemType_Object); }
    std::vector<API_Element> Levels() { return Elements(EntLevelMarker, API_ElemType_Object); }
    // Queues the answers in the order the command asks for them: dialog, start, end. The first
    // pick becomes the object's position. Popup entry 1 gives the slope in degrees, entry 2 in
    // percent.
    void PlaceArrow(double x0, double y0, double x1, double y1, short unitEntry = 1)
    {
        HostScript::ExpectDialog(32652, {ChoosePopup(26, unitEntry), Click(1)});
        HostScript::ExpectPoint(x0, y0);
        HostScript::ExpectPoint(x1, y1);
        gMain.Gradient();
        Host().EndAction();
    }
    API_Element terrain;
};

// The first arrow rises 1 over 10, so it carries atan(0.1), about 5.71 degrees; 57.29... is 180 /
// pi. The second falls from y = 20 to y = 10, that is 0.5 over 10, hence -5 percent with the sign
// showing downhill.
TEST_F(MarkersTest, ArrowsCarryTheAtanOfTheExactGradientInDegreesOrPercent)
{
    PlaceArrow(5, 5, 15, 5);
    PlaceArrow(30, 20, 30, 10, 2);  // downhill in y, in percent
    const std::vector<API_Element> a = Arrows();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(Num(a[0].header.guid, "zr_slope"), std::atan(0.1) * 57.29577951308232, 1e-9);
    // The direction is the plain difference of the picks, 15 - 5, not a unit vector.
    EXPECT_EQ(Num(a[0].header.guid, "zr_direction_X"), 10.0);
    EXPECT_NEAR(Num(a[1].header.guid, "zr_slope"), -5.0, 1e-9);
    // The numeric parameter stays 0; the link to the terrain is the GUID text in the arrow's user
    // data, checked below.
    EXPECT_EQ(Num(a[1].header.guid, "IDterrain"), 0.0);
    UserData ud;
    ASSERT_TRUE(ud.IsEntity(EntGradient, a[0].header, false));
    EXPECT_EQ(VF_General::StringToGuid(ud.attachTerrainID), terrain.header.guid);
}

// With no distance in plan there is no run to divide the rise by. The command must report this
// with an alert and an error code instead of placing an arrow.
TEST_F(MarkersTest, TwoPicksAtOnePlanPositionAreRefusedAndNothingIsPlaced)
{
    HostScript::ExpectDialog(32652, {Click(1)});
    HostScript::ExpectPoint(5, 5);
    HostScript::ExpectPoint(5, 5);
    HostScript::ExpectAlert(1);
    gMain.Gradient();
    Host().EndAction();
    EXPECT_TRUE(Arrows().empty());
    EXPECT_EQ(gCodeErr, kErrNoSlope);
    // The same rule one level down: the points differ in height only. The odd start value 7 shows
    // that a refused call leaves its output alone.
    API_Coord3D a{1, 1, 3}, b{1, 1, 4};
    double slope = 7;
    EXPECT_FALSE(PlacedPart::Slope(a, b, 0, slope));
    EXPECT_EQ(slope, 7);
}

// The drag takes the arrow from (5, 5) - (5, 15) to (15, 7) - (15, 17), still inside the terrain.
// A plane has the same slope there, so 0.05 shows that the arrow kept its direction along y; along
// x it would be 0.1.
TEST_F(MarkersTest, AMovedArrowIsReslopedOnItsOwnTerrainAlongItsOwnDirection)
{
    PlaceArrow(5, 5, 5, 15);  // along y: 0.05
    Host().UserSelect({Arrows().at(0).header.guid});
    ASSERT_EQ(Host().UserDragSelection(10, 2), NoError);
    // No command is called between the drag and the checks, so the arrow must have been dealt with
    // by the time this returns.
    Host().EndAction();
    const API_Element a = Arrows().at(0);
    EXPECT_EQ(a.object.pos.x, 15);
    EXPECT_NEAR(Num(a.header.guid, "zr_slope"), std::atan(0.05) * 57.29577951308232, 1e-9);
    EXPECT_EQ(Num(a.header.guid, "zr_direction_Y"), 10.0);
}

TEST_F(MarkersTest, AStoredDirectionOfNoLengthIsRefusedWithoutWritingNaN)
{
    PlaceArrow(5, 5, 15, 5);
    API_Element a = Arrows().at(0);
    const double before = Num(a.header.guid, "zr_slope");
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(a.header.guid, &memo, APIMemoMask_AddPars), NoError);
    // The arrow runs along x, so its y part is already 0. Clearing x leaves the direction (0, 0),
    // for which rise over run would be 0 / 0.
    VF_Params(memo.params).SetRealParam("zr_direction_X", 0.0);
    ACAPI_CallUndoableCommand("zero", [&] {
        GS::Array<API_Guid> one;
        one.Push(a.header.guid);
        // The mask is all zero: no field of the element itself changes, and the new value travels
        // in the memo.
        API_Element none{};
        return ACAPI_Element_ChangeParameters(one, &a, &memo, &none);
    });
    ACAPI_DisposeElemMemoHdls(&memo);
    Host().EndAction();
    VF_List<API_Element> list;
    list.AddData(a, -1);
    GradientCls g;
    ASSERT_TRUE(g.EditGetSettings(list));
    // No dialog has changed a setting here, so the update is asked for explicitly before the edit
    // runs.
    g.ForceUpdate();
    bool ok = true;
    ACAPI_CallUndoableCommand("edit", [&] {
        // The lambda returns NoError whatever happens, so the edit's own result comes out through
        // ok. It starts as true, so a command that did not run would fail the check below.
        ok = g.EditUpdSettings(list, terrain);
        return NoError;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(g.lastError, kErrNoSlope);
    // This also rules out a NaN, which would compare unequal to the old slope.
    EXPECT_EQ(Num(a.header.guid, "zr_slope"), before);
}

// An edit started from the 3D window that cannot reach the floor plan fails
// as the markers' edit does, and leaves the arrow as it was.
TEST_F(MarkersTest, AnArrowEditThatCannotReachTheFloorPlanFails)
{
    PlaceArrow(5, 5, 15, 5);
    const API_Element a = Arrows().at(0);
    const double before = Num(a.header.guid, "zr_slope");
    VF_List<API_Element> list;
    list.AddData(a, -1);
    Host().SetWindow(API_WindowType_3D);
    // Injected after the arrow is placed, so that the edit meets the failure and the placement
    // does not. It is cleared again before the action ends and the slope is read back.
    HostCalls::InjectFailure("ACAPI_Database 'CDAT'", APIERR_GENERAL);
    EXPECT_EQ(GradientCls().Edit(list, terrain), static_cast<CodeErrs>(42));
    HostCalls::ClearInjections();
    Host().EndAction();
    EXPECT_EQ(Num(a.header.guid, "zr_slope"), before);
}

// Four answers to the pick give two markers: (12.5, 7.25) at 101.6125 and (0, 15) at 100.75. The
// pick outside costs an alert but does not end the command; the cancel does.
TEST_F(MarkersTest, SingleLevelMarkersCarryTheExactHeightAndOutsidePicksAreAskedAgain)
{
    // The selected terrain is what makes the command place level markers. With nothing selected it
    // places the point markers of the survey points, as a later test does.
    Host().Select({terrain.header.guid});
    HostScript::ExpectDialog(32551, {Click(1)});
    HostScript::ExpectPoint(12.5, 7.25);
    HostScript::ExpectPoint(50, 5);  // beyond the terrain: alert 47, asked again
    HostScript::ExpectAlert(1);
    HostScript::ExpectPoint(0, 15);  // on an edge of the outline
    HostScript::ExpectCancel();
    gMain.Markers();
    Host().EndAction();
    const std::vector<API_Element> m = Levels();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(Num(m[0].header.guid, "livello_singolo"), Plane(12.5, 7.25), 1e-9);
    EXPECT_NEAR(Num(m[1].header.guid, "livello_singolo"), Plane(0, 15), 1e-9);
    EXPECT_EQ(Num(m[0].header.guid, "matrice"), 0.0);
}

// Steps of 10 through the pick (5, 5) are carried one node beyond the outline, giving x = -5 ...
// 45 and y = -5 ... 35. Of the 30 nodes the 12 with x = 5 ... 35 and y = 5 ... 25 lie inside and
// have a height.
TEST_F(MarkersTest, ANetLiesOnTheGridInsideTheOutlineAndHasNoValueOutside)
{
    gMain.markerData.net = 1;
    gMain.markerData.stepX = 10;
    gMain.markerData.stepY = 10;
    Host().Select({terrain.header.guid});
    HostScript::ExpectDialog(32551, {Click(1)});
    HostScript::ExpectPoint(5, 5);
    HostScript::ExpectAlert(1);  // place the net
    gMain.Markers();
    Host().EndAction();
    const API_Element m = Levels().at(0);
    // The net's object sits at its lowest corner node, not at the picked point.
    EXPECT_EQ(m.object.pos.x, -5);
    EXPECT_EQ(m.object.pos.y, -5);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(m.header.guid, &memo, APIMemoMask_AddPars), NoError);
    MarkerLP lp(memo.params);
    VF_List<double> levels;
    long rows = 0, cols = 0;
    ASSERT_TRUE(lp.livello(levels, rows, cols, 0));
    // The levels are read after this, so the list must hold its own values and not point into the
    // memo.
    ACAPI_DisposeElemMemoHdls(&memo);
    ASSERT_EQ(rows, 5);  // y -5 .. 35
    ASSERT_EQ(cols, 6);  // x -5 .. 45
    // The question put before placing names the number of nodes, 5 x 6.
    EXPECT_NE(HostScript::Alerts().back().large.find("30"), std::string::npos);
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < cols; ++c) {
            const double x = -5 + 10 * c, y = -5 + 10 * r;
            const bool inside = x >= 0 && x <= 40 && y >= 0 && y <= 30;
            // Levels are stored row by row, with x running fastest: r = 1, c = 2 is index 8, the
            // node (15, 5) at 101.75.
            const double v = levels[r * cols + c];
            if (inside)
                EXPECT_NEAR(v, Plane(x, y), 1e-9) << x << " " << y;
            else
                EXPECT_EQ(v, kNoLevel) << x << " " << y;
        }
}

// NetData returns false both when the user says no and when the grid cannot be laid; the declined
// flag tells them apart. Saying no must leave no error behind.
TEST_F(MarkersTest, DecliningTheNetIsNoErrorAndAStepOfNothingLaysNoGrid)
{
    gMain.markerData.net = 1;
    gMain.markerData.stepX = 10;
    gMain.markerData.stepY = 10;
    Host().Select({terrain.header.guid});
    HostScript::ExpectDialog(32551, {Click(1)});
    HostScript::ExpectPoint(5, 5);
    HostScript::ExpectAlert(2);
    gMain.Markers();
    Host().EndAction();
    EXPECT_EQ(gCodeErr, kErrNone);
    EXPECT_TRUE(Levels().empty());

    for (double step : {0.0, -1.0}) {
        MarkerCls m;
        // The terrain's data must be loaded before NetData is asked for the grid.
        ASSERT_TRUE(m.FillTerrainData(terrain, true));
        m.mkData.stepX = step;
        m.mkData.stepY = 10;
        m.pickPoint = {5, 5, 0};
        // Starts as true so that NetData has to clear it: a step of 0 or -1 is a failure, not the
        // user's choice.
        bool declined = true;
        EXPECT_FALSE(m.NetData(&declined));
        EXPECT_FALSE(declined);
    }
}

// A deletion is not an error: Update returns kErrNone in both cases and reports it through the
// flag, which starts as true to show that a marker left in place clears it.
TEST_F(MarkersTest, UpdateReportsAMarkerItDeletesBecauseItLeftTheTerrain)
{
    Host().Select({terrain.header.guid});
    HostScript::ExpectDialog(32551, {Click(1)});
    HostScript::ExpectPoint(10, 10);
    HostScript::ExpectCancel();
    gMain.Markers();
    Host().EndAction();
    API_Element marker = Levels().at(0);
    MarkerCls m;
    bool deleted = true;
    EXPECT_EQ(m.Update(terrain, marker, &deleted), kErrNone);
    EXPECT_FALSE(deleted);
    Host().EndAction();
    // The marker moved beyond the terrain.
    Host().UserSelect({marker.header.guid});
    // Takes the marker from x = 10 to x = 110, while the terrain ends at 40.
    ASSERT_EQ(Host().UserDragSelection(100, 0), NoError);
    Host().EndAction();
    // Read again because the struct still holds the position from before the drag. The marker is
    // still there at this point; the Update below is what removes it.
    marker = Levels().at(0);
    EXPECT_EQ(m.Update(terrain, marker, &deleted), kErrNone);
    Host().EndAction();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(Levels().empty());
}

TEST_F(MarkersTest, PointMarkersReplaceTheStorysMarkerWithCodesOfFiveDigits)
{
    // The second run must replace the first run's object, so one remains and not two.
    for (int run = 0; run < 2; ++run) {
        Host().UserDeselectAll();
        HostScript::ExpectDialog(32551, {Click(1)});
        gMain.Markers();
        Host().EndAction();
    }
    const std::vector<API_Element> pm = Elements(EntPointMarker, API_ElemType_Object);
    ASSERT_EQ(pm.size(), 1u);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(pm[0].header.guid, &memo, APIMemoMask_AddPars), NoError);
    MarkerPtLP lp(memo.params);
    VF_List<API_Coord3D> pts;
    VF_List<VF_String> codes;
    ASSERT_TRUE(lp.coordinates(pts, 0));
    ASSERT_TRUE(lp.codice(codes, 0));
    ACAPI_DisposeElemMemoHdls(&memo);
    // A single object carries all five survey points, in the order they were made; index 1 is (40,
    // 0) at height 104.
    ASSERT_EQ(pts.GetCount(), 5);
    EXPECT_EQ(pts[1].z, Plane(40, 0));
    // A prefix is set apart by a space, and an empty prefix leaves no space. Numbers are filled
    // with zeros up to five digits, but a longer one such as 123456 is kept whole.
    EXPECT_EQ(MarkerCls::PointCode(VF_String("P", VF_String::EncASCII), 12).ToCStr(VF_String::EncUTF8).Get(),
              std::string("P 00012"));
    EXPECT_EQ(MarkerCls::PointCode(VF_String(), 7).ToCStr(VF_String::EncUTF8).Get(), std::string("00007"));
    EXPECT_EQ(MarkerCls::PointCode(VF_String(), 123456).ToCStr(VF_String::EncUTF8).Get(), std::string("123456"));
}

// ShowEntry packs three flags into one entry number and ShowFlags unpacks it. Entry 7 must give
// flags adding up to 3, as when all three are 1.
TEST(MarkDlgShow, EntriesAndFlags)
{
    EXPECT_EQ(CMarkDlg::ShowEntry(1, 0, 1), 5);
    EXPECT_EQ(CMarkDlg::ShowEntry(0, 0, 0), 2);
    EXPECT_EQ(CMarkDlg::ShowEntry(2, 0, 0), 2);  // 2 counts as not set
    std::int16_t l = 0, c = 0, m = 0;
    CMarkDlg::ShowFlags(7, l, c, m);
    EXPECT_EQ(l + c + m, 3);
}

TEST_F(MarkersTest, ArrowsAlongAPolylineTakeEachEdgesSlopeAndDirection)
{
    auto polyline = [&](std::vector<API_Coord> nodes) {
        API_Element e{};
        e.header.typeID = API_ElemType_PolyLine;
        e.header.layer = 1;
        HostModel::MemoData memo;
        // The host counts polygon coordinates from 1, so entry 0 is a filler and the contour's end
        // in pends equals the number of nodes.
        memo.coords.push_back({0, 0});
        memo.coords.insert(memo.coords.end(), nodes.begin(), nodes.end());
        memo.pends = {0, static_cast<std::int32_t>(nodes.size())};
        e.polyLine.poly = {static_cast<std::int32_t>(nodes.size()), 1, 0, 0};
        API_Element made{};
        made.header.guid = Host().AddElement(e, memo);
        // Reads the element back so that the caller gets it as the host stored it, with its GUID
        // and header.
        EXPECT_EQ(ACAPI_Element_Get(&made), NoError);
        return made;
    };
    // The store's last arrow points elsewhere: nothing of it may survive.
    gMain.gradientData.directionX = -3;
    gMain.gradientData.slope = 77;
    API_Element open = polyline({{5, 5}, {15, 5}, {15, 25}, {40, 30}});
    HostScript::ExpectDialog(32652, {Click(1)});
    HostScript::ExpectPoint(20, 20);
    GradientCls g;
    EXPECT_EQ(g.CreateFromPolyline(open, terrain), kErrNone);
    Host().EndAction();
    const std::vector<API_Element> a = Arrows();
    ASSERT_EQ(a.size(), 3u);
    const double deg = 57.29577951308232;
    // Start x, start y, then the edge's run in x and y. Four nodes give three edges, and each
    // arrow starts at the first node of its edge.
    const double want[3][4] = {{5, 5, 10, 0}, {15, 5, 0, 20}, {15, 25, 25, 5}};
    for (int i = 0; i < 3; ++i) {
        const double dx = want[i][2], dy = want[i][3];
        EXPECT_EQ(a[i].object.pos.x, want[i][0]);
        EXPECT_EQ(a[i].object.pos.y, want[i][1]);
        EXPECT_EQ(Num(a[i].header.guid, "zr_direction_X"), dx);
        EXPECT_EQ(Num(a[i].header.guid, "zr_direction_Y"), dy);
        // The plane's rise along the edge over its run; the last edge ends on
        // the terrain's corner.
        const double rise = (0.1 * dx + 0.05 * dy) / std::hypot(dx, dy);
        // For the last edge the rise is 2.5 + 0.25 = 2.75 over a length of about 25.5, which makes
        // about 6.16 degrees.
        EXPECT_NEAR(Num(a[i].header.guid, "zr_slope"), std::atan(rise) * deg, 1e-9) << i;
    }

    // The last node repeats the first, which makes the polyline closed. It is refused with no
    // dialog or pick queued, so the check has to come before any question.
    API_Element closed = polyline({{5, 5}, {15, 5}, {15, 15}, {5, 5}});
    GradientCls c;
    EXPECT_EQ(c.CreateFromPolyline(closed, terrain), static_cast<CodeErrs>(45));
    // A node beyond the terrain: no arrow at all.
    API_Element beyond = polyline({{5, 5}, {15, 5}, {55, 5}});
    HostScript::ExpectDialog(32652, {Click(1)});
    HostScript::ExpectPoint(20, 20);
    GradientCls b;
    EXPECT_EQ(b.CreateFromPolyline(beyond, terrain), kErrOperation);
    Host().EndAction();
    // Still the three arrows of the open polyline. The first edge of the last one lies wholly
    // inside the terrain, yet it must not leave an arrow behind when a later node fails.
    EXPECT_EQ(Arrows().size(), 3u);
}

// A cone z = 110 - 0.5 r about (20, 15), sampled at its apex and on rings of
// 32 points: the terrain's faces are the cone's chords, so a level lies at
// most the chord's sag below the cone, and exactly on it at a sample.
class ConeMarkersTest : public TerrainFixture {
protected:
    static double Cone(double x, double y) { return 110 - 0.5 * std::hypot(x - 20, y - 15); }
    void SetUp() override
    {
        TerrainFixture::SetUp();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        Point(20, 15, Cone(20, 15));
        // The rings share the same 32 angles, 11.25 degrees apart, so samples line up on rays from
        // the apex. The outer ring just touches the outline at y = 0 and y = 30.
        for (double r : {5.0, 10.0, 15.0})
            for (int k = 0; k < 32; ++k) {
                const double t = 2 * M_PI * k / 32;
                const double x = 20 + r * std::cos(t), y = 15 + r * std::sin(t);
                Point(x, y, Cone(x, y));
            }
        // The outline's corners need survey points too. They lie on the same cone, so the faces
        // outside the rings also join points of it.
        for (auto [x, y] : {std::pair{2.0, 0.0}, {38, 0}, {38, 30}, {2, 30}})
            Point(x, y, Cone(x, y));
        RectOutline(2, 0, 38, 30);
        BuildTerrain();
        terrain = Elements(EntTerrain, API_ElemType_Mesh).at(0);
        gMain.markerData.Default();
        gMain.markerData.layer = 1;
        gMain.gradientData.layer = 1;
    }
    API_Element terrain;
};

// The first two picks are samples, the apex at 110 and a ring point at 105, and must match
// exactly. The others fall inside faces. The cone curves downwards, so a flat face between its
// samples cannot rise above it, which gives the upper bound; the sag gives the lower one.
TEST_F(ConeMarkersTest, LevelsLieOnTheChordsAndArrowsTakeTheExactRadialSlope)
{
    struct Pick {
        double x, y;
        bool sample;
    };
    const Pick picks[] = {{20, 15, true}, {30, 15, true}, {23.1, 17.4, false}, {14.2, 9.7, false}, {26, 24, false}};
    Host().Select({terrain.header.guid});
    HostScript::ExpectDialog(32551, {Click(1)});
    for (const Pick& p : picks)
        HostScript::ExpectPoint(p.x, p.y);
    HostScript::ExpectCancel();
    gMain.Markers();
    Host().EndAction();
    const std::vector<API_Element> m = Elements(EntLevelMarker, API_ElemType_Object);
    ASSERT_EQ(m.size(), std::size(picks));
    // The sag of a chord of the outer ring, the largest of any face here.
    const double sag = 0.5 * 15 * (1 - std::cos(2 * M_PI / 32));
    // Pairs markers with picks by index, which relies on the elements being listed in the order
    // they were placed.
    for (std::size_t i = 0; i < m.size(); ++i) {
        API_ElementMemo memo{};
        ASSERT_EQ(ACAPI_Element_GetMemo(m[i].header.guid, &memo, APIMemoMask_AddPars), NoError);
        const double level = VF_Params(memo.params).GetRealParam("livello_singolo");
        ACAPI_DisposeElemMemoHdls(&memo);
        const double exact = Cone(picks[i].x, picks[i].y);
        if (picks[i].sample) {
            EXPECT_NEAR(level, exact, 1e-9) << i;
        } else {
            EXPECT_LE(level, exact + 1e-9) << i;
            EXPECT_GE(level, exact - sag) << i;
        }
    }
    // Between two samples on one ray the terrain is the cone itself.
    HostScript::ExpectDialog(32652, {ChoosePopup(26, 1), Click(1)});
    // Both ends are samples on the ray at angle 0, at heights 107.5 and 105. The fall of 2.5 over
    // 5 gives -0.5, about -26.57 degrees.
    HostScript::ExpectPoint(25, 15);
    HostScript::ExpectPoint(30, 15);
    gMain.Gradient();
    Host().EndAction();
    const API_Element arrow = Elements(EntGradient, API_ElemType_Object).at(0);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(arrow.header.guid, &memo, APIMemoMask_AddPars), NoError);
    EXPECT_NEAR(VF_Params(memo.params).GetRealParam("zr_slope"), std::atan(-0.5) * 57.29577951308232, 1e-9);
    ACAPI_DisposeElemMemoHdls(&memo);
}

}  // namespace
