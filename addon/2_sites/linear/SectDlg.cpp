/*
 * Edits a section's settings in a modal dialog, on a copy that reaches the record only through
 * GetItems. SetItems fills the controls from the copy and ReadControls reads them back without
 * touching the record or the flags. GetItems runs ReadControls first and then compares copy and
 * record, numbering the flags as SectionDataChg::FillParams expects. The six pens are handled by
 * position in parallel arrays, whose order must agree in all places.
 */
#include "addon/2_sites/linear/SectDlg.hpp"

#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32556;
enum Item : short {
    kBottom = 8, kFont = 28, kSize = 30, kMm = 31, kShowPlan = 37, kShowLeft = 39, kShowRight = 41, kFlipLeft = 43,
    kFlipRight = 45, kLayer = 48, kExtra = 49, kLeaderType = 21, kGridType = 24
};
// Each pen edit and the pen control after it.
constexpr short kPenEdits[] = {10, 13, 19, 22, 25, 33};

}  // namespace

bool CSectDlg::ShowDialog(void* record)
{
    // The void pointer hides the type from the compiler: a caller must pass a SectionData, or
    // null, which returns false without a dialog.
    data = static_cast<SectionData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    // GetItems needs the untouched record to compare with, so the controls work on this copy.
    work = *data;
    return DlgFrame::RunModal(kDialog, CSectDlg_CallBack, this);
}

void CSectDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 21);
    DlgFrame::SetText(d, 6, 32540, 90);
    DlgFrame::SetText(d, kShowPlan, 32540, 91);
    DlgFrame::SetText(d, kShowLeft, 32540, 92);
    DlgFrame::SetText(d, kShowRight, 32540, 94);
    DlgFrame::SetText(d, kFlipLeft, 32540, 93);
    DlgFrame::SetText(d, kFlipRight, 32540, 95);
    DGSetItemText(d, kMm, GS::UniString("mm"));
    for (short e : kPenEdits)
        DlgFrame::MakeAttributeControl(d, static_cast<short>(e + 1), APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLeaderType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kGridType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    // Without fonts to offer the pop-up stays empty and the font is kept.
    VF_List<VF_String> fonts;
    VF_Fonts::GetUserFonts(fonts);
    if (fonts.IsEmpty())
        DGDisableItem(d, kFont);
    else
        VF_Fonts::SetDlgPopUp(d, kFont, work.font);
    DGSetItemValDouble(d, kBottom, work.bottomLevel);
    DGSetItemValDouble(d, kSize, work.textSize);
    // Position k pairs a pen with kPenEdits[k]: k = 3 puts the leader pen into edit 22 and control
    // 23.
    const std::int16_t pens[] = {work.straightPen, work.curvePen, work.terrainPen, work.leaderPen, work.gridPen,
                                 work.textPen};
    for (int k = 0; k < 6; ++k) {
        DGSetItemValLong(d, kPenEdits[k], pens[k]);
        DGSetItemValLong(d, static_cast<short>(kPenEdits[k] + 1), pens[k]);
    }
    DGSetItemValLong(d, kLeaderType, work.leaderLineType);
    DGSetItemValLong(d, kGridType, work.gridLineType);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetCheckBoxState(d, kShowPlan, work.showPlan != 0);
    DGSetCheckBoxState(d, kShowLeft, work.showLeft != 0);
    DGSetCheckBoxState(d, kShowRight, work.showRight != 0);
    DGSetCheckBoxState(d, kFlipLeft, work.flipLeft != 0);
    DGSetCheckBoxState(d, kFlipRight, work.flipRight != 0);
}

