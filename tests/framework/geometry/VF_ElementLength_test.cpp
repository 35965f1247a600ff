/*
 * Checks VF_Element::Lenght over the element types it measures. Arcs, circles and lines carry
 * their geometry in the element itself, so a table of hand-built elements is enough for them.
 * Hatches, polylines and splines keep their points in separate memo data, so those tests first
 * store the element in the simulated host and read it back. The failed flag tells a true zero, as
 * for a text, from an element that could not be read.
 */
#include "framework/core/VF_Element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// API_Element is a plain C structure, so it is zeroed first; otherwise fields not set here would
// hold random bytes.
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
    // Two rows need care. The ratio 1.00000005 must be treated as a circle, since the ellipse
    // formula would be off by about 4e-8, far above the margin. For ratio 0.5 the second radius is
    // r / ratio = 2, hence √((1 + 4) / 2).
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
        // Starts as true so that the check below proves the call cleared it.
        bool failed = true;
        EXPECT_NEAR(VF_Element::Lenght(e, false, &failed), c.length, 1e-12);
        EXPECT_FALSE(failed);
    }
}

}  // namespace

#include "framework/geometry/VF_ElementLength.hpp"
#include "tests/framework/core/ProjectFixture.hpp"

namespace {

class ElementLengthInProject : public ProjectFixture {};

TEST_F(ElementLengthInProject, PolygonOutlinesWithArcsAndHoles)
{
    // A 4 x 4 hatch with a 1 x 1 hole: 16 around the outline, 20 with the hole.
    API_Element hatch = Blank(API_ElemType_Hatch);
    SimHost::MemoData memo;
    // Polygon points count from 1, so entry 0 is a filler, and each contour repeats its first
    // point to close. The pends values mark the last point of each contour: 1 to 5 is the outline,
    // 6 to 10 the hole.
    memo.coords = {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
    memo.pends = {0, 5, 10};
    hatch.hatch.poly = {10, 2, 0, 0};
    hatch = Read(Host().AddElement(hatch, memo));
    bool failed = true;
    EXPECT_NEAR(VF_Element::Lenght(hatch, false, &failed), 16, 1e-12);
    EXPECT_FALSE(failed);
    // The second argument adds the hole's 4 to the outline's 16. The failed pointer may be null.
    EXPECT_NEAR(VF_Element::Lenght(hatch, true, nullptr), 20, 1e-12);

    // A polyline whose first edge is a half circle of radius 1.
    API_Element pl = Blank(API_ElemType_PolyLine);
    SimHost::MemoData plMemo;
    plMemo.coords = {{0, 0}, {0, 0}, {2, 0}, {2, 3}};
    plMemo.pends = {0, 3};
    // The arc runs from point 1 to point 2 with a sweep of π; a chord of 2 gives radius 1 and
    // length π. The straight edge adds 3, and nothing is added for closing, as the polyline is
    // open.
    plMemo.parcs = {{1, 2, M_PI}};
    pl.polyLine.poly = {3, 1, 1, 0};
    pl = Read(Host().AddElement(pl, plMemo));
    EXPECT_NEAR(VF_Element::Lenght(pl, false, nullptr), M_PI + 3, 1e-9);

    // An element that is gone: failed and 0.
    API_Element gone = pl;
    // Changing the guid leaves an element the host does not know, so its points cannot be fetched.
    // The flag was false after the hatch, so true here comes from this call.
    gone.header.guid.time_low ^= 0x5555;
    EXPECT_EQ(VF_Element::Lenght(gone, false, &failed), 0);
    EXPECT_TRUE(failed);
    SimHost::TakeViolations();
}

TEST_F(ElementLengthInProject, SplinesAreMeasuredAlongTheirCurve)
{
    // Handles of a third of the chord make the curve a straight, evenly
    // parametrised line: the measured stretch is 0.001 .. 0.999 of it.
    API_Element spline = Blank(API_ElemType_Spline);
    SimHost::MemoData memo;
    // Both entries are real curve points here, with no filler in front as polygons have. Handles
    // of length 1 on a chord of 3 put the control points at x = 0, 1, 2 and 3, so x = 3t and the
    // expected length is 2.994.
    memo.coords = {{0, 0}, {3, 0}};
    memo.bezierDirs = {{1, 1, 0}, {1, 1, 0}};
    spline = Read(Host().AddElement(spline, memo));
    bool failed = true;
    EXPECT_NEAR(VF_Element::Lenght(spline, false, &failed), 3 * 0.998, 1e-9);
    EXPECT_FALSE(failed);
}

}  // namespace
