// The terrain-outline settings dialog: the outline hatch's contour pen, layer
// and ID, with the width of the search band and the angle of the automatic
// outline, and the choice between a drawn polygon and a rectangle.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/OutlineData.hpp"

class COutDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 488;

    CDlgBase base;
    bool sizeLocked = false;
    bool shapeChoice = false;
    bool strip = true;   // true: a drawn polygon; false: a rectangle
    double width = 0;    // as shown
    double angle = 0;    // radians in, degrees once read back
    OutlineData* data = nullptr;
    // 0 contour pen, 1 fill pen, 2 background pen, 3 fill, 4 line type, 5 layer, 6 ID
    ChangeFlags<7> changes;
    OutlineData work;

    bool ShowDialog(bool shapeChoice, bool sizeLocked, void* record, const double& width, const double& angle,
                    bool strip);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadShape();
};

short COutDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
