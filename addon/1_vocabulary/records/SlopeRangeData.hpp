// The settings of a slope-range map and its change mask.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct SlopeRangeData {
    SlopeRangeData();
    SlopeRangeData(const SlopeRangeData&) = default;
    SlopeRangeData& operator=(const SlopeRangeData& other);
    void Default();

    std::int16_t limits[6];   // 0 to 5, percent, ascending
    std::int16_t colours[7];  // 6 to 12
    std::int16_t show3D;      // 13
    double raise;             // 14
    VF_String textA;          // 15
    VF_String textB;          // 16
    VF_String textC;          // 17
    VF_String font;           // 18
    double textSize;          // 19
    std::int16_t textPen;     // 20
    std::int16_t framePen;    // 21
    std::int16_t showZeros;   // 22
    std::int32_t layer;       // 23
    std::int16_t show2D;      // 24
};

struct SlopeRangeDataChg {
    static constexpr int kFields = 25;
    SlopeRangeDataChg();
    // Copies the flagged fields except the layer (23), an element property.
    void FillParams(SlopeRangeData& target, SlopeRangeData& source) const;

    std::uint8_t flags[kFields];
};

