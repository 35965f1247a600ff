/*
 * Checks how the host runs dialogs, alerts and the colour picker from queued answers instead of a
 * person. A test registers a dialog resource, queues a script of actions, and starts the dialog;
 * the actions then send messages to a callback, whose non-zero return closes the dialog with that
 * item. The recording callback stores what it receives in globals, which the fixture resets before
 * each test. Misuse, such as a missing item or a missing answer, is expected to show up as
 * violation text rather than as a crash.
 */
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/answers/Answers.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace HostScript;
using ::testing::HasSubstr;

namespace {

constexpr short kDlg = 5001;

HostResources::DialogItem ItemDef(short n, const char* kind, int group = 0)
{
    HostResources::DialogItem d;
    d.number = n;
    d.kind = kind;
    d.radioGroup = group;
    return d;
}

// A dialog with one item of each kind the tests use.
HostResources::DialogResource TestDialog(short number = kDlg)
{
    HostResources::DialogResource def;
    def.number = number;
    def.title = GS::UniString("Test");
    def.width = 300;
    def.height = 200;
    def.resizable = true;
    def.items = {ItemDef(1, "button"),      ItemDef(2, "button"),    ItemDef(3, "textedit"),
                 ItemDef(4, "realedit"),    ItemDef(5, "checkbox"),  ItemDef(6, "radio", 1),
                 ItemDef(7, "radio", 1),    ItemDef(8, "popup"),     ItemDef(9, "listbox"),
                 ItemDef(10, "usercontrol"), ItemDef(11, "static"),  ItemDef(12, "intedit"),
                 ItemDef(13, "useritem")};
    // Items are numbered from 1 but stored from 0, so items[6] is radio 7 and items[7] is popup 8.
    def.items[6].value = 1;  // radio 7 checked
    // The "-" entry is a separator. It still takes a position, so "three" is entry 3 and entry 2
    // cannot be chosen.
    def.items[7].popupEntries = {GS::UniString("one"), GS::UniString("-"), GS::UniString("three")};
    return def;
}

struct Seen {
    short message;
    short item;
    std::string text;  // text of item 3 when the message came
    short row;         // list click row
};

std::vector<Seen> gSeen;
short gCloseOnClick = 0;  // a click on this item closes the dialog with it

// Records each message before acting on it, fills the controls at init, and returns the clicked
// item for buttons 1 and 2 so that they close the dialog. Other messages return 0 and leave it
// open.
short RecordingCallback(short message, short dialId, short item, DGUserData, DGMessageData data)
{
    Seen s{message, item, {}, 0};
    // The lookup is tested first because a dialog using this callback need not have an item 3; the
    // text then stays empty.
    if (HostDialogs::FindItem(dialId, 3))
        s.text = HostDialogs::FindItem(dialId, 3)->text.ToCStr(GS::CC_UTF8);
    // The data argument is read as list click data only for a click on list 9, since other
    // messages carry something else or nothing.
    if (message == DGMsg_Click && item == 9 && data != 0)
        s.row = reinterpret_cast<const DGListClickData*>(data)->row;
    // Stored before the init block runs. If one of the sets below did send a message, it would
    // appear as an extra entry after DGMsg_Init and break the expected sequences.
    gSeen.push_back(s);
    if (message == DGMsg_Init) {
        // Programmatic sets send no messages.
        DGSetItemText(dialId, 3, GS::UniString("start"));
        DGSetItemValLong(dialId, 5, 1);
        DGListSetTabFieldCount(dialId, 9, 2);
        DGListSetTabFieldData(dialId, 9, 2, 100, 200, DGTab_Left, DGTab_NoTruncate, false, true);
        DGListInsertItem(dialId, 9, DG_LIST_END);
        DGListInsertItem(dialId, 9, DG_LIST_END);
    }
    // With gCloseOnClick at 0 the last test could only match item 0, which returns 0 and so closes
    // nothing.
    if (message == DGMsg_Click && (item == 1 || item == 2 || item == gCloseOnClick))
        return item;
    return 0;
}

class DialogManagerTest : public UiFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the globals are reset, because they outlive each
        // test and would carry over messages or a closing item.
        UiFixture::SetUp();
        gSeen.clear();
        gCloseOnClick = 0;
        HostResources::AddDialog(TestDialog());
    }
    std::vector<std::pair<short, short>> MessagesSeen() const
    {
        std::vector<std::pair<short, short>> out;
        for (const Seen& s : gSeen)
            out.emplace_back(s.message, s.item);
        return out;
    }
};

