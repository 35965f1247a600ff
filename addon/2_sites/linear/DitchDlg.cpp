/*
 * Runs the ditch settings dialog on a working copy of the caller's record and marks the fields the
 * user changed. SetItems loads the copy into the items and then applies the rules that open or
 * lock them; the change handler applies the matching rule again when a radio button is switched.
 * GetItems carries the items back to the record. Whether a road is followed and whether existing
 * parts are edited decide which choices are open. Angles are shown in degrees and held in radians.
 */
#include "addon/2_sites/linear/DitchDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kBeside = 6, kOnLine = 7, kDistance = 11, kSimple = 14, kProfileRadio = 22;
constexpr short kTop = 17, kBottom = 18, kDepth = 19, kRightAngle = 20, kLeftAngle = 21;
constexpr short kProfile = 23, kCutRadio = 26, kPlanRadio = 27, kCaptionCut = 28, kCaptionPlan = 29;
constexpr short kWall = 31, kSurface = 35, kCutMat = 36, kEdgePenEdit = 38, kEdgePen = 39;
constexpr short kPen3DEdit = 41, kPen3D = 42, kResol = 45, kLayer = 48, kId = 50;

void Enable(short d, short item, bool on) { on ? DGEnableItem(d, item) : DGDisableItem(d, item); }
bool Checked(short d, short item) { return DGGetItemValLong(d, item) == 1; }
// Both buttons of a pair are set explicitly, so that exactly one of them is on.
void Radio(short d, short on, short off)
{
    DGSetItemValLong(d, on, 1);
    DGSetItemValLong(d, off, 0);
}

// A ditch has a top and a depth, a bottom of no width or more, banks that
// lean at most upright and a wall of no thickness or more.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Above(kTop, 13),
    DlgFrame::AtLeast(kBottom, 15, 0),
    DlgFrame::Above(kDepth, 25),
    DlgFrame::Within(kRightAngle, 33, 0, 90),
    DlgFrame::Within(kLeftAngle, 34, 0, 90),
    DlgFrame::AtLeast(kWall, 24, 0),
    DlgFrame::Count(kResol, 44, 1)};

}  // namespace

// A null record gives false, the same answer callers get for a dialog that was not accepted. The
// mode flags, the cleared changes and the working copy must be in place before the dialog runs,
// since SetItems and the rules read them.
bool CDitchDlg::ShowDialog(DitchData* record, bool f, bool e)
{
    data = record;
    if (data == nullptr)
        return false;
    following = f;
    editing = e;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kResource, CDitchDlg_CallBack, this);
}

// The choice between beside and on the line is open only while a road is followed. The distance
// also needs the beside button on, and stays locked during editing.
void CDitchDlg::PlacementRule()
{
    const short d = base.dialId;
    Enable(d, kBeside, following);
    Enable(d, kOnLine, following);
    const bool beside = Checked(d, kBeside) && !editing;
    Enable(d, kDistance, beside);
}

// A wall thickness applies only to a simple section whose result has a body, which is what
// kPlanRadio stands for.
void CDitchDlg::ThicknessRule()
{
    const short d = base.dialId;
    Enable(d, kWall, Checked(d, kPlanRadio) && Checked(d, kSimple));
}

// Opens the fields of the chosen section and locks those of the other. During editing the kind of
// section, the profile and the top width are fixed. The edge pen, cut material, resolution and
// layer serve both kinds and are not touched.
void CDitchDlg::SectionRule()
{
    const short d = base.dialId;
    const bool simple = Checked(d, kSimple);
    for (short item : {kTop, kBottom, kDepth, kRightAngle, kLeftAngle, kSurface, kPen3DEdit, kPen3D})
        Enable(d, item, simple);
    Enable(d, kProfile, !simple && !editing);
    if (simple && editing)
        DGDisableItem(d, kTop);
    // The wall field depends on the section button too, so it is decided again whenever the
    // section changes.
    ThicknessRule();
    Enable(d, kSimple, !editing);
    Enable(d, kProfileRadio, !editing);
}

