// The settings dialog of level and point markers: type and size of the
// marker, its pens, the text's font, size, angle and style, what the marker
// shows (level, code, comment), the layer and whether it is active.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"

class CMarkDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 483;
    CDlgBase base;
    MarkerData* data = nullptr;
    ChangeFlags<MarkerDataChg::kFields> changes;
    bool levelOnly = false;
    bool editing = false;
    bool pointsOnly = false;
    MarkerData work;

    // True on OK, which has written the changed fields into `record`.
    bool ShowDialog(void* record, bool levelOnly, bool editing, bool pointsOnly);

    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);
    void SetStrIfChg(short id, VF_String const& value);

    // The pop-up entry (1 to 7) of three show flags, and the flags of an entry.
    static short ShowEntry(std::int16_t level, std::int16_t code, std::int16_t comment);
    static void ShowFlags(short entry, std::int16_t& level, std::int16_t& code, std::int16_t& comment);

private:
    void ReadControls();
    bool ShowLocked() const { return editing && !pointsOnly; }
};

short CMarkDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
