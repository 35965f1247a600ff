// Fuzz entry point of the project's coordinate-offset text: module data comes
// from project files, so any bytes must be refused or read, never misread.
// What is read must write back into a text that reads the same.
// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
#include "addon/1_vocabulary/ProjectOffset.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    API_Coord offset{0, 0};
    double height = kShapeHeightUnset;
    if (!ProjectOffset::Parse(text, offset, height))
        return 0;
    const std::string written = ProjectOffset::Text(offset, height);
    if (written.empty())
        return 0;
    API_Coord again{0, 0};
    double heightAgain = kShapeHeightUnset;
    if (!ProjectOffset::Parse(written, again, heightAgain) || again.x != offset.x || again.y != offset.y ||
        ProjectOffset::ShapeHeightSet(heightAgain) != ProjectOffset::ShapeHeightSet(height) ||
        (ProjectOffset::ShapeHeightSet(height) && heightAgain != height))
        __builtin_trap();
    return 0;
}
