#include <cstring>
#include <vector>

#include "host/api/types/ApiAttributes.hpp"
#include "host/api/types/ApiNotify.hpp"
#include "host/api/types/ApiSolidLink.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Undo.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

API_Guid NewHotspot(double x)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Hotspot;
    e.hotspot.pos = {x, 0};
    EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), NoError);
    return e.header.guid;
}

GSErrCode Move(const API_Guid& g, double x)
{
    API_Element e{};
    e.header.guid = g;
    if (GSErrCode err = ACAPI_Element_Get(&e))
        return err;
    e.hotspot.pos.x = x;
    API_Element mask{};
    API_ELEM_MASK_SET(mask, hotspot, pos);
    return ACAPI_Element_Change(&e, &mask, nullptr, 0, true);
}

std::size_t Count()
{
    GS::Array<API_Guid> all;
    ACAPI_Element_GetElemList(API_ElemType_None, &all);
    return all.GetSize();
}

TEST_F(HostDbTest, AFailingBodyIsRolledBackAndASuccessfulOneKept)
{
    const API_Guid kept = host->AddHotspot(1, 0);
    API_Guid made{};
    EXPECT_EQ(Step([&] {
                  made = NewHotspot(5);
                  EXPECT_EQ(Move(kept, 9), NoError);
                  return APIERR_CANCEL;
              }),
              APIERR_CANCEL);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Read(kept).hotspot.pos.x, 1);
    EXPECT_TRUE(HostModel::Undo::History().empty());

    // a body that returns 0 keeps everything, even after an error of its own
    EXPECT_EQ(Step([&] {
                  NewHotspot(5);
                  EXPECT_EQ(Move(APINULLGuid, 1), APIERR_BADID);
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(HostModel::Undo::History().size(), 1u);
}

TEST_F(HostDbTest, ANestedFailureUndoesOnlyItsOwnChanges)
{
    const API_Guid g = host->AddHotspot(1, 0);
    ASSERT_EQ(Step([&] {
                  EXPECT_EQ(Move(g, 2), NoError);
                  EXPECT_EQ(Step([&] {
                                EXPECT_EQ(Move(g, 3), NoError);
                                NewHotspot(7);
                                return APIERR_GENERAL;
                            }),
                            APIERR_GENERAL);
                  EXPECT_EQ(Read(g).hotspot.pos.x, 2);  // the save point restored the outer change
                  EXPECT_EQ(Step([&] { return Move(g, 4); }), NoError);
                  return NoError;
              }),
              NoError);
    EXPECT_EQ(Read(g).hotspot.pos.x, 4);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(HostModel::Undo::History().size(), 1u);  // one step for the whole command
    const auto& log = HostModel::Undo::Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "savepoint rollback test step");
    EXPECT_EQ(log[1], "savepoint commit test step");
    EXPECT_EQ(log[2], "commit test step");
}

TEST_F(HostDbTest, UndoAndRedoRestoreStatesWithFreshStampsAndKeepCreationOrder)
{
    const API_Guid first = host->AddHotspot(1, 0);
    const API_Guid second = host->AddHotspot(2, 0);
    GS::Array<API_Guid> gone{first};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(gone); }), NoError);
    ASSERT_EQ(Step([&] { return Move(second, 8); }), NoError);
    const std::uint64_t movedStamp = Read(second).header.modiStamp;

    EXPECT_EQ(host->Undo(), NoError);
    EXPECT_EQ(Read(second).hotspot.pos.x, 2);
    EXPECT_GT(Read(second).header.modiStamp, movedStamp);
    EXPECT_EQ(host->Undo(), NoError);
    GS::Array<API_Guid> all;
    ACAPI_Element_GetElemList(API_ElemType_None, &all);
    EXPECT_EQ(all, (GS::Array<API_Guid>{first, second}));  // the restored element keeps its place
    EXPECT_EQ(host->Undo(), APIERR_UNDOEMPTY);

    EXPECT_EQ(host->Redo(), NoError);
    EXPECT_FALSE(ACAPI_Element_Filter(first, 0));
    EXPECT_EQ(host->Redo(), NoError);
    EXPECT_EQ(Read(second).hotspot.pos.x, 8);
    EXPECT_EQ(host->Redo(), APIERR_UNDOEMPTY);

    // a new step clears what could be redone
    EXPECT_EQ(host->Undo(), NoError);
    ASSERT_EQ(Step([&] { return Move(second, 3); }), NoError);
    EXPECT_EQ(host->Redo(), APIERR_UNDOEMPTY);
}

