// Pictures written by GDAL (gdal-bin) from a real DEM scaled to bytes: the
// independent oracle of the picture readers. Tests skip when gdal_translate is
// missing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GdalPictures {

inline const char* kDem = LANTOVA_SHARED_DIR "/data/asc/landlab/DEM_10m.asc";
constexpr unsigned kDemWidth = 67;
constexpr unsigned kDemHeight = 53;

inline bool Available() { return std::system("gdal_translate --version > /dev/null 2>&1") == 0; }

// Writes the DEM as `driver` (PNG, BMP, GIF, JPEG, GTiff) to `path`; true on success.
inline bool Write(const std::string& driver, const std::string& path)
{
    const std::string cmd = "gdal_translate -q -ot Byte -scale -a_nodata none -of " + driver + " '" + kDem + "' '" +
                            path + "' > /dev/null 2>&1";
    const bool ok = std::system(cmd.c_str()) == 0;
    std::filesystem::remove(path + ".aux.xml");
    return ok;
}

inline std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Width and height of a picture as GDAL reads it; false when GDAL cannot open it.
inline bool SizeOf(const std::string& path, unsigned& w, unsigned& h)
{
    const std::string out = path + ".size.txt";
    const std::string cmd = "gdalinfo '" + path + "' 2>/dev/null | grep '^Size is' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0)
        return false;
    std::ifstream f(out);
    std::string line;
    std::getline(f, line);
    std::filesystem::remove(out);
    return std::sscanf(line.c_str(), "Size is %u, %u", &w, &h) == 2;
}

}  // namespace GdalPictures
