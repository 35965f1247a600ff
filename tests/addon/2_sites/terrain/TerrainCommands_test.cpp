// The terrain-model commands driven as the user drives them: dialogs,
// clicks, cancels and refusals at every stage, and what each leaves behind.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/Outline.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/library/Library.hpp"
#include "host/model/Project.hpp"
#include "host/types/CallLog.hpp"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using HostScript::Act::Choose;
using HostScript::Act::Click;
using HostScript::Act::TypeLong;
using HostScript::Act::TypeReal;

class TerrainCommandsTest : public TerrainFixture {
protected:
    UserData Record(const API_Guid& g)
    {
        API_Elem_Head h{};
        h.guid = g;
        UserData ud;
        EXPECT_TRUE(ud.FromEntity(EntPoint, h, false));
        return ud;
    }
    std::vector<API_Element> Hotspots() { return Elements(EntPoint, API_ElemType_Hotspot); }
    static void Ok(short dialog) { HostScript::ExpectDialog(dialog, {Click(1)}); }
};

TEST_F(TerrainCommandsTest, PointsGetConsecutiveNumbersThatWrapAfter99999)
{
    gMain.pointData.codeNumber = 99999;
    HostScript::ExpectDialog(32555, {TypeReal(9, 12.5), Click(1)});
    HostScript::ExpectPoint3D(1, 2, 7);  // the picked z is not the level
    HostScript::ExpectPoint(5, 6);
    HostScript::ExpectCancel();
    gMain.Points();
    Host().EndAction();
    const std::vector<API_Element> pts = Hotspots();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].hotspot.height, 0.0);
    const UserData a = Record(pts[0].header.guid), b = Record(pts[1].header.guid);
    EXPECT_EQ(a.level, 12.5);
    EXPECT_EQ(a.number, 99999);
    EXPECT_EQ(b.number, 0);
    EXPECT_EQ(gMain.pointData.codeNumber, 1);
    EXPECT_FALSE(gIsCreating);
}

TEST_F(TerrainCommandsTest, APointOnASurveyPointIsRefusedAndAnOrdinaryHotspotIsNot)
{
    Point(3, 3, 1);
    const API_Guid plain = Host().AddHotspot(8, 8);
    (void)plain;
    Ok(32555);
    HostScript::ExpectPoint(3.0005, 3);  // within 1 mm: the survey point is hit
    HostScript::ExpectAlert(1);          // one survey point per position
    HostScript::ExpectPoint(8, 8);
    HostScript::ExpectCancel();
    gMain.Points();
    Host().EndAction();
    EXPECT_EQ(Hotspots().size(), 2u);
    EXPECT_EQ(HostScript::Alerts().back().large, "A survey point already stands at this position.");
}

TEST_F(TerrainCommandsTest, EveryWayOutOfThePointCommandThatMakesNothingChangesNothing)
{
    Point(0, 0, 1);
    struct Row {
        const char* what;
        std::function<void()> script;
    };
    const std::vector<Row> rows = {
        {"dialog cancelled", [] { HostScript::ExpectDialogCancel(32555); }},
        {"first position cancelled",
         [] {
             Ok(32555);
             HostScript::ExpectCancel();
         }},
        {"input failing",
         [] {
             Ok(32555);
             HostScript::ExpectInputError(APIERR_GENERAL);
             HostScript::ExpectAlert(1);  // 12
         }},
        {"no story entry",
         [] {
             Ok(32555);
             HostScript::ExpectAlert(1);  // 43
             HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = Snapshot();
        row.script();
        gMain.Points();
        HostCalls::ClearInjections();
        // The next element the user makes is the user's, not taken for ours.
        EXPECT_FALSE(gIsCreating);
        Host().EndAction();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(TerrainCommandsTest, AHiddenLayerIsAskedAboutForEveryPointUntilTheUserReleasesIt)
{
    const API_AttributeIndex hidden = Host().AddLayer("survey", APILay_Hidden);
    gMain.pointData.layer = hidden;
    HostScript::ExpectDialog(32555, {Click(21)});  // the extra button skips the dialog's own check
    HostScript::ExpectPoint(1, 1);
    HostScript::ExpectAlert(2);  // keep it hidden: no point here, the input goes on
    HostScript::ExpectPoint(2, 2);
    HostScript::ExpectAlert(1);  // show and unlock
    HostScript::ExpectCancel();
    gMain.Points();
    Host().EndAction();
    const std::vector<API_Element> pts = Hotspots();
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].hotspot.pos.x, 2.0);
    EXPECT_FALSE(Host().Project().attributes.LayerHidden(hidden));
}

TEST_F(TerrainCommandsTest, EditingPointsChangesOnlyWhatTheDialogChanged)
{
    const API_Guid a = Point(0, 0, 1), b = Point(5, 0, 2), c = Point(9, 0, 3);
    const std::uint64_t stampC = Host().Project().Find(c)->elem.header.modiStamp;
    Host().Select({a, b});
    HostScript::ExpectDialog(32555, {HostScript::Act::Type(12, "00777"), Click(1)});
    gMain.Points();
    Host().EndAction();
    EXPECT_EQ(Record(a).number, 777);
    EXPECT_EQ(Record(b).number, 777);
    EXPECT_EQ(Record(a).level, 1.0);  // unchanged fields keep their values
    EXPECT_EQ(Record(b).level, 2.0);
    EXPECT_EQ(Host().Project().Find(c)->elem.header.modiStamp, stampC);
}

TEST_F(TerrainCommandsTest, BreakLinesChainFromPointToPoint)
{
    for (int i = 0; i < 5; ++i)
        Point(i * 10.0, 0, i);
    Ok(32545);
    HostScript::ExpectPoint(0, 0);
    HostScript::ExpectLine(10, 0);
    HostScript::ExpectLine(20, 0);
    HostScript::ExpectLine(30, 0);
    HostScript::ExpectLine(40, 0);
    HostScript::ExpectCancel();
    gMain.Constraints();
    Host().EndAction();
    EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), 4u);
}

