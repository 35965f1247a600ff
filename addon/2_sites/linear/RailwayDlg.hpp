// The railway settings dialog: the band's slopes and their extensions, the
// resolution, the surface materials, the plan display, layer and ID, the
// tracks (rail and tie materials, one or two tracks, gauge, tie spacing,
// level crossing), and the two global settings of a band drawn from a line:
// its width and where the line lies in it. Every field goes through the
// record's own accessors by field number.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/RailwayData.hpp"

class CRailwayDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 530;
    static constexpr short kResource = 32580;

    CDlgBase base;
    RailwayData* data = nullptr;
    ChangeFlags<25> changes;
    RailwayData work;
    // Filled by the opener: the band's width, the gauge and the tie spacing
    // shown, the placement code and whether it and the width may change.
    double width = 0.0;
    double gauge = 0.0;
    double tieSpacing = 0.0;
    short placement = 2;
    bool placementEnabled = false;
    bool widthEnabled = false;
    bool editing = false;

    bool ShowDialog(RailwayData& record, bool widthEnabled, bool editing);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CRailwayDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
