/*
 * Checks the free geometry helpers that order loose segments into chains, intersect circles and
 * lines, test points against polygons, break arcs into chords and turn flagged nodes into edges.
 * Inputs are small figures whose answers can be worked out by hand. The chord tests steer
 * ArcToSegms through the global gSegmentation, so they share a fixture that puts the old value
 * back. Output lists are handled in two ways: ArcToSegms adds to what is already there, so its
 * tests reset the list between calls, while Coords3DLongToPrimsPoly starts its list afresh.
 */
#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/SegmentationData.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {


// Index -1 appends, so the list keeps the order of the braces; the sorting tests depend on that,
// since the input order decides which segment a chain starts from.
VF_List<VF_Segment2D> Segs(const std::vector<VF_Segment2D>& v)
{
    VF_List<VF_Segment2D> l;
    for (const VF_Segment2D& s : v)
        l.AddData(s, -1);
    return l;
}

// Compares position and direction, so a segment left unreversed fails. The 1e-4 margin is wider
// than the 5e-5 joining tolerance, so a joint passes whether or not its ends were pulled together.
void ExpectChain(const VF_List<VF_Segment2D>& l, const std::vector<VF_Segment2D>& expected)
{
    // The count must match before the loop indexes both lists. ASSERT leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(l.GetCount(), static_cast<long>(expected.size()));
    for (long i = 0; i < l.GetCount(); ++i) {
        EXPECT_NEAR(l[i].start.x, expected[i].start.x, 1e-4) << i;
        EXPECT_NEAR(l[i].start.y, expected[i].start.y, 1e-4) << i;
        EXPECT_NEAR(l[i].end.x, expected[i].end.x, 1e-4) << i;
        EXPECT_NEAR(l[i].end.y, expected[i].end.y, 1e-4) << i;
    }
}

const API_Coord A{0, 0}, B{1, 0}, C{2, 0}, D{3, 0};

TEST(SegmsSortChain, ChainsGrowForwardAndBackward)
{
    VF_List<VF_Segment2D> l = Segs({{A, B}, {C, D}, {B, C}});
    SegmsSortChain(l);
    ExpectChain(l, {{A, B}, {B, C}, {C, D}});
    l = Segs({{A, B}, {D, C}, {B, C}});
    SegmsSortChain(l);
    ExpectChain(l, {{A, B}, {B, C}, {C, D}});  // DC reversed
    l = Segs({{C, D}, {A, B}, {B, C}});  // grows backwards from CD
    SegmsSortChain(l);
    ExpectChain(l, {{A, B}, {B, C}, {C, D}});
    // A closed ring stays a ring and the scan ends.
    const API_Coord E{1, 1};
    // EA ends where AB starts, so it goes in front of the first segment, and BE then follows B.
    // The ring therefore opens at E, not at the segment that was listed first.
    l = Segs({{A, B}, {E, A}, {B, E}});
    SegmsSortChain(l);
    ExpectChain(l, {{E, A}, {A, B}, {B, E}});  // grown backwards at the front
}

TEST(SegmsSortChain, TheChainToleranceIs5e5)
{
    const API_Coord b4{1 + 4e-5, 4e-5}, b6{1 + 6e-5, 0};
    VF_List<VF_Segment2D> l = Segs({{A, B}, {C, D}, {b4, C}});
    SegmsSortChain(l);
    ExpectChain(l, {{A, B}, {b4, C}, {C, D}});
    // The order reveals the missing joint: had AB matched b6, it would have been placed before
    // b6-C and come out first instead of last.
    l = Segs({{C, D}, {A, B}, {b6, C}});
    SegmsSortChain(l);
    // 6e-5 apart: AB does not join; b6-C joins CD from behind.
    ExpectChain(l, {{b6, C}, {C, D}, {A, B}});
}

TEST(SegmsSortChain, JunctionsComeFirstAndStayOut)
{
    // Three segments meet at B: the first one that sees two later neighbours there moves to the front.
    const API_Coord up{1, 1}, down{1, -1};
    // CD is listed first and touches nothing, yet AB has to overtake it because B-up and down-B
    // both meet it at B.
    VF_List<VF_Segment2D> l = Segs({{C, D}, {A, B}, {B, up}, {down, B}});
    SegmsSortChain(l);
    EXPECT_EQ(l[0].start.x, A.x);
    EXPECT_EQ(l[0].end.x, B.x);
    // Joints are matched in plan only: at (1,0) the heights are 2 and 8, at (2,0) they are 7 and
    // 5, and the segments still chain. Reversing a segment must carry each z along with its own
    // end.
    VF_List<VF_Segment3D> l3;
    l3.AddData({{2, 0, 5}, {3, 0, 6}}, -1);
    l3.AddData({{0, 0, 1}, {1, 0, 2}}, -1);
    l3.AddData({{2, 0, 7}, {1, 0, 8}}, -1);
    Segms3DSortChain(l3);
    EXPECT_EQ(l3[1].start.z, 8);  // reversed to run on from (1,0)
    EXPECT_EQ(l3[2].start.z, 5);
}

