// The text import command through the scripted user: the file dialog, the
// options dialog with its preview, the results dialog with origin, clip and
// back, error 8 and the project's offset.
#include "addon/3_import/text/TextFile.hpp"

#include "addon/3_import/base/ResultDlg.hpp"
#include "host/dg/Resources.hpp"
#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"
#include "host/types/ApiErrors.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"

using namespace HostScript;

namespace {

// Row and field count from 1: row 1, field 1 of the preview is the first code, "P1". The text is
// turned into UTF-8 so that it compares with plain literals.
std::string Cell(short d, short item, short row, short field)
{
    return DGListGetTabItemText(d, item, row, field).ToCStr(GS::CC_UTF8);
}

// Gives the tests one small survey of three points. X runs from 2500.25 to 2520, a width of 19.75,
// and the expected origins and clip edges below are worked out from these numbers.
class TextImportTest : public ImportFixture {
protected:
    std::string file_;
    void SetUp() override
    {
        ImportFixture::SetUp();
        // The fields are code, X, Y, Z and comment, parted by semicolons, which the options guess
        // has to find out. The ending is in capitals on purpose: the import must take .TXT as well
        // as .txt.
        file_ = Scratch("survey.TXT", "P1;2500.25;100.5;10.5;first\nP2;2510.25;120.5;11.5;second\nP3;2520;130;12;third\n");
    }
};

TEST_F(TextImportTest, ImportsWithTheGuessedOptionsAndShowsThePreview)
{
    // The answers are queued before the command starts, because its dialogs run inside the
    // ImportTXT call and take their scripts from the queue in the order the command opens them.
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Run([](short d) {
                             EXPECT_EQ(DGPopUpGetSelected(d, 20), 2);  // semicolons
                             EXPECT_EQ(DGPopUpGetSelected(d, 16), 6);  // code X Y Z comment
                             EXPECT_EQ(DGListGetItemCount(d, 8), 3);
                             EXPECT_EQ(Cell(d, 8, 1, 1), "P1");
                             EXPECT_EQ(Cell(d, 8, 1, 2), "2500.25");
                             EXPECT_EQ(Cell(d, 8, 1, 5), "first");
                         }),
                         Act::ChoosePopup(14, 5),  // feet, written at once
                         Act::Run([this](short d) {
                             // Field 3 is Y: 100.5 feet * 0.3048 = 30.6324 m. The preview has to
                             // follow the unit while the dialog is still open.
                             EXPECT_EQ(Cell(d, 8, 1, 3), "30.6324");
                         }),
                         Act::ChoosePopup(14, 1), Act::Toggle(12),
                         Act::Run([](short d) { EXPECT_EQ(Cell(d, 8, 1, 2), "100.5"); }),
                         Act::Toggle(12), Act::ListClickCell(8, 2, 1),
                         Act::Run([](short d) { EXPECT_EQ(DGListGetSelected(d, 8, 0), 0); }),
                         Act::TypeReal(24, 0.0), Act::Click(1)});
    ExpectDialog(32569, {Act::Run([](short d) {
                             EXPECT_EQ(AddonFixture::ItemText(d, 7), "3");
                             EXPECT_EQ(AddonFixture::ItemText(d, 9), "3");
                             EXPECT_EQ(AddonFixture::ItemText(d, 11), "0");
                             EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 21), 2500.25);
                         }),
                         Act::Click(1)});
    gMain.ImportTXT();
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].code, "P1");
    EXPECT_EQ(made[0].comment, "first");
    EXPECT_DOUBLE_EQ(made[1].x, 2510.25);
    EXPECT_DOUBLE_EQ(made[1].z, 11.5);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(TextImportTest, WithoutTheCurrentStoryNothingIsPlacedAndTheCommandFails)
{
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    ExpectDialog(32569, {Act::Click(1)});
    ExpectAlert(1);  // 43
    // A story of the index a made-up answer would use: nothing may land on it.
    Host().AddStory(-32768, 0, "nowhere");
    // The story query fails from its first call and without a limit, so a repeated query inside
    // the command cannot succeed either.
    HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
    gMain.ImportTXT();
    // The failure is lifted before the results are read, so it touches nothing but the command
    // itself.
    HostCalls::ClearInjections();
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(TextImportTest, TypedOriginMovesThePointsAndBecomesTheOffset)
{
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    ExpectDialog(32569, {Act::TypeReal(21, 100), Act::Run([](short d) {
                             // Item 25 is the upper X. It moves along with the typed lower X, so
                             // the width of 19.75 stays as it was.
                             EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 25), 100 + 19.75);
                         }),
                         Act::Click(1)});
    gMain.ImportTXT();
    // The offset is what is taken off the file's coordinates: 2500.25 - 100 = 2400.25. The first
    // point then lands at 2500.25 - 2400.25 = 100.
    EXPECT_DOUBLE_EQ(gOffset.x, 2400.25);
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_DOUBLE_EQ(made[0].x, 100);
}

