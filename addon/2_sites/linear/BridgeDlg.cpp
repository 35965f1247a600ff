/*
 * Shows a BridgeData record in a modal dialog and notes which fields the user altered. ShowDialog
 * keeps a pointer to the caller's record and a working copy; SetItems fills the controls from the
 * copy, and GetItems reads them back into it and compares it with the record. The resulting change
 * bytes are what BridgeCls uses to edit several parts without levelling their other values. While
 * the dialog is open, MsgChange and MsgTrack keep paired pen controls equal, and MsgChange greys
 * out the sizes of walkways that are off.
 */
#include "addon/2_sites/linear/BridgeDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

// These numbers must agree with the items of the dialog resource; SetItems, GetItems and the range
// table all address controls through them.
constexpr short kThick = 10, kWidthItem = 12, kRailL = 17, kRailR = 26, kWalkL = 19, kWalkR = 28;
constexpr short kWalkLThick = 21, kWalkLWidth = 23, kWalkRThick = 30, kWalkRWidth = 32;
constexpr short kPen3DEdit = 36, kPen3D = 37, kBridgeMat = 40, kRoadMat = 42, kWalkMat = 44;
constexpr short kPen2DEdit = 48, kPen2D = 49, kFill = 51, kRailway = 55, kDouble = 57, kGauge = 59, kTie = 61;
constexpr short kLayer = 64, kIdLabel = 65, kId = 66;

void Enable(short d, short item, bool on) { on ? DGEnableItem(d, item) : DGDisableItem(d, item); }

// A bridge, its walkways (when it has them) and its track have their
// sizes; a walkway that is off is not checked.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Above(kThick, 9),
    DlgFrame::Above(kWidthItem, 11),
    DlgFrame::Above(kWalkLThick, 20),
    DlgFrame::Above(kWalkLWidth, 22),
    DlgFrame::Above(kWalkRThick, 29),
    DlgFrame::Above(kWalkRWidth, 31),
    DlgFrame::Above(kGauge, 58),
    DlgFrame::Above(kTie, 60)};

}  // namespace

bool CBridgeDlg::ShowDialog(BridgeData& record, bool f)
{
    data = &record;
    flag = f;
    // Cleared before each run, so the bytes speak only of this one and not of an earlier showing
    // of the same object.
    changes.Clear();
    // The edits go into a copy because GetItems needs the untouched record as its baseline.
    work = record;
    return DlgFrame::RunModal(kResource, CBridgeDlg_CallBack, this);
}

void CBridgeDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 32);
    DlgFrame::SetText(d, 6, 32580, 38);
    DlgFrame::SetText(d, 33, 32540, 72);
    DlgFrame::SetText(d, 45, 32540, 73);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    // The pen, material, fill and layer items are turned into attribute controls before any value
    // is set, so the values below land in the finished controls.
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen2D, APIUserControlType_Pen);
    for (short m : {kBridgeMat, kRoadMat, kWalkMat})
        DlgFrame::MakeAttributeControl(d, m, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kFill, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValDouble(d, kThick, work.thickness);
    DGSetItemValDouble(d, kWidthItem, work.roadWidth);
    DGSetItemValLong(d, kRailL, work.railingLeft);
    DGSetItemValLong(d, kRailR, work.railingRight);
    DGSetItemValLong(d, kWalkL, work.sidewalkLeft);
    DGSetItemValLong(d, kWalkR, work.sidewalkRight);
    DGSetItemValDouble(d, kWalkLThick, work.leftSidewalkThickness);
    DGSetItemValDouble(d, kWalkLWidth, work.leftSidewalkWidth);
    DGSetItemValDouble(d, kWalkRThick, work.rightSidewalkThickness);
    DGSetItemValDouble(d, kWalkRWidth, work.rightSidewalkWidth);
    // Each pen has two controls, a number field and a picker, and both start from the same value;
    // MsgChange and MsgTrack then carry changes from one to the other.
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
    DGSetItemValLong(d, kBridgeMat, work.bridgeMat);
    DGSetItemValLong(d, kRoadMat, work.roadMat);
    DGSetItemValLong(d, kWalkMat, work.sidewalkMat);
    DGSetItemValLong(d, kPen2DEdit, work.pen2D);
    DGSetItemValLong(d, kPen2D, work.pen2D);
    DGSetItemValLong(d, kFill, work.fill);
    DGSetItemValLong(d, kRailway, work.railway);
    DGSetItemValLong(d, kDouble, work.doubleTrack);
    DGSetItemValDouble(d, kGauge, work.gauge);
    DGSetItemValDouble(d, kTie, work.tieSpacing);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    // MsgChange sets these states only after a change, so the opening state has to be set here
    // from the record.
    Enable(d, kWalkLWidth, work.sidewalkLeft != 0);
    Enable(d, kWalkLThick, work.sidewalkLeft != 0);
    Enable(d, kWalkRWidth, work.sidewalkRight != 0);
    Enable(d, kWalkRThick, work.sidewalkRight != 0);
}

