/*
 * Plays a scripted user against the host's interface calls. A test queues answers with the Expect
 * calls, makes the call that would normally ask a person, then checks the returned code and the
 * fields written into its own record. Callbacks are plain functions, so what they receive goes
 * into file-level variables that a test clears before using them. A mismatch between script and
 * calls surfaces as violation text, fetched with TakeViolationText. Later tests fill the same
 * queue from text lines through AnswerParser, and the last checks that a new SimHost starts with
 * an empty queue.
 */
#include "host/api/GraphicInput.hpp"
#include "host/api/Menus.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/api/Progress.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/answers/Answers.hpp"
#include "host/script/UserActions.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

using namespace HostScript;
using ::testing::HasSubstr;

namespace {

class ScriptedUserTest : public UiFixture {};

// Holds one entry per callback call, in cursor order. It outlives a single test, hence the clear
// before each use.
std::vector<API_RubberLineInfo> gRubber;
// Copies the record instead of keeping the pointer, so a test can read it after the input call has
// returned.
void RecordRubber(const API_RubberLineInfo* info) { gRubber.push_back(*info); }

// Clears the whole record first, so the change flags start off and a test sets just the fields it
// is about.
API_GetPointType PointRecord(const char* prompt)
{
    API_GetPointType rec;
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.prompt, prompt);
    return rec;
}

TEST_F(ScriptedUserTest, PointInputCallsTheRubberCallbackAlongTheCursorThenAnswers)
{
    gRubber.clear();
    ExpectPoint(3.0, 4.0, {{1, 1, 0}, {2, 2, 0}});
    API_GetPointType rec = PointRecord("Click a point");
    rec.changePlane = true;
    rec.planeCoord = {0, 0, 7.5};
    // The callback travels as an untyped pointer, so the compiler cannot check its signature; it
    // must match what the host calls.
    ASSERT_EQ(ACAPI_Interface('IPOI', &rec, reinterpret_cast<void*>(RecordRubber)), NoError);
    // Two path points give two callback calls, the answer itself adding none. This must be an
    // ASSERT because the next line indexes the second entry.
    ASSERT_EQ(gRubber.size(), 2u);
    EXPECT_EQ(gRubber[1].actCoord.x, 2.0);
    EXPECT_EQ(rec.pos.x, 3.0);
    EXPECT_EQ(rec.pos.y, 4.0);
    EXPECT_EQ(rec.pos.z, 7.5);  // from the plane when the answer has no z
    EXPECT_EQ(HostInput::Prompts().back(), "Click a point");
}

// Runs three line inputs on one record, each taking the answer queued just before it: a cancel, an
// error code, then a point.
TEST_F(ScriptedUserTest, LineInputCancelAndErrorsAnswerTheHostCodes)
{
    API_GetLineType line;
    std::memset(&line, 0, sizeof line);
    line.startCoord = {1, 2, 0};
    gRubber.clear();
    ExpectCancel({{5, 5, 0}});
    EXPECT_EQ(ACAPI_Interface('ILIN', &line, reinterpret_cast<void*>(RecordRubber)), APIERR_CANCEL);
    // The cursor path is played even when the input ends in a cancel, so the callback has run
    // once.
    ASSERT_EQ(gRubber.size(), 1u);
    // The start point the caller put in the record is handed on to the callback along with the
    // cursor position.
    EXPECT_EQ(gRubber[0].startCoord.y, 2.0);

    ExpectInputError(APIERR_BADPLANE);
    EXPECT_EQ(ACAPI_Interface('ILIN', &line, nullptr), APIERR_BADPLANE);

    ExpectLine(9, 8);
    ASSERT_EQ(ACAPI_Interface('ILIN', &line, nullptr), NoError);
    EXPECT_EQ(line.pos.x, 9.0);
}

// Covers two mismatches: an empty queue, and a queue whose next answer is of another kind. Both
// return a cancel to the caller, so the code under test can carry on while the violation text
// records the mismatch.
TEST_F(ScriptedUserTest, UnexpectedPickIsAViolationNamingThePromptAndIsCancelled)
{
    API_GetPointType rec = PointRecord("Where?");
    EXPECT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), APIERR_CANCEL);
    EXPECT_THAT(TakeViolationText(), HasSubstr("point input \"Where?\""));

    ExpectAlert(1);
    EXPECT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), APIERR_CANCEL);
    EXPECT_THAT(TakeViolationText(), HasSubstr("next answer is alert"));
    // Drops the scripted alert, since nothing in this test shows one.
    Reset();
}

