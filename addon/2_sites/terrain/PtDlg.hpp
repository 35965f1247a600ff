// The survey-point settings dialog, and the pair of items that holds a point
// code's prefix and its five-digit number (the import dialogs use it too).
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"

// Modes of `UpdatePointCodeNum`.
enum PointCodeMode : short {
    kPointCodeShow = 0,       // the record's number into the number item
    kPointCodeNormalise = 1,  // non-digits typed into the number item become 0
    kPointCodeRead = 2,       // both items into the record
};

void UpdatePointCodeNum(short dialId, short numberItem, short codeItem, short mode, PointData& record);

class CPtDlg {
public:
    static constexpr short kWidth = 315;
    static constexpr short kHeight = 383;
    CDlgBase base;
    PointData* data = nullptr;
    // 0 pen, 1 layer, 2 code prefix, 3 code number, 4 comment, 5 level.
    ChangeFlags<6> changes;
    PointData work;

    // True on OK, which has written the changed fields into `record`.
    bool ShowDialog(void* record);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
    void SetStrIfChg(short id, VF_String const& value);

private:
    void ReadControls();
};

short CPtDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
