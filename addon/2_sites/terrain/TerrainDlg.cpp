/*
 * Runs the settings dialog of a terrain together with the depth display of its contours.
 * ShowDialog copies the caller's two records into working copies, SetItems fills the controls from
 * them, and the change and track handlers keep paired and dependent controls in step. On OK the
 * controls are read back into the copies, and GetItems compares these with the caller's records to
 * raise the change flags. The mode decides how depth levels are treated: 0 has none to edit, 1 and
 * 2 propose an even division of the height range, 3 shows the stored ones.
 */
#include "addon/2_sites/terrain/TerrainDlg.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32547;
// These are item numbers of the dialog resource and must agree with its layout.
constexpr short kLineType = 8, kShow2D = 9, kHide2D = 10, kContourPenEdit = 12, kContourPen = 13;
constexpr short kRidgePenEdit = 15, kRidgePen = 16, kTopMat = 21, kSideMat = 22, kShow3D = 23, kHide3D = 24;
constexpr short kHighest = 28, kMiddle2 = 31, kUseMiddle2 = 33, kMiddle1 = 35, kUseMiddle1 = 37, kLowest = 39;
constexpr short kSwatchHighest = 29, kSwatchMiddle2 = 32, kSwatchMiddle1 = 36, kSwatchLowest = 40;
// The order is that of depthColour: 0 highest, 1 upper middle, 2 lower middle, 3 lowest.
// SwatchColour relies on it to turn an item into a colour index.
constexpr short kSwatches[4] = {kSwatchHighest, kSwatchMiddle2, kSwatchMiddle1, kSwatchLowest};
constexpr short kGradienteLabel = 41, kGradiente = 42, kLayer = 45, kIdLabel = 46, kId = 47, kExtra = 48;

void Label(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

void Enable(short d, short item, bool on)
{
    if (on)
        DGEnableItem(d, item);
    else
        DGDisableItem(d, item);
}

}  // namespace

// The untyped pointers must be a TerrainData and a ContourLineData that outlive the dialog, as
// they are kept for the comparison at the end. If either is null, false comes back before any
// member is touched. The range is read only in modes above 0 and the gradiente flag only in mode
// 3; a null pointer there counts as 0.
bool CTerrainDlg::ShowDialog(void* terrain, void* contourRecord, short openerMode, long, double* low, double* high,
                             short* gradienteFlag)
{
    data = static_cast<TerrainData*>(terrain);
    contour = static_cast<ContourLineData*>(contourRecord);
    if (data == nullptr || contour == nullptr)
        return false;
    changes.Clear();
    contourChanges.Clear();
    mode = openerMode;
    work = *data;
    contourWork = *contour;
    // The colours have a copy of their own because the picker changes them while the dialog is
    // open; ReadDepth moves them into contourWork.
    for (int i = 0; i < 4; ++i)
        colours[i] = contour->depthColour[i];
    lowest = mode > 0 && low != nullptr ? *low : 0;
    highest = mode > 0 && high != nullptr ? *high : 0;
    gradiente = mode == 3 && gradienteFlag != nullptr ? *gradienteFlag : 0;
    return DlgFrame::RunModal(kDialog, CTerrainDlg_CallBack, this);
}

void CTerrainDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 7);
    Label(d, 6, 32540, 34);
    Label(d, kShow2D, 32540, 35);
    Label(d, kHide2D, 32540, 36);
    Label(d, 17, 32580, 4);
    Label(d, kShow3D, 32540, 35);
    Label(d, kHide3D, 32540, 36);
    Label(d, 25, 32580, 5);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineTypeWithoutSymbol);
    DlgFrame::MakeAttributeControl(d, kContourPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kRidgePen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kTopMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kSideMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValLong(d, kLineType, work.lineType);
    // The value 1 means hidden, so it selects the hide button; anything else selects show.
    DGSetItemValLong(d, work.show2D == 1 ? kHide2D : kShow2D, 1);
    DGSetItemValLong(d, work.show2D == 1 ? kShow2D : kHide2D, 0);
    // A pen has two controls, a number field and a picker, which must start out equal; ReadTerrain
    // later reads the number field.
    DGSetItemValLong(d, kContourPenEdit, work.contourPen);
    DGSetItemValLong(d, kContourPen, work.contourPen);
    DGSetItemValLong(d, kRidgePenEdit, work.ridgePen);
    DGSetItemValLong(d, kRidgePen, work.ridgePen);
    DGSetItemValLong(d, kTopMat, work.topMat);
    DGSetItemValLong(d, kSideMat, work.sideMat);
    // Here too 1 means hidden, but shown is written back as 0, where show2D uses 2.
    DGSetItemValLong(d, work.show3D == 1 ? kHide3D : kShow3D, 1);
    DGSetItemValLong(d, work.show3D == 1 ? kShow3D : kHide3D, 0);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DGSetItemValLong(d, kUseMiddle2, contourWork.useMiddle2);
    DGSetItemValLong(d, kUseMiddle1, contourWork.useMiddle1);
    const short levels[4] = {kHighest, kMiddle2, kMiddle1, kLowest};
    if (mode == 1 || mode == 2) {
        // Two levels split the range into equal thirds: from 100 to 130 a third is 10, so the
        // middle levels start at 110 and 120. Stored levels are not shown in these modes.
        const double third = (highest - lowest) / 3;
        DGSetItemValDouble(d, kHighest, highest);
        DGSetItemValDouble(d, kMiddle2, lowest + 2 * third);
        DGSetItemValDouble(d, kMiddle1, lowest + third);
        DGSetItemValDouble(d, kLowest, lowest);
        DGSetItemValLong(d, kGradiente, 0);
    } else if (mode == 0) {
        // Without a height range there is nothing to enter, so the levels and the gradiente choice
        // are locked; the colours and the middle-level switches stay usable.
        for (short item : levels)
            DGDisableItem(d, item);
        DGSetItemValLong(d, kGradiente, 0);
        DGDisableItem(d, kGradienteLabel);
        DGDisableItem(d, kGradiente);
    } else {
        // An existing contour object's own levels are shown instead of an even division.
        DGSetItemValDouble(d, kHighest, contourWork.depthHighest);
        DGSetItemValDouble(d, kMiddle2, contourWork.middle2);
        DGSetItemValDouble(d, kMiddle1, contourWork.middle1);
        DGSetItemValDouble(d, kLowest, contourWork.depthLowest);
        DGSetItemValLong(d, kGradiente, gradiente);
    }
    if (mode != 0)
        for (short item : levels) {
            // The terrain's height range bounds what can be entered for a level.
            DGSetItemMinDouble(d, item, lowest);
            DGSetItemMaxDouble(d, item, highest);
        }
    if (contourWork.useMiddle2 == 0) {
        DGDisableItem(d, kSwatchMiddle2);
        DGDisableItem(d, kMiddle2);
    }
    // The upper middle level depends on the lower one: with the lower off, the upper is unticked
    // and locked too, whatever the record says.
    if (contourWork.useMiddle1 == 0) {
        DGSetItemValLong(d, kUseMiddle2, 0);
        for (short item : {kUseMiddle2, kSwatchMiddle2, kMiddle2, kSwatchMiddle1, kMiddle1})
            DGDisableItem(d, item);
    }
}

// Checks that the levels in use rise strictly from lowest to highest, and shows an alert when they
// do not.
bool CTerrainDlg::DepthCorrectLevels()
{
    if (mode <= 0)
        return true;
    const short d = base.dialId;
    // A flat terrain has no range to divide: its levels are accepted as they are.
    if (!(highest > lowest))
        return true;
    const bool use1 = DGGetItemValLong(d, kUseMiddle1) == 1, use2 = DGGetItemValLong(d, kUseMiddle2) == 1;
    const double hi = DGGetItemValDouble(d, kHighest), m2 = DGGetItemValDouble(d, kMiddle2);
    const double m1 = DGGetItemValDouble(d, kMiddle1), lo = DGGetItemValDouble(d, kLowest);
    // One case each for no middle level, the lower one alone, and both. With 100, 110, 110 and 130
    // from lowest to highest, the set passes while the upper middle level is off, but fails once
    // it is on, because equal levels do not rise.
    if ((!use1 && hi > lo) || (!use2 && m1 > lo && hi > m1) || (m1 > lo && m2 > m1 && hi > m2))
        return true;
    Errors(static_cast<CodeErrs>(48));
    return false;
}

