/*
 * Shows the road's settings in a modal dialog and collects what the user changed. ShowDialog takes
 * a working copy of the record, SetItems puts it into the controls, the message handlers keep
 * linked controls in step, and GetItems reads the controls back and flags the fields that differ
 * from the caller's record. Width and placement take another path: the caller supplies them, and
 * GetItems stores them in the global settings.
 */
#include "addon/2_sites/linear/RoadDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32554;
enum Item : short {
    kPicture = 8, kWidthItem = 9, kResolution = 12, kLeftCut = 16, kRightCut = 18, kLeftFill = 19, kRightFill = 21,
    kCutExt = 25, kFillExt = 27, kSurfaceMat = 31, kCutMat = 32, kFillMat = 33, kLinkMats = 34, kShow2D = 36,
    kPenEdit = 38, kPen = 39, kLayer = 42, kIdLabel = 43, kId = 44, kRadioLeft = 46, kRadioAxis = 47, kRadioRight = 48
};
constexpr short kWidthPicture = 32641;

// Takes the text index before the list, while SetText wants the list first.
void Label(short d, short item, long index, short list)
{
    DlgFrame::SetText(d, item, list, index);
}

// A road has a width; its slopes rise above the level and stand at most
// upright; a slope reaches out no distance or more; an arc has a segment.
// The width and the extensions have no labels of their own.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Named(DlgFrame::Above(kWidthItem, 0), 250),
    DlgFrame::Count(kResolution, 13, 1),
    DlgFrame::Within(kLeftCut, 15, 0, 90),
    DlgFrame::Within(kRightCut, 15, 0, 90),
    DlgFrame::Within(kLeftFill, 15, 0, 90),
    DlgFrame::Within(kRightFill, 15, 0, 90),
    DlgFrame::Named(DlgFrame::AtLeast(kCutExt, 0, 0), 255),
    DlgFrame::Named(DlgFrame::AtLeast(kFillExt, 0, 0), 256)};

}  // namespace

// A null record gives false, which the caller cannot tell from Cancel. The edits go into work, so
// the original values stay in data for the comparison in GetItems.
bool CRoadDlg::ShowDialog(void* record, bool widthOn, bool isEditing)
{
    data = static_cast<RoadData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    widthEnabled = widthOn;
    editing = isEditing;
    work = *data;
    return DlgFrame::RunModal(kDialog, CRoadDlg_CallBack, this);
}

void CRoadDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 11);
    Label(d, 6, 16, 32580);
    Label(d, 13, 63, 32540);
    Label(d, 15, 17, 32580);
    Label(d, 22, 64, 32540);
    Label(d, 28, 66, 32540);
    DlgFrame::MakeAttributeControl(d, kSurfaceMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kFillMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kCutMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DGSetItemValDouble(d, kWidthItem, width);
    DGSetItemValLong(d, kResolution, work.resolution);
    // Slopes are kept in radians and shown in degrees, so 0.7854 appears as about 45; GetItems
    // converts back.
    DGSetItemValDouble(d, kLeftCut, work.leftCutAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kRightCut, work.rightCutAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kLeftFill, work.leftFillAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kRightFill, work.rightFillAngle * DlgFrame::kRadToDeg);
    // One field stands for two: the depth is shown, and GetItems writes the value read to depth
    // and extension alike, each with its own change flag.
    DGSetItemValDouble(d, kCutExt, work.cutDepth);
    DGSetItemValDouble(d, kFillExt, work.fillDepth);
    DGSetItemValLong(d, kSurfaceMat, work.surfaceMat);
    DGSetItemValLong(d, kCutMat, work.cutMat);
    DGSetItemValLong(d, kFillMat, work.fillMat);
    DGSetCheckBoxState(d, kShow2D, work.show2D != 0);
    DGSetItemValLong(d, kPenEdit, work.pen2D);
    DGSetItemValLong(d, kPen, work.pen2D);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    // Code 1 is the left edge, 2 the axis and any other value the right edge. The button is
    // remembered so that GetItems can tell a new choice from an untouched one.
    shownRadio = alignment == 1 ? kRadioLeft : alignment == 2 ? kRadioAxis : kRadioRight;
    DGSetItemValLong(d, shownRadio, 1);
    if (!alignmentEnabled)
        for (short r : {kRadioLeft, kRadioAxis, kRadioRight})
            DGDisableItem(d, r);
    if (work.show2D == 0) {
        DGDisableItem(d, kPenEdit);
        DGDisableItem(d, kPen);
    }
    // The field is open just when widthEnabled is set and no road is being edited; otherwise the
    // picture changes as well.
    if (editing || !widthEnabled) {
        DGSetItemPicture(d, kPicture, 0, kWidthPicture);
        DGDisableItem(d, kWidthItem);
    } else {
        DGEnableItem(d, kWidthItem);
    }
}

