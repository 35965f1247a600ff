// The floor plan as an SVG drawing: the shape primitives of every floor-plan
// element on a visible layer, one group per layer (in layer order, elements
// in creation order). Coordinates are model metres: the root group flips the
// y axis, so a line from (0, 0) to (10, 5) is written as
// <line x1="0" y1="0" x2="10" y2="5"/>.
#pragma once

#include <string>

namespace HostPlan {

std::string PlanSvg();
// Writes it through a temporary file; false when the file cannot be written.
bool WritePlanSvg(const std::string& path, std::string& error);

}  // namespace HostPlan