using Msgs = std::vector<std::pair<short, short>>;

TEST_F(DialogManagerTest, ModalRunSendsInitActionsThenCloseInOrder)
{
    // List row 2 exists only because the callback inserts two rows at init, before the first
    // action runs. Popup entry 3 is picked because entry 2 is the separator.
    ExpectDialog(kDlg, {Act::Type(3, "typed text"), Act::Toggle(5), Act::Choose(6), Act::ChoosePopup(8, 3),
                        Act::Pick(10, 7), Act::ListClickCell(9, 2, 2), Act::Click(1)});
    const short result = DGModalDialog(0, kDlg, 0, RecordingCallback, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(MessagesSeen(), (Msgs{{DGMsg_Init, 0},
                                    {DGMsg_Change, 3},
                                    {DGMsg_Change, 5},
                                    {DGMsg_Change, 6},
                                    {DGMsg_Change, 8},
                                    {DGMsg_Track, 10},
                                    {DGMsg_Change, 10},
                                    {DGMsg_Change, 9},
                                    {DGMsg_Click, 9},
                                    {DGMsg_Click, 1},
                                    {DGMsg_Close, 1}}));
    // Typing delivers the whole text before its one change message.
    EXPECT_EQ(gSeen[1].text, "typed text");
    // Entry 8 is the click on list 9: init is 0, items 3, 5, 6 and 8 give 1 to 4, item 10 gives 5
    // and 6, and the list's own change message comes just before at 7.
    EXPECT_EQ(gSeen[8].row, 2);
    EXPECT_FALSE(HostDialogs::IsOpen(kDlg));
}

TEST_F(DialogManagerTest, UserActionsChangeTheModelAsAPersonWould)
{
    // The checks sit inside the script because the dialog is open only while it runs, and reading
    // an item of a closed dialog is a violation.
    ExpectDialog(kDlg, {Act::Toggle(5), Act::Choose(6), Act::ChoosePopup(8, 3), Act::ListSelect(9, 1),
                        Act::Run([](short id) {
                            EXPECT_EQ(DGGetItemValLong(id, 5), 0);  // was set to 1 at init
                            // Radio 7 starts checked in the resource, so choosing 6 must also
                            // clear 7, as both belong to group 1.
                            EXPECT_EQ(DGGetCheckedRadio(id, 1), 6);
                            EXPECT_EQ(DGGetItemValLong(id, 7), 0);
                            EXPECT_EQ(DGPopUpGetSelected(id, 8), 3);
                            EXPECT_EQ(DGPopUpGetItemText(id, 8, 3).ToCStr(GS::CC_UTF8), "three");
                            EXPECT_EQ(DGListGetSelected(id, 9, 0), 1);
                        }),
                        Act::Modifiers(OS::Key_Shift), Act::Click(2)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 2);
    EXPECT_EQ(OS::ModifierKeys(), 0u);  // released when the dialog ends
}

TEST_F(DialogManagerTest, TypedNumbersAreClampedToTheItemLimits)
{
    // Actions run in order, so the limits have to be set before the typing. The typed 9.0 then
    // becomes the maximum 2.5, and -4 becomes the minimum 3.
    ExpectDialog(kDlg, {Act::Run([](short id) {
                            DGSetItemMinDouble(id, 4, 1.0);
                            DGSetItemMaxDouble(id, 4, 2.5);
                            DGSetItemMinLong(id, 12, 3);
                        }),
                        Act::TypeReal(4, 9.0), Act::TypeLong(12, -4),
                        Act::Run([](short id) {
                            EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 4), 2.5);
                            EXPECT_EQ(DGGetItemValLong(id, 12), 3);
                        }),
                        Act::Click(1)});
    DGModalDialog(0, kDlg, 0, RecordingCallback, 0);
}

