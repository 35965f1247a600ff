// The linear site works besides the road, driven as the user drives them:
// sidewalks, curbs, bridges and ditches made on a terrain whose heights are a
// known plane (so every height is exact), edited through their dialogs, and
// the bodies their stand-ins give measured against closed forms.
#include "tests/addon/2_sites/linear/LinearFixture.hpp"

#include "addon/2_sites/linear/Bridge.hpp"
#include "addon/2_sites/linear/Curb.hpp"
#include "addon/2_sites/linear/Ditch.hpp"
#include "addon/2_sites/linear/DitchDlg.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/Railway.hpp"
#include "addon/2_sites/linear/RailwayLP.hpp"
#include "addon/2_sites/linear/SWDlg.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "host/types/ApiProfileImage.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/model3d/SolidOps.hpp"
#include "standins/RoadStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using HostScript::Act::Click;
using HostScript::Act::Pick;
using HostScript::Act::TypeReal;

constexpr double kExact = 1e-9;

class LinearTest : public LinearFixture {};

// A sidewalk along a straight line, on the side clicked: the drawn line is
// its reference edge, the other edge lies the dialog's width away, and the
// band is level across at the reference edge's heights.
TEST_F(LinearTest, SidewalkLiesOnTheClickedSideLevelAcrossAtTheLinesHeights)
{
    struct Row {
        double clickY, otherY;
        short side;
    };
    API_Element terrain = Terrain();
    for (const Row r : {Row{14, 12.5, 1}, Row{6, 7.5, 0}}) {
        const API_Guid line = Polyline({{10, 10}, {30, 10}});
        SelectOnly({line});
        HostScript::ExpectDialog(32552, {TypeReal(9, 2.5), Click(1)});
        HostScript::ExpectPoint(20, r.clickY);
        gMain.SideWalks();
        Host().EndAction();
        const std::vector<API_Element> parts = Parts("ZR_SIDEWALK");
        ASSERT_EQ(parts.size(), 3u) << r.clickY;
        for (const API_Element& p : parts) {
            EXPECT_EQ(Number(p.header.guid, "latosinistro"), r.side);
            for (const char* edge : {"perimetro_base_SX", "perimetro_base_DX"})
                for (const API_Coord3D& n : PlanNodes(p, edge)) {
                    EXPECT_TRUE(std::fabs(n.y - 10) < kExact || std::fabs(n.y - r.otherY) < kExact) << n.y;
                    EXPECT_NEAR(n.z, Plane(n.x, 10), kExact) << edge << " " << n.x << "," << n.y;
                }
        }
        EXPECT_NEAR(gMain.sideWalkData.width, 2.5, kExact);
        const std::string roles = Text(parts[0].header.guid, "operatore") + Text(parts[1].header.guid, "operatore") +
                                  Text(parts[2].header.guid, "operatore");
        EXPECT_EQ(roles, "cutfillresult");
        EXPECT_TRUE(Linked(terrain.header.guid, parts[0].header.guid));
        EXPECT_TRUE(Linked(terrain.header.guid, parts[1].header.guid));
        GS::Array<API_Guid> all;
        for (const API_Element& p : parts)
            all.Push(p.header.guid);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
}

// Level across pairs nodes by place: a reference of two nodes gives a far
// edge of three its heights where they project.
// The side pick's arrow points from the first node across the first segment
// towards the cursor's side, its tip 1.5 u from the line (u: 0.025 of the
// zoom's width), for the retaining wall's side pick as for the bands'.
TEST_F(LinearTest, TheSideArrowPointsToTheCursorsSide)
{
    SimHost::Project().zoomBox = API_Box{0, 0, 40, 30};  // u = 1
    Linear::ArmSideArrow({0, 0}, {10, 0});
    for (double y : {5.0, -5.0}) {
        API_RubberLineInfo info{};
        info.actCoord = {5, y, 0};
        SimHost::BeginRubberInvocation();
        Linear::SideArrow(&info);
        SimHost::EndRubberInvocation();
        const auto& lines = SimHost::RubberInvocations().back().lines;
        ASSERT_EQ(lines.size(), 4u);
        const double side = y > 0 ? 1.0 : -1.0;
        EXPECT_NEAR(lines[0].x2, 0.0, kExact);
        EXPECT_NEAR(lines[0].y2, 1.1 * side, kExact);
        EXPECT_NEAR(lines[2].x2, 0.0, kExact);
        EXPECT_NEAR(lines[2].y2, 1.5 * side, kExact);
    }
}

TEST_F(LinearTest, LevelAcrossTakesTheHeightWhereEachNodeProjects)
{
    VF_List<VF_Coord3DLong> reference, other;
    reference.AddData(VF_Coord3DLong{{0, 0, 0}, 0}, -1);
    reference.AddData(VF_Coord3DLong{{10, 0, 10}, 0}, -1);
    for (double x : {-2.0, 0.0, 4.0, 10.0, 12.0})
        other.AddData(VF_Coord3DLong{{x, 2, 99}, 0}, -1);
    Linear::LevelAcross(reference, other);
    const double want[] = {0, 0, 4, 10, 10};
    for (long i = 0; i < other.GetCount(); ++i)
        EXPECT_NEAR(other[i].c.z, want[i], kExact) << i;
}

// OK with nothing touched changes nothing, not the plan switch the dialog
// does not show nor the cut material behind the one embankment control; a
// moved embankment control sets both.
TEST_F(LinearTest, SidewalkDialogWritesOnlyWhatTheUserChanged)
{
    SideWalkData record;
    record.Default();
    record.show2D = 0;
    record.fillMat = 7;
    record.cutMat = 9;
    const SideWalkData before = record;
    CSWDlg untouched;
    HostScript::ExpectDialog(32552, {Click(1)});
    ASSERT_TRUE(untouched.ShowDialog(&record, false, false));
    EXPECT_TRUE(record == before);
    EXPECT_FALSE(untouched.changes.Any());
    CSWDlg moved;
    HostScript::ExpectDialog(32552, {Pick(19, 12), Click(1)});
    ASSERT_TRUE(moved.ShowDialog(&record, false, false));
    EXPECT_EQ(record.fillMat, 12);
    EXPECT_EQ(record.cutMat, 12);
    EXPECT_EQ(record.show2D, 0);
    EXPECT_TRUE(moved.changes.flag[3] && moved.changes.flag[4]);
}

// Works drawn partly or wholly past the terrain (0 ... 40 x 0 ... 30): a
// work with nodes on it is made, and one report line says how many of its
// nodes lie outside; one with none on it has no ground to stand on: the
// command fails and makes nothing, and the line says why.
TEST_F(LinearTest, WorksPastTheTerrainAreReportedAndThoseWhollyOffItAreRefused)
{
    API_Element terrain = Terrain();
    struct Row {
        const char* kind;
        const char* part;
        // Makes the work from the line; a command refusing it shows its alert.
        std::function<CodeErrs(API_Element& line, bool refused)> make;
    };
    // A command answers through its alert: one shown is its error, and
    // says why under its text.
    auto command = [](void (Main::*run)(), bool refused) {
        if (refused)
            HostScript::ExpectAlert(1);
        const std::size_t alerts = HostScript::Alerts().size();
        (gMain.*run)();
        if (HostScript::Alerts().size() == alerts)
            return kErrNone;
        EXPECT_NE(HostScript::Alerts().back().small.find("wholly outside the terrain"), std::string::npos)
            << HostScript::Alerts().back().small;
        return kErrOperation;
    };
    const Row rows[] = {
        {"Sidewalk", "ZR_SIDEWALK",
         [&](API_Element& line, bool refused) {
             SelectOnly({line.header.guid});
             HostScript::ExpectDialog(32552, {Click(1)});
             HostScript::ExpectPoint(0, 0);
             return command(&Main::SideWalks, refused);
         }},
        {"Curb", "ZR_CURB",
         [&](API_Element& line, bool refused) {
             SelectOnly({line.header.guid});
             HostScript::ExpectDialog(32651, {Click(1)});
             HostScript::ExpectPoint(0, 0);
             return command(&Main::Curb, refused);
         }},
        {"Ditch", "ZR_DITCH",
         [&](API_Element& line, bool) {
             DitchCls tool;
             tool.data = gMain.ditchData;
             API_Element none{};
             HostScript::ExpectDialog(32650, {Click(1)});
             return tool.CreateFromPolyline(line, terrain, none, false);
         }},
    };
    struct Place {
        std::vector<API_Coord> line;
        bool made;
        const char* report;
    };
    const Place places[] = {{{{30, 10}, {50, 10}}, true, "nodes lie outside the terrain"},
                            {{{60, 10}, {80, 10}}, false, "none of its"}};
    for (const Row& r : rows)
        for (const Place& at : places) {
            SCOPED_TRACE(std::string(r.kind) + (at.made ? " partly" : " wholly") + " outside");
            const std::size_t before = Parts(r.part).size();
            SimHost::ClearReport();
            API_Element line = Get(Polyline(at.line));
            const CodeErrs code = r.make(line, !at.made);
            Host().EndAction();
            SimHost::ClearAnswers();
            EXPECT_EQ(code == kErrNone, at.made);
            EXPECT_EQ(Parts(r.part).size() > before, at.made);
            std::vector<std::string> lines;
            for (const SimHost::ReportLine& l : SimHost::ReportLines())
                if (l.text.rfind(std::string(r.kind) + ":", 0) == 0)
                    lines.push_back(l.text);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(at.report), std::string::npos) << lines[0];
        }
}

