// The import result dialog: the counts read and kept, the data's extent shown
// relative to the origin, the origin (typed through the extent's minimum, or
// taken from the project), the clip window, and the way back to the options.
// It edits the importer in place.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class BaseFileCls;

class CResultDlg {
public:
    static constexpr short kWidth = 510;
    static constexpr short kHeight = 390;

    CDlgBase base;
    BaseFileCls* importer = nullptr;

    // True when the dialog closed with OK or the back button.
    bool ShowDialog(void* importer);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void SetBoxes();

private:
    void ShowClip(bool on);
};

short CResultDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData);
