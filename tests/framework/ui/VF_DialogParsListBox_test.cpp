/*
 * Exercises a parameter list box inside a real dialog run: rows of different kinds show their
 * values as text, and selecting a row brings up the control that edits it. The fixture builds the
 * dialog resource in code, Callback forwards the dialog's messages to the shared box gBox, and
 * scripted steps select, type and read back. Rows are filled during DGMsg_Init, so they exist
 * before the first scripted step. Drawing is checked last, from what the host recorded when the
 * list was redrawn.
 */
#include "framework/ui/VF_DialogParsListBox.hpp"
#include "host/script/SimHost.hpp"

#include <memory>
#include "tests/framework/ui/UiKitFixture.hpp"

using Act = SimHost::Act;

namespace {

constexpr short kDlg = 6105;
enum : short { kList = 3, kLength = 4, kMaterial = 5, kPen = 6, kInt = 7, kAngle = 8, kFill = 9, kLine = 10 };

// Callback and the scripted steps both reach the box through this global, as no pointer to it is
// passed to the dialog. The fixture assigns a fresh one before and after the test.
VF_Dialog_ParsListBox gBox;

// Appends to the box's items and to the visible list in the same call. The two must stay in step,
// because list row n is described by items[n - 1]: the Count row is list row 2 and items[1].
void AddRow(short dialId, short kind, const char* label, double realValue = 0)
{
    VF_Dialog_ParsListBox::ParsListItem row;
    row.kind = kind;
    row.label = VF_String(label, VF_String::EncPlatform);
    row.realValue = realValue;
    gBox.items.AddData(row, -1);
    DGListInsertItem(dialId, kList, DG_LIST_END);
}

short Callback(short message, short dialId, short item, DGUserData, DGMessageData data)
{
    switch (message) {
    case DGMsg_Init:
        // Without a list item the box refuses to start; the second call, with the list's number,
        // is the one the remaining steps build on.
        EXPECT_FALSE(gBox.InitEvent(dialId, 0, kLength, kMaterial, kPen, kInt, kAngle, kFill, kLine));
        EXPECT_TRUE(gBox.InitEvent(dialId, kList, kLength, kMaterial, kPen, kInt, kAngle, kFill, kLine));
        AddRow(dialId, VF_Dialog_ParsListBox::Length, "Height");
        AddRow(dialId, VF_Dialog_ParsListBox::Integer, "Count");
        AddRow(dialId, VF_Dialog_ParsListBox::Pen, "Pen");
        // The 1 decides how the material is written. Both material rows get material 12 below, yet
        // this one reads "12 (Material 12)" and the next, with 0, reads "Material 12".
        AddRow(dialId, VF_Dialog_ParsListBox::Material, "Surface", 1);
        AddRow(dialId, VF_Dialog_ParsListBox::Material, "Top");
        AddRow(dialId, VF_Dialog_ParsListBox::LineType, "Edge", 1);
        // The setters count rows from one and must fit the kind of the row they address.
        EXPECT_TRUE(gBox.SetItemLength(1, 2.5));
        EXPECT_TRUE(gBox.SetItemInt(2, 7));
        EXPECT_TRUE(gBox.SetItemPen(3, 5));
        EXPECT_TRUE(gBox.SetItemMaterial(4, 12));
        EXPECT_TRUE(gBox.SetItemMaterial(5, 12));
        EXPECT_TRUE(gBox.SetItemLine(6, 2));
        // Row 0, a row of another kind, an attribute the host lacks.
        EXPECT_FALSE(gBox.SetItemLength(0, 1.0));
        EXPECT_FALSE(gBox.SetItemPen(1, 5));
        // A refused value changes nothing: row 4 still shows material 12 when the script reads it.
        EXPECT_FALSE(gBox.SetItemMaterial(4, 9999));
        return 0;
    case DGMsg_Change: gBox.ChangeEvent(item); return 0;
    case DGMsg_Update:
        if (item == kList) {
            // The raw message data is an update record only for DGMsg_Update, so the cast belongs
            // in this branch; it is wrapped in the event argument that UpdateEvent expects.
            DG::ListBoxUpdateEventArg arg(dialId, item, *reinterpret_cast<const DGUpdateData*>(data));
            gBox.UpdateEvent(item, &arg);
        }
        return 0;
    case DGMsg_Click: return item;
    default: return 0;
    }
}

class ParsListBoxTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        // The host object exists before the dialog resource is registered, and in TearDown it goes
        // before the base fixture does.
        host_ = std::make_unique<SimHost>();
        SimHost::DialogResource def;
        def.number = kDlg;
        def.width = 400;
        def.height = 300;
        // The items all lie at the same spot, since no check depends on their position. The list's
        // width does matter: the expected field bounds follow from its 300.
        auto add = [&](short n, const char* kind, short width, short height) {
            SimHost::DialogItemResource d;
            d.number = n;
            d.kind = kind;
            d.x = 10;
            d.y = 10;
            d.width = width;
            d.height = height;
            def.items.push_back(d);
        };
        add(1, "button", 90, 24);
        add(kList, "listbox", 300, 240);
        add(kLength, "realedit", 80, 20);
        add(kInt, "intedit", 80, 20);
        add(kAngle, "realedit", 80, 20);
        for (short n : {kMaterial, kPen, kFill, kLine})
            add(n, "useritem", 30, 30);
        SimHost::AddDialogResource(def);
        gBox = VF_Dialog_ParsListBox();
    }
    void TearDown() override
    {
        // The rows are dropped while the host is still there.
        gBox = VF_Dialog_ParsListBox();
        host_.reset();
        UiKitFixture::TearDown();
    }
    std::unique_ptr<SimHost> host_;
};

