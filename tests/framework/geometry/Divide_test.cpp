/*
 * Runs Divide::ApplyIt on small outlines and compares the node lists it leaves in the Divide
 * object. The box, grown in plan by the given offset, forms a frame, which is split between its
 * lower left and upper right corners through the outline nodes nearest to the box's own corners
 * there. Each part runs along two frame sides, then back along one side of the outline, and ends
 * by repeating its first point with status -1. The expected lists fix the order of the nodes as
 * well as their positions.
 */
#include "framework/geometry/Divide.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {


struct Node {
    double x, y;
    long status;
};

void ExpectNodes(const VF_List<VF_CoordLong>& list, const std::vector<Node>& expected, const char* what)
{
    // A wrong count leaves this helper at once, before the loop could index past the list; the
    // calling test still goes on.
    ASSERT_EQ(list.GetCount(), static_cast<long>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(list[static_cast<long>(i)].c.x, expected[i].x, 1e-9) << what << " node " << i;
        EXPECT_NEAR(list[static_cast<long>(i)].c.y, expected[i].y, 1e-9) << what << " node " << i;
        EXPECT_EQ(list[static_cast<long>(i)].status, expected[i].status) << what << " node " << i;
    }
}

VF_Poly Square()
{
    VF_Poly p;
    for (API_Coord c : std::vector<API_Coord>{{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        p.AddEdge(c, false, 1e-7);
    // Returning to the first vertex with the flag set closes the contour.
    p.AddEdge(0, 0, true, 1e-7);
    return p;
}

TEST(Divide, SquareSplitsAlongItsTwoHalves)
{
    Divide d;
    VF_Box3D box = {0, 0, 5, 10, 10, 7};
    VF_Poly outline = Square();
    ASSERT_TRUE(d.ApplyIt(box, outline, 100));
    // With offset 100 the frame runs from -100 to 110. This part goes from (10,10) back over
    // (10,0) to (0,0), the second over (0,10), so both contain the square and overlap exactly
    // there.
    ExpectNodes(d.firstPart, {{-100, -100, 15}, {-100, 110, 15}, {110, 110, 15}, {10, 10, 15}, {10, 0, 15}, {0, 0, 15}, {-100, -100, -1}},
                "first");
    ExpectNodes(d.secondPart, {{110, 110, 15}, {110, -100, 15}, {-100, -100, 15}, {0, 0, 15}, {0, 10, 15}, {10, 10, 15}, {110, 110, -1}},
                "second");
    // Only the plan extent grows: zMin stays 5 while xMax becomes 10 + 100.
    EXPECT_EQ(d.box.zMin, 5);
    EXPECT_EQ(d.box.xMax, 110);
}

TEST(Divide, SplitAtAnArcMiddleMakesHalfArcs)
{
    // The arc (10,0) -> (10,10) bulges to (15,5); its middle is as near the
    // top-right corner as (10,10) and comes first, so the split runs through it.
    VF_Poly outline;
    outline.AddEdge(0, 0, false, 1e-7);
    outline.AddEdge(10, 0, false, 1e-7);
    outline.AddArcEdge(10, 10, std::numbers::pi, false, 1e-7);
    outline.AddEdge(0, 10, false, 1e-7);
    outline.AddEdge(0, 0, true, 1e-7);
    Divide d;
    VF_Box3D box = {0, 0, 0, 15, 10, 0};
    ASSERT_TRUE(d.ApplyIt(box, outline, 100));
    // Half of each split arc has its middle at 45 degrees from the centre (10,5), at a radius of
    // 5, so q is about 3.54 on both axes. In the lists the centre comes first, with status 900,
    // then the arc's middle and end with 3015.
    const double q = 5 * std::sqrt(0.5);
    ExpectNodes(d.firstPart,
                {{-100, -100, 15}, {-100, 110, 15}, {115, 110, 15}, {15, 5, 15}, {10, 5, 900}, {10 + q, 5 - q, 3015},
                 {10, 0, 3015}, {0, 0, 15}, {-100, -100, -1}},
                "first");
    ExpectNodes(d.secondPart,
                {{115, 110, 15}, {115, -100, 15}, {-100, -100, 15}, {0, 0, 15}, {0, 10, 15}, {10, 10, 15}, {10, 5, 900},
                 {10 + q, 5 + q, 3015}, {15, 5, 3015}, {115, 110, -1}},
                "second");
}

TEST(Divide, WalkAcrossAWholeArcReversesIt)
{
    // Arc (10,10) -> (0,10) bulging up to (5,15); the split nodes are (0,0) and (10,10).
    VF_Poly outline;
    outline.AddEdge(0, 0, false, 1e-7);
    outline.AddEdge(10, 0, false, 1e-7);
    outline.AddEdge(10, 10, false, 1e-7);
    outline.AddArcEdge(0, 10, std::numbers::pi, false, 1e-7);
    outline.AddEdge(0, 0, true, 1e-7);
    Divide d;
    // The arc's middle (5,15) and its start (10,10) are both 5 away from the box corner (10,15).
    // Here the start comes first in the outline, so the arc is not split.
    VF_Box3D box = {0, 0, 0, 10, 15, 0};
    ASSERT_TRUE(d.ApplyIt(box, outline, 1));
    // Second part walks from (0,0) backwards over (0,10), the arc, to (10,10).
    ExpectNodes(d.secondPart,
                {{11, 16, 15}, {11, -1, 15}, {-1, -1, 15}, {0, 0, 15}, {0, 10, 15}, {5, 10, 900}, {5, 15, 3015},
                 {10, 10, 3015}, {11, 16, -1}},
                "second");
}

TEST(Divide, TiesDuplicatesAndFailures)
{
    // Two nodes equally near the bottom-left corner: the lower index wins.
    VF_Poly diamond;
    for (API_Coord c : std::vector<API_Coord>{{0, 5}, {5, 0}, {10, 5}, {5, 10}})
        diamond.AddEdge(c, false, 1e-7);
    diamond.AddEdge(0, 5, true, 1e-7);
    Divide d;
    VF_Box3D box = {0, 0, 0, 10, 10, 0};
    ASSERT_TRUE(d.ApplyIt(box, diamond, 10));
    // The last entry repeats the frame corner, so the one before it is the outline node where the
    // split ends.
    EXPECT_EQ(d.firstPart[d.firstPart.GetCount() - 2].c.x, 0);  // ends at node 0 (0,5)
    EXPECT_EQ(d.firstPart[d.firstPart.GetCount() - 2].c.y, 5);
    // A closed contour whose last vertex repeats its first: the repeated node
    // is dropped before the split.
    VF_Poly dup;
    for (API_Coord c : std::vector<API_Coord>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
        dup.vertices.AddData(c, -1);
        dup.edges.AddData(-1, -1);
    }
    ASSERT_TRUE(d.ApplyIt(box, dup, 100));
    // Four corners and one closing node with status -1 remain.
    EXPECT_EQ(d.outlineNodes.GetCount(), 5);
    EXPECT_EQ(d.outlineNodes[4].status, -1);
    // Seven nodes, as for the plain square. d still held the diamond's lists, so this also shows
    // that ApplyIt starts them afresh.
    EXPECT_EQ(d.firstPart.GetCount(), 7);
    // Nothing to split.
    VF_Poly empty;
    EXPECT_FALSE(d.ApplyIt(box, empty, 100));
}

}  // namespace
