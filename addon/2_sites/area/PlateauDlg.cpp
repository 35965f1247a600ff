/*
 * Runs the modal dialog that edits one DiggingData record. ShowDialog copies the record into work,
 * SetItems fills the controls from that copy, and the change and track handlers keep dependent
 * controls in step while the user works. GetItems then reads the controls back and compares them
 * with the caller's record, so that only differences are written and flagged. Angles are radians
 * in the record and degrees on screen, and are converted on the way in and out.
 */
#include "addon/2_sites/area/PlateauDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32553;
constexpr short kFlatPicture = 32642;
constexpr short kSlopedPicture = 32575;

enum : short {
    kLevel = 9, kSloped = 10, kPicture = 11, kSlope = 12, kResol = 15, kCutAngle = 19, kFillAngle = 21,
    kCutExt = 25, kFillExt = 27, kTopMat = 31, kCutMat = 32, kFillMat = 33, kLinkMats = 34, kShow2D = 36,
    kPenEdit = 38, kPen = 39, kLayer = 42, kIdLabel = 43, kId = 44, kExtra = 45,
};

void Label(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

void Picture(short d, short id) { DGSetItemPicture(d, kPicture, ACAPI_GetOwnResModule(), id); }

// A plateau's slopes rise above the level and stand at most upright and
// reach out no distance or more; an arc has a segment.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Count(kResol, 16, 1),
    DlgFrame::Within(kCutAngle, 22, 0, 90),
    DlgFrame::Within(kFillAngle, 22, 0, 90),
    DlgFrame::Named(DlgFrame::AtLeast(kCutExt, 0, 0), 255),
    DlgFrame::Named(DlgFrame::AtLeast(kFillExt, 0, 0), 256)};

}  // namespace

// A null record returns false before any dialog opens. The flags are cleared on each run so that
// none from an earlier showing survives, and work is a copy, so reading the controls into it
// leaves the caller's record alone.
bool CPlateauDlg::ShowDialog(DiggingData* record, bool locked, bool sloped)
{
    data = record;
    if (data == nullptr)
        return false;
    changes.Clear();
    slopedLocked = locked;
    allSloped = sloped;
    work = *data;
    return DlgFrame::RunModal(kDialog, CPlateauDlg_CallBack, this);
}

void CPlateauDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 10);
    Label(d, 6, 32540, 61);
    Label(d, kSloped, 32540, 62);
    Label(d, 16, 32540, 63);
    Label(d, 22, 32540, 64);
    Label(d, 28, 32540, 66);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    for (short item : {kTopMat, kFillMat, kCutMat})
        DlgFrame::MakeAttributeControl(d, item, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DGSetItemValDouble(d, kLevel, work.level);
    // The fields hold degrees: a stored angle of 0.7854 shows as about 45. The limits of 0 to 90
    // in kRanges are meant in this unit too.
    DGSetItemValDouble(d, kCutAngle, work.cutAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kFillAngle, work.fillAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kSlope, work.slope * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kCutExt, work.cutExtension);
    DGSetItemValDouble(d, kFillExt, work.fillExtension);
    DGSetItemValLong(d, kResol, work.resolution);
    DGSetItemValLong(d, kTopMat, work.levelMat);
    DGSetItemValLong(d, kFillMat, work.fillMat);
    DGSetItemValLong(d, kCutMat, work.cutMat);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemValLong(d, kSloped, work.sloped != 0 ? 1 : 0);
    DGSetItemValLong(d, kShow2D, work.show2D != 0 ? 1 : 0);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DGSetItemValLong(d, kPenEdit, work.pen2D);
    DGSetItemValLong(d, kPen, work.pen2D);
    if (work.show2D == 0) {
        DGDisableItem(d, kPenEdit);
        DGDisableItem(d, kPen);
    }
    // With the choice locked, the slope field stays usable only when every edited plateau is
    // sloped. Without the lock, the record's own sloped value decides. The sloped cases set no
    // picture here, so the one the dialog already has stays.
    if (slopedLocked) {
        DGDisableItem(d, kSloped);
        if (!allSloped) {
            Picture(d, kFlatPicture);
            DGDisableItem(d, kSlope);
        }
    } else if (work.sloped != 0) {
        DGEnableItem(d, kSlope);
    } else {
        Picture(d, kFlatPicture);
        DGDisableItem(d, kSlope);
    }
}

