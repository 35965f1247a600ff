// Survey points moved, copied and deleted with the host's own tools keep the
// break lines on them: the user's edits arrive as notification batches, the
// add-on's handler answers inside them.
#include "addon/2_sites/terrain/PointNotify.hpp"
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include <functional>

namespace {

class PointNotifyTest : public TerrainFixture {
protected:
    // What the user clicks: these elements and nothing else.
    void Only(const std::vector<API_Guid>& guids)
    {
        Host().UserDeselectAll();
        Host().UserSelect(guids);
    }
    API_Coord Pos(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.hotspot.pos;
    }
    // Every break line as its two ends, in the project's order.
    std::vector<std::pair<API_Coord, API_Coord>> Lines()
    {
        std::vector<std::pair<API_Coord, API_Coord>> out;
        for (const API_Element& e : Elements(EntConstraint, API_ElemType_Line))
            out.push_back({e.line.begC, e.line.endC});
        return out;
    }
    static bool Same(API_Coord a, API_Coord b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }
    static bool HasLine(const std::vector<std::pair<API_Coord, API_Coord>>& lines, API_Coord a, API_Coord b)
    {
        for (const auto& [p, q] : lines)
            if ((Same(p, a) && Same(q, b)) || (Same(p, b) && Same(q, a)))
                return true;
        return false;
    }
    // A triangle of survey points a (0, 0), b (10, 0), c (5, 10) with the
    // break lines a-b, b-c and c-a.
    void Triangle()
    {
        a = Point(0, 0, 100);
        b = Point(10, 0, 101);
        c = Point(5, 10, 102);
        Line(0, 0, 10, 0);
        Line(10, 0, 5, 10);
        Line(5, 10, 0, 0);
        ASSERT_EQ(Lines().size(), 3u);
    }
    API_Guid a{}, b{}, c{};
};

TEST_F(PointNotifyTest, DraggedPointsTakeTheEndsOfTheirBreakLinesAlong)
{
    Triangle();
    Only({b});
    ASSERT_EQ(Host().UserDragSelection(2, 3), NoError);
    EXPECT_TRUE(Same(Pos(b), {12, 3}));
    auto lines = Lines();
    EXPECT_TRUE(HasLine(lines, {0, 0}, {12, 3}));
    EXPECT_TRUE(HasLine(lines, {12, 3}, {5, 10}));
    EXPECT_TRUE(HasLine(lines, {5, 10}, {0, 0}));

    // A line between two dragged points follows both ends.
    Only({a, b});
    ASSERT_EQ(Host().UserDragSelection(-1, 1), NoError);
    lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(HasLine(lines, {-1, 1}, {11, 4}));
    EXPECT_TRUE(HasLine(lines, {11, 4}, {5, 10}));
    EXPECT_TRUE(HasLine(lines, {5, 10}, {-1, 1}));
}

TEST_F(PointNotifyTest, APointDraggedOntoAnotherGoesBackWithItsLines)
{
    Triangle();
    const auto before = Lines();
    Only({b});
    ASSERT_EQ(Host().UserDragSelection(-10, 0), NoError);
    EXPECT_TRUE(Same(Pos(b), {10, 0}));
    EXPECT_TRUE(Same(Pos(a), {0, 0}));
    const auto after = Lines();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [p, q] : before)
        EXPECT_TRUE(HasLine(after, p, q));

    // Two points dragged together where one lands on a third: only that one
    // goes back, the other moves and takes its line end along.
    Only({a, b});
    ASSERT_EQ(Host().UserDragSelection(5, 10), NoError);
    EXPECT_TRUE(Same(Pos(a), {0, 0}));
    EXPECT_TRUE(Same(Pos(b), {15, 10}));
    EXPECT_TRUE(HasLine(Lines(), {15, 10}, {5, 10}));
}

TEST_F(PointNotifyTest, CopiesTakeTheNextCodesInOrderAndKeepTheirLevels)
{
    Triangle();
    gMain.pointData.codePrefix = VF_String("Q", VF_String::EncASCII);
    gMain.pointData.comment = VF_String("copied", VF_String::EncASCII);
    gMain.pointData.codeNumber = 99998;
    Only({a, b, c});
    const std::vector<API_Guid> copies = Host().UserCopySelection(100, 0);
    ASSERT_EQ(copies.size(), 3u);
    const double levels[] = {100, 101, 102};
    const std::int64_t numbers[] = {99998, 99999, 0};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        UserData ud;
        API_Element e{};
        e.header.guid = copies[i];
        ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
        ASSERT_TRUE(ud.FromEntity(EntPoint, e.header, true));
        EXPECT_EQ(ud.name.ToCStr(VF_String::EncASCII).Get(), std::string("Q"));
        EXPECT_EQ(ud.number, numbers[i]);
        EXPECT_EQ(ud.comment.ToCStr(VF_String::EncASCII).Get(), std::string("copied"));
        EXPECT_EQ(ud.level, levels[i]);
        // The copy hears its own later edits.
        EXPECT_TRUE(Host().Project().Find(copies[i])->observed);
    }
    EXPECT_EQ(gMain.pointData.codeNumber, 1);
}