TEST(CirclesIntersections, CrossingNearlyTouchingAndApart)
{
    // The radii add up to 2, so these circles are 0.002 apart and still count as touching, with
    // both results at the midpoint 1.001. At 2.004 the gap is too wide.
    API_Coord c1{0, 0}, c2{2.002, 0}, p1{}, p2{};
    double r = 1;
    ASSERT_TRUE(CirclesIntersections(c1, c2, r, r, p1, p2));
    EXPECT_NEAR(p1.x, 1.001, 1e-9);
    EXPECT_NEAR(p1.y, 0, 1e-9);
    EXPECT_NEAR(p2.x, p1.x, 1e-12);
    c2 = {2.004, 0};
    EXPECT_FALSE(CirclesIntersections(c1, c2, r, r, p1, p2));
    c2 = {1, 1};
    ASSERT_TRUE(CirclesIntersections(c1, c2, r, r, p1, p2));
    EXPECT_NEAR(std::hypot(p1.x, p1.y), 1, 1e-12);
    EXPECT_NEAR(std::hypot(p2.x - 1, p2.y - 1), 1, 1e-12);
    // The centres are 0.1 apart, less than the radius difference of 0.5, so the outlines cannot
    // meet.
    c2 = {0.1, 0};
    double small = 0.5;
    EXPECT_FALSE(CirclesIntersections(c1, c2, r, small, p1, p2));  // one inside the other
}

TEST(LineArcIntersections, SlopedVerticalAndMissingLines)
{
    API_Coord c{0, 0}, a{-5, 1}, b{5, 1}, p1{}, p2{};
    double r = 2;
    // At height 1 the circle of radius 2 is cut at x = ±√(4 - 1). The signs fix the order for this
    // line: p1 is the hit further along from a to b.
    ASSERT_TRUE(LineArcIntersections(a, b, c, r, p1, p2));
    EXPECT_NEAR(p1.x, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p2.x, -std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p1.y, 1, 1e-12);
    a = {1, -5};
    b = {1, 5};
    ASSERT_TRUE(LineArcIntersections(a, b, c, r, p1, p2));
    EXPECT_NEAR(p1.x, 1, 1e-12);
    // On the vertical line only the size of y is checked, so the order of the two hits is left
    // open here.
    EXPECT_NEAR(std::fabs(p1.y), std::sqrt(3.0), 1e-12);
    a = {3, -5};
    b = {3, 5};
    // Marker value: a miss has to leave the output point as it was.
    p1 = {9, 9};
    EXPECT_FALSE(LineArcIntersections(a, b, c, r, p1, p2));
    EXPECT_EQ(p1.x, 9);
}

TEST(IsPointInsidePoly, StrictlyInsideOnly)
{
    VF_Poly p;
    p.AddEdge(0, 0, false, 1e-7);
    p.AddEdge(10, 0, false, 1e-7);
    // A sweep of π over the chord from (10,0) to (10,10) gives centre (10,5) and radius 5, so the
    // right side bulges out to x = 15.
    p.AddArcEdge(10, 10, std::numbers::pi, false, 1e-7);
    p.AddEdge(0, 10, false, 1e-7);
    p.AddEdge(0, 0, true, 1e-7);
    EXPECT_TRUE(IsPointInsidePoly(p, API_Coord{5, 5}));
    EXPECT_TRUE(IsPointInsidePoly(p, API_Coord{14, 5}));  // inside the bulge
    EXPECT_FALSE(IsPointInsidePoly(p, API_Coord{5, 0}));  // on an edge
    EXPECT_FALSE(IsPointInsidePoly(p, API_Coord3D{-1, 5, 3}));
}

// gSegmentation is global, so each test saves it first and restores it in TearDown, which also
// runs after a failed ASSERT. Without that, one test's settings would leak into later ones.
class ArcToSegmsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gSegmentation; }
    void TearDown() override { gSegmentation = saved_; }
    SegmentationData saved_{};
};

