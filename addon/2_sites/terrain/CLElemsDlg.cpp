/*
 * Runs a modal dialog on a working copy of the caller's record. ShowDialog copies the record into
 * work, SetItems fills the controls from it, ReadControls takes their values back, and GetItems
 * then compares work with the record field by field and marks the changes. Each pen has two
 * controls, a number field and a pen control, which MsgChange and MsgTrack keep equal.
 */
#include "addon/2_sites/terrain/CLElemsDlg.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32566;
enum : short {
    kHeader = 3, kLevel = 8, kPointPenEdit = 12, kPointPen = 13, kLinePenEdit = 17, kLinePen = 18, kLineType = 19,
    kLayer = 22, kExtra = 23
};

}  // namespace

bool CCLElemsDlg::ShowDialog(void* record)
{
    data = static_cast<ContourElemsData*>(record);
    // A null record ends here with false, before the flags or the working copy are touched.
    if (data == nullptr)
        return false;
    // Flags left from an earlier run of the same object would report changes nobody made.
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CCLElemsDlg_CallBack, this);
}

void CCLElemsDlg::SetItems()
{
    const short d = base.dialId;
    // The header gets the larger of the two counts: 3 edited and 5 selected elements give 5.
    const long count = gMain.editCount > gMain.selectionCount ? gMain.editCount : gMain.selectionCount;
    DGSetItemText(d, kHeader, VF_ToUniString(DlgFrame::HeaderText(gDlgCmd, count)));
    DlgFrame::SetCommonTexts(d, 8);
    DlgFrame::SetText(d, 5, 32540, 40);
    DlgFrame::SetText(d, 7, 32540, 43);
    DlgFrame::SetText(d, 9, 32540, 51);
    DlgFrame::SetText(d, 14, 32540, 52);
    DlgFrame::MakeAttributeControl(d, kPointPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLinePen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValDouble(d, kLevel, work.level);
    DGSetItemValLong(d, kPointPenEdit, work.pointPen);
    DGSetItemValLong(d, kPointPen, work.pointPen);
    DGSetItemValLong(d, kLinePenEdit, work.linePen);
    DGSetItemValLong(d, kLinePen, work.linePen);
    DGSetItemValLong(d, kLineType, work.lineType);
    DGSetItemValLong(d, kLayer, work.layer);
}

void CCLElemsDlg::ReadControls()
{
    const short d = base.dialId;
    work.level = DGGetItemValDouble(d, kLevel);
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.lineType = static_cast<std::int32_t>(DGGetItemValLong(d, kLineType));
    // The pens are read from the number fields alone, so a choice in a pen control counts only
    // because MsgTrack has copied it there.
    work.pointPen = static_cast<std::int16_t>(DGGetItemValLong(d, kPointPenEdit));
    work.linePen = static_cast<std::int16_t>(DGGetItemValLong(d, kLinePenEdit));
}

void CCLElemsDlg::GetItems()
{
    ReadControls();
    // The numbers are places in changes, not the order of the calls: the layer is 4 though it
    // comes second.
    SetDblIfChg(changes, 0, data->level, work.level, false);
    SetIntIfChg(changes, 4, data->layer, work.layer);
    SetIntIfChg(changes, 3, data->lineType, work.lineType);
    SetIntIfChg(changes, 1, data->pointPen, work.pointPen);
    SetIntIfChg(changes, 2, data->linePen, work.linePen);
}

short CCLElemsDlg::MsgClick(short item)
{
    // ReadControls is handed over as a callback, so that the shared click handler can bring work
    // up to date.
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [this] { ReadControls(); });
}

void CCLElemsDlg::MsgChange(short item)
{
    if (item == kPointPenEdit)
        DlgFrame::CopyValue(base.dialId, kPointPenEdit, kPointPen);
    else if (item == kLinePenEdit)
        DlgFrame::CopyValue(base.dialId, kLinePenEdit, kLinePen);
}

void CCLElemsDlg::MsgTrack(short item)
{
    if (item == kPointPen)
        DlgFrame::CopyValue(base.dialId, kPointPen, kPointPenEdit);
    else if (item == kLinePen)
        DlgFrame::CopyValue(base.dialId, kLinePen, kLinePenEdit);
}

short CCLElemsDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CCLElemsDlg>(message, dialId, item, userData, msgData);
}
