// Library-part files: the whole file, then its parameter section on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/library/PartFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HostLibrary::PartFile part;
    std::string error;
    HostLibrary::ParsePartFile(text, part, error);
    std::vector<HostLibrary::ParamDef> params;
    HostLibrary::ParseParamSection(text, params, error);
    return 0;
}