// An edit of a sidewalk on the left and one on the right changes the
// thickness of both and keeps each on its own side.
// An edit of several curbs writes what the user changed into each and leaves
// each curb its own element ID, which the user did not touch.
TEST_F(LinearTest, EditingSeveralCurbsKeepsEachCurbsOwnId)
{
    Terrain();
    for (const char* id : {"FIRST", "SECOND"}) {
        CurbData d = gMain.curbData;
        d.id = VF_String(id, VF_String::EncASCII);
        gMain.SetCurbData(d);
        SelectOnly({Polyline({{10, 10}, {20, 10}})});
        HostScript::ExpectDialog(32651, {Click(1)});
        HostScript::ExpectPoint(15, 12);
        gMain.Curb();
        Host().EndAction();
    }
    std::vector<API_Element> curbs = Parts("ZR_CURB");
    ASSERT_EQ(curbs.size(), 2u);
    VF_List<API_Element> parts;
    for (const API_Element& c : curbs)
        parts.AddData(c, -1);
    const double width = Number(curbs[0].header.guid, "xTopGeom");
    HostScript::ExpectDialog(32651, {TypeReal(12, width + 0.1), Click(1)});
    EXPECT_EQ(CurbCls().Edit(parts), kErrNone);
    Host().EndAction();
    std::vector<std::string> ids;
    for (const API_Element& c : Parts("ZR_CURB")) {
        EXPECT_NEAR(Number(c.header.guid, "xTopGeom"), width + 0.1, kExact);
        ids.push_back(VF_Element::GetInfoString(c).ToCStr(VF_String::EncUTF8).Get());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST_F(LinearTest, EditingSeveralSidewalksKeepsEachOnItsSide)
{
    Terrain();
    for (double clickY : {14.0, 6.0}) {
        const API_Guid line = Polyline({{10, 10 + (clickY > 10 ? 0 : 10)}, {30, 10 + (clickY > 10 ? 0 : 10)}});
        SelectOnly({line});
        HostScript::ExpectDialog(32552, {Click(1)});
        HostScript::ExpectPoint(20, clickY + (clickY > 10 ? 0 : 10));
        gMain.SideWalks();
        Host().EndAction();
    }
    std::vector<API_Element> parts = Parts("ZR_SIDEWALK");
    ASSERT_EQ(parts.size(), 6u);
    std::vector<API_Guid> all;
    for (const API_Element& p : parts)
        all.push_back(p.header.guid);
    SelectOnly(all);
    HostScript::ExpectDialog(32552, {TypeReal(11, 0.3), Click(1)});
    gMain.SideWalks();
    Host().EndAction();
    int left = 0;
    for (const API_Element& p : Parts("ZR_SIDEWALK")) {
        EXPECT_NEAR(Number(p.header.guid, "thck"), 0.3, kExact);
        left += Number(p.header.guid, "latosinistro") == 1 ? 1 : 0;
    }
    EXPECT_EQ(left, 3);
}

// A curb on either side: its nodes start at its position, run with the line
// (left) or against it (right), and carry the plane's heights above the
// terrain's level; the terrain operates on it.
TEST_F(LinearTest, CurbFollowsTheLineOnTheClickedSide)
{
    API_Element terrain = Terrain();
    const std::vector<API_Coord> pts = {{10, 10}, {20, 10}, {20, 20}};
    for (bool leftSide : {true, false}) {
        const API_Guid line = Polyline(pts);
        SelectOnly({line});
        HostScript::ExpectDialog(32651, {Click(1)});
        HostScript::ExpectPoint(15, leftSide ? 12 : 8);
        gMain.Curb();
        Host().EndAction();
        std::vector<API_Element> curbs = Parts("ZR_CURB");
        ASSERT_EQ(curbs.size(), leftSide ? 1u : 2u);
        const API_Element& curb = curbs.back();
        const std::vector<API_Coord3D> nodes = PlanNodes(curb, "kv_curb_node");
        ASSERT_EQ(nodes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const API_Coord want = pts[leftSide ? i : 2 - i];
            EXPECT_NEAR(nodes[i].x, want.x, kExact);
            EXPECT_NEAR(nodes[i].y, want.y, kExact);
            EXPECT_NEAR(nodes[i].z, Plane(want.x, want.y) - terrain.mesh.level, kExact);
        }
        EXPECT_TRUE(Linked(curb.header.guid, terrain.header.guid));
    }
}

// A sidewalk or a plateau asked for from a selection while the project holds
// no terrain makes nothing, with no error; the report window says why.
TEST_F(LinearTest, WithoutATerrainTheReportSaysWhyNothingWasMade)
{
    struct Row {
        const char* what;
        API_ElemTypeID type;
        short dialog;
        void (Main::*command)();
        const char* said;
    };
    const Row rows[] = {
        {"sidewalk", API_ElemType_PolyLine, 32552, &Main::SideWalks, "no sidewalk was made from the selection"},
        {"plateau", API_ElemType_Hatch, 32553, &Main::Plateaus, "no plateau was made from the selection"},
    };
    for (const Row& r : rows) {
        SimHost::ClearReport();
        SelectOnly({Host().AddPolygonElement(r.type, {{10, 10}, {20, 10}, {20, 16}, {10, 10}})});
        HostScript::ExpectDialogCancel(r.dialog);
        (gMain.*r.command)();
        Host().EndAction();
        std::string report;
        for (const SimHost::ReportLine& l : SimHost::ReportLines())
            report += l.text + "\n";
        EXPECT_NE(report.find(r.said), std::string::npos) << r.what << ": " << report;
        EXPECT_TRUE(HostScript::Alerts().empty()) << r.what;
    }
    EXPECT_TRUE(Parts("ZR_SIDEWALK").empty());
    EXPECT_TRUE(Parts("ZR_PLATEAU").empty());
}

// An edit whose switch from the 3D window to the floor plan fails is the
// command's failure (42), with no dialog shown and the part unchanged.
TEST_F(LinearTest, AnEditThatCannotReachTheFloorPlanFails)
{
    Terrain();
    SelectOnly({Polyline({{10, 10}, {20, 10}})});
    HostScript::ExpectDialog(32651, {Click(1)});
    HostScript::ExpectPoint(15, 12);
    gMain.Curb();
    Host().EndAction();
    std::vector<API_Element> curbs = Parts("ZR_CURB");
    ASSERT_EQ(curbs.size(), 1u);
    VF_List<API_Element> parts;
    parts.AddData(curbs[0], -1);
    Host().SetWindow(API_WindowType_3D);
    HostCalls::InjectFailure("ACAPI_Database 'CDAT'", APIERR_GENERAL);
    EXPECT_EQ(CurbCls().Edit(parts), static_cast<CodeErrs>(42));
    EXPECT_EQ(Parts("ZR_CURB")[0].object.pos.x, curbs[0].object.pos.x);
}

// Sidewalks along bent axes on a bowl, whose terrain splits their edges into
// pieces of every length, and bridges whose decks slope with it: each part
// has a body. An axis that doubles back makes no band: the command fails with
// its alert and keeps nothing of it.
TEST_F(LinearTest, BandsAlongBentAxesHaveBodiesAndOneThatDoublesBackIsNone)
{
    auto bowl = [](double x, double y) { return 10.0 + 0.02 * ((x - 20) * (x - 20) + (y - 15) * (y - 15)); };
    const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(bowl(outline[i].x, outline[i].y));
    std::vector<API_Coord3D> inside;
    for (double x = 5; x < 40; x += 5)
        for (double y = 5; y < 30; y += 5)
            inside.push_back({x, y, bowl(x, y)});
    const API_Guid g = Host().AddMesh(outline, heights, inside, 3.0);
    ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
        UserData ud;
        ud.terrainGuid = g;
        API_Elem_Head head = Get(g).header;
        EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
        return NoError;
    });
    Host().EndAction();
    struct Row {
        const char* what;
        std::vector<API_Coord> axis;
        API_Coord click;
        bool made;
    };
    const std::vector<Row> rows = {
        {"one bend", {{5, 20}, {20, 20}, {22, 23}}, {12, 22}, true},
        {"zigzag", {{4, 8}, {10, 12}, {16, 8}, {22, 12}, {28, 8}}, {10, 14}, true},
        {"doubles back", {{5, 10}, {25, 10}, {10, 10.5}}, {15, 12}, false},
    };
    // A bridge is one straight span, its deck sloping with the bowl.
    const std::vector<Row> spans = {
        {"span", {{5, 20}, {25, 24}}, {}, true},
        {"short span", {{5, 20}, {5.05, 20}}, {}, true},
    };
    for (const bool bridge : {false, true})
    for (const Row& r : bridge ? spans : rows) {
        SCOPED_TRACE(std::string(bridge ? "bridge, " : "sidewalk, ") + r.what);
        SelectOnly({Polyline(r.axis)});
        if (bridge) {
            HostScript::ExpectDialog(32579, {Click(1)});
        } else {
            HostScript::ExpectDialog(32552, {TypeReal(9, 2.0), Click(1)});
            HostScript::ExpectPoint(r.click.x, r.click.y);
        }
        if (!r.made)
            HostScript::ExpectAlert(1);
        bridge ? gMain.Bridges() : gMain.SideWalks();
        Host().EndAction();
        const std::vector<API_Element> parts = Parts(bridge ? "ZR_BRIDGE" : "ZR_SIDEWALK");
        if (!r.made) {
            EXPECT_TRUE(parts.empty());
            EXPECT_FALSE(HostScript::Alerts().empty());
            continue;
        }
        ASSERT_EQ(parts.size(), bridge ? 1u : 3u);
        GS::Array<API_Guid> all;
        for (const API_Element& p : parts) {
            API_ElemInfo3D info{};
            ASSERT_EQ(ACAPI_Element_Get3DInfo(p.header, &info), NoError);
            EXPECT_LE(info.firstBody, info.lastBody) << Text(p.header.guid, "operatore");
            all.Push(p.header.guid);
        }
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
    }
}

