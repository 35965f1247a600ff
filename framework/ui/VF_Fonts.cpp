/*
 * Keeps one static list of font records, which Load fills, sorts and strips of repeated names
 * before RefreshDefaultFont looks up the default text font in it. The user-font queries filter
 * that list by the kind of the default text font and ask the host for that font again on each
 * call, so a changed default takes effect there without a new Load. Until Load has run the list is
 * empty and no user font is found.
 */
#include "framework/ui/VF_Fonts.hpp"

#include <cstring>

#include "framework/core/quendra.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/types/ApiElements.hpp"
#include "host/dg/DG.hpp"

VF_List<API_FontType> VF_Fonts::fFonts;
long VF_Fonts::fDefFontIdx = -1;

namespace {

VF_String CNameOf(API_FontType const& font)
{
    // strnlen stops at the size of the field, so a name that fills it without a closing NUL is
    // still read within its bounds.
    return VF_String(font.head.name, static_cast<unsigned int>(strnlen(font.head.name, sizeof font.head.name)),
                     VF_String::EncPlatform);
}

// The Unicode name when the record carries one, else the C name.
VF_String NameOf(API_FontType const& font)
{
    if (font.head.uniStringNamePtr != nullptr)
        return VF_FromUniString(*font.head.uniStringNamePtr);
    return CNameOf(font);
}

bool SameName(VF_String const& a, VF_String const& b) { return VF_String::CompareIgnoreCase(a, 0, b, 0, 0) == 0; }

// The font attribute of the default text element.
bool DefaultTextFont(API_FontType& font)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    quendra::ElementHelpers::SetTypeId(element, API_ElemType_Text);
    quendra::ElementHelpers::SetVariationId(element, static_cast<API_ElemVariationID>(0));
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError)
        return false;
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Font;
    attr.header.index = element.text.font;
    if (ACAPI_Attribute_Get(&attr) != NoError)
        return false;
    font = attr.font;
    // The pointer is cleared so that the record handed out carries only its C name; NameOf then
    // falls back to that name, as it does for the records Load stores.
    font.head.uniStringNamePtr = nullptr;
    return true;
}

}  // namespace

bool VF_Fonts::SortFonts(API_FontType* a, API_FontType* b, void*)
{
    return VF_String::CompareIgnoreCase(NameOf(*a), 0, NameOf(*b), 0, 0) < 0;
}

bool VF_Fonts::Load()
{
    API_AttributeIndex n = -1;
    if (ACAPI_Attribute_GetNum(API_AttrType_Font, &n) != NoError)
        n = -1;
    fFonts.Reset();
    if (n < 1)
        return true;
    for (API_AttributeIndex i = 1; i <= n; ++i) {
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Font;
        attr.header.index = i;
        if (ACAPI_Attribute_Get(&attr) != NoError)
            continue;
        // A font whose header flags are set is one the host marks (hidden or
        // missing); leave it out and read on, so that one such font does not
        // hide every font after it.
        if (static_cast<std::int16_t>(attr.header.flags) > 0)
            continue;
        attr.font.head.uniStringNamePtr = nullptr;
        fFonts.AddData(attr.font, -1);
    }
    if (fFonts.GetCount() > 1)
        fFonts.QuickSort(&VF_Fonts::SortFonts, reinterpret_cast<char*>(fFonts.GetData()), fFonts.GetCount(),
                         sizeof(API_FontType), nullptr);
    // Sorting has put equal names side by side, so comparing neighbours is enough. Running
    // downwards keeps the positions still to be visited valid after a deletion: with Arial, ARIAL,
    // Times, position 2 stays, position 1 is deleted and position 0 is kept.
    for (long i = fFonts.GetCount() - 1; i >= 1; --i)
        if (SameName(NameOf(fFonts[i]), NameOf(fFonts[i - 1])))
            fFonts.DeleteData(i);
    return RefreshDefaultFont();
}

bool VF_Fonts::RefreshDefaultFont()
{
    API_FontType font;
    if (!DefaultTextFont(font))
        return false;
    const VF_String name = NameOf(font);
    // The font is searched by name because sorting and deletion cut the link between list position
    // and attribute index. When the default cannot be read the old position stays; when it is read
    // but not listed the position becomes -1.
    fDefFontIdx = -1;
    for (long i = 0; i < fFonts.GetCount(); ++i)
        if (SameName(NameOf(fFonts[i]), name)) {
            fDefFontIdx = i;
            break;
        }
    return true;
}

VF_String VF_Fonts::GetDefaultFontName()
{
    API_FontType font;
    if (!DefaultTextFont(font))
        return VF_String("", VF_String::EncPlatform);
    return CNameOf(font);
}

void VF_Fonts::GetUserFonts(VF_List<VF_String>& names)
{
    names.Reset();
    API_FontType def;
    if (!DefaultTextFont(def))
        return;
    for (long i = 0; i < fFonts.GetCount(); ++i)
        if (fFonts[i].kind == def.kind)
            names.AddData(CNameOf(fFonts[i]), -1);
}

bool VF_Fonts::FontExists(VF_String const& name)
{
    VF_List<VF_String> names;
    GetUserFonts(names);
    for (long i = 0; i < names.GetCount(); ++i)
        if (SameName(names[i], name))
            return true;
    return false;
}

void VF_Fonts::SetDlgPopUp(short dialId, short item, VF_String const& name)
{
    VF_List<VF_String> names;
    GetUserFonts(names);
    const VF_String defName = GetDefaultFontName();
    if (names.GetCount() == 0) {
        DGPopUpSelectItem(dialId, item, 1);
        return;
    }
    // Entries count from 1, so 0 can mark that the wanted name was not found. If it is missing and
    // the default font is entry 3, entry 3 is selected.
    short chosen = 0;
    short defItem = 1;
    for (short i = 1; i <= names.GetCount(); ++i) {
        DGPopUpInsertItem(dialId, item, i);
        DGPopUpSetItemText(dialId, item, i, VF_ToUniString(names[i - 1]));
        if (!name.IsEmpty() && SameName(name, names[i - 1]))
            chosen = i;
        if (!defName.IsEmpty() && SameName(defName, names[i - 1]))
            defItem = i;
    }
    DGPopUpSelectItem(dialId, item, chosen != 0 ? chosen : defItem);
}