// Runs while the outer point input is still in progress. The check sits in here because the
// callback returns nothing through which it could report the inner code.
void NestingRubber(const API_RubberLineInfo*)
{
    API_GetPointType inner;
    std::memset(&inner, 0, sizeof inner);
    EXPECT_EQ(ACAPI_Interface('IPOI', &inner, nullptr), APIERR_NESTING);
}

TEST_F(ScriptedUserTest, InputInsideARubberCallbackIsRefusedAsNesting)
{
    ExpectPoint(0, 0, {{1, 1, 0}});
    API_GetPointType rec = PointRecord("p");
    // NoError from the outer call shows that the refused inner input neither used up the queued
    // answer nor ended the running input.
    EXPECT_EQ(ACAPI_Interface('IPOI', &rec, reinterpret_cast<void*>(NestingRubber)), NoError);
}

// The cancel request itself succeeds; its effect shows in the code returned by the input that is
// running the callback.
void CancellingRubber(const API_RubberLineInfo*) { EXPECT_EQ(ACAPI_Interface('INCA'), NoError); }

TEST_F(ScriptedUserTest, CancellingDuringTheInputEndsItAsCancelledAndOutsideItDoesNothing)
{
    // With no input running there is nothing to cancel.
    EXPECT_EQ(ACAPI_Interface('INCA'), NoError);
    ExpectPoint(5, 5, {{1, 1, 0}});
    API_GetPointType rec = PointRecord("p");
    // The queued point 5,5 does not win over the cancel made during the cursor path.
    EXPECT_EQ(ACAPI_Interface('IPOI', &rec, reinterpret_cast<void*>(CancellingRubber)), APIERR_CANCEL);
    // The next input is not affected.
    ExpectPoint(6, 7);
    ASSERT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), NoError);
    // Reading 6 and not 5 shows that the cancelled input used up its own answer.
    EXPECT_EQ(rec.pos.x, 6.0);
}

TEST_F(ScriptedUserTest, ScriptedNeighbourAndHitTestingRespectTheFilter)
{
    // Reports a line at whatever position is asked for, so in the first two inputs the filter
    // alone decides whether an element comes back.
    HostInput::SetHitTester([](const API_Coord3D&, API_Neig& neig) {
        neig.neigID = API_Neig_Line;
        neig.inIndex = 2;
        return true;
    });
    API_GetPointType rec = PointRecord("p");
    rec.changeFilter = true;
    short code = APIFilterInit_None;
    // The filter starts out admitting nothing, and SNFI then admits one kind per call.
    ASSERT_EQ(ACAPI_Interface('INFI', &rec.filter, &code), NoError);
    API_NeigID kind = API_Neig_Hotspot;
    ASSERT_EQ(ACAPI_Interface('SNFI', &rec.filter, &kind), NoError);
    ExpectPoint(1, 1);
    ASSERT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), NoError);
    EXPECT_EQ(rec.neig.neigID, API_Neig_None);  // a line is not admitted

    // Same click and same tester as before; admitting lines is the one difference, and now the
    // line and its index come through.
    kind = API_Neig_Line;
    ACAPI_Interface('SNFI', &rec.filter, &kind);
    ExpectPoint(1, 1);
    ACAPI_Interface('IPOI', &rec, nullptr);
    EXPECT_EQ(rec.neig.neigID, API_Neig_Line);
    EXPECT_EQ(rec.neig.inIndex, 2);

    API_Neig scripted{};
    scripted.neigID = API_Neig_Hotspot;
    // This answer carries its own element, which comes back even though the tester would still
    // report a line.
    ExpectPointOn(1, 1, scripted);
    ACAPI_Interface('IPOI', &rec, nullptr);
    EXPECT_EQ(rec.neig.neigID, API_Neig_Hotspot);
    // Takes the tester out again, so that inputs made afterwards do not find its line.
    HostInput::SetHitTester(nullptr);
}

