// The road settings dialog: slopes, extensions, resolution, materials, plan
// display, layer and ID text of a road, and, outside the record, the width of
// a road drawn from a polyline and where the polyline lies in it.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/RoadData.hpp"

class CRoadDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 530;
    CDlgBase base;
    RoadData* data = nullptr;
    ChangeFlags<20> changes;
    double width = 0.1;           // shown; stored as the global road width when enabled
    bool widthEnabled = false;
    bool editing = false;
    short alignment = 2;          // 1 left edge, 2 axis, 3 right edge
    RoadData work;
    bool alignmentEnabled = false;
    short shownRadio = 0;         // the radio SetItems checked

    bool ShowDialog(void* record, bool widthOn, bool isEditing);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CRoadDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
