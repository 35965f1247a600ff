// The ASCII grid import dialog: swap, unit, decimal mark, separator, near
// distance and the survey points' settings, with a preview of the first data
// rows as points. It edits the importer in place.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

namespace ASCFile {
class ASCFileCls;
}

class CASCDlg {
public:
    static constexpr short kWidth = 480;
    static constexpr short kHeight = 582;

    CDlgBase base;
    ASCFile::ASCFileCls* importer = nullptr;

    bool ShowDialog(void* importer);

    void SetItems();
    void GetItems();
    short MsgClick(short item, long long data);
    void MsgChange(short item);
    void MsgTrack(short item);
    void UpdPreview(bool init, bool rawText);
};

short CASCDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData);
