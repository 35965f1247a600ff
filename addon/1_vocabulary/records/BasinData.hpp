// The settings of a basin. The record numbers its own fields.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

namespace Basin {

struct BasinData {
    BasinData();
    // Every number 0, every text empty.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // Only what the preferences do not carry: show fill, layer, material.
    void DefaultBase();
    static FieldSpan<BasinData> Fields();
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
    bool operator==(const BasinData& other) const;
    bool operator!=(const BasinData& other) const { return !(*this == other); }

    std::int16_t pen3D;  // 0
    std::int16_t material;  // 1
    std::int16_t pen2D;  // 2
    std::int32_t lineType;  // 3
    std::int16_t fill;  // 4
    std::int16_t fillPen;  // 5
    std::int16_t fillBkgPen;  // 6
    std::int16_t showFill;  // 7
    std::int32_t layer;  // 8
    VF_String id;  // 9
    double level;  // 10
};

}  // namespace Basin
