// The break-line settings dialog: pen, line type and layer of break lines.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"

class CConstrDlg {
public:
    static constexpr short kWidth = 375;
    static constexpr short kHeight = 358;

    CDlgBase base;
    ConstraintData* data = nullptr;
    // 0 pen, 1 line type, 2 layer
    ChangeFlags<3> changes;
    ConstraintData work{};

    // True on OK, which has written the changed fields into `record`.
    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadControls();
};

short CConstrDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
