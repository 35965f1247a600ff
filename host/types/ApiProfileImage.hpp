// The contents of a profile attribute's extension: the profile's vector image.
#pragma once

#include <cstddef>
#include <vector>

#include "host/types/ApiBase.hpp"

// A profile's vector image, the extension a profile attribute keeps: its
// hatch items, each a polygon with holes (the outline first; each contour
// once, not closed by repeating its first vertex) and its bounding box.
struct API_ProfileHatch {
    API_Box box;
    std::vector<std::vector<API_Coord>> contours;
};

// The extension's bytes of an image; each hatch's box is that of its contours.
std::vector<char> ACAPI_ProfileImage_Write(const std::vector<API_ProfileHatch>& hatches);
// The image an extension holds. The bytes are checked whole, every count
// against what is left: false, with `hatches` empty, for bytes that are not
// such an image or hold a number that is not finite.
bool ACAPI_ProfileImage_Read(const void* bytes, std::size_t size, std::vector<API_ProfileHatch>& hatches);
