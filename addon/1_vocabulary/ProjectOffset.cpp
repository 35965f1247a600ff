#include "addon/1_vocabulary/ProjectOffset.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

constexpr std::string_view kHead = "OFFSET DATA   ";
constexpr std::string_view kX = "X: ";
constexpr std::string_view kY = " Y: ";
constexpr std::string_view kShape = "   SHAPE HEIGHT   ";
constexpr std::string_view kH = " H: ";
constexpr std::string_view kUnsetText = "*****";

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

namespace ProjectOffset {

bool ShapeHeightSet(double shapeHeight) { return !(std::fabs(shapeHeight - kShapeHeightUnset) < 1e-7); }

std::string Number(double value)
{
    // Shortest round trip: an easting of 538440.38291 is written as it is,
    // where three decimals would move the next import by a tenth of a millimetre.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

bool ReadNumber(std::string_view text, double& value)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A numeral is at most a few dozen characters; a longer one is not a number
    // this add-on wrote, and is refused before it is copied.
    if (text.empty() || text.size() > 64 || text.front() == '+')
        return false;
    char buffer[64];
    int separators = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ',' || c == '.') {
            ++separators;
            c = '.';
        }
        buffer[i] = c;
    }
    if (separators > 1)
        return false;
    double v = 0;
    const char* const end = buffer + text.size();
    const auto [stop, ec] = std::from_chars(buffer, end, v);
    // The whole text is the number, and it is a finite one ("inf" and "nan"
    // are numerals to from_chars).
    if (ec != std::errc() || stop != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::string Text(const API_Coord& offset, double shapeHeight)
{
    const bool set = ShapeHeightSet(shapeHeight);
    if (std::fabs(offset.x) < 1e-7 && std::fabs(offset.y) < 1e-7 && !set)
        return std::string();
    std::string text(kHead);
    text += kX;
    text += Number(offset.x);
    text += kY;
    text += Number(offset.y);
    text += kShape;
    text += kH;
    text += set ? Number(shapeHeight) : std::string(kUnsetText);
    return text;
}

bool Parse(std::string_view text, API_Coord& offset, double& shapeHeight)
{
    const std::size_t x = text.find(kX);
    const std::size_t y = text.find(kY);
    const std::size_t shape = text.find(kShape);
    const std::size_t h = text.find(kH);
    if (x == std::string_view::npos || y == std::string_view::npos || shape == std::string_view::npos ||
        h == std::string_view::npos)
        return false;
    const std::size_t xEnd = x + kX.size(), yEnd = y + kY.size(), hEnd = h + kH.size();
    if (y < xEnd || shape < yEnd || h < shape + kShape.size())
        return false;
    API_Coord read{0, 0};
    if (!ReadNumber(text.substr(xEnd, y - xEnd), read.x) || !ReadNumber(text.substr(yEnd, shape - yEnd), read.y))
        return false;
    double height = kShapeHeightUnset;
    const std::string_view hText = Trim(text.substr(hEnd));
    if (hText != kUnsetText && !ReadNumber(hText, height))
        return false;
    offset = read;
    shapeHeight = height;
    return true;
}

}  // namespace ProjectOffset
