// The sub-palettes: eight small palettes of image buttons that the tool
// palette opens beside itself, one at a time. They are one family: each
// differs only in its dialog, its buttons (a command of the settings store
// each, the last one the user guide) and their pictures, as the table in
// SubPalettes.cpp gives.
#pragma once

#include <cstdint>

#include "framework/core/VF_String.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/dg/DG.hpp"

class Main;

// One button: the command it runs (null: the user guide) and its normal picture.
struct SubPltButton {
    void (Main::*command)();
    const char* picture;
};

// Where a palette sits beside the tool palette.
enum class SubPltPlace { Beside, RightEdge };

struct SubPltDef {
    short resId;
    short count;  // N: the buttons are the dialog's items 1 to N
    const SubPltButton* buttons;
    SubPltPlace place;
};

// The state record of an open or closed sub-palette.
struct SubPltState {
    short dialId;          // 0 while closed
    std::uint32_t openFlags;  // the window kinds given to Open
    bool enabled;
    short pressed;  // the button whose command runs, 0 for none
};

enum SubPltKind {
    kInputsPlt,
    kInputsSOSIPlt,
    kInputsASCPlt,
    kEarthsPlt,
    kUrbansPlt,
    kSettingsPlt,
    kSectWindPlt,
    kWSWindPlt,
    kSubPltCount,
};

SubPltDef const& SubPltDefinition(int kind);

template <int K>
class SubPlt {
public:
    static SubPltDef const& Def() { return SubPltDefinition(K); }

    void Reset();
    void Open(unsigned int flags);
    void Close();
    void SetPosition();
    void Update();
    void ShowHide();
    void ShowHideMsg(bool hide);
    void EnableDisable(bool enable);
    bool IsOpenAndVisible() const;
    VF_String GetImg(short item) const;
    VF_String GetImgPressed(short item) const;
    VF_String GetImgDisable(short item) const;
    void MsgUpdate(short item, long long msgData);
    void MsgClick(short item);

    static short CallBack(short message, short dialId, short item, DGUserData userData, DGMessageData msgData);
    static GSErrCode Control_CallBack(std::int32_t dialId, API_PaletteMessageID message, long long param);

    SubPltState state{0, 0, true, 0};
};

using CInputsPlt = SubPlt<kInputsPlt>;
using CInputsSOSIPlt = SubPlt<kInputsSOSIPlt>;
using CInputsASCPlt = SubPlt<kInputsASCPlt>;
using CEarthsPlt = SubPlt<kEarthsPlt>;
using CUrbansPlt = SubPlt<kUrbansPlt>;
using CSettingsPlt = SubPlt<kSettingsPlt>;
using CSectWindPlt = SubPlt<kSectWindPlt>;
using CWSWindPlt = SubPlt<kWSWindPlt>;

extern CInputsPlt gCInputsPlt;
extern CInputsSOSIPlt gCInputsSOSIPlt;
extern CInputsASCPlt gCInputsASCPlt;
extern CEarthsPlt gCEarthsPlt;
extern CUrbansPlt gCUrbansPlt;
extern CSettingsPlt gCSettingsPlt;
extern CSectWindPlt gCSectWindPlt;
extern CWSWindPlt gCWSWindPlt;

// Every sub-palette, in the order the tool palette closes and updates them.
template <class F>
void ForEachSubPlt(F f)
{
    f(gCInputsPlt);
    f(gCInputsSOSIPlt);
    f(gCInputsASCPlt);
    f(gCEarthsPlt);
    f(gCUrbansPlt);
    f(gCSettingsPlt);
    f(gCSectWindPlt);
    f(gCWSWindPlt);
}

// The user guide's address (the documentation beside the add-on).
VF_String UserGuideAddress();
