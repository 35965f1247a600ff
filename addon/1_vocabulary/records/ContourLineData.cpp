/*
 * Copies chosen contour-line settings from one record to another under a mask of one byte per
 * field number. A new mask has every flag clear and so copies nothing; once a caller has set some
 * flags, FillParams overwrites those fields and leaves the rest of the target as it was.
 */
#include "addon/1_vocabulary/records/ContourLineData.hpp"

#include <cstring>

ContourLineDataChg::ContourLineDataChg() { std::memset(flags, 0, sizeof flags); }

void ContourLineDataChg::FillParams(ContourLineData& t, ContourLineData& s) const
{
    auto on = [this](int n) { return flags[n] != 0; };
    if (on(0)) t.lowest = s.lowest;
    if (on(1)) t.highest = s.highest;
    if (on(2)) t.step = s.step;
    if (on(5)) t.pen = s.pen;
    if (on(6)) t.show2D = s.show2D;
    if (on(7)) t.show3D = s.show3D;
    if (on(8)) t.showSection = s.showSection;
    if (on(9)) t.mainLines = s.mainLines;
    if (on(10)) t.mainPen = s.mainPen;
    if (on(11)) t.mainStep = s.mainStep;
    if (on(12)) t.useMiddle1 = s.useMiddle1;
    if (on(13)) t.useMiddle2 = s.useMiddle2;
    if (on(14)) t.depthLowest = s.depthLowest;
    if (on(15)) t.middle1 = s.middle1;
    if (on(16)) t.middle2 = s.middle2;
    if (on(17)) t.depthHighest = s.depthHighest;
    // Flags 18 to 21 pick the colours one by one: flag 20 copies depthColour[2] alone.
    for (int i = 0; i < 4; ++i)
        if (on(18 + i)) t.depthColour[i] = s.depthColour[i];
    if (on(22)) t.depthPen = s.depthPen;
    // The digit in the name is not the order of the flags: 24 moves colourIndex4 and 26 moves
    // colourIndex1.
    if (on(23)) t.colourIndex2 = s.colourIndex2;
    if (on(24)) t.colourIndex4 = s.colourIndex4;
    if (on(25)) t.colourIndex3 = s.colourIndex3;
    if (on(26)) t.colourIndex1 = s.colourIndex1;
}
