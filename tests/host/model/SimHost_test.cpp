/*
 * Drives a simulated host through scripted user actions and API calls, then compares selections,
 * notifications and zoom boxes with values worked out by hand. Events reach the tests through one
 * global list that a plain callback fills, so a test empties it before the action it measures. The
 * zoom tests choose the current database, zoom, and read the stored box back. The last of them
 * also walks the undo history, so the order of its steps fixes each expected box.
 */
#include <utility>
#include <vector>

#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

std::vector<API_NotifyElementType> gEvents;

GSErrCode Record(const API_NotifyElementType* ev)
{
    gEvents.push_back(*ev);
    return NoError;
}

// Keeps the order the host reports, which callers compare too. A failed query returns an empty
// list, just as an empty selection does.
std::vector<API_Guid> Selected()
{
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    std::vector<API_Guid> out;
    if (ACAPI_Selection_Get(&info, &neigs, false) == NoError)
        for (const API_Neig& n : neigs)
            out.push_back(n.guid);
    // Released on both paths; info starts zeroed, so the field has a defined value even when the
    // query fails.
    BMKillHandle(info.marquee);
    return out;
}

TEST_F(HostDbTest, SelectingAGroupedElementSelectsItsGroupUnlessSuspended)
{
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid b = host->AddHotspot(1, 0);
    const API_Guid c = host->AddHotspot(2, 0);
    GS::Array<API_Guid> ab{a, b};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Tool(ab, 'GRUP'); }), NoError);

    host->UserSelect({b});
    // The picked element comes first and its group follows, so picking b gives b, a.
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, a}));
    host->UserDeselectAll();
    ASSERT_EQ(ACAPI_Element_Tool(GS::Array<API_Guid>{}, 'PSUS'), NoError);
    bool suspended = false;
    ASSERT_EQ(ACAPI_Environment('ISSG', &suspended), NoError);
    EXPECT_TRUE(suspended);
    // b is still grouped with a, but a must now stay out.
    host->UserSelect({b, c});
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, c}));
}

TEST_F(HostDbTest, UserToolsAreUndoStepsWithTheirEvents)
{
    gEvents.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Record);
    ACAPI_Notify_InstallElementObserver(Record);
    const API_Guid a = host->AddHotspot(0, 0);
    // The other catcher is for new elements; the drag and the deletion of a are heard through this
    // observer.
    ASSERT_EQ(ACAPI_Element_AttachObserver(a), NoError);
    host->UserSelect({a});

    const std::vector<API_Guid> copies = host->UserCopySelection(10, 0);
    ASSERT_EQ(copies.size(), 1u);
    // A batch is a begin marker, one element event and an end marker, so index 1 is the event
    // itself. Adding and selecting a left nothing in the list.
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Copy);

    gEvents.clear();
    // The copy leaves a selected: this drag takes it from y 0 to y 5, and the deletion below
    // removes it.
    ASSERT_EQ(host->UserDragSelection(0, 5), NoError);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Edit);
    EXPECT_EQ(Read(a).hotspot.pos.y, 5);

    gEvents.clear();
    ASSERT_EQ(host->UserDeleteSelection(), NoError);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Delete);
    EXPECT_EQ(gEvents[1].elemHead.guid, a);

    gEvents.clear();
    ASSERT_EQ(host->Undo(), NoError);  // the deletion
    EXPECT_TRUE(ACAPI_Element_Filter(a, 0));
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Undo);
}

// Elements of other databases, and in the 3D database the elements that are
// not part of the model, lie between the ones measured: each is left out.
TEST_F(HostDbTest, ZoomToFitCoversTheElementsOfTheCurrentDatabase)
{
    const API_WindowInfo ws = host->AddWorksheet("Survey", "W1");
    const HostModel::DbKey sheet{ws.typeID, ws.databaseUnId};
    API_Element spot{};
    spot.header.typeID = API_ElemType_Hotspot;
    spot.hotspot.pos = {-50, 60};
    API_Element line{};
    line.header.typeID = API_ElemType_Line;
    line.line.begC = {40, 41};
    line.line.endC = {42, -43};

    host->AddHotspot(-3, 2);
    ASSERT_NE(host->AddElement(spot, {}, sheet), APINULLGuid);
    host->AddLine({1, 1}, {7, -4});
    host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {5, -6}, {6, 3}, {0, 0}}, 1, {0, 0, 0});
    ASSERT_NE(host->AddElement(line, {}, sheet), APINULLGuid);
    host->AddHotspot(2, 9);
    // Taken before the first zoom, in the project's element order, so the loop at the end can
    // compare position by position.
    const std::vector<bool> memos = [&] {
        std::vector<bool> present;
        for (const auto& [order, rec] : std::as_const(host->Project().elements))
            present.push_back(rec.memo.Present());
        return present;
    }();

    struct Case {
        API_WindowTypeID kind;
        API_Guid id;
        API_Box box;
    };
    for (const Case& c : {Case{API_WindowType_FloorPlan, APINULLGuid, {-3, -6, 7, 9}},
                          Case{API_WindowType_3D, APINULLGuid, {0, -6, 6, 3}},  // the mesh alone
                          Case{ws.typeID, ws.databaseUnId, {-50, -43, 42, 60}}}) {
        API_WindowInfo db{};
        db.typeID = c.kind;
        db.databaseUnId = c.id;
        ASSERT_EQ(ACAPI_Database('CDAT', &db), NoError);
        ASSERT_EQ(ACAPI_Automate('ZOOM'), NoError);
        API_Box box{};
        ASSERT_EQ(ACAPI_Database('GZOM', &box), NoError);
        EXPECT_EQ(box.xMin, c.box.xMin) << c.kind;
        EXPECT_EQ(box.yMin, c.box.yMin) << c.kind;
        EXPECT_EQ(box.xMax, c.box.xMax) << c.kind;
        EXPECT_EQ(box.yMax, c.box.yMax) << c.kind;
    }
    EXPECT_EQ(host->Project().zoomCount, 3);
    // Measuring reads the records: none of them gains a memo it did not have.
    std::size_t k = 0;
    for (const auto& [order, rec] : std::as_const(host->Project().elements))
        EXPECT_EQ(rec.memo.Present(), memos[k++]) << order;
}

}  // namespace

