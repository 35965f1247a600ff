// What the shapefile and dBASE tests share: the sample folder, a file's bytes,
// and shapelib's tools run through the shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/addon/3_import/ImportOracle.hpp"

namespace ShapeOracle {

inline const std::filesystem::path kShp = ImportOracle::kData / "shp";

inline std::vector<std::uint8_t> Bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A command's standard output; empty when it could not run.
inline std::string Shell(const std::string& command)
{
    int status = 0;
    return ImportOracle::Run(command, status);
}

inline bool HaveTool(const char* name) { return !Shell(std::string("command -v ") + name + " 2>/dev/null").empty(); }

}  // namespace ShapeOracle