// A call on an item the dialog lacks, or one its kind does not take, is a
// violation naming the call and the item.
TEST_F(DialogManagerTest, CallsOnMissingOrWrongKindItemsAreViolations)
{
    // One bad call: the function name the violation must mention, the call itself, and the part of
    // the text that says what was wrong.
    struct Case {
        const char* call;
        std::function<void(short)> run;
        const char* named;
    };
    // The numbers lie just outside what the test dialog has: popup 8 has 3 entries, list 9 has 2
    // rows and 2 tab fields after init. DGGetCheckedRadio takes a group rather than an item, so 4
    // fails because the only group is 1.
    const std::vector<Case> cases = {
        {"DGSetItemText", [](short id) { DGSetItemText(id, 99, GS::UniString("x")); }, "has no item 99"},
        {"DGGetItemValDouble", [](short id) { DGGetItemValDouble(id, 12); }, "item 12 is a integer edit"},
        {"DGSetItemValLong", [](short id) { DGSetItemValLong(id, 4, 1); }, "item 4 is a real edit"},
        {"DGPopUpGetItemText", [](short id) { DGPopUpGetItemText(id, 8, 4); }, "has no entry 4"},
        {"DGListSetTabItemText", [](short id) { DGListSetTabItemText(id, 9, 3, 1, GS::UniString("x")); },
         "has no row 3"},
        {"DGListSetTabItemText", [](short id) { DGListSetTabItemText(id, 9, 1, 3, GS::UniString("x")); },
         "has no tab field 3"},
        {"DGGetCheckBoxState", [](short id) { DGGetCheckBoxState(id, 6); }, "item 6 is a radio"},
        {"DGGetCheckedRadio", [](short id) { DGGetCheckedRadio(id, 4); }, "no radio group 4"},
        {"DGSetItemText", [](short) { DGSetItemText(4242, 1, GS::UniString("x")); }, "dialog 4242 is not open"},
    };
    for (const Case& c : cases) {
        // Each case gets its own run and its text is taken straight after, so a violation is
        // matched to the call that caused it. The click on button 1 ends the run normally and adds
        // no violation of an unfinished script.
        ExpectDialog(kDlg, {Act::Run(c.run), Act::Click(1)});
        DGModalDialog(0, kDlg, 0, RecordingCallback, 0);
        const std::string text = TakeViolationText();
        EXPECT_THAT(text, HasSubstr(c.call)) << c.named;
        EXPECT_THAT(text, HasSubstr(c.named));
    }
}

TEST_F(DialogManagerTest, UnansweredDialogIsAViolationNamingItAndIsCancelled)
{
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 2);
    // The cancel goes straight to DGMsg_Close with item 2; no click message is sent to the
    // callback first.
    EXPECT_EQ(MessagesSeen(), (Msgs{{DGMsg_Init, 0}, {DGMsg_Close, 2}}));
    EXPECT_THAT(TakeViolationText(), HasSubstr("unanswered modal dialog 5001"));
}

