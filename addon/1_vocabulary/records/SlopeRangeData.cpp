/*
 * Creates, copies and fills the slope-range settings, and merges chosen fields of one record into
 * another. There is no field table here: the assignment, the defaults and FillParams list the
 * members by hand, so a new member has to be added to each of them.
 */
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"

#include "framework/ui/VF_Fonts.hpp"

#include <cstring>

SlopeRangeData::SlopeRangeData()
    : show3D(0), raise(0), textA(), textB(), textC(), font(), textSize(0), textPen(0), framePen(0), showZeros(0),
      layer(0), show2D(1)
{
    std::memset(limits, 0, sizeof limits);
    std::memset(colours, 0, sizeof colours);
}

SlopeRangeData& SlopeRangeData::operator=(const SlopeRangeData& o)
{
    // Besides saving work, this keeps memcpy from being given the same memory as source and
    // target, which it does not allow.
    if (this == &o)
        return *this;
    std::memcpy(limits, o.limits, sizeof limits);
    std::memcpy(colours, o.colours, sizeof colours);
    show3D = o.show3D;
    raise = o.raise;
    textA = o.textA;
    textB = o.textB;
    textC = o.textC;
    font = o.font;
    textSize = o.textSize;
    textPen = o.textPen;
    framePen = o.framePen;
    showZeros = o.showZeros;
    layer = o.layer;
    show2D = o.show2D;
    return *this;
}

void SlopeRangeData::Default()
{
    const std::int16_t l[6] = {5, 10, 15, 20, 25, 30};
    const std::int16_t c[7] = {80, 104, 100, 117, 103, 3, 20};
    // The byte count comes from the member, so the local array must keep the same length and
    // element type. Six ascending limits bound seven ranges, hence one colour more than limits.
    std::memcpy(limits, l, sizeof limits);
    std::memcpy(colours, c, sizeof colours);
    show3D = 0;
    raise = 0.03;
    textA = VF_String();
    textB = VF_String();
    textC = VF_String();
    font = VF_Fonts::GetDefaultFontName();
    textSize = 2.5;
    textPen = 1;
    framePen = 1;
    showZeros = 0;
    layer = 1;
    show2D = 1;
}

SlopeRangeDataChg::SlopeRangeDataChg() { std::memset(flags, 0, sizeof flags); }

// A flag's index is the field number: colours start at 6, so flags[6 + i] with i = 6 is flag 12,
// the last colour. Unflagged fields keep the target's value, and a freshly constructed mask copies
// nothing.
void SlopeRangeDataChg::FillParams(SlopeRangeData& t, SlopeRangeData& s) const
{
    for (int i = 0; i < 6; ++i)
        if (flags[i]) t.limits[i] = s.limits[i];
    for (int i = 0; i < 7; ++i)
        if (flags[6 + i]) t.colours[i] = s.colours[i];
    if (flags[13]) t.show3D = s.show3D;
    if (flags[14]) t.raise = s.raise;
    if (flags[15]) t.textA = s.textA;
    if (flags[16]) t.textB = s.textB;
    if (flags[17]) t.textC = s.textC;
    if (flags[18]) t.font = s.font;
    if (flags[19]) t.textSize = s.textSize;
    if (flags[20]) t.textPen = s.textPen;
    if (flags[21]) t.framePen = s.framePen;
    if (flags[22]) t.showZeros = s.showZeros;
    if (flags[24]) t.show2D = s.show2D;
}
