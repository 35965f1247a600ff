// The terrain export dialog: the order of the plan coordinates and whether
// every vertex or only the mesh's outline and level points are written.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class ExportCls;

class CExpDlg {
public:
    static constexpr short kWidth = 415;
    static constexpr short kHeight = 293;

    CDlgBase base;
    ExportCls* exporter = nullptr;

    bool ShowDialog(void* exporter);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
};

short CExpDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData);
