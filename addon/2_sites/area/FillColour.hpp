// A fill control shows its fill in three colours taken from pens: 0 the fill
// pen, 1 the background pen, 2 the contour pen. Pen -1 leaves the colour as
// it is, pen 0 is black (white for the background), any other pen shows its
// own colour when the host knows it.
#pragma once

#include <cstdint>

void SetFillColour(short dialId, short item, short which, std::int16_t pen);
