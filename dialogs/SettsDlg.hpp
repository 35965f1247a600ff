// The add-on core's four small modal dialogs: storing or loading the
// defaults, the information box, a message with a single text, and the
// question asked before the forced update of every object. Each works on an
// object its opener makes zeroed on its own stack.
#pragma once

#include "dialogs/DlgBase.hpp"

class CSettsDlg {
public:
    CDlgBase base;

    // True when closed with item 1 (which the dialog never shows).
    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);
};

class CDlgInfos {
public:
    CDlgBase base;

    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);
};

class CDamDlg {
public:
    CDlgBase base;

    bool ShowDialog();
    void SetItems();
    short MsgClick(short item);
};

class CForceUpdDlg {
public:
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
