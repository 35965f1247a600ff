#include "framework/ui/VF_ToolsPlt.hpp"

#include <cstring>

#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Menus.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/Resources.hpp"

namespace {

// The palette that receives the host's palette messages: the one whose
// dialog was initialised last.
VF_ToolsPlt* sToolsPlt = nullptr;

}  // namespace

VF_ToolsPlt::VF_ToolsPlt()
    : dialId(0), firstOpen(true), resId(0), width(0), height(0), windowFlags(0), handleClose(true),
      handleHide(true), handleDisable(true)
{
}

VF_ToolsPlt::~VF_ToolsPlt()
{
    // An open dialog is closed first, while this object can still take its
    // close message; left open, the dialog manager would go on sending idle
    // and palette messages to a palette that no longer exists. The derived
    // part is gone by now, so the base's own close runs, without virtual
    // calls into it. Only this palette's own registration is withdrawn;
    // another palette that is current keeps receiving the host's messages.
    VF_ToolsPlt::DoClose();
}

void VF_ToolsPlt::DoSetSizes(short id) { DGSetDialogClientSize(id, width, height, 0, true); }
void VF_ToolsPlt::DoHide() { DGHideModelessDialog(dialId); }
void VF_ToolsPlt::DoShow() { DGShowModelessDialog(dialId, 0); }

void VF_ToolsPlt::DoReset()
{
    dialId = 0;
    firstOpen = true;
    resId = 0;
    width = 0;
    height = 0;
    windowFlags = 0;
    handleClose = true;
    handleHide = true;
    handleDisable = true;
}

void VF_ToolsPlt::DoPreMsgs() {}
void VF_ToolsPlt::DoInit() { DGSetFocus(dialId, -1); }
void VF_ToolsPlt::DoEnd() {}

void VF_ToolsPlt::DoShowHide()
{
    if (dialId == 0)
        return;
    if (DGIsModelessDialogVisible(dialId))
        DoHide();
    else
        DoShow();
    DoUpdate();
}

void VF_ToolsPlt::DoShowHideMsg(bool hide)
{
    if (dialId == 0)
        return;
    if (hide) {
        if (DGIsModelessDialogVisible(dialId)) {
            DoHide();
            DoUpdate();
        }
    } else {
        DoShow();
        DoUpdate();
    }
}

void VF_ToolsPlt::DoEnableDisable(bool enable)
{
    if (dialId != 0)
        DGSetItemEnable(dialId, 0, enable);
}

void VF_ToolsPlt::DoOpen(short*)
{
    dialId = DGModelessInit(ACAPI_GetOwnResModule(), resId, ACAPI_GetOwnResModule(), CallBack,
                            reinterpret_cast<long long>(this), 1);
    if (dialId != 0) {
        DoUpdate();
        DoWindowSetup();
        bool flag = false;
        ACAPI_Automate('RBLD', &flag);
    }
    firstOpen = false;
}

void VF_ToolsPlt::DoClose()
{
    if (dialId != 0)
        DGModelessClose(dialId);
    DoReset();
    if (sToolsPlt == this)
        sToolsPlt = nullptr;
}

void VF_ToolsPlt::DoUpdate() {}
void VF_ToolsPlt::DoWindowSetup() {}
short VF_ToolsPlt::MsgClick(short, long long) { return 0; }
void VF_ToolsPlt::MsgChange(short, long long) {}
void VF_ToolsPlt::MsgNULL() {}
void VF_ToolsPlt::MsgTopStatusChange(long long) {}
void VF_ToolsPlt::MsgUpdate(short, long long) {}

short VF_ToolsPlt::CallBack(short message, short id, short item, long long userData, long long msgData)
{
    auto* plt = reinterpret_cast<VF_ToolsPlt*>(userData);
    if (plt == nullptr)
        return 0;
    plt->DoPreMsgs();
    switch (message) {
    case DGMsg_Idle:
        plt->MsgNULL();
        return 0;
    case DGMsg_Init:
        sToolsPlt = plt;
        // The init message comes before the dialog manager hands back the id;
        // store it now so that DoInit and the palette messages address the
        // dialog rather than dialog 0.
        plt->dialId = id;
        ACAPI_RegisterModelessWindow(id, ControlCallBack, plt->windowFlags, APINULLGuid);
        plt->DoSetSizes(id);
        plt->DoInit();
        return 0;
    case DGMsg_Close:
        plt->DoUpdate();
        ACAPI_UnregisterModelessWindow(plt->dialId);
        plt->DoReset();
        plt->DoEnd();
        if (sToolsPlt == plt)
            sToolsPlt = nullptr;
        return 0;
    case DGMsg_Click:
        if (item == -1)
            return -1;
        return plt->MsgClick(item, msgData);
    case DGMsg_Change:
        plt->MsgChange(item, msgData);
        return 0;
    case DGMsg_TopStatus:
        plt->MsgTopStatusChange(msgData);
        return 0;
    case DGMsg_Update:
        plt->MsgUpdate(item, msgData);
        return 0;
    default:
        return 0;
    }
}

GSErrCode VF_ToolsPlt::ControlCallBack(int referenceID, API_PaletteMessageID message, long long)
{
    VF_ToolsPlt* plt = sToolsPlt;
    if (plt == nullptr || plt->dialId != referenceID)
        return NoError;
    switch (message) {
    case APIPalMsg_Close:
        if (plt->handleClose)
            plt->DoClose();
        break;
    case APIPalMsg_HideBegin:
        if (plt->handleHide)
            plt->DoShowHideMsg(true);
        break;
    case APIPalMsg_HideEnd:
        if (plt->handleHide)
            plt->DoShowHideMsg(false);
        break;
    case APIPalMsg_DisableBegin:
        if (plt->handleDisable)
            plt->DoEnableDisable(false);
        break;
    case APIPalMsg_DisableEnd:
        if (plt->handleDisable)
            plt->DoEnableDisable(true);
        break;
    }
    return NoError;
}

int VF_Menu_SetText(short menuResId, int item, VF_String const& text)
{
    API_MenuItemRef ref;
    std::memset(&ref, 0, sizeof ref);
    ref.menuResID = menuResId;
    ref.itemIndex = static_cast<short>(item);
    GS::UniString uni = VF_ToUniString(text);
    return ACAPI_Interface('SMIT', &ref, nullptr, &uni);
}