// Fills only the working copy, so the caller's record stays as it was until GetItems compares the
// two.
void CTerrainDlg::ReadTerrain()
{
    const short d = base.dialId;
    work.lineType = static_cast<std::int32_t>(DGGetItemValLong(d, kLineType));
    // The number field stands for both pen controls, since MsgTrack copies a pick into it.
    work.contourPen = static_cast<std::int16_t>(DGGetItemValLong(d, kContourPenEdit));
    work.ridgePen = static_cast<std::int16_t>(DGGetItemValLong(d, kRidgePenEdit));
    work.show2D = DGGetItemValLong(d, kHide2D) == 1 ? 1 : 2;
    // Both surfaces come back as overridden even when their materials were left alone, so a record
    // without the override shows a change in fields 16 and 17.
    work.topMatOverride = 1;
    work.sideMatOverride = 1;
    work.topMat = static_cast<std::int32_t>(DGGetItemValLong(d, kTopMat));
    work.sideMat = static_cast<std::int32_t>(DGGetItemValLong(d, kSideMat));
    work.show3D = DGGetItemValLong(d, kHide3D) == 1 ? 1 : 0;
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
}

void CTerrainDlg::ReadDepth()
{
    const short d = base.dialId;
    // The switches are read first because they decide below which middle levels and colours are
    // taken over.
    contourWork.useMiddle2 = static_cast<std::int16_t>(DGGetItemValLong(d, kUseMiddle2) == 1);
    contourWork.useMiddle1 = static_cast<std::int16_t>(DGGetItemValLong(d, kUseMiddle1) == 1);
    // An intermediate level not in use keeps its old level and colour.
    contourWork.depthColour[0] = colours[0];
    if (contourWork.useMiddle2)
        contourWork.depthColour[1] = colours[1];
    if (contourWork.useMiddle1)
        contourWork.depthColour[2] = colours[2];
    contourWork.depthColour[3] = colours[3];
    // In mode 0 the level fields hold no values of the record, so the stored levels are left
    // alone.
    if (mode >= 1) {
        contourWork.depthHighest = DGGetItemValDouble(d, kHighest);
        if (contourWork.useMiddle2)
            contourWork.middle2 = DGGetItemValDouble(d, kMiddle2);
        if (contourWork.useMiddle1)
            contourWork.middle1 = DGGetItemValDouble(d, kMiddle1);
        contourWork.depthLowest = DGGetItemValDouble(d, kLowest);
        gradiente = static_cast<short>(DGGetItemValLong(d, kGradiente));
    }
}

namespace {

// Writes the field and raises its flag together, so a clear flag means the caller's colour was not
// touched.
void SetColourIfChg(ChangeFlags<27>& flags, short id, API_RGBColor& field, const API_RGBColor& value)
{
    // Any component that is not exactly the same is a change.
    if (field.f_red != value.f_red || field.f_green != value.f_green || field.f_blue != value.f_blue) {
        field = value;
        flags.Set(id);
    }
}

}  // namespace

// Carries the depth settings into the caller's contour record, flagging the fields that differ. A
// middle level that is off reports its switch alone: unticking the upper one raises 13 and leaves
// its level 16 and colour 19 clear.
void CTerrainDlg::FillChgItems()
{
    SetIntIfChg(contourChanges, 13, contour->useMiddle2, contourWork.useMiddle2);
    SetIntIfChg(contourChanges, 12, contour->useMiddle1, contourWork.useMiddle1);
    const bool levels = mode != 0;
    if (levels)
        SetDblIfChg(contourChanges, 17, contour->depthHighest, contourWork.depthHighest, false);
    SetColourIfChg(contourChanges, 18, contour->depthColour[0], contourWork.depthColour[0]);
    if (contourWork.useMiddle2) {
        if (levels)
            SetDblIfChg(contourChanges, 16, contour->middle2, contourWork.middle2, false);
        SetColourIfChg(contourChanges, 19, contour->depthColour[1], contourWork.depthColour[1]);
    }
    if (contourWork.useMiddle1) {
        if (levels)
            SetDblIfChg(contourChanges, 15, contour->middle1, contourWork.middle1, false);
        SetColourIfChg(contourChanges, 20, contour->depthColour[2], contourWork.depthColour[2]);
    }
    if (levels)
        SetDblIfChg(contourChanges, 14, contour->depthLowest, contourWork.depthLowest, false);
    SetColourIfChg(contourChanges, 21, contour->depthColour[3], contourWork.depthColour[3]);
}

