// The dialog of turning drawn contours into survey points and break lines,
// and of editing such points and lines together: the level they get, the
// pens of the points and of the lines, the lines' type and the layer.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"

class CCLElemsDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 334;
    CDlgBase base;
    ContourElemsData* data = nullptr;
    // 0 level, 1 point pen, 2 line pen, 3 line type, 4 layer
    ChangeFlags<5> changes;
    ContourElemsData work{};

    // True on OK, which has written the changed fields into `record`.
    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    // The controls' values into the working copy.
    void ReadControls();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CCLElemsDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