TEST_F(ParsListBoxTest, RowsShowTheirValuesAndTheSelectedRowGetsItsControl)
{
    SimHost::ExpectDialog(kDlg, {Act::Run([](short id) {
                                     short from = 0, to = 0;
                                     DGListGetTabFieldBounds(id, kList, 5, &from, &to);
                                     EXPECT_EQ(from, 139);  // a list 300 wide
                                     EXPECT_EQ(to, 278);
                                     // No row is selected yet, so the integer edit stays hidden.
                                     EXPECT_FALSE(DGIsItemVisible(id, kInt));
                                     EXPECT_EQ(SimHost::UserControl(id, kPen)->kind, APIUserControlType_PenWithNull);
                                     EXPECT_EQ(SimHost::UserControl(id, kLine)->style, 3);
                                     // The value 2.5 set during DGMsg_Init is shown with four
                                     // decimals.
                                     EXPECT_EQ(U8(DGListGetTabItemText(id, kList, 1, 5)), "2.5000");
                                     EXPECT_EQ(U8(DGListGetTabItemText(id, kList, 3, 3)), "5 (0.3500 mm)");
                                     EXPECT_EQ(U8(DGListGetTabItemText(id, kList, 4, 3)), "12 (Material 12)");
                                     EXPECT_EQ(U8(DGListGetTabItemText(id, kList, 5, 3)), "Material 12");
                                 }),
                                 Act::ListSelect(kList, 2),
                                 Act::Run([](short id) {
                                     // Selecting row 2 loads its value 7 into the integer edit and
                                     // ties that edit to a field of the list. The kind of row
                                     // decides which field: tabs[4] here, tabs[3] for the pen row
                                     // further down.
                                     EXPECT_EQ(DGGetItemValLong(id, kInt), 7);
                                     EXPECT_EQ(SimHost::DialogItem(id, kList)->tabs[4].dialItem, kInt);
                                 }),
                                 Act::Run([](short id) { DGShowItem(id, kInt); }), Act::TypeLong(kInt, 12),
                                 Act::Run([](short id) {
                                     // Typing sends DGMsg_Change, and ChangeEvent carries the 12
                                     // both into the stored item and into the row's text,
                                     // replacing the 7.
                                     EXPECT_EQ(gBox.items[1].intValue, 12);
                                     EXPECT_EQ(U8(DGListGetTabItemText(id, kList, 2, 5)), "12");
                                 }),
                                 Act::ListSelect(kList, 3),
                                 Act::Run([](short id) {
                                     EXPECT_EQ(SimHost::DialogItem(id, kList)->tabs[3].dialItem, kPen);
                                 }),
                                 Act::Redraw(kList), Act::Click(1)});
    // The script's Redraw step makes the list send DGMsg_Update, and UpdateEvent then draws the
    // rows. The host keeps that drawing, so it can be read after the dialog has closed.
    DGModalDialog(0, kDlg, 0, Callback, 0);
    // The pen row's swatch: a 16-pixel square filled with the pen's colour.
    const auto& swatch = SimHost::DisplayList(kDlg, kList, 3, 2);
    ASSERT_EQ(swatch.size(), 2u);
    // The corners (2, 2) and (18, 18) give the 16 pixels: 18 - 2 in both directions.
    EXPECT_EQ(swatch[0].v, (std::vector<double>{2, 2, 18, 18}));
    // The line-type row's preview.
    EXPECT_FALSE(SimHost::DisplayList(kDlg, kList, 6, 6).empty());
}

}  // namespace
