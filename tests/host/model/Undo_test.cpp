#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/api/Selectors.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Hooks.hpp"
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

// Elements made in a step and then changed in it, by the step itself or by
// save points inside it: the step holds one entry for each, undo removes
// them and redo brings back their last state.
TEST_F(HostDbTest, ElementsMadeAndChangedInOneStepAreOneEntryEach)
{
    const API_Guid old = host->AddHotspot(1, 0);
    API_Guid outer{}, inner{}, dropped{};
    ASSERT_EQ(Step([&] {
                  outer = NewHotspot(10);
                  EXPECT_EQ(Step([&] {
                                inner = NewHotspot(20);
                                return Move(outer, 11);
                            }),
                            NoError);
                  EXPECT_EQ(Step([&] {
                                EXPECT_EQ(Move(inner, 21), NoError);
                                EXPECT_EQ(Move(old, 2), NoError);
                                return APIERR_CANCEL;  // rolled back: inner stays at 20, old at 1
                            }),
                            APIERR_CANCEL);
                  dropped = NewHotspot(30);
                  GS::Array<API_Guid> gone{dropped};
                  EXPECT_EQ(ACAPI_Element_Delete(gone), NoError);
                  EXPECT_EQ(Move(inner, 22), NoError);
                  return Move(old, 3);
              }),
              NoError);
    ASSERT_EQ(HostModel::Undo::History().size(), 1u);
    const auto& before = HostModel::Undo::History().back().before;
    ASSERT_EQ(before.size(), 4u);  // outer, inner, dropped, old: once each
    for (std::size_t i = 0; i < before.size(); ++i)
        for (std::size_t j = i + 1; j < before.size(); ++j)
            EXPECT_NE(before.Guid(i), before.Guid(j));

    EXPECT_EQ(host->Undo(), NoError);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Read(old).hotspot.pos.x, 1);
    EXPECT_EQ(host->Redo(), NoError);
    EXPECT_EQ(Count(), 3u);
    EXPECT_EQ(Read(outer).hotspot.pos.x, 11);
    EXPECT_EQ(Read(inner).hotspot.pos.x, 22);
    EXPECT_EQ(Read(old).hotspot.pos.x, 3);
    EXPECT_FALSE(ACAPI_Element_Filter(dropped, 0));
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

std::vector<std::pair<API_ElementDBEventID, API_Guid>> gPointEvents;

GSErrCode PointCatcher(const API_NotifyElementType* ev)
{
    gPointEvents.push_back({ev->notifID, ev->elemHead.guid});
    return NoError;
}

// Each handler hears exactly the events its catchers name, in the batch's
// order, whichever events of the batch it misses (other types, at the start,
// in between or at the end, elements created and deleted in the batch); the
// delivery log says the same. A batch is written as its creations: H a
// hotspot, L a line, x a hotspot deleted again.
TEST_F(HostDbTest, EachHandlerHearsTheNewElementsItsCatchersName)
{
    API_ToolBoxItem points{};
    points.typeID = API_ElemType_Hotspot;
    ACAPI_Notify_CatchNewElement(&points, PointCatcher);
    ACAPI_Notify_CatchNewElement(nullptr, Recorder);
    auto line = [] {
        API_Element e{};
        e.header.typeID = API_ElemType_Line;
        e.line.endC = {1, 1};
        EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), NoError);
        return e.header.guid;
    };
    auto heard = [](const std::vector<std::pair<API_ElementDBEventID, API_Guid>>& events) {
        std::vector<API_Guid> guids;
        if (events.empty())
            return guids;
        EXPECT_EQ(events.front().first, APINotifyElement_BeginEvents);
        EXPECT_EQ(events.back().first, APINotifyElement_EndEvents);
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].first, APINotifyElement_New);
            guids.push_back(events[i].second);
        }
        return guids;
    };
    for (const std::string batch : {"LHLHxL", "HHLxL", "HxHL", "xLL"}) {
        SCOPED_TRACE(batch);
        gEvents.clear();
        gPointEvents.clear();
        HostModel::Notify::ClearDeliveryLog();
        std::vector<API_Guid> all, hotspots;
        ASSERT_EQ(Step([&] {
                      for (const char c : batch) {
                          if (c == 'L') {
                              all.push_back(line());
                          } else if (c == 'H') {
                              all.push_back(NewHotspot(1));
                              hotspots.push_back(all.back());
                          } else {
                              GS::Array<API_Guid> g{NewHotspot(2)};
                              EXPECT_EQ(ACAPI_Element_Delete(g), NoError);
                          }
                      }
                      return NoError;
                  }),
                  NoError);
        host->EndAction();
        EXPECT_EQ(heard(gEvents), all);
        EXPECT_EQ(heard(gPointEvents), hotspots);
        std::vector<API_Guid> logged[2];
        for (const auto& d : HostModel::Notify::DeliveryLog())
            if (d.kind == APINotifyElement_New)
                logged[d.proc == reinterpret_cast<void*>(PointCatcher) ? 0 : 1].push_back(d.guid);
        EXPECT_EQ(logged[0], hotspots);
        EXPECT_EQ(logged[1], all);
    }
    ACAPI_Notify_CatchNewElement(&points, nullptr);
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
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

