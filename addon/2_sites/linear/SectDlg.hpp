// The road cross-section settings dialog: pens and line types of the
// section's drawing, its texts, which views it shows and flips, its lowest
// level and its layer.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"

class CSectDlg {
public:
    static constexpr short kWidth = 565;
    static constexpr short kHeight = 593;
    CDlgBase base;
    SectionData* data = nullptr;
    ChangeFlags<17> changes;
    SectionData work;

    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadControls();
};

short CSectDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
