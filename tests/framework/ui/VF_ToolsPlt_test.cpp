/*
 * Drives the tool palette base class through a simulated host and checks what the palette does in
 * return. SetUp adds two dialog resources, a test builds a small subclass that counts the virtual
 * calls it receives, and host messages or direct calls then open, hide, disable, click and close
 * the palette. The base keeps one palette as the target of the host's messages, shared by all
 * instances, so the order in which palettes are opened and destroyed matters. The last test leaves
 * palettes aside and checks menu texts.
 */
#include "framework/ui/VF_ToolsPlt.hpp"

#include "host/api/Menus.hpp"
#include "host/api/Selectors.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <gmock/gmock.h>

#include <memory>
#include <type_traits>

using ::testing::HasSubstr;

namespace {

constexpr short kPalette = 6300;
constexpr short kOtherPalette = 6301;

void AddPaletteDialog(short number)
{
    SimHost::DialogResource d;
    d.number = number;
    // The resource is 10 by 10 while TestPlt asks for 64 by 395, so finding 64 by 395 after DoOpen
    // shows that the palette's own size won.
    d.width = 10;
    d.height = 10;
    for (short n = 1; n <= 3; ++n) {
        SimHost::DialogItemResource b;
        b.number = n;
        b.kind = "iconbutton";
        d.items.push_back(b);
    }
    SimHost::AddDialogResource(d);
}

// A palette that counts the operations the base calls.
class TestPlt : public VF_ToolsPlt {
public:
    TestPlt(short res, int flags)
    {
        resId = res;
        width = 64;
        height = 395;
        windowFlags = flags;
    }
    // Counts through the pointer so that a test can aim it at a variable that outlives the
    // palette; by default it is the palette's own ownCount, which dies with it.
    ~TestPlt() override { ++*destroyed; }
    void DoUpdate() override { ++updates; }
    void DoEnd() override { ++ends; }
    short MsgClick(short item, long long) override
    {
        clicks.push_back(item);
        return 0;
    }
    int updates = 0;
    int ends = 0;
    std::vector<short> clicks;
    int* destroyed = &ownCount;
    int ownCount = 0;
};

// Answers NoError and keeps no count itself; the open test counts the rebuilds from the host's
// call log.
GSErrCode CountRebuilds(void*, void*, void*) { return NoError; }

class ToolsPltTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, before resources and selectors are given to the host.
        UiKitFixture::SetUp();
        AddPaletteDialog(kPalette);
        AddPaletteDialog(kOtherPalette);
        // The view rebuild belongs to the project database; stand in where it is absent.
        if (!SelectorRegistered(SelectorFamily::Automate, 'RBLD'))
            RegisterSelector(SelectorFamily::Automate, 'RBLD', CountRebuilds);
    }
    // Visible and Enabled dereference the dialog state without a check, so the id must belong to a
    // dialog that is open.
    static bool Visible(short id) { return SimHost::Dialog(id)->visible; }
    static bool Enabled(short id) { return SimHost::Dialog(id)->enabled; }
};