// A step that is rolled back, however it ends, leaves neither changes nor
// events behind; only element-notification handlers share the user's step.
using Events = std::vector<std::pair<API_ElementDBEventID, API_Guid>>;
Events gSeen;

GSErrCode Collect(const API_NotifyElementType* ev)
{
    if (ev->notifID != APINotifyElement_BeginEvents && ev->notifID != APINotifyElement_EndEvents)
        gSeen.push_back({ev->notifID, ev->elemHead.guid});
    return NoError;
}

GSErrCode Remove(const API_Guid& g)
{
    GS::Array<API_Guid> list{g};
    return ACAPI_Element_Delete(list);
}

class RollbackTest : public HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        gSeen.clear();
        ACAPI_Notify_CatchNewElement(nullptr, Collect);
        ACAPI_Notify_InstallElementObserver(Collect);
        watched = host->AddHotspot(1, 0);
        ASSERT_EQ(ACAPI_Element_AttachObserver(watched), NoError);
    }
    // The events of the action that just ended.
    Events Delivered()
    {
        host->EndAction();
        Events out = gSeen;
        gSeen.clear();
        return out;
    }
    API_Guid watched{};
};

TEST_F(RollbackTest, ARolledBackStepDeliversNoEventOfItsOwn)
{
    struct Case {
        const char* name;
        std::function<GSErrCode(const API_Guid& watched)> body;
        // The events that must remain, by kind, all for the watched element.
        std::vector<API_ElementDBEventID> remaining;
    };
    const Case cases[] = {
        {"create", [](const API_Guid&) { NewHotspot(5); return APIERR_CANCEL; }, {}},
        {"change", [](const API_Guid& w) { EXPECT_EQ(Move(w, 9), NoError); return APIERR_CANCEL; }, {}},
        {"delete", [](const API_Guid& w) { EXPECT_EQ(Remove(w), NoError); return APIERR_CANCEL; }, {}},
        {"nested create under a kept step",
         [](const API_Guid&) {
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [] { NewHotspot(5); return APIERR_GENERAL; }), APIERR_GENERAL);
             return NoError;
         },
         {}},
        {"nested delete after a kept change",
         [](const API_Guid& w) {
             EXPECT_EQ(Move(w, 2), NoError);
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [&] { return Remove(w) == NoError ? APIERR_GENERAL : 0; }),
                       APIERR_GENERAL);
             return NoError;
         },
         {APINotifyElement_Change}},
        {"nested change kept, outer rolled back",
         [](const API_Guid& w) {
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [&] { return Move(w, 3); }), NoError);
             return APIERR_CANCEL;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Delivered().size(), 0u);
        Step([&] { return c.body(watched); });
        const Events got = Delivered();
        ASSERT_EQ(got.size(), c.remaining.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.remaining[i]);
            EXPECT_EQ(got[i].second, watched);
        }
        // reset the watched element for the next row
        if (Read(watched).hotspot.pos.x != 1) {
            ASSERT_EQ(Step([&] { return Move(watched, 1); }), NoError);
        }
        Delivered();
    }
}

