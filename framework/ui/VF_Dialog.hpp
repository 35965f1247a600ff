// The framework's dialog services over the host's dialog manager: alerts and
// questions, texts and numbers read from dialog items, the colour picker, the
// About window and the arc segmentation dialog.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/types/ApiAttributes.hpp"
#include "host/dg/DG.hpp"

// The framework's own localized string list (plus the interface language).
constexpr short kVF_FrameworkStrings = 32710;

class VF_Dialog {
public:
    // Alert kinds: -1 error, -2 question, -3 information.
    // A message with the one localized button.
    static void ShowAlert(short kind, VF_String const& title, VF_String const& large, VF_String const& small);
    // A question with up to three buttons; answers the pressed one, 1 to 3.
    static short ShowCondition(short kind, VF_String const& title, VF_String const& large, VF_String const& small,
                               VF_String const& button1, VF_String const& button2, VF_String const& button3);

    static VF_String GetText(short dialId, short item);
    // Index 0: the selected entry.
    static VF_String GetPopupText(short dialId, short item, short index);
    static VF_String LongToString(int value, short format);
    static VF_String DoubleToString(double value, short format);
    static VF_String DoubleToStringUnit(DGUnitData const* unit, double value, short format);
    // The system colour picker from `colour`; true (and the chosen colour)
    // when the user confirms.
    static bool SystemColor(API_RGBColor& colour, VF_String* title);

    // The modal About window (dialog 32730). Answers 10, 11 or 12 after a
    // click on the picture with modifier keys, else 1 when it ended with 1
    // and 2 otherwise.
    static short About(VF_String const& name, VF_Location* docLocation, long value, VF_String const& version,
                       VF_String const& maker, VF_String const& date, short picture1, short picture2,
                       VF_String const& info);
    // The sentence shown when a document cannot be opened.
    static VF_String SetPrefixString(VF_String const& subject, bool firstForm, VF_String const& leadIn,
                                     bool lowerCase);
};

// The user data of the About window's callback.
struct VF_Dialog_AboutData {
    VF_String name;
    VF_String docLocation;
    short picture1 = 0;
    short picture2 = 0;
    short result = 0;  // set by a click on the picture
    long value = 0;
    VF_String version;
    VF_String maker;
    VF_String date;
    VF_String info;
};

short VF_Dialog_AboutCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData msgData);

// The arc segmentation dialog's record; the caller owns it.
struct VF_Dialog_ArcSegmentationData {
    long nArcDiv;      // segments of an arc whose radius is above rLim (item 6)
    double rLim;       // radius limit (item 10)
    long nArcDivR;     // segments of an arc whose radius is rLim or less (item 12)
    bool optionOn;     // the check box (item 13)
    bool optionShown;  // offer the check box
};

short VF_Dialog_ArcSegmentationCallBack(short message, short dialId, short item, DGUserData userData,
                                        DGMessageData msgData);

// The host text of a string: empty for the null and the empty string.
GS::UniString VF_ToUniString(VF_String const& text);
// The string of a host text (the empty string for an empty text).
VF_String VF_FromUniString(GS::UniString const& text);
// A string of the framework's list in the current interface language.
VF_String VF_FrameworkString(long index);
