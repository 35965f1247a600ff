// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the dBASE table reader: any bytes must be read without
// touching anything past them, and every cell must be reachable.
#include "import/shape/ShapeRead.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file(data, data + size);
    DBFTable t;
    t.ReadDBFBytes(file.data(), file.size());
    std::size_t total = 0;
    for (std::int64_t r = 0; r < t.RecordCount(); ++r)
        for (std::size_t f = 0; f < t.FieldCount(); ++f)
            total += t.Cell(r, f).size();
    if (total > size)
        std::abort();
    return 0;
}