void CDitchDlg::EditModeRule()
{
    const short d = base.dialId;
    // This test goes by the running command in gDlgCmd, not by the editing member. With 3 the form
    // of the result cannot be switched, and the caption of the form in use stays enabled to show
    // which one the part has.
    if (gDlgCmd == 3) {
        DGDisableItem(d, kCutRadio);
        DGDisableItem(d, kPlanRadio);
        DGDisableItem(d, kWall);
        Enable(d, kCaptionCut, work.fullResult == 0);
        Enable(d, kCaptionPlan, work.fullResult != 0);
        DGDisableItem(d, kTop);
        return;
    }
    for (short item : {kCutRadio, kPlanRadio, kCaptionCut, kCaptionPlan})
        DGEnableItem(d, item);
    ThicknessRule();
}

void CDitchDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetCommonTexts(d, 34);
    DlgFrame::SetHeader(d);
    DlgFrame::SetText(d, kBeside, 32580, 51);
    DlgFrame::SetText(d, kOnLine, 32580, 52);
    DlgFrame::SetText(d, 8, 32580, 41);
    DlgFrame::SetText(d, 12, 32580, 50);
    DlgFrame::SetText(d, kSimple, 32580, 48);
    DlgFrame::SetText(d, kProfileRadio, 32580, 49);
    DlgFrame::SetText(d, 24, 32580, 56);
    DlgFrame::SetText(d, kCaptionCut, 32580, 55);
    DlgFrame::SetText(d, kCaptionPlan, 32580, 54);
    DlgFrame::SetText(d, 32, 32540, 66);
    // Lying beside the line needs a road to lie away from, so the on-line button is chosen when
    // none is followed.
    if (following && work.beside == 1)
        Radio(d, kBeside, kOnLine);
    else
        Radio(d, kOnLine, kBeside);
    if (work.simpleSection == 1)
        Radio(d, kSimple, kProfileRadio);
    else
        Radio(d, kProfileRadio, kSimple);
    // A fullResult of 1 belongs to kPlanRadio and anything else to kCutRadio. CreateObj limits the
    // result to the floor plan when the value is 0, so kCutRadio is the choice without a body,
    // whatever the names suggest. GetItems maps the buttons back the same way.
    if (work.fullResult == 1)
        Radio(d, kPlanRadio, kCutRadio);
    else
        Radio(d, kCutRadio, kPlanRadio);
    // The items are turned into attribute controls before the values below are set in them.
    DlgFrame::MakeAttributeControl(d, kProfile, APIUserControlType_Profile);
    DlgFrame::MakeAttributeControl(d, kEdgePen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kSurface, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kCutMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValLong(d, kEdgePenEdit, work.edgePen);
    DGSetItemValLong(d, kEdgePen, work.edgePen);
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
    DGSetItemValDouble(d, kDistance, work.distance);
    DGSetItemValDouble(d, kTop, work.topWidth);
    DGSetItemValDouble(d, kBottom, work.bottomWidth);
    DGSetItemValDouble(d, kDepth, work.depth);
    DGSetItemValDouble(d, kWall, work.wallThickness);
    DGSetItemValDouble(d, kRightAngle, work.rightAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kLeftAngle, work.leftAngle * DlgFrame::kRadToDeg);
    DGSetItemValLong(d, kProfile, work.profileIndex);
    DGSetItemValLong(d, kSurface, work.surfaceMat);
    DGSetItemValLong(d, kCutMat, work.cutMat);
    DGSetItemValLong(d, kResol, work.resolution);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    PlacementRule();
    SectionRule();
    ThicknessRule();
    // This rule comes last because the section and thickness rules may open the wall field, which
    // must end up locked when gDlgCmd is 3.
    EditModeRule();
}

