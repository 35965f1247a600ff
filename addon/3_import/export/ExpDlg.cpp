/*
 * Lets the user choose the coordinate order and the set of points for a terrain export, working
 * directly on the ExportCls it is given. ShowDialog stores that exporter and opens the dialog with
 * this object as user data, from which the callback gets back to it. SetItems shows the exporter's
 * two flags as radio buttons, and GetItems, passed along with each click, copies the buttons back.
 */
#include "addon/3_import/export/ExpDlg.hpp"

#include "addon/3_import/export/Export.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kDialog = 32567;

enum Item : short { kName = 6, kXFirst = 9, kYFirst = 10, kOutline = 13, kAll = 14, kExtra = 15 };

}  // namespace

bool CExpDlg::ShowDialog(void* target)
{
    exporter = static_cast<ExportCls*>(target);
    if (exporter == nullptr)
        return false;
    return DlgFrame::RunModal(kDialog, CExpDlg_CallBack, this);
}

void CExpDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetCommonTexts(d, 15);
    for (const auto& [item, index] : {std::pair<short, long>{4, 85}, {7, 86}, {11, 87}, {13, 89}, {14, 88}})
        DlgFrame::SetText(d, item, 32540, index);
    DGSetItemText(d, kXFirst, GS::UniString("X - Y - Z", GS::CC_UTF8));
    DGSetItemText(d, kYFirst, GS::UniString("Y - X - Z", GS::CC_UTF8));
    VF_String name;
    exporter->GetFileName(name);
    DGSetItemText(d, kName, VF_ToUniString(name));
    DGSetItemValLong(d, exporter->xFirst ? kXFirst : kYFirst, 1);
    DGSetItemValLong(d, exporter->allVertices ? kAll : kOutline, 1);
}

void CExpDlg::GetItems()
{
    // Anything but kOutline counts as all vertices, whereas x comes first only when kXFirst itself
    // is checked.
    exporter->xFirst = DGGetCheckedRadio(base.dialId, 1) == kXFirst;
    exporter->allVertices = DGGetCheckedRadio(base.dialId, 2) != kOutline;
}

short CExpDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, 0, kExtra, [this] { GetItems(); });
}

short CExpDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    return DlgCallBack<CExpDlg>(message, dialId, item, userData, messageData);
}
