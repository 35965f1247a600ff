// Fuzz entry point of the element user-data record reader: records come from
// project files, so any length and any bytes must be read without touching
// anything past the record. The first byte chooses the kind and the form.
// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
#include "addon/1_vocabulary/UserData.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Entities kind = static_cast<Entities>(static_cast<int>(data[0] % 27) - 1);
    // The record alone, in a block of its exact size, so a read past it is seen.
    std::vector<char> record(data + 1, data + size);
    UserData ud;
    ud.ReadRecord(kind, record.data(), record.size());
    ud.ReadFromRecord(kind, record.data(), record.size());
    ud.ReadOldRecord(kind, record.data(), record.size());
    // What was read must write back into the fixed forms.
    char current[UserData::kSize] = {};
    ud.WriteRecord(kind, current);
    char old[UserData::kOldSize] = {};
    ud.WriteOldRecord(kind, old);
    return 0;
}
