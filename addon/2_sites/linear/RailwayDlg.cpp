/*
 * Shows and reads back the railway settings. ShowDialog copies the record into work, SetItems
 * fills the controls from it, the message handlers keep linked controls in step, and GetItems
 * returns the input to work and flags what differs from the original record. Band width and
 * placement bypass the record and go straight to the global one. The opener must set width, gauge,
 * tieSpacing, placement and placementEnabled before calling ShowDialog, as SetItems reads them.
 */
#include "addon/2_sites/linear/RailwayDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kWidthItem = 9, kGauge = 11, kTie = 13, kResol = 16;
constexpr short kCutL = 20, kCutR = 22, kFillL = 23, kFillR = 25, kExtCut = 29, kExtFill = 31;
constexpr short kRailMat = 35, kTieMat = 36, kSurface = 37, kCutMat = 38, kFillMat = 39, kLink = 40;
constexpr short kShow = 42, kPenEdit = 44, kPen = 45, kLayer = 48, kIdLabel = 49, kId = 50;
constexpr short kLeftEdge = 52, kAxis = 53, kRightEdge = 54, kFirstTrack = 57, kSecondTrack = 59, kCrossing = 61;
// The global record's fields: the band's width and the railway's placement.
constexpr short kGlobalWidth = 5, kGlobalPlacement = 15;

void Enable(short d, short item, bool on) { on ? DGEnableItem(d, item) : DGDisableItem(d, item); }

// A railway has a width, a gauge and ties apart; its slopes rise above the
// level and stand at most upright; an arc has a segment. The extensions
// have no labels of their own.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Above(kWidthItem, 7),
    DlgFrame::Above(kGauge, 10),
    DlgFrame::Above(kTie, 12),
    DlgFrame::Count(kResol, 17, 1),
    DlgFrame::Within(kCutL, 19, 0, 90),
    DlgFrame::Within(kCutR, 19, 0, 90),
    DlgFrame::Within(kFillL, 19, 0, 90),
    DlgFrame::Within(kFillR, 19, 0, 90),
    DlgFrame::Named(DlgFrame::AtLeast(kExtCut, 0, 0), 255),
    DlgFrame::Named(DlgFrame::AtLeast(kExtFill, 0, 0), 256)};

}  // namespace

bool CRailwayDlg::ShowDialog(RailwayData& record, bool w, bool e)
{
    data = &record;
    widthEnabled = w;
    editing = e;
    // Flags from an earlier showing would otherwise make an edit overwrite fields nobody touched.
    changes.Clear();
    // data keeps pointing at the caller's record, so GetItems can compare the edited copy with the
    // values the dialog opened with.
    work = record;
    return DlgFrame::RunModal(kResource, CRailwayDlg_CallBack, this);
}

void CRailwayDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 33);
    DlgFrame::SetText(d, 6, 32580, 39);
    DlgFrame::SetText(d, 17, 32540, 63);
    DlgFrame::SetText(d, 19, 32580, 17);
    DlgFrame::SetText(d, 26, 32540, 64);
    DlgFrame::SetText(d, 32, 32540, 66);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    for (short m : {kRailMat, kTieMat, kSurface, kFillMat, kCutMat})
        DlgFrame::MakeAttributeControl(d, m, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    // The gauge and the tie spacing shown are the opener's: the record's
    // own, or the last railway's when a new one is drawn from a line.
    DGSetItemValDouble(d, kWidthItem, width);
    DGSetItemValDouble(d, kGauge, gauge);
    DGSetItemValDouble(d, kTie, tieSpacing);
    DGSetItemValLong(d, kResol, work.GetShrt(11));
    // The record keeps angles in radians and the controls show degrees: a slope of pi/4 appears as
    // 45. GetItems converts back, and the 0 to 90 limits apply to the degrees.
    DGSetItemValDouble(d, kCutL, work.GetDbl(1) * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kCutR, work.GetDbl(2) * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kFillL, work.GetDbl(3) * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kFillR, work.GetDbl(4) * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kExtCut, work.GetDbl(18));
    DGSetItemValDouble(d, kExtFill, work.GetDbl(19));
    DGSetItemValLong(d, kRailMat, work.GetShrt(6));
    DGSetItemValLong(d, kTieMat, work.GetShrt(7));
    DGSetItemValLong(d, kSurface, work.GetShrt(8));
    DGSetItemValLong(d, kFillMat, work.GetShrt(9));
    DGSetItemValLong(d, kCutMat, work.GetShrt(10));
    DGSetItemValLong(d, kShow, work.GetShrt(12));
    // One pen has two controls, a number field and a pen control; both start from field 13 and are
    // kept equal by MsgChange and MsgTrack.
    DGSetItemValLong(d, kPenEdit, work.GetShrt(13));
    DGSetItemValLong(d, kPen, work.GetShrt(13));
    DGSetItemValLong(d, kLayer, work.GetAttributeIndex(0));
    DGSetItemText(d, kId, VF_ToUniString(work.GetStr(5)));
    DGSetItemValLong(d, kFirstTrack, work.GetShrt(20));
    DGSetItemValLong(d, kSecondTrack, work.GetShrt(21));
    DGSetItemValLong(d, kCrossing, work.GetShrt(24));
    // Any placement other than 1 or 2 selects the right edge, so exactly one button is on, which
    // GetItems relies on.
    const short radio = placement == 1 ? kLeftEdge : placement == 2 ? kAxis : kRightEdge;
    for (short r : {kLeftEdge, kAxis, kRightEdge})
        DGSetItemValLong(d, r, r == radio ? 1 : 0);
    // The first track's control is locked in every mode; its value is shown and read back
    // unchanged.
    DGDisableItem(d, kFirstTrack);
    // Locked buttons keep their values, so GetItems still reads the placement from them.
    if (!placementEnabled)
        for (short r : {kLeftEdge, kAxis, kRightEdge})
            DGDisableItem(d, r);
    Enable(d, kPenEdit, work.GetShrt(12) != 0);
    Enable(d, kPen, work.GetShrt(12) != 0);
    if (editing) {
        // These match the fields that an edit of placed railways does not copy. Leaving one open
        // would accept input that never reaches the parts.
        for (short item : {kWidthItem, kGauge, kTie, kRailMat, kTieMat, kSecondTrack, kCrossing})
            DGDisableItem(d, item);
    } else {
        // Width and gauge open only for a railway drawn from a line; the tie spacing stays open
        // whenever the dialog is not editing.
        Enable(d, kWidthItem, widthEnabled);
        Enable(d, kGauge, widthEnabled);
    }
}