TEST_F(RollbackTest, TheScriptedUsersFailedToolStepsDeliverNothing)
{
    const API_AttributeIndex locked = host->AddLayer("Locked", APILay_Locked);
    const API_Guid frozen = host->AddHotspot(3, 0, locked);
    const std::size_t before = HostModel::TheProject().elements.size();

    // the copy of the second element fails on its locked layer: the first copy goes too
    host->Select({watched, frozen});
    host->UserCopySelection(10, 0);
    EXPECT_EQ(HostModel::TheProject().elements.size(), before);
    EXPECT_TRUE(Delivered().empty());

    // the drag stops at an element that is gone: the watched one is not reported
    host->UserDeselectAll();
    host->Select({watched, API_Guid{0x1234, 0, 0, 0, 0, {}}});
    EXPECT_NE(host->UserDragSelection(4, 0), NoError);
    EXPECT_EQ(Read(watched).hotspot.pos.x, 1);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(RollbackTest, AThrowingBodyIsRolledBackRecordedAndItsStepEnded)
{
    API_Guid made{};
    EXPECT_THROW(Step([&]() -> GSErrCode {
                     made = NewHotspot(5);
                     EXPECT_EQ(Move(watched, 7), NoError);
                     throw std::logic_error("The process is interrupted!");
                 }),
                 std::logic_error);
    EXPECT_EQ(HostModel::Undo::Depth(), 0);
    EXPECT_FALSE(ACAPI_Element_Filter(made, 0));
    EXPECT_EQ(Read(watched).hotspot.pos.x, 1);
    const auto violations = HostLog::TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].call, "ACAPI_CallUndoableCommand");
    EXPECT_TRUE(Delivered().empty());

    // no step is left open to accept a change
    EXPECT_EQ(Move(watched, 8), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);

    // thrown from a nested body: both levels end, nothing stays
    EXPECT_THROW(Step([&]() -> GSErrCode {
                     NewHotspot(6);
                     return ACAPI_CallUndoableCommand("inner", []() -> GSErrCode { throw std::logic_error("x"); });
                 }),
                 std::logic_error);
    EXPECT_EQ(HostModel::Undo::Depth(), 0);
    EXPECT_EQ(HostModel::TheProject().elements.size(), 1u);
    EXPECT_EQ(TakeViolations(), 2u);  // each level reports the body that left it
    EXPECT_TRUE(HostModel::Undo::History().empty());
}

GSErrCode gToolChangeResult = NoError;
API_Guid gToolChangeMade{};

GSErrCode CreateOnToolChange(const API_ToolBoxItem*)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Hotspot;
    gToolChangeResult = ACAPI_Element_Create(&e, nullptr);
    return NoError;
}

GSErrCode CreateInOwnStepOnToolChange(const API_ToolBoxItem*)
{
    gToolChangeResult = ACAPI_CallUndoableCommand("tool", [] {
        gToolChangeMade = NewHotspot(4);
        return NoError;
    });
    return NoError;
}