TEST_F(TerrainCommandsTest, BreakLineInputRefusesEmptyGroundCrossingsAndTheSamePoint)
{
    Point(0, 0, 0);
    Point(10, 0, 0);
    Point(5, -5, 0);
    Point(5, 5, 0);
    Line(5, -5, 5, 5);
    const std::size_t before = Elements(EntConstraint, API_ElemType_Line).size();
    Ok(32545);
    HostScript::ExpectPoint(3, 3);    // empty ground
    HostScript::ExpectAlert(1);       // 32
    HostScript::ExpectPoint(0, 0);
    HostScript::ExpectLine(10, 0);    // crosses the existing line
    HostScript::ExpectAlert(1);       // 33
    HostScript::ExpectLine(7, 7);     // empty ground: the second position again
    HostScript::ExpectAlert(1);       // 32
    HostScript::ExpectLine(5, 5);     // shares an end: accepted
    HostScript::ExpectLine(5, 5);     // the same point twice ends the command
    gMain.Constraints();
    Host().EndAction();
    EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), before + 1);
}

TEST_F(TerrainCommandsTest, BreakLinesStayOnTheirPointsAndNeverCross)
{
    Point(0, 0, 0);
    Point(10, 0, 0);
    Point(0, 10, 0);
    Point(10, 10, 0);
    Line(0, 0, 10, 10);
    std::vector<API_Element> lines = Elements(EntConstraint, API_ElemType_Line);
    ASSERT_EQ(lines.size(), 1u);
    // Dragged off its points: both ends go back.
    Host().Select({lines[0].header.guid});
    Host().UserDragSelection(1, 0);
    lines = Elements(EntConstraint, API_ElemType_Line);
    EXPECT_EQ(lines[0].line.begC.x, 0.0);
    EXPECT_EQ(lines[0].line.endC.x, 10.0);
    // A copy that lands on no points goes; one that lands on points stays.
    Host().Select({lines[0].header.guid});
    Host().UserCopySelection(3, 0);
    EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), 1u);
    // A crossing line that reaches the project by a copy: the later one goes.
    Point(20, 0, 0);
    Point(20, 10, 0);
    Line(10, 0, 0, 10);  // made by the add-on: crosses the first
    EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), 1u);
}

