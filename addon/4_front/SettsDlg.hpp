// The add-on core's four small modal dialogs: storing or loading the
// defaults, the information box, a message with a single text, and the
// question asked before the forced update of every object. Each works on an
// object its opener makes zeroed on its own stack. They run on the dialogs'
// one callback; only the first one ever saves a position to return to.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class CSettsDlg {
public:
    static constexpr short kWidth = 340, kHeight = 263;
    CDlgBase base;

    // True when closed with item 1 (which the dialog never shows).
    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);
};

class CDlgInfos {
public:
    static constexpr short kWidth = 390, kHeight = 137;
    CDlgBase base;

    bool ShowDialog();
    void SetItems();
};

class CDamDlg {
public:
    static constexpr short kWidth = 260, kHeight = 284;
    CDlgBase base;

    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);
};

class CForceUpdDlg {
public:
    static constexpr short kWidth = 380, kHeight = 118;
    CDlgBase base;
    bool dontAsk = false;  // the user asked not to be asked again

    // Clears the flag first; true when closed with item 1.
    bool ShowDialog();
    void SetItems();
    void GetItems();
    short MsgClick(short item);
};

short CSettsDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short CDlgInfos_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short CDamDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
short CForceUpdDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
