// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// Fuzz entry point of the DXF group-code reader and its entity records: any
// bytes give records with finite, bounded coordinates, or a clear error; the
// importer's stores keep their counts, and no stored vertex is stored twice.
#include "addon/3_import/dxf/DXFFile.hpp"
#include "addon/3_import/dxf/DXFPairs.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Puts one input through four passes: single pairs, whole entities, a drawing read in one go
// against one read in pieces, then the importer. A broken rule ends in abort, which the fuzzer
// reports as a crash; rejected input is a normal result and still returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DXFFile::PairReader reader(bytes, "fuzz.dxf");
    DXFFile::Pair pair;
    // Each value is a view that must lie within the input; an empty one sitting exactly at the end
    // passes.
    while (reader.Next(pair))
        if (pair.value.data() < bytes.data() || pair.value.data() + pair.value.size() > bytes.data() + bytes.size())
            std::abort();
    std::vector<DXFFile::Entity> entities;
    std::string error;
    if (DXFFile::ReadEntities(bytes, "fuzz.dxf", entities, error)) {
        // The comparison is negated so that a NaN, for which <= is false, aborts too.
        for (const auto& e : entities)
            for (const auto& p : e.points)
                for (double v : p)
                    if (!(std::fabs(v) <= DXFFile::kMaxCoordinate))
                        std::abort();
    } else if (error.rfind("fuzz.dxf: ", 0) != 0 || !entities.empty()) {
        std::abort();
    }
    // Read again in small blocks, as a file is read: the same drawing or the same fault.
    {
        DXFFile::Drawing whole, blocks;
        std::string wholeError, blockError;
        const bool wholeRead = DXFFile::ReadDrawing(bytes, "fuzz.dxf", whole, wholeError);
        std::size_t at = 0;
        // Pieces are 1 to 13 bytes long, chosen by the input's length: 27 bytes give 1 + 27 % 13 =
        // 2.
        const std::size_t piece = 1 + size % 13;
        const bool blockRead = DXFFile::ReadDrawing(
            [&](char* into, std::size_t room, std::size_t& got, std::string&) {
                // Once at reaches size, got is 0 while the callback still returns true, so the end
                // is not reported as a failure.
                got = std::min({room, piece, size - at});
                std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + got), into);
                at += got;
                return true;
            },
            size, "fuzz.dxf", blocks, blockError);
        // Sizes are compared before each std::equal, which would otherwise run past a shorter
        // second range.
        if (wholeRead != blockRead || wholeError != blockError || whole.layers != blocks.layers ||
            whole.entities.size() != blocks.entities.size() || whole.plan.size() != blocks.plan.size() ||
            !std::equal(whole.plan.begin(), whole.plan.end(), blocks.plan.begin()) ||
            whole.heights.size() != blocks.heights.size() ||
            !std::equal(whole.heights.begin(), whole.heights.end(), blocks.heights.begin()))
            std::abort();
    }
    DXFFileCls importer;
    if (importer.Parse(bytes, error)) {
        for (auto& l : importer.layers)
            l.import = l.breakLines = true;
        // Odd lengths turn grouping on, even ones leave it off.
        importer.grouping = (size & 1) != 0;
        importer.ReadEntities();
        if (importer.segmentsRetained != static_cast<long>(importer.segments.size()) ||
            importer.segmentsRetained > importer.segmentsRead || importer.pointsRetained > importer.pointsRead)
            std::abort();
        // Comparing pairs is quadratic, so only the first 200 vertices are checked, at most 19900
        // pairs.
        for (std::size_t i = 1; i < importer.vertices.size() && i < 200; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (std::fabs(importer.vertices[i].x - importer.vertices[j].x) < 5e-5 &&
                    std::fabs(importer.vertices[i].y - importer.vertices[j].y) < 5e-5)
                    std::abort();
    }
    return 0;
}
