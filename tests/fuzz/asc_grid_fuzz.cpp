// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the ESRI ASCII grid reader: any bytes give a grid whose
// cells lie inside its header's bounds, or a clear error, never a crash; the
// grid importer agrees, its points no more than the cells and inside its extent.
#include "addon/3_import/asc/ASCFile.hpp"
#include "addon/3_import/asc/ASCGrid.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ASCFile::Grid grid;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ASCFile::ReadGrid(bytes, "fuzz.asc", grid, error)) {
        if (!error.empty() || grid.cellsRead != grid.ncols * grid.nrows || grid.cells.size() > size)
            std::abort();
        for (const auto& cell : grid.cells)
            if (cell.row < 0 || cell.row >= grid.nrows || cell.col < 0 || cell.col >= grid.ncols)
                std::abort();
    } else if (error.rfind("fuzz.asc: ", 0) != 0 || !grid.cells.empty()) {
        std::abort();
    }
    ASCFile::ASCFileCls importer;
    importer.nearDistance = size % 2 == 0 ? 0.0 : 0.5;
    std::string why;
    const bool read = importer.ReadBytes(bytes, {}, why);
    if (read != error.empty() || importer.PointCount() > grid.cells.size() ||
        importer.pointsRetained != static_cast<long>(importer.PointCount()))
        std::abort();
    // The points as they would be made: as many as counted, inside the extent.
    const PointRuns runs = importer.Runs();
    ImportPoint room[64];
    std::size_t handed = 0;
    for (std::span<const ImportPoint> run; !(run = runs(room)).empty();) {
        handed += run.size();
        for (const auto& p : run)
            if (p.x < importer.extent[0] || p.x > importer.extent[2] || p.y < importer.extent[1] || p.y > importer.extent[3])
                std::abort();
    }
    if (handed != importer.PointCount())
        std::abort();
    return 0;
}
