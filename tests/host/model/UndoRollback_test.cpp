// A step that is rolled back, however it ends, leaves neither changes nor
// events behind; only element-notification handlers share the user's step.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/api/types/ApiAttributes.hpp"
#include "host/api/types/ApiDatabase.hpp"
#include "host/api/types/ApiNotify.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Undo.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

using Events = std::vector<std::pair<API_ElementDBEventID, API_Guid>>;
// Filled by Collect and outlives a single test, so SetUp empties it and Delivered empties it after
// each reading.
Events gSeen;

// Leaves out the begin and end markers, so the size of gSeen counts element events alone.
GSErrCode Collect(const API_NotifyElementType* ev)
{
    if (ev->notifID != APINotifyElement_BeginEvents && ev->notifID != APINotifyElement_EndEvents)
        gSeen.push_back({ev->notifID, ev->elemHead.guid});
    return NoError;
}

// Needs an open undo step. A refused creation comes back as APINULLGuid, not as a test failure.
API_Guid Create(double x)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Hotspot;
    e.hotspot.pos = {x, 0};
    return ACAPI_Element_Create(&e, nullptr) == NoError ? e.header.guid : APINULLGuid;
}

// Reads the element first so that y keeps its value, since the mask covers the whole position.
// Errors are returned, which lets a step body pass them on and a test expect them.
GSErrCode MoveTo(const API_Guid& g, double x)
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

GSErrCode Remove(const API_Guid& g)
{
    GS::Array<API_Guid> list{g};
    return ACAPI_Element_Delete(list);
}

// Starts each test with one observed hotspot at x = 1. The tests rely on that position to see that
// a move was undone, and on the project holding just this element.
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
        // Handlers are called when the action ends, so gSeen has to be read after this. Copying
        // and clearing makes a second call in a row return nothing.
        host->EndAction();
        Events out = gSeen;
        gSeen.clear();
        return out;
    }
    API_Guid watched{};
};

TEST_F(RollbackTest, ARolledBackStepDeliversNoEventOfItsOwn)
{
    // The code that body returns decides the fate of the outer step: NoError keeps it, an error
    // rolls it back.
    struct Case {
        const char* name;
        std::function<GSErrCode(const API_Guid& watched)> body;
        // The events that must remain, by kind, all for the watched element.
        std::vector<API_ElementDBEventID> remaining;
    };
    const Case cases[] = {
        {"create", [](const API_Guid&) { Create(5); return APIERR_CANCEL; }, {}},
        {"change", [](const API_Guid& w) { EXPECT_EQ(MoveTo(w, 9), NoError); return APIERR_CANCEL; }, {}},
        {"delete", [](const API_Guid& w) { EXPECT_EQ(Remove(w), NoError); return APIERR_CANCEL; }, {}},
        {"nested create under a kept step",
         [](const API_Guid&) {
             // Only the inner level is rolled back. The outer step is kept but has nothing to
             // report.
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [] { Create(5); return APIERR_GENERAL; }), APIERR_GENERAL);
             return NoError;
         },
         {}},
        {"nested delete after a kept change",
         [](const API_Guid& w) {
             // The move to x = 2 stays, and the rolled-back deletion must not turn its Change
             // event into a deletion.
             EXPECT_EQ(MoveTo(w, 2), NoError);
             // If Remove fails, the body returns 0 and the expected APIERR_GENERAL exposes it.
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [&] { return Remove(w) == NoError ? APIERR_GENERAL : 0; }),
                       APIERR_GENERAL);
             return NoError;
         },
         {APINotifyElement_Change}},
        {"nested change kept, outer rolled back",
         [](const API_Guid& w) {
             // Success here is provisional: the outer error discards the inner change and its
             // event.
             EXPECT_EQ(ACAPI_CallUndoableCommand("inner", [&] { return MoveTo(w, 3); }), NoError);
             return APIERR_CANCEL;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure that neither the setup nor the previous row left an event that would be
        // counted for this one.
        ASSERT_EQ(Delivered().size(), 0u);
        Step([&] { return c.body(watched); });
        const Events got = Delivered();
        // Has to stop the test on a mismatch, because the loop indexes remaining by the positions
        // in got.
        ASSERT_EQ(got.size(), c.remaining.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.remaining[i]);
            EXPECT_EQ(got[i].second, watched);
        }
        // reset the watched element for the next row
        if (Read(watched).hotspot.pos.x != 1) {
            // Needed after the row that keeps its move to x = 2; the other rows end at x = 1.
            ASSERT_EQ(Step([&] { return MoveTo(watched, 1); }), NoError);
        }
        // Discards the Change event of the reset itself, which would otherwise fail the check that
        // opens the next row.
        Delivered();
    }
}

