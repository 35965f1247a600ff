// The text point-file import dialog: header row, swap, unit, column layout,
// decimal mark, separator, near distance and the survey points' settings,
// with a live preview of the first rows. It edits the importer in place.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class TextFileCls;

class CTXTDlg {
public:
    static constexpr short kWidth = 590;
    static constexpr short kHeight = 612;

    CDlgBase base;
    TextFileCls* importer = nullptr;

    // True when the dialog closed with OK (the layer accepted).
    bool ShowDialog(void* importer);

    void SetItems();
    void GetItems();
    short MsgClick(short item, long long data);
    void MsgChange(short item);
    void MsgTrack(short item);
    // The layout code of the pop-up's entry; 0 for none.
    int GetFormat() const;
    void UpdPreview(bool init, bool rawText);
};

short CTXTDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData);
