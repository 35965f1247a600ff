// The painted-area dialog: the paint object's settings and, when its opener
// asks, the list of its areas, one row each, with a delete mark per existing
// area and editors placed over the selected row.
#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/2_sites/area/AreaDlg.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogDraw.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"
#include "host/types/ApiAttributes.hpp"

#include <cstdio>
#include <cstring>

namespace {

constexpr short kDialog = 32562;
constexpr short kShow2D = 8, kShowID = 10, kResol = 12, kOffset = 14, kLayer = 17, kIdLabel = 18, kId = 19,
                kMatEd = 27, kFillEd = 28, kPen = 29, kPenCtl = 30, kFillPen = 31, kFillPenCtl = 32, kBkg = 33,
                kBkgCtl = 34, kRise = 35, kList = 36, kExtra = 37;
// Tab field of the delete mark, the last entry of kColumns; MsgClick takes its bounds back from
// the list to test where a click fell.
constexpr short kDelColumn = 17;
constexpr long kGlobalMaterial = 7, kGlobalRise = 8;

struct Column {
    short from, to, justification, truncation;
};
// Entry c describes tab field c + 1, because the list numbers its fields from 1: kColumns[0] is
// field 1 with the index, kColumns[16] is field 17 with the delete mark. Adding or moving an entry
// shifts the field numbers used in FillList, UpdRow, MsgChange and MsgUpdate.
constexpr Column kColumns[17] = {{5, 30, 256, 0},    {36, 58, 256, 0},   {59, 149, 0, 4096}, {165, 185, 256, 0},
                                 {186, 232, 256, 0}, {233, 253, 256, 0}, {259, 281, 256, 0}, {282, 314, 0, 0},
                                 {315, 335, 256, 0}, {341, 363, 256, 0}, {364, 396, 0, 0},   {397, 417, 256, 0},
                                 {423, 445, 256, 0}, {446, 478, 0, 0},   {479, 499, 256, 0}, {504, 569, 0, 0},
                                 {574, 594, 0, 0}};

GS::UniString Number(long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", v);
    return GS::UniString(text);
}

// Gives an empty string when the host has no material at this index, so the row shows a blank name
// instead of failing.
GS::UniString MaterialName(std::int16_t index)
{
    API_Attribute a;
    std::memset(&a, 0, sizeof a);
    a.header.typeID = API_AttrType_Material;
    a.header.index = index;
    GS::UniString name;
    // The host writes the name through this pointer, so it has to be set before the get call, and
    // name has to live until that call returns.
    a.header.uniStringNamePtr = &name;
    if (ACAPI_Attribute_Get(&a) != NoError)
        return GS::UniString();
    return name;
}

// Clears attr on each call, so a caller may reuse one variable without values left from the
// previous read. When it returns false, attr holds no usable attribute.
bool ReadAttr(API_AttrTypeID type, std::int32_t index, API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = index;
    return ACAPI_Attribute_Get(&attr) == NoError;
}

// An arc has a segment.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Count(kResol, 11, 1)};

}  // namespace

// Copies the list, so edits stay in the dialog's own areas, but keeps count as a pointer. A null
// list counts as an empty one.
void CPaintDlg::SetData(VF_List<PaintInfo>* list, long* count, bool show)
{
    showList = show;
    areas.Reset();
    if (list != nullptr)
        areas = *list;
    existing = count;
    // The material and rise come from the last area in the list; with no areas, from the global
    // settings.
    if (areas.GetCount() == 0) {
        material = gMain.GetShrt(EntGlobal, kGlobalMaterial);
        rise = gMain.GetDbl(EntGlobal, kGlobalRise);
    } else {
        material = areas[areas.GetCount() - 1].material;
        rise = areas[areas.GetCount() - 1].levelDifference;
    }
    deleteFlags.Reset();
    for (long i = 0; i < areas.GetCount(); ++i)
        deleteFlags.AddData(false, -1);
}

