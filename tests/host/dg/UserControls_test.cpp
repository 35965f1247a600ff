/*
 * Runs user controls inside a modal dialog whose user is a script. ExpectDialog takes the list of
 * acts first, then DGModalDialog opens the dialog and plays them, calling the dialog callback
 * along the way. User items become controls through the 'SUCC' call, either for attributes such as
 * pens and layers or as a pop-up that fetches its entries from a callback. The callbacks are plain
 * functions, so what they see goes into globals that the fixture empties before each test.
 */
#include "host/dg/Hooks.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/UserControls.hpp"
#include "host/model/Project.hpp"
#include "host/answers/Answers.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <cstring>
#include <string>
#include <vector>

using namespace HostScript;

namespace {

constexpr short kDlg = 5101;

// Items 1 and 2 are buttons, 3 and 4 user items and 5 a static text. Only 3 and 4 can become
// controls; 5 is there to be refused.
HostResources::DialogResource ControlDialog()
{
    HostResources::DialogResource def;
    def.number = kDlg;
    def.title = GS::UniString("Controls");
    def.width = 200;
    def.height = 100;
    for (short n = 1; n <= 5; ++n) {
        HostResources::DialogItem d;
        d.number = n;
        d.kind = n <= 2 ? "button" : (n == 5 ? "static" : "useritem");
        def.items.push_back(d);
    }
    return def;
}

// Turns a user item of kDlg into a control. The call takes untyped pointers, so the callback and
// the style travel as pointer values; the style is widened to intptr_t first because a short is
// narrower than a pointer.
GSErrCode Succ(std::int32_t kind, short item, UC257CallBackProc cb = nullptr, short style = 0)
{
    API_UCCallbackType rec;
    std::memset(&rec, 0, sizeof rec);
    rec.type = kind;
    rec.dialogID = kDlg;
    rec.itemID = item;
    return ACAPI_Interface('SUCC', &rec, reinterpret_cast<void*>(cb), reinterpret_cast<void*>(std::intptr_t{style}));
}

std::vector<std::pair<short, short>> gSeen;

// Init makes the controls before it styles them, since UC257SetStyle on an item that is no control
// yet counts as a violation. A click returns its item number, which ends the dialog and becomes
// the result of DGModalDialog; other messages return 0.
short Callback(short message, short dialId, short item, DGUserData, DGMessageData)
{
    if (message == DGMsg_Init) {
        EXPECT_EQ(Succ(APIUserControlType_Pen, 3), NoError);
        EXPECT_EQ(Succ(APIUserControlType_Layer, 4), NoError);
        UC257SetStyle(dialId, 3, 19);
        UC257SetColor(dialId, 3, 2, 255, 128, 0);
        // The starting value the tests look for. Setting it from here sends neither Track nor
        // Change, so it leaves nothing in gSeen.
        DGSetItemValLong(dialId, 3, 7);
    }
    if (message == DGMsg_Track || message == DGMsg_Change)
        gSeen.emplace_back(message, item);
    return message == DGMsg_Click ? item : 0;
}

// The library pop-up's way of answering: a header and one item per library.
const std::vector<std::string> kNames = {"Trees", "Walls", "Lamps"};
std::vector<std::int32_t> gRequests;

// Answers in two steps: first the number of bytes needed for one header and three items, then the
// contents, written into a buffer the caller provides. A buffer smaller than the size announced is
// left untouched.
void PopupCallback(UC257CallBackRec* rec)
{
    gRequests.push_back(rec->message);
    const std::size_t size = sizeof(UC257HeaderType) + kNames.size() * sizeof(UC257ItemType);
    if (rec->message == UC257_AllSize) {
        rec->size = static_cast<std::int32_t>(size);
    } else if (rec->message == UC257_FillAll && rec->size >= static_cast<std::int32_t>(size)) {
        auto* head = static_cast<UC257HeaderType*>(rec->buffer);
        head->kind = UC257_HeaderKind;
        head->count = static_cast<std::int32_t>(kNames.size());
        // The items follow the header directly, in the same block.
        auto* items = reinterpret_cast<UC257ItemType*>(head + 1);
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            // Entries count from 1, so "Walls" at i = 1 gets number 2, the value Act::Pick(3, 2)
            // chooses.
            items[i].number = items[i].number2 = static_cast<std::int32_t>(i + 1);
            items[i].flags = UC257_ItemFlags;
            std::strncpy(items[i].text, kNames[i].c_str(), sizeof items[i].text - 1);
        }
    }
}

// Keeps the new value at each change and counts the ends of tracking, so a test can tell which
// picks reached an attached observer.
struct Listener : DG::UserControlObserver {
    std::vector<long> changed;
    int exits = 0;
    void UserControlChanged(const DG::UserControl& c) override { changed.push_back(c.GetValue()); }
    void UserControlTrackExited(const DG::UserControl&) override { ++exits; }
};

class UserControlsTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // A fresh project gives the pen and layer tables a known content, on which the valid and
        // invalid indices in the tests depend.
        HostModel::NewProject();
        HostResources::AddDialog(ControlDialog());
        gSeen.clear();
        gRequests.clear();
    }
};

