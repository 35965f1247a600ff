// A colour of the framework's drawing: three channels 0 to 255.
#pragma once

#include "framework/core/VF_List.hpp"

struct VF_Color {
    unsigned short red;
    unsigned short green;
    unsigned short blue;

    // Fills the scale with n colours running evenly from the first colour to
    // the second (both ends included); below 2 the scale holds the two colours.
    static void ComputeScale(VF_Color const& first, VF_Color const& second, long const& n, VF_List<VF_Color>& scale);
};

extern const VF_Color gVF_Black_Color;
extern const VF_Color gVF_White_Color;