TEST_F(ArcToSegmsTest, ChordsByCountAndByLength)
{
    VF_Arc half;
    half.Set({1, 0}, {-1, 0}, API_Coord{0, 0}, false);
    // The leading true selects division by count. The 36 applies to the arc itself, not to a full
    // turn: each chord of the half circle spans π/36, hence the length 2·sin(π/72).
    gSegmentation = {true, 1.0, 36};
    VF_List<VF_Segment2D> out;
    ArcToSegms(half, out);
    ASSERT_EQ(out.GetCount(), 36);
    for (long i = 0; i < 36; ++i)
        EXPECT_NEAR(std::hypot(out[i].end.x - out[i].start.x, out[i].end.y - out[i].start.y), 2 * std::sin(std::numbers::pi / 72), 1e-12);
    EXPECT_NEAR(out[35].end.x, -1, 1e-12);

    VF_Arc quarter;
    quarter.Set({10, 0}, {0, 10}, API_Coord{0, 0}, false);
    // Now the chord length of 1.0 rules and the count is ignored. On radius 10 a step is about
    // 0.10004 rad, and π/2 holds 15.7 of them, which gives 15 full chords and a remainder.
    gSegmentation = {false, 1.0, 36};
    out.Reset();
    ArcToSegms(quarter, out);
    ASSERT_EQ(out.GetCount(), 16);  // 15 chords of 2·asin(0.05), then a shorter one
    for (long i = 0; i < 15; ++i)
        EXPECT_NEAR(std::hypot(out[i].end.x - out[i].start.x, out[i].end.y - out[i].start.y), 1.0, 1e-12);
    EXPECT_LT(std::hypot(out[15].end.x - out[15].start.x, out[15].end.y - out[15].start.y), 1.0);
    EXPECT_NEAR(out[15].end.y, 10, 1e-12);
    // Clockwise arcs walk the other way.
    VF_Arc cw;
    cw.Set({0, 10}, {10, 0}, API_Coord{0, 0}, true);
    out.Reset();
    ArcToSegms(cw, out);
    EXPECT_EQ(out.GetCount(), 16);
    EXPECT_NEAR(out[0].start.y, 10, 1e-12);
    // Shorter than one step: exactly one chord; longer than the diameter: one chord too.
    VF_Arc tiny;
    tiny.Set({10, 0}, {10 * std::cos(0.05), 10 * std::sin(0.05)}, API_Coord{0, 0}, false);
    out.Reset();
    ArcToSegms(tiny, out);
    EXPECT_EQ(out.GetCount(), 1);
    // Half of 50 over radius 10 is 2.5, which has no arcsine, so this length needs its own case
    // instead of the step formula.
    gSegmentation.chordLength = 50;
    out.Reset();
    ArcToSegms(quarter, out);
    EXPECT_EQ(out.GetCount(), 1);
    // Nothing for bad settings.
    gSegmentation = {true, 1.0, 0};
    out.Reset();
    ArcToSegms(half, out);
    EXPECT_EQ(out.GetCount(), 0);
    gSegmentation = {false, 0.0, 36};
    ArcToSegms(half, out);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST_F(ArcToSegmsTest, AChordCrossingAnEarlierSegmentIsLeftOut)
{
    VF_Arc half;
    half.Set({1, 0}, {-1, 0}, API_Coord{0, 0}, false);
    // Four chords of 45° each; the first runs from (1,0) to about (0.707,0.707), straight through
    // the segment added below.
    gSegmentation = {true, 1.0, 4};
    VF_List<VF_Segment2D> out;
    out.AddData({{0.7, 0.3}, {1.0, 0.4}}, -1);  // crosses the first chord only
    ArcToSegms(half, out);
    // The segment that was there before stays at index 0 and three of the four chords follow it.
    EXPECT_EQ(out.GetCount(), 1 + 3);
    EXPECT_NEAR(out[1].start.x, std::cos(std::numbers::pi / 4), 1e-12);  // the walk went on from the left-out chord's end
}

TEST(Coords3DLongToPrimsPoly, StraightAndThreePointArcEdges)
{
    VF_List<VF_Coord3DLong> nodes;
    // The number beside each point steers the grouping: the node with 2 is used up as the point
    // the arc passes through, so four nodes yield two edges.
    for (VF_Coord3DLong n : std::vector<VF_Coord3DLong>{{{0, 0, 1}, 15}, {{10, 0, 1}, 0}, {{15, 5, 1}, 2}, {{10, 10, 1}, 15}})
        nodes.AddData(n, -1);
    VF_List<PrimPoly> edges;
    Coords3DLongToPrimsPoly(nodes, edges);
    ASSERT_EQ(edges.GetCount(), 2);
    // Kind 1 is a straight edge, with radius 0, and kind 0 an arc. The circle through (10,0),
    // (15,5) and (10,10) has centre (10,5) and radius 5.
    EXPECT_EQ(edges[0].kind, 1);
    EXPECT_EQ(edges[0].radius, 0);
    EXPECT_EQ(edges[1].kind, 0);
    EXPECT_NEAR(edges[1].centre.x, 10, 1e-12);
    EXPECT_NEAR(edges[1].centre.y, 5, 1e-12);
    EXPECT_NEAR(edges[1].radius, 5, 1e-12);
    EXPECT_EQ(edges[1].end.y, 10);
    // A "middle" point on the chord: a straight edge, not a circle of infinite radius.
    nodes[2].c = {10, 5, 1};
    // The list still holds two edges from the first call and must hold two again, not four, so the
    // function clears it before filling.
    Coords3DLongToPrimsPoly(nodes, edges);
    ASSERT_EQ(edges.GetCount(), 2);
    EXPECT_EQ(edges[1].kind, 1);
    EXPECT_EQ(edges[1].end.y, 10);
    VF_List<VF_Coord3DLong> one;
    // A single node has no partner to form an edge with; the earlier edges must vanish all the
    // same.
    one.AddData({{0, 0, 0}, 15}, -1);
    Coords3DLongToPrimsPoly(one, edges);
    EXPECT_EQ(edges.GetCount(), 0);
}

}  // namespace
