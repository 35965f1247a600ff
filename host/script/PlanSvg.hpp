// The floor plan as an SVG drawing a person can read: the shape primitives of
// every floor-plan element on a visible layer, one group per layer (in layer
// order, elements in creation order), each primitive in its pen's colour and
// width from the project's pen table.
//
// Coordinates are model metres: the group "plan" flips the y axis, so a line
// from (0, 0) to (10, 5) is written as <line x1="0" y1="0" x2="10" y2="5"/>.
// The page is a plot at a round scale 1:N chosen so that the elements fit an
// A3 sheet: the svg's width and height are in millimetres of paper, pen widths
// and text sizes (millimetres on paper) are drawn N / 1000 metres per
// millimetre, and a scale bar under the drawing names the scale. Placed parts
// are drawn for that scale (the project's drawing scale is set to it while
// the plan is drawn, and restored after), and texts count with their boxes.
//
// Inside a layer's group the area fills of its hatches come first (as tints,
// so nothing under them disappears), then the model elements (slabs, meshes,
// placed parts, each part one <g class="part"> holding its symbol), then the
// drafting elements, then hotspots (small crosses) and texts on top.
#pragma once

#include <string>

namespace HostPlan {

std::string PlanSvg();
// Writes it to the file as it is drawn, so that a large drawing never sits in
// memory whole; false when the file cannot be written (it is then left as far
// as it got).
bool WritePlanSvgFile(const std::string& path, std::string& error);
// The same through a temporary file renamed over `path`: a failed write
// leaves an earlier drawing whole.
bool WritePlanSvg(const std::string& path, std::string& error);

// The scale denominator the drawing chooses for an extent of w × h metres.
double PlotScale(double width, double height);

}  // namespace HostPlan