void CRoadDlg::GetItems()
{
    const short d = base.dialId;
    // CreateFromPolyline picks the width up from the global settings after the dialog. When the
    // field is locked nothing is stored, so the 0.1 shown then does not replace the saved width.
    if (widthEnabled)
        gMain.SetDbl(EntGlobal, 5, DGGetItemValDouble(d, kWidthItem));
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResolution));
    work.leftCutAngle = DGGetItemValDouble(d, kLeftCut) * DlgFrame::kDegToRad;
    work.rightCutAngle = DGGetItemValDouble(d, kRightCut) * DlgFrame::kDegToRad;
    work.leftFillAngle = DGGetItemValDouble(d, kLeftFill) * DlgFrame::kDegToRad;
    work.rightFillAngle = DGGetItemValDouble(d, kRightFill) * DlgFrame::kDegToRad;
    work.cutExtension = work.cutDepth = DGGetItemValDouble(d, kCutExt);
    work.fillExtension = work.fillDepth = DGGetItemValDouble(d, kFillExt);
    work.surfaceMat = static_cast<std::int16_t>(DGGetItemValLong(d, kSurfaceMat));
    work.fillMat = static_cast<std::int16_t>(DGGetItemValLong(d, kFillMat));
    work.cutMat = static_cast<std::int16_t>(DGGetItemValLong(d, kCutMat));
    const bool show = DGGetCheckBoxState(d, kShow2D);
    work.show2D = show ? 1 : 0;
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
    // With the plan display off the pen controls are disabled, so the old pen stays and no pen
    // change is flagged.
    if (show)
        work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    // The placement is written only when the user picked another one: an
    // untouched OK keeps whatever code the settings hold.
    const short r = DGGetCheckedRadio(d, 1);
    // A stored code of 5 shows the right edge; leaving the buttons alone keeps 5, while picking
    // the axis stores 2.
    if (r != shownRadio)
        gMain.SetShrt(EntGlobal, 14, r == kRadioLeft ? 1 : r == kRadioAxis ? 2 : 3);
    // The flag numbers are those of RoadCls::Field, where 9 is kFResolution and 18 kFCutExtension.
    // They must stay in step, since EditUpdSettings applies a field by its flag.
    SetIntIfChg(changes, 9, data->resolution, work.resolution);
    SetDblIfChg(changes, 1, data->leftCutAngle, work.leftCutAngle, false);
    SetDblIfChg(changes, 2, data->rightCutAngle, work.rightCutAngle, false);
    SetDblIfChg(changes, 3, data->leftFillAngle, work.leftFillAngle, false);
    SetDblIfChg(changes, 4, data->rightFillAngle, work.rightFillAngle, false);
    SetDblIfChg(changes, 18, data->cutExtension, work.cutExtension, false);
    SetDblIfChg(changes, 19, data->fillExtension, work.fillExtension, false);
    SetDblIfChg(changes, 16, data->cutDepth, work.cutDepth, false);
    SetDblIfChg(changes, 17, data->fillDepth, work.fillDepth, false);
    SetIntIfChg(changes, 6, data->surfaceMat, work.surfaceMat);
    SetIntIfChg(changes, 7, data->fillMat, work.fillMat);
    SetIntIfChg(changes, 8, data->cutMat, work.cutMat);
    SetIntIfChg(changes, 10, data->show2D, work.show2D);
    SetIntIfChg(changes, 0, data->layer, work.layer);
    SetStrIfChg(changes, 5, data->id, work.id);
    if (show)
        SetIntIfChg(changes, 11, data->pen2D, work.pen2D);
}

short CRoadDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {});
}

void CRoadDlg::MsgChange(short item)
{
    const short d = base.dialId;
    const bool linked = DGGetCheckBoxState(d, kLinkMats);
    // Copies one material to the other two, and does nothing while the link box is off.
    auto spread = [&](short from) {
        if (!linked)
            return;
        for (short to : {kSurfaceMat, kCutMat, kFillMat})
            if (to != from)
                DlgFrame::CopyValue(d, from, to);
    };
    switch (item) {
    case kSurfaceMat:
    // Ticking the link box brings the other two to the surface material at once; unticking it
    // changes nothing.
    case kLinkMats: spread(kSurfaceMat); break;
    case kCutMat: spread(kCutMat); break;
    case kFillMat: spread(kFillMat); break;
    case kShow2D:
        if (DGGetCheckBoxState(d, kShow2D)) {
            DGEnableItem(d, kPenEdit);
            DGEnableItem(d, kPen);
        } else {
            DGDisableItem(d, kPenEdit);
            DGDisableItem(d, kPen);
        }
        break;
    // The pen number and the pen control show the same value: typing updates the control here,
    // picking a pen updates the number in MsgTrack.
    case kPenEdit: DlgFrame::CopyValue(d, kPenEdit, kPen); break;
    default: break;
    }
}

// GetItems reads the pen from kPenEdit alone, so without this copy a pen picked in the control
// would be lost on OK.
void CRoadDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short CRoadDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CRoadDlg>(message, dialId, item, userData, msgData);
}