// Leaves out slope and pen2D, because GetItems takes those two only while the sloped and the 2D
// boxes are ticked; until then work keeps the values it was given.
void CPlateauDlg::Read()
{
    const short d = base.dialId;
    work.level = DGGetItemValDouble(d, kLevel);
    work.sloped = static_cast<std::int16_t>(DGGetItemValLong(d, kSloped) == 1 ? 1 : 0);
    work.cutAngle = DGGetItemValDouble(d, kCutAngle) * DlgFrame::kDegToRad;
    work.fillAngle = DGGetItemValDouble(d, kFillAngle) * DlgFrame::kDegToRad;
    work.cutExtension = DGGetItemValDouble(d, kCutExt);
    work.fillExtension = DGGetItemValDouble(d, kFillExt);
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResol));
    work.levelMat = static_cast<std::int16_t>(DGGetItemValLong(d, kTopMat));
    work.fillMat = static_cast<std::int16_t>(DGGetItemValLong(d, kFillMat));
    work.cutMat = static_cast<std::int16_t>(DGGetItemValLong(d, kCutMat));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.show2D = static_cast<std::int16_t>(DGGetItemValLong(d, kShow2D) == 1 ? 1 : 0);
    work.id = VF_Dialog::GetText(d, kId);
}

void CPlateauDlg::GetItems()
{
    const short d = base.dialId;
    Read();
    const bool sloped = DGGetItemValLong(d, kSloped) == 1;
    const bool show = DGGetItemValLong(d, kShow2D) == 1;
    // Each number is a position in the 19 change flags, so a field must keep its number for
    // whoever reads the flags afterwards. The old value comes from data, the new one from work:
    // raising the level from 1.0 to 1.5 sets flag 1.
    SetDblIfChg(changes, 1, data->level, work.level, false);
    SetIntIfChg(changes, 0, data->sloped, work.sloped);
    SetDblIfChg(changes, 3, data->cutAngle, work.cutAngle, false);
    SetDblIfChg(changes, 4, data->fillAngle, work.fillAngle, false);
    SetDblIfChg(changes, 17, data->cutExtension, work.cutExtension, false);
    SetDblIfChg(changes, 18, data->fillExtension, work.fillExtension, false);
    SetIntIfChg(changes, 10, data->resolution, work.resolution);
    SetIntIfChg(changes, 6, data->levelMat, work.levelMat);
    SetIntIfChg(changes, 7, data->fillMat, work.fillMat);
    SetIntIfChg(changes, 8, data->cutMat, work.cutMat);
    SetIntIfChg(changes, 2, data->layer, work.layer);
    SetIntIfChg(changes, 11, data->show2D, work.show2D);
    ::SetStrIfChg(changes, 5, data->id, work.id);
    // The slope is handed over in degrees, straight from its field and with true as the last
    // argument, while the other angles were converted by Read and pass false. For a level plateau
    // the record keeps its old slope and flag 9 stays clear; pen2D and flag 12 behave alike when
    // the 2D box is off.
    if (sloped)
        SetDblIfChg(changes, 9, data->slope, DGGetItemValDouble(d, kSlope), true);
    if (show)
        SetIntIfChg(changes, 12, data->pen2D, static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit)));
}

short CPlateauDlg::MsgClick(short item)
{
    // The lambda brings work up to date with the controls, here with slope and pen2D whatever the
    // boxes say; the caller's record is not touched.
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] {
        Read();
        work.slope = DGGetItemValDouble(base.dialId, kSlope) * DlgFrame::kDegToRad;
        work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(base.dialId, kPenEdit));
    });
}

void CPlateauDlg::MsgChange(short item)
{
    const short d = base.dialId;
    // Copies one material to the other two while the link box is ticked: a new cut material goes
    // to the top and the fill. Ticking the box itself spreads the top material, and unticking it
    // copies nothing.
    auto linkFrom = [d](short from) {
        if (DGGetItemValLong(d, kLinkMats) != 1)
            return;
        for (short to : {kTopMat, kCutMat, kFillMat})
            if (to != from)
                DlgFrame::CopyValue(d, from, to);
    };
    switch (item) {
    case kSloped:
        if (DGGetItemValLong(d, kSloped) == 1) {
            Picture(d, kSlopedPicture);
            DGEnableItem(d, kSlope);
        } else {
            Picture(d, kFlatPicture);
            DGDisableItem(d, kSlope);
        }
        break;
    case kTopMat:
    case kLinkMats: linkFrom(kTopMat); break;
    case kCutMat: linkFrom(kCutMat); break;
    case kFillMat: linkFrom(kFillMat); break;
    case kShow2D:
        if (DGGetItemValLong(d, kShow2D) == 1) {
            DGEnableItem(d, kPenEdit);
            DGEnableItem(d, kPen);
        } else {
            DGDisableItem(d, kPenEdit);
            DGDisableItem(d, kPen);
        }
        break;
    case kPenEdit: DlgFrame::CopyValue(d, kPenEdit, kPen); break;
    default: break;
    }
}

void CPlateauDlg::MsgTrack(short item)
{
    // The pen is stored from kPenEdit, so one picked in kPen must be copied there or the pick
    // would be lost.
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short CPlateauDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CPlateauDlg>(message, dialId, item, userData, msgData);
}
