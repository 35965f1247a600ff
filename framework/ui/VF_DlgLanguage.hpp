// The language dialog: the user picks one of the seven interface languages
// from a list of flags; the choice is previewed at once, restored on Cancel
// and written to the shared settings on OK.
#pragma once

#include "framework/core/VF_String.hpp"
#include "host/dg/DG.hpp"

struct VF_Dlg_LanguageData {
    VF_String text;       // the caller's text; not shown
    short startLanguage;  // the language at opening
};

// True when the dialog was closed with its button 1.
bool VF_Dlg_Language(VF_String const& text);
short VF_Dlg_LanguageCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData msgData);