// Returns false without opening anything when record is null. Otherwise the result is that of the
// modal run.
bool CPaintDlg::ShowDialog(void* record)
{
    data = static_cast<PaintData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    // The controls are read into work, which leaves the record with its opening values for
    // GetItems to compare against.
    work = *data;
    return DlgFrame::RunModal(kDialog, CPaintDlg_CallBack, this);
}

// Fills the controls from work. The area list is built only when SetData was called with show set;
// otherwise its editors are hidden and the list is disabled.
void CPaintDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 12);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    AreaDlg::Put(d, kShow2D, work.show2D);
    AreaDlg::Put(d, kShowID, work.showID);
    DGSetItemValDouble(d, kOffset, work.offset);
    AreaDlg::Put(d, kResol, work.resolution);
    AreaDlg::Put(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    if (showList) {
        FillAttrs();
        FillList();
    } else {
        // The loop relies on the editor items being numbered without gaps from kMatEd to kRise, 27
        // to 35; FillList hides them the same way.
        for (short item = kMatEd; item <= kRise; ++item)
            DGHideItem(d, item);
        DGDisableItem(d, kList);
    }
}

// Builds one row per area in the same order; UpdFromAttrs depends on that order to bring the
// values back.
void CPaintDlg::FillAttrs()
{
    rows.Reset();
    for (long i = 0; i < areas.GetCount(); ++i) {
        const PaintInfo& a = areas[i];
        rows.AddData(PaintAttrs{i + 1, a.material, a.fill, a.pen, a.fillPen, a.fillBkgPen, a.levelDifference}, -1);
    }
}

// Needs rows filled by FillAttrs first. Sets up the fields, then inserts one line per row and lets
// UpdRow write its contents.
void CPaintDlg::FillList()
{
    const short d = base.dialId;
    // The editors stay hidden until a row is selected; MsgChange then shows them and places them
    // on that row's fields.
    for (short item = kMatEd; item <= kRise; ++item)
        DGHideItem(d, item);
    DlgFrame::MakeAttributeControl(d, kMatEd, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kFillEd, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kPenCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kFillPenCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kBkgCtl, APIUserControlType_PenWithNull);
    DGListSetTabFieldCount(d, kList, 17);
    for (short c = 0; c < 17; ++c)
        DGListSetTabFieldData(d, kList, static_cast<short>(c + 1), kColumns[c].from, kColumns[c].to,
                              kColumns[c].justification, kColumns[c].truncation, false, true);
    DGListSetItemHeight(d, kList, 22);
    // Fields 2, 5, 7, 10 and 13 get their swatches from MsgUpdate. The others, 4, 6, 9, 12 and 15,
    // hold no text and are the places of the material, fill and pen controls.
    for (short c : {2, 4, 5, 6, 7, 9, 10, 12, 13, 15})
        DGListSetTabFieldOwnerDrawFlag(d, kList, c, true);
    const short n = static_cast<short>(rows.GetCount());
    for (short r = 1; r <= n; ++r) {
        DGListInsertItem(d, kList, DG_LIST_END);
        // Zero user data means not marked for deletion. It is set before UpdRow, which reads it to
        // pick the delete icon.
        DGListSetItemUserData(d, kList, r, 0);
        UpdRow(r);
    }
    // With *existing at 3 and five rows, row 4 is the first new area: it is selected and at once
    // deselected, so it does not stay selected. Nothing happens when there are no new rows.
    if (existing != nullptr && *existing + 1 <= n) {
        DGListSelectItem(d, kList, static_cast<short>(*existing + 1));
        DGListDeselectItem(d, kList, static_cast<short>(*existing + 1));
    }
}

