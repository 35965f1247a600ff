// Session scripts, the user's drawing and edit tools, and the load sequence.
#include "host/types/ApiNotify.hpp"
#include "host/types/Report.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Undo.hpp"
#include "host/os/RunLoop.hpp"
#include "host/script/AddonLoader.hpp"
#include "host/script/Session.hpp"
#include "tests/host/model/HostDbFixture.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// Shared by the new-element handler and the observer tests, so each test clears it before
// installing OnElement.
std::vector<API_NotifyElementType> gElementEvents;
GSErrCode OnElement(const API_NotifyElementType* ev)
{
    gElementEvents.push_back(*ev);
    return NoError;
}

// Kept as plain integers so that a test can compare the whole sequence with a list of event
// constants.
std::vector<int> gProjectEvents;
GSErrCode OnProject(API_NotifyEventID id, std::int32_t)
{
    gProjectEvents.push_back(id);
    return NoError;
}

// Runs session scripts against the fixture's host. Each Play makes a new Session on that same
// host, so elements, selection and undo history carry over from one Play to the next while line
// numbers start again at 1.
class SessionTest : public HostDbTest {
protected:
    // Returns the parse errors if there are any, otherwise the errors met while running. An empty
    // result therefore means that the script both parsed and ran; a test tells the two kinds apart
    // by the message or by what changed in the project.
    std::vector<std::string> Play(const std::string& text)
    {
        HostSession::Session s(*host, host->Home());
        std::vector<std::string> errors;
        // A script with any parse error is not run at all, not even the good lines before the bad
        // one.
        if (!s.Parse(text, errors))
            return errors;
        s.Run();
        return s.ScriptErrors();
    }
    std::size_t Count(API_ElemTypeID type)
    {
        // Walks the whole project, so elements left by earlier Plays in the same test count too.
        std::size_t n = 0;
        for (const auto& [order, rec] : host->Project().elements)
            n += rec.elem.header.typeID == type ? 1 : 0;
        return n;
    }
};

TEST_F(SessionTest, ALineThatDoesNotParseIsNamedAndNothingRuns)
{
    const std::vector<std::string> errors = Play("user hotspot 1 1\nuser line 0 0 x 1\nbogus 3\ndialog 5\n");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("line 2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("line 3"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("dialog 5"), std::string::npos) << errors[2];
    EXPECT_TRUE(host->Project().elements.empty());
}

// "library new" makes an empty library of the session's own in the home and
// loads it; a path in place of a name, or a folder that holds files, is refused.
TEST_F(SessionTest, ANewLibraryIsAnEmptyFolderInTheHomeAndIsLoaded)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> bad = Play("library new ../out\nlibrary new a/b\nlibrary new ..\n");
    ASSERT_EQ(bad.size(), 3u);
    EXPECT_NE(bad[0].find("line 1"), std::string::npos) << bad[0];
    const fs::path folder = fs::path(SimHost::HomeFolder()) / "libraries" / "mine";
    // The folder may remain from an earlier run, and one that holds files would be refused.
    fs::remove_all(folder);
    EXPECT_TRUE(Play("library new mine\n").empty());
    EXPECT_TRUE(fs::is_directory(folder));
    const auto& active = SimHost::ActiveLibraries();
    EXPECT_NE(std::find(active.begin(), active.end(), folder), active.end());
    // Again, now holding a file: refused, the file kept.
    std::ofstream(folder / "kept.gsm") << "x";
    const std::vector<std::string> again = Play("library new mine\n");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("holds files"), std::string::npos) << again[0];
    EXPECT_TRUE(fs::exists(folder / "kept.gsm"));
}

