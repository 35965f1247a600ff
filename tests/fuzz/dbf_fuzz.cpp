// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the dBASE table reader: any bytes must be read without
// touching anything past them, and every cell must be reachable.
#include "import/shape/ShapeRead.hpp"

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
    std::size_t pos = 0;
    DBFTable blocks;
    blocks.ReadDBF(
        [&](std::uint8_t* into, std::size_t max) {
            const std::size_t n = std::min({std::size_t(13), max, size - pos});
            if (n != 0)  // an empty input has no bytes to point at
                std::memcpy(into, file.data() + pos, n);
            pos += n;
            return n;
        },
        0);
    if (blocks.RecordCount() != t.RecordCount() || blocks.FieldCount() != t.FieldCount())
        std::abort();
    for (std::int64_t r = 0; r < t.RecordCount(); ++r)
        for (std::size_t f = 0; f < t.FieldCount(); ++f)
            if (blocks.Cell(r, f) != t.Cell(r, f))
                std::abort();
    return 0;
}