TEST_F(TextImportTest, AnUntouchedImportKeepsTheProjectsOffset)
{
    gOffset = {2000, 100};
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    // The dialog proposes the origin with the project's offset already taken off: 2500.25 - 2000 =
    // 500.25. Accepting it untouched must give back the same offset, so that new points fit those
    // placed earlier.
    ExpectDialog(32569, {Act::Run([](short d) { EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 21), 500.25); }), Act::Click(1)});
    gMain.ImportTXT();
    EXPECT_DOUBLE_EQ(gOffset.x, 2000);
    EXPECT_DOUBLE_EQ(gOffset.y, 100);
    EXPECT_DOUBLE_EQ(Points()[0].x, 500.25);
}

TEST_F(TextImportTest, BackThenCancelChangesNothing)
{
    gOffset = {1, 2};
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    // The typed 0 would mean an offset of 2500.25 in X. Item 15 goes back to the options dialog,
    // and the cancel there has to drop that value and leave 1 and 2 in place.
    ExpectDialog(32569, {Act::TypeReal(21, 0), Act::Click(15)});
    // The options dialog opens a second time and still shows semicolons as the separator.
    ExpectDialog(32568, {Act::Run([](short d) { EXPECT_EQ(DGPopUpGetSelected(d, 20), 2); }), Act::Click(2)});
    gMain.ImportTXT();
    EXPECT_TRUE(Points().empty());
    EXPECT_DOUBLE_EQ(gOffset.x, 1);
    EXPECT_DOUBLE_EQ(gOffset.y, 2);
}

TEST_F(TextImportTest, ClipButtonCreatesOnlyThePointsInsideTheWindow)
{
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    // With the lower X typed as 0 the points stand at X = 0, 10 and 19.75. Switching on the clip
    // hides the origin field and shows the window's fields instead.
    ExpectDialog(32569, {Act::TypeReal(21, 0), Act::TypeReal(23, 0), Act::Toggle(19),
                         Act::Run([](short d) {
                             EXPECT_FALSE(AddonFixture::Visible(d) && DGIsItemVisible(d, 21));
                             EXPECT_TRUE(DGIsItemVisible(d, 30));
                         }),
                         Act::TypeReal(32, 5000),  // pulled back to the extent's edge
                         Act::Run([](short d) { EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 32), 19.75); }),
                         Act::TypeReal(30, 10), Act::Click(34)});
    gMain.ImportTXT();
    const auto made = Points();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].code, "P2");
}

TEST_F(TextImportTest, WrongExtensionAsksAgainAndAReadFailureEndsWithError8)
{
    const std::string csv = Scratch("survey.csv", "1;2;3\n");
    ExpectFiles({csv});
    ExpectAlert(1);
    // After the alert about the ending the file dialog comes again, and this second answer lets
    // the command go on.
    ExpectFiles({file_});
    ExpectDialog(32568, {Act::Click(1)});
    gOffset = {5, 5};
    // One read passes before the failures begin, so the options dialog still opens and the error
    // only comes with the reading after it. The offset set above must survive that.
    HostIO::InjectFailure(HostIO::Op::Read, "", IO::ErrInputOutput, 1, -1);
    ExpectAlert(1);
    gMain.ImportTXT();
    HostIO::ResetHooks();
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Alerts()[0].large, "The chosen file is not a text or ASC grid file the import can read.");
    EXPECT_EQ(Alerts()[0].small, "This import takes files whose name ends in .txt.");
    EXPECT_EQ(Alerts()[1].large, "The import file could not be read.");
    EXPECT_TRUE(Points().empty());
    EXPECT_DOUBLE_EQ(gOffset.x, 5);
}

