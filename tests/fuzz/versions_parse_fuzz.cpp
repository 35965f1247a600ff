// fuzz-libs: framework_ui framework_geometry framework_core host
// The update check's versions file.
#include <cstddef>
#include <cstdint>
#include "framework/ui/VF_AddonUpdate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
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
