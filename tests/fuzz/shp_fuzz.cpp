// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the shapefile main-file reader: any bytes must be read
// without touching anything past them, and every record kept must be sound.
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
    // A block of the exact size, so a read past it is seen.
    const std::vector<std::uint8_t> file(data, data + size);
    GISCls gis;
    gis.ReadSHPBytes(file.data(), file.size());
    for (std::size_t i = 0; i < gis.RecordCount(); ++i) {
        const GISRecord r = gis.Record(i);
        const auto pts = gis.Points(r);
        for (auto s : gis.PartStarts(r))
            if (s < 0 || std::size_t(s) >= pts.size())
                std::abort();
        if (SHPTypeHasZ(r.shapeType) && gis.Z(r).size() != pts.size())
            std::abort();
        // Touch every value, so one lying outside the lists is seen.
        volatile double sum = 0;
        for (const auto& p : pts)
            sum = sum + p.x + p.y;
        for (double v : gis.Z(r))
            sum = sum + v;
        for (auto t : gis.PartTypes(r))
            sum = sum + t;
    }
    // Read again from a source handing out 7 bytes at a time, without the
    // length: the same records, however the file is cut into blocks.
    GISCls blocks;
    blocks.ReadSHP(Fuzz::ChunkedSource(file.data(), file.size(), 7), 0);
    if (blocks.RecordCount() != gis.RecordCount() || blocks.skippedRecords != gis.skippedRecords ||
        blocks.truncated != gis.truncated)
        std::abort();
    return 0;
}
