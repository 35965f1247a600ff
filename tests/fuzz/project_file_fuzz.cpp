// libFuzzer entry point: the project-file reader on any bytes. Build with
// clang -fsanitize=fuzzer (cmake -DLANTOVA_FUZZ=ON); the corpus in
// corpus/project_file is replayed as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/model/ProjectFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HostModel::Project out;
    std::string error;
    HostModel::ReadProjectText(std::string(reinterpret_cast<const char*>(data), size), out, error);
    return 0;
}
