// The host of the shapefile import tests: the importers' fixture, with the
// lowest height the shape import keeps from one import to the next forgotten
// before each test, and sample or hand-built shapefiles put in its scratch folder.
#pragma once

#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ShapeOracle.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class ShapeFixture : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        gShapeH = 1.79769313486231e308;
    }

    using ImportFixture::Scratch;
    std::string Scratch(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        return Scratch(name, std::string(bytes.begin(), bytes.end()));
    }

    // The sample `dir`/`stem` with whichever side files it has; the path of its main file.
    std::string CopySample(const std::string& dir, const std::string& stem)
    {
        std::string shp;
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
            const std::filesystem::path from = ShapeOracle::kShp / dir / (stem + ext);
            if (!std::filesystem::exists(from))
                continue;
            const std::string to = CopyIn(from, stem + ext);
            if (std::string(ext) == ".shp")
                shp = to;
        }
        return shp;
    }
};
