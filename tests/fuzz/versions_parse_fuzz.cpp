// The update check's versions file.
#include "framework/ui/VF_AddonUpdate.hpp"
#include "tests/fuzz/FuzzEntry.hpp"

LANTOVA_FUZZ_ENTRY(versions_parse)
{
    if (size > (1u << 20))
        return 0;
    const VF_String text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size), VF_String::EncUTF8);
    VF_List<VF_AddonUpdate_Message> messages;
    VF_List<VF_AddonUpdate_Addon> addons;
    VF_List<VF_AddonUpdate_Library> libraries;
    VF_AddonUpdate_ParseVersions(text, messages, addons, libraries);
    return 0;
}
