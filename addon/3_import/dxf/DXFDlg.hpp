// The DXF import dialog: which layers are read and which give break lines,
// the drawing's scale and unit, the two filter distances, grouping, and the
// pens, line type and point code of what the import makes. It edits the
// importer in place.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"

class DXFFileCls;

class CDXFDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 643;

    CDlgBase base;
    DXFFileCls* importer = nullptr;
    bool allLayers = true;      // what the "all layers" buttons apply next
    bool allBreakLines = true;  // what the "all break lines" buttons apply next

    bool ShowDialog(void* importer);

    void SetItems();
    void GetItems();
    void InitLayers();
    void UpdateState(long layer, short row);
    short MsgClick(short item, long long data);
    void MsgChange(short item);
    void MsgTrack(short item);
};

short CDXFDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData);
