// The length of a host element. It lives in the geometry layer because the
// outlines of polygon elements and splines are measured here.
#include "framework/core/VF_Element.hpp"
#include "framework/core/quendra.hpp"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Arcs and circles, circular or elliptic: the angle span runs counter-
// clockwise from the begin angle, a full turn added when the end does not
// lie beyond it.
double ArcLength(const API_ArcType& arc)
{
    const double q = arc.ratio;
    double span = kTwoPi;
    if (!arc.whole) {
        double end = arc.endAng;
        if (arc.begAng >= end)
            end += kTwoPi;
        span = end - arc.begAng;
    }
    if (q >= 0.9999999 && q <= 1.0000001)
        return span * arc.r;
    const double b = arc.r / q;
    return std::sqrt((arc.r * arc.r + b * b) / 2) * span;
}

}  // namespace

double VF_Element::Lenght(API_Element& element, bool allContours, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    (void)allContours;
    switch (quendra::ElementHelpers::GetTypeId(element)) {
    case API_ElemType_Line:
        return std::hypot(element.line.endC.x - element.line.begC.x, element.line.endC.y - element.line.begC.y);
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        return ArcLength(element.arc);
    default:
        return 0;
    }
}
