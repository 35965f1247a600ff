// The sidewalk settings dialog: width, thickness, arc resolution, the
// surface, fill and cut materials, the plan and 3D pens, layer and ID. An OK
// writes back only what the user changed: the plan switch, which the dialog
// does not show, keeps its value, and the embankment choice (one control for
// the fill and the cut material) reaches the record only when it was moved.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/SideWalkData.hpp"

class CSWDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 445;
    static constexpr short kResource = 32552;

    CDlgBase base;
    SideWalkData* data = nullptr;
    // 0 layer, 1 ID, 2 surface, 3 fill, 4 cut, 5 resolution, 6 width,
    // 7 thickness, 8 plan switch, 9 plan pen, 10 3D pen
    ChangeFlags<11> changes;
    SideWalkData work;

    bool ShowDialog(SideWalkData* record, bool flag1, bool flag2);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CSWDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
