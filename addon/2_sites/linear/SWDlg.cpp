/*
 * Runs a modal dialog on a private copy of a record and hands back the edits field by field.
 * ShowDialog copies the record into work and clears the change flags, SetItems puts work into the
 * controls, and GetItems reads them back and compares them with the record. In between, MsgChange
 * and MsgTrack keep linked controls in step. The callback finds the object through its user data,
 * so the CSWDlg must live until the modal run ends.
 */
#include "addon/2_sites/linear/SWDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kWidthItem = 9, kThick = 11, kResol = 13, kSurface = 17, kEmbank = 19, kFollow = 20;
constexpr short kPen2DEdit = 24, kPen2D = 25, kPen3DEdit = 27, kPen3D = 28, kLayer = 31, kIdLabel = 32, kId = 33;
// A band of no width or thickness cannot be built.
constexpr DlgFrame::ItemRange kRanges[] = {DlgFrame::Above(kWidthItem, kWidthItem - 1),
                                           DlgFrame::Above(kThick, kThick - 1)};

}  // namespace

// A null record returns false before anything opens. The two unnamed flags have no effect.
bool CSWDlg::ShowDialog(SideWalkData* record, bool, bool)
{
    data = record;
    if (data == nullptr)
        return false;
    changes.Clear();
    // The cut material and the plan switch have no control of their own; the copy gives GetItems
    // their recorded values to start from.
    work = *data;
    return DlgFrame::RunModal(kResource, CSWDlg_CallBack, this);
}

void CSWDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 16);
    DlgFrame::SetText(d, 6, 32580, 15);
    DlgFrame::SetText(d, 14, 32540, 66);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    // The attribute controls are set up before any number is put into them further down.
    DlgFrame::MakeAttributeControl(d, kSurface, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kEmbank, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DlgFrame::MakeAttributeControl(d, kPen2D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DGSetItemValDouble(d, kWidthItem, work.width);
    DGSetItemValDouble(d, kThick, work.thickness);
    DGSetItemValLong(d, kResol, work.resolution);
    DGSetItemValLong(d, kSurface, work.surfaceMat);
    DGSetItemValLong(d, kEmbank, work.fillMat);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    // Each pen is held by two controls, which must start with the same number.
    DGSetItemValLong(d, kPen2DEdit, work.pen2D);
    DGSetItemValLong(d, kPen2D, work.pen2D);
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
}

void CSWDlg::GetItems()
{
    const short d = base.dialId;
    work.width = DGGetItemValDouble(d, kWidthItem);
    work.thickness = DGGetItemValDouble(d, kThick);
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResol));
    work.surfaceMat = static_cast<std::int16_t>(DGGetItemValLong(d, kSurface));
    // The one embankment control shows the fill material; only when it was
    // moved do the fill and the cut material both take its value.
    const auto embank = static_cast<std::int16_t>(DGGetItemValLong(d, kEmbank));
    // With fill 12 and cut 30, an untouched control returns 12 and the cut stays 30; choosing 15
    // makes both 15. The test has to come before the comparisons below, while the record's fill is
    // still the one the dialog opened with.
    if (embank != data->fillMat) {
        work.fillMat = embank;
        work.cutMat = embank;
    }
    // Pens are read from the edits alone, so a choice made in a pen control counts only because
    // MsgTrack copies it there.
    work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen2DEdit));
    work.pen3D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen3DEdit));
    work.id = VF_Dialog::GetText(d, kId);
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    SetDblIfChg(changes, 6, data->width, work.width, false);
    SetDblIfChg(changes, 7, data->thickness, work.thickness, false);
    SetIntIfChg(changes, 5, data->resolution, work.resolution);
    SetIntIfChg(changes, 2, data->surfaceMat, work.surfaceMat);
    SetIntIfChg(changes, 3, data->fillMat, work.fillMat);
    SetIntIfChg(changes, 4, data->cutMat, work.cutMat);
    SetIntIfChg(changes, 9, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 10, data->pen3D, work.pen3D);
    ::SetStrIfChg(changes, 1, data->id, work.id);
    SetIntIfChg(changes, 0, data->layer, work.layer);
}

// The 0 stands where CSectDlg passes its extra button, and the empty lambda where it reads its
// controls.
short CSWDlg::MsgClick(short item) { return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {}); }

void CSWDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kFollow:
        if (DGGetItemValLong(d, kFollow) == 1) {
            // While the embankment follows the surface it is disabled, and the copy makes it agree
            // at once. Releasing it keeps the last copied material.
            DlgFrame::CopyValue(d, kSurface, kEmbank);
            DGDisableItem(d, kEmbank);
        } else {
            DGEnableItem(d, kEmbank);
        }
        break;
    case kSurface:
        // Repeats the copy for later surface choices: with following on, a change from 12 to 15
        // also reaches the fill and cut material through GetItems.
        if (DGGetItemValLong(d, kFollow) == 1)
            DlgFrame::CopyValue(d, kSurface, kEmbank);
        break;
    case kPen2DEdit: DlgFrame::CopyValue(d, kPen2DEdit, kPen2D); break;
    case kPen3DEdit: DlgFrame::CopyValue(d, kPen3DEdit, kPen3D); break;
    default: break;
    }
}

void CSWDlg::MsgTrack(short item)
{
    // This is the opposite direction to MsgChange: from the pen control to its edit.
    if (item == kPen2D)
        DlgFrame::CopyValue(base.dialId, kPen2D, kPen2DEdit);
    else if (item == kPen3D)
        DlgFrame::CopyValue(base.dialId, kPen3D, kPen3DEdit);
}

short CSWDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CSWDlg>(message, dialId, item, userData, msgData);
}