void CDitchDlg::GetItems()
{
    const short d = base.dialId;
    // Attribute indices and the resolution are 16-bit in the record while the dialog returns long
    // values; the layer is read separately as 32-bit.
    auto shrt = [d](short item) { return static_cast<std::int16_t>(DGGetItemValLong(d, item)); };
    // The placement radios say what the user chose: beside the line or on it.
    work.beside = Checked(d, kBeside) ? 1 : 0;
    work.distance = DGGetItemValDouble(d, kDistance);
    work.simpleSection = Checked(d, kSimple) ? 1 : 0;
    work.fullResult = Checked(d, kPlanRadio) ? 1 : 0;
    work.topWidth = DGGetItemValDouble(d, kTop);
    work.bottomWidth = DGGetItemValDouble(d, kBottom);
    work.depth = DGGetItemValDouble(d, kDepth);
    work.wallThickness = DGGetItemValDouble(d, kWall);
    work.profileIndex = shrt(kProfile);
    // Pens are taken from the typed fields, which MsgTrack keeps in step with the pen controls.
    work.edgePen = shrt(kEdgePenEdit);
    work.pen3D = shrt(kPen3DEdit);
    work.surfaceMat = shrt(kSurface);
    work.cutMat = shrt(kCutMat);
    work.resolution = shrt(kResol);
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
    // The comparisons run against the caller's record, which still holds the values from before
    // the dialog, so a field changed and then set back is not marked.
    SetIntIfChg(changes, 0, data->beside, work.beside);
    SetDblIfChg(changes, 1, data->distance, work.distance, false);
    SetIntIfChg(changes, 2, data->simpleSection, work.simpleSection);
    SetDblIfChg(changes, 3, data->topWidth, work.topWidth, false);
    SetDblIfChg(changes, 4, data->bottomWidth, work.bottomWidth, false);
    SetDblIfChg(changes, 5, data->depth, work.depth, false);
    SetDblIfChg(changes, 6, data->rightAngle, DGGetItemValDouble(d, kRightAngle), true);
    SetDblIfChg(changes, 7, data->leftAngle, DGGetItemValDouble(d, kLeftAngle), true);
    SetIntIfChg(changes, 8, data->fullResult, work.fullResult);
    SetDblIfChg(changes, 9, data->wallThickness, work.wallThickness, false);
    SetIntIfChg(changes, 10, data->profileIndex, work.profileIndex);
    SetIntIfChg(changes, 14, data->edgePen, work.edgePen);
    SetIntIfChg(changes, 15, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 16, data->surfaceMat, work.surfaceMat);
    SetIntIfChg(changes, 17, data->cutMat, work.cutMat);
    // A new resolution, like an edited bottom width, ends the one a followed
    // road gave; the marker has no change flag of its own.
    if (work.resolution != data->resolution)
        work.resolutionFromRoad = 0;
    SetIntIfChg(changes, 18, data->resolution, work.resolution);
    data->resolutionFromRoad = work.resolutionFromRoad;
    SetIntIfChg(changes, 19, data->layer, work.layer);
    ::SetStrIfChg(changes, 20, data->id, work.id);
}

short CDitchDlg::MsgClick(short item) { return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {}); }

// Typed pen numbers are copied to their pen controls here, and MsgTrack copies the other way.
// Switching a radio button only reapplies the rule that depends on it.
void CDitchDlg::MsgChange(short item)
{
    switch (item) {
    case kBeside:
    case kOnLine: PlacementRule(); break;
    case kSimple:
    case kProfileRadio: SectionRule(); break;
    case kCutRadio:
    case kPlanRadio: ThicknessRule(); break;
    case kEdgePenEdit: DlgFrame::CopyValue(base.dialId, kEdgePenEdit, kEdgePen); break;
    case kPen3DEdit: DlgFrame::CopyValue(base.dialId, kPen3DEdit, kPen3D); break;
    // The marker is cleared in the working copy only; the record receives it in GetItems.
    case kBottom: work.resolutionFromRoad = 0; break;
    default: break;
    }
}

// Without this copy a pen picked in a control would be lost, because GetItems never reads the
// controls.
void CDitchDlg::MsgTrack(short item)
{
    if (item == kEdgePen)
        DlgFrame::CopyValue(base.dialId, kEdgePen, kEdgePenEdit);
    else if (item == kPen3D)
        DlgFrame::CopyValue(base.dialId, kPen3D, kPen3DEdit);
}

short CDitchDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CDitchDlg>(message, dialId, item, userData, msgData);
}
