/*
 * Runs the modal dialog for contour line settings: height range, step, line type, pens, main lines
 * and layer. ShowDialog copies the record into a working copy, SetItems shows it together with the
 * terrain's height bounds, and GetItems compares the controls with the record, then writes and
 * flags what differs. Messages in between keep each pen's two controls equal, the range in
 * ascending order and the main line items enabled just while main lines are on.
 */
#include "addon/2_sites/terrain/CLDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32549;
// Item positions in the dialog resource. Enable, Disable and the texts in SetItems also use bare
// numbers from the same resource, so renumbering affects those too.
enum : short {
    kRange = 7, kLowest = 11, kHighest = 13, kStep = 15, kLineType = 16, kPenEdit = 18, kPen = 19, kShow2D = 21,
    kShow3D = 23, kMainStep = 27, kMainPenEdit = 30, kMainPen = 31, kMains = 33, kLayer = 36, kExtra = 38
};
// A step of nothing draws no line; main lines come every n-th level, n at
// least 1 (the field is off while main lines are).
constexpr DlgFrame::ItemRange kRanges[] = {DlgFrame::Above(kStep, kStep - 1), DlgFrame::Count(kMainStep, 26, 1)};

VF_String Number(double v)
{
    return VF_String::DoubleToString(v, 0u, 0u);
}

}  // namespace

// The record must be a ContourLineData, and null returns false. Either bound may be null and then
// counts as 0. The flag decides whether the fields open with these bounds or with the range stored
// in the record.
bool CCLDlg::ShowDialog(void* record, double* low, double* high, bool flag)
{
    data = static_cast<ContourLineData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    lowest = low != nullptr ? *low : 0;
    highest = high != nullptr ? *high : 0;
    fromTerrain = flag;
    work = *data;
    return DlgFrame::RunModal(kDialog, CCLDlg_CallBack, this);
}

// Covers the main step, the main pen and the items around them. Disable has to list the same
// items, or some would stay in the wrong state when main lines are switched.
void CCLDlg::Enable()
{
    for (short i : {26, 27, 28, 29, 30, 31})
        DGEnableItem(base.dialId, i);
}

void CCLDlg::Disable()
{
    for (short i : {26, 27, 28, 29, 30, 31})
        DGDisableItem(base.dialId, i);
}

void CCLDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 8);
    DlgFrame::SetText(d, 8, 32580, 11);
    DlgFrame::SetText(d, 10, 32540, 41);
    DlgFrame::SetText(d, 12, 32540, 42);
    DlgFrame::SetText(d, 14, 32540, 44);
    DlgFrame::SetText(d, 24, 32580, 12);
    DlgFrame::SetText(d, 26, 32540, 46);
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kMainPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    // With bounds of 120 and 480 and a stored range of 200 to 300, the fields open with 120 and
    // 480 if the flag was set, otherwise with 200 and 300.
    const double lo = fromTerrain ? lowest : work.lowest;
    const double hi = fromTerrain ? highest : work.highest;
    DGSetItemValDouble(d, kLowest, lo);
    DGSetItemValDouble(d, kHighest, hi);
    const VF_String range = DlgFrame::GetString(32580, 13) + VF_String(" min: ", VF_String::EncASCII) + Number(lo) +
                            VF_String("     max: ", VF_String::EncASCII) + Number(hi);
    DGSetItemText(d, kRange, VF_ToUniString(range));
    // Without a terrain both bounds are 0: limits then would force every
    // stored range to 0 on OK, so none are set.
    if (lowest != 0 || highest != 0) {
        DGSetItemMinDouble(d, kLowest, lowest);
        DGSetItemMaxDouble(d, kLowest, highest);
        DGSetItemMinDouble(d, kHighest, lowest);
        DGSetItemMaxDouble(d, kHighest, highest);
    }
    DGSetItemValDouble(d, kStep, work.step);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemValLong(d, kShow2D, work.show2D);
    DGSetItemValLong(d, kShow3D, work.show3D);
    DGSetItemValLong(d, kLineType, work.lineType);
    DGSetItemValLong(d, kMains, work.mainLines);
    DGSetItemValLong(d, kMainStep, static_cast<long>(work.mainStep));
    // The pen is stored once but shown in two controls, an edit field and a pen picker; the main
    // pen below works the same way.
    DGSetItemValLong(d, kPenEdit, work.pen);
    DGSetItemValLong(d, kPen, work.pen);
    DGSetItemValLong(d, kMainPenEdit, work.mainPen);
    DGSetItemValLong(d, kMainPen, work.mainPen);
    if (work.mainLines != 0)
        Enable();
    else
        Disable();
    // With two or more elements selected, range, step and main line spacing cannot be edited. This
    // must come after Enable above, which would switch items 26 to 28 on again. The main lines
    // switch is disabled as well, so it cannot bring them back through MsgChange.
    if (gMain.selectionCount >= 2)
        for (short i : {short(kLowest), short(kHighest), short(kStep), short(kMains), short(26), short(kMainStep), short(28)})
            DGDisableItem(d, i);
}