// A typo is answered with the word it most likely meant; a word far from
// every known one gets no guess, only the list.
TEST_F(SessionTest, AnUnknownWordIsNamedWithTheNearestKnownOne)
{
    // Pairs a script with a piece of the message expected for it. Matching is case-sensitive:
    // "Menu" is not accepted, but it is one edit away from "menu" and so gets the hint.
    struct Case {
        const char* line;
        const char* said;
    } const cases[] = {
        {"palete 32401 click 5", "did you mean \"palette\"?"},
        {"plaette 32401 click 5", "did you mean \"palette\"?"},  // two letters swapped: one edit
        {"alret 1", "did you mean \"alert\"?"},
        {"Menu 32501 1", "did you mean \"menu\"?"},
        {"frobnicate 3", "is not a command or an answer (commands: set,"},
        {"dialog 32568\nclick 1\ntpye 3 x\nend", "did you mean \"type\"?"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = Play(c.line);
        // One typo must give exactly one error, also in the last case, where it stands inside a
        // dialog block with good lines around it.
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
    }
    EXPECT_EQ(Play("frobnicate 3")[0].find("did you mean"), std::string::npos);
    EXPECT_EQ(HostScript::Nearest("x", {"set", "user"}), "");
    EXPECT_EQ(HostScript::Nearest("us", {"set", "user"}), "");  // two of two letters would change
    // One inserted letter turns "usr" into "user", which is close enough for a guess; "us" would
    // need two.
    EXPECT_EQ(HostScript::Nearest("usr", {"set", "user"}), "user");
}

TEST_F(SessionTest, CursorAndWatchLinesAreChecked)
{
    // Each script has a single fault. Where a cursor line is itself malformed, a point or cancel
    // follows it, so that the missing consumer of the first case does not add a second error.
    const struct {
        const char* script;
        const char* named;
    } cases[] = {
        {"cursor 1 2\n", "cursor line has no point"},  // nothing consumes the position
        {"cursor 1\npoint 1 1\n", "cursor takes"},
        {"cursor 1 2 nan\ncancel\n", "cursor takes"},
        {"watch 32400\n", "watch takes"},
        {"watch 32400 0\n", "watch takes"},
        {"palette 32400 toggle\n", "item number"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Play(c.script);
        ASSERT_EQ(errors.size(), 1u) << c.script;
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
    }
}

TEST_F(SessionTest, EveryDrawingToolMakesOneUndoStepAndOneNewEvent)
{
    gElementEvents.clear();
    // Type 0 stands for every element type here: this one handler hears of all nine kinds drawn
    // below.
    HostModel::Notify::CatchNewElement(static_cast<API_ElemTypeID>(0), OnElement);
    const std::vector<std::string> errors = Play(
        "user hotspot 1 2\n"
        "user line 0 0 10 5\n"
        "user polyline 0 0 1 1 2 0\n"
        "user arc 0 0 2 0 90\n"
        "user circle 5 5 1\n"
        "user text 1 1 two words\n"
        "user hatch 0 0 1 0 1 1\n"
        "user slab 0 0 2 0 2 2 0 2\n"
        "user mesh 0 0 1 3 0 2 3 3 3\n");
    // The message indexes the first error, which is fine because it is evaluated only when the
    // check fails, that is, when there is one.
    EXPECT_TRUE(errors.empty()) << errors[0];
    for (API_ElemTypeID t : {API_ElemType_Hotspot, API_ElemType_Line, API_ElemType_PolyLine, API_ElemType_Arc,
                             API_ElemType_Circle, API_ElemType_Text, API_ElemType_Hatch, API_ElemType_Slab,
                             API_ElemType_Mesh})
        EXPECT_EQ(Count(t), 1u) << t;
    int news = 0;
    // Counts just the new-element events, so other notifications reaching the handler would not
    // disturb the total.
    for (const API_NotifyElementType& e : gElementEvents)
        news += e.notifID == APINotifyElement_New ? 1 : 0;
    EXPECT_EQ(news, 9);
    // Nine steps: undoing all of them empties the plan.
    EXPECT_TRUE(Play("undo\nundo\nundo\nundo\nundo\nundo\nundo\nundo\nundo\n").empty());
    // The undo lines ran in a second session, so the undo history belongs to the host and not to
    // the session that drew.
    EXPECT_TRUE(host->Project().elements.empty());
    // Removes the handler under the same type 0 it was installed with, so later drawing no longer
    // reaches it.
    HostModel::Notify::CatchNewElement(static_cast<API_ElemTypeID>(0), nullptr);
}

TEST_F(SessionTest, EditToolsMoveTheSelection)
{
    struct Case {
        const char* script;
        API_Coord expected;
    };
    // Each case starts from a hotspot at (1, 2). A quarter turn about the origin gives (-2, 1),
    // mirroring in the y axis (-1, 2), and doubling from the origin (2, 4). Stretch adds (3, 1) to
    // give (4, 3), and drag adds (1, 1) to give (2, 3).
    const Case cases[] = {
        {"user rotate 0 0 90", {-2, 1}},  {"user mirror 0 0 0 1", {-1, 2}}, {"user resize 0 0 2", {2, 4}},
        {"user stretch 3 1", {4, 3}},     {"user drag 1 1", {2, 3}},
    };
    for (const Case& c : cases) {
        // Each case draws its own hotspot, so the result of one tool is not the starting point of
        // the next.
        const API_Guid g = host->UserDrawHotspot({1, 2});
        host->UserSelect({g});
        EXPECT_TRUE(Play(c.script).empty()) << c.script;
        const API_Element e = Read(g);
        // Compared with a tolerance because the sine and cosine of a quarter turn are not exact in
        // floating point.
        EXPECT_NEAR(e.hotspot.pos.x, c.expected.x, 1e-12) << c.script;
        EXPECT_NEAR(e.hotspot.pos.y, c.expected.y, 1e-12) << c.script;
        // Earlier hotspots stay in the plan; dropping the selection keeps the next tool away from
        // them.
        host->UserDeselectAll();
    }
    // Elevation is checked through a slab's level, so this tool gets an element of its own.
    const API_Guid slab = host->UserDrawSlab({{0, 0}, {1, 0}, {1, 1}});
    host->UserSelect({slab});
    EXPECT_TRUE(Play("user elevate 2.5").empty());
    EXPECT_DOUBLE_EQ(Read(slab).slab.level, 2.5);
}

TEST_F(SessionTest, SelectAtPicksWhatLiesUnderEachPositionInPlaceOfTheSelection)
{
    const API_Guid a = host->UserDrawHotspot({1, 2});
    const API_Guid b = host->UserDrawHotspot({5, 5});
    const API_Guid line = host->UserDrawLine({0, 10}, {10, 10});
    // Selected beforehand to show that "select at" replaces the selection: this hotspot must stay
    // at x 1 while the two picked elements move.
    host->UserSelect({a});
    // A hotspot a little off the click, and a line under it; the first pick
    // no longer selected.
    EXPECT_TRUE(Play("select at 5.0004 5 4 10\nuser drag 1 0\n").empty());
    EXPECT_DOUBLE_EQ(Read(a).hotspot.pos.x, 1);
    // The click was 0.0004 away from this hotspot and still picked it, so the drag took it from 5
    // to 6.
    EXPECT_DOUBLE_EQ(Read(b).hotspot.pos.x, 6);
    EXPECT_DOUBLE_EQ(Read(line).line.begC.x, 1);
    // Nothing there: a script error, the selection as it was.
    const std::vector<std::string> errors = Play("select at 50 50\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nothing to select at"), std::string::npos) << errors[0];
    const std::vector<std::string> bad = Play("select at 1\n");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("at <x> <y>"), std::string::npos) << bad[0];
}

