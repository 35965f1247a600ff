// Number formatting with the test switches for decimal comma and thousands grouping.
#include "host/dg/DG.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- number formatting --------------------------------------------------------

namespace {

// Applies the test switches: decimal comma and thousands grouping.
GS::UniString Localise(std::string text)
{
    const bool comma = HostDialogs::DecimalComma();
    // The position is kept for the grouping below. Swapping the point for a comma does not move
    // it, so it still marks where the whole part ends; npos means the text has no decimals.
    std::size_t point = text.find('.');
    if (comma && point != std::string::npos)
        text[point] = ',';
    if (HostDialogs::ThousandsGrouping()) {
        // Takes the sign that the decimals do not use, so the two cannot be confused.
        const char group = comma ? '.' : ',';
        std::size_t end = point == std::string::npos ? text.size() : point;
        const std::size_t begin = (!text.empty() && text[0] == '-') ? 1 : 0;
        // Works from right to left, so an insertion does not shift a position still to be visited.
        // "1234567" starts at i = 7 and inserts at 4, then at 1, giving "1,234,567". "-123" has
        // begin 1 and end 4, and 4 > 4 fails, so no separator follows the sign.
        for (std::size_t i = end; i > begin + 3; i -= 3)
            text.insert(i - 3, 1, group);
    }
    return GS::UniString(text.c_str(), GS::CC_ASCII);
}

std::string Fixed(double value, int decimals)
{
    // These words have no point and at most three letters after the sign, so Localise leaves them
    // as they are.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Rounding can leave a sign on a zero: -0.0004 with 3 decimals prints as "-0.000" and loses
    // its minus, while "-0.500" holds another digit and keeps it.
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        bool allZero = std::all_of(s.begin() + 1, s.end(), [](char c) { return c == '0' || c == '.'; });
        if (allZero)
            s.erase(0, 1);
    }
    return s;
}

}  // namespace

GS::UniString DGLongToString(long value, short format)
{
    HostCalls::Enter("DGLongToString", std::to_string(format));
    return Localise(std::to_string(value));
}

GS::UniString DGDoubleToString(double value, short format)
{
    HostCalls::Enter("DGDoubleToString", std::to_string(format));
    // Format 6 gets four decimals and other formats three, so 1.5 becomes 1.5000 or 1.500.
    return Localise(Fixed(value, format == 6 ? 4 : 3));
}

GS::UniString DGDoubleToStringUnit(const DGUnitData*, double value, short format)
{
    HostCalls::Enter("DGDoubleToStringUnit", std::to_string(format));
    return Localise(Fixed(value, format == 6 ? 4 : 3));
}

void DGGetUnit(DGUnitData* unit)
{
    HostCalls::Enter("DGGetUnit");
    if (unit == nullptr)
        return;
    *unit = DGUnitData{0, 3, 0, 2, HostDialogs::DecimalComma() ? ',' : '.',
                       HostDialogs::ThousandsGrouping() ? (HostDialogs::DecimalComma() ? '.' : ',') : '\0'};
}