TEST_F(PointNotifyTest, ABreakLineCopiedWithItsPointsHearsItsOwnLaterEdits)
{
    Triangle();
    VF_List<API_Element> before;
    ASSERT_TRUE(gMain.GetEntities(EntConstraint, API_ElemType_Line, false, before));
    const API_Guid ab = before[0].header.guid;
    Only({a, b, ab});
    const std::vector<API_Guid> copies = Host().UserCopySelection(0, -20);
    ASSERT_EQ(copies.size(), 3u);
    // The copied line alone dragged off its points: it is put back on them.
    Only({copies[2]});
    ASSERT_EQ(Host().UserDragSelection(1, 1), NoError);
    EXPECT_TRUE(HasLine(Lines(), {0, -20}, {10, -20}));
}

TEST_F(PointNotifyTest, ACopyOnAnExistingPointGoesAndTheNumberStays)
{
    Triangle();
    gMain.pointData.codeNumber = 40;
    Only({a});
    const std::vector<API_Guid> copies = Host().UserCopySelection(10, 0);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Host().Project().Find(copies[0]), nullptr);
    EXPECT_EQ(Elements(EntPoint, API_ElemType_Hotspot).size(), 3u);
    EXPECT_EQ(gMain.pointData.codeNumber, 40);
}

TEST_F(PointNotifyTest, DeletingAPointDeletesTheBreakLinesThatEndedOnIt)
{
    Triangle();
    Only({b});
    ASSERT_EQ(Host().UserDeleteSelection(), NoError);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(HasLine(lines, {5, 10}, {0, 0}));
}

// The host refusing to delete a copy that landed on a survey point leaves
// two points at one place, and refusing to delete a break line whose point
// went leaves it dangling: either is said in an alert, never left in silence.
TEST_F(PointNotifyTest, ARefusedDeletionOfACopyOrOfALineIsAlerted)
{
    Triangle();
    struct Row {
        const char* what;
        std::function<void()> act;
        std::size_t points, lines;  // what the refusal leaves
    };
    const Row rows[] = {
        {"a copy onto a point", [&] { Only({a}); Host().UserCopySelection(10, 0); }, 4, 3},
        {"a point's break lines", [&] { Only({b}); ASSERT_EQ(Host().UserDeleteSelection(), NoError); }, 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        HostScript::ExpectAlert(1);
        SimHost::InjectCallFailure("ACAPI_Element_Delete", APIERR_GENERAL, 0, -1);
        r.act();
        SimHost::ClearCallFailures();
        ASSERT_EQ(HostScript::Alerts().size(), 1u);
        EXPECT_EQ(HostScript::Alerts()[0].large, "An element or record could not be created, changed or read.");
        HostScript::Reset();
        EXPECT_EQ(Elements(EntPoint, API_ElemType_Hotspot).size(), r.points);
        EXPECT_EQ(Lines().size(), r.lines);
        ASSERT_EQ(Host().Undo(), NoError);
        Host().EndAction();
    }
}

TEST_F(PointNotifyTest, ChangingAPointsSettingsMovesNoLine)
{
    Triangle();
    const auto before = Lines();
    Only({b});
    ASSERT_EQ(Host().UserChangeSelectionSettings(1, 7), NoError);
    const auto after = Lines();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [p, q] : before)
        EXPECT_TRUE(HasLine(after, p, q));
}

TEST_F(PointNotifyTest, TheAddonsOwnNewPointsAreNotRenumbered)
{
    gMain.pointData.codeNumber = 5;
    const API_Guid p = Point(0, 0, 1);
    UserData ud;
    API_Element e{};
    e.header.guid = p;
    ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
    ASSERT_TRUE(ud.FromEntity(EntPoint, e.header, true));
    EXPECT_EQ(ud.number, 5);
    EXPECT_EQ(gMain.pointData.codeNumber, 5);
}

TEST_F(PointNotifyTest, AfterAReopenTheUsersEditsStillReachThePointsAndLines)
{
    Triangle();
    std::string error;
    ASSERT_TRUE(Host().UserSaveProject("Triangle", error)) << error;
    ASSERT_TRUE(Host().UserOpenProject(Host().Home() + "/projects/Triangle/Triangle.json", error)) << error;
    // Observers are not saved: only the reopening gave them back.
    Only({b});
    ASSERT_EQ(Host().UserDragSelection(2, 3), NoError);
    auto lines = Lines();
    EXPECT_TRUE(HasLine(lines, {0, 0}, {12, 3}));
    EXPECT_TRUE(HasLine(lines, {12, 3}, {5, 10}));
    Only({c});
    ASSERT_EQ(Host().UserDeleteSelection(), NoError);
    lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(HasLine(lines, {0, 0}, {12, 3}));
}

// Break lines that lost a point while the add-on was not loaded go when it is.
class PointNotifyAtLoadTest : public AddonFixture {};

TEST_F(PointNotifyAtLoadTest, LoadingDeletesTheBreakLinesThatDoNotEndOnTwoPoints)
{
    PointData point;
    point.Default();
    point.layer = 1;
    ConstraintData line{1, 1, 1};
    ACAPI_CallUndoableCommand("survey", [&] {
        const bool ok = CreateSurveyPoint({0, 0}, point, 0) && CreateSurveyPoint({10, 0}, point, 0) &&
                        CreateBreakLine({0, 0}, {10, 0}, line, 0) && CreateBreakLine({10, 0}, {20, 5}, line, 0);
        return ok ? NoError : APIERR_GENERAL;
    });
    Host().EndAction();
    Load();
    VF_List<API_Element> lines;
    ASSERT_TRUE(gMain.GetEntities(EntConstraint, API_ElemType_Line, false, lines));
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines[0].line.endC.x, 10);
}

}  // namespace