TEST_F(RollbackTest, AToolChangeHandlerNeedsAStepOfItsOwn)
{
    API_ToolBoxItem tool{};
    tool.typeID = API_ElemType_Mesh;

    ACAPI_Notify_CatchToolChange(CreateOnToolChange);
    ASSERT_EQ(ACAPI_Environment('STBX', &tool), NoError);
    Delivered();
    EXPECT_EQ(gToolChangeResult, APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);
    EXPECT_EQ(HostModel::TheProject().elements.size(), 1u);

    // with a step of its own the change is kept, undoable and reported
    ACAPI_Notify_CatchToolChange(CreateInOwnStepOnToolChange);
    tool.typeID = API_ElemType_Slab;
    ASSERT_EQ(ACAPI_Environment('STBX', &tool), NoError);
    const Events got = Delivered();
    EXPECT_EQ(gToolChangeResult, NoError);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(APINotifyElement_New, gToolChangeMade));
    ASSERT_EQ(HostModel::Undo::History().size(), 1u);
    EXPECT_EQ(HostModel::Undo::History().back().name, "tool");
    ACAPI_Notify_CatchToolChange(nullptr);
}

// Long runs of new elements, among changes, deletes, save points kept and
// rolled back and a handler's changes to them, undo, redo and roll back as
// a few new elements do: what the step made goes and comes back as it was.
GSErrCode MoveNewAway(const API_NotifyElementType* ev)
{
    if (ev->notifID != APINotifyElement_New)
        return NoError;
    API_Element e{};
    e.header.guid = ev->elemHead.guid;
    EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
    EXPECT_EQ(Move(e.header.guid, 1000 + e.hotspot.pos.x), NoError);
    return NoError;
}

TEST_F(HostDbTest, LongRunsOfNewElementsUndoRedoAndRollBackAsAFewDo)
{
    const API_Guid old = host->AddHotspot(1, 0);
    std::vector<API_Guid> made, gone;
    auto create = [](std::vector<API_Guid>& into, int n, double x) {
        for (int i = 0; i < n; ++i)
            into.push_back(NewHotspot(x + i));
    };
    ACAPI_Notify_CatchNewElement(nullptr, MoveNewAway);
    ASSERT_EQ(Step([&] {
                  create(made, 150, 0);
                  EXPECT_EQ(Move(old, 2), NoError);
                  create(made, 100, 200);
                  EXPECT_EQ(Remove(made[10]), NoError);
                  EXPECT_EQ(Remove(made[249]), NoError);
                  gone = {made[10], made[249]};
                  EXPECT_EQ(Step([&] {
                                create(made, 80, 400);
                                return NoError;
                            }),
                            NoError);
                  EXPECT_EQ(Step([&] {
                                create(gone, 90, 600);
                                return APIERR_CANCEL;
                            }),
                            APIERR_CANCEL);
                  create(made, 70, 800);
                  return NoError;
              }),
              NoError);
    host->EndAction();  // the handler moves every new element: its changes join the step
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
    made.erase(made.begin() + 249);
    made.erase(made.begin() + 10);
    ASSERT_EQ(HostModel::Undo::History().size(), 1u);
    // One state before: the old element's. The handler's changes to the
    // step's own new elements add none.
    EXPECT_EQ(HostModel::Undo::History().back().before.StateCount(), 1u);
    EXPECT_EQ(HostModel::Undo::History().back().before.size(), 1 + 150 + 100 + 80 + 70u);
    auto check = [&](bool done) {
        EXPECT_EQ(Count(), done ? 1 + made.size() : 1u);
        EXPECT_EQ(Read(old).hotspot.pos.x, done ? 2 : 1);
        for (const API_Guid& g : made) {
            ASSERT_EQ(ACAPI_Element_Filter(g, 0), done);
            if (done) {
                EXPECT_GE(Read(g).hotspot.pos.x, 1000);
            }
        }
        for (const API_Guid& g : gone)
            EXPECT_FALSE(ACAPI_Element_Filter(g, 0));
    };
    check(true);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(host->Undo(), NoError);
        check(false);
        ASSERT_EQ(host->Redo(), NoError);
        check(true);
    }

    // A step of many new elements that fails leaves none of them.
    std::vector<API_Guid> failed;
    EXPECT_EQ(Step([&] {
                  create(failed, 300, 0);
                  return APIERR_CANCEL;
              }),
              APIERR_CANCEL);
    EXPECT_EQ(Count(), 1 + made.size());
}

