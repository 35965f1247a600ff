// The settings of a building block. The record numbers its own fields; its
// shorts setter also takes the layer (9), widened to the attribute index.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct BuildingData {
    BuildingData();
    // Every number 0, every text empty.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // Only what the preferences do not carry: the layer and the two heights.
    void DefaultBase();
    static FieldSpan<BuildingData> Fields();
    std::int16_t GetShrt(short field) const;
    void SetShrt(short field, std::int16_t value);
    std::int32_t GetAttributeIndex(short field) const;
    void SetAttributeIndex(short field, std::int32_t value);
    std::int64_t GetLng(short field) const;
    double GetDbl(short field) const;
    void SetDbl(short field, double value);
    const VF_String& GetStr(short field) const;
    void SetStr(short field, const VF_String& value);
    // Every field equal, reals within 1e-7.
    bool operator==(const BuildingData& other) const;
    bool operator!=(const BuildingData& other) const { return !(*this == other); }

    std::int16_t pen3D;  // 0
    std::int16_t material;  // 1
    std::int16_t showRoof;  // 2
    double roofAngle;  // 3
    std::int16_t roofMat;  // 4
    std::int16_t fill;  // 5
    std::int16_t fillPen;  // 6
    std::int16_t fillBkgPen;  // 7
    std::int16_t pen2D;  // 8
    std::int32_t layer;  // 9
    VF_String id;  // 10
    double height;  // 11
    std::int16_t resolution;  // 12
    double buildingHeight;  // 13
};
