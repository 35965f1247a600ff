/*
 * Runs the settings dialog of a retaining wall on a working copy of the record. ShowDialog copies
 * the record into `work`, SetItems fills the items from it, Read takes the items back into it, and
 * GetItems sets it against the caller's record field by field, with one change flag for each. The
 * wall thickness travels apart from the record: it comes in through `thickness` and GetItems
 * stores it in the global settings. Angles are radians in the record and degrees on screen.
 */
#include "addon/2_sites/area/ObstacleDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/area/AreaDlg.hpp"
#include "addon/2_sites/area/FillColour.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32560;

// The numbers are item positions in the dialog resource and have to match it. Each pen has two
// items, a number field and a pen control: SetItems fills both, but Read takes the pen from the
// number field alone.
enum : short {
    kHeightItem = 9, kThick = 11, kLeft = 13, kRight = 15, kResol = 17, kPen3DEdit = 22, kPen3D = 23, kMat = 24,
    kPen2DEdit = 28, kPen2D = 29, kFill = 31, kLayer = 34, kIdLabel = 35, kId = 36, kExtra = 37,
};

void Label(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

// A retaining wall has a height and a thickness; its faces lean at most
// upright (these fields have no labels of their own); an arc has a segment.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Named(DlgFrame::Above(kHeightItem, 0), 113),
    DlgFrame::Named(DlgFrame::Above(kThick, 0), 251),
    DlgFrame::Named(DlgFrame::Within(kLeft, 0, 0, 90), 257),
    DlgFrame::Named(DlgFrame::Within(kRight, 0, 0, 90), 257),
    DlgFrame::Named(DlgFrame::Count(kResol, 0, 1), 63)};

}  // namespace

// A null record gives false without opening anything, so a caller can't tell it from a dialog left
// without OK. Clearing the flags first keeps a reused dialog object from reporting changes of an
// earlier run.
bool CObstacleDlg::ShowDialog(ObstacleData* record, bool edit)
{
    data = record;
    if (data == nullptr)
        return false;
    changes.Clear();
    editing = edit;
    work = *data;
    return DlgFrame::RunModal(kDialog, CObstacleDlg_CallBack, this);
}

void CObstacleDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 18);
    Label(d, 6, 32540, 69);
    Label(d, 19, 32540, 72);
    Label(d, 25, 32540, 73);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen2D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kFill, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValDouble(d, kThick, thickness);
    DGSetItemValDouble(d, kHeightItem, work.height);
    // A stored angle of about 0.785 shows as 45; Read applies the opposite factor.
    DGSetItemValDouble(d, kLeft, work.leftAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kRight, work.rightAngle * DlgFrame::kRadToDeg);
    DGSetItemValLong(d, kResol, work.resolution);
    DGSetItemValLong(d, kMat, work.material);
    DGSetItemValLong(d, kFill, work.fill);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
    DGSetItemValLong(d, kPen2DEdit, work.pen2D);
    DGSetItemValLong(d, kPen2D, work.pen2D);
    // The fill preview shows the record's own pens from the start, as the
    // other wall dialogs do; left alone it would show the control's colours
    // until the user touched a pen.
    SetFillColour(d, kFill, 0, work.fillPen);
    SetFillColour(d, kFill, 1, work.fillBkgPen);
    SetFillColour(d, kFill, 2, work.pen2D);
    // The two disabled items are still read by GetItems, so the thickness shown here is written
    // back to the global setting even on an edit.
    if (editing) {
        DGDisableItem(d, kThick);
        DGDisableItem(d, kResol);
    }
}

// Leaves out the thickness, which both callers fetch themselves. The two fill pens aren't read
// from any item either, so `work` keeps the values it got from the record.
void CObstacleDlg::Read()
{
    const short d = base.dialId;
    work.height = DGGetItemValDouble(d, kHeightItem);
    work.leftAngle = DGGetItemValDouble(d, kLeft) * DlgFrame::kDegToRad;
    work.rightAngle = DGGetItemValDouble(d, kRight) * DlgFrame::kDegToRad;
    work.pen3D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen3DEdit));
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResol));
    work.material = static_cast<std::int16_t>(DGGetItemValLong(d, kMat));
    work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen2DEdit));
    work.fill = static_cast<std::int16_t>(DGGetItemValLong(d, kFill));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
}

void CObstacleDlg::GetItems()
{
    gMain.SetDbl(EntGlobal, 6, DGGetItemValDouble(base.dialId, kThick));
    Read();
    // The flag numbers are fixed positions that the code applying an edit has to share: the ID is
    // 10 and the layer 11, while 8 and 9 are not set here.
    SetDblIfChg(changes, 0, data->height, work.height, false);
    SetDblIfChg(changes, 1, data->leftAngle, work.leftAngle, false);
    SetDblIfChg(changes, 2, data->rightAngle, work.rightAngle, false);
    SetIntIfChg(changes, 3, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 4, data->resolution, work.resolution);
    SetIntIfChg(changes, 5, data->material, work.material);
    SetIntIfChg(changes, 6, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 7, data->fill, work.fill);
    SetIntIfChg(changes, 11, data->layer, work.layer);
    ::SetStrIfChg(changes, 10, data->id, work.id);
}

short CObstacleDlg::MsgClick(short item)
{
    // The callback brings `thickness` and `work` up to date with what is on screen, without
    // touching the caller's record or the change flags.
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] {
        thickness = DGGetItemValDouble(base.dialId, kThick);
        Read();
    });
}

void CObstacleDlg::MsgChange(short item)
{
    // Two pairs of number field and pen control, then the fill item. The order matters, as the
    // items are told apart by position.
    AreaDlg::PenChanged(base.dialId, item, {kPen3DEdit, kPen3D, kPen2DEdit, kPen2D, kFill});
}

void CObstacleDlg::MsgTrack(short item)
{
    AreaDlg::PenTracked(base.dialId, item, {kPen3DEdit, kPen3D, kPen2DEdit, kPen2D, kFill});
}

short CObstacleDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CObstacleDlg>(message, dialId, item, userData, msgData);
}
