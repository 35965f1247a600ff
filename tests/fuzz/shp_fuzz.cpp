// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the shapefile main-file reader: any bytes must be read
// without touching anything past them, and every record kept must be sound.
#include "import/shape/ShapeRead.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A block of the exact size, so a read past it is seen.
    const std::vector<std::uint8_t> file(data, data + size);
    GISCls gis;
    gis.ReadSHPBytes(file.data(), file.size());
    for (const auto& r : gis.records) {
        for (auto s : r.partStarts)
            if (s < 0 || std::size_t(s) >= r.points.size())
                std::abort();
        if (!r.z.empty() && r.z.size() != r.points.size())
            std::abort();
    }
    return 0;
}