TEST_F(DialogManagerTest, AnswerForAnotherDialogIsAViolationNamingBothAndStaysQueued)
{
    ExpectDialog(6000, {Act::Click(1)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 2);
    const std::string text = TakeViolationText();
    EXPECT_THAT(text, HasSubstr("modal dialog 5001"));
    EXPECT_THAT(text, HasSubstr("dialog 6000"));
    // The answer for 6000 is not used up by the dialog that refused it, so one is still pending
    // after the run.
    EXPECT_EQ(Pending(), 1u);
    Reset();
}

TEST_F(DialogManagerTest, ScriptEndingWithTheDialogOpenIsAViolationUnlessAutoCancel)
{
    ExpectDialog(kDlg, {Act::Toggle(5)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 2);
    EXPECT_THAT(TakeViolationText(), HasSubstr("still open when its script ended"));

    // The same unfinished script with autoCancel also ends in 2, but here the cancel is an
    // accepted outcome and no violation is looked for.
    ExpectDialog(kDlg, {Act::Toggle(5)}, /*autoCancel=*/true);
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 2);
}

TEST_F(DialogManagerTest, DisabledHiddenOrWrongKindItemsTakeNoUserInput)
{
    // Four actions are refused, each for its own reason: 5 is disabled, 3 is hidden, 4 is a real
    // edit that cannot be toggled, and popup entry 2 is a separator. None of them may reach the
    // callback, so only the final click follows init.
    ExpectDialog(kDlg, {Act::Run([](short id) {
                            DGDisableItem(id, 5);
                            DGHideItem(id, 3);
                        }),
                        Act::Toggle(5), Act::Type(3, "x"), Act::Toggle(4), Act::ChoosePopup(8, 2), Act::Click(1)});
    DGModalDialog(0, kDlg, 0, RecordingCallback, 0);
    EXPECT_EQ(MessagesSeen(), (Msgs{{DGMsg_Init, 0}, {DGMsg_Click, 1}, {DGMsg_Close, 1}}));
    const std::string text = TakeViolationText();
    EXPECT_THAT(text, HasSubstr("item 5 is disabled"));
    EXPECT_THAT(text, HasSubstr("item 3 is hidden"));
    EXPECT_THAT(text, HasSubstr("item 4 is a real"));
    EXPECT_THAT(text, HasSubstr("entry 2 cannot be chosen"));  // a separator
}

short gAbortOn = 0;
// Returns 0 for every message, so its answer can never close the dialog. Any close seen by the
// test must come from DGAbortModalDialog.
short AbortingCallback(short message, short dialId, short item, DGUserData, DGMessageData)
{
    if (message == DGMsg_Click && item == gAbortOn)
        DGAbortModalDialog(dialId);
    return 0;
}

TEST_F(DialogManagerTest, AbortClosesWithItemZeroWhenTheHandlerReturns)
{
    gAbortOn = 13;
    ExpectDialog(kDlg, {Act::ClickUserItem(13)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, AbortingCallback, 0), 0);
    EXPECT_EQ(HostDialogs::Messages().back().message, DGMsg_Close);
    EXPECT_EQ(HostDialogs::Messages().back().item, 0);
}

int gIdleCount = 0;
// Idle messages are requested at init. The counter goes up only for idle messages, because the &&
// skips the increment for others, and the fifth one returns 1 to close the dialog.
short IdleCallback(short message, short dialId, short, DGUserData, DGMessageData)
{
    if (message == DGMsg_Init)
        DGEnableMessage(dialId, 0, DGMsg_Idle, 1);
    if (message == DGMsg_Idle && ++gIdleCount == 5)
        return 1;  // a non-zero idle answer closes the dialog
    return 0;
}

TEST_F(DialogManagerTest, DialogWorkingOnIdleGetsIdleMessagesUntilItCloses)
{
    gIdleCount = 0;
    // The script is empty, yet this is not treated as a dialog left open at the end of its script:
    // a dialog that asked for idle messages keeps getting them until its callback closes it.
    ExpectDialog(kDlg, {});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, IdleCallback, 0), 1);
    EXPECT_EQ(gIdleCount, 5);
}

TEST_F(DialogManagerTest, NestedModalDialogTakesTheNextAnswerAndCompletesFirst)
{
    HostResources::AddDialog(TestDialog(5002));
    // Static so that the lambda can write it without a capture. The starting value -1 is no item
    // number, so a nested run that never happened cannot pass as a result.
    static short nestedResult = -1;
    ExpectDialog(kDlg, {Act::Run([](short) { nestedResult = DGModalDialog(0, 5002, 0, RecordingCallback, 0); }),
                        Act::Click(1)});
    // Queue order matters. The outer dialog takes the first answer when it opens, which leaves
    // this one at the front when the running script opens 5002.
    ExpectDialog(5002, {Act::Click(2)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, RecordingCallback, 0), 1);
    EXPECT_EQ(nestedResult, 2);
    ASSERT_EQ(HostDialogs::ModalRuns().size(), 2u);
    // Runs are listed as they complete, so the inner dialog comes first although it was opened
    // second.
    EXPECT_EQ(HostDialogs::ModalRuns()[0].resource, 5002);
}

TEST_F(DialogManagerTest, ModelessDialogIsInitialisedBeforeItsIdIsReturned)
{
    const short id = DGModelessInit(0, kDlg, 0, RecordingCallback, 0, 1);
    EXPECT_EQ(id, kDlg);  // a dialog's id is its resource number
    EXPECT_EQ(MessagesSeen(), (Msgs{{DGMsg_Init, 0}}));
    // The refused second start returns 0 and sends no further DGMsg_Init, as the full message list
    // at the end of the test confirms.
    EXPECT_EQ(DGModelessInit(0, kDlg, 0, RecordingCallback, 0, 1), 0);  // already open
    DGHideModelessDialog(id);
    EXPECT_FALSE(DGIsModelessDialogVisible(id));
    DGShowModelessDialog(id, 0);
    EXPECT_TRUE(DGIsModelessDialogVisible(id));
    // A user click on a modeless dialog; a non-zero answer closes it.
    gCloseOnClick = 13;
    // Modeless dialogs have no script here, so the click is sent directly. The callback returns 13
    // because of gCloseOnClick, and that same number arrives in DGMsg_Close.
    EXPECT_TRUE(HostDialogs::ClickUserItem(id, 13));
    EXPECT_FALSE(HostDialogs::IsOpen(id));
    EXPECT_EQ(MessagesSeen(), (Msgs{{DGMsg_Init, 0}, {DGMsg_Click, 13}, {DGMsg_Close, 13}}));
}