// Every band kind along every axis a user can draw (bends, sharp turns both
// ways, an arc of short segments, a zigzag, very short segments, an axis that
// doubles back): the command makes parts that each have a closed, valid body
// of positive volume, or it fails with its alert and leaves the project as it
// was; the same holds for an Update of what it made. A part drawn in the plan
// only has no body.
TEST_F(LinearTest, BandsAlongEveryAxisHaveValidBodiesOrFailWhole)
{
    RegisterRoadStandIns();
    gMain.roadData.Default();
    gMain.sectionData.Default();
    gMain.SetShrt(EntGlobal, 14, 2);
    const API_Element terrain = Terrain();
    struct Kind {
        const char* part;
        short dialog;
        void (Main::*command)();
        bool sided;  // the command asks for the side of the line
        bool span;   // one straight span only: any other line opens the kind's settings
    };
    const Kind kinds[] = {
        {"ZR_ROAD", 32554, &Main::Roads, false, false},    {"ZR_SIDEWALK", 32552, &Main::SideWalks, true, false},
        {"ZR_CURB", 32651, &Main::Curb, true, false},      {"ZR_RAILWAY", 32580, &Main::Railways, false, false},
        {"ZR_DITCH", 32650, &Main::Ditch, false, false},   {"ZR_BRIDGE", 32579, &Main::Bridges, false, true},
    };
    struct Axis {
        std::string what;
        std::vector<API_Coord> nodes;
        API_Coord click;  // on the side the band is laid
    };
    // Turning left by `degrees` at (33, 10): inside the turn lies above the first leg.
    auto turn = [](double degrees, bool inside) {
        const double a = degrees * std::numbers::pi / 180;
        return Axis{"turn of " + std::to_string(static_cast<int>(degrees)) + (inside ? ", inside" : ", outside"),
                    {{8, 10}, {33, 10}, {33 + 22 * std::cos(a), 10 + 22 * std::sin(a)}},
                    {20, inside ? 11.0 : 9.0}};
    };
    std::vector<API_Coord> arc;
    for (int k = 0; k <= 40; ++k)
        arc.push_back({20 + 10 * std::cos(k * std::numbers::pi / 40), 8 + 10 * std::sin(k * std::numbers::pi / 40)});
    const std::vector<Axis> axes = {
        {"straight", {{8, 10}, {33, 14}}, {20, 13}},
        {"span of 4 cm", {{8, 10}, {8.04, 10}}, {8.02, 11}},
        {"bend of 56 degrees", {{5, 20}, {20, 20}, {22, 23}}, {12, 21}},
        {"bend of 90 degrees", {{8, 8}, {24, 8}, {24, 24}}, {16, 9}},
        turn(165, true),
        turn(165, false),
        {"arc of short segments", arc, {20, 9}},
        {"zigzag", {{4, 8}, {10, 12}, {16, 8}, {22, 12}, {28, 8}}, {10, 14}},
        {"segments shorter than 5 cm", {{8, 10}, {20, 10}, {20.01, 10}, {20.02, 10.01}, {20.03, 10}, {32, 10}},
         {14, 11}},
        {"doubles back", {{5, 10}, {25, 10}, {10, 10.5}}, {15, 12}},
    };

    auto objects = [] {
        GS::Array<API_Guid> guids;
        EXPECT_EQ(ACAPI_Element_GetElemList(API_ElemType_Object, &guids), NoError);
        std::vector<API_Guid> out(guids.begin(), guids.end());
        std::sort(out.begin(), out.end(), [](const API_Guid& a, const API_Guid& b) {
            return std::memcmp(&a, &b, sizeof a) < 0;
        });
        return out;
    };
    // Why a part's body is not a closed valid solid of positive volume; empty
    // when it is, or when the part is drawn in the plan only.
    auto unfit = [this](const API_Guid& g) -> std::string {
        if (Number(g, "onlyFloorPlan") == 1)
            return "";
        const std::shared_ptr<const Model3D::Body> body = Model3D::ElementBody(g);
        if (body == nullptr)
            return Text(g, "operatore") + ": no body";
        Model3D::Body copy = *body;
        const std::string why = Model3D::ValidateSolid(copy);
        if (!why.empty())
            return Text(g, "operatore") + ": " + why;
        const Model3D::Measures m = Model3D::MeasureBody(copy);
        return m.ok && m.volume > 0.0 ? "" : Text(g, "operatore") + ": no volume";
    };
    // Runs a command (its dialogs' answers queued); true when it failed with
    // its alert, and then the project's objects and the terrain's volume are
    // as they were.
    auto failsWhole = [&](const std::function<void()>& command) {
        const std::vector<API_Guid> before = objects();
        const double volume = TerrainVolume(terrain.header.guid);
        const std::size_t alerts = HostScript::Alerts().size();
        HostScript::ExpectAlert(1);
        command();
        Host().EndAction();
        if (HostScript::Alerts().size() == alerts) {
            SimHost::ClearAnswers();
            return false;
        }
        EXPECT_EQ(objects(), before);
        EXPECT_EQ(TerrainVolume(terrain.header.guid), volume);
        return true;
    };
    for (const Kind& kind : kinds)
        for (const Axis& axis : axes) {
            SCOPED_TRACE(std::string(kind.part) + ", " + axis.what);
            SelectOnly({Polyline(axis.nodes)});
            HostScript::ExpectDialog(kind.dialog, {Click(1)});
            if (kind.sided)
                HostScript::ExpectPoint(axis.click.x, axis.click.y);
            if (kind.span && axis.nodes.size() != 2) {
                const std::vector<API_Guid> before = objects();
                (gMain.*kind.command)();
                Host().EndAction();
                EXPECT_EQ(objects(), before);
                continue;
            }
            if (failsWhole([&] { (gMain.*kind.command)(); }))
                continue;
            const std::vector<API_Element> made = Parts(kind.part);
            ASSERT_FALSE(made.empty()) << "nothing made, and no alert";
            for (const API_Element& p : made)
                EXPECT_EQ(unfit(p.header.guid), "");
            SelectOnly({made.back().header.guid});
            if (!failsWhole([&] { gMain.Update(); }))
                for (const API_Element& p : Parts(kind.part))
                    EXPECT_EQ(unfit(p.header.guid), "") << "after the update";
            GS::Array<API_Guid> all;
            for (const API_Element& p : Parts(kind.part))
                all.Push(p.header.guid);
            ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(all); });
            Host().EndAction();
        }
}

// A curb or a ditch whose creation fails is the command's failure: alert 43,
// and nothing of it stays in the project.
TEST_F(LinearTest, AFailedCreationFailsTheCommandAndLeavesNothing)
{
    Terrain();
    struct Row {
        const char* part;
        short dialog;
        bool side;
        void (Main::*command)();
    };
    for (const Row r : {Row{"ZR_CURB", 32651, true, &Main::Curb}, Row{"ZR_DITCH", 32650, false, &Main::Ditch},
                        Row{"ZR_BRIDGE", 32579, false, &Main::Bridges}}) {
        const API_Guid line = Polyline({{10, 10}, {30, 12}});
        SelectOnly({line});
        HostScript::ExpectDialog(r.dialog, {Click(1)});
        if (r.side)
            HostScript::ExpectPoint(15, 14);
        SimHost::InjectCallFailure("ACAPI_Element_Create", APIERR_GENERAL, 0, -1);
        HostScript::ExpectAlert(1);
        (gMain.*r.command)();
        SimHost::ClearCallFailures();
        Host().EndAction();
        EXPECT_TRUE(Parts(r.part).empty()) << r.part;
        ASSERT_FALSE(HostScript::Alerts().empty());
    }
}

