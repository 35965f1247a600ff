// The symbol section: a part's 2D symbol described in its file, for parts
// without a registered stand-in. The host reads it when it draws a placed part
// in plan; like every part file it comes from anywhere, so a malformed section
// draws nothing rather than part of a symbol.
//
// One statement per line; blank lines and lines beginning with "!" are skipped.
// An operand is a number or the name of a numeric scalar parameter, either
// with an optional leading "-".
//   path NAME PEN        the rows of the array parameter NAME as nodes (x in
//                        column 1, y in column 2) joined by lines; a row whose
//                        column 4 is -1 ends its contour
//   line X1 Y1 X2 Y2 PEN
//   circle X Y R PEN
//   hotspot X Y
#pragma once

#include <string>
#include <string_view>

#include "host/library/PartFile.hpp"
#include "host/library/StandIn.hpp"

namespace HostLibrary {

// Draws the symbol into the sink. False (nothing drawn, `error` says why) for
// an unknown statement, a wrong operand count, an unknown or non-numeric
// operand, or a path over a parameter that is not a numeric array.
bool DrawSymbol(std::string_view text, const HostStandIn::Context& context, HostStandIn::Sink2D& sink,
                std::string& error);

}  // namespace HostLibrary
