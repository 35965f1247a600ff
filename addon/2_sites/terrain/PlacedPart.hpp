// What the terrain model's placed objects (gradient arrows, level and point
// markers) share: a new object element of a library part with its default
// parameters, and the slope between two terrain points.
#pragma once

#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>

namespace PlacedPart {

// The library index of a part by name, kept in `cache` once found; the
// framework alerts when it is missing. False when missing.
bool Index(const char* name, long& cache);
// A library-part object of the part from the host's object defaults, with
// the part's default parameters in `memo.params` (the caller disposes the
// memo): size 1 x 1, angle 0, the object's own pens, line types and
// materials, not its own section attributes. False when the host refuses.
bool NewObject(long libIndex, API_Element& element, API_ElementMemo& memo);
// The current story index; false when the host cannot say.
bool CurrentStory(std::int16_t& story);
using SiteSteps::GoToStory;

// The slope from a to b: degrees (unit 0) or percent (otherwise). False, and
// `slope` untouched, when the two points share a plan position or a level is
// not a number: such a slope has no value to show.
bool Slope(const API_Coord3D& a, const API_Coord3D& b, std::int16_t unit, double& slope);

}  // namespace PlacedPart
