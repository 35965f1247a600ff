// Where the add-on's PDF documentation lives: a "Documentation" folder beside
// the add-on, one file per interface language.
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/io/File.hpp"

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;

// A version of -1 is left out, and the two numbers are joined without a separator: prefix ITA_,
// name Guide, versions 3 and 1 and an empty suffix give ITA_Guide_31.pdf.
VF_String FileName(char const* prefix, VF_String const& name, short version1, short version2, VF_String const& suffix)
{
    VF_String file = VF_String(prefix, kPlatform) + name;
    if (version1 != -1)
        file += VF_String("_", kPlatform) + VF_String(std::to_string(version1).c_str(), kPlatform);
    if (version2 != -1)
        file += VF_String(std::to_string(version2).c_str(), kPlatform);
    if (!suffix.IsEmpty())
        file += suffix;
    file += ".pdf";
    return file;
}

char const* LanguagePrefix(short language)
{
    switch (language) {
    case 0: return "ITA_";
    case 1: return "INT_";
    case 2: return "FRA_";
    case 3: return "GER_";
    case 4: return "SPA_";
    case 5: return "JPN_";
    // Any value outside 0 to 5 ends here, so the caller gets a prefix for whatever language number
    // is set.
    default: return "RUS_";
    }
}

}  // namespace

VF_Location VF_General::DocLoc(VF_String const& name, short version1, short version2, VF_String const& suffix)
{
    VF_Location loc;
    loc.AddOnLocation(false);
    loc.SetLastName("Documentation");
    loc.Set(VF_String(loc) + "/" + FileName(LanguagePrefix(gVF_Language), name, version1, version2, suffix));
    // Language 1 already uses INT_, so it has no other file to fall back on. For the rest only the
    // last name is replaced, which keeps the folder; the INT_ file itself is not probed.
    if (gVF_Language != 1) {
        IO::File probe(static_cast<IO::Location>(loc), IO::File::Fail);
        if (probe.GetStatus() != NoError)
            loc.SetLastName(FileName("INT_", name, version1, version2, suffix));
    }
    return loc;
}
