// The palette's coordinate readout during point inputs, and the switch of the
// site objects' level editing.
#pragma once

#include "host/api/GraphicInput.hpp"

// The rubber-line callback of a point input that shows the readout: the
// cursor's x and y, and the terrain's height under it inside the terrain's
// outline (the cursor's own z elsewhere). The input is prepared with
// CToolsPlt::CoordHdl and followed by CToolsPlt::CoordReset.
void CoordsRubber(API_RubberLineInfo const* info);

// Fills the readout's slots that the commands below the palette call around
// their point inputs; the add-on's start calls it.
void InstallReadout();
