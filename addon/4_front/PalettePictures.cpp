/*
 * Remembers, per dialog and item, the name of the picture last found there, or an empty string
 * after a failed search.
 */
#include "addon/4_front/PalettePictures.hpp"

#include <cstring>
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
    // Picture parts are named with their file extension: the name goes unchanged.
    API_LibPart part;
    // Zeroed first, so the delete below meets a null pointer if the search sets no location.
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    const bool found = VF_LibPart::Search(name, API_LibTypePicture, part) == 0;
    delete part.location;
    if (found) {
        VF_CString text = name.ToCStr(VF_String::EncUTF8);
        shown = text.Get() != nullptr ? text.Get() : "";
    }
    // A failed search overwrites the entry too, so an earlier name does not outlast it.
    Drawn()[{dialId, item}] = shown;
}

std::string DrawnPalettePicture(short dialId, short item)
{
    auto it = Drawn().find({dialId, item});
    return it == Drawn().end() ? std::string() : it->second;
}

void ForgetPalettePictures() { Drawn().clear(); }