// A ditch along a line: its axis takes the lower bank's height, its cut and
// result parts say which they are; on a flat terrain the terrain loses the
// channel's trapezoid along its length exactly.
TEST_F(LinearTest, DitchCutsItsTrapezoidOutOfTheTerrain)
{
    API_Element plane = Terrain();
    const API_Guid line = Polyline({{10, 15}, {30, 15}});
    SelectOnly({line});
    HostScript::ExpectDialog(32650, {Click(1)});
    gMain.Ditch();
    Host().EndAction();
    std::vector<API_Element> parts = Parts("ZR_DITCH");
    ASSERT_EQ(parts.size(), 2u);
    const double half = gMain.ditchData.topWidth / 2;
    for (const API_Element& p : parts) {
        const bool cut = Text(p.header.guid, "operatore") == "cut";
        EXPECT_EQ(Number(p.header.guid, "onlyCut"), cut ? 1 : 0);
        for (const API_Coord3D& n : PlanNodes(p, "kv_curb_node"))
            EXPECT_NEAR(n.z, Plane(n.x, 15 - half) - plane.mesh.level, kExact);
    }
    EXPECT_EQ(Text(parts[0].header.guid, "operatore") + Text(parts[1].header.guid, "operatore"), "cutresult");

    // Flat terrain: the void is the trapezoid.
    API_Element flat = Terrain(false, 10.0);
    const double before = TerrainVolume(flat.header.guid);
    DitchCls tool;
    tool.data.Default();
    const API_Guid line2 = Polyline({{5, 5}, {35, 5}});
    API_Element line2El = Get(line2);
    API_Element none{};
    gMain.ditchData = tool.data;
    HostScript::ExpectDialog(32650, {Click(1)});
    ASSERT_EQ(tool.CreateFromPolyline(line2El, flat, none, false), kErrNone);
    Host().EndAction();
    const DitchData& d = gMain.ditchData;
    const double area = (d.topWidth + d.bottomWidth) / 2 * d.depth;
    EXPECT_NEAR(TerrainVolume(flat.header.guid) - before, -area * 30.0, 1e-6);
}

// A profile attribute of the project whose image holds one hatch per outline.
API_AttributeIndex AddProfile(const std::vector<std::vector<API_Coord>>& outlines)
{
    std::vector<API_ProfileHatch> hatches;
    for (const std::vector<API_Coord>& o : outlines)
        hatches.push_back({{}, {o}});
    const std::vector<char> bytes = ACAPI_ProfileImage_Write(hatches);
    API_Attribute attr{};
    attr.header.typeID = API_AttrType_Profile;
    static int made = 0;
    const std::string name = "channel " + std::to_string(++made);
    std::strncpy(attr.header.name, name.c_str(), sizeof attr.header.name - 1);
    API_AttributeDef defs{};
    defs.profile_extension = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
    std::memcpy(*defs.profile_extension, bytes.data(), bytes.size());
    EXPECT_EQ(ACAPI_Attribute_Create(&attr, &defs), NoError);
    ACAPI_DisposeAttrDefsHdls(&defs);
    return attr.header.index;
}

double Area(const std::vector<API_Coord>& p)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        twice += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(twice) / 2;
}

// A ditch set to a profile takes its section from the profile's image: the
// terrain loses the profile's area along the ditch's length, and the banks
// are measured at the profile's own extents (the left one never right of
// the axis), whatever the record's trapezoid says.
TEST_F(LinearTest, DitchOfAProfileCutsTheProfilesSection)
{
    // A U: walls 0.4 deep, then a round bottom of radius 1.
    std::vector<API_Coord> u = {{1.0, 0.0}, {-1.0, 0.0}};
    for (int k = 0; k <= 6; ++k) {
        const double a = 3.14159265358979323846 * (1.0 + k / 6.0);
        u.push_back({std::cos(a), -0.4 + std::sin(a)});
    }
    const struct {
        const char* name;
        std::vector<API_Coord> outline;
        double left, right;
    } cases[] = {
        {"a V leaning left", {{-2.0, 0.0}, {1.0, 0.0}, {-0.5, -1.2}}, -2.0, 1.0},
        {"a U", u, -1.0, 1.0},
        {"right of its axis", {{0.5, 0.0}, {2.5, 0.0}, {2.5, -0.6}, {1.0, -0.6}}, 0.0, 2.5},
    };
    API_Element flat = Terrain(false, 10.0);
    double y = 5.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = TerrainVolume(flat.header.guid);
        DitchCls tool;
        tool.data.Default();
        tool.data.simpleSection = 0;
        tool.data.profileIndex = static_cast<short>(AddProfile({c.outline}));
        tool.data.topWidth = 5.0;  // not the profile's
        gMain.ditchData = tool.data;
        API_Element line = Get(Polyline({{5, y}, {35, y}}));
        y += 8.0;
        API_Element none{};
        HostScript::ExpectDialog(32650, {Click(1)});
        ASSERT_EQ(tool.CreateFromPolyline(line, flat, none, false), kErrNone);
        Host().EndAction();
        EXPECT_NEAR(tool.data.sectionLeft, c.left, kExact);
        EXPECT_NEAR(tool.data.sectionRight, c.right, kExact);
        EXPECT_NEAR(TerrainVolume(flat.header.guid) - before, -Area(c.outline) * 30.0, 1e-6);
    }

    // A profile whose image cannot be read gives no extents: the record's stay.
    API_Attribute attr{};
    attr.header.typeID = API_AttrType_Profile;
    std::strncpy(attr.header.name, "broken", sizeof attr.header.name - 1);
    API_AttributeDef defs{};
    defs.profile_extension = BMAllocateHandle(6, ALLCLEAR, 0);
    std::memcpy(*defs.profile_extension, "PVI1\x05", 6);
    ASSERT_EQ(ACAPI_Attribute_Create(&attr, &defs), NoError);
    ACAPI_DisposeAttrDefsHdls(&defs);
    double l = 1, rt = 1, b = 1;
    EXPECT_FALSE(DitchCls().GetProfileGeom(static_cast<short>(attr.header.index), l, rt, b));
    EXPECT_FALSE(DitchCls().GetProfileGeom(static_cast<short>(attr.header.index + 1), l, rt, b));
}

// Beside a followed road part at the line's last node, the ditch lies on the
// right of the line (the left when the part is mirrored), at the heights
// along the line itself.
TEST_F(LinearTest, DitchBesideARoadLiesAwayFromIt)
{
    VF_List<VF_CoordLong> line;
    line.AddData(VF_CoordLong{{0, 0}, 0}, -1);
    line.AddData(VF_CoordLong{{10, 0}, 0}, -1);
    EXPECT_EQ(DitchCls::SideAwayFrom(line, {10, 0}, false), -1);
    EXPECT_EQ(DitchCls::SideAwayFrom(line, {10, 0}, true), 1);
    EXPECT_EQ(DitchCls::SideAwayFrom(line, {0, 0}, false), 1);
    EXPECT_EQ(DitchCls::SideAwayFrom(line, {8, 3}, false), -1);
    EXPECT_EQ(DitchCls::SideAwayFrom(line, {2, -3}, false), 1);
}

