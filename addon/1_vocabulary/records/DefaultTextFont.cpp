/*
 * Finds the font name in two host queries: the text tool's defaults give a font index, and the
 * attribute with that index gives the name.
 */
#include "addon/1_vocabulary/records/DefaultTextFont.hpp"

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiElements.hpp"

#include <cstring>

VF_String DefaultTextFontName()
{
    API_Element text;
    // Zeroed before the type is set, so the request carries no stack garbage.
    std::memset(&text, 0, sizeof text);
    text.header.typeID = API_ElemType_Text;
    if (ACAPI_Element_GetDefaults(&text, nullptr) != NoError)
        return VF_String();
    API_Attribute font;
    std::memset(&font, 0, sizeof font);
    font.header.typeID = API_AttrType_Font;
    font.header.index = text.text.font;
    if (ACAPI_Attribute_Get(&font) != NoError)
        return VF_String();
    return VF_String(font.header.name, VF_String::EncPlatform);
}
