// The plateau settings dialog: level or sloped, level and slope, the cut and
// fill slopes and their extensions, arc resolution, the three materials, the
// plan display, layer and element ID. It writes back only what the user
// changed and flags it, so an edit of several plateaus changes only that.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/DiggingData.hpp"

class CPlateauDlg {
public:
    static constexpr short kWidth = 560;
    static constexpr short kHeight = 593;

    // True on OK. `locked`: the level/sloped choice cannot change (editing);
    // `allSloped`: every edited plateau is sloped.
    bool ShowDialog(DiggingData* record, bool locked, bool allSloped);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

    CDlgBase base;
    DiggingData* data = nullptr;
    ChangeFlags<19> changes;
    bool slopedLocked = false;
    bool allSloped = false;
    DiggingData work;

private:
    void Read();
};

short CPlateauDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