// Takes a one-based list row, hence rows[row - 1]. It sets the texts and the delete icon only; the
// colour and fill swatches are drawn from the same rows entry in MsgUpdate, so callers that change
// a row also redraw it.
void CPaintDlg::UpdRow(short row)
{
    const short d = base.dialId;
    const PaintAttrs& a = rows[row - 1];
    GS::UniString index = Number(a.index);
    if (IsNew(a.index))
        index += GS::UniString("*");
    DGListSetTabItemText(d, kList, row, 1, index);
    DGListSetTabItemText(d, kList, row, 3, MaterialName(a.material));
    DGListSetTabItemText(d, kList, row, 8, Number(a.pen));
    DGListSetTabItemText(d, kList, row, 11, Number(a.fillPen));
    DGListSetTabItemText(d, kList, row, 14, Number(a.bkgPen));
    char text[40];
    // Rounding to three decimals affects only the shown text; the row keeps the full value.
    std::snprintf(text, sizeof text, "%.3f", a.rise);
    DGListSetTabItemText(d, kList, row, 16, GS::UniString(text));
    // A new area gets no delete icon, in step with MsgClick, which ignores clicks on that field
    // for new rows.
    if (!IsNew(a.index))
        DGListSetTabItemIcon(d, kList, row, kDelColumn, ACAPI_GetOwnResModule(),
                             DGListGetItemUserData(d, kList, row) != 0 ? DlgFrame::kIconSet : DlgFrame::kIconClear);
}

// Copies the editable attributes back by position and leaves each outline as it was. The double
// bound keeps both lists within range if their lengths differ.
void CPaintDlg::UpdFromAttrs()
{
    for (long i = 0; i < rows.GetCount() && i < areas.GetCount(); ++i) {
        areas[i].material = rows[i].material;
        areas[i].fill = rows[i].fill;
        areas[i].pen = rows[i].pen;
        areas[i].fillPen = rows[i].fillPen;
        areas[i].fillBkgPen = rows[i].bkgPen;
        areas[i].levelDifference = rows[i].rise;
    }
}

// Returns the one-based selected row, or 0 when nothing valid is selected; callers must test for 0
// before they index rows with r - 1.
short CPaintDlg::Selected() const
{
    const short r = DGListGetSelected(base.dialId, kList, 0);
    return r >= 1 && r <= rows.GetCount() ? r : 0;
}

// Reads the controls into work and, with the list shown, brings areas, material, rise and
// deleteFlags up to date. GetItems calls it, and MsgClick hands it to SettingsClick.
void CPaintDlg::ReadRecord()
{
    const short d = base.dialId;
    work.show2D = AreaDlg::Shrt(d, kShow2D);
    work.showID = AreaDlg::Shrt(d, kShowID);
    work.resolution = AreaDlg::Shrt(d, kResol);
    work.layer = AreaDlg::Long(d, kLayer);
    work.offset = DGGetItemValDouble(d, kOffset);
    work.id = VF_Dialog::GetText(d, kId);
    // Without the list the areas and delete flags stay as SetData left them; the disabled list has
    // no rows to read marks from.
    if (!showList)
        return;
    // Has to come before material and rise are taken from the last area, or they would miss the
    // edits made in the list.
    UpdFromAttrs();
    if (areas.GetCount() > 0) {
        material = areas[areas.GetCount() - 1].material;
        rise = areas[areas.GetCount() - 1].levelDifference;
    }
    // The marks live in the list's user data while the dialog is open, so the flags are rebuilt
    // from there. Area i is list row i + 1.
    deleteFlags.Reset();
    for (long i = 0; i < areas.GetCount(); ++i)
        deleteFlags.AddData(DGListGetItemUserData(d, kList, static_cast<short>(i + 1)) != 0, -1);
}

// Refreshes work first, then compares it field by field with the record; the second argument is
// the flag number in changes.
void CPaintDlg::GetItems()
{
    ReadRecord();
    SetIntIfChg(changes, 0, data->show2D, work.show2D);
    SetIntIfChg(changes, 5, data->showID, work.showID);
    SetIntIfChg(changes, 4, data->resolution, work.resolution);
    SetIntIfChg(changes, 1, data->layer, work.layer);
    SetDblIfChg(changes, 3, data->offset, work.offset, false);
    ::SetStrIfChg(changes, 2, data->id, work.id);
}