// Works in two passes: first all controls go into work, then work is compared with the record
// field by field. The record must still hold its old values at that point, or no difference would
// be found.
void CBridgeDlg::GetItems()
{
    const short d = base.dialId;
    // Narrows to the 16 bits used for the switches, pens and materials; the layer is read apart
    // from these because it takes 32.
    auto shrt = [d](short item) { return static_cast<std::int16_t>(DGGetItemValLong(d, item)); };
    work.thickness = DGGetItemValDouble(d, kThick);
    work.roadWidth = DGGetItemValDouble(d, kWidthItem);
    work.sidewalkLeft = shrt(kWalkL);
    work.sidewalkRight = shrt(kWalkR);
    work.railingLeft = shrt(kRailL);
    work.railingRight = shrt(kRailR);
    // Read from the number field and not the picker, which is why MsgTrack has to copy a picked
    // pen into that field.
    work.pen3D = shrt(kPen3DEdit);
    work.bridgeMat = shrt(kBridgeMat);
    work.roadMat = shrt(kRoadMat);
    work.sidewalkMat = shrt(kWalkMat);
    work.pen2D = shrt(kPen2DEdit);
    work.fill = shrt(kFill);
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
    work.railway = shrt(kRailway);
    work.doubleTrack = shrt(kDouble);
    work.gauge = DGGetItemValDouble(d, kGauge);
    work.tieSpacing = DGGetItemValDouble(d, kTie);
    work.leftSidewalkWidth = DGGetItemValDouble(d, kWalkLWidth);
    work.leftSidewalkThickness = DGGetItemValDouble(d, kWalkLThick);
    work.rightSidewalkWidth = DGGetItemValDouble(d, kWalkRWidth);
    work.rightSidewalkThickness = DGGetItemValDouble(d, kWalkRThick);
    // The numbers are positions in the change bytes that FillParams and EditUpdSettings in the
    // bridge tool read. Changing only the thickness from 0.30 to 0.40 marks byte 12, so the edited
    // parts each keep their own road width and materials.
    SetDblIfChg(changes, 12, data->thickness, work.thickness, false);
    SetDblIfChg(changes, 4, data->roadWidth, work.roadWidth, false);
    SetIntIfChg(changes, 0, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 1, data->bridgeMat, work.bridgeMat);
    SetIntIfChg(changes, 2, data->roadMat, work.roadMat);
    SetIntIfChg(changes, 3, data->sidewalkMat, work.sidewalkMat);
    SetIntIfChg(changes, 9, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 6, data->fill, work.fill);
    SetIntIfChg(changes, 10, data->layer, work.layer);
    ::SetStrIfChg(changes, 11, data->id, work.id);
    SetIntIfChg(changes, 13, data->sidewalkLeft, work.sidewalkLeft);
    SetIntIfChg(changes, 14, data->sidewalkRight, work.sidewalkRight);
    SetIntIfChg(changes, 19, data->railingLeft, work.railingLeft);
    SetIntIfChg(changes, 20, data->railingRight, work.railingRight);
    SetDblIfChg(changes, 23, data->tieSpacing, work.tieSpacing, false);
    SetDblIfChg(changes, 24, data->gauge, work.gauge, false);
    SetIntIfChg(changes, 21, data->railway, work.railway);
    SetIntIfChg(changes, 22, data->doubleTrack, work.doubleTrack);
    // The sizes of a walkway count only while it is on. If the user types a new width and then
    // switches the walkway off, byte 13 may be marked but 15 and 16 stay clear, and the parts keep
    // their stored sizes.
    if (work.sidewalkLeft == 1) {
        SetDblIfChg(changes, 15, data->leftSidewalkWidth, work.leftSidewalkWidth, false);
        SetDblIfChg(changes, 16, data->leftSidewalkThickness, work.leftSidewalkThickness, false);
    }
    if (work.sidewalkRight == 1) {
        SetDblIfChg(changes, 17, data->rightSidewalkWidth, work.rightSidewalkWidth, false);
        SetDblIfChg(changes, 18, data->rightSidewalkThickness, work.rightSidewalkThickness, false);
    }
}

// Passes the shared click handling this dialog's size limits and layer item; the empty lambda adds
// no step of its own.
short CBridgeDlg::MsgClick(short item) { return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {}); }

void CBridgeDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kPen3DEdit: DlgFrame::CopyValue(d, kPen3DEdit, kPen3D); break;
    case kPen2DEdit: DlgFrame::CopyValue(d, kPen2DEdit, kPen2D); break;
    // Falling through to the right side does no harm: its two fields are set again from their own
    // switch, which has not changed.
    case kWalkL:
        Enable(d, kWalkLWidth, DGGetItemValLong(d, kWalkL) == 1);
        Enable(d, kWalkLThick, DGGetItemValLong(d, kWalkL) == 1);
        [[fallthrough]];
    case kWalkR:
        Enable(d, kWalkRWidth, DGGetItemValLong(d, kWalkR) == 1);
        Enable(d, kWalkRThick, DGGetItemValLong(d, kWalkR) == 1);
        break;
    default: break;
    }
}

// The opposite direction to MsgChange: a pen chosen in the picker goes into the number field, the
// one GetItems reads.
void CBridgeDlg::MsgTrack(short item)
{
    if (item == kPen3D)
        DlgFrame::CopyValue(base.dialId, kPen3D, kPen3DEdit);
    else if (item == kPen2D)
        DlgFrame::CopyValue(base.dialId, kPen2D, kPen2DEdit);
}

short CBridgeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CBridgeDlg>(message, dialId, item, userData, msgData);
}