// The delivery log gives back every call of every handler, in order, as the
// handlers themselves saw them: across handlers, batches and an undo, read
// part way (from inside a handler too) and after a clear.
std::vector<HostModel::Notify::Delivered> gHeard;
std::size_t gLoggedInside = 0;

void Heard(void* proc, const API_NotifyElementType* ev)
{
    const bool edge = ev->notifID == APINotifyElement_BeginEvents || ev->notifID == APINotifyElement_EndEvents;
    gHeard.push_back({proc, ev->notifID, edge ? APINULLGuid : ev->elemHead.guid});
}
GSErrCode HearNew(const API_NotifyElementType* ev)
{
    Heard(reinterpret_cast<void*>(&HearNew), ev);
    return NoError;
}
GSErrCode HearObserved(const API_NotifyElementType* ev)
{
    Heard(reinterpret_cast<void*>(&HearObserved), ev);
    if (ev->notifID == APINotifyElement_EndEvents)
        gLoggedInside = HostModel::Notify::DeliveryLog().size();
    return NoError;
}

TEST_F(HostDbTest, TheDeliveryLogGivesBackEveryHandlerCallInOrder)
{
    using HostModel::Notify::Delivered;
    gHeard.clear();
    ACAPI_Notify_CatchNewElement(nullptr, HearNew);
    ACAPI_Notify_InstallElementObserver(HearObserved);
    HostModel::Notify::ClearDeliveryLog();
    const API_Guid watched = host->AddHotspot(1, 0);
    ASSERT_EQ(ACAPI_Element_AttachObserver(watched), NoError);
    std::vector<API_Guid> made;
    auto same = [](const std::vector<Delivered>& a, const std::vector<Delivered>& b) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " calls logged, " << b.size() << " heard";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].proc != b[i].proc || a[i].kind != b[i].kind || a[i].guid != b[i].guid)
                return ::testing::AssertionFailure() << "call " << i << " differs";
        return ::testing::AssertionSuccess();
    };
    const std::size_t kMany = 700;  // places in the batch far apart: more than a byte each
    ASSERT_EQ(Step([&] {
                  for (std::size_t i = 0; i < kMany; ++i)
                      made.push_back(NewHotspot(static_cast<double>(i)));
                  return Move(watched, 5);
              }),
              NoError);
    host->EndAction();
    EXPECT_EQ(gHeard.size(), kMany + 2 + 3);
    EXPECT_EQ(gLoggedInside, gHeard.size()) << "read inside the last handler, every call so far";
    EXPECT_TRUE(same(HostModel::Notify::DeliveryLog(), gHeard));

    // Only the observer hears a change of the watched element and its undo;
    // a batch whose events go to one handler in part leaves the others out.
    ASSERT_EQ(Step([&] {
                  EXPECT_EQ(Remove(made[3]), NoError);
                  return Move(watched, 6);
              }),
              NoError);
    host->EndAction();
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    host->EndAction();
    EXPECT_TRUE(same(HostModel::Notify::DeliveryLog(), gHeard));
    EXPECT_EQ(gHeard.back().kind, APINotifyElement_EndEvents);
    EXPECT_EQ(gHeard[gHeard.size() - 2].guid, watched);

    // After a clear, the observer alone hears one event of many.
    HostModel::Notify::ClearDeliveryLog();
    gHeard.clear();
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
    ASSERT_EQ(Step([&] {
                  for (int i = 0; i < 10; ++i)
                      NewHotspot(i);
                  return Move(watched, 7);
              }),
              NoError);
    host->EndAction();
    ASSERT_EQ(gHeard.size(), 3u);
    EXPECT_TRUE(same(HostModel::Notify::DeliveryLog(), gHeard));
    ACAPI_Notify_InstallElementObserver(nullptr);
}

