// The base of the add-on's floating palettes: a modeless dialog that is also
// registered with the host as a modeless window, so that the host can close
// it, hide it while it hides its own palettes, and disable it. Dialog and
// palette messages become calls of the virtual operations below.
#pragma once

#include "framework/core/VF_String.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/dg/DG.hpp"

class VF_ToolsPlt {
public:
    VF_ToolsPlt();
    // Virtual: palettes are owned and destroyed through base pointers.
    virtual ~VF_ToolsPlt();

    VF_ToolsPlt(VF_ToolsPlt const&) = delete;
    VF_ToolsPlt& operator=(VF_ToolsPlt const&) = delete;

    virtual void DoSetSizes(short dialId);
    virtual void DoHide();
    virtual void DoShow();
    virtual void DoReset();
    virtual void DoPreMsgs();
    virtual void DoInit();
    virtual void DoEnd();
    virtual void DoShowHide();
    virtual void DoShowHideMsg(bool hide);
    virtual void DoEnableDisable(bool enable);
    virtual void DoOpen(short* unused);
    virtual void DoClose();
    virtual void DoUpdate();
    virtual void DoWindowSetup();
    virtual short MsgClick(short item, long long msgData);
    virtual void MsgChange(short item, long long msgData);
    virtual void MsgNULL();
    virtual void MsgTopStatusChange(long long msgData);
    virtual void MsgUpdate(short item, long long msgData);

    static short CallBack(short message, short dialId, short item, long long userData, long long msgData);
    static GSErrCode ControlCallBack(int referenceID, API_PaletteMessageID message, long long param);

    static void CmdAbout(VF_String const& name, short version1, short version2, long value, VF_String const& version,
                         VF_String const& maker, VF_String const& date, short picture1, short picture2,
                         VF_String const& info);
    static void CmdHelp(VF_String const& name, short version1, short version2, VF_String const& subject,
                        VF_String const& leadIn);

    short dialId;
    bool firstOpen;
    short resId;
    short width;
    short height;
    int windowFlags;
    bool handleClose;
    bool handleHide;
    bool handleDisable;
};

// Sets the text of one item of one of the add-on's host menus; answers the
// host's error code.
int VF_Menu_SetText(short menuResId, int item, VF_String const& text);
