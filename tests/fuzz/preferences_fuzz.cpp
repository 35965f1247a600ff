// Preferences files.
#include <cstddef>
#include <cstdint>

#include "framework/core/VF_Preferences.hpp"
#include "host/types/Report.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // LoadPreferences takes a location, not a buffer, so the bytes go through a file.
    const auto file = Fuzz::WriteScratch("prefs.prf", data, size);
    VF_Preferences prefs;
    prefs.LoadPreferences(VF_Location(VF_String(file.c_str(), VF_String::EncUTF8)), true);
    // One process runs many inputs, so reports are cleared after each.
    HostReport::Clear();
    return 0;
}
