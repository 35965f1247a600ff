// The retaining-wall settings dialog: height, the fill slopes on both sides,
// arc resolution, pens, material, fill, layer and element ID, and the wall
// thickness that all retaining walls share (a global setting).
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/ObstacleData.hpp"

class CObstacleDlg {
public:
    static constexpr short kWidth = 390;
    static constexpr short kHeight = 608;

    // True on OK; `editing` locks the thickness and the resolution. The
    // opener puts the global thickness into `thickness` first.
    bool ShowDialog(ObstacleData* record, bool editing);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

    CDlgBase base;
    ObstacleData* data = nullptr;
    ChangeFlags<12> changes;
    double thickness = 0.0;
    bool editing = false;
    ObstacleData work;

private:
    void Read();
};

short CObstacleDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