GSErrCode gMenuResult = NoError;
std::vector<API_MenuItemRef> gMenuCalls;
GSErrCode MenuHandler(const API_MenuParams* params)
{
    gMenuCalls.push_back(params->menuItemRef);
    return gMenuResult;
}

TEST_F(ScriptedUserTest, MenusRegisterChooseAndCarryItemTextsAndFlags)
{
    HostResources::MenuResource menu;
    menu.number = 32501;
    for (const char* t : {"Palette", "Language...", "About"})
        menu.items.push_back({GS::UniString(t), false, false, false});
    HostResources::AddMenu(menu);
    gMenuCalls.clear();
    ASSERT_EQ(ACAPI_Register_Menu(32501, 0, 0, 0), NoError);
    ASSERT_EQ(ACAPI_Install_MenuHandler(32501, MenuHandler), NoError);
    // Other languages' menus are not registered: their handlers wait for the
    // menu, and a choice of them is still a script error.
    EXPECT_EQ(ACAPI_Install_MenuHandler(32502, MenuHandler), NoError);
    EXPECT_FALSE(HostMenus::IsRegistered(32502));

    // Item indexes count from 1: of the three items, 1 is "Palette" and 3 is "About", so 4 is the
    // first index past the end.
    API_MenuItemRef ref{32501, 1};
    GS::UniString text("Hide palette");
    ASSERT_EQ(ACAPI_Interface('SMIT', &ref, nullptr, &text), NoError);
    EXPECT_EQ(HostMenus::ItemText(32501, 1), "Hide palette");
    std::int32_t flags = API_MenuItemChecked;
    ASSERT_EQ(ACAPI_Interface('SMIF', &ref, &flags), NoError);
    std::int32_t read = 0;
    ASSERT_EQ(ACAPI_Interface('GMIF', &ref, &read), NoError);
    EXPECT_EQ(read, API_MenuItemChecked);
    // No menu 32503 was added or registered, so changing its text is refused with a code.
    API_MenuItemRef other{32503, 1};
    EXPECT_EQ(ACAPI_Interface('SMIT', &other, nullptr, &text), APIERR_BADID);

    EXPECT_EQ(HostUser::ChooseMenu(32501, 3), NoError);
    ASSERT_EQ(gMenuCalls.size(), 1u);
    EXPECT_EQ(gMenuCalls[0].itemIndex, 3);
    EXPECT_EQ(HostMenus::Choose(32501, 4), APIERR_BADINDEX);
    EXPECT_THAT(TakeViolationText(), HasSubstr("no such item"));

    // A menu command that leaves a scripted answer unused is reported by name.
    ExpectAlert(1);
    // The handler shows no alert, so the queued answer is still there once it returns, and
    // ChooseMenu reports it under the menu and item numbers.
    HostUser::ChooseMenu(32501, 1);
    EXPECT_THAT(TakeViolationText(), HasSubstr("menu 32501 item 1: answers left unused: alert"));
}

std::vector<API_PaletteMessageID> gPaletteMessages;
// Keeps just the message, in arrival order, so the test can compare the whole sequence at once.
GSErrCode PaletteHandler(std::int32_t, API_PaletteMessageID message, long long)
{
    gPaletteMessages.push_back(message);
    return NoError;
}

