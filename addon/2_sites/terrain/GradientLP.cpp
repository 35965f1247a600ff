/*
 * Maps the settings record of a gradient arrow to library parameters 43 to 52, by name and by
 * index.
 */
#include "addon/2_sites/terrain/GradientLP.hpp"

namespace {

// The order is fixed: Data addresses these names by number, so 45 must remain the third entry,
// zr_text_color.
const char* const kNames[] = {
    "zr_slope",          "zr_line_color",      "zr_text_color",  "zr_font_size",   "zr_text_bold",
    "zr_text_italic",    "zr_text_underline",  "zr_text_formatUnit", "zr_direction_X", "zr_direction_Y",
};
constexpr long kFirst = 43;
constexpr long kLast = kFirst + static_cast<long>(sizeof kNames / sizeof kNames[0]) - 1;
static_assert(kLast == 52, "indices 43 to 52");

}  // namespace

const char* GradientLP::ParamName(long index)
{
    // Index 45 gives kNames[2]; indices outside 43 to 52 are answered by the base class.
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

bool GradientLP::Data(GradientData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    // Reading fills a copy, taken over only when all ten parameters succeed.
    GradientData c = record;
    const bool ok = ShrtPar(c.textColour, 45, m) && ShrtPar(c.bold, 47, m) && ShrtPar(c.italic, 48, m) &&
                    ShrtPar(c.underline, 49, m) && ShrtPar(c.fontSize, 46, m) && ShrtPar(c.lineColour, 44, m) &&
                    ShrtPar(c.unit, 50, m) && DblPar(c.directionX, 51, m) && DblPar(c.directionY, 52, m) &&
                    DblPar(c.slope, 43, m);
    if (ok && m == 0)
        record = c;
    return ok;
}