// A bridge on a two-point line: its deck's nodes carry the terrain heights
// of both ends; an update after a failure half-way leaves it linked, one of a
// span of no length fails; a copy stands alone.
TEST_F(LinearTest, BridgeStaysLinkedThroughAFailedUpdateAndItsCopyStandsAlone)
{
    API_Element terrain = Terrain();
    const API_Guid line = Polyline({{10, 10}, {30, 20}});
    SelectOnly({line});
    HostScript::ExpectDialog(32579, {Click(1)});
    gMain.Bridges();
    Host().EndAction();
    std::vector<API_Element> bridges = Parts("ZR_BRIDGE");
    ASSERT_EQ(bridges.size(), 1u);
    API_Element bridge = bridges[0];
    const std::vector<API_Coord3D> nodes = PlanNodes(bridge, "perimetro_base");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NEAR(nodes[0].z, Plane(10, 10) - terrain.mesh.level, kExact);
    EXPECT_NEAR(nodes[1].z, Plane(30, 20) - terrain.mesh.level, kExact);
    ASSERT_TRUE(Linked(bridge.header.guid, terrain.header.guid));

    SimHost::InjectCallFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL, 0, 1);
    bool updated = true;
    ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
        BridgeCls tool;
        updated = tool.Update(bridge);
        return NoError;
    });
    SimHost::ClearCallFailures();
    Host().EndAction();
    EXPECT_FALSE(updated);
    EXPECT_TRUE(Linked(bridge.header.guid, terrain.header.guid));
    ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
        BridgeCls tool;
        updated = tool.Update(bridge);
        return NoError;
    });
    Host().EndAction();
    EXPECT_TRUE(updated);
    EXPECT_TRUE(Linked(bridge.header.guid, terrain.header.guid));

    // A stored span of no length (its end 1e-10 beyond its start, which
    // stands at the part's origin) would give a deck without a body: the
    // update refuses it, changes nothing and leaves the bridge linked.
    SetCells(bridge.header.guid, "perimetro_base", {{1, 0, 1e-10}, {1, 1, 0.0}});
    const std::vector<API_Coord3D> degenerate = PlanNodes(bridge, "perimetro_base");
    ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
        BridgeCls tool;
        updated = tool.Update(bridge);
        return NoError;
    });
    Host().EndAction();
    EXPECT_FALSE(updated);
    const std::vector<API_Coord3D> after = PlanNodes(bridge, "perimetro_base");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].z, degenerate[1].z);
    EXPECT_TRUE(Linked(bridge.header.guid, terrain.header.guid));
    ASSERT_EQ(Host().Undo(), NoError);
    Host().EndAction();

    ACAPI_Element_DeselectAll();
    Host().UserSelect({bridge.header.guid});
    const std::vector<API_Guid> copies = Host().UserCopySelection(0, 5);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(Linked(bridge.header.guid, terrain.header.guid));
    EXPECT_FALSE(Linked(copies[0], terrain.header.guid));
    EXPECT_EQ(Number(copies[0], "IDterrain"), -1);
}

// Swept bodies: a symmetric section along a bent path keeps its area
// everywhere, so the body's volume is the area times the path's length.
TEST_F(LinearTest, SweptBodiesHoldTheirSectionAlongThePath)
{
    const std::vector<API_Coord> section = {{-1, 0}, {1, 0}, {1, 0.5}, {-1, 0.5}};
    LinearBody::Body body;
    ASSERT_TRUE(LinearBody::Sweep({{0, 0, 2}, {10, 0, 2}, {10, 10, 2}}, section, body));
    EXPECT_NEAR(LinearBody::Volume(body), 2 * 0.5 * 20, kExact);
    ASSERT_TRUE(LinearBody::Sweep({{0, 0, 0}, {0, 0, 0}, {0, 8, 4}}, section, body));
    EXPECT_NEAR(LinearBody::Volume(body), 2 * 0.5 * 8, kExact);
    EXPECT_FALSE(LinearBody::Sweep({{0, 0, 0}, {0, 0, 1}}, section, body));
    EXPECT_FALSE(LinearBody::Sweep({{0, 0, 0}, {1, 0, 0}}, {{0, 0}, {1, 0}}, body));
}

}  // namespace

namespace {

using HostScript::Act::Click;
using HostScript::Act::TypeReal;

class RailwayTest : public LinearFixture {};

// A railway along its axis: both edges half the width away, each at the
// terrain's own heights, the profiles under them eight steps to a segment;
// its record names the railway in its own field; the tracks reach the part.
TEST_F(RailwayTest, RailwayAlongItsAxisCarriesTheTerrainAndItsTracks)
{
    API_Element terrain = Terrain();
    gMain.railwayData.doubleTrack = 1;
    const API_Guid line = Polyline({{10, 15}, {30, 15}});
    SelectOnly({line});
    HostScript::ExpectDialog(32580, {Click(1)});
    gMain.Railways();
    Host().EndAction();
    const std::vector<API_Element> parts = Parts("ZR_RAILWAY");
    ASSERT_EQ(parts.size(), 3u);
    for (const API_Element& p : parts) {
        for (const char* edge : {"perimetro_base_SX", "perimetro_base_DX"})
            for (const API_Coord3D& n : PlanNodes(p, edge)) {
                EXPECT_NEAR(std::fabs(n.y - 15), 3.0, kExact);
                EXPECT_NEAR(n.z, Plane(n.x, n.y), kExact);
            }
        EXPECT_EQ(Numbers(p.header.guid, "road_SX").size(), 27u);
        EXPECT_EQ(Number(p.header.guid, "kv_num_track"), 2);
        EXPECT_NEAR(Number(p.header.guid, "kv_GaugeTrack"), 1.435, kExact);
        UserData ud;
        ASSERT_TRUE(ud.FromEntity(EntRailway, p.header, false));
        EXPECT_EQ(std::string(ud.railwayID.ToCStr(VF_String::EncUTF8).Get()),
                  std::string(ud.resultID.ToCStr(VF_String::EncUTF8).Get()));
    }
    EXPECT_TRUE(Linked(terrain.header.guid, parts[0].header.guid));
}

// The dialog shows the record's gauge and tie spacing in every opener, so
// an untouched OK changes neither; an edit changes the slopes and keeps
// every part's tracks.
TEST_F(RailwayTest, GaugeAndTieSpacingStayTheRecordsThroughDialogAndEdit)
{
    Terrain();
    gMain.railwayData.gauge = 1.0;
    gMain.railwayData.tieSpacing = 0.75;
    RailwayCls defaults;
    HostScript::ExpectDialog(32580, {Click(1)});
    defaults.Default();
    EXPECT_NEAR(gMain.railwayData.gauge, 1.0, kExact);
    EXPECT_NEAR(gMain.railwayData.tieSpacing, 0.75, kExact);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(defaults.changes[22 + k], 0);

    const API_Guid line = Polyline({{10, 15}, {30, 15}});
    SelectOnly({line});
    HostScript::ExpectDialog(32580, {Click(1)});
    gMain.Railways();
    Host().EndAction();
    // The user sees the result part: the others lie on the hidden operators layer.
    for (const API_Element& p : Parts("ZR_RAILWAY"))
        if (Text(p.header.guid, "operatore") == "result")
            SelectOnly({p.header.guid});
    HostScript::ExpectDialog(32580, {TypeReal(29, 3.5), Click(1)});
    gMain.Railways();
    Host().EndAction();
    for (const API_Element& p : Parts("ZR_RAILWAY")) {
        EXPECT_NEAR(Number(p.header.guid, "slope_depth_cut"), 3.5, kExact);
        EXPECT_NEAR(Number(p.header.guid, "kv_GaugeTrack"), 1.0, kExact);
        EXPECT_NEAR(Number(p.header.guid, "kv_DistTie"), 0.75, kExact);
    }
}

// The project upkeep moves a railway of the old slope model to the new one:
// the depths take the old increments and the language is the interface's;
// its tracks and gauge stay as the railway had them.
TEST_F(RailwayTest, UpkeepTurnsOldSlopeRailwaysIntoDepthSlopesKeepingTheTracks)
{
    Terrain();
    gMain.railwayData.doubleTrack = 1;
    gMain.railwayData.gauge = 1.0;
    SelectOnly({Polyline({{10, 15}, {30, 15}})});
    HostScript::ExpectDialog(32580, {Click(1)});
    gMain.Railways();
    Host().EndAction();
    const std::vector<API_Element> parts = Parts("ZR_RAILWAY");
    ASSERT_EQ(parts.size(), 3u);
    const API_Guid old = parts[0].header.guid;
    SetNumbers(old, {{"use_new_slope", 0}, {"slope_inc_fill", 1.5}, {"slope_inc_cut", 2.5}, {"language", 0}});
    gMain.UpdateToNewRailway();
    Host().EndAction();
    EXPECT_EQ(Number(old, "use_new_slope"), 1);
    EXPECT_EQ(Number(old, "slope_depth_fill"), 1.5);
    EXPECT_EQ(Number(old, "slope_depth_cut"), 2.5);
    EXPECT_EQ(Number(old, "language"), gVF_Language + 1);
    EXPECT_EQ(Number(old, "kv_num_track"), 2);
    EXPECT_NEAR(Number(old, "kv_GaugeTrack"), 1.0, kExact);
}

// The slope extensions are read from their own parameters, not from the old
// model's, which a railway never writes.
TEST_F(RailwayTest, ExtensionsAreReadFromTheirOwnParameters)
{
    const long index = VF_LibPart::Index("ZR_RAILWAY", API_LibTypeObject);
    API_AddParType** params = nullptr;
    ASSERT_TRUE(VF_LibPart::Params(index, &params, nullptr, nullptr, nullptr));
    VF_Params p(params);
    double depth = 4.0, old = 9.0;
    ASSERT_TRUE(p.GetSetDoubleParam(depth, VF_String("slope_depth_cut", VF_String::EncASCII), 1));
    ASSERT_TRUE(p.GetSetDoubleParam(old, VF_String("slope_inc_cut", VF_String::EncASCII), 1));
    RailwayData record;
    record.Reset();
    RailwayLP lp(params);
    EXPECT_TRUE(lp.Data(record, 0));
    lp.params.SetHandle(nullptr);
    EXPECT_NEAR(record.cutExtension, 4.0, kExact);
    API_ElementMemo memo{};
    memo.params = params;
    ACAPI_DisposeElemMemoHdls(&memo);
}

}  // namespace