// A click on the list can only toggle a delete mark; clicks on other items go to the shared
// settings handler.
short CPaintDlg::MsgClick(short item, long long msgData)
{
    if (item == kList) {
        const auto* click = reinterpret_cast<const DGListClickData*>(msgData);
        if (click == nullptr || click->row < 1 || click->row > rows.GetCount())
            return 0;
        short from = 0, to = 0;
        DGListGetTabFieldBounds(base.dialId, kList, kDelColumn, &from, &to);
        // Only a click inside the delete field counts, both bounds included, and only on an
        // existing area.
        if (click->x < from || click->x > to || IsNew(rows[click->row - 1].index))
            return 0;
        // Flips the mark: 0 becomes 1 and any other value becomes 0. The area itself stays in the
        // list; only its flag is passed on by ReadRecord.
        const long long marked = DGListGetItemUserData(base.dialId, kList, click->row) != 0 ? 0 : 1;
        DGListSetItemUserData(base.dialId, kList, click->row, marked);
        DGListSetTabItemIcon(base.dialId, kList, click->row, kDelColumn, ACAPI_GetOwnResModule(),
                             marked != 0 ? DlgFrame::kIconSet : DlgFrame::kIconClear);
        DGListRedrawItem(base.dialId, kList, click->row);
        return 0;
    }
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { ReadRecord(); });
}

// Works in two steps: the first switch loads the editors for a new selection or mirrors a pen
// number into its pen control, the second stores the edited value in the selected row.
void CPaintDlg::MsgChange(short item)
{
    const short d = base.dialId;
    const short r = Selected();
    // Shows one editor and places it over the given tab field of the list.
    auto put = [&](short at, short editor, short field) {
        DGShowItem(d, editor);
        DGListSetDialItemOnTabField(d, kList, field, editor);
        (void)at;
    };
    switch (item) {
    case kList:
        // With no row selected there are no values to load, so the editors are left as they are.
        if (r == 0)
            return;
        // The values go into the editors before put shows them, so they do not appear with those
        // of the row selected before.
        AreaDlg::Put(d, kMatEd, rows[r - 1].material);
        AreaDlg::Put(d, kFillEd, rows[r - 1].fill);
        for (short e : {kPen, kPenCtl})
            AreaDlg::Put(d, e, rows[r - 1].pen);
        for (short e : {kFillPen, kFillPenCtl})
            AreaDlg::Put(d, e, rows[r - 1].fillPen);
        for (short e : {kBkg, kBkgCtl})
            AreaDlg::Put(d, e, rows[r - 1].bkgPen);
        DGSetItemValDouble(d, kRise, rows[r - 1].rise);
        put(r, kMatEd, 4);
        put(r, kFillEd, 6);
        put(r, kPen, 8);
        put(r, kPenCtl, 9);
        put(r, kFillPen, 11);
        put(r, kFillPenCtl, 12);
        put(r, kBkg, 14);
        put(r, kBkgCtl, 15);
        put(r, kRise, 16);
        return;
    // Each pen has a number field and a pen control; a typed number is copied to the control here,
    // and MsgTrack copies the other way.
    case kPen: DlgFrame::CopyValue(d, kPen, kPenCtl); break;
    case kFillPen: DlgFrame::CopyValue(d, kFillPen, kFillPenCtl); break;
    case kBkg: DlgFrame::CopyValue(d, kBkg, kBkgCtl); break;
    default: break;
    }
    // The editors write to the selected row, so without one there is nothing to store.
    if (r == 0)
        return;
    PaintAttrs& row = rows[r - 1];
    switch (item) {
    case kMatEd: row.material = AreaDlg::Shrt(d, kMatEd); break;
    case kFillEd: row.fill = AreaDlg::Shrt(d, kFillEd); break;
    case kPen: row.pen = AreaDlg::Shrt(d, kPen); break;
    case kFillPen: row.fillPen = AreaDlg::Shrt(d, kFillPen); break;
    case kBkg: row.bkgPen = AreaDlg::Shrt(d, kBkg); break;
    case kRise: row.rise = DGGetItemValDouble(d, kRise); break;
    default: return;
    }
    // Renews the row's texts, then redraws the line so that the swatches drawn by MsgUpdate follow
    // the new value.
    UpdRow(r);
    DGListRedrawItem(d, kList, r);
}

