// The palette's coordinate readout as the commands below the palette reach it.
// The palette lives in the add-on's top layer and fills these slots when the
// add-on loads; until then the calls do nothing and a point input gets no
// rubber-line callback.
#pragma once

#include "host/api/GraphicInput.hpp"

struct ReadoutSlots {
    void (*hold)() = nullptr;   // before a point input: the readout follows the cursor
    void (*reset)() = nullptr;  // after it: the readout shows the palette's own values again
    void (*rubber)(API_RubberLineInfo const* info) = nullptr;  // the input's rubber-line callback
};

extern ReadoutSlots gReadout;

inline void ReadoutHold()
{
    if (gReadout.hold != nullptr)
        gReadout.hold();
}

inline void ReadoutReset()
{
    if (gReadout.reset != nullptr)
        gReadout.reset();
}