// The ends an import holds for its lines stand for the host's only in the
// batch of the add-on's own new elements: any other run of the check reads
// the host, as a user may have moved the lines since; every run empties them.
TEST_F(TerrainCommandsTest, HeldEndsOfImportedLinesServeOnlyTheAddonsOwnBatch)
{
    for (const bool creating : {false, true}) {
        SCOPED_TRACE(creating ? "own batch" : "later batch");
        // Each round on points of its own, beside the lines of the one before.
        const double x = creating ? 100 : 0;
        for (const auto& [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {0, 5}, {10, 5}})
            Point(x + px, py, 0);
        const std::size_t before = Elements(EntConstraint, API_ElemType_Line).size();
        Line(x, 0, x + 10, 0);
        Line(x, 5, x + 10, 5);
        const std::vector<API_Element> lines = Elements(EntConstraint, API_ElemType_Line);
        ASSERT_EQ(lines.size(), before + 2);
        // Held as if the second still crossed the first.
        gOwnBreakLines.Start(2);
        gOwnBreakLines.Add(lines[before].header.guid, lines[before].line.begC, lines[before].line.endC);
        gOwnBreakLines.Add(lines[before + 1].header.guid, {x + 5, -5}, {x + 5, 5});
        CheckCrossings(creating);
        EXPECT_TRUE(gOwnBreakLines.Empty());
        EXPECT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), before + (creating ? 1 : 2));
    }
}

// While every line listed is one the import holds, the check reads the held
// ends in place; a line it must read from the host makes it copy the held
// ones before it. Either way the later of two crossing lines goes, with the
// ends each way gives it.
TEST_F(TerrainCommandsTest, CrossingCheckTakesHeldEndsAloneOrBeforeTheHostsOwn)
{
    for (const auto& [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {0, 5}, {10, 5}})
        Point(px, py, 0);
    struct Row {
        const char* what;
        std::vector<std::pair<API_Coord, API_Coord>> held;  // for the first lines, in order
        bool secondGoes;
    };
    const std::vector<Row> rows = {
        {"both held, the second held as crossing", {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}}, true},
        {"the first held as crossing the second's own ends", {{{5, 0}, {5, 10}}}, true},
        {"the first held where it is", {{{0, 0}, {10, 0}}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Line(0, 0, 10, 0);
        Line(0, 5, 10, 5);
        std::vector<API_Element> lines = Elements(EntConstraint, API_ElemType_Line);
        ASSERT_EQ(lines.size(), 2u);
        gOwnBreakLines.Start(row.held.size());
        for (std::size_t k = 0; k < row.held.size(); ++k)
            gOwnBreakLines.Add(lines[k].header.guid, row.held[k].first, row.held[k].second);
        CheckCrossings(true);
        const std::vector<API_Element> left = Elements(EntConstraint, API_ElemType_Line);
        ASSERT_EQ(left.size(), row.secondGoes ? 1u : 2u);
        EXPECT_EQ(left[0].header.guid, lines[0].header.guid);
        // A clean project for the next row.
        GS::Array<API_Guid> all;
        for (const API_Element& e : left)
            all.Push(e.header.guid);
        ACAPI_CallUndoableCommand("clear", [&] { return ACAPI_Element_Delete(all); });
        Host().EndAction();
        ASSERT_TRUE(Elements(EntConstraint, API_ElemType_Line).empty());
    }
}

TEST(BreakLineCrossings, IndexedRemovalAgreesWithThePlainRule)
{
    // Layouts that take each way of finding the candidates: a compact survey
    // (a grid by cell number), two surveys far apart (a table of the cells in
    // use), and short lines under long diagonals (a sweep, the grid being
    // too fine for them).
    struct Layout {
        const char* what;
        int count;
        double length;   // the lines' largest step in X and in Y
        double farAway;  // the second half's shift; 0 for one survey
        bool diagonal;
        int rounds;
    };
    const Layout layouts[] = {
        {"compact", 400, 6, 0, false, 5},
        {"two surveys far apart", 400, 6, 1e5, false, 3},
        {"short lines under long diagonals", 20000, 0.002, 0, true, 1},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0, l.diagonal ? 1000 : 100), d(-l.length, l.length);
        for (int round = 0; round < l.rounds; ++round) {
            std::vector<VF_Segment2D> segs;
            if (l.diagonal)
                for (const double y : {0.0, 1.0, 2.0})
                    segs.push_back(VF_Segment2D{{0, y}, {1000, 1000 - y}});
            for (int i = 0; i < l.count; ++i) {
                const double shift = i % 2 == 1 ? l.farAway : 0;
                const double t = u(rng);
                if (l.diagonal && i % 10 != 0) {
                    // Most cross the first diagonal (which keeps the plain
                    // rule quick), a few end on it.
                    const double e = i % 10 == 1 ? 0 : std::fabs(d(rng)) + 1e-4;
                    segs.push_back(VF_Segment2D{{t - e, t + e}, {t + l.length, t - l.length}});
                    continue;
                }
                const API_Coord a{u(rng) + shift, u(rng) + shift};
                segs.push_back(VF_Segment2D{a, {a.x + d(rng), a.y + d(rng)}});
            }
            // Shared ends and collinear overlaps must not count as crossings.
            segs.push_back(VF_Segment2D{segs[1].end, {segs[1].end.x + 1, segs[1].end.y}});
            const std::vector<std::size_t> plain = ConstraintDetail::CrossingLosers(segs, false);
            EXPECT_EQ(ConstraintDetail::CrossingLosers(segs, true), plain);
            EXPECT_FALSE(plain.empty());
        }
    }
}