// Handles the three pen controls: the picked pen goes into the matching number field, then into
// the selected row.
void CPaintDlg::MsgTrack(short item)
{
    const short d = base.dialId;
    short edit = 0;
    switch (item) {
    case kPenCtl: edit = kPen; break;
    case kFillPenCtl: edit = kFillPen; break;
    case kBkgCtl: edit = kBkg; break;
    default: return;
    }
    // Must precede the read below, because the row takes its value from the number field and not
    // from the control.
    DlgFrame::CopyValue(d, item, edit);
    const short r = Selected();
    if (r == 0)
        return;
    PaintAttrs& row = rows[r - 1];
    const std::int16_t v = AreaDlg::Shrt(d, edit);
    if (edit == kPen)
        row.pen = v;
    else if (edit == kFillPen)
        row.fillPen = v;
    else
        row.bkgPen = v;
    UpdRow(r);
    DGListRedrawItem(d, kList, r);
}

// Draws one owner-drawn cell. An attribute that cannot be read leaves its cell without a swatch,
// except for the material, which falls back to black.
void CPaintDlg::MsgUpdate(short item, long long msgData)
{
    const auto* data = reinterpret_cast<const DGUpdateData*>(msgData);
    if (item != kList || data == nullptr || data->separator || data->row < 1 || data->row > rows.GetCount())
        return;
    const PaintAttrs& a = rows[data->row - 1];
    const DG::ListBoxUpdateEventArg arg(base.dialId, item, *data);
    const short w = static_cast<short>(data->rect.right - data->rect.left);
    const short h = static_cast<short>(data->rect.bottom - data->rect.top);
    // The shapes are centred on the cell.
    const auto centred = [&](short width, short height) {
        // VF_Rect takes top, left, bottom, right. In a cell 22 high and 20 wide, a 16 by 16 shape
        // gets top 11 - 8 = 3, left 10 - 8 = 2, bottom 19 and right 18.
        return VF_Rect{static_cast<short>(h / 2 - height / 2), static_cast<short>(w / 2 - width / 2),
                       static_cast<short>(h / 2 + height / 2), static_cast<short>(w / 2 + width / 2)};
    };
    const VF_Rect square = centred(16, 16);
    API_Attribute attr;
    switch (data->tabField) {
    case 2: {
        // A material the host does not give shows black.
        API_RGBColor colour{0, 0, 0};
        if (ReadAttr(API_AttrType_Material, a.material, attr))
            colour = attr.material.surfaceRGB;
        VF_Attribute::DlgPenPreview(arg, colour, &square);
        return;
    }
    case 5: {
        const VF_Rect rect = centred(40, 16);
        if (ReadAttr(API_AttrType_Filltype, a.fill, attr))
            VF_Attribute::DlgFillTypePreview(arg, attr.filltype, &rect);
        return;
    }
    // Fields 7 and 10 differ only in which pen they show: the area's own pen in 7, the fill pen in
    // 10.
    case 7:
    case 10:
        if (ReadAttr(API_AttrType_Pen, data->tabField == 7 ? a.pen : a.fillPen, attr))
            VF_Attribute::DlgPenPreview(arg, attr.pen.rgb, &square);
        return;
    case 13:
        // No background pen: an empty black frame.
        if (a.bkgPen == 0) {
            const VF_Dialog_Draw target(&arg, VF_Rect{0, 0, static_cast<short>(h - 1), static_cast<short>(w - 1)},
                                        VF_Dialog_ListBox);
            target.Rect(square.left, square.top, square.right, square.bottom, gVF_Black_Color, 1);
        } else if (ReadAttr(API_AttrType_Pen, a.bkgPen, attr)) {
            VF_Attribute::DlgPenPreview(arg, attr.pen.rgb, &square);
        }
        return;
    default: return;
    }
}

// Messages 2 and 5 are answered with 0 here and never reach the dialog object; the rest go through
// the shared dispatcher to CPaintDlg.
short CPaintDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    if (message == 2 || message == 5)
        return 0;
    return DlgCallBack<CPaintDlg>(message, dialId, item, userData, msgData);
}
