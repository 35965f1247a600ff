/*
 * Runs a list box as a parameter editor whose rows are backed by the records in items. InitEvent
 * has to come first: it stores the item numbers, hides the edit fields and pickers, and lays out
 * seven tab fields from the list's width. Selecting a row loads its value into the control of its
 * kind and puts that control over the row. A change in a control goes back through the setter of
 * that kind, which updates the record and the row's text together. UpdateEvent paints swatches and
 * previews from the records, so it shows what the setters last stored.
 */
#include "framework/ui/VF_DialogParsListBox.hpp"

#include <cmath>
#include <cstring>

#include "framework/core/VF_Attribute.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogDraw.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/UserControls.hpp"

namespace {

// Tab fields count from 1. The swatch, value and line fields start at the same x, so a row uses
// the ones that belong to its kind and leaves the others empty.
constexpr short kTabLabel = 1, kTabSwatch = 2, kTabAttrText = 3, kTabPicker = 4, kTabValue = 5, kTabLine = 6,
                kTabLineText = 7;

// An item number of 0 or less stands for a control the dialog does not have; its setup is skipped.
bool Exists(short item) { return item > 0; }

// Resizes an item to a width and height (the host grows items by amounts).
void SizeItem(short dialId, short item, short width, short height)
{
    const DGRect r = DGGetItemRect(dialId, item);
    // The amounts are differences, so an item 40 wide that should be 149 wide grows by 109, and
    // one that is too large gets a negative amount.
    DGGrowItem(dialId, item, static_cast<short>(width - (r.right - r.left)), static_cast<short>(height - (r.bottom - r.top)));
}

// Turns a plain dialog item into an attribute picker of the host. The item stays hidden until
// ChangeEvent places it on a row, and its 17 by 17 size fits the picker field, which is 19 wide in
// a row 20 high.
void MakeControl(short dialId, short item, std::int32_t kind, bool lineType)
{
    DGHideItem(dialId, item);
    API_UCCallbackType uc;
    std::memset(&uc, 0, sizeof uc);
    uc.type = kind;
    uc.dialogID = dialId;
    uc.itemID = item;
    ACAPI_Interface('SUCC', &uc);
    if (lineType)
        UC261SetStyle(dialId, item, 3);
    else
        UC257SetStyle(dialId, item, 19);
    SizeItem(dialId, item, 17, 17);
}

// Fills attr by type and index and answers whether the host found it. The struct is zeroed first
// so that no stale header field takes part in the lookup; attr may be used only after a true
// result.
bool ReadAttribute(API_AttrTypeID type, long index, API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = static_cast<short>(index);
    return ACAPI_Attribute_Get(&attr) == NoError;
}

}  // namespace