TEST_F(ScriptedUserTest, PaletteMessagesReachRegisteredWindowsWhateverTheirWindowKinds)
{
    // The flags name window kinds (here the section window only); a section
    // palette still takes the host's close, hide and disable messages.
    gPaletteMessages.clear();
    ASSERT_EQ(ACAPI_RegisterModelessWindow(400, PaletteHandler, APIPalFlag_Section, APINULLGuid), NoError);
    // Relies on no other palette being registered before this one, as it looks at the first entry.
    EXPECT_EQ(HostPalettes::Registered().front().flags, APIPalFlag_Section);
    EXPECT_EQ(HostPalettes::SendMessage(400, APIPalMsg_HideBegin), NoError);
    EXPECT_EQ(HostPalettes::SendMessage(400, APIPalMsg_DisableBegin), NoError);
    EXPECT_EQ(HostPalettes::SendMessage(400, APIPalMsg_Close), NoError);
    EXPECT_EQ(gPaletteMessages, (std::vector<API_PaletteMessageID>{APIPalMsg_HideBegin, APIPalMsg_DisableBegin,
                                                                    APIPalMsg_Close}));
    EXPECT_EQ(HostPalettes::SendMessage(401, APIPalMsg_Close), APIERR_BADID);
    EXPECT_THAT(TakeViolationText(), HasSubstr("window 401 is not registered"));
    ASSERT_EQ(ACAPI_UnregisterModelessWindow(400), NoError);
    EXPECT_FALSE(HostPalettes::IsRegistered(400));
    // Unregistering is not repeatable: the second call returns an error and leaves a violation as
    // well.
    EXPECT_EQ(ACAPI_UnregisterModelessWindow(400), APIERR_BADID);
    EXPECT_THAT(TakeViolationText(), HasSubstr("not registered"));
}

// The cancel condition is phase 2 at value 3. Phase 1 runs up to 5, past that value, without
// cancelling; in phase 2 the value 2 is still too early and 3 cancels.
TEST_F(ScriptedUserTest, ProgressWindowIsRecordedAndCancelsOnTheScriptedCondition)
{
    HostProgress::SetCancelAt(2, 3);
    short phases = 2;
    GS::UniString title("LantovaPlus"), name("Reading");
    ASSERT_EQ(ACAPI_Interface('IPWD', &phases, &title), NoError);
    int steps = 5;
    ACAPI_Interface('SPRP', &steps, &name);
    for (int v = 1; v <= 5; ++v)
        ACAPI_Interface('SPRV', &v);
    EXPECT_EQ(ACAPI_Interface('PCAN'), NoError);  // phase 1 never cancels
    // Each SPRP call starts another phase, even with the same name and step count, which is why
    // two phases are recorded below.
    ACAPI_Interface('SPRP', &steps, &name);
    int v = 2;
    ACAPI_Interface('SPRV', &v);
    EXPECT_EQ(ACAPI_Interface('PCAN'), NoError);
    v = 3;
    ACAPI_Interface('SPRV', &v);
    EXPECT_EQ(ACAPI_Interface('PCAN'), APIERR_CANCEL);
    ACAPI_Interface('CPWD');
    ACAPI_Interface('CPWD');  // closing a closed window does nothing

    // The record stays readable after the window is closed.
    const HostProgress::Window& w = HostProgress::Current();
    EXPECT_EQ(w.title, "LantovaPlus");
    ASSERT_EQ(w.phases.size(), 2u);
    EXPECT_EQ(w.phases[0].values, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(w.open);
}

TEST_F(ScriptedUserTest, AnswersLeftWhenTheRunEndsAreAViolation)
{
    ExpectPoint(1, 1);
    ExpectDialog(32744, {});
    // Lists the leftovers in queue order, a dialog with its number, and empties the queue, as the
    // zero count below shows.
    CheckDrained("menu 32500 item 1");
    EXPECT_THAT(TakeViolationText(), HasSubstr("answers left unused: point, dialog 32744"));
    EXPECT_EQ(Pending(), 0u);
}

}  // namespace

#include "host/script/SessionAnswers.hpp"

