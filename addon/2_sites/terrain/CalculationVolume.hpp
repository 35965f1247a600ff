// The cut, fill and net volume of one terrain-cutting object, as the volume
// calculation finds it and the contour-line object shows it.
#pragma once

#include "framework/core/VF_String.hpp"

struct CalculationVolume {
    CalculationVolume();

    double cutVolume;   // the change made by the second link of the object's group
    double fillVolume;  // the change made by the first link
    double netVolume;   // cutVolume + fillVolume
    char terrainId[16];  // platform text, at most 15 bytes and a terminator
    VF_String objectName;

    // The identifier from a text: platform-encoded and cut to 15 bytes
    // without splitting a character.
    void SetTerrainId(VF_String const& text);
    VF_String TerrainId() const;
};