bool VF_Dialog_ParsListBox::InitEvent(short dialog, short list, short length, short material, short pen,
                                      short integer, short angle, short fill, short line)
{
    // Without a dialog and a list nothing is stored, so an earlier setup stays as it was.
    if (dialog < 1 || list < 1)
        return false;
    dialId = dialog;
    listItem = list;
    lengthItem = length;
    materialItem = material;
    penItem = pen;
    intItem = integer;
    angleItem = angle;
    fillItem = fill;
    lineItem = line;
    items.Reset();

    const DGRect r = DGGetItemRect(dialId, listItem);
    // The label takes roughly the left half and the value the rest. For W = 321, H is 150, R is
    // 172 and L is 45: the label runs from 5 to 149, the value from 150 to 299, the line preview
    // from 150 to 194 and its text from 195 to 279.
    const int W = r.right - r.left;
    const int H = (W + 1 - 22) / 2;
    const int R = W + 1 - H;
    const int L = static_cast<int>((R - 42) * 0.35);

    for (short edit : {lengthItem, intItem, angleItem}) {
        if (!Exists(edit))
            continue;
        DGSetItemFont(dialId, edit, 4);
        const DGRect er = DGGetItemRect(dialId, edit);
        // R - 23 equals the width of the value field, (W - 22) - H, so the edit field covers the
        // text below it: 149 for W = 321. In a list too narrow for that, the field keeps its own
        // width.
        const short width = R - 22 < 0 ? static_cast<short>(er.right - er.left) : static_cast<short>(R - 23);
        SizeItem(dialId, edit, width, 15);
        DGHideItem(dialId, edit);
    }
    if (Exists(penItem))
        MakeControl(dialId, penItem, APIUserControlType_PenWithNull, false);
    if (Exists(materialItem))
        MakeControl(dialId, materialItem, APIUserControlType_Material, false);
    if (Exists(fillItem))
        MakeControl(dialId, fillItem, APIUserControlType_Fill, false);
    if (Exists(lineItem))
        MakeControl(dialId, lineItem, APIUserControlType_LineType, true);

    // The list's rows go together with the records reset above; row numbers are used as positions
    // in items, so the two must always be filled in step.
    DGListDeleteItem(dialId, listItem, DG_ALL_ROWS);
    DGListSetTabFieldCount(dialId, listItem, 7);
    DGListSetItemHeight(dialId, listItem, 20);
    struct Tab {
        int from, to;
        short justification, truncation;
        bool ownerDraw;
    } const tabs[7] = {{5, H - 1, DGTab_Left, DGTab_NoTruncate, false},
                       {H, H + 23, DGTab_Left, DGTab_NoTruncate, true},
                       {H + 24, W - 42, DGTab_Left, DGTab_EndTruncate, false},
                       {W - 41, W - 22, DGTab_Center, DGTab_NoTruncate, true},
                       {H, W - 22, DGTab_Left, DGTab_NoTruncate, false},
                       {H, H + L - 1, DGTab_Left, DGTab_NoTruncate, true},
                       {H + L, W - 42, DGTab_Left, DGTab_EndTruncate, false}};
    for (short t = 0; t < 7; ++t) {
        DGListSetTabFieldData(dialId, listItem, static_cast<short>(t + 1), static_cast<short>(tabs[t].from),
                              static_cast<short>(tabs[t].to), tabs[t].justification, tabs[t].truncation, false, true);
        // Owner-drawn fields are the ones UpdateEvent paints: swatch, picker and line. The others
        // show the text given by the setters.
        DGListSetTabFieldOwnerDrawFlag(dialId, listItem, static_cast<short>(t + 1), tabs[t].ownerDraw);
    }
    return true;
}

// Gives the record of a row only if the row exists and has the expected kind. The setters rely on
// this to refuse, for example, a length meant for a pen row; the pointer is good until items
// changes.
VF_Dialog_ParsListBox::ParsListItem* VF_Dialog_ParsListBox::Row(short row, short kind)
{
    if (row < 1 || row > items.GetCount() || items[row - 1].kind != kind)
        return nullptr;
    return &items[row - 1];
}

bool VF_Dialog_ParsListBox::SetItemLength(short row, double value)
{
    ParsListItem* it = Row(row, Length);
    if (it == nullptr)
        return false;
    it->realValue = value;
    // The record keeps the full value while the row shows it formatted, so selecting the row again
    // edits the unrounded number.
    DGListSetTabItemText(dialId, listItem, row, kTabValue, VF_ToUniString(VF_Dialog::DoubleToString(value, 6)));
    return true;
}

bool VF_Dialog_ParsListBox::SetItemAngle(short row, double value)
{
    ParsListItem* it = Row(row, Angle);
    if (it == nullptr)
        return false;
    it->realValue = value;
    DGListSetTabItemText(dialId, listItem, row, kTabValue, VF_ToUniString(VF_Dialog::DoubleToString(value, 4)));
    return true;
}

