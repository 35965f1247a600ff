// What the area objects' settings dialogs share: a fill control's colours
// from pens, and the items that read and write whole numbers.
#pragma once

#include <cstdint>

namespace AreaDlg {

// Colour `which` (0 fill pen, 1 background pen, 2 contour pen) of the fill
// control `item` from a pen index: -1 leaves it, 0 is black (white for the
// background), other pens take the host's colour of that pen.
void FillColour(short dialId, short item, short which, long pen);
std::int16_t Shrt(short dialId, short item);
std::int32_t Long(short dialId, short item);
void Put(short dialId, short item, long value);

// The pen fields of a dialog with a 3D pen, a plan pen and a fill: each pen's
// number field and pen control show the same pen, and the plan pen colours
// the fill's contour.
struct PenItems {
    short pen3DEdit, pen3D, pen2DEdit, pen2D, fill;
};
// After a number field or a pen control was changed / tracked.
void PenChanged(short dialId, short item, const PenItems& items);
void PenTracked(short dialId, short item, const PenItems& items);

}  // namespace AreaDlg