TEST_F(HostDbTest, AttributeChangesInsideAStepAreRolledBackWithIt)
{
    API_Attribute layer{};
    layer.header.typeID = API_AttrType_Layer;
    std::strcpy(layer.header.name, "Temporary");
    EXPECT_EQ(Step([&] {
                  EXPECT_EQ(ACAPI_Attribute_Create(&layer, nullptr), NoError);
                  return APIERR_CANCEL;
              }),
              APIERR_CANCEL);
    API_AttributeIndex n = 0;
    ACAPI_Attribute_GetNum(API_AttrType_Layer, &n);
    EXPECT_EQ(n, 1);
    // outside a step attributes need no scope
    EXPECT_EQ(ACAPI_Attribute_Create(&layer, nullptr), NoError);
}

// Records every event a handler receives as "kind" texts.
std::vector<std::pair<API_ElementDBEventID, API_Guid>> gEvents;
API_Element gParent{};
bool gHadParent = false;

GSErrCode Recorder(const API_NotifyElementType* ev)
{
    gEvents.push_back({ev->notifID, ev->elemHead.guid});
    if (ev->notifID == APINotifyElement_Change) {
        gParent = API_Element{};
        gHadParent = ACAPI_Notify_GetParentElement(&gParent, nullptr, 0, nullptr) == NoError;
    }
    return NoError;
}

TEST_F(HostDbTest, ABatchReportsEachElementOnceWithItsNetEffect)
{
    gEvents.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Recorder);
    ACAPI_Notify_InstallElementObserver(Recorder);
    const API_Guid watched = host->AddHotspot(1, 0);
    const API_Guid unwatched = host->AddHotspot(2, 0);
    ASSERT_EQ(ACAPI_Element_AttachObserver(watched), NoError);

    API_Guid fresh{}, brief{};
    ASSERT_EQ(Step([&] {
                  EXPECT_EQ(Move(watched, 3), NoError);
                  EXPECT_EQ(Move(watched, 4), NoError);
                  EXPECT_EQ(Move(unwatched, 5), NoError);
                  fresh = NewHotspot(6);
                  EXPECT_EQ(Move(fresh, 7), NoError);
                  brief = NewHotspot(8);
                  GS::Array<API_Guid> g{brief};
                  return ACAPI_Element_Delete(g);
              }),
              NoError);
    EXPECT_TRUE(gEvents.empty());  // nothing before the action ends
    host->EndAction();

    // one handler: begin marker, events by first change, end marker
    ASSERT_EQ(gEvents.size(), 4u);
    EXPECT_EQ(gEvents[0].first, APINotifyElement_BeginEvents);
    EXPECT_EQ(gEvents[1], std::make_pair(APINotifyElement_Change, watched));
    EXPECT_EQ(gEvents[2], std::make_pair(APINotifyElement_New, fresh));
    EXPECT_EQ(gEvents[3].first, APINotifyElement_EndEvents);
    EXPECT_TRUE(gHadParent);
    EXPECT_EQ(gParent.hotspot.pos.x, 1);  // as it was before its first change in the batch

    gEvents.clear();
    host->EndAction();
    EXPECT_TRUE(gEvents.empty());  // a handler without events gets nothing
    API_Element e{};
    EXPECT_EQ(ACAPI_Notify_GetParentElement(&e, nullptr, 0, nullptr), APIERR_GENERAL);
}

GSErrCode Reacting(const API_NotifyElementType* ev)
{
    gEvents.push_back({ev->notifID, ev->elemHead.guid});
    if (ev->notifID == APINotifyElement_New) {
        EXPECT_EQ(Move(ev->elemHead.guid, 50), NoError);  // no step needed inside a handler
    }
    return NoError;
}