// Changes work and nothing else, so MsgClick can hand it to the shared click handler without
// marking a change.
void CSectDlg::ReadControls()
{
    const short d = base.dialId;
    // An empty pop-up has no selected text to read. Skipping it leaves the font copied from the
    // record, so the comparison in GetItems sees the same font on both sides.
    if (DGPopUpGetItemCount(d, kFont) > 0)
        work.font = VF_Dialog::GetPopupText(d, kFont, DGPopUpGetSelected(d, kFont));
    work.bottomLevel = DGGetItemValDouble(d, kBottom);
    work.textSize = DGGetItemValDouble(d, kSize);
    work.leaderLineType = static_cast<std::int16_t>(DGGetItemValLong(d, kLeaderType));
    work.gridLineType = static_cast<std::int16_t>(DGGetItemValLong(d, kGridType));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    // Pointers let one loop store into six separate fields. Their order mirrors the array in
    // SetItems; swapping two entries here alone would exchange those pens on every read.
    std::int16_t* pens[] = {&work.straightPen, &work.curvePen, &work.terrainPen, &work.leaderPen, &work.gridPen,
                            &work.textPen};
    for (int k = 0; k < 6; ++k)
        *pens[k] = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdits[k]));
    // The boxes give exactly 0 or 1, whatever non-zero value the record held for a ticked one.
    work.showPlan = DGGetCheckBoxState(d, kShowPlan) ? 1 : 0;
    work.showLeft = DGGetCheckBoxState(d, kShowLeft) ? 1 : 0;
    work.showRight = DGGetCheckBoxState(d, kShowRight) ? 1 : 0;
    work.flipLeft = DGGetCheckBoxState(d, kFlipLeft) ? 1 : 0;
    work.flipRight = DGGetCheckBoxState(d, kFlipRight) ? 1 : 0;
}

void CSectDlg::GetItems()
{
    ReadControls();
    // The numbers are a contract with SectionDataChg::FillParams, which copies by the same index:
    // flag 9 is the font there too. Flag 0, the layer, is applied through the element mask in
    // SectionCls::EditUpdSettings. The calls need not be in numeric order, but a number changed
    // here must be changed there.
    SetStrIfChg(changes, 9, data->font, work.font);
    SetDblIfChg(changes, 1, data->bottomLevel, work.bottomLevel, false);
    SetDblIfChg(changes, 10, data->textSize, work.textSize, false);
    SetIntIfChg(changes, 5, data->leaderLineType, work.leaderLineType);
    SetIntIfChg(changes, 7, data->gridLineType, work.gridLineType);
    SetIntIfChg(changes, 0, data->layer, work.layer);
    SetIntIfChg(changes, 2, data->straightPen, work.straightPen);
    SetIntIfChg(changes, 3, data->curvePen, work.curvePen);
    SetIntIfChg(changes, 4, data->terrainPen, work.terrainPen);
    SetIntIfChg(changes, 6, data->leaderPen, work.leaderPen);
    SetIntIfChg(changes, 8, data->gridPen, work.gridPen);
    SetIntIfChg(changes, 11, data->textPen, work.textPen);
    SetIntIfChg(changes, 12, data->showPlan, work.showPlan);
    SetIntIfChg(changes, 13, data->showLeft, work.showLeft);
    SetIntIfChg(changes, 15, data->flipLeft, work.flipLeft);
    SetIntIfChg(changes, 14, data->showRight, work.showRight);
    SetIntIfChg(changes, 16, data->flipRight, work.flipRight);
}

short CSectDlg::MsgClick(short item)
{
    // The handler gets the extra button's item and a way to read the controls into work; GetItems
    // is not part of that lambda.
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] { ReadControls(); });
}

void CSectDlg::MsgChange(short item)
{
    // At most one edit matches, since the numbers in kPenEdits differ; for other items the loop
    // does nothing.
    for (short e : kPenEdits)
        if (item == e)
            DlgFrame::CopyValue(base.dialId, e, static_cast<short>(e + 1));
}

void CSectDlg::MsgTrack(short item)
{
    // Here the item is the pen control, hence e + 1. The copy back into the edit matters because
    // ReadControls looks at the edits only.
    for (short e : kPenEdits)
        if (item == e + 1)
            DlgFrame::CopyValue(base.dialId, static_cast<short>(e + 1), e);
}

short CSectDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CSectDlg>(message, dialId, item, userData, msgData);
}