namespace {

class LinearUpdateTest : public LinearFixture {};

// After the terrain rises by 1 m, the update brings a sidewalk (its edges at
// the new heights) and a bridge (its deck) up with it.
TEST_F(LinearUpdateTest, SidewalkAndBridgeRiseWithTheTerrain)
{
    API_Element terrain = Terrain();
    const API_Guid walkLine = Polyline({{10, 10}, {30, 10}});
    SelectOnly({walkLine});
    HostScript::ExpectDialog(32552, {Click(1)});
    HostScript::ExpectPoint(20, 14);
    gMain.SideWalks();
    Host().EndAction();
    const API_Guid bridgeLine = Polyline({{10, 20}, {30, 25}});
    SelectOnly({bridgeLine});
    HostScript::ExpectDialog(32579, {Click(1)});
    gMain.Bridges();
    Host().EndAction();

    SelectOnly({terrain.header.guid});
    ASSERT_EQ(Host().UserElevateSelection(1.0), NoError);
    Host().EndAction();
    API_Element walk{}, bridge = Parts("ZR_BRIDGE")[0];
    for (const API_Element& p : Parts("ZR_SIDEWALK"))
        if (Text(p.header.guid, "operatore") == "result")
            walk = p;
    for (const API_Element* e : {&walk, &bridge}) {
        SelectOnly({e->header.guid});
        gMain.Update();
        Host().EndAction();
    }
    for (const API_Element& p : Parts("ZR_SIDEWALK"))
        for (const API_Coord3D& n : PlanNodes(p, "perimetro_base_SX"))
            EXPECT_NEAR(n.z, Plane(n.x, 10) + 1.0, kExact);
    bridge = Get(bridge.header.guid);
    const std::vector<API_Coord3D> deck = PlanNodes(bridge, "perimetro_base");
    ASSERT_EQ(deck.size(), 2u);
    EXPECT_NEAR(deck[0].z + bridge.object.level, Plane(10, 20) + 1.0, kExact);
    EXPECT_NEAR(deck[1].z + bridge.object.level, Plane(30, 25) + 1.0, kExact);
    EXPECT_TRUE(Linked(bridge.header.guid, terrain.header.guid));
}

}  // namespace

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

class LinearGeosTest : public LinearFixture {};

// A sidewalk's band is the line's single-sided buffer on the clicked side:
// on the inner side of a bend and on its outer side (a mitred corner), the
// band between its two edges and GEOS's buffer differ by no area.
TEST_F(LinearGeosTest, SidewalkBandIsTheLinesSingleSidedBuffer)
{
#ifndef LANTOVA_HAVE_GEOS
    GTEST_SKIP() << "GEOS is the oracle of this test: install libgeos-dev";
#else
    Terrain();
    const std::vector<API_Coord> line = {{10, 5}, {25, 5}, {25, 20}};
    for (bool leftSide : {true, false}) {
        const API_Guid g = Polyline(line);
        SelectOnly({g});
        HostScript::ExpectDialog(32552, {TypeReal(9, 2.0), Click(1)});
        HostScript::ExpectPoint(15, leftSide ? 7 : 3);
        gMain.SideWalks();
        Host().EndAction();
        API_Element result{};
        for (const API_Element& p : Parts("ZR_SIDEWALK"))
            if (Text(p.header.guid, "operatore") == "result" && Number(p.header.guid, "latosinistro") == (leftSide ? 1 : 0))
                result = p;
        ASSERT_NE(result.header.guid, APINULLGuid);
        std::vector<API_Coord3D> ring = PlanNodes(result, "perimetro_base_SX");
        const std::vector<API_Coord3D> right = PlanNodes(result, "perimetro_base_DX");
        ring.insert(ring.end(), right.rbegin(), right.rend());
        ring.push_back(ring.front());

        GEOSContextHandle_t h = GEOS_init_r();
        GEOSCoordSequence* rs = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
        for (std::size_t i = 0; i < ring.size(); ++i)
            GEOSCoordSeq_setXY_r(h, rs, static_cast<unsigned>(i), ring[i].x, ring[i].y);
        GEOSGeometry* band = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, rs), nullptr, 0);
        GEOSCoordSequence* ls = GEOSCoordSeq_create_r(h, static_cast<unsigned>(line.size()), 2);
        for (std::size_t i = 0; i < line.size(); ++i)
            GEOSCoordSeq_setXY_r(h, ls, static_cast<unsigned>(i), line[i].x, line[i].y);
        GEOSGeometry* axis = GEOSGeom_createLineString_r(h, ls);
        GEOSBufferParams* bp = GEOSBufferParams_create_r(h);
        GEOSBufferParams_setSingleSided_r(h, bp, 1);
        GEOSBufferParams_setJoinStyle_r(h, bp, GEOSBUF_JOIN_MITRE);
        GEOSBufferParams_setMitreLimit_r(h, bp, 10.0);
        GEOSGeometry* buffer = GEOSBufferWithParams_r(h, axis, bp, leftSide ? 2.0 : -2.0);
        GEOSGeometry* diff = GEOSSymDifference_r(h, band, buffer);
        double bandArea = 0, bufferArea = 0, diffArea = 0;
        GEOSArea_r(h, band, &bandArea);
        GEOSArea_r(h, buffer, &bufferArea);
        GEOSArea_r(h, diff, &diffArea);
        EXPECT_NEAR(bandArea, leftSide ? 56.0 : 64.0, 1e-9) << leftSide;
        EXPECT_NEAR(bandArea, bufferArea, 1e-9) << leftSide;
        EXPECT_LT(diffArea, 1e-9) << leftSide;
        for (GEOSGeometry* x : {band, axis, buffer, diff})
            GEOSGeom_destroy_r(h, x);
        GEOSBufferParams_destroy_r(h, bp);
        GEOS_finish_r(h);
    }
#endif
}

#ifdef LANTOVA_HAVE_GEOS
// Plan segments a part's symbol draws: its lines, or its polygons' edges
// alone when gOutlines is set; never the fill lines of its hatches.
std::vector<std::pair<API_Coord, API_Coord>> gSegments;
bool gInFill = false, gOutlines = false;
GSErrCode CollectSegments(const API_PrimElement* prim, const void* par1, const void* par2, const void*)
{
    if (prim->header.typeID == API_PrimCtrl_HatchLinesBeginID || prim->header.typeID == API_PrimCtrl_HatchLinesEndID)
        gInFill = prim->header.typeID == API_PrimCtrl_HatchLinesBeginID;
    else if (gInFill)
        return NoError;
    if (prim->header.typeID == API_PrimLineID && !gOutlines) {
        gSegments.push_back({prim->line.c1, prim->line.c2});
    } else if (prim->header.typeID == API_PrimPolyID) {
        const auto* c = static_cast<const API_Coord*>(par1);
        const auto* ends = static_cast<const std::int32_t*>(par2);
        for (std::int32_t k = 0; k < prim->poly.nSubPolys; ++k)
            for (std::int32_t i = ends[k] + 1; i < ends[k + 1]; ++i)
                gSegments.push_back({c[i], c[i + 1]});
    }
    return NoError;
}

GEOSGeometry* LineString(GEOSContextHandle_t h, const std::vector<API_Coord>& pts)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    for (std::size_t i = 0; i < pts.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), pts[i].x, pts[i].y);
    return GEOSGeom_createLineString_r(h, seq);
}
#endif