// The user picks elements by their identifiers; one that is not there is a
// script error, a text that is no identifier does not parse.
TEST_F(SessionTest, SelectByIdentifierPicksExactlyThoseElements)
{
    const API_Guid a = host->UserDrawHotspot({1, 2});
    host->UserDrawHotspot({3, 4});
    const API_Guid c = host->UserDrawHotspot({5, 6});
    // An identifier in text form is 36 characters, plus one for the terminating zero.
    char ta[37], tc[37];
    HostModel::ToGS(a).ConvertToString(ta);
    HostModel::ToGS(c).ConvertToString(tc);
    EXPECT_TRUE(Play(std::string("select guid ") + ta + " " + tc + "\nuser drag 1 0\n").empty());
    EXPECT_EQ(Read(a).hotspot.pos.x, 2);
    EXPECT_EQ(Read(c).hotspot.pos.x, 6);
    // The drag moved the picked elements and made no copies, so there are still three.
    EXPECT_EQ(host->Project().elements.size(), 3u);
    host->UserDeselectAll();
    // Well formed but matching no element, so the line parses and the error comes from running it.
    // The "42" below fails already at parsing.
    const std::vector<std::string> missing = Play("select guid 00000000-0000-4000-8000-000000000001\n");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("no element"), std::string::npos) << missing[0];
    const std::vector<std::string> bad = Play("select guid 42\n");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("not an element identifier"), std::string::npos) << bad[0];
}