TEST_F(UserControlsTest, AttributeControlsTakeExistingIndicesAndRecordTheirStyle)
{
    ExpectDialog(kDlg, {Act::Run([](short id) {
                            const HostUserControls::Control* c = HostUserControls::Find(id, 3);
                            ASSERT_NE(c, nullptr);
                            EXPECT_EQ(c->style, 19);
                            EXPECT_TRUE(c->coloured[2]);
                            EXPECT_EQ(c->colours[2][1], 128);
                            EXPECT_EQ(DGGetItemValLong(id, 3), 7);
                        }),
                        Act::Pick(3, 12), Act::Pick(4, 1),
                        Act::Run([](short id) {
                            EXPECT_EQ(DGGetItemValLong(id, 3), 12);
                            EXPECT_EQ(DGGetItemValLong(id, 4), 1);
                        }),
                        Act::Click(1)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, Callback, 0), 1);
    // Each pick sends Track before Change, and the two user items report in the order of the
    // script.
    EXPECT_EQ(gSeen, (std::vector<std::pair<short, short>>{{DGMsg_Track, 3}, {DGMsg_Change, 3}, {DGMsg_Track, 4},
                                                            {DGMsg_Change, 4}}));
    EXPECT_EQ(HostUserControls::Find(kDlg, 3), nullptr);  // gone with the dialog
}

TEST_F(UserControlsTest, APickOfAnIndexTheTableLacksIsAScriptErrorAndChangesNothing)
{
    // The new project has one layer and 255 pens.
    ExpectDialog(kDlg, {Act::Pick(4, 2), Act::Pick(3, 256), Act::Pick(3, 0),
                        Act::Run([](short id) { EXPECT_EQ(DGGetItemValLong(id, 3), 7); }), Act::Click(2)});
    EXPECT_EQ(DGModalDialog(0, kDlg, 0, Callback, 0), 2);
    // A wrong pick does not stop the script: all three are collected as text, and the click on 2
    // still closes the dialog.
    const std::string v = TakeViolationText();
    EXPECT_NE(v.find("no index 2 for control kind 18"), std::string::npos) << v;
    EXPECT_NE(v.find("no index 256"), std::string::npos) << v;
    EXPECT_NE(v.find("no index 0"), std::string::npos) << v;
    // A refused pick must not reach the dialog callback, neither as Track nor as Change.
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(UserControlsTest, SuccOnAnItemThatIsNoUserItemOrWithAnUnknownKindIsAViolation)
{
    ExpectDialog(kDlg, {Act::Run([](short) {
                            EXPECT_EQ(Succ(APIUserControlType_Pen, 5), APIERR_BADPARS);
                            EXPECT_EQ(Succ(99, 3), APIERR_BADPARS);
                            EXPECT_EQ(Succ(APIUserControlType_PopUp, 3), APIERR_BADPARS);  // no callback
                            UC257SetStyle(kDlg, 4, 3);  // not made a control
                        }),
                        Act::Click(2)});
    // Callback is not used here because its Init would turn items 3 and 4 into controls, and then
    // styling item 4 would be no violation.
    DGModalDialog(0, kDlg, 0, [](short m, short, short item, DGUserData, DGMessageData) -> short {
        return m == DGMsg_Click ? item : 0;
    }, 0);
    const std::string v = TakeViolationText();
    EXPECT_NE(v.find("item 5 is a static"), std::string::npos) << v;
    EXPECT_NE(v.find("unknown control kind 99"), std::string::npos) << v;
    EXPECT_NE(v.find("without a callback"), std::string::npos) << v;
    EXPECT_NE(v.find("UC257SetStyle"), std::string::npos) << v;
}

TEST_F(UserControlsTest, PopUpControlAsksForTheListBeforeAPickAndTellsItsObservers)
{
    // Static, so that the lambdas below can reach it without a capture; the assignment clears what
    // an earlier run of the test in the same process left behind.
    static Listener listener;
    listener = Listener();
    ExpectDialog(kDlg, {Act::Run([](short id) {
                            ASSERT_EQ(Succ(APIUserControlType_PopUp, 3, PopupCallback, 2), NoError);
                            DG::UserControl(id, 3).Attach(listener);
                        }),
                        Act::Pick(3, 2),
                        Act::Run([](short id) {
                            const HostUserControls::Control* c = HostUserControls::Find(id, 3);
                            ASSERT_NE(c, nullptr);
                            EXPECT_EQ(c->style, 2);
                            EXPECT_EQ(c->texts, kNames);
                            EXPECT_EQ(c->numbers, (std::vector<std::int32_t>{1, 2, 3}));
                        }),
                        Act::Pick(3, 4),  // no such entry
                        Act::Run([](short id) { DG::UserControl(id, 3).Detach(listener); }), Act::Pick(3, 1),
                        Act::Click(1)});
    DGModalDialog(0, kDlg, 0, [](short m, short, short item, DGUserData, DGMessageData) -> short {
        return m == DGMsg_Click ? item : 0;
    }, 0);
    // Three picks give three pairs of size and contents requests. Making the control asks for
    // nothing, and even the refused pick of entry 4 fetches the list again first.
    EXPECT_EQ(gRequests, (std::vector<std::int32_t>{3, 4, 3, 4, 3, 4}));
    // Only the pick of 2 is heard: entry 4 does not exist, and the pick of 1 comes after Detach.
    EXPECT_EQ(listener.changed, (std::vector<long>{2}));
    EXPECT_EQ(listener.exits, 1);
    const std::string v = TakeViolationText();
    EXPECT_NE(v.find("no entry 4"), std::string::npos) << v;
}

}  // namespace