TEST_F(RollbackTest, TheScriptedUsersFailedToolStepsDeliverNothing)
{
    const API_AttributeIndex locked = host->AddLayer("Locked", APILay_Locked);
    const API_Guid frozen = host->AddHotspot(3, 0, locked);
    // Counts both the watched and the frozen element, so a surviving first copy would show as one
    // more.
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
    // A drag that was kept would have left it at 1 + 4 = 5.
    EXPECT_EQ(Read(watched).hotspot.pos.x, 1);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(RollbackTest, AThrowingBodyIsRolledBackRecordedAndItsStepEnded)
{
    // Declared outside the body so that the guid is still known after the throw and can be looked
    // up.
    API_Guid made{};
    EXPECT_THROW(Step([&]() -> GSErrCode {
                     made = Create(5);
                     EXPECT_EQ(MoveTo(watched, 7), NoError);
                     throw std::logic_error("The process is interrupted!");
                 }),
                 std::logic_error);
    EXPECT_EQ(HostModel::Undo::Depth(), 0);
    EXPECT_FALSE(ACAPI_Element_Filter(made, 0));
    EXPECT_EQ(Read(watched).hotspot.pos.x, 1);
    // Taking the records also empties the log, so the counts below cover only what follows.
    const auto violations = HostLog::TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].call, "ACAPI_CallUndoableCommand");
    EXPECT_TRUE(Delivered().empty());

    // no step is left open to accept a change
    EXPECT_EQ(MoveTo(watched, 8), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);

    // thrown from a nested body: both levels end, nothing stays
    EXPECT_THROW(Step([&]() -> GSErrCode {
                     Create(6);
                     // The exception passes through the inner command and then the outer one, and
                     // each has to close its own level.
                     return ACAPI_CallUndoableCommand("inner", []() -> GSErrCode { throw std::logic_error("x"); });
                 }),
                 std::logic_error);
    EXPECT_EQ(HostModel::Undo::Depth(), 0);
    EXPECT_EQ(HostModel::TheProject().elements.size(), 1u);
    EXPECT_EQ(TakeViolations(), 2u);  // each level reports the body that left it
    EXPECT_TRUE(HostModel::Undo::History().empty());
}

// The handlers return NoError whatever happens, so the outcome of their creation is passed to the
// test through these globals.
GSErrCode gToolChangeResult = NoError;
API_Guid gToolChangeMade{};

GSErrCode CreateOnToolChange(const API_ToolBoxItem*)
{
    gToolChangeResult = ACAPI_Element_Create(
        [] {
            // Static so that the returned pointer outlives the lambda; the assignment below clears
            // what an earlier call left in it.
            static API_Element e;
            e = API_Element{};
            e.header.typeID = API_ElemType_Hotspot;
            return &e;
        }(),
        nullptr);
    return NoError;
}

GSErrCode CreateInOwnStepOnToolChange(const API_ToolBoxItem*)
{
    gToolChangeResult = ACAPI_CallUndoableCommand("tool", [] {
        gToolChangeMade = Create(4);
        return NoError;
    });
    return NoError;
}

// Runs the same tool change with two handlers, one creating directly and one through its own
// command. The results are read after Delivered has ended the action.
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
    // A different type from the Mesh set above, so the tool changes again.
    tool.typeID = API_ElemType_Slab;
    ASSERT_EQ(ACAPI_Environment('STBX', &tool), NoError);
    const Events got = Delivered();
    EXPECT_EQ(gToolChangeResult, NoError);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(APINotifyElement_New, gToolChangeMade));
    // The setup's hotspot left no step, so the single entry is the handler's own.
    ASSERT_EQ(HostModel::Undo::History().size(), 1u);
    EXPECT_EQ(HostModel::Undo::History().back().name, "tool");
    ACAPI_Notify_CatchToolChange(nullptr);
}

}  // namespace