TEST_F(SessionTest, TheSettingsOfTheSelectionChangeItsLayerAndPenInOneStep)
{
    const API_AttributeIndex layer = host->AddLayer("Roads");
    const API_AttributeIndex locked = host->AddLayer("Locked");
    const API_Guid a = host->UserDrawLine({0, 0}, {1, 1});
    const API_Guid b = host->AddHotspot(2, 2, locked);
    const API_Guid c = host->AddHotspot(3, 3);
    // Locked only after the hotspot has been placed on it, so the lock bears on the settings
    // command alone.
    host->SetLayerFlags(locked, APILay_Locked);
    host->UserSelect({a, b});
    gElementEvents.clear();
    HostModel::Notify::InstallObserver(OnElement);
    // Observes the locked and the unselected element too, so an unwanted change to either would
    // add an event and break the count of three.
    for (const API_Guid& g : {a, b, c})
        ASSERT_EQ(Step([&] { return ACAPI_Element_AttachObserver(g, 0); }), NoError);
    // The layer index is given out by the host, so the script text is built from it. Pen 7 and the
    // new layer go in with one command and arrive as a single change event.
    EXPECT_TRUE(Play("user settings " + std::to_string(layer) + " 7").empty());
    EXPECT_EQ(Read(a).header.layer, layer);
    EXPECT_EQ(Read(a).line.pen, 7);
    EXPECT_EQ(Read(b).header.layer, locked);  // passed over
    EXPECT_EQ(Read(c).header.layer, 1);       // not selected
    ASSERT_EQ(gElementEvents.size(), 3u);     // begin, change of a, end
    EXPECT_EQ(gElementEvents[1].notifID, APINotifyElement_Change);
    EXPECT_EQ(gElementEvents[1].elemHead.guid, a);
    EXPECT_TRUE(Play("undo").empty());
    // One undo is enough to bring back the old layer, which shows that the command made a single
    // step.
    EXPECT_EQ(Read(a).header.layer, 1);
    HostModel::Notify::InstallObserver(nullptr);
}

TEST_F(SessionTest, WindowStoryUnitsAndProjectCommandsSendTheirEvents)
{
    gProjectEvents.clear();
    // An event value of -1 catches every project event, so the comparison below also fails on an
    // extra one.
    HostModel::Notify::CatchProjectEvent(-1, OnProject);
    // Gives "story 1" something to go to; story 9 is left missing on purpose.
    host->AddStory(1, 3.0);
    const std::vector<std::string> errors =
        Play("window worksheet\nwindow plan\nstory 1\nuser units\nproject new\nstory 9\nproject save a/b\n");
    ASSERT_EQ(errors.size(), 1u);  // the project name with a separator does not parse
    EXPECT_NE(errors[0].find("line 7"), std::string::npos);
    EXPECT_TRUE(gProjectEvents.empty());  // nothing ran
    const std::vector<std::string> runErrors =
        Play("window worksheet\nwindow plan\nstory 1\nuser units\nproject new\nstory 9\n");
    ASSERT_EQ(runErrors.size(), 1u);  // story 9 does not exist
    EXPECT_NE(runErrors[0].find("line 6"), std::string::npos);
    // Two window changes give two events, the story change gives none, and "project new" gives a
    // close followed by a new.
    EXPECT_EQ(gProjectEvents, (std::vector<int>{APINotify_ChangeWindow, APINotify_ChangeWindow, APINotify_UnitsChanged,
                                                APINotify_Close, APINotify_New}));
    HostModel::Notify::CatchProjectEvent(0, nullptr);
}

// --- the load sequence -------------------------------------------------------

std::vector<std::string> gCalls;
// What FakeCheck and FakeRegister return. The test sets both before each load to choose how far
// the sequence gets.
std::int32_t gAnswer = APIAddon_Preload;
GSErrCode gRegisterResult = NoError;