// Fills just the fields that have a control. Pens are taken from the edit fields, which makes
// MsgTrack necessary: a pen chosen in the picker counts once it has been copied there.
void CCLDlg::ReadInto(ContourLineData& r)
{
    const short d = base.dialId;
    r.lowest = DGGetItemValDouble(d, kLowest);
    r.highest = DGGetItemValDouble(d, kHighest);
    r.step = DGGetItemValDouble(d, kStep);
    r.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    r.show2D = static_cast<std::int16_t>(DGGetItemValLong(d, kShow2D));
    r.show3D = static_cast<std::int16_t>(DGGetItemValLong(d, kShow3D));
    r.lineType = static_cast<std::int32_t>(DGGetItemValLong(d, kLineType));
    r.mainLines = static_cast<std::int16_t>(DGGetItemValLong(d, kMains));
    r.pen = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    r.mainPen = static_cast<std::int16_t>(DGGetItemValLong(d, kMainPenEdit));
    r.mainStep = static_cast<std::int32_t>(DGGetItemValLong(d, kMainStep));
}

void CCLDlg::GetItems()
{
    // Starting from work gives fields without a control their existing value. The numbers passed
    // below identify each field in changes and do not follow the order of the controls.
    ContourLineData r = work;
    ReadInto(r);
    SetDblIfChg(changes, 0, data->lowest, r.lowest, false);
    SetDblIfChg(changes, 1, data->highest, r.highest, false);
    SetDblIfChg(changes, 2, data->step, r.step, false);
    SetIntIfChg(changes, 3, data->layer, r.layer);
    SetIntIfChg(changes, 6, data->show2D, r.show2D);
    SetIntIfChg(changes, 7, data->show3D, r.show3D);
    SetIntIfChg(changes, 4, data->lineType, r.lineType);
    SetIntIfChg(changes, 9, data->mainLines, r.mainLines);
    SetIntIfChg(changes, 5, data->pen, r.pen);
    SetIntIfChg(changes, 10, data->mainPen, r.mainPen);
    SetIntIfChg(changes, 11, data->mainStep, r.mainStep);
}

// Here the controls are read into work itself, whereas GetItems reads them into a local copy.
short CCLDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { ReadInto(work); });
}

void CCLDlg::MsgChange(short item)
{
    const short d = base.dialId;
    if (item == kLowest || item == kHighest) {
        const double lo = DGGetItemValDouble(d, kLowest), hi = DGGetItemValDouble(d, kHighest);
        // A reversed range is swapped rather than refused: a lowest of 500 with a highest of 200
        // becomes 200 and 500.
        if (lo > hi) {
            DGSetItemValDouble(d, kLowest, hi);
            DGSetItemValDouble(d, kHighest, lo);
        }
    } else if (item == kPenEdit) {
        DlgFrame::CopyValue(d, kPenEdit, kPen);
    } else if (item == kMainPenEdit) {
        DlgFrame::CopyValue(d, kMainPenEdit, kMainPen);
    } else if (item == kMains) {
        // Applies the same rule as SetItems, so the main line items follow the switch while the
        // dialog is open.
        if (DGGetItemValLong(d, kMains) != 0)
            Enable();
        else
            Disable();
    }
}

// The reverse of the pen copying in MsgChange.
void CCLDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
    else if (item == kMainPen)
        DlgFrame::CopyValue(base.dialId, kMainPen, kMainPenEdit);
}

short CCLDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CCLDlg>(message, dialId, item, userData, msgData);
}
