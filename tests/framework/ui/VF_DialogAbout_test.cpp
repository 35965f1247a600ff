/*
 * Runs the About window against a simulated host and checks its contents and its return value.
 * Each test queues a script with ExpectDialog before calling VF_Dialog::About, because the call
 * returns after the window has closed and the script is what clicks inside it. Checks on titles
 * and items therefore sit in Run steps, while results and launched pages are checked afterwards.
 */
#include "framework/ui/VF_Dialog.hpp"

#include "host/script/SimHost.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

#include <gmock/gmock.h>

using Act = SimHost::Act;
using ::testing::HasSubstr;

namespace {

class AboutTest : public UiKitFixture {};

// ---- the About window ----------------------------------------------------------

constexpr short kAbout = 32730;

TEST_F(AboutTest, AboutShowsTheNameAndInformationText)
{
    // The picture argument is null here, and item 7 then shows picture 32767.
    SimHost::ExpectDialog(kAbout, {Act::Run([](short id) {
                                       EXPECT_EQ(U8(DGGetDialogTitle(id)), "About LantovaPlus");
                                       EXPECT_EQ(U8(DGGetItemText(id, 8)), "Version 3.1");
                                       for (short hidden : {4, 5, 6})
                                           EXPECT_FALSE(DGIsItemVisible(id, hidden));
                                       EXPECT_EQ(DGGetItemPicture(id, 7), 32767);
                                       short w, h;
                                       DGGetDialogClientSize(id, &w, &h);
                                       // Packs both sides into one number: 400 * 1000 + 436 means
                                       // 400 wide and 436 high.
                                       EXPECT_EQ(w * 1000 + h, 400436);
                                   }),
                                   Act::Click(1)});
    EXPECT_EQ(VF_Dialog::About(S("LantovaPlus"), nullptr, 0, S("3.1"), S("maker"), S("date"), 32500, 32521,
                               S("Version 3.1")),
              1);
    // An empty name leaves the title at the localized word.
    SimHost::ExpectDialog(kAbout, {Act::Run([](short id) { EXPECT_EQ(U8(DGGetDialogTitle(id)), "About"); }),
                                   Act::HostClick(2)});
    // The result is the number of the item that closed the window, here 2 from the host's click.
    EXPECT_EQ(VF_Dialog::About(S(""), nullptr, 0, S(""), S(""), S(""), 0, 0, S("")), 2);
}

TEST_F(AboutTest, AboutPictureClickWithModifierKeysAbortsWithItsResult)
{
    struct Case {
        // When several keys are held, Shift wins over Option and Option over Control: Shift with
        // Option gives 10, Option with Control gives 11.
        unsigned keys;
        short result;
    } const cases[] = {
        {OS::Key_Shift, 10},
        {OS::Key_Option, 11},
        {OS::Key_Control, 12},
        {OS::Key_Shift | OS::Key_Option, 10},
        {OS::Key_Option | OS::Key_Control, 11},
    };
    for (const Case& c : cases) {
        SimHost::ExpectDialog(kAbout, {Act::Modifiers(c.keys), Act::Click(7)});
        EXPECT_EQ(VF_Dialog::About(S("LantovaPlus"), nullptr, 0, S(""), S(""), S(""), 0, 0, S("")), c.result)
            << c.keys;
        // The modal run itself ends with 0, so the 10 to 12 that About returns has to reach the
        // caller by another way than the modal result.
        EXPECT_EQ(SimHost::ModalRuns().back().result, 0);  // aborted
    }
}

TEST_F(AboutTest, AboutPictureClickWithoutModifiersKeepsTheWindowOpen)
{
    // Command does not count as one of the modifier keys that close the window. The result of 1
    // comes from the final click, which needs the window still open.
    SimHost::ExpectDialog(kAbout, {Act::Modifiers(OS::Key_Command), Act::Click(7),
                                   Act::Run([](short id) { EXPECT_TRUE(SimHost::DialogOpen(id)); }), Act::Click(1)});
    EXPECT_EQ(VF_Dialog::About(S("LantovaPlus"), nullptr, 0, S(""), S(""), S(""), 0, 0, S("")), 1);
}

TEST_F(AboutTest, AboutUserGuideButtonOpensThePageAndStaysOpen)
{
    SimHost::ExpectDialog(kAbout, {Act::Click(3), Act::Run([](short id) { EXPECT_TRUE(SimHost::DialogOpen(id)); }),
                                   Act::Click(1)});
    VF_Dialog::About(S("LantovaPlus"), nullptr, 0, S(""), S(""), S(""), 0, 0, S(""));
    // Stops the test here if nothing was launched, since the next line reads element 0.
    ASSERT_EQ(SimHost::LaunchedURLs().size(), 1u);
    EXPECT_THAT(SimHost::LaunchedURLs()[0], HasSubstr("https://"));
}

}  // namespace
