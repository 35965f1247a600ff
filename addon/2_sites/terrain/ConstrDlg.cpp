/*
 * Lets the user edit a pen, a line type and a layer on a working copy. ShowDialog copies the
 * record into work, SetItems shows it, ReadControls reads the controls back, and GetItems compares
 * the copy with the record and flags what differs. The callback passes each dialog message on to
 * the shared DlgCallBack.
 */
#include "addon/2_sites/terrain/ConstrDlg.hpp"

#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32545;
constexpr short kLabel = 7;
constexpr short kLineType = 8;
constexpr short kPenEdit = 10;
constexpr short kPen = 11;
constexpr short kLayer = 15;
constexpr short kExtra = 16;

// ConstraintCls::EditUpdSettings tests the change flags by these same numbers to choose which line
// attributes to overwrite, so the two must stay in step.
enum Field : short { kFPen = 0, kFLineType = 1, kFLayer = 2 };

}  // namespace

bool CConstrDlg::ShowDialog(void* record)
{
    data = static_cast<ConstraintData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CConstrDlg_CallBack, this);
}

void CConstrDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 9);
    DGSetItemText(d, kLabel, VF_ToUniString(DlgFrame::GetString(32580, 1)));
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValLong(d, kPenEdit, work.pen);
    DGSetItemValLong(d, kPen, work.pen);
    DGSetItemValLong(d, kLineType, work.lineType);
    DGSetItemValLong(d, kLayer, work.layer);
}

void CConstrDlg::ReadControls()
{
    const short d = base.dialId;
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    // Only the number field is read; MsgTrack has already copied a choice made in the pen control
    // into it.
    work.pen = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    work.lineType = static_cast<std::int32_t>(DGGetItemValLong(d, kLineType));
}

void CConstrDlg::GetItems()
{
    // The working copy must be current before it is compared with the record.
    ReadControls();
    SetIntIfChg(changes, kFLayer, data->layer, work.layer);
    SetIntIfChg(changes, kFPen, data->pen, work.pen);
    SetIntIfChg(changes, kFLineType, data->lineType, work.lineType);
}

short CConstrDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] { ReadControls(); });
}

void CConstrDlg::MsgChange(short item)
{
    if (item == kPenEdit)
        DlgFrame::CopyValue(base.dialId, kPenEdit, kPen);
}

void CConstrDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short CConstrDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CConstrDlg>(message, dialId, item, userData, msgData);
}