TEST_F(HostDbTest, ChangesMadeByAHandlerJoinTheActionAndAreNotReportedAgain)
{
    gEvents.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Reacting);
    API_Guid g{};
    ASSERT_EQ(Step([&] {
                  g = NewHotspot(1);
                  return NoError;
              }),
              NoError);
    host->EndAction();
    EXPECT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(Read(g).hotspot.pos.x, 50);
    gEvents.clear();
    host->EndAction();
    EXPECT_TRUE(gEvents.empty());
    // the handler's change belongs to the user's step: one undo removes both
    EXPECT_EQ(HostModel::Undo::History().size(), 1u);
    EXPECT_EQ(host->Undo(), NoError);
    EXPECT_FALSE(ACAPI_Element_Filter(g, 0));
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
    host->EndAction();
}

TEST_F(HostDbTest, SolidLinksKeepTheirOrderTimeAndFlags)
{
    const API_Guid mesh = host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {9, 0}, {9, 9}, {0, 0}}, 1, {0});
    const API_Guid cut1 = host->AddPolygonElement(API_ElemType_Slab, {{1, 1}, {2, 1}, {2, 2}, {1, 1}});
    const API_Guid cut2 = host->AddPolygonElement(API_ElemType_Slab, {{3, 3}, {4, 3}, {4, 4}, {3, 3}});
    const API_Guid spot = host->AddHotspot(0, 0);
    HostModel::TheProject().links.FreezeClock(1000);

    EXPECT_EQ(ACAPI_Element_SolidLink_Create(mesh, cut1, APISolid_Subtract, 0), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);
    ASSERT_EQ(Step([&] {
                  EXPECT_EQ(ACAPI_Element_SolidLink_Create(mesh, cut2, APISolid_SubtractDown, 4), NoError);
                  EXPECT_EQ(ACAPI_Element_SolidLink_Create(mesh, cut1, APISolid_Add, 8), NoError);
                  EXPECT_EQ(ACAPI_Element_SolidLink_Create(mesh, cut1, APISolid_Subtract, 0), APIERR_LINKEXIST);
                  EXPECT_EQ(ACAPI_Element_SolidLink_Create(mesh, spot, APISolid_Subtract, 0), APIERR_BADELEMENTTYPE);
                  return NoError;
              }),
              NoError);

    GS::Array<API_Guid> ops;
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), NoError);
    EXPECT_EQ(ops, (GS::Array<API_Guid>{cut2, cut1}));
    GSTime t = 0;
    std::uint32_t sub = 0, flags = 0;
    API_SolidOperationID op{};
    ASSERT_EQ(ACAPI_Element_SolidLink_GetTime(mesh, cut1, &t, &sub), NoError);
    EXPECT_EQ(t, 1000);
    EXPECT_EQ(sub, 2u);  // the second link made at that time
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperation(mesh, cut2, &op), NoError);
    EXPECT_EQ(op, APISolid_SubtractDown);
    ASSERT_EQ(ACAPI_Element_SolidLink_GetFlags(mesh, cut1, &flags), NoError);
    EXPECT_EQ(flags, 8u);

    // a deleted operator stays listed; a deleted target takes its links along
    GS::Array<API_Guid> del{cut2};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(del); }), NoError);
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), NoError);
    EXPECT_EQ(ops.GetSize(), 2u);
    EXPECT_EQ(Step([&] { return ACAPI_Element_SolidLink_Remove(mesh, cut2); }), NoError);
    EXPECT_EQ(Step([&] { return ACAPI_Element_SolidLink_Remove(mesh, cut2); }), APIERR_LINKNOTEXIST);
    GS::Array<API_Guid> target{mesh};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(target); }), NoError);
    EXPECT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), APIERR_GENERAL);
    EXPECT_TRUE(ops.IsEmpty());

    // undo brings the target back with its link
    EXPECT_EQ(host->Undo(), NoError);
    EXPECT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), NoError);
    EXPECT_EQ(ops, (GS::Array<API_Guid>{cut1}));
}

}  // namespace
