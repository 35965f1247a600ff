// The survey-point palette: a small modeless window that shows and edits the
// settings store's survey-point record while points are placed, with a
// button that stops the running point input.
#pragma once

#include "addon/1_vocabulary/records/PointData.hpp"

constexpr short kPointsPltDialog = 32410;

class PointsPlt {
public:
    // Opens the palette, or only refreshes it when it is open.
    void Open(unsigned int argument);
    void Close();
    // Every item's help in the interface language.
    void Update();
    // Hides a visible palette; shows a hidden one. Refreshes it either way.
    void ShowHide();
    void ShowHideMsg(bool hide);
    void EnableDisable(bool enable);

    void SetStrs();
    void SetItems();
    // The items into the settings store's point record.
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

    short dialId = 0;
    unsigned int argument = 0;
    int layerIdx = 1;  // the layer last accepted for points
    PointData record;
};

extern PointsPlt gPointsPlt;

void PointsPlt_Init();
short PointsPlt_CallBack(short message, short dialId, short item, long long userData, long long msgData);