// A batch keeps the GUIDs of elements made one after the other as runs;
// every event still names its element as it is when the action ends: with
// GUIDs renewed by edits at a run's start, middle and end, more elements
// made after them, and a level that renewed others and was rolled back.
TEST_F(HostDbTest, NewElementsAreHeardByTheirGuidsThroughRenewalsAndRollbacks)
{
    gHeard.clear();
    ACAPI_Notify_CatchNewElement(nullptr, HearNew);
    HostModel::Notify::ClearDeliveryLog();
    auto renew = [](API_Guid& g) {
        API_Neig n{};
        n.guid = g;
        GS::Array<API_Neig> neigs{n};
        API_EditPars drag{};
        drag.typeID = 'DRAG';
        drag.withDelete = true;
        drag.endC = {1, 0, 0};
        EXPECT_EQ(ACAPI_Element_Edit(&neigs, drag), NoError);
        EXPECT_NE(neigs[0].guid, g);
        g = neigs[0].guid;
    };
    std::vector<API_Guid> made;
    HostModel::SetRenewGuidsOnEdit(true);
    ASSERT_EQ(Step([&] {
                  for (int i = 0; i < 100; ++i)
                      made.push_back(NewHotspot(i));
                  renew(made[49]);
                  renew(made[0]);
                  renew(made[99]);
                  for (int i = 0; i < 20; ++i)
                      made.push_back(NewHotspot(i));
                  EXPECT_EQ(Step([&] {
                                std::vector<API_Guid> more;
                                for (int i = 0; i < 30; ++i)
                                    more.push_back(NewHotspot(i));
                                API_Guid inner = made[10];
                                renew(inner);
                                renew(more[5]);
                                return APIERR_CANCEL;
                            }),
                            APIERR_CANCEL);
                  made.push_back(NewHotspot(7));
                  return NoError;
              }),
              NoError);
    HostModel::SetRenewGuidsOnEdit(false);
    host->EndAction();
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
    auto newOnes = [](const std::vector<HostModel::Notify::Delivered>& calls) {
        std::vector<API_Guid> guids;
        for (const auto& d : calls)
            if (d.kind == APINotifyElement_New)
                guids.push_back(d.guid);
        return guids;
    };
    EXPECT_EQ(newOnes(gHeard), made);
    EXPECT_EQ(newOnes(HostModel::Notify::DeliveryLog()), made);
    for (const API_Guid& g : made)
        EXPECT_TRUE(ACAPI_Element_Filter(g, 0));
}

// A batch of new elements alone goes whole to the catcher of every type;
// an element made and deleted, a change of another element or a rolled-back
// level's events leave the catcher the new elements alone. The delivery log
// gives back every call, read from inside a handler midway through a run too.
std::size_t gReadAt = 0;
GSErrCode HearNewAndReadMidway(const API_NotifyElementType* ev)
{
    Heard(reinterpret_cast<void*>(&HearNewAndReadMidway), ev);
    if (gHeard.size() == gReadAt)
        gLoggedInside = HostModel::Notify::DeliveryLog().size();
    return NoError;
}

