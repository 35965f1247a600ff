#include "addon/4_front/SettsDlg.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kSettsDialog = 32557;
constexpr short kInfosDialog = 32529;
constexpr short kDamDialog = 32563;
constexpr short kForceUpdDialog = 32574;

constexpr short kStore = 13;
constexpr short kLoad = 14;
constexpr short kSettsExtra = 15;
constexpr short kDontAsk = 5;

void Text(short dialId, short item, short list, long index)
{
    DGSetItemText(dialId, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

void Title(short dialId, short list, long index)
{
    DGSetDialogTitle(dialId, VF_ToUniString(DlgFrame::GetString(list, index)));
}

// OK on item 1 and Cancel on item 2, one of them hidden.
void Buttons(short dialId, short hidden)
{
    Text(dialId, 1, 32710, 64);
    Text(dialId, 2, 32710, 5);
    DGHideItem(dialId, hidden);
}

}  // namespace

// ---- settings ----

bool CSettsDlg::ShowDialog() { return DlgFrame::RunModal(kSettsDialog, CSettsDlg_CallBack, this); }

void CSettsDlg::SetItems()
{
    const short d = base.dialId;
    Title(d, 32550, 60);  // 15 is the export dialog's title
    Buttons(d, 1);
    Text(d, 3, 32540, 100);
    for (short item = 5; item <= 12; ++item)
        Text(d, item, 32540, 103 + (item - 5));
    Text(d, kStore, 32540, 101);
    Text(d, kLoad, 32540, 102);
}

short CSettsDlg::MsgClick(short item)
{
    switch (item) {
    case 1:
        return 1;
    case 2:
        base.extraButton = false;
        return 2;
    case kStore:
    case kLoad:
        if (item == kStore)
            gMain.StoreSettings();
        else
            gMain.LoadSettings();
        base.extraButton = false;
        DGAbortModalDialog(base.dialId);
        return 0;
    case kSettsExtra:
        return base.ExtraButton();
    default:
        return 0;
    }
}

short CSettsDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CSettsDlg>(message, dialId, item, userData, msgData);
}

// ---- information ----

bool CDlgInfos::ShowDialog() { return DlgFrame::RunModal(kInfosDialog, CDlgInfos_CallBack, this); }

void CDlgInfos::SetItems()
{
    const short d = base.dialId;
    Buttons(d, 2);
    Text(d, 3, 32540, 185);
    Text(d, 4, 32540, 225);
    Text(d, 5, 32540, 226);
    API_ServerApplicationInfo host{};
    ACAPI_GetReleaseNumber(&host);
    const VF_String name = VF_String(kAddonName, VF_String::EncPlatform) + " " +
                           VF_String::LongToString(kAddonVersion1, 0) + " (AC" +
                           VF_String::LongToString(host.mainVersion, 0) + ")";
    DGSetItemText(d, 6, VF_ToUniString(name));
    DGSetItemText(d, 7, VF_ToUniString(VF_String(kAddonVersionText, VF_String::EncPlatform)));
    DGSetItemText(d, 8, VF_ToUniString(VF_String(kAddonReleaseDate, VF_String::EncPlatform)));
}

short CDlgInfos::MsgClick(short item) { return item == 1 || item == 2 ? item : 0; }

short CDlgInfos_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CDlgInfos>(message, dialId, item, userData, msgData);
}

// ---- message ----

bool CDamDlg::ShowDialog() { return DlgFrame::RunModal(kDamDialog, CDamDlg_CallBack, this); }

void CDamDlg::SetItems()
{
    Buttons(base.dialId, 2);
    Text(base.dialId, 4, 32580, 37);
}

short CDamDlg::MsgClick(short item)
{
    if (item == 1 || item == 2)
        return item;
    DGAbortModalDialog(base.dialId);
    return 0;
}

short CDamDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CDamDlg>(message, dialId, item, userData, msgData);
}

// ---- forced update ----

bool CForceUpdDlg::ShowDialog()
{
    dontAsk = false;
    return DlgFrame::RunModal(kForceUpdDialog, CForceUpdDlg_CallBack, this);
}

void CForceUpdDlg::SetItems()
{
    const short d = base.dialId;
    Text(d, 1, 32540, 98);
    Text(d, 2, 32540, 99);
    Text(d, 3, 32580, 35);
    Text(d, kDontAsk, 32580, 36);
    DGSetCheckBoxState(d, kDontAsk, false);
}

void CForceUpdDlg::GetItems() { dontAsk = DGGetCheckBoxState(base.dialId, kDontAsk); }

short CForceUpdDlg::MsgClick(short item)
{
    switch (item) {
    case 1:
        return 1;
    case 2:
        GetItems();
        return 2;
    default:
        return 0;
    }
}

short CForceUpdDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CForceUpdDlg>(message, dialId, item, userData, msgData);
}
