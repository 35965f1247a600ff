// The settings dialog of buildings. The height is shown above the lowest
// terrain point under the outline, and the top is kept at least 1 mm above
// the highest one.
#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/2_sites/area/AreaDlg.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32561;
constexpr short kHeightItem = 9, kResol = 11, kMaterial = 13, kRoofShown = 17, kRoofAngle = 19, kRoofMat = 21,
                kPen2D = 25, kPen2DCtl = 26, kPen3D = 28, kPen3DCtl = 29, kFill = 31, kLayer = 34, kIdLabel = 35,
                kId = 36, kExtra = 37;
constexpr AreaDlg::PenItems kPens{kPen3D, kPen3DCtl, kPen2D, kPen2DCtl, kFill};
// Must equal the constant of the same name in BuildingCls.cpp, or the dialog would accept a
// smallest height that differs from the one Update enforces.
constexpr double kAbove = 0.001;

// An arc has a segment.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Count(kResol, 10, 1)};

}  // namespace

// Resets all state from an earlier run before opening the dialog. Missing height pointers count as
// 0, and a null record returns false like a dialog that was not confirmed.
bool CBuildDlg::ShowDialog(void* record, double* lowestLevel, double* riseLevel, bool defaultsMode, bool editMode,
                           bool severalMode, bool noMeasure)
{
    data = static_cast<BuildingData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    defaults = defaultsMode;
    editing = editMode;
    several = severalMode;
    noHeights = noMeasure;
    lowest = lowestLevel != nullptr ? *lowestLevel : 0.0;
    rise = riseLevel != nullptr ? *riseLevel : 0.0;
    shown = 0.0;
    heightTyped = false;
    // The controls edit this copy, while *data keeps the old values that GetItems compares
    // against.
    work = *data;
    return DlgFrame::RunModal(kDialog, CBuildDlg_CallBack, this);
}

// Enables the roof angle and material only while the roof is shown, matching ReadControls, which
// skips both otherwise.
void CBuildDlg::Roof(bool on)
{
    const short d = base.dialId;
    for (short item : {kRoofAngle, kRoofMat}) {
        if (on)
            DGEnableItem(d, item);
        else
            DGDisableItem(d, item);
    }
}

void CBuildDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 14);
    DlgFrame::SetText(d, 6, 32580, 22);
    DlgFrame::SetText(d, 14, 32580, 23);
    DlgFrame::SetText(d, 22, 32540, 66);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kFill, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kPen2DCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen3DCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kMaterial, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kRoofMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    AreaDlg::Put(d, kLayer, work.layer);
    AreaDlg::Put(d, kMaterial, work.material);
    AreaDlg::Put(d, kRoofMat, work.roofMat);
    AreaDlg::Put(d, kFill, work.fill);
    AreaDlg::Put(d, kResol, work.resolution);
    // The record holds radians and the control shows degrees; ReadControls converts back.
    DGSetItemValDouble(d, kRoofAngle, work.roofAngle * DlgFrame::kRadToDeg);
    for (short item : {kPen2D, kPen2DCtl})
        AreaDlg::Put(d, item, work.pen2D);
    for (short item : {kPen3D, kPen3DCtl})
        AreaDlg::Put(d, item, work.pen3D);
    AreaDlg::FillColour(d, kFill, 0, work.fillPen);
    AreaDlg::FillColour(d, kFill, 1, work.fillBkgPen);
    AreaDlg::FillColour(d, kFill, 2, work.pen2D);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    AreaDlg::Put(d, kRoofShown, work.showRoof != 0 ? 1 : 0);
    if (work.showRoof == 0)
        Roof(false);
    if (defaults) {
        // The defaults keep their stored height, which no terrain measures here.
        DGSetItemValDouble(d, kHeightItem, shown);
        DGDisableItem(d, kHeightItem);
    } else if (!editing) {
        // A new building starts at the smallest height allowed: a rise of 3 shows 3.001.
        shown = lowest + rise + kAbove - lowest;
        DGSetItemValDouble(d, kHeightItem, shown);
    } else if (HeightHidden()) {
        DGDisableItem(d, kHeightItem);
    } else {
        // The record holds an absolute top, but the field shows it above the lowest point. With
        // lowest 100 and rise 4, a top of 112 shows 12, while a top of 103 is lifted to 104.001
        // and shows 4.001. That lift is only displayed; GetItems does not store it unless the user
        // types a height.
        double top = work.height;
        if (!(top > lowest + rise + kAbove))
            top = lowest + rise + kAbove;
        shown = top - lowest;
        DGSetItemValDouble(d, kHeightItem, shown);
    }
}