bool VF_Dialog_ParsListBox::SetItemInt(short row, long value)
{
    ParsListItem* it = Row(row, Integer);
    if (it == nullptr)
        return false;
    it->intValue = value;
    DGListSetTabItemText(dialId, listItem, row, kTabValue, VF_ToUniString(VF_String::LongToString(value, 0)));
    return true;
}

// Stores the pen's index and colour and writes its text as index and width, such as "3 (0.25 mm)".
// An index the host does not know leaves the row unchanged.
bool VF_Dialog_ParsListBox::SetItemPen(short row, long index)
{
    ParsListItem* it = Row(row, Pen);
    API_Attribute attr;
    if (it == nullptr || !ReadAttribute(API_AttrType_Pen, index, attr))
        return false;
    it->intValue = index;
    it->color[0] = attr.pen.rgb.f_red;
    it->color[1] = attr.pen.rgb.f_green;
    it->color[2] = attr.pen.rgb.f_blue;
    VF_String text = VF_String::LongToString(index, 0);
    text += " (";
    text += VF_Dialog::DoubleToString(attr.pen.width, 6);
    text += " mm)";
    DGListSetTabItemText(dialId, listItem, row, kTabAttrText, VF_ToUniString(text));
    // The text call covers only the text field; the redraw brings the owner-drawn swatch up to the
    // new colour.
    DGListRedrawItem(dialId, listItem, 0);
    return true;
}

// Shared by materials, fills and line types; tab tells where the text goes, as line types use a
// field further right. Nothing is written to the record unless the attribute can be read.
bool VF_Dialog_ParsListBox::SetNamedAttribute(short row, short kind, long index, short tab)
{
    ParsListItem* it = Row(row, kind);
    const API_AttrTypeID type = kind == Material ? API_AttrType_Material
                                : kind == FillType ? API_AttrType_Filltype
                                                   : API_AttrType_Linetype;
    API_Attribute attr;
    if (it == nullptr || !ReadAttribute(type, index, attr))
        return false;
    it->intValue = index;
    it->attrName = VF_Attribute(attr).GetHeaderName();
    // A material's colour is copied for the swatch, while fills and line types keep their index,
    // from which UpdateEvent reads the attribute again when it draws.
    if (kind == Material) {
        it->color[0] = attr.material.surfaceRGB.f_red;
        it->color[1] = attr.material.surfaceRGB.f_green;
        it->color[2] = attr.material.surfaceRGB.f_blue;
    } else {
        it->attrIndex = static_cast<int>(index);
    }
    VF_String text;
    // In attribute rows realValue is no measure but a switch for the text: at 0 the row shows the
    // name alone, otherwise index and name, as in "12 (Brick)".
    if (it->realValue == 0.0) {
        text = it->attrName;
    } else {
        text = VF_String::LongToString(index, 0);
        text += " (";
        text += it->attrName;
        text += ")";
    }
    DGListSetTabItemText(dialId, listItem, row, tab, VF_ToUniString(text));
    return true;
}

bool VF_Dialog_ParsListBox::SetItemMaterial(short row, long index)
{
    return SetNamedAttribute(row, Material, index, kTabAttrText);
}

bool VF_Dialog_ParsListBox::SetItemPolyFill(short row, long index)
{
    return SetNamedAttribute(row, FillType, index, kTabAttrText);
}

bool VF_Dialog_ParsListBox::SetItemLine(short row, long index)
{
    return SetNamedAttribute(row, LineType, index, kTabLineText);
}