TEST_F(DialogManagerTest, MissingResourceIsAViolation)
{
    // Both ways of starting a dialog return 0 when the resource does not exist, so 0 must not be
    // taken for a dialog id.
    EXPECT_EQ(DGModelessInit(0, 777, 0, RecordingCallback, 0, 1), 0);
    EXPECT_EQ(DGModalDialog(0, 777, 0, RecordingCallback, 0), 0);
    EXPECT_THAT(TakeViolationText(), HasSubstr("no dialog resource 777"));
}

TEST_F(DialogManagerTest, ListRefillWhileDrawingIsSuspendedGivesOneRedraw)
{
    ExpectDialog(kDlg, {Act::Run([](short id) {
                            // The count is taken just before drawing is suspended, so redraws from
                            // the init inserts do not matter. One delete, five inserts and five
                            // text changes must then add exactly one redraw when drawing is
                            // enabled again.
                            const int before = HostDialogs::FindItem(id, 9)->redraws;
                            DGDisableDraw(id, 9);
                            DGListDeleteItem(id, 9, DG_ALL_ROWS);
                            for (int i = 0; i < 5; ++i) {
                                DGListInsertItem(id, 9, DG_LIST_END);
                                // Rows are numbered from 1, so the row just inserted at the end is
                                // i + 1.
                                DGListSetTabItemText(id, 9, static_cast<short>(i + 1), 1, GS::UniString("r"));
                            }
                            DGEnableDraw(id, 9);
                            EXPECT_EQ(HostDialogs::FindItem(id, 9)->redraws, before + 1);
                            EXPECT_EQ(DGListGetItemCount(id, 9), 5);
                        }),
                        Act::Click(1)});
    DGModalDialog(0, kDlg, 0, RecordingCallback, 0);
}

TEST_F(DialogManagerTest, AlertsAreAnsweredFromTheQueueAndRecorded)
{
    ExpectAlert(2, -2, "Continue?");
    const short b = DGAlert(-2, GS::UniString("T"), GS::UniString("Continue?"), GS::UniString("small"),
                            GS::UniString("Yes"), GS::UniString("No"), GS::UniString());
    EXPECT_EQ(b, 2);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].small, "small");
    EXPECT_EQ(Alerts()[0].button2, "No");

    // An empty caption is no button; the alert is then answered by cancel.
    ExpectAlert(3);
    // Button 3 is scripted but its caption is empty, so the alert falls back to 2, the "No"
    // button. The unanswered alert below has only "OK" and gives 1.
    EXPECT_EQ(DGAlert(-2, {}, GS::UniString("Q"), {}, GS::UniString("Yes"), GS::UniString("No"), {}), 2);
    EXPECT_THAT(TakeViolationText(), HasSubstr("has no button 3"));

    // Unanswered: a violation naming its texts.
    EXPECT_EQ(DGAlert(-1, {}, GS::UniString("Broken"), {}, GS::UniString("OK"), {}, {}), 1);
    EXPECT_THAT(TakeViolationText(), HasSubstr("unanswered alert \"Broken\""));
}

TEST_F(DialogManagerTest, ColourPickerAnswersTheScriptedColourOrCancel)
{
    DGColor16 c{1, 2, 3};
    ExpectColourCancel();
    EXPECT_EQ(DGGetColor(GS::UniString("Pen"), &c), 0);
    // A cancelled picker returns 0 and must leave the caller's colour as it was.
    EXPECT_EQ(c.red, 1);
    ExpectColour(65535, 32767, 0);
    EXPECT_EQ(DGGetColor(GS::UniString("Pen"), &c), 1);
    EXPECT_EQ(c.green, 32767);
}