TEST_F(TerrainCommandsTest, OutlineRefusalsAndCancelsLeaveTheProjectAsItWas)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1);
    struct Row {
        const char* what;
        std::function<void()> script;
        const char* report = "";  // the reason the report window gives, when the command ends with 0
    };
    const std::vector<Row> rows = {
        {"dialog cancelled", [] { HostScript::ExpectDialogCancel(32546); }},
        {"first corner cancelled",
         [] {
             Ok(32546);
             HostScript::ExpectCancel();
         }},
        {"polygon cancelled",
         [] {
             Ok(32546);
             HostScript::ExpectPoint(-1, -1);
             HostScript::ExpectCancel();
         }},
        {"polygon refused by the host (11)",
         [] {
             Ok(32546);
             HostScript::ExpectPoint(-1, -1);
             HostScript::ExpectPolygon({{false, {5, -1, 0}}});
             HostScript::ExpectAlert(1);
         }},
        {"figure of eight (15)",
         [] {
             Ok(32546);
             HostScript::ExpectPoint(-1, -1);
             HostScript::ExpectPolygon({{false, {11, 11, 0}}, {false, {11, -1, 0}}, {false, {-1, 11, 0}}});
             HostScript::ExpectAlert(1);
         }},
        {"too few points in the band (16)",
         [] {
             Ok(32546);
             HostScript::ExpectPoint(40, 40);
             HostScript::ExpectPolygon({{false, {60, 40, 0}}, {false, {60, 60, 0}}, {false, {40, 60, 0}}});
             HostScript::ExpectAlert(1);
         }},
        {"rectangle around fewer than two points",
         [] {
             HostScript::ExpectDialog(32546, {Choose(9), Click(1)});
             HostScript::ExpectPoint(-1, -1);
             HostScript::ExpectPolygon({{false, {1, 1, 0}}});
         },
         "No terrain outline was made: fewer than two survey points"},
        {"no current story (43)",
         [] {
             Ok(32546);
             HostScript::ExpectPoint(-1, -1);
             HostScript::ExpectPolygon({{false, {11, -1, 0}}, {false, {11, 11, 0}}, {false, {-1, 11, 0}}});
             HostScript::ExpectAlert(1);
             HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = Snapshot();
        SimHost::ClearReport();
        row.script();
        gMain.Outline();
        HostCalls::ClearInjections();
        Host().EndAction();
        EXPECT_EQ(Snapshot(), before);
        if (*row.report != '\0') {
            ASSERT_EQ(SimHost::ReportLines().size(), 1u);
            EXPECT_NE(SimHost::ReportLines()[0].text.find(row.report), std::string::npos)
                << SimHost::ReportLines()[0].text;
        }
    }
}

TEST_F(TerrainCommandsTest, ReplacingAnOutlineAsksAndAFailedComputationKeepsTheOldOne)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1);
    RectOutline(-1, -1, 11, 11);
    ASSERT_EQ(Elements(EntOutline, API_ElemType_Hatch).size(), 1u);
    const std::string before = Snapshot();
    // Keep: nothing changes.
    Ok(32546);
    HostScript::ExpectAlert(1);
    gMain.Outline();
    Host().EndAction();
    EXPECT_EQ(Snapshot(), before);
    // Replace, but the band holds too few points: the old outline stays.
    Ok(32546);
    HostScript::ExpectAlert(2);
    HostScript::ExpectPoint(40, 40);
    HostScript::ExpectPolygon({{false, {60, 40, 0}}, {false, {60, 60, 0}}, {false, {40, 60, 0}}});
    HostScript::ExpectAlert(1);  // 16
    gMain.Outline();
    Host().EndAction();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TerrainCommandsTest, AUsersHatchBecomesTheOutlineAndIsKeptWhenTheOldOneIs)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1);
    // Within the band: half the shown width (the diagonal over 25) each side.
    const API_Guid hatch = Host().UserDrawHatch({{-0.2, -0.2}, {10.2, -0.2}, {10.2, 10.2}, {-0.2, 10.2}});
    Host().EndAction();
    Host().Select({hatch});
    Ok(32546);
    gMain.Outline();
    Host().EndAction();
    ASSERT_EQ(Elements(EntOutline, API_ElemType_Hatch).size(), 1u);
    EXPECT_EQ(Host().Project().Find(hatch), nullptr);  // the source hatch is gone
    // A second hatch, with the old outline kept: the user's hatch stays too.
    const API_Guid second = Host().UserDrawHatch({{-2, -2}, {12, -2}, {12, 12}, {-2, 12}});
    Host().EndAction();
    Host().Select({second});
    Ok(32546);
    HostScript::ExpectAlert(1);
    gMain.Outline();
    Host().EndAction();
    EXPECT_NE(Host().Project().Find(second), nullptr);
    EXPECT_EQ(Elements(EntOutline, API_ElemType_Hatch).size(), 1u);
}