short VF_Dialog_ParsListBox::ChangeEvent(short item)
{
    // Absent controls may be stored as 0, so an item of 0 must not reach the comparisons below,
    // where it would match one of them.
    if (item < 1)
        return 0;
    // The row is read once: a changed control applies to the row selected now, and with no
    // selection its value is dropped.
    const short row = DGListGetSelected(dialId, listItem, 0);
    if (item == lengthItem || item == angleItem) {
        const double v = DGGetItemValDouble(dialId, item);
        if (row > 0)
            item == lengthItem ? SetItemLength(row, v) : SetItemAngle(row, v);
    } else if (item == intItem || item == penItem || item == materialItem || item == fillItem || item == lineItem) {
        const long v = DGGetItemValLong(dialId, item);
        if (row > 0) {
            if (item == intItem)
                SetItemInt(row, v);
            else if (item == penItem)
                SetItemPen(row, v);
            else if (item == materialItem)
                SetItemMaterial(row, v);
            else if (item == fillItem)
                SetItemPolyFill(row, v);
            else
                SetItemLine(row, v);
        }
    } else if (item == listItem && row > 0 && row <= items.GetCount()) {
        const ParsListItem& it = items[row - 1];
        short control = 0;
        short tab = kTabPicker;
        switch (it.kind) {
        case Length: control = lengthItem; tab = kTabValue; break;
        case Angle: control = angleItem; tab = kTabValue; break;
        case Integer: control = intItem; tab = kTabValue; break;
        case Pen: control = penItem; break;
        case Material: control = materialItem; break;
        case FillType: control = fillItem; break;
        case LineType: control = lineItem; break;
        default: break;
        }
        // The control takes the record's value before it is placed, so it does not appear with the
        // value of the row edited before. A kind without a control leaves the row as text only.
        if (Exists(control)) {
            if (it.kind == Length || it.kind == Angle)
                DGSetItemValDouble(dialId, control, it.realValue);
            else
                DGSetItemValLong(dialId, control, it.intValue);
            DGListSetDialItemOnTabField(dialId, listItem, tab, control);
        }
    }
    DGListRedrawItem(dialId, listItem, 0);
    return row;
}

// Paints one owner-drawn field of one row. Rows without a record and fields that do not suit the
// row's kind are left blank.
void VF_Dialog_ParsListBox::UpdateEvent(short item, DG::ListBoxUpdateEventArg* arg)
{
    if (arg == nullptr || item != listItem)
        return;
    const short row = arg->GetListItem();
    if (row < 1 || row > items.GetCount())
        return;
    const ParsListItem& it = items[row - 1];
    const short tab = arg->GetTabFieldIndex();
    const short w = arg->GetWidth();
    const short h = arg->GetHeight();
    if (tab == kTabSwatch && (it.kind == Pen || it.kind == Material)) {
        VF_Dialog_Draw target(arg, VF_Rect{0, 0, static_cast<short>(h - 1), static_cast<short>(w - 1)},
                              VF_Dialog_ListBox);
        // A 16 by 16 square centred in the height: with rows 20 high it runs from 2 to 18 both
        // ways.
        const VF_Rect square{static_cast<short>(h / 2 - 8), 2, static_cast<short>(h / 2 + 8), 18};
        // Colour parts from 0 to 1 are scaled to 0 to 255 and cut off, so 0.5 gives 127.
        const VF_Color c = {static_cast<unsigned short>(it.color[0] * 255.0),
                            static_cast<unsigned short>(it.color[1] * 255.0),
                            static_cast<unsigned short>(it.color[2] * 255.0)};
        target.FillRect(square, c, c, nullptr);
        target.Rect(square.left, square.top, square.right, square.bottom, gVF_Black_Color, 1);
    } else if (tab == kTabSwatch && it.kind == FillType) {
        API_Attribute attr;
        if (ReadAttribute(API_AttrType_Filltype, it.attrIndex, attr))
            VF_Attribute::DlgFillTypePreview(*arg, attr.filltype, nullptr);
    } else if (tab == kTabLine && it.kind == LineType) {
        API_Attribute attr;
        if (ReadAttribute(API_AttrType_Linetype, it.attrIndex, attr)) {
            // The extra 5 keeps a gap between the line preview and the name that follows it.
            const VF_Rect rect{0, 0, static_cast<short>(h - 1), static_cast<short>(w - 1 - 5)};
            VF_Attribute::DlgLineTypePreview(*arg, attr.linetype, &rect);
        }
    }
}