TEST_F(ToolsPltTest, OpenRegistersWithTheHostAndHostMessagesDriveThePalette)
{
    TestPlt plt(kPalette, APIPalFlag_FloorPlan | APIPalFlag_Section | APIPalFlag_3D | APIPalFlag_Worksheet);
    plt.DoOpen(nullptr);
    ASSERT_EQ(plt.dialId, kPalette);
    EXPECT_FALSE(plt.firstOpen);
    EXPECT_TRUE(SimHost::PaletteRegistered(kPalette));
    const SimHost::DialogState* d = SimHost::Dialog(kPalette);
    EXPECT_EQ(d->width, 64);
    EXPECT_EQ(d->height, 395);
    EXPECT_EQ(d->focus, -1);
    // Opening asks for one view rebuild and runs DoUpdate once; the update counts below build on
    // that 1.
    EXPECT_EQ(SimHost::CallsNamed("ACAPI_Automate 'RBLD'").size(), 1u);
    EXPECT_EQ(plt.updates, 1);

    // Hiding begins: hidden and updated; a second hide of a hidden palette does nothing.
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_HideBegin);
    EXPECT_FALSE(Visible(kPalette));
    EXPECT_EQ(plt.updates, 2);
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_HideBegin);
    EXPECT_EQ(plt.updates, 2);
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_HideEnd);
    // The updates so far are 1 from the open, 2 after the hide, still 2 after the repeated hide,
    // and 3 now.
    EXPECT_TRUE(Visible(kPalette));
    EXPECT_EQ(plt.updates, 3);
    // Showing always updates.
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_HideEnd);
    EXPECT_EQ(plt.updates, 4);

    SimHost::UserPaletteMessage(kPalette, APIPalMsg_DisableBegin);
    EXPECT_FALSE(Enabled(kPalette));
    EXPECT_FALSE(SimHost::UserPaletteClick(kPalette, 2));  // a disabled palette takes no clicks
    EXPECT_THAT(TakeViolationText(), HasSubstr("disabled"));
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_DisableEnd);
    EXPECT_TRUE(Enabled(kPalette));
    EXPECT_TRUE(SimHost::UserPaletteClick(kPalette, 2));
    // The click refused while disabled never reached MsgClick, so the list holds a single 2.
    EXPECT_EQ(plt.clicks, std::vector<short>{2});

    // The host closes it: close sequence, unregistered, every field reset.
    SimHost::UserPaletteMessage(kPalette, APIPalMsg_Close);
    EXPECT_FALSE(SimHost::DialogOpen(kPalette));
    EXPECT_FALSE(SimHost::PaletteRegistered(kPalette));
    EXPECT_EQ(plt.ends, 1);
    // A dialId of 0 marks a palette without an open dialog; resId is cleared too, so this object
    // no longer knows which resource it showed.
    EXPECT_EQ(plt.dialId, 0);
    EXPECT_TRUE(plt.firstOpen);
    EXPECT_EQ(plt.resId, 0);
    EXPECT_EQ(plt.windowFlags, 0);
}

TEST_F(ToolsPltTest, ShowHideTogglesAndUpdates)
{
    TestPlt plt(kPalette, 71);
    plt.DoShowHide();  // not open: nothing
    EXPECT_EQ(plt.updates, 0);
    plt.DoOpen(nullptr);
    plt.DoShowHide();
    EXPECT_FALSE(Visible(kPalette));
    plt.DoShowHide();
    EXPECT_TRUE(Visible(kPalette));
    // One update each for the open, the hide and the show; the call made before the open added
    // none.
    EXPECT_EQ(plt.updates, 3);
    plt.DoClose();
    EXPECT_FALSE(SimHost::DialogOpen(kPalette));
    EXPECT_EQ(plt.ends, 1);
}

TEST_F(ToolsPltTest, DisableHandlingOffLeavesThePaletteEnabled)
{
    TestPlt plt(kPalette, 71);
    // Set before DoOpen, this makes the palette ignore DisableBegin, so the dialog stays enabled.
    plt.handleDisable = false;
    plt.DoOpen(nullptr);
    SimHost::SendPaletteMessage(kPalette, APIPalMsg_DisableBegin);
    EXPECT_TRUE(Enabled(kPalette));
    plt.DoClose();
}

TEST_F(ToolsPltTest, MessagesForAnotherDialogAreIgnoredAndClickOnItemMinusOneStops)
{
    TestPlt plt(kPalette, 71);
    plt.DoOpen(nullptr);
    // The close names another dialog id, so the callback answers NoError and leaves the open
    // palette alone.
    EXPECT_EQ(VF_ToolsPlt::ControlCallBack(kOtherPalette, APIPalMsg_Close, 0), NoError);
    EXPECT_TRUE(SimHost::DialogOpen(kPalette));
    // The palette's address travels as a long long in the user data argument. Item -1 is answered
    // with -1 and MsgClick is not called.
    EXPECT_EQ(VF_ToolsPlt::CallBack(DGMsg_Click, kPalette, -1, reinterpret_cast<long long>(&plt), 0), -1);
    EXPECT_TRUE(plt.clicks.empty());
    plt.DoClose();
    // Closed: the host's messages no longer reach it.
    EXPECT_EQ(VF_ToolsPlt::ControlCallBack(kPalette, APIPalMsg_HideBegin, 0), NoError);
    EXPECT_EQ(plt.updates, 2);
}

TEST_F(ToolsPltTest, OnlyThePaletteInitialisedLastGetsTheHostsMessages)
{
    TestPlt first(kPalette, 71);
    TestPlt second(kOtherPalette, 71);
    first.DoOpen(nullptr);
    second.DoOpen(nullptr);
    // The second palette was opened last and is now the target, so a message carrying the first
    // one's own id changes nothing.
    SimHost::SendPaletteMessage(kPalette, APIPalMsg_HideBegin);
    EXPECT_TRUE(Visible(kPalette));
    SimHost::SendPaletteMessage(kOtherPalette, APIPalMsg_HideBegin);
    EXPECT_FALSE(Visible(kOtherPalette));
    first.DoClose();
    second.DoClose();
}

