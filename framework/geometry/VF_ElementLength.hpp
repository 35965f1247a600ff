// Lengths of host elements that carry a polygon or a spline.
#pragma once

#include "host/types/ApiElements.hpp"

// The outline length of a polygon element: the first contour, or with
// `allContours` every contour (holes included). *failed is true when the
// element's memo cannot be read.
double VF_Poly_Lenght(API_Element& element, bool allContours, bool* failed);
// The length of a spline element; *failed as above.
double VF_Spline_Lenght(API_Element& element, bool* failed);
