// The ditch settings dialog: a simple trapezoid (top and bottom width,
// depth, bank angles, surface material) or a profile attribute, a cut in the
// terrain or a ditch drawn only in plan (with its wall thickness), and for a
// ditch that follows a road, its place beside the line and the distance.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/DitchData.hpp"

class CDitchDlg {
public:
    static constexpr short kWidth = 630;
    static constexpr short kHeight = 615;
    static constexpr short kResource = 32650;

    CDlgBase base;
    DitchData* data = nullptr;
    bool following = false;
    bool editing = false;
    ChangeFlags<21> changes;
    DitchData work;

    bool ShowDialog(DitchData* record, bool following, bool editing);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void PlacementRule();
    void SectionRule();
    void ThicknessRule();
    void EditModeRule();
};

short CDitchDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