TEST_F(ToolsPltTest, DestroyingAPaletteThatIsNotCurrentKeepsTheCurrentOne)
{
    TestPlt current(kPalette, 71);
    current.DoOpen(nullptr);
    {
        // Built but never opened; its destructor must leave the shared target alone, or the
        // HideBegin below would not reach the open palette.
        TestPlt idle(kOtherPalette, 71);
    }
    SimHost::SendPaletteMessage(kPalette, APIPalMsg_HideBegin);
    EXPECT_FALSE(Visible(kPalette));
    current.DoClose();
}

TEST_F(ToolsPltTest, DestroyingAnOpenPaletteClosesItsDialogFirst)
{
    {
        // TestPlt's destructor closes nothing, so the close has to come from the base destructor.
        // By then the derived part is gone, and virtual calls reach the base's versions, not the
        // counters.
        TestPlt plt(kPalette, 71);
        plt.DoOpen(nullptr);
        // With idle messages enabled, a dialog that outlived its palette would call back into a
        // destroyed object at IdleModelessDialogs below.
        DGEnableMessage(kPalette, 0, DGMsg_Idle, 1);
        ASSERT_TRUE(SimHost::DialogOpen(kPalette));
    }
    EXPECT_FALSE(SimHost::DialogOpen(kPalette));
    EXPECT_FALSE(SimHost::PaletteRegistered(kPalette));
    // The next action's idle message and a host message find no palette to call.
    SimHost::IdleModelessDialogs();
    EXPECT_EQ(VF_ToolsPlt::ControlCallBack(kPalette, APIPalMsg_HideBegin, 0), NoError);
    // The resource opens again for a new palette.
    TestPlt again(kPalette, 71);
    again.DoOpen(nullptr);
    EXPECT_EQ(again.dialId, kPalette);
    again.DoClose();
}

TEST_F(ToolsPltTest, PaletteDeletedThroughTheBaseRunsItsOwnDestructor)
{
    // Without a virtual destructor, deleting through the base pointer would be undefined
    // behaviour.
    static_assert(std::has_virtual_destructor_v<VF_ToolsPlt>);
    int destroyed = 0;
    std::unique_ptr<VF_ToolsPlt> plt = std::make_unique<TestPlt>(kPalette, 71);
    static_cast<TestPlt*>(plt.get())->destroyed = &destroyed;
    plt.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ToolsPltTest, DialogThatCannotOpenStillClearsFirstOpen)
{
    // SetUp adds resources 6300 and 6301 only, so the open fails: dialId stays 0, no update runs,
    // and the show and enable calls further down do nothing.
    TestPlt plt(6399, 71);
    plt.DoOpen(nullptr);
    EXPECT_EQ(plt.dialId, 0);
    EXPECT_FALSE(plt.firstOpen);
    EXPECT_EQ(plt.updates, 0);
    EXPECT_THAT(TakeViolationText(), HasSubstr("no dialog resource 6399"));
    plt.DoShowHideMsg(true);
    plt.DoEnableDisable(false);
    EXPECT_EQ(plt.updates, 0);
}

TEST_F(ToolsPltTest, MenuTextGoesToTheHostsMenuItem)
{
    SimHost::MenuResource menu;
    menu.number = 32501;
    menu.items.push_back({GS::UniString("Open palette"), false, false, false});
    SimHost::AddMenuResource(menu);
    // The menu must be registered before its texts can be set; items count from 1, so item 1 is
    // the entry pushed above.
    ASSERT_EQ(ACAPI_Register_Menu(32501, 0, 0, 0), NoError);
    EXPECT_EQ(VF_Menu_SetText(32501, 1, VF_String("Hide palette", VF_String::EncPlatform)), NoError);
    EXPECT_EQ(SimHost::MenuItemText(32501, 1), "Hide palette");
    // An empty string blanks the item instead of leaving the old text.
    EXPECT_EQ(VF_Menu_SetText(32501, 1, VF_String()), NoError);
    EXPECT_EQ(SimHost::MenuItemText(32501, 1), "");
    // Menu 32503 was never registered, and the host's error comes back to the caller.
    EXPECT_EQ(VF_Menu_SetText(32503, 1, VF_String("x", VF_String::EncPlatform)), APIERR_BADID);
}

}  // namespace
