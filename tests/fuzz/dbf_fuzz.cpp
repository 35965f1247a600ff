// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the dBASE table reader: any bytes must be read without
// touching anything past them, and every cell must be reachable.
#include "addon/3_import/shape/ShapeRead.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    // Read again from a source handing out 13 bytes at a time, without the
    // length: the same cells.
    DBFTable blocks;
    blocks.ReadDBF(Fuzz::ChunkedSource(file.data(), file.size(), 13), 0);
    if (blocks.RecordCount() != t.RecordCount() || blocks.FieldCount() != t.FieldCount())
        std::abort();
    for (std::int64_t r = 0; r < t.RecordCount(); ++r)
        for (std::size_t f = 0; f < t.FieldCount(); ++f)
            if (blocks.Cell(r, f) != t.Cell(r, f))
                std::abort();
    return 0;
}
