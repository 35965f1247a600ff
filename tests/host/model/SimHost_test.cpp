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

std::vector<API_Guid> Selected()
{
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    std::vector<API_Guid> out;
    if (ACAPI_Selection_Get(&info, &neigs, false) == NoError)
        for (const API_Neig& n : neigs)
            out.push_back(n.guid);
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
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, a}));
    host->UserDeselectAll();
    ASSERT_EQ(ACAPI_Element_Tool(GS::Array<API_Guid>{}, 'PSUS'), NoError);
    bool suspended = false;
    ASSERT_EQ(ACAPI_Environment('ISSG', &suspended), NoError);
    EXPECT_TRUE(suspended);
    host->UserSelect({b, c});
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, c}));
}

TEST_F(HostDbTest, UserToolsAreUndoStepsWithTheirEvents)
{
    gEvents.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Record);
    ACAPI_Notify_InstallElementObserver(Record);
    const API_Guid a = host->AddHotspot(0, 0);
    ASSERT_EQ(ACAPI_Element_AttachObserver(a), NoError);
    host->UserSelect({a});

    const std::vector<API_Guid> copies = host->UserCopySelection(10, 0);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Copy);

    gEvents.clear();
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