TEST_F(TerrainCommandsTest, EditingAnOutlineWithTooFewPointsLeftKeepsIt)
{
    Point(0, 0, 1);
    Point(10, 0, 1);
    Point(0, 10, 1);
    const API_Guid p4 = Point(10, 10, 1);
    RectOutline(-1, -1, 11, 11);
    std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    // Three of four vertices left on points: made again.
    Host().Select({p4});
    Host().UserDeleteSelection();
    Host().Select({outlines[0].header.guid});
    Ok(32546);
    gMain.Outline();
    Host().EndAction();
    outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    // Two left: 16, and the outline stays as it was.
    VF_List<API_Element> pts;
    gMain.GetEntities(EntPoint, API_ElemType_Hotspot, false, pts);
    Host().Select({pts[0].header.guid});
    Host().UserDeleteSelection();
    const std::string before = Snapshot();
    Host().Select({outlines[0].header.guid});
    Ok(32546);
    HostScript::ExpectAlert(1);
    gMain.Outline();
    Host().EndAction();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TerrainCommandsTest, TerrainRefusalsBeforeAndAfterItsDialogChangeNothing)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1 + x / 10);
    RectOutline(-1, -1, 11, 11);
    struct Row {
        const char* what;
        std::function<void()> script;
    };
    const std::vector<Row> rows = {
        {"dialog cancelled", [] { HostScript::ExpectDialogCancel(32547); }},
        {"no story entry (43)",
         [] {
             HostScript::ExpectAlert(1);
             HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
         }},
        {"the mesh refused (43)",
         [] {
             Ok(32547);
             HostScript::ExpectAlert(1);
             HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = Snapshot();
        row.script();
        gMain.Terrain();
        HostCalls::ClearInjections();
        Host().EndAction();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(Elements(EntTerrain, API_ElemType_Mesh).empty());
    }
    // A vertex whose point is on a hidden layer: 19 before the dialog.
    const API_AttributeIndex hidden = Host().AddLayer("hidden", APILay_Hidden);
    VF_List<API_Element> pts;
    gMain.GetEntities(EntPoint, API_ElemType_Hotspot, false, pts);
    API_Element e = pts[0];
    API_Element mask{};
    std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    e.header.layer = hidden;
    ACAPI_CallUndoableCommand("hide", [&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); });
    Host().EndAction();
    const std::string before = Snapshot();
    HostScript::ExpectAlert(1);
    gMain.Terrain();
    Host().EndAction();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(HostScript::Alerts().back().large, "An outline vertex lies on no survey point.");
}

