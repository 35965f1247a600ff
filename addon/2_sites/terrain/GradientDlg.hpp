// The settings dialog of gradient arrows: the pens of the arrow and of its
// text, the text's size and style, the unit of the slope, the layer and the
// ID text. The direction and the slope are measured, never set here.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/GradientData.hpp"

class CGradientDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 408;
    CDlgBase base;
    GradientData* data = nullptr;
    // One per field id; the dialog sets 0 to 9 only.
    ChangeFlags<13> changes;
    bool flag = false;
    GradientData work;

    // True on OK, which has written the changed fields into `record`.
    bool ShowDialog(void* record, bool flag = false);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CGradientDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
