// The project's coordinate offset and shape height as the project keeps them:
// one line of text in the add-on's module data,
//   "OFFSET DATA   X: <x> Y: <y>   SHAPE HEIGHT    H: <h>"
// with "*****" for a shape height that is not set. The text comes from a
// project file, so it is read as outside input: a malformed one is refused
// whole rather than read in part.
#pragma once

#include "host/types/ApiBase.hpp"

#include <string>
#include <string_view>

// The shape height that is not set (the largest double written with 15
// significant digits, a little below the exact largest double).
constexpr double kShapeHeightUnset = 1.79769313486231e308;

namespace ProjectOffset {

bool ShapeHeightSet(double shapeHeight);

// The module-data text of the offset and shape height; empty when there is
// nothing to keep (both offset coordinates within 1e-7 of 0 and no shape
// height). Each number is the shortest text that reads back to the same double.
std::string Text(const API_Coord& offset, double shapeHeight);

// Reads a module-data text. False when it is malformed: a marker missing or
// out of order, or a part that is not one number (optional blanks and sign,
// digits with '.' or ',' as the decimal separator, an optional exponent; no
// infinity, no NaN). Then `offset` and `shapeHeight` are left as they were.
bool Parse(std::string_view text, API_Coord& offset, double& shapeHeight);

// One number as Text writes it, and as Parse reads it.
std::string Number(double value);
bool ReadNumber(std::string_view text, double& value);

}  // namespace ProjectOffset
