/*
 * Shows a modal dialog whose callback fills in its texts on opening and reports which button was
 * clicked. ShowDialog passes the object itself as user data, and the callback works on it from
 * there.
 */
#include "addon/2_sites/terrain/ConvertMeshDlg.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"

namespace {

constexpr short kDialog = 32527;

void Text(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

}  // namespace

bool ConvertMeshDlg::ShowDialog() { return DlgFrame::RunModal(kDialog, ConvertMeshDlg_CallBack, this); }

short ConvertMeshDlg_CallBack(short message, short dialId, short item, long long userData, long long)
{
    // The pointer given to RunModal comes back as an integer; without it no message is handled.
    auto* dlg = reinterpret_cast<ConvertMeshDlg*>(userData);
    if (dlg == nullptr)
        return 0;
    switch (message) {
    case DGMsg_Init:
        dlg->dialId = dialId;
        DGSetDialogTitle(dialId, VF_ToUniString(DlgFrame::GetString(32550, 26)));
        Text(dialId, 1, 32540, 162);
        Text(dialId, 2, 32710, 5);
        Text(dialId, 4, 32540, 129);
        // The variant only swaps the texts of items 5 and 6.
        Text(dialId, 5, 32540, dlg->variant ? 160 : 130);
        Text(dialId, 6, 32540, dlg->variant ? 161 : 131);
        // Item 7 gets string 132, item 10 string 135.
        for (short i = 7; i <= 10; ++i)
            Text(dialId, i, 32540, 125 + i);
        DGSetDialogClientSize(dialId, ConvertMeshDlg::kWidth, ConvertMeshDlg::kHeight, 0, true);
        DGSetFocus(dialId, 1);
        return 0;
    case DGMsg_Close:
        // The stored id is valid only while the dialog is open.
        dlg->dialId = 0;
        return item;
    case DGMsg_Click:
        // A result of 0 keeps the dialog open, so only items 1 and 2 end it.
        return item == 1 || item == 2 ? item : 0;
    default:
        return 0;
    }
}
