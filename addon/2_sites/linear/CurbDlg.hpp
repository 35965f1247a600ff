// The curb settings dialog: a simple section (height, top width, two face
// angles, one material) or a profile attribute, the curb and 3D pens, the
// resolution, layer and ID.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/CurbData.hpp"

class CCurbDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 468;
    static constexpr short kResource = 32651;

    CDlgBase base;
    CurbData* data = nullptr;
    bool flag = false;
    ChangeFlags<12> changes;
    CurbData work;

    bool ShowDialog(CurbData* record, bool flag);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void Enabling();
};

short CCurbDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
