// The settings of a terrain mesh: the last used ones live in the settings
// store, every terrain command works on a copy. Field numbers (the generic
// access and the command's change flags) follow the member order.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct TerrainData {
    TerrainData();
    ~TerrainData();
    // The values a new terrain command starts with when no preferences exist.
    void Default();

    std::int32_t lineType;       // 0
    std::int16_t contourPen;     // 1
    std::int16_t ridgePen;       // 2
    std::int16_t show2D;         // 3: 1 hides the triangles in the plan, 2 shows them
    std::int16_t fill;           // 4: kept, never given to the mesh
    std::int16_t fillPen;        // 5
    std::int16_t fillBkgPen;     // 6
    std::int16_t fillContourPen; // 7
    std::int32_t topMat;         // 8
    std::int32_t sideMat;        // 9
    std::int32_t bottomMat;      // 10
    std::int16_t show3D;         // 11: 1 hides the triangles in 3D
    VF_String id;                // 12
    std::int32_t layer;          // 13
    std::int32_t buildingMaterial;  // 14
    std::int16_t penOverride;       // 15: 0 none, 1 fill pen, 2 background pen, 3+ both
    std::int16_t topMatOverride;    // 16
    std::int16_t sideMatOverride;   // 17
    std::int16_t bottomMatOverride; // 18
};
