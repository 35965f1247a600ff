/*
 * Fills four modal dialogs and turns clicks on their items into answers. Each ShowDialog hands its
 * object and its own callback to DlgFrame::RunModal; the callback passes the messages on to
 * DlgCallBack, instantiated for that class. SetItems writes the texts from string resources, and
 * three of the classes have a MsgClick of their own that decides what a click does.
 */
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

using DlgFrame::SetText;

}  // namespace

// ---- settings ----

bool CSettsDlg::ShowDialog() { return DlgFrame::RunModal(kSettsDialog, CSettsDlg_CallBack, this); }

void CSettsDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetCommonTexts(d, 60);  // 15 is the export dialog's title
    DGHideItem(d, 1);
    SetText(d, 3, 32540, 100);
    // Items and strings run side by side: item 5 takes string 103, item 7 string 105 and item 12
    // string 110.
    for (short item = 5; item <= 12; ++item)
        SetText(d, item, 32540, 103 + (item - 5));
    SetText(d, kStore, 32540, 101);
    SetText(d, kLoad, 32540, 102);
}

short CSettsDlg::MsgClick(short item)
{
    // Store and load are complete actions: the command runs while the dialog is still there, then
    // the dialog is aborted instead of being closed through an item's answer.
    if (item == kStore || item == kLoad) {
        if (item == kStore)
            gMain.StoreSettings();
        else
            gMain.LoadSettings();
        base.extraButton = false;
        DGAbortModalDialog(base.dialId);
        return 0;
    }
    // The class has no fields besides base, so the callable handed to the shared click handler
    // does nothing.
    return DlgFrame::SettingsClick(base, item, 0, kSettsExtra, [] {});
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
    DlgFrame::SetButtonTexts(d);
    DGHideItem(d, 2);
    SetText(d, 3, 32540, 185);
    SetText(d, 4, 32540, 225);
    SetText(d, 5, 32540, 226);
    // Zeroed first, so the version reads 0 and not a random number if the host fills nothing in.
    API_ServerApplicationInfo host{};
    ACAPI_GetReleaseNumber(&host);
    // The host's main version is asked for at run time, so the text names the program the add-on
    // is running in.
    const VF_String name = VF_String(kAddonName, VF_String::EncPlatform) + " " +
                           VF_String::LongToString(kAddonVersion1, 0) + " (AC" +
                           VF_String::LongToString(host.mainVersion, 0) + ")";
    DGSetItemText(d, 6, VF_ToUniString(name));
    DGSetItemText(d, 7, VF_ToUniString(VF_String(kAddonVersionText, VF_String::EncPlatform)));
    DGSetItemText(d, 8, VF_ToUniString(VF_String(kAddonReleaseDate, VF_String::EncPlatform)));
}

short CDlgInfos_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CDlgInfos>(message, dialId, item, userData, msgData);
}

// ---- message ----

bool CDamDlg::ShowDialog() { return DlgFrame::RunModal(kDamDialog, CDamDlg_CallBack, this); }

void CDamDlg::SetItems()
{
    DlgFrame::SetButtonTexts(base.dialId);
    DGHideItem(base.dialId, 2);
    SetText(base.dialId, 4, 32580, 37);
}

// Items 1 and 2 answer with their own number, though SetItems hides item 2; a click on another
// item aborts the dialog.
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
    // An object shown a second time must not carry over the answer of the first.
    dontAsk = false;
    return DlgFrame::RunModal(kForceUpdDialog, CForceUpdDlg_CallBack, this);
}

void CForceUpdDlg::SetItems()
{
    const short d = base.dialId;
    SetText(d, 1, 32540, 98);
    SetText(d, 2, 32540, 99);
    SetText(d, 3, 32580, 35);
    SetText(d, kDontAsk, 32580, 36);
    // The box starts clear, to agree with the flag that ShowDialog has just reset.
    DGSetCheckBoxState(d, kDontAsk, false);
}

// Needs the dialog to be open, since the state is read from the item itself. MsgClick calls it for
// item 2; a click on item 1 returns without reading the box.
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