// Each kind's edges are the axis's offset curves at its half-widths (left
// positive), mitred at a bend as GEOS mitres them: the railway's edges as
// its parameters give them, the curb's as its symbol's lines, the bridge's
// as its symbol's deck outline (segments lying on neither curve are the
// caps joining their ends). Both ways within 1e-6: each curve covered by
// the edge lying on it (Hausdorff distance, densified, and equal length),
// and no segment straying off both curves.
TEST_F(LinearGeosTest, EdgesOfEveryKindAreTheAxisOffsetCurves)
{
#ifndef LANTOVA_HAVE_GEOS
    GTEST_SKIP() << "GEOS is the oracle of this test: install libgeos-dev";
#else
    Terrain();
    const std::vector<API_Coord> bent = {{10, 5}, {25, 5}, {25, 20}};
    // A bridge is one straight span.
    const std::vector<API_Coord> span = {{10, 5}, {25, 20}};
    // The sloped kerb's faces stand at 60 and 75 degrees from the ground.
    for (const char* name : {"ZR_RAILWAY", "ZR_CURB", "ZR_CURB sloped", "ZR_BRIDGE"}) {
        SCOPED_TRACE(name);
        const std::string row = name;
        const std::string kind = row.substr(0, row.find(' '));
        const bool sloped = row != kind;
        if (sloped) {
            GS::Array<API_Guid> curbs;
            for (const API_Element& p : Parts(kind.c_str()))
                curbs.Push(p.header.guid);
            ASSERT_EQ(ACAPI_CallUndoableCommand(GS::UniString("test"), [&] { return ACAPI_Element_Delete(curbs); }),
                      NoError);
        }
        const std::vector<API_Coord>& axis = kind == "ZR_BRIDGE" ? span : bent;
        const API_Guid g = Polyline(axis);
        SelectOnly({g});
        API_Element part{};
        if (kind == "ZR_RAILWAY") {
            HostScript::ExpectDialog(32580, {Click(1)});
            gMain.Railways();
        } else if (kind == "ZR_CURB") {
            if (sloped)
                HostScript::ExpectDialog(32651, {TypeReal(14, 60), TypeReal(16, 75), Click(1)});
            else
                HostScript::ExpectDialog(32651, {Click(1)});
            HostScript::ExpectPoint(18, 7);
            gMain.Curb();
        } else {
            HostScript::ExpectDialog(32579, {Click(1)});
            gMain.Bridges();
        }
        Host().EndAction();
        for (const API_Element& p : Parts(kind.c_str()))
            if (kind != "ZR_RAILWAY" || Text(p.header.guid, "operatore") == "result")
                part = p;
        ASSERT_NE(part.header.guid, APINULLGuid);
        // The edges' offsets from the drawn line (left positive), from the
        // widths the part holds: the band's global width about its axis; the
        // kerb on the clicked left, its foot its top plus what its faces lean
        // out over its height; the deck with the sidewalks it carries.
        const API_Guid pg = part.header.guid;
        double left = 3.0, right = -3.0;
        if (kind == "ZR_CURB") {
            const double h = Number(pg, "yGeom");
            // The faces' angles from the ground: upright (a quarter turn) leans none.
            left = Number(pg, "xTopGeom") + h / std::tan(Number(pg, "angleLeft")) + h / std::tan(Number(pg, "angleRight"));
            if (sloped)
                EXPECT_NEAR(left, Number(pg, "xTopGeom") + h / std::tan(std::acos(-1.0) / 3) + h / std::tan(std::acos(-1.0) * 75 / 180), 1e-9);
            right = 0.0;
        } else if (kind == "ZR_BRIDGE") {
            left = Number(pg, "roadWidth") / 2 + (Number(pg, "bSidewalkOnLeft") != 0 ? Number(pg, "sidewalkWidthOnLeft") : 0);
            right = -Number(pg, "roadWidth") / 2 - (Number(pg, "bSidewalkOnRight") != 0 ? Number(pg, "sidewalkWidthOnRight") : 0);
        }
        gSegments.clear();
        if (kind == "ZR_RAILWAY") {
            for (const char* name : {"perimetro_base_SX", "perimetro_base_DX"}) {
                const std::vector<API_Coord3D> nodes = PlanNodes(part, name);
                for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
                    gSegments.push_back({{nodes[i].x, nodes[i].y}, {nodes[i + 1].x, nodes[i + 1].y}});
            }
        } else {
            // The deck's outline is its polygon (the lines inside it mark its sidewalks).
            gOutlines = kind == "ZR_BRIDGE";
            ASSERT_EQ(ACAPI_Element_ShapePrims(part.header, CollectSegments), NoError);
        }
        ASSERT_FALSE(gSegments.empty());

        GEOSContextHandle_t h = GEOS_init_r();
        GEOSGeometry* line = LineString(h, axis);
        GEOSGeometry* curves[2];
        for (int side = 0; side < 2; ++side) {
            const double d = side == 0 ? left : right;
            curves[side] = d == 0.0 ? GEOSGeom_clone_r(h, line) : GEOSOffsetCurve_r(h, line, d, 8, GEOSBUF_JOIN_MITRE, 10.0);
        }
        std::vector<GEOSGeometry*> on[2];
        for (const auto& [a, b] : gSegments) {
            GEOSGeometry* seg = LineString(h, {a, b});
            double da[2], db[2];
            for (int side = 0; side < 2; ++side) {
                GEOSGeometry* pa = GEOSGeom_createPointFromXY_r(h, a.x, a.y);
                GEOSGeometry* pb = GEOSGeom_createPointFromXY_r(h, b.x, b.y);
                GEOSDistance_r(h, pa, curves[side], &da[side]);
                GEOSDistance_r(h, pb, curves[side], &db[side]);
                GEOSGeom_destroy_r(h, pa);
                GEOSGeom_destroy_r(h, pb);
            }
            bool placed = false;
            for (int side = 0; side < 2 && !placed; ++side) {
                // On the curve: every point of it within 1e-6 of the curve.
                GEOSGeometry* dense = GEOSDensify_r(h, seg, 0.05);
                GEOSGeometry* near = GEOSBuffer_r(h, curves[side], 1e-6, 8);
                if (GEOSCovers_r(h, near, dense) == 1) {
                    on[side].push_back(seg);
                    placed = true;
                }
                GEOSGeom_destroy_r(h, dense);
                GEOSGeom_destroy_r(h, near);
            }
            if (!placed) {
                // A cap: from one curve's end to the other's.
                EXPECT_TRUE((da[0] < 1e-6 && db[1] < 1e-6) || (da[1] < 1e-6 && db[0] < 1e-6))
                    << "a segment off both edges: " << a.x << "," << a.y << " - " << b.x << "," << b.y;
                GEOSGeom_destroy_r(h, seg);
            }
        }
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            ASSERT_FALSE(on[side].empty());
            GEOSGeometry* edge = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, on[side].data(),
                                                             static_cast<unsigned>(on[side].size()));
            double hausdorff = 0, edgeLength = 0, curveLength = 0;
            GEOSHausdorffDistanceDensify_r(h, edge, curves[side], 0.01, &hausdorff);
            GEOSLength_r(h, edge, &edgeLength);
            GEOSLength_r(h, curves[side], &curveLength);
            EXPECT_LT(hausdorff, 1e-6);
            EXPECT_NEAR(edgeLength, curveLength, 1e-6);
            GEOSGeom_destroy_r(h, edge);
            GEOSGeom_destroy_r(h, curves[side]);
        }
        GEOSGeom_destroy_r(h, line);
        GEOS_finish_r(h);
    }
#endif
}

}  // namespace