TEST_F(HostDbTest, ABatchOfNewElementsAloneGoesWholeToTheCatcherOfEveryType)
{
    ACAPI_Notify_CatchNewElement(nullptr, HearNewAndReadMidway);
    HostModel::Notify::ClearDeliveryLog();
    gHeard.clear();
    const API_Guid other = host->AddHotspot(1, 0);  // nobody observes it
    auto make = [](std::vector<API_Guid>& made, int n) {
        for (int i = 0; i < n; ++i)
            made.push_back(NewHotspot(i));
    };
    struct Case {
        const char* what;
        std::function<GSErrCode(std::vector<API_Guid>& made, std::vector<API_Guid>& heard)> body;
    };
    const Case cases[] = {
        {"new elements only",
         [&](auto& made, auto& heard) {
             make(made, 100);
             heard = made;
             return NoError;
         }},
        {"one made and deleted",
         [&](auto& made, auto& heard) {
             make(made, 100);
             heard = made;
             heard.erase(heard.begin() + 50);
             return Remove(made[50]);
         }},
        {"another element changed",
         [&](auto& made, auto& heard) {
             make(made, 100);
             heard = made;
             return Move(other, 2);
         }},
        {"a rolled-back level changed one and deleted another",
         [&](auto& made, auto& heard) {
             make(made, 50);
             EXPECT_EQ(Step([&] {
                           EXPECT_EQ(Move(other, 3), NoError);
                           EXPECT_EQ(Remove(made[10]), NoError);
                           return APIERR_GENERAL;
                       }),
                       APIERR_GENERAL);
             make(made, 50);
             heard = made;
             return NoError;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t start = gHeard.size();
        gReadAt = start + 40;
        gLoggedInside = 0;
        std::vector<API_Guid> made, expected;
        ASSERT_EQ(Step([&] { return c.body(made, expected); }), NoError);
        host->EndAction();
        ASSERT_EQ(gHeard.size(), start + expected.size() + 2);
        EXPECT_EQ(gHeard[start].kind, APINotifyElement_BeginEvents);
        EXPECT_EQ(gHeard.back().kind, APINotifyElement_EndEvents);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(gHeard[start + 1 + i].kind, APINotifyElement_New) << i;
            EXPECT_EQ(gHeard[start + 1 + i].guid, expected[i]) << i;
        }
        EXPECT_EQ(gLoggedInside, gReadAt) << "read inside the handler, every call so far";
    }
    const auto& log = HostModel::Notify::DeliveryLog();
    ASSERT_EQ(log.size(), gHeard.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].proc, gHeard[i].proc) << i;
        EXPECT_EQ(log[i].kind, gHeard[i].kind) << i;
        EXPECT_EQ(log[i].guid, gHeard[i].guid) << i;
    }
    ACAPI_Notify_CatchNewElement(nullptr, nullptr);
}

// The undo history shares a mesh's level points with the project instead of
// copying them; whichever side changes first takes its own copy, so neither
// change shows on the other side: not a change after the step, not one after
// its undo, not one after its redo.
TEST_F(HostDbTest, LevelPointsSharedWithTheHistoryNeverTakeTheOtherSidesChanges)
{
    const API_Guid g = host->AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {0, 0, 0, 0},
                                     {{2, 2, 1}, {5, 5, 2}, {8, 3, 3}});
    auto levels = [&] {
        std::vector<double> z;
        for (const API_MeshLevelCoord& c : std::as_const(HostModel::TheProject().Find(g)->memo)->meshLevelCoords)
            z.push_back(c.c.z);
        return z;
    };
    // Touches the project's record in place, as a fixture may.
    auto poke = [&](double z) { HostModel::TheProject().Find(g)->memo->meshLevelCoords[1].c.z = z; };
    API_Element e = Read(g);
    API_Element mask{};
    API_ELEM_MASK_SET(mask, mesh, level);
    e.mesh.level = 0.5;
    ASSERT_EQ(Step([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), NoError);
    const auto& step = HostModel::Undo::History().back();
    ASSERT_EQ(step.after.size(), 1u);
    EXPECT_TRUE(step.after[0].state->memo->meshLevelCoords.SharesWith(HostModel::TheProject().Find(g)->memo->meshLevelCoords))
        << "the step keeps no copy of its own";

    poke(20);  // after the step
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    EXPECT_EQ(levels(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Read(g).mesh.level, 0);
    poke(30);  // after the undo
    ASSERT_EQ(HostModel::Undo::RedoLast(), NoError);
    EXPECT_EQ(levels(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Read(g).mesh.level, 0.5);
    poke(40);  // after the redo
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    EXPECT_EQ(levels(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(HostModel::Undo::RedoLast(), NoError);
    EXPECT_EQ(levels(), (std::vector<double>{1, 2, 3}));
}

}  // namespace
