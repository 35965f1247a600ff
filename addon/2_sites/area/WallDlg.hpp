// The wall settings dialog: height, thickness, the wall's side of its line,
// arc resolution, pens, material, fill, layer and element ID.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/WallData.hpp"

class CWallDlg {
public:
    static constexpr short kWidth = 390;
    static constexpr short kHeight = 555;

    bool ShowDialog(WallData* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

    CDlgBase base;
    WallData* data = nullptr;
    ChangeFlags<12> changes;
    WallData work;

private:
    void Read();
};

short CWallDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
