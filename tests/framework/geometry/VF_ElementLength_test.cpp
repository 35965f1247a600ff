#include "framework/core/VF_Element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

API_Element Arc(double r, double ratio, double beg, double end, bool whole)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Arc;
    e.arc.r = r;
    e.arc.ratio = ratio;
    e.arc.begAng = beg;
    e.arc.endAng = end;
    e.arc.whole = whole;
    return e;
}

TEST(ElementLength, ArcsCirclesEllipsesAndLines)
{
    const double pi = M_PI;
    struct Case {
        API_Element element;
        double length;
    };
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.typeID = API_ElemType_Line;
    line.line.begC = {1, 1};
    line.line.endC = {4, 5};
    API_Element circle = Arc(2, 1, 0, 0, true);
    circle.header.typeID = API_ElemType_Circle;
    API_Element text;
    std::memset(&text, 0, sizeof text);
    text.header.typeID = API_ElemType_Text;
    const Case cases[] = {
        {Arc(2, 1, 0, 0, true), 4 * pi},
        {circle, 4 * pi},
        {Arc(1, 1, 3 * pi / 2, pi / 2, false), pi},  // across the zero angle
        {Arc(1, 1.00000005, 0, pi / 2, false), pi / 2},
        {Arc(1, 1, 1, 1, false), 2 * pi},  // equal angles: a full turn
        {Arc(1, 0.5, 0, 0, true), 2 * pi * std::sqrt(2.5)},
        {Arc(1, 0.5, 0, pi, false), pi * std::sqrt(2.5)},
        {line, 5},
        {text, 0},
    };
    for (const Case& c : cases) {
        API_Element e = c.element;
        bool failed = true;
        EXPECT_NEAR(VF_Element::Lenght(e, false, &failed), c.length, 1e-12);
        EXPECT_FALSE(failed);
    }
}

}  // namespace
