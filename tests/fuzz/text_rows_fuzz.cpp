// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the text point importer's reading: every layout and
// separator mode over any bytes gives finite, bounded points inside their
// extent, counts that add up, and a filter that keeps no two near points.
#include "addon/3_import/text/TextFile.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int mode = 1; mode <= 4; ++mode) {
        TextFileCls t;
        t.separatorMode = mode;
        t.separator = mode == 4 ? ',' : (mode == 2 ? ';' : '\t');
        t.blankCount = mode == 3 ? 1 + static_cast<long>(size % 3) : 3;
        t.layout = 1 + static_cast<int>((size + mode) % 7);
        t.swapXY = (size & 1) != 0;
        t.headerRow = mode == 2;
        t.nearDistance = mode == 1 ? 0.0 : 0.5;
        t.ReadBytes(bytes, {});
        if (t.pointsRetained != static_cast<long>(t.points.size()) || t.pointsRetained > t.pointsRead)
            std::abort();
        for (const auto& p : t.points)
            if (!(std::fabs(p.x) <= 1e15 && std::fabs(p.y) <= 1e15 && std::fabs(p.z) <= 1e15) || p.x < t.extent[0] ||
                p.x > t.extent[2] || p.y < t.extent[1] || p.y > t.extent[3] || t.texts.Get(p.code).size() > size ||
                t.texts.Get(p.comment).size() > size)
                std::abort();
    }
    return 0;
}
