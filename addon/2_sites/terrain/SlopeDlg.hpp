// The slope-range dialog: six rising slope limits that split a terrain's
// faces into seven classes, the pen of each class, the plan and 3D display,
// the legend's texts, font, size and pen, and the layer. The limits are
// checked as a set when the user confirms, so that limits out of order can
// be put right one field at a time.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"

class CSlopeDlg {
public:
    static constexpr short kWidth = 700;
    static constexpr short kHeight = 483;

    CDlgBase base;
    SlopeRangeData* data = nullptr;
    ChangeFlags<25> changes;
    SlopeRangeData work;

    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
    // Reads the six limits; false when one does not fit 16 bits or they do
    // not rise strictly. The texts of the class bounds follow the fields.
    bool ReadLimits(std::int16_t (&limits)[6]);

private:
    void ReadInto(SlopeRangeData& r);
};

short CSlopeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
