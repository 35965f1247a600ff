/*
 * Passes a font name through a zeroed 256-byte buffer and replaces it with the default text font
 * when the project does not hold it.
 */
#include "addon/2_sites/base/FontName.hpp"

#include <cstring>

#include "addon/1_vocabulary/records/DefaultTextFont.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/gsroot/UniString.hpp"

void CheckFontName(VF_String& name)
{
    char cut[256];
    // Zeroed first, so a null conversion result leaves an empty name for the font check below.
    std::memset(cut, 0, sizeof cut);
    const VF_CString bytes = name.ToCStr(VF_String::EncPlatform);
    if (bytes.Get() != nullptr)
        CHTruncate(bytes.Get(), cut, sizeof cut);
    name = VF_String(cut, VF_String::EncPlatform);
    if (VF_Fonts::FontExists(name))
        return;
    const VF_String fallback = DefaultTextFontName();
    if (fallback.GetLength() > 0)
        name = fallback;
}
