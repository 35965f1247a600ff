// fuzz-libs: framework_ui framework_geometry framework_core host
// The update check's versions file.
#include <cstddef>
#include <cstdint>
#include <string>
#include "framework/ui/VF_AddonUpdate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The text constructor reads a length of 0 as "up to the terminator", so
    // the bytes go through a terminated copy.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const VF_String text(bytes.c_str(), static_cast<unsigned int>(bytes.size()), VF_String::EncUTF8);
    VF_List<VF_AddonUpdate_Message> messages;
    VF_List<VF_AddonUpdate_Addon> addons;
    VF_List<VF_AddonUpdate_Library> libraries;
    VF_AddonUpdate_ParseVersions(text, messages, addons, libraries);
    return 0;
}