// Copies the controls into work without touching the height, which GetItems handles under its own
// conditions. It also runs from MsgClick, so it must not write to *data.
void CBuildDlg::ReadControls()
{
    const short d = base.dialId;
    work.pen3D = AreaDlg::Shrt(d, kPen3D);
    work.material = AreaDlg::Shrt(d, kMaterial);
    work.fill = AreaDlg::Shrt(d, kFill);
    work.pen2D = AreaDlg::Shrt(d, kPen2D);
    work.layer = AreaDlg::Long(d, kLayer);
    work.resolution = AreaDlg::Shrt(d, kResol);
    work.showRoof = AreaDlg::Shrt(d, kRoofShown) != 0 ? 1 : 0;
    // With the roof hidden, the angle and material keep their earlier values instead of taking
    // those of the disabled controls.
    if (work.showRoof != 0) {
        work.roofAngle = DGGetItemValDouble(d, kRoofAngle) * DlgFrame::kDegToRad;
        work.roofMat = AreaDlg::Shrt(d, kRoofMat);
    }
    work.id = VF_Dialog::GetText(d, kId);
}

// Moves the confirmed values into *data and records which fields changed. The flag numbers are the
// field ids that FillParams and BuildingLP::Data use, so the three must stay in step.
void CBuildDlg::GetItems()
{
    ReadControls();
    // The heights change only where the user gave one: a new building takes
    // the height shown; an edit keeps each building's own unless typed; the
    // defaults keep the stored default.
    const bool writeHeights = !defaults && !HeightHidden() && (!editing || heightTyped);
    if (writeHeights) {
        shown = DGGetItemValDouble(base.dialId, kHeightItem);
        // The absolute top and the relative height are derived together so that they agree: 12
        // shown above a lowest point of 100 gives 112 and 12.
        work.height = shown + lowest;
        work.buildingHeight = work.height - lowest;
    }
    SetIntIfChg(changes, 0, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 1, data->material, work.material);
    SetIntIfChg(changes, 5, data->fill, work.fill);
    SetIntIfChg(changes, 8, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 9, data->layer, work.layer);
    SetIntIfChg(changes, 12, data->resolution, work.resolution);
    SetIntIfChg(changes, 2, data->showRoof, work.showRoof);
    // Mirrors ReadControls: a hidden roof raises no change flags for its angle and material, so
    // edited buildings keep their own.
    if (work.showRoof != 0) {
        SetDblIfChg(changes, 3, data->roofAngle, work.roofAngle, false);
        SetIntIfChg(changes, 4, data->roofMat, work.roofMat);
    }
    // Without this condition an edit of, say, only the material could also flag the height and
    // overwrite it in each selected building.
    if (writeHeights) {
        SetDblIfChg(changes, 11, data->height, work.height, false);
        SetDblIfChg(changes, 13, data->buildingHeight, work.buildingHeight, false);
    }
    ::SetStrIfChg(changes, 10, data->id, work.id);
}

// Passes ReadControls along so that the shared click handling can bring work up to date when it
// needs the current entries.
short CBuildDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { ReadControls(); });
}

void CBuildDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kHeightItem:
        // Set even if the entry is corrected below, so the corrected height is the one an edit
        // stores.
        heightTyped = true;
        shown = DGGetItemValDouble(d, kHeightItem);
        // Keeps the top above the highest terrain point: with a rise of 4, an entry of 2 becomes
        // 4.001. An entry equal to the limit takes this path too, with no change in value.
        if (rise + kAbove >= shown) {
            shown = rise + kAbove;
            DGSetItemValDouble(d, kHeightItem, shown);
        }
        DGSetFocus(d, -1);
        break;
    case kRoofShown: Roof(DGGetItemValLong(d, kRoofShown) != 0); break;
    default: AreaDlg::PenChanged(d, item, kPens); break;
    }
}

void CBuildDlg::MsgTrack(short item) { AreaDlg::PenTracked(base.dialId, item, kPens); }

// The userData value is the dialog object that ShowDialog handed to RunModal, which is how
// messages reach the right instance.
short CBuildDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CBuildDlg>(message, dialId, item, userData, msgData);
}
