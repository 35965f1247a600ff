// The project's font list: the host's font attributes read once at start-up,
// sorted by name (case ignored) without duplicates, with the position of the
// default text font; the user's fonts (those of the default text font's kind)
// fill font pop-ups and check font names read from library parts.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiAttributes.hpp"

class VF_Fonts {
public:
    static VF_List<API_FontType> fFonts;
    static long fDefFontIdx;  // position of the default text font, -1 when absent

    // Reads the fonts. A font the host cannot read, or one whose header flags
    // mark it, is left out; the others are read.
    static bool Load();
    static bool SortFonts(API_FontType* a, API_FontType* b, void* user);
    static bool RefreshDefaultFont();
    static VF_String GetDefaultFontName();
    static bool FontExists(VF_String const& name);
    static void GetUserFonts(VF_List<VF_String>& names);
    // Fills a pop-up with the user fonts and selects `name`, else the
    // default text font, else entry 1.
    static void SetDlgPopUp(short dialId, short item, VF_String const& name);
};
