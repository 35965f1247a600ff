// The BODY section of a part file: bodies as plain data, read from the text
// and written back so that they read back as the same doubles. Part files
// come from anywhere: a section is read whole or refused with the line and
// the reason, and the caps bound what one section can cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/types/ApiBase.hpp"

namespace HostLibrary {

// A body as plain data: vertices and planar faces. Faces are stored one after
// the other: a face is one or more contours (its outline, then its holes),
// a contour the indices (from 0) of its vertices, counter-clockwise seen from
// outside the body (holes the other way), its first vertex not repeated.
struct ScriptBody {
    std::vector<API_Coord3D> vertices;
    std::vector<std::uint32_t> indices;      // every contour's vertex indices, back to back
    std::vector<std::uint32_t> contourEnds;  // one past the last index of each contour
    std::vector<std::uint32_t> faceEnds;     // one past the last contour of each face

    std::size_t FaceCount() const { return faceEnds.size(); }
};

// 4 M vertices × 24 bytes ≈ 96 MB, a terrain of 4 M points and 8 M
// triangles (24 M corners): written as text, about what the largest part file
// the library reads can hold.
constexpr std::size_t kMaxScriptVertices = 4'000'000;
constexpr std::size_t kMaxScriptCorners = 32'000'000;
constexpr std::size_t kMaxBodiesPerSection = 100000;

// The 'BODY' section: per body, vertex lines "v x y z" and face lines
// "f i j k …" (vertex numbers from 1 within the body), each "h i j k …" line
// a hole of the face above it; a line "body" starts the next body.
bool ParseBodySection(std::string_view text, std::vector<ScriptBody>& bodies, std::string& error);
// Numbers are written so that they read back as the same doubles.
std::string WriteBodySection(const std::vector<ScriptBody>& bodies);

}  // namespace HostLibrary
