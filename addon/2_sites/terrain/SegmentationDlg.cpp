/*
 * Runs the modal dialog that chooses between a chord count and a chord length. ShowDialog stores
 * the settings pointer and hands the object to the callback as user data. The init message fills
 * the controls, the change message switches the two edits, the click message holds back OK for an
 * unusable choice, and the close message writes the values back when OK ended the dialog.
 */
#include "addon/2_sites/terrain/SegmentationDlg.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

#include <climits>

namespace {

constexpr short kDialog = 32536;
constexpr short kByCount = 5;
constexpr short kCount = 6;
constexpr short kByLength = 8;
constexpr short kLength = 9;

void EnableEdits(short dialId, bool byCount)
{
    if (byCount) {
        DGEnableItem(dialId, kCount);
        DGDisableItem(dialId, kLength);
    } else {
        DGDisableItem(dialId, kCount);
        DGEnableItem(dialId, kLength);
    }
}

void SetItems(SegmentationDlg& dlg)
{
    const short d = dlg.dialId;
    DGSetDialogTitle(d, VF_ToUniString(DlgFrame::GetString(32550, 30)));
    DGSetItemText(d, 1, VF_ToUniString(DlgFrame::GetString(32710, 64)));
    DGSetItemText(d, 2, VF_ToUniString(DlgFrame::GetString(32710, 5)));
    DGSetItemText(d, kByCount, VF_ToUniString(DlgFrame::GetString(32540, 194)));
    DGSetItemText(d, kByLength, VF_ToUniString(DlgFrame::GetString(32540, 195)));
    // The two items are set as a pair, one to 1 and the other to 0, so the dialog opens with a
    // single way chosen.
    DGSetItemValLong(d, dlg.data->byCount ? kByCount : kByLength, 1);
    DGSetItemValLong(d, dlg.data->byCount ? kByLength : kByCount, 0);
    DGSetItemValDouble(d, kLength, dlg.data->chordLength);
    // The edit holds a 16-bit value.
    const long count = dlg.data->chordCount;
    // A count of 40000 is shown as 32767, and -40000 as -32768.
    DGSetItemValLong(d, kCount, count > SHRT_MAX ? SHRT_MAX : count < SHRT_MIN ? SHRT_MIN : count);
    EnableEdits(d, dlg.data->byCount);
}

void GetItems(SegmentationDlg& dlg)
{
    const short d = dlg.dialId;
    dlg.data->byCount = DGGetItemValLong(d, kByCount) == 1;
    dlg.data->chordLength = DGGetItemValDouble(d, kLength);
    dlg.data->chordCount = DGGetItemValLong(d, kCount);
}

// Looks only at the chosen way, so a zero in the disabled edit does not hold OK back.
bool ChoiceUsable(short d)
{
    if (DGGetItemValLong(d, kByCount) == 1)
        return DGGetItemValLong(d, kCount) >= 1;
    return DGGetItemValDouble(d, kLength) > 0;
}

}  // namespace

short SegmentationDlg_CallBack(short message, short dialId, short item, long long userData, long long)
{
    auto* dlg = reinterpret_cast<SegmentationDlg*>(userData);
    if (dlg == nullptr)
        return 0;
    switch (message) {
    case DGMsg_Init:
        dlg->dialId = dialId;
        SetItems(*dlg);
        DGSetDialogClientSize(dialId, 235, 185, 0, true);
        DGSetFocus(dialId, dlg->data->byCount ? kCount : kLength);
        return 0;
    // Only item 1 reads the controls; with another item the settings keep the values they had.
    case DGMsg_Close:
        if (item == 1)
            GetItems(*dlg);
        dlg->dialId = 0;
        return item;
    case DGMsg_Click:
        // A count below 1 or a length of 0 or less would cut nothing: OK
        // waits for a usable value of the chosen way.
        if (item == 1 && !ChoiceUsable(dialId))
            return 0;
        return item == 1 || item == 2 ? item : 0;
    case DGMsg_Change:
        // Either item leads to the same question, whether the count is chosen, so it does not
        // matter which of the two reported the change.
        if (item == kByCount || item == kByLength)
            EnableEdits(dialId, DGGetItemValLong(dialId, kByCount) == 1);
        return 0;
    default:
        return 0;
    }
}

bool SegmentationDlg::ShowDialog(void* record)
{
    data = static_cast<SegmentationData*>(record);
    if (data == nullptr)
        return false;
    return DlgFrame::RunModal(kDialog, SegmentationDlg_CallBack, this);
}