namespace {

// The dialog the answer lines below are for: the parser takes answers only
// for a dialog the registry has.
void AddAnsweredDialog()
{
    // The dialog has no items, yet the answer lines for items 6 and 1 parse: reading them does not
    // require the items to exist.
    HostResources::DialogResource dialog;
    dialog.number = 32744;
    HostResources::AddDialog(dialog);
}

// Eight answers come from thirteen lines: the comment gives none, the five lines from "dialog" to
// "end" give one, and the other seven give one each.
TEST_F(ScriptedUserTest, SessionAnswerLinesFillTheQueue)
{
    AddAnsweredDialog();
    HostScript::AnswerParser parser;
    std::string error;
    for (const char* line : {"# answers", "dialog 32744", "  integer 6 72", "  keys shift option", "  click 1", "end",
                             "alert 2 -2", "point 1.5 -2 3", "line 4 5", "cancel", "inputerror 0x8106006E",
                             "colour 65535 0 12", "colour cancel"})
        ASSERT_TRUE(parser.Line(line, &error)) << line << ": " << error;
    EXPECT_TRUE(parser.Finish(&error));
    EXPECT_EQ(Pending(), 8u);
    // Answers must be taken in the order they were written, each under its own kind.
    auto dialog = Take({Answer::Kind::Dialog}, "test", 32744);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->actions.size(), 3u);
    EXPECT_EQ(dialog->actions[0].integer, 72);
    // The key names are combined into one bit mask, stored in the same field that holds a typed
    // integer.
    EXPECT_EQ(dialog->actions[1].integer, static_cast<long>(OS::Key_Shift | OS::Key_Option));
    auto alert = Take({Answer::Kind::Alert}, "test");
    EXPECT_EQ(*alert->alertKind, -2);
    auto point = Take({Answer::Kind::Point}, "test");
    // The third number on the point line sets this flag; a two-number point leaves z to the input
    // plane.
    EXPECT_TRUE(point->hasZ);
    Take({Answer::Kind::Line}, "test");
    Take({Answer::Kind::InputCancel}, "test");
    EXPECT_EQ(Take({Answer::Kind::InputError}, "test")->error, APIERR_BADPLANE);
    EXPECT_EQ(Take({Answer::Kind::Colour}, "test")->blue, 12);
    Take({Answer::Kind::ColourCancel}, "test");
}

TEST_F(ScriptedUserTest, MalformedSessionAnswersAreErrorsNamingTheLine)
{
    const char* bad[] = {"dialog", "dialog 99999", "alert 4", "point 1", "point nan 2", "line 1 2 3",
                         "colour 70000 0 0", "inputerror x", "wave 1", "dialog 5 later", "dialog 30000"};
    AddAnsweredDialog();
    for (const char* line : bad) {
        // A new parser for each line keeps one refusal from affecting the next.
        HostScript::AnswerParser parser;
        std::string error;
        EXPECT_FALSE(parser.Line(line, &error)) << line;
        EXPECT_THAT(error, HasSubstr(line));
    }
    HostScript::AnswerParser parser;
    std::string error;
    // A number in range that no dialog has is refused when read, not left
    // waiting for a dialog that never opens.
    EXPECT_FALSE(parser.Line("dialog 30000", &error));
    EXPECT_THAT(error, HasSubstr("no dialog has the number 30000"));
    ASSERT_TRUE(parser.Line("dialog 32744", &error));
    // These two refused lines stand inside the open dialog and do not close it, so Finish still
    // finds the "end" missing.
    EXPECT_FALSE(parser.Line("integer 6 1e99", &error));
    EXPECT_FALSE(parser.Line("idle 0", &error));
    EXPECT_FALSE(parser.Finish(&error));
    EXPECT_THAT(error, HasSubstr("no \"end\""));
    // A dialog enters the queue only when complete; the unfinished one leaves nothing behind.
    EXPECT_EQ(Pending(), 0u);
}

}  // namespace

#include "host/script/SimHost.hpp"
#include "host/dg/Hooks.hpp"

namespace {

TEST(SimHostInterface, ANewRunStartsWithAFreshInterfaceAndReportsLeftovers)
{
    // Queued before any host exists here, so the zero count below shows that constructing a
    // SimHost clears the queue.
    ExpectAlert(1);  // left over from an earlier run
    {
        SimHost host;
        EXPECT_EQ(Pending(), 0u);
        ExpectPoint(1, 2);
        short phases = 1;
        GS::UniString title("LantovaPlus");
        ACAPI_Interface('IPWD', &phases, &title);
        std::string all;
        // Joins the problems into one text, so the checks do not depend on their order.
        for (const std::string& p : host.TearDownProblems())
            all += p + "\n";
        EXPECT_THAT(all, HasSubstr("1 scripted answer(s) left unused"));
        EXPECT_THAT(all, HasSubstr("progress window is still open"));
        ACAPI_Interface('CPWD');
        Reset();
        // The list is worked out anew on each call: with the window closed and the queue reset, it
        // is empty.
        EXPECT_TRUE(host.TearDownProblems().empty());
    }
}

}  // namespace
