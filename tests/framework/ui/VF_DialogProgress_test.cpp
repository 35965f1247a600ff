/*
 * Runs the progress windows against the simulated host and checks the bar, the texts and the
 * result they report. The cancellable window calls Step back with a StepRun as its user data; Step
 * counts the call and passes the dialog on to the lambda of the test, which can read the bar while
 * the window is open. A modal test first queues its user actions with ExpectDialog, then calls
 * ShowDialog and compares status, error, position and call count. The modeless windows have no
 * callback, so their tests drive Open, PhaseUpd and Close directly and look at the host's dialog
 * state in between.
 */
#include "framework/ui/VF_Dialog.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_DialogProgress.hpp"
#include "host/api/ModelessWindows.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <functional>

using Act = SimHost::Act;

namespace {

// Holds a test's lambda and its call count. The dialog keeps a bare pointer to it as user data, so
// it has to outlive ShowDialog.
struct StepRun {
    std::function<int(VF_Dialog_PrgCncl&, int call)> step;
    int calls = 0;
};

// Recovers both objects from untyped pointers, so the user data must be a StepRun and the dialog a
// VF_Dialog_PrgCncl. The count is raised before the call, so the first call is number 1.
int Step(void* user, void* dialog)
{
    auto* run = static_cast<StepRun*>(user);
    return run->step(*static_cast<VF_Dialog_PrgCncl*>(dialog), ++run->calls);
}

// Item 5 is the progress bar of the cancellable window. The pointer is dereferenced unchecked, so
// dialId has to name a dialog that is open, as it is inside a step callback.
const SimHost::DialogItemState& Bar(short dialId) { return *SimHost::DialogItem(dialId, 5); }

class ProgressTest : public UiKitFixture {};

TEST_F(ProgressTest, LongPhasesAreShownScaledToTheBarsLimit)
{
    StepRun run;
    long maxSeen = 0, valueSeen = 0;
    run.step = [&](VF_Dialog_PrgCncl& d, int call) {
        if (call < 20001)
            return 0;
        maxSeen = static_cast<long>(Bar(d.dialId).max);
        // 20000 of 40000 steps on a bar ending at 32767 is 16383.5, which is cut to 16383.
        valueSeen = Bar(d.dialId).value;  // after 20000 steps
        // A result other than 0 ends the run as failed and becomes dlg.error.
        return 5;
    };
    SimHost::ExpectDialog(kVF_DlgPrgCncl, {});
    VF_Dialog_PrgCncl dlg;
    EXPECT_EQ(dlg.ShowDialog(S("Reading"), 40000, Step, &run, true, true), VF_PrgCncl_Failed);
    EXPECT_EQ(maxSeen, 32767);
    EXPECT_EQ(valueSeen, 16383);
    EXPECT_EQ(dlg.error, 5);
    // barPos counts real steps, not scaled ones, and includes the failing call.
    EXPECT_EQ(dlg.barPos, 20001);

    // Exactly 32767 steps: unscaled.
    StepRun exact;
    exact.step = [&](VF_Dialog_PrgCncl& d, int) {
        maxSeen = static_cast<long>(Bar(d.dialId).max);
        return 1;
    };
    SimHost::ExpectDialog(kVF_DlgPrgCncl2, {});
    VF_Dialog_PrgCncl second;
    EXPECT_EQ(second.ShowDialog(S("Reading"), 32767, Step, &exact, false, false), VF_PrgCncl_Failed);
    EXPECT_EQ(maxSeen, 32767);
}

TEST_F(ProgressTest, OutcomesOfTheModalWindow)
{
    struct Case {
        const char* what;
        std::vector<long> steps;
        std::function<int(VF_Dialog_PrgCncl&, int)> step;  // empty: no callback
        std::vector<SimHost::DialogAction> actions;
        short status;
        int error;
        long barPos;
        int calls;
    };
    // A phase with another one after it takes one call more than its steps: {2, 1} needs 3 + 1 = 4
    // calls. That extra call finds the phase full, and without goOn the run stops there, so {3, 2}
    // ends after 4 calls with barPos 3. In the cancelled case three of the six calls belong to the
    // first phase, which leaves barPos at 3 in the second.
    const std::vector<Case> cases = {
        {"every phase to its end", {2, 1}, [](VF_Dialog_PrgCncl& d, int) { d.goOn = true; return 0; }, {},
         VF_PrgCncl_Finished, 0, 1, 4},
        {"goOn never set", {3, 2}, [](VF_Dialog_PrgCncl&, int) { return 0; }, {}, VF_PrgCncl_Stopped, 0, 3, 4},
        {"fails on its third call", {10}, [](VF_Dialog_PrgCncl&, int c) { return c == 3 ? 5 : 0; }, {},
         VF_PrgCncl_Failed, 5, 3, 3},
        {"no callback", {10}, {}, {}, VF_PrgCncl_NoCallBack, 0, 0, 0},
        {"cancelled in the second phase", {2, 100}, [](VF_Dialog_PrgCncl& d, int) { d.goOn = true; return 0; },
         {Act::Idle(5), Act::Click(2)}, VF_PrgCncl_Cancelled, 0, 3, 6},
    };
    for (const Case& c : cases) {
        StepRun run;
        run.step = c.step;
        VF_List<VF_String> names;
        VF_List<long> steps;
        for (long s : c.steps) {
            names.AddData(S("phase"), -1);
            steps.AddData(s, -1);
        }
        SimHost::ExpectDialog(kVF_DlgPrgCncl, c.actions);
        VF_Dialog_PrgCncl dlg;
        // The case without a callback passes a null pointer, so its empty std::function is not
        // invoked; calling it would throw.
        const short status = dlg.ShowDialog(names, steps, c.step ? Step : nullptr, &run, true, true);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(dlg.error, c.error) << c.what;
        EXPECT_EQ(dlg.barPos, c.barPos) << c.what;
        EXPECT_EQ(run.calls, c.calls) << c.what;
        // The id is back at 0 after every outcome, which shows that the window is gone.
        EXPECT_EQ(dlg.dialId, 0) << c.what;
    }
}

TEST_F(ProgressTest, ShortPhaseListsAreNeverReadPastTheirEnd)
{
    // Two step counts but one name: the second phase shows an empty name.
    StepRun run;
    std::vector<std::string> shown;
    run.step = [&](VF_Dialog_PrgCncl& d, int) {
        d.goOn = true;
        shown.push_back(U8(SimHost::DialogItem(d.dialId, 3)->text) + "|" + U8(SimHost::DialogItem(d.dialId, 4)->text));
        return 0;
    };
    // The fields are filled by hand here because the point is a name list shorter than the step
    // list.
    VF_Dialog_PrgCncl dlg;
    dlg.phaseNames.AddData(S("First"), -1);
    dlg.phaseSteps.AddData(1, -1);
    dlg.phaseSteps.AddData(1, -1);
    dlg.callBack = Step;
    dlg.userData = &run;
    SimHost::ExpectDialog(kVF_DlgPrgCncl, {});
    EXPECT_EQ(dlg.ShowDialog(true, true), VF_PrgCncl_Finished);
    // The first phase appears twice, once for its single step and once for the call that moves on;
    // the last phase ends with its step.
    EXPECT_EQ(shown, (std::vector<std::string>{"First|Step 1/2", "First|Step 1/2", "|Step 2/2"}));

    // No phase at all: nothing to do.
    VF_Dialog_PrgCncl empty;
    empty.callBack = Step;
    empty.userData = &run;
    SimHost::ExpectDialog(kVF_DlgPrgCncl, {});
    EXPECT_EQ(empty.ShowDialog(true, true), VF_PrgCncl_Finished);
}

TEST_F(ProgressTest, ModelessPhasesWindowShowsEachPhaseAndAnswersThePalettesClose)
{
    VF_Dialog_Prg prg;
    prg.title = S("Import");
    VF_List<VF_String> names;
    VF_List<long> steps;
    names.AddData(S("Points"), -1);
    names.AddData(S("Lines"), -1);
    steps.AddData(50000, -1);
    steps.AddData(10, -1);
    prg.windowFlags = APIPalFlag_FloorPlan;
    // Open shows the first phase at once. Its 50000 steps exceed the bar's limit, so the maximum
    // is 32767, while the 10 steps of the next phase are used as they are.
    prg.Open(names, steps, true, true);
    ASSERT_EQ(prg.dialId, kVF_DlgPrg);
    EXPECT_EQ(sDlgPrg, &prg);
    EXPECT_EQ(U8(SimHost::Dialog(kVF_DlgPrg)->title), "Import");
    EXPECT_EQ(U8(SimHost::DialogItem(kVF_DlgPrg, 1)->text), "Points");
    EXPECT_EQ(SimHost::DialogItem(kVF_DlgPrg, 3)->max, 32767);
    prg.PhaseUpd();
    EXPECT_EQ(U8(SimHost::DialogItem(kVF_DlgPrg, 2)->text), "Step 2/2");
    EXPECT_EQ(SimHost::DialogItem(kVF_DlgPrg, 3)->max, 10);
    // The host closes it through its palette message.
    EXPECT_EQ(SimHost::SendPaletteMessage(kVF_DlgPrg, APIPalMsg_Close), NoError);
    EXPECT_FALSE(SimHost::DialogOpen(kVF_DlgPrg));
    EXPECT_EQ(prg.dialId, 0);
    // The window is already closed by the host at this point; Close must still cope with that,
    // clear the global pointer and empty the phase list.
    prg.Close();
    EXPECT_EQ(sDlgPrg, nullptr);
    EXPECT_EQ(prg.phaseSteps.GetCount(), 0);
    EXPECT_EQ(prg.frames[3], 32735);
}

TEST_F(ProgressTest, WaitBarOpenedTwiceOnlySetsTheNewMaximum)
{
    VF_Dialog_WaitBar bar;
    bar.text = S("Reading the survey");
    bar.Open(100L, S("Survey"), 0u);
    ASSERT_EQ(bar.dialId, kVF_DlgWaitBar);
    EXPECT_EQ(U8(SimHost::Dialog(kVF_DlgWaitBar)->title), "Survey");
    EXPECT_EQ(U8(SimHost::DialogItem(kVF_DlgWaitBar, 2)->text), "Reading the survey");
    // While the bar is open, a second Open keeps the window and its title and takes over just the
    // maximum of 250.
    bar.Open(250L, S("Other"), 0u);
    EXPECT_EQ(bar.dialId, kVF_DlgWaitBar);
    EXPECT_EQ(U8(SimHost::Dialog(kVF_DlgWaitBar)->title), "Survey");
    EXPECT_EQ(SimHost::DialogItem(kVF_DlgWaitBar, 1)->max, 250);
    bar.Close();
    EXPECT_FALSE(SimHost::DialogOpen(kVF_DlgWaitBar));
    EXPECT_EQ(sDlgWaitBar, nullptr);

    VF_Dialog_WaitText wait;
    wait.Open(static_cast<short>(kVF_FrameworkStrings + 1), 7, 0u);  // full list number
    EXPECT_EQ(U8(SimHost::Dialog(kVF_DlgWaitText)->title), "About");
    wait.Close();
    EXPECT_FALSE(SimHost::DialogOpen(kVF_DlgWaitText));
}

}  // namespace