TEST_F(TerrainCommandsTest, SampleSitesWithoutATriangleMakeNoOutline)
{
    const std::string folder = LANTOVA_SHARED_DIR "/data/xyz/bezitopo/";
    for (const char* name : {"flattri", "notri"}) {
        SCOPED_TRACE(name);
        std::ifstream in(folder + name + ".pnezd.csv");
        if (!in)
            GTEST_SKIP() << "the shared sample data is not there";
        std::string line;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        while (std::getline(in, line)) {
            std::stringstream row(line);
            std::string f[5];
            for (auto& s : f)
                std::getline(row, s, ',');
            const double x = std::stod(f[2]), y = std::stod(f[1]);
            Point(x, y, std::stod(f[3]));
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        const std::string before = Snapshot();
        Ok(32546);
        HostScript::ExpectPoint(x0 - 2, y0 - 2);
        HostScript::ExpectPolygon({{false, {x0 - 2, y1 + 2, 0}}, {false, {x1 + 2, y1 + 2, 0}}, {false, {x1 + 2, y0 - 2, 0}}});
        HostScript::ExpectAlert(1);  // 16
        gMain.Outline();
        Host().EndAction();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(HostScript::Alerts().back().large, "There are too few vertices.");
        TearDown();
        SetUp();
    }
}

TEST_F(TerrainCommandsTest, TwoPointsAtOnePositionAreRefused)
{
    Ok(32555);
    HostScript::ExpectPoint(0, 0);
    HostScript::ExpectPoint(0, 0);
    HostScript::ExpectAlert(1);  // 31: the sample's points 1 and 8 share (0, 0)
    HostScript::ExpectCancel();
    gMain.Points();
    Host().EndAction();
    EXPECT_EQ(Hotspots().size(), 1u);
}

TEST_F(TerrainCommandsTest, TerrainDefaultsAndAttachingAMesh)
{
    // No terrain and no outline: the dialog sets the last-used settings.
    HostScript::ExpectDialog(32547, {HostScript::Act::Type(47, "GROUND"), Click(1)});
    gMain.Terrain();
    EXPECT_EQ(gMain.terrainData.id.ToCStr(VF_String::EncUTF8).Get(), std::string("GROUND"));
    // A user's mesh becomes the terrain; its shallow skirt is deepened.
    const API_Guid mesh = Host().AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {5, 6, 7, 8}, {}, 0.5);
    ASSERT_NE(Host().Project().Find(mesh), nullptr);
    Host().Select({mesh});
    VF_List<API_Element> selected;
    ASSERT_TRUE(VF_Selection::GetSelected(selected, true, API_ElemType_Mesh, true, false, -1));
    ASSERT_EQ(selected.GetCount(), 1);
    HostScript::ExpectDialogCancel(32527);
    gMain.MeshAC();
    EXPECT_TRUE(Elements(EntTerrain, API_ElemType_Mesh).empty());
    Ok(32527);
    gMain.MeshAC();
    Host().EndAction();
    const std::vector<API_Element> terrains = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(terrains.size(), 1u);
    EXPECT_GE(terrains[0].mesh.skirtLevel, 1.0 - 5);
    // With a terrain present the outline command refuses with its alert.
    HostScript::ExpectAlert(1);
    gMain.Outline();
    EXPECT_EQ(HostScript::Alerts().back().large, "The project has a terrain: its outline cannot be drawn again.");
}

TEST_F(TerrainCommandsTest, TheTerrainRecordKeepsTheOffsetItsSurveyWasPlacedWith)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1 + x / 10);
    RectOutline(-1, -1, 11, 11);
    gOffset = {538440.38291, -20.25};
    BuildTerrain();
    gOffset = {0, 0};
    const std::vector<API_Element> terrains = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(terrains.size(), 1u);
    UserData ud;
    ASSERT_TRUE(ud.IsEntity(EntTerrain, terrains[0].header, false));
    EXPECT_EQ(ud.offsetX, 538440.38291);
    EXPECT_EQ(ud.offsetY, -20.25);
}

TEST_F(TerrainCommandsTest, InTheSOSIModeATerrainNeedsTheCoordinateLocatorPart)
{
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0})
            Point(x, y, 1);
    RectOutline(-1, -1, 11, 11);
    gIsACNorvegian = true;
    // Without the part: its lookup asks for a folder and alerts; nothing is made.
    HostLibrary::SetBuiltInFolder(LANTOVA_SOURCE_DIR "/tests/data/TRB_Library");
    HostFolderDialog::ExpectCancel();
    HostScript::ExpectAlert(1, -1);
    gMain.Terrain();
    Host().EndAction();
    EXPECT_TRUE(Elements(EntTerrain, API_ElemType_Mesh).empty());
    // With it the terrain is built as outside the SOSI mode.
    HostLibrary::SetBuiltInFolder(LANTOVA_SOURCE_DIR "/library");
    BuildTerrain();
    gIsACNorvegian = false;
    EXPECT_EQ(Elements(EntTerrain, API_ElemType_Mesh).size(), 1u);
}

}  // namespace
