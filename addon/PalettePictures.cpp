/*
 * Keeps, per dialog and item, the name of the picture last requested there, for later lookup;
 * nothing is painted here.
 */
#include "addon/PalettePictures.hpp"

#include <map>
#include <utility>

#include "framework/core/VF_LibPart.hpp"

namespace {

std::map<std::pair<short, short>, std::string>& Drawn()
{
    static std::map<std::pair<short, short>, std::string> drawn;
    return drawn;
}

}  // namespace

void DrawPalettePicture(short dialId, short item, long long, VF_String const& name)
{
    std::string shown;
    if (VF_LibPart::Index(name, API_LibTypePicture) > 0) {
        VF_CString text = name.ToCStr(VF_String::EncUTF8);
        shown = text.Get() != nullptr ? text.Get() : "";
    }
    // A name not found in the library still overwrites the entry, with empty text.
    Drawn()[{dialId, item}] = shown;
}

std::string DrawnPalettePicture(short dialId, short item)
{
    auto it = Drawn().find({dialId, item});
    // Empty means either never drawn or picture not found.
    return it == Drawn().end() ? std::string() : it->second;
}

void ForgetPalettePictures() { Drawn().clear(); }