namespace {

class DitchDialogTest : public LinearFixture {};

// The placement radios are what OK stores: on the line (7) clears the
// beside switch, beside the element (6) sets it; without a followed element
// the radios are locked and the switch keeps what it was.
TEST_F(DitchDialogTest, PlacementIsTheRadioTheUserLeftChecked)
{
    struct Row {
        bool following;
        short radio;
        short before, after;
    };
    for (const Row r : {Row{true, 7, 1, 0}, Row{true, 6, 0, 1}, Row{false, 0, 0, 0}}) {
        DitchData record;
        record.Default();
        record.beside = r.before;
        CDitchDlg dlg;
        std::vector<HostScript::DialogAction> acts;
        if (r.radio != 0)
            acts.push_back(HostScript::Act::Choose(r.radio));
        acts.push_back(Click(1));
        HostScript::ExpectDialog(32650, acts);
        ASSERT_TRUE(dlg.ShowDialog(&record, r.following, false));
        EXPECT_EQ(record.beside, r.after) << r.radio;
    }
}

// An element ID typed in the ditch's dialog is the last of its fields: an edit
// that changes only it gives it to both of the ditch's parts.
TEST_F(DitchDialogTest, AnEditedIdReachesBothParts)
{
    Terrain();
    SelectOnly({Polyline({{10, 15}, {30, 15}})});
    HostScript::ExpectDialog(32650, {Click(1)});
    gMain.Ditch();
    Host().EndAction();
    const std::vector<API_Element> parts = Parts("ZR_DITCH");
    ASSERT_EQ(parts.size(), 2u);
    SelectOnly({parts[0].header.guid});
    HostScript::ExpectDialog(32650, {HostScript::Act::Type(50, "DITCH-7"), Click(1)});
    gMain.Ditch();
    Host().EndAction();
    for (const API_Element& p : Parts("ZR_DITCH"))
        EXPECT_EQ(VF_Element::GetInfoString(p).ToCStr(VF_String::EncUTF8).Get(), std::string("DITCH-7"));
}

// The marker of a resolution taken from a followed road ends when the user
// edits the bottom width or the resolution, and only then.
TEST_F(DitchDialogTest, BottomWidthOrResolutionEditEndsTheRoadsResolution)
{
    struct Row {
        HostScript::DialogAction edit;
        short marker;
    };
    for (const Row& r : {Row{TypeReal(18, 0.7), 0}, Row{HostScript::Act::TypeLong(45, 9), 0},
                         Row{TypeReal(19, 0.8), 1}, Row{TypeReal(17, 2.5), 1}}) {
        DitchData record;
        record.Default();
        record.resolutionFromRoad = 1;
        CDitchDlg dlg;
        HostScript::ExpectDialog(32650, {r.edit, Click(1)});
        ASSERT_TRUE(dlg.ShowDialog(&record, false, false));
        EXPECT_EQ(record.resolutionFromRoad, r.marker) << r.edit.item;
    }
}

// A ditch whose arc resolution came from the road it follows keeps it through
// an edit that leaves the resolution alone, and takes the typed one when the
// resolution is changed.
TEST_F(DitchDialogTest, RoadResolutionStaysUntilTheResolutionIsEdited)
{
    Terrain();
    const API_Guid line = Polyline({{10, 15}, {30, 15}});
    SelectOnly({line});
    HostScript::ExpectDialog(32650, {Click(1)});
    gMain.Ditch();
    Host().EndAction();
    std::vector<API_Element> parts = Parts("ZR_DITCH");
    ASSERT_EQ(parts.size(), 2u);
    // As a followed road would have left it: 24 segments, not the ditch's own.
    for (const API_Element& p : parts)
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            API_ElementMemo memo{};
            EXPECT_EQ(ACAPI_Element_GetMemo(p.header.guid, &memo, APIMemoMask_AddPars), NoError);
            VF_Params params(memo.params);
            short v = 24;
            EXPECT_TRUE(params.GetSetShortParam(v, VF_String("resol_arco", VF_String::EncASCII), 1));
            API_Element e = Get(p.header.guid), mask{};
            GS::Array<API_Guid> guids;
            guids.Push(p.header.guid);
            EXPECT_EQ(ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask), NoError);
            ACAPI_DisposeElemMemoHdls(&memo);
            return NoError;
        });
    Host().EndAction();
    // Each part still says which it is after its partner took its changes.
    API_Guid result = APINULLGuid;
    for (const API_Element& p : parts)
        if (Text(p.header.guid, "operatore") == "result")
            result = p.header.guid;
    ASSERT_NE(result, APINULLGuid);
    struct Row {
        std::vector<HostScript::DialogAction> acts;
        double arc;
    };
    const short own = gMain.ditchData.resolution;
    for (const Row& r : {Row{{TypeReal(19, 0.8), Click(1)}, 24.0},
                         Row{{HostScript::Act::TypeLong(45, own + 2), Click(1)}, double(own + 2)}}) {
        SelectOnly({result});
        HostScript::ExpectDialog(32650, r.acts);
        gMain.Ditch();
        Host().EndAction();
        for (const API_Element& p : Parts("ZR_DITCH"))
            EXPECT_EQ(Number(p.header.guid, "resol_arco"), r.arc);
    }
}

}  // namespace

namespace {

class SidewalkHatchTest : public LinearFixture {};

// A sidewalk between the long sides of a hatch, its ends clicked: it lies on
// the left of its first edge, level across at that edge's heights.
TEST_F(SidewalkHatchTest, AHatchSidewalkIsLevelAcrossAtItsFirstEdge)
{
    Terrain();
    const API_Guid hatch = Host().AddPolygonElement(API_ElemType_Hatch, {{10, 10}, {30, 10}, {30, 12}, {10, 12}, {10, 10}});
    SelectOnly({hatch});
    HostScript::ExpectDialog(32552, {Click(1)});
    HostScript::ExpectPoint(30, 11);
    HostScript::ExpectPoint(10, 11);
    gMain.SideWalks();
    Host().EndAction();
    const std::vector<API_Element> parts = Parts("ZR_SIDEWALK");
    ASSERT_EQ(parts.size(), 3u);
    for (const API_Element& p : parts) {
        EXPECT_EQ(Number(p.header.guid, "latosinistro"), 1);
        std::vector<API_Coord3D> nodes = PlanNodes(p, "perimetro_base_SX");
        ASSERT_FALSE(nodes.empty());
        const double yRef = nodes[0].y;
        const std::vector<API_Coord3D> right = PlanNodes(p, "perimetro_base_DX");
        nodes.insert(nodes.end(), right.begin(), right.end());
        for (const API_Coord3D& n : nodes) {
            EXPECT_TRUE(std::fabs(n.y - 10) < kExact || std::fabs(n.y - 12) < kExact) << n.y;
            EXPECT_NEAR(n.z, Plane(n.x, yRef), kExact);
        }
    }
}

}  // namespace

namespace {

class LinearUpdateStepTest : public LinearFixture {};

// The Update button over two bridges is one step: when the second cannot be
// written, the first's update is undone too, the alert names the bridge it
// stopped at, and both still stand linked to their terrain at their old heights.
// A sidewalk whose stored edges cross (a result part without a body) is
// updated: its cut and fill parts would follow into the same shape and lose
// their bodies, so the update fails with its alert and every part keeps its
// edges and the body it had. The siblings refuse to follow the changed part
// in the same way.
TEST_F(LinearUpdateStepTest, AnUpdateThatLeavesAPartWithoutItsBodyFails)
{
    Terrain();
    SelectOnly({Polyline({{10, 10}, {30, 10}})});
    HostScript::ExpectDialog(32552, {Click(1)});
    HostScript::ExpectPoint(20, 12);
    gMain.SideWalks();
    Host().EndAction();
    const std::vector<API_Element> parts = Parts("ZR_SIDEWALK");
    ASSERT_EQ(parts.size(), 3u);
    API_Element result{};
    for (const API_Element& p : parts)
        if (Text(p.header.guid, "operatore") == "result")
            result = p;
    ASSERT_NE(result.header.guid, APINULLGuid);
    // The left edge's end swung across the right edge: the band's outline
    // crosses itself. The siblings refuse to follow into it (an alert).
    HostScript::ExpectAlert(1);
    SetCells(result.header.guid, "perimetro_base_SX", {{1, 1, -10.0}});
    auto hasBody = [](const API_Element& p) {
        API_ElemInfo3D info{};
        return ACAPI_Element_Get3DInfo(p.header, &info) == NoError && info.firstBody <= info.lastBody;
    };
    std::vector<std::vector<double>> edges;
    std::vector<bool> bodies;
    for (const API_Element& p : parts) {
        edges.push_back(Numbers(p.header.guid, "perimetro_base_SX"));
        bodies.push_back(hasBody(p));
    }
    ASSERT_FALSE(hasBody(result));
    SelectOnly({result.header.guid});
    HostScript::ExpectAlert(1, -1);
    gMain.Update();
    Host().EndAction();
    ASSERT_FALSE(HostScript::Alerts().empty());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(Numbers(parts[i].header.guid, "perimetro_base_SX"), edges[i]) << Text(parts[i].header.guid, "operatore");
        EXPECT_EQ(hasBody(parts[i]), bodies[i]) << Text(parts[i].header.guid, "operatore");
    }
}

TEST_F(LinearUpdateStepTest, AFailedUpdateUndoesTheWholeStepAndNamesTheObject)
{
    API_Element terrain = Terrain();
    for (const std::vector<API_Coord>& line : {std::vector<API_Coord>{{10, 20}, {30, 25}},
                                               std::vector<API_Coord>{{10, 5}, {30, 8}}}) {
        SelectOnly({Polyline(line)});
        HostScript::ExpectDialog(32579, {Click(1)});
        gMain.Bridges();
        Host().EndAction();
    }
    SelectOnly({terrain.header.guid});
    ASSERT_EQ(Host().UserElevateSelection(1.0), NoError);
    Host().EndAction();
    const std::vector<API_Element> bridges = Parts("ZR_BRIDGE");
    ASSERT_EQ(bridges.size(), 2u);
    std::vector<std::vector<API_Coord3D>> decks;
    for (const API_Element& b : bridges)
        decks.push_back(PlanNodes(Get(b.header.guid), "perimetro_base"));
    SelectOnly({bridges[0].header.guid, bridges[1].header.guid});
    HostCalls::InjectFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL, 1, -1);
    HostScript::ExpectAlert(1, -1);
    gMain.Update();
    HostCalls::ClearInjections();
    Host().EndAction();
    const std::string named = HostScript::Alerts().back().small;
    const bool namesOne = named.find(GuidText(bridges[0].header.guid).ToCStr(VF_String::EncUTF8).Get()) == 0 ||
                          named.find(GuidText(bridges[1].header.guid).ToCStr(VF_String::EncUTF8).Get()) == 0;
    EXPECT_TRUE(namesOne) << named;
    for (std::size_t i = 0; i < bridges.size(); ++i) {
        const std::vector<API_Coord3D> now = PlanNodes(Get(bridges[i].header.guid), "perimetro_base");
        ASSERT_EQ(now.size(), decks[i].size());
        for (std::size_t k = 0; k < now.size(); ++k)
            EXPECT_NEAR(now[k].z, decks[i][k].z, kExact);
        EXPECT_TRUE(Linked(bridges[i].header.guid, terrain.header.guid));
    }
}

}  // namespace