TEST_F(DialogManagerTest, MousePositionReportsTheModifierKeys)
{
    DGMousePosData pos{};
    OS::SetModifierKeys(OS::Key_Shift | OS::Key_Option | OS::Key_Command);
    DGGetMousePosition(0, &pos);
    // Option is reported as DGMod_Alternate, while Command adds no flag of its own to the result.
    EXPECT_EQ(pos.modifiers, DGMod_Shift | DGMod_Alternate);
    OS::SetModifierKeys(OS::Key_Control);
    DGGetMousePosition(0, &pos);
    EXPECT_EQ(pos.modifiers, DGMod_Control);
}

TEST(DialogNumberFormat, FormatsAndTestSwitches)
{
    struct Case {
        double value;
        short format;
        bool comma, grouping;
        const char* expected;
    };
    // Format 3 pads to three decimals, so 1234567.25 ends in 250, while format 6 leaves 1234.5678
    // unpadded. A value that rounds to zero loses its minus sign. With a decimal comma the
    // grouping mark turns into a point, as in -1.234,000.
    const Case cases[] = {
        {1234.5678, 3, false, false, "1234.568"}, {1234.5678, 6, false, false, "1234.5678"},
        {-0.0001, 3, false, false, "0.000"},      {1234567.25, 3, true, false, "1234567,250"},
        {1234567.25, 3, false, true, "1,234,567.250"}, {-1234.0, 3, true, true, "-1.234,000"},
    };
    for (const Case& c : cases) {
        HostDialogs::SetDecimalComma(c.comma);
        HostDialogs::SetThousandsGrouping(c.grouping);
        EXPECT_EQ(DGDoubleToString(c.value, c.format).ToCStr(GS::CC_UTF8), c.expected) << c.value;
    }
    // The switches are global and this test has no fixture to reset them, so they are put back by
    // hand. The separator check below also relies on the point being restored.
    HostDialogs::SetDecimalComma(false);
    HostDialogs::SetThousandsGrouping(false);
    EXPECT_EQ(DGLongToString(-42, 8).ToCStr(GS::CC_UTF8), "-42");
    DGUnitData unit{};
    DGGetUnit(&unit);
    EXPECT_EQ(unit.lengthDecimals, 3);
    EXPECT_EQ(unit.decimalSeparator, '.');
}

}  // namespace

namespace {

std::vector<HostDialogs::SentMessage> gPageMessages;
// Stores the dialog id with each message, which is what tells page messages from those of the main
// dialog. It returns the item of any click, so every click on a non-zero item closes.
short PageCallback(short message, short dialId, short item, DGUserData, DGMessageData)
{
    gPageMessages.push_back({dialId, message, item});
    return message == DGMsg_Click ? item : 0;
}

TEST_F(DialogManagerTest, TabPagesOpenWithTheirDialogAndTheirMessagesCarryThePageId)
{
    HostResources::DialogResource main = TestDialog(6400);
    HostResources::DialogItem tabs = ItemDef(20, "tab");
    // The tab item refers to its page by resource number. Both resources are registered before the
    // dialog runs, because the page opens together with it.
    tabs.extra["pages"] = "[6401]";
    main.items.push_back(tabs);
    HostResources::AddDialog(main);
    HostResources::DialogResource page;
    page.number = 6401;
    page.items = {ItemDef(1, "checkbox")};
    HostResources::AddDialog(page);

    gPageMessages.clear();
    ExpectDialog(6400, {Act::Run([](short id) {
                            EXPECT_EQ(DGTabControlGetTabPageId(id, 20, 1), 6401);
                            EXPECT_TRUE(HostDialogs::Toggle(6401, 1));
                            EXPECT_TRUE(DGGetCheckBoxState(6401, 1));
                        }),
                        Act::Click(1)});
    EXPECT_EQ(DGModalDialog(0, 6400, 0, PageCallback, 0), 1);
    ASSERT_GE(gPageMessages.size(), 2u);
    // Exactly one message comes before the page's change, and the change carries page id 6401
    // rather than the main dialog's 6400.
    EXPECT_EQ(gPageMessages[1].dialId, 6401);
    EXPECT_EQ(gPageMessages[1].message, DGMsg_Change);
    // Closing the main dialog must close its page too; nothing in the test closes 6401 directly.
    EXPECT_FALSE(HostDialogs::IsOpen(6401));
}

}  // namespace
