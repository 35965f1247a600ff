// Settings files (and the suite marker file, which shares their records).
#include <cstddef>
#include <cstdint>

#include "framework/core/VF_AddonSettings.hpp"
#include "host/types/Report.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = Fuzz::WriteScratch("settings.dat", data, size);
    VF_List<VF_Setting> list;
    VF_AddonSettings_ReadRecords(VF_Location(VF_String(file.c_str(), VF_String::EncUTF8)), list);
    HostReport::Clear();
    return 0;
}
