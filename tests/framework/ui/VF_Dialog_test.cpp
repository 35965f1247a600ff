/*
 * Covers the small helpers of VF_Dialog and the arc segmentation dialog. Alerts, colour choices
 * and dialog actions are queued on the simulated host before the call, and the tests then check
 * both what reached the host and what came back. Checks of an open dialog sit in Act::Run steps,
 * since the items can be read only while the modal call is running. The arc tests hand their
 * record to the callback as user data and look at it again after the dialog has closed.
 */
#include "framework/ui/VF_Dialog.hpp"
#include "host/script/SimHost.hpp"

#include "tests/framework/ui/UiKitFixture.hpp"

#include <gmock/gmock.h>

using Act = SimHost::Act;

namespace {

class DialogTest : public UiKitFixture {};

// Null and empty texts are mixed on purpose; both reach the host as empty strings, and the OK
// caption is supplied without the caller passing one.
TEST_F(DialogTest, AlertShowsTheOneLocalizedButtonWhateverItsTexts)
{
    SimHost::ExpectAlert(1, -3);
    VF_Dialog::ShowAlert(-3, VF_String(), S(""), VF_String());
    ASSERT_EQ(SimHost::Alerts().size(), 1u);
    const SimHost::AlertRecord& a = SimHost::Alerts()[0];
    EXPECT_EQ(a.button1, "OK");
    EXPECT_EQ(a.button2, "");
    EXPECT_EQ(a.title + a.large + a.small, "");
}

// The number of the pressed button comes back unchanged, counted from 1 in the order of the
// captions.
TEST_F(DialogTest, ConditionReturnsTheHostsButtonNumber)
{
    for (short b : {1, 2, 3}) {
        SimHost::ExpectAlert(b, -2, "Replace the file?");
        EXPECT_EQ(VF_Dialog::ShowCondition(-2, S("T"), S("Replace the file?"), S("small"), S("Replace"), S("Keep"),
                                           S("Cancel")),
                  b);
    }
    // A missing third caption is no button.
    SimHost::ExpectAlert(2);
    EXPECT_EQ(VF_Dialog::ShowCondition(-2, S(""), S("Q"), S(""), S("Yes"), S("No"), VF_String()), 2);
    EXPECT_EQ(SimHost::Alerts().back().button3, "");
}

constexpr short kValues = 6200;

// Registers a minimal dialog with a three-entry pop-up as item 1 and a text field as item 2, so
// the text helpers can be tried without a real resource.
void AddValuesDialog()
{
    SimHost::DialogResource d;
    d.number = kValues;
    SimHost::DialogItemResource popup;
    popup.number = 1;
    popup.kind = "popup";
    popup.popupEntries = {GS::UniString("first"), GS::UniString("second"), GS::UniString("third")};
    SimHost::DialogItemResource text;
    text.number = 2;
    text.kind = "textedit";
    d.items = {popup, text};
    SimHost::AddDialogResource(d);
}

// Answers 0 to every message, so it closes nothing itself; the test relies on autoCancel to end
// the dialog.
short Idle(short, short, short, DGUserData, DGMessageData) { return 0; }

TEST_F(DialogTest, ItemTextsComeBackAsStrings)
{
    AddValuesDialog();
    SimHost::ExpectDialog(kValues, {Act::ChoosePopup(1, 3), Act::Type(2, "Bjørnstad"), Act::Run([](short id) {
                                        // Entry 0 stands for the selected one, here the third;
                                        // another number reads that entry whatever is selected.
                                        EXPECT_EQ(U8(VF_Dialog::GetPopupText(id, 1, 0)), "third");
                                        EXPECT_EQ(U8(VF_Dialog::GetPopupText(id, 1, 2)), "second");
                                        EXPECT_EQ(U8(VF_Dialog::GetText(id, 2)), "Bjørnstad");
                                    })},
                          /*autoCancel=*/true);
    DGModalDialog(0, kValues, 0, Idle, 0);
    EXPECT_EQ(U8(VF_Dialog::LongToString(-42, 8)), "-42");
    // Three decimals round 1.23456 up to 1.235, while asking for six still gives four, 1.2346.
    EXPECT_EQ(U8(VF_Dialog::DoubleToString(1.23456, 3)), "1.235");
    EXPECT_EQ(U8(VF_Dialog::DoubleToString(1.23456, 6)), "1.2346");
}

TEST_F(DialogTest, SystemColorHandsOverTruncatedComponentsAndKeepsTheColourOnCancel)
{
    API_RGBColor c{1.0, 0.5, 0.0};
    SimHost::ExpectColourCancel();
    EXPECT_FALSE(VF_Dialog::SystemColor(c, nullptr));
    // Components are scaled by 65535 and cut, not rounded: 0.5 gives 32767.5 and is handed over as
    // 32767.
    EXPECT_EQ(SimHost::CallsNamed("DGGetColor").back().detail, "65535 32767 0");
    EXPECT_EQ(c.f_green, 0.5);

    // On the way back the values are divided by 65535, so 13107 becomes 0.2.
    SimHost::ExpectColour(0, 65535, 13107);
    VF_String title = S("Pen colour");
    EXPECT_TRUE(VF_Dialog::SystemColor(c, &title));
    EXPECT_EQ(c.f_red, 0.0);
    EXPECT_EQ(c.f_green, 1.0);
    EXPECT_DOUBLE_EQ(c.f_blue, 0.2);
}

// ---- the arc segmentation dialog ----------------------------------------------

constexpr short kArcDialog = 32744;

// The record's address travels as user data. The call is modal, so the caller's record stays alive
// while the callback uses it; the result is the number of the item that closed the dialog.
short RunArcDialog(VF_Dialog_ArcSegmentationData& data)
{
    return DGModalDialog(0, kArcDialog, 0, VF_Dialog_ArcSegmentationCallBack, reinterpret_cast<DGUserData>(&data));
}

TEST_F(DialogTest, ArcSegmentationConfirmedTakesTheTypedNumbers)
{
    // The first four values fill items 6, 10, 12 and 13. The last one says whether the check box,
    // item 13, is offered; false hides it.
    VF_Dialog_ArcSegmentationData data{36, 2.5, 12, true, false};
    SimHost::ExpectDialog(kArcDialog, {Act::Run([](short id) {
                                           EXPECT_EQ(U8(DGGetDialogTitle(id)), "Arc segmentation");
                                           EXPECT_EQ(U8(DGGetItemText(id, 1)), "OK");
                                           EXPECT_EQ(U8(DGGetItemText(id, 2)), "Cancel");
                                           EXPECT_EQ(DGGetItemValLong(id, 6), 36);
                                           EXPECT_EQ(DGGetItemValLong(id, 12), 12);
                                           EXPECT_EQ(DGGetItemValDouble(id, 10), 2.5);
                                           // Hidden, but set to the record's value.
                                           EXPECT_FALSE(DGIsItemVisible(id, 13));
                                           EXPECT_TRUE(DGGetCheckBoxState(id, 13));
                                           short w, h;
                                           DGGetDialogClientSize(id, &w, &h);
                                           EXPECT_EQ(w, 343);
                                           EXPECT_EQ(h, 233);
                                       }),
                                       Act::TypeLong(6, 72), Act::TypeReal(10, 10.0), Act::TypeLong(12, 8),
                                       Act::Click(1)});
    // The typed numbers are copied to the record when item 1 closes the dialog.
    EXPECT_EQ(RunArcDialog(data), 1);
    EXPECT_EQ(data.nArcDiv, 72);
    EXPECT_EQ(data.rLim, 10.0);
    EXPECT_EQ(data.nArcDivR, 8);
    EXPECT_TRUE(data.optionOn);  // the hidden check box kept its value
}

TEST_F(DialogTest, ArcSegmentationCancelledLeavesTheRecordUnchanged)
{
    VF_Dialog_ArcSegmentationData data{36, 2.5, 12, false, true};
    // Both edits are made before Cancel, so an early write into the record would show up below.
    SimHost::ExpectDialog(kArcDialog, {Act::TypeLong(6, 72), Act::Toggle(13), Act::Click(2)});
    EXPECT_EQ(RunArcDialog(data), 2);
    EXPECT_EQ(data.nArcDiv, 36);
    EXPECT_FALSE(data.optionOn);

    // Offered and ticked, then confirmed.
    SimHost::ExpectDialog(kArcDialog, {Act::Toggle(13), Act::Click(1)});
    EXPECT_EQ(RunArcDialog(data), 1);
    EXPECT_TRUE(data.optionOn);
}

TEST_F(DialogTest, PrefixSentence)
{
    struct Case {
        VF_String subject;
        bool firstForm;
        VF_String leadIn;
        bool lower;
        const char* expected;
    };
    // A null subject or lead-in gives no sentence at all, whereas an empty subject still gives the
    // opening words. The last flag sets the case of the subject's first letter: true turns \"User
    // guide\" into \"user guide\", false does the reverse.
    const Case cases[] = {
        {VF_String(), true, S("the "), true, ""},
        {S("Guide"), true, VF_String(), true, ""},
        {S(""), true, S("the "), true, "Cannot open the "},
        {S("User guide"), true, S("the "), true, "Cannot open the user guide"},
        {S("user guide"), false, S("the "), false, "Cannot find the User guide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(VF_Dialog::SetPrefixString(c.subject, c.firstForm, c.leadIn, c.lower)), c.expected);
    // A null subject yields an empty string that is not itself null, so callers can use the result
    // directly.
    EXPECT_FALSE(VF_Dialog::SetPrefixString(VF_String(), true, S("x"), true).IsNull());
}

}  // namespace