// Logs what the host passed in, which gives the text "check 1 INT", and sets the name. The name is
// filled in before the answer is given, so the load result has it even for an add-on that is then
// refused.
std::int32_t FakeCheck(API_EnvirParams* p)
{
    gCalls.push_back("check " + std::to_string(p->serverInfo.serverApplication) + " " + p->serverInfo.languageCode);
    p->addOnInfo.name = GS::UniString("Fake", GS::CC_UTF8);
    return gAnswer;
}
GSErrCode FakeRegister()
{
    gCalls.push_back("register");
    return gRegisterResult;
}
// Fails every time, to show that an error here is reported in the result without unloading the
// add-on.
GSErrCode FakeInitialize()
{
    gCalls.push_back("initialize");
    return APIERR_GENERAL;
}
GSErrCode FakeFree()
{
    gCalls.push_back("free");
    return NoError;
}

TEST_F(SessionTest, TheLoadSequenceCallsTheEntryPointsInOrder)
{
    const HostAddon::EntryPoints entry{FakeCheck, FakeRegister, FakeInitialize, FakeFree};
    struct Case {
        std::int32_t answer;
        GSErrCode registerResult;
        bool loaded;
        std::vector<std::string> calls;
    };
    // A good load calls all four functions. A refusal by the check stops after the first, and a
    // failed registration stops before initialize. Neither refused add-on gets a free call.
    const Case cases[] = {
        {APIAddon_Preload, NoError, true, {"check 1 INT", "register", "initialize", "free"}},
        {APIAddon_DontRegister, NoError, false, {"check 1 INT"}},
        {APIAddon_Preload, APIERR_GENERAL, false, {"check 1 INT", "register"}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        gAnswer = c.answer;
        gRegisterResult = c.registerResult;
        const HostAddon::LoadResult r = host->LoadAddon(entry);
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(r.name, "Fake");
        if (r.loaded)
            EXPECT_EQ(r.initializeError, APIERR_GENERAL);  // logged, the add-on stays loaded
        else
            EXPECT_FALSE(r.problem.empty());
        // Called for the refused cases as well, where it must add nothing to the log.
        host->UnloadAddon();
        EXPECT_EQ(gCalls, c.calls);
    }
    // All four entry points are required: with just the free function missing, the load is
    // refused.
    HostAddon::EntryPoints missing = entry;
    missing.freeData = nullptr;
    EXPECT_FALSE(host->LoadAddon(missing).loaded);
}

// A repeating timer (a timer whose callback schedules the next one) fires
// once between two steps and never holds the session up.
struct Ticks {
    int count = 0;
    bool repeat = true;
};

// Counts the firing, releases the timer that fired and, while repeat is set, schedules a new one
// half a second ahead. The info pointer is passed on to that next timer, so the Ticks object must
// outlive the whole chain.
void Tick(OS::RunLoopTimer* timer, void* info)
{
    auto* t = static_cast<Ticks*>(info);
    ++t->count;
    OS::RunLoopTimerRelease(timer);
    if (t->repeat)
        OS::RunLoopAddTimer(OS::RunLoopTimerCreate(OS::AbsoluteTimeGetCurrent() + 0.5, Tick, t));
}

TEST_F(SessionTest, TheEventLoopRunsBetweenStepsAndARepeatingTimerDoesNotSpinIt)
{
    Ticks ticks;
    OS::RunLoopAddTimer(OS::RunLoopTimerCreate(OS::AbsoluteTimeGetCurrent() + 0.5, Tick, &ticks));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Play("user hotspot 1 1\nuser hotspot 2 2\nuser line 0 0 1 1\n").empty());
    // A loose limit: it is there to catch a loop that keeps following the rescheduled timers, not
    // to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ticks.count, 3);  // one turn after each step
    EXPECT_EQ(Count(API_ElemType_Hotspot), 2u);
    // One timer is still pending and points at the local ticks. Turning repeat off and running
    // until idle lets it fire a last time without scheduling another, so nothing refers to ticks
    // after the test returns.
    ticks.repeat = false;
    HostRunLoop::RunUntilIdle();
    EXPECT_TRUE(HostRunLoop::Idle());
}

}  // namespace