// The controls are read before the comparison, so the flags describe what the dialog shows now.
// The numbers are the flag positions that users of the change set look up, so they must not be
// renumbered here alone.
void CTerrainDlg::GetItems()
{
    ReadTerrain();
    SetIntIfChg(changes, 0, data->lineType, work.lineType);
    SetIntIfChg(changes, 1, data->contourPen, work.contourPen);
    SetIntIfChg(changes, 2, data->ridgePen, work.ridgePen);
    SetIntIfChg(changes, 3, data->show2D, work.show2D);
    SetIntIfChg(changes, 16, data->topMatOverride, work.topMatOverride);
    SetIntIfChg(changes, 17, data->sideMatOverride, work.sideMatOverride);
    SetIntIfChg(changes, 8, data->topMat, work.topMat);
    SetIntIfChg(changes, 9, data->sideMat, work.sideMat);
    SetIntIfChg(changes, 11, data->show3D, work.show3D);
    SetIntIfChg(changes, 13, data->layer, work.layer);
    ::SetStrIfChg(changes, 12, data->id, work.id);
    ReadDepth();
    FillChgItems();
}

// Answers null for an item that is no swatch, which is how the click and update handlers tell them
// apart. The pointer goes into colours, so the picker edits the colour in place.
API_RGBColor* CTerrainDlg::SwatchColour(short item)
{
    for (int i = 0; i < 4; ++i)
        if (kSwatches[i] == item)
            return &colours[i];
    return nullptr;
}

short CTerrainDlg::MsgClick(short item)
{
    // A swatch opens the host's colour picker on its colour; the dialog
    // stays open, and a cancelled picker leaves the colour as it was.
    if (API_RGBColor* colour = SwatchColour(item)) {
        if (VF_Dialog::SystemColor(*colour, nullptr))
            DGRedrawItem(base.dialId, item);
        return 0;
    }
    // OK also needs depth levels that rise.
    const short r = DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] {
        ReadTerrain();
        ReadDepth();
    });
    // Item 1 is OK. The levels are checked only when the click would otherwise be accepted, so the
    // alert does not appear for other buttons; a refusal answers 0 and the user can correct the
    // levels.
    return item == 1 && r == 1 && !DepthCorrectLevels() ? 0 : r;
}

void CTerrainDlg::MsgChange(short item)
{
    const short d = base.dialId;
    const bool levels = mode >= 1 && mode <= 3;
    if (item == kContourPenEdit) {
        // A typed pen number moves the picker along; MsgTrack does the reverse.
        DlgFrame::CopyValue(d, kContourPenEdit, kContourPen);
    } else if (item == kRidgePenEdit) {
        DlgFrame::CopyValue(d, kRidgePenEdit, kRidgePen);
    } else if (item == kUseMiddle2 && (levels || mode == 0)) {
        const bool on = DGGetItemValLong(d, kUseMiddle2) == 1;
        // In mode 0 only the swatch follows the switch, as the level field has to stay locked.
        Enable(d, kSwatchMiddle2, on);
        if (levels)
            Enable(d, kMiddle2, on);
    } else if (item == kUseMiddle1 && (levels || mode == 0)) {
        const bool on = DGGetItemValLong(d, kUseMiddle1) == 1;
        // Turning the lower middle level off takes the upper one with it, which DepthCorrectLevels
        // counts on when it tests the lower switch alone.
        if (!on)
            DGSetItemValLong(d, kUseMiddle2, 0);
        // Read after the possible untick above. Turning the lower level on again does not bring
        // the upper one back; it must be ticked anew.
        const bool second = on && DGGetItemValLong(d, kUseMiddle2) == 1;
        Enable(d, kUseMiddle2, on);
        Enable(d, kSwatchMiddle1, on);
        Enable(d, kSwatchMiddle2, second);
        if (levels) {
            Enable(d, kMiddle1, on);
            Enable(d, kMiddle2, second);
        }
    }
}

void CTerrainDlg::MsgTrack(short item)
{
    const short d = base.dialId;
    if (item == kContourPen)
        DlgFrame::CopyValue(d, kContourPen, kContourPenEdit);
    else if (item == kRidgePen)
        DlgFrame::CopyValue(d, kRidgePen, kRidgePenEdit);
}

void CTerrainDlg::MsgUpdate(short item, long long msgData)
{
    // This local pointer hides the member of the same name, which holds the terrain record.
    const auto* data = reinterpret_cast<const DGUpdateData*>(msgData);
    const API_RGBColor* colour = SwatchColour(item);
    if (data == nullptr || colour == nullptr)
        return;
    const DG::UserItemUpdateEventArg arg(base.dialId, item, *data);
    // Painted from the working colours, so a newly picked colour shows before OK.
    VF_Attribute::DlgPenPreview(arg, *colour, nullptr);
}

// The host calls a plain function, so the dialog object given to RunModal is what ties its
// messages to the handlers above.
short CTerrainDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CTerrainDlg>(message, dialId, item, userData, msgData);
}
