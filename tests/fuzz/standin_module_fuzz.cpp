// Stand-in module files: the check of a module's head that runs before the
// dynamic loader sees the file (the loader itself is never fuzzed: loading
// runs the module's code).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/library/StandInModule.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t head = std::min(size, HostLibrary::kModuleHeadBytes);
    HostLibrary::CheckModuleHeader(std::span<const unsigned char>(data, head), size);
    // The same head claimed by a longer or a shorter file.
    HostLibrary::CheckModuleHeader(std::span<const unsigned char>(data, head), std::uint64_t(size) * 1000 + 7);
    HostLibrary::CheckModuleHeader(std::span<const unsigned char>(data, head), size / 2);
    return 0;
}