void CRailwayDlg::GetItems()
{
    const short d = base.dialId;
    auto shrt = [d](short item) { return static_cast<std::int16_t>(DGGetItemValLong(d, item)); };
    // The width is stored only where the user could change it. For a hatch or an edit the global
    // width, which the road shares, stays as it was.
    if (widthEnabled && !editing)
        gMain.SetDbl(EntGlobal, kGlobalWidth, DGGetItemValDouble(d, kWidthItem));
    const bool show = DGGetItemValLong(d, kShow) == 1;
    work.SetShrt(11, shrt(kResol));
    // Degrees return to radians here; leaving out the factor would store 45 as 45 radians.
    work.SetDbl(1, DGGetItemValDouble(d, kCutL) * DlgFrame::kDegToRad);
    work.SetDbl(2, DGGetItemValDouble(d, kCutR) * DlgFrame::kDegToRad);
    work.SetDbl(3, DGGetItemValDouble(d, kFillL) * DlgFrame::kDegToRad);
    work.SetDbl(4, DGGetItemValDouble(d, kFillR) * DlgFrame::kDegToRad);
    work.SetDbl(18, DGGetItemValDouble(d, kExtCut));
    work.SetDbl(19, DGGetItemValDouble(d, kExtFill));
    work.SetShrt(6, shrt(kRailMat));
    work.SetShrt(7, shrt(kTieMat));
    work.SetShrt(8, shrt(kSurface));
    work.SetShrt(9, shrt(kFillMat));
    work.SetShrt(10, shrt(kCutMat));
    work.SetShrt(12, show ? 1 : 0);
    work.SetAttributeIndex(0, static_cast<std::int32_t>(DGGetItemValLong(d, kLayer)));
    work.SetStr(5, VF_Dialog::GetText(d, kId));
    work.SetShrt(20, shrt(kFirstTrack));
    work.SetShrt(21, shrt(kSecondTrack));
    work.SetDbl(22, DGGetItemValDouble(d, kGauge));
    work.SetDbl(23, DGGetItemValDouble(d, kTie));
    work.SetShrt(24, shrt(kCrossing));
    // With the plan display off the pen controls are locked, so work keeps the pen it was opened
    // with, and the matching check at the end is skipped as well.
    if (show)
        work.SetShrt(13, shrt(kPenEdit));
    // Falls through to 3 for the right edge, so an unknown placement from the global record comes
    // back as 3.
    gMain.SetShrt(EntGlobal, kGlobalPlacement,
                  DGGetItemValLong(d, kLeftEdge) == 1 ? 1 : DGGetItemValLong(d, kAxis) == 1 ? 2 : 3);
    // The comparisons must follow the assignments to work above. Each flag has the number of its
    // field: changing the fill material from 5 to 7 marks flag 9, and an edit then copies field 9
    // to the selected railways while their other fields stay.
    SetIntIfChg(changes, 11, data->resolution, work.resolution);
    SetDblIfChg(changes, 1, data->leftCutAngle, work.leftCutAngle, false);
    SetDblIfChg(changes, 2, data->rightCutAngle, work.rightCutAngle, false);
    SetDblIfChg(changes, 3, data->leftFillAngle, work.leftFillAngle, false);
    SetDblIfChg(changes, 4, data->rightFillAngle, work.rightFillAngle, false);
    SetDblIfChg(changes, 18, data->cutExtension, work.cutExtension, false);
    SetDblIfChg(changes, 19, data->fillExtension, work.fillExtension, false);
    SetIntIfChg(changes, 6, data->railMat, work.railMat);
    SetIntIfChg(changes, 7, data->tieMat, work.tieMat);
    SetIntIfChg(changes, 8, data->surfaceMat, work.surfaceMat);
    SetIntIfChg(changes, 9, data->fillMat, work.fillMat);
    SetIntIfChg(changes, 10, data->cutMat, work.cutMat);
    SetIntIfChg(changes, 12, data->show2D, work.show2D);
    SetIntIfChg(changes, 0, data->layer, work.layer);
    ::SetStrIfChg(changes, 5, data->id, work.id);
    SetIntIfChg(changes, 20, data->trackCountSet, work.trackCountSet);
    SetIntIfChg(changes, 21, data->doubleTrack, work.doubleTrack);
    SetDblIfChg(changes, 22, data->gauge, work.gauge, false);
    SetDblIfChg(changes, 23, data->tieSpacing, work.tieSpacing, false);
    SetIntIfChg(changes, 24, data->levelCrossing, work.levelCrossing);
    if (show)
        SetIntIfChg(changes, 13, data->pen2D, work.pen2D);
}

short CRailwayDlg::MsgClick(short item) { return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {}); }

void CRailwayDlg::MsgChange(short item)
{
    const short d = base.dialId;
    // While the link is on, the surface, cut and fill materials stay equal: whichever one the user
    // changes is copied to the other two.
    const bool linked = DGGetItemValLong(d, kLink) == 1;
    switch (item) {
    case kSurface:
    // Switching the link on counts as a change of the surface, which therefore wins: with surface
    // 12, cut 7 and fill 9, all three become 12. Switching it off copies nothing, and the
    // materials keep their values.
    case kLink:
        if (linked) {
            DlgFrame::CopyValue(d, kSurface, kCutMat);
            DlgFrame::CopyValue(d, kSurface, kFillMat);
        }
        break;
    case kCutMat:
        if (linked) {
            DlgFrame::CopyValue(d, kCutMat, kSurface);
            DlgFrame::CopyValue(d, kCutMat, kFillMat);
        }
        break;
    case kFillMat:
        if (linked) {
            DlgFrame::CopyValue(d, kFillMat, kSurface);
            DlgFrame::CopyValue(d, kFillMat, kCutMat);
        }
        break;
    case kShow:
        // Follows the display switch at once, by the same rule SetItems applies on opening.
        Enable(d, kPenEdit, DGGetItemValLong(d, kShow) == 1);
        Enable(d, kPen, DGGetItemValLong(d, kShow) == 1);
        break;
    // The other direction is in MsgTrack.
    case kPenEdit: DlgFrame::CopyValue(d, kPenEdit, kPen); break;
    default: break;
    }
}

void CRailwayDlg::MsgTrack(short item)
{
    // GetItems reads the pen from kPenEdit alone, so a pen picked in kPen would be lost without
    // this copy.
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short CRailwayDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    // userData carries the dialog object that ShowDialog passed to RunModal, which is how a plain
    // function reaches the right instance.
    return DlgCallBack<CRailwayDlg>(message, dialId, item, userData, msgData);
}
