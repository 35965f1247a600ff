// The contour-line settings dialog: the level range, the step, pen, line
// type and layer of the lines, plan and 3D display, and the main lines.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"

class CCLDlg {
public:
    static constexpr short kWidth = 360;
    static constexpr short kHeight = 538;

    CDlgBase base;
    ContourLineData* data = nullptr;
    ChangeFlags<27> changes;
    double lowest = 0;
    double highest = 0;
    bool fromTerrain = false;  // the range starts at the terrain's lowest and highest level
    ContourLineData work{};

    bool ShowDialog(void* record, double* low, double* high, bool flag);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
    void Enable();
    void Disable();

private:
    void ReadInto(ContourLineData& r);
};

short CCLDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