namespace {

// Measures the current database. Failures are reported with EXPECT because ASSERT cannot be used
// in a function that returns a value.
API_Box Zoomed()
{
    EXPECT_EQ(ACAPI_Automate('ZOOM'), NoError);
    API_Box box{};
    EXPECT_EQ(ACAPI_Database('GZOM', &box), NoError);
    return box;
}

// Each call is a command of its own, so one Undo takes back exactly one hotspot.
API_Guid MadeHotspot(double x, double y)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Hotspot;
    e.hotspot.pos = {x, y};
    EXPECT_EQ(ACAPI_CallUndoableCommand("spot", [&] { return ACAPI_Element_Create(&e, nullptr); }), NoError);
    return e.header.guid;
}

// The box the project keeps while elements are added answers zoom to fit at
// once; every other change of the elements, and the changes undo makes, must
// show in the next answer as a measure of all of them would.
TEST_F(HostDbTest, ZoomToFitFollowsEveryChangeOfTheElements)
{
    // Every check zooms as well, so the next change always meets a freshly stored box.
    const auto expectBox = [](const char* step, API_Box want) {
        const API_Box got = Zoomed();
        EXPECT_EQ(got.xMin, want.xMin) << step;
        EXPECT_EQ(got.yMin, want.yMin) << step;
        EXPECT_EQ(got.xMax, want.xMax) << step;
        EXPECT_EQ(got.yMax, want.yMax) << step;
    };
    MadeHotspot(0, 0);
    const API_Guid far = MadeHotspot(10, 5);
    expectBox("two made", {0, 0, 10, 5});
    const API_Guid left = MadeHotspot(-4, 2);
    expectBox("one more made after a zoom", {-4, 0, 10, 5});

    // As many elements as before, and one stamp more, as a creation alone makes.
    ASSERT_EQ(ACAPI_CallUndoableCommand("delete", [&] { return ACAPI_Element_Delete(GS::Array<API_Guid>{far}); }),
              NoError);
    MadeHotspot(1, 1);
    // Left are (0,0), (-4,2) and (1,1). Merely growing the old box would keep 10 and 5 as its
    // maximum.
    expectBox("the far one deleted, another made", {-4, 0, 1, 2});

    API_Element moved = Read(left);
    moved.hotspot.pos = {3, 3};
    API_Element mask{};
    API_ELEM_MASK_SET(mask, hotspot, pos);
    ASSERT_EQ(ACAPI_CallUndoableCommand("move", [&] { return ACAPI_Element_Change(&moved, &mask, nullptr, 0, true); }),
              NoError);
    // The points are now (0,0), (3,3) and (1,1), so the left edge moves in from -4 to 0.
    expectBox("moved", {0, 0, 3, 3});

    // A command that moves it back, zooms and fails: its rollback changes no
    // stamp and no count.
    API_Element back = Read(left);
    back.hotspot.pos = {-4, 2};
    EXPECT_EQ(ACAPI_CallUndoableCommand("fails", [&] {
                  if (GSErrCode err = ACAPI_Element_Change(&back, &mask, nullptr, 0, true))
                      return err;
                  // A zoom inside the open command already sees its uncommitted move.
                  expectBox("moved back in the command", {-4, 0, 1, 2});
                  return APIERR_CANCEL;
              }),
              APIERR_CANCEL);
    expectBox("the failed command rolled back", {0, 0, 3, 3});

    // The failed command left no step, so the first Undo takes back the successful move, the next
    // the hotspot at (1,1), and the third the deletion.
    ASSERT_EQ(host->Undo(), NoError);
    expectBox("the move undone", {-4, 0, 1, 2});
    ASSERT_EQ(host->Undo(), NoError);
    expectBox("the last creation undone", {-4, 0, 0, 2});
    ASSERT_EQ(host->Undo(), NoError);
    expectBox("the deletion undone", {-4, 0, 10, 5});
    ASSERT_EQ(host->Redo(), NoError);
    expectBox("the deletion redone", {-4, 0, 0, 2});

    // Made while another database is current: the floor plan's box is found again.
    const API_WindowInfo ws = host->AddWorksheet("Survey", "W1");
    API_WindowInfo db{};
    db.typeID = ws.typeID;
    db.databaseUnId = ws.databaseUnId;
    ASSERT_EQ(ACAPI_Database('CDAT', &db), NoError);
    // With nothing to measure, the zoom succeeds and leaves the floor plan's box in place.
    expectBox("an empty worksheet keeps the last box", {-4, 0, 0, 2});
    MadeHotspot(-20, -30);
    // A single point gives a box of no width or height.
    expectBox("the worksheet's one element", {-20, -30, -20, -30});
    db = {};
    db.typeID = API_WindowType_FloorPlan;
    ASSERT_EQ(ACAPI_Database('CDAT', &db), NoError);
    MadeHotspot(2, 8);
    // The floor plan holds (0,0), (-4,2) and (2,8); the worksheet's (-20,-30) must not widen its
    // box.
    expectBox("back in the floor plan", {-4, 0, 2, 8});
}

}  // namespace
