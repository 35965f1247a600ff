// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the DXF group-code reader and its entity records: any
// bytes give records with finite, bounded coordinates, or a clear error.
#include "import/dxf/DXFPairs.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DXFFile::PairReader reader(bytes, "fuzz.dxf");
    DXFFile::Pair pair;
    while (reader.Next(pair))
        if (pair.value.data() < bytes.data() || pair.value.data() + pair.value.size() > bytes.data() + bytes.size())
            std::abort();
    std::vector<DXFFile::Entity> entities;
    std::string error;
    if (DXFFile::ReadEntities(bytes, "fuzz.dxf", entities, error)) {
        for (const auto& e : entities)
            for (const auto& p : e.points)
                for (double v : p)
                    if (!(std::fabs(v) <= DXFFile::kMaxCoordinate))
                        std::abort();
    } else if (error.rfind("fuzz.dxf: ", 0) != 0 || !entities.empty()) {
        std::abort();
    }
    return 0;
}
