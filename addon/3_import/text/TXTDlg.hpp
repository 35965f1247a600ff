// The text point-file import dialog: header row, swap, unit, column layout,
// decimal mark, separator, near distance and the survey points' settings,
// with a live preview of the first rows. It edits the importer in place.
#pragma once

#include "addon/3_import/base/ImportDlgCommon.hpp"

class TextFileCls;

class CTXTDlg : public PointFileDlg<CTXTDlg, TextFileCls> {
public:
    static constexpr short kWidth = 590;
    static constexpr short kHeight = 612;

    CTXTDlg();
    void SetItems();
    // The header row and the layout, then the items the frame shares.
    void GetItems();
    void MsgChange(short item);
    // The layout code of the pop-up's entry; 0 for none.
    int GetFormat() const;
    void UpdPreview(bool init, bool rawText);
};