TEST_F(TextImportTest, ExtraButtonImportsWithoutTheLayerCheckAndOwnNumbering)
{
    ExpectFiles({file_});
    // The prefix field stays disabled until item 28 switches on the own numbering, so the toggle
    // has to come before the typing.
    ExpectDialog(32568, {Act::Run([](short d) { EXPECT_FALSE(DGIsItemEnabled(d, 30)); }), Act::Toggle(28),
                         Act::Type(30, "S"), Act::Type(31, "99999"), Act::Click(37)});
    ExpectDialog(32569, {Act::Click(1)});
    gMain.ImportTXT();
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    // The numbering replaces the codes from the file. After 99999 it starts again at 0, so the
    // three points take 99999, 0 and 1, and 2 is left as the next number.
    EXPECT_EQ(made[0].code, "S99999");
    EXPECT_EQ(made[1].code, "S0");
    EXPECT_EQ(gMain.pointData.codeNumber, 2);
}

TEST_F(TextImportTest, ResultDialogShowsLargeCountsInFullAndKeepsTheClipWindowSorted)
{
    BaseFileCls f;
    // The count is well past what 16 bits hold, so a shortened number would show up in item 7.
    f.pointsRead = 1234567;
    f.pointsRetained = 1234000;
    f.extent[0] = 0;
    f.extent[1] = 0;
    f.extent[2] = 100;
    f.extent[3] = 50;
    for (int k = 0; k < 4; ++k)
        f.clip[k] = f.extent[k];
    f.clipOn = true;
    ExpectDialog(32569, {Act::Run([](short d) {
                             EXPECT_EQ(AddonFixture::ItemText(d, 7), "1234567");
                             EXPECT_TRUE(DGIsItemVisible(d, 12));
                             EXPECT_FALSE(DGIsItemVisible(d, 13));
                         }),
                         Act::TypeReal(30, 80), Act::TypeReal(32, 20), Act::TypeReal(31, 500), Act::Click(1)});
    CResultDlg dlg;
    EXPECT_TRUE(dlg.ShowDialog(&f));
    EXPECT_DOUBLE_EQ(f.clip[0], 20);
    EXPECT_DOUBLE_EQ(f.clip[2], 80);
    EXPECT_DOUBLE_EQ(f.clip[1], 50);  // beyond the extent: a window of no height on its edge
    EXPECT_DOUBLE_EQ(f.clip[3], 50);
}

// The clip pictures follow the clip flag, and they and the list icons of the
// import dialogs are the add-on's own resources, sized to their items.
TEST_F(TextImportTest, ClipPicturesFollowTheFlagAndTheImportImagesExist)
{
    BaseFileCls f;
    f.extent[0] = f.extent[1] = 0;
    f.extent[2] = f.extent[3] = 10;
    // The two numbers are captured by value because the check runs later, inside the dialog, when
    // this call has long returned.
    const auto pictures = [](short first, short second) {
        return Act::Run([first, second](short d) {
            EXPECT_EQ(DGGetItemPicture(d, 28), first);
            EXPECT_EQ(DGGetItemPicture(d, 29), second);
        });
    };
    // The flag is switched on and off again, so the pictures must change both ways and not just at
    // the first toggle.
    ExpectDialog(32569, {pictures(32535, 32536), Act::Toggle(19), pictures(32537, 32538), Act::Toggle(19),
                         pictures(32535, 32536), Act::Click(2)});
    CResultDlg dlg;
    EXPECT_FALSE(dlg.ShowDialog(&f));
    for (short picture = 32535; picture <= 32538; ++picture) {
        const HostResources::ImageResource* image = HostResources::GetPicture(picture);
        ASSERT_NE(image, nullptr) << picture;
        EXPECT_EQ(image->width, 120) << picture;
        EXPECT_EQ(image->height, 90) << picture;
    }
    for (short icon = 32713; icon <= 32715; ++icon) {
        const HostResources::ImageResource* image = HostResources::GetIcon(icon);
        ASSERT_NE(image, nullptr) << icon;
        EXPECT_LE(image->height, 15) << icon;  // the list rows' height
    }
}

}  // namespace
