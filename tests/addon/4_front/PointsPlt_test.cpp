// The survey-point palette through the scripted user: it shows the settings
// store's point record, keeps the pen pair and the code number in step,
// checks the layer, stops the running input, and writes back on closing.
#include "addon/4_front/PointsPlt.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DialogManager.hpp"
#include "tests/addon/AddonFixture.hpp"

namespace {

std::string Text(short dialId, short item) { return DGGetItemText(dialId, item).ToCStr(GS::CC_UTF8); }
std::string U8(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }

class PointsPltTest : public AddonFixture {
protected:
    void SetUp() override
    {
        // The record belongs to the global gMain, so it is reset before the named fields are
        // filled; a value left by an earlier test would otherwise show up in the palette.
        AddonFixture::SetUp();
        Load();
        PointData& r = gMain.pointData;
        r.Default();
        r.codePrefix = VF_String("P", VF_String::EncASCII);
        r.codeNumber = 42;
        r.level = 1.5;
        r.pen = 7;
        r.comment = VF_String("kerb", VF_String::EncASCII);
    }
    void TearDown() override
    {
        // The palette is a global too and must not stay open into the next test. After a test that
        // closed it itself, this is a second Close on a palette whose dialId is already 0.
        gPointsPlt.Close();
        AddonFixture::TearDown();
    }
};

TEST_F(PointsPltTest, ShowsTheRecordAndWritesTheEditsBackOnClosing)
{
    gPointsPlt.Open(3);
    const short id = gPointsPlt.dialId;
    ASSERT_EQ(id, kPointsPltDialog);
    EXPECT_EQ(gPointsPlt.argument, 3u);
    EXPECT_EQ(Text(id, 1), "Code");
    EXPECT_EQ(Text(id, 12), "Stop input");
    EXPECT_EQ(Text(id, 2), "P");
    // The code number is shown padded with zeros to five digits: 42 becomes 00042.
    EXPECT_EQ(Text(id, 3), "00042");
    EXPECT_DOUBLE_EQ(DGGetItemValDouble(id, 6), 1.5);
    // Items 10 and 11 are two views of the one pen in the record. Below, typing 9 into item 10
    // moves item 11, and picking 12 in item 11 moves item 10, so 12 is what closing stores.
    EXPECT_EQ(DGGetItemValLong(id, 10), 7);
    EXPECT_EQ(DGGetItemValLong(id, 11), 7);
    EXPECT_EQ(Text(id, 14), "kerb");
    EXPECT_EQ(DGGetFocus(id), 6);
    short w = 0, h = 0;
    DGGetDialogClientSize(id, &w, &h);
    EXPECT_EQ(w, 430);
    EXPECT_EQ(h, 100);

    // Opening again only refreshes.
    gPointsPlt.Open(5);
    // The second Open keeps the dialog and replaces only the argument, 3 by 5.
    EXPECT_EQ(gPointsPlt.dialId, id);
    EXPECT_EQ(gPointsPlt.argument, 5u);

    // Characters that are not digits are dropped from the code number: 1x7 turns into 107, and 107
    // is the number the record gets on closing.
    HostUser::PaletteType(id, 3, "1x7");
    EXPECT_EQ(Text(id, 3), "107");
    HostUser::PaletteType(id, 2, "Q");
    HostUser::PaletteTypeReal(id, 6, 2.25);
    HostUser::PaletteType(id, 14, "wall");
    HostDialogs::TypeLong(id, 10, 9);
    EXPECT_EQ(DGGetItemValLong(id, 11), 9);
    HostUser::PalettePick(id, 11, 12);
    EXPECT_EQ(DGGetItemValLong(id, 10), 12);

    gPointsPlt.Close();
    EXPECT_EQ(gPointsPlt.dialId, 0);
    EXPECT_EQ(gPointsPlt.argument, 0u);
    EXPECT_EQ(gPointsPlt.layerIdx, 1);
    const PointData& r = gMain.pointData;
    EXPECT_EQ(U8(r.codePrefix), "Q");
    EXPECT_EQ(r.codeNumber, 107);
    EXPECT_DOUBLE_EQ(r.level, 2.25);
    EXPECT_EQ(r.pen, 12);
    EXPECT_EQ(U8(r.comment), "wall");
}

TEST_F(PointsPltTest, ALayerIsTakenOnlyWhenUsable)
{
    const API_AttributeIndex site = Host().AddLayer("Survey");
    gPointsPlt.Open(0);
    const short id = gPointsPlt.dialId;
    HostUser::PalettePick(id, 8, site);
    EXPECT_EQ(gPointsPlt.layerIdx, site);
    // The layer reaches the record at the pick itself, while the palette is still open.
    EXPECT_EQ(gMain.pointData.layer, site);
    // A locked layer the user keeps locked: the palette goes back.
    const API_AttributeIndex locked = Host().AddLayer("Locked", APILay_Locked);
    // The alert's answer has to be queued before the pick that raises it. Answer 2 keeps the layer
    // locked and answer 1, used further down, releases it.
    HostScript::ExpectAlert(2);
    HostUser::PalettePick(id, 8, locked);
    EXPECT_EQ(DGGetItemValLong(id, 8), site);
    EXPECT_EQ(gMain.pointData.layer, site);
    // Released: it becomes the points' layer.
    HostScript::ExpectAlert(1);
    HostUser::PalettePick(id, 8, locked);
    EXPECT_EQ(gMain.pointData.layer, locked);
}

TEST_F(PointsPltTest, TheStopButtonCancelsTheRunningInputAndTheRestFollowsThePalette)
{
    gPointsPlt.Open(0);
    const short id = gPointsPlt.dialId;
    // Emptying the log leaves out the calls made while opening, so the count of one belongs to the
    // click alone.
    HostCalls::ClearLog();
    HostUser::PaletteClick(id, 12);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Interface 'INCA'").size(), 1u);
    EXPECT_EQ(gPointsPlt.MsgClick(-1), -1);

    // ShowHide flips the current state, so two calls end where they began, whereas ShowHideMsg
    // sets the state it is told: true hides and false shows.
    gPointsPlt.ShowHide();
    EXPECT_FALSE(DGIsModelessDialogVisible(id));
    gPointsPlt.ShowHide();
    EXPECT_TRUE(DGIsModelessDialogVisible(id));
    gPointsPlt.ShowHideMsg(true);
    EXPECT_FALSE(DGIsModelessDialogVisible(id));
    gPointsPlt.ShowHideMsg(false);
    EXPECT_TRUE(DGIsModelessDialogVisible(id));
    gPointsPlt.EnableDisable(false);
    EXPECT_FALSE(DGIsItemEnabled(id, 0));
    gPointsPlt.EnableDisable(true);
    EXPECT_TRUE(DGIsItemEnabled(id, 0));
}

}  // namespace
