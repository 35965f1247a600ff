// The bridge settings dialog: deck width and thickness, the materials of the
// bridge, its road and its sidewalks, a sidewalk and a railing on each side,
// an optional railway with its gauge and tie distance, the plan fill and
// pens, layer and ID.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/BridgeData.hpp"

class CBridgeDlg {
public:
    static constexpr short kWidth = 760;
    static constexpr short kHeight = 610;
    static constexpr short kResource = 32579;

    CDlgBase base;
    BridgeData* data = nullptr;
    bool flag = false;
    ChangeFlags<25> changes;
    BridgeData work;

    bool ShowDialog(BridgeData& record, bool flag);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CBridgeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
