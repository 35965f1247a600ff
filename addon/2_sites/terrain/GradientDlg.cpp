/*
 * Runs the settings dialog of gradient arrows on a working copy of the caller's record. ShowDialog
 * takes the copy, SetItems puts it into the items, and GetItems reads the items back, compares
 * them with the record and flags the fields that differ. Each pen has a number field and a picker,
 * which MsgChange and MsgTrack keep equal. The flag numbers are shared with GradientCls, which
 * uses them to decide what to write into the arrows.
 */
#include "addon/2_sites/terrain/GradientDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32652;

// The pens come in pairs, a number field and the picker next to it: 9 with 10, and 21 with 22.
constexpr short kTextPenEdit = 9;
constexpr short kTextPen = 10;
constexpr short kBold = 11;
constexpr short kItalic = 12;
constexpr short kUnderline = 13;
constexpr short kHidden = 14;
constexpr short kFontSize = 16;
constexpr short kLinePenEdit = 21;
constexpr short kLinePen = 22;
constexpr short kUnit = 26;
constexpr short kLayer = 29;
constexpr short kIdLabel = 30;
constexpr short kId = 31;

constexpr short kLabels = 32580;

// Texts come from the string list kLabels by index, not from the item's own number: item 6 shows
// text 57.
void Label(short d, short item, long index) { DlgFrame::SetText(d, item, kLabels, index); }

// A text has a size.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Count(kFontSize, 17, 1)};

}  // namespace

// A null record gives false, the same answer as Cancel. The flags are cleared and the copy taken
// anew on each run, so an object used twice does not carry over earlier changes.
bool CGradientDlg::ShowDialog(void* record, bool f)
{
    data = static_cast<GradientData*>(record);
    if (data == nullptr)
        return false;
    flag = f;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CGradientDlg_CallBack, this);
}

void CGradientDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    // The hidden item keeps a field no parameter carries: it never changes.
    DGHideItem(d, kHidden);
    DlgFrame::SetCommonTexts(d, 36);
    Label(d, 6, 57);
    Label(d, 17, 58);
    Label(d, 18, 59);
    Label(d, 23, 60);
    DGSetItemValLong(d, kFontSize, work.fontSize);
    // The rows are built from empty, so that filling the items again does not double them.
    DGPopUpDeleteItem(d, kUnit, DG_ALL_ROWS);
    DGPopUpInsertItem(d, kUnit, DG_LIST_END);
    // Row 1 stands for unit 0 and row 2 for unit 1, while the texts run the other way: row 1 takes
    // 62 and row 2 takes 61.
    DGPopUpSetItemText(d, kUnit, 1, VF_ToUniString(DlgFrame::GetString(kLabels, 62)));
    DGPopUpInsertItem(d, kUnit, DG_LIST_END);
    DGPopUpSetItemText(d, kUnit, 2, VF_ToUniString(DlgFrame::GetString(kLabels, 61)));
    // Rows count from 1 and units from 0, hence the added 1: unit 1 selects row 2, and GetItems
    // turns row 2 back into 1.
    DGPopUpSelectItem(d, kUnit, static_cast<short>(work.unit + 1));
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DlgFrame::MakeAttributeControl(d, kTextPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLinePen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    // Both halves of a pen pair start from the same value; later they are kept equal by the two
    // message handlers.
    DGSetItemValLong(d, kTextPenEdit, work.textColour);
    DGSetItemValLong(d, kTextPen, work.textColour);
    DGSetItemValLong(d, kLinePenEdit, work.lineColour);
    DGSetItemValLong(d, kLinePen, work.lineColour);
    DGSetItemValLong(d, kBold, work.bold);
    DGSetItemValLong(d, kItalic, work.italic);
    DGSetItemValLong(d, kUnderline, work.underline);
    DGSetItemValLong(d, kHidden, work.kept);
    DGSetItemValLong(d, kLayer, work.layer);
}

void CGradientDlg::GetItems()
{
    const short d = base.dialId;
    work.id = VF_Dialog::GetText(d, kId);
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    // The pens are read from the number fields, not from the pickers, so a picked pen counts only
    // because MsgTrack has copied it across.
    work.textColour = static_cast<std::int16_t>(DGGetItemValLong(d, kTextPenEdit));
    work.bold = static_cast<std::int16_t>(DGGetItemValLong(d, kBold));
    work.italic = static_cast<std::int16_t>(DGGetItemValLong(d, kItalic));
    work.underline = static_cast<std::int16_t>(DGGetItemValLong(d, kUnderline));
    work.kept = static_cast<std::int16_t>(DGGetItemValLong(d, kHidden));
    work.fontSize = static_cast<std::int16_t>(DGGetItemValLong(d, kFontSize));
    work.lineColour = static_cast<std::int16_t>(DGGetItemValLong(d, kLinePenEdit));
    // A popup without a selection counts as unit 1, as does row 2.
    work.unit = DGPopUpGetSelected(d, kUnit) == 1 ? 0 : 1;
    ::SetStrIfChg(changes, 9, data->id, work.id);
    // The ids 0 to 9 must stay as they are: EditUpdSettings takes 0 to 7 as places in its copy
    // table, 8 as the layer and 9 as the ID.
    SetIntIfChg(changes, 8, data->layer, work.layer);
    SetIntIfChg(changes, 0, data->textColour, work.textColour);
    SetIntIfChg(changes, 1, data->bold, work.bold);
    SetIntIfChg(changes, 2, data->italic, work.italic);
    SetIntIfChg(changes, 3, data->underline, work.underline);
    SetIntIfChg(changes, 4, data->kept, work.kept);
    SetIntIfChg(changes, 5, data->fontSize, work.fontSize);
    SetIntIfChg(changes, 6, data->lineColour, work.lineColour);
    SetIntIfChg(changes, 7, data->unit, work.unit);
}

short CGradientDlg::MsgClick(short item)
{
    // No extra button: OK checks the layer, Cancel closes.
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {});
}

// A typed pen number moves its picker along. Other items need no answer here.
void CGradientDlg::MsgChange(short item)
{
    if (item == kTextPenEdit)
        DlgFrame::CopyValue(base.dialId, kTextPenEdit, kTextPen);
    else if (item == kLinePenEdit)
        DlgFrame::CopyValue(base.dialId, kLinePenEdit, kLinePen);
}

// The opposite way: a pen chosen in a picker is copied into the number field, which is the one
// GetItems reads.
void CGradientDlg::MsgTrack(short item)
{
    if (item == kTextPen)
        DlgFrame::CopyValue(base.dialId, kTextPen, kTextPenEdit);
    else if (item == kLinePen)
        DlgFrame::CopyValue(base.dialId, kLinePen, kLinePenEdit);
}

short CGradientDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    // RunModal is handed this function together with the dialog object; the template passes the
    // messages on to a CGradientDlg.
    return DlgCallBack<CGradientDlg>(message, dialId, item, userData, msgData);
}
