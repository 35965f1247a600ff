/*
 * Tests the conversions between flat lists of numbers and lists of nodes, where a node is a
 * coordinate plus a long status. Numbers are laid out either interleaved, node after node, or in
 * columns, one field after the other. The helpers turn the lists into standard vectors, so that a
 * whole result is compared at once. Further tests cover status values outside the range of long,
 * the copy to plain API coordinates and the zeroing of new nodes.
 */
#include "framework/core/VF_CoordLong.hpp"

#include "tests/framework/core/CoreFixture.hpp"

#include <cmath>
#include <vector>

namespace {

using CoordLongTest = CoreFixture;

VF_List<double> Numbers(std::vector<double> const& values)
{
    VF_List<double> list;
    for (double v : values)
        list.AddData(v, -1);
    return list;
}

std::vector<double> Values(VF_List<double> const& list)
{
    return std::vector<double>(list.GetData(), list.GetData() + list.GetCount());
}

// A common form for plan and 3D nodes; plan nodes get z = 0. The defaulted comparison is exact, so
// the expected numbers must come through unrounded.
struct Node {
    double x, y, z;
    long status;
    bool operator==(Node const&) const = default;
};

std::vector<Node> Nodes(VF_List<VF_CoordLong> const& list)
{
    std::vector<Node> out;
    for (long i = 0; i < list.GetCount(); ++i)
        out.push_back({list[i].c.x, list[i].c.y, 0, list[i].status});
    return out;
}

std::vector<Node> Nodes(VF_List<VF_Coord3DLong> const& list)
{
    std::vector<Node> out;
    for (long i = 0; i < list.GetCount(); ++i)
        out.push_back({list[i].c.x, list[i].c.y, list[i].c.z, list[i].status});
    return out;
}

TEST_F(CoordLongTest, PlanNodesFromNumbers)
{
    struct Case {
        std::vector<double> numbers;
        bool interleaved;
        std::vector<Node> expected;
    };
    // A plan node takes three numbers, so seven give two nodes and two give none. In columns, {1,
    // 2, 3, 4, 15, -1} splits into x = 1, 2, y = 3, 4 and status = 15, -1. A fractional status is
    // cut towards zero: 2.9 gives 2 and -1.5 gives -1, where rounding down would give -2.
    const Case cases[] = {
        {{1, 2, 15, 3, 4, -1, 99}, true, {{1, 2, 0, 15}, {3, 4, 0, -1}}},  // the seventh is ignored
        {{1, 2}, true, {}},
        {{1, 2, 3, 4, 15, -1}, false, {{1, 3, 0, 15}, {2, 4, 0, -1}}},
        {{0, 0, 2.9, 1, 1, -1.5}, true, {{0, 0, 0, 2}, {1, 1, 0, -1}}},
    };
    for (const Case& c : cases) {
        VF_List<double> numbers = Numbers(c.numbers);
        VF_List<VF_CoordLong> nodes;
        VF_List_DoubleToCoordLong(numbers, nodes, c.interleaved);
        EXPECT_EQ(Nodes(nodes), c.expected);
    }
}

TEST_F(CoordLongTest, PlanRoundTripInBothLayoutsAndAppending)
{
    for (bool interleaved : {true, false}) {
        VF_List<VF_CoordLong> nodes;
        for (VF_CoordLong n : {VF_CoordLong{{0, 0}, 15}, VF_CoordLong{{5, 0}, 79}, VF_CoordLong{{5, 5}, 900},
                               VF_CoordLong{{0, 5}, 3015}, VF_CoordLong{{0, 0}, -1}})
            nodes.AddData(n, -1);
        VF_List<double> numbers;
        VF_List_CoordLongToDouble(nodes, numbers, interleaved);
        EXPECT_EQ(numbers.GetCount(), 15);
        VF_List<VF_CoordLong> back;
        VF_List_DoubleToCoordLong(numbers, back, interleaved);
        EXPECT_EQ(Nodes(back), Nodes(nodes));
        // The second run into the same list adds another 5 * 3 numbers behind the first 15.
        VF_List_CoordLongToDouble(nodes, numbers, interleaved);
        EXPECT_EQ(numbers.GetCount(), 30) << "conversions append";
    }
    VF_List<VF_CoordLong> none;
    VF_List<double> numbers = Numbers({7});
    // With no nodes the list is left as it was, so the 7 survives.
    VF_List_CoordLongToDouble(none, numbers, false);
    EXPECT_EQ(Values(numbers), std::vector<double>{7});
}

TEST_F(CoordLongTest, Layouts3D)
{
    VF_List<VF_Coord3DLong> nodes;
    nodes.AddData(VF_Coord3DLong{{1, 2, 3}, 15}, -1);
    nodes.AddData(VF_Coord3DLong{{4, 5, 6}, -1}, -1);
    struct Case {
        bool interleaved, statusBeforeZ;
        std::vector<double> expected;
    };
    // Two nodes, (1, 2, 3) with status 15 and (4, 5, 6) with status -1, in each of the four
    // layouts. In columns with the status first, the order is x, y, status, z: 1, 4, then 2, 5,
    // then 15, -1, then 3, 6.
    const Case cases[] = {
        {true, false, {1, 2, 3, 15, 4, 5, 6, -1}},
        {true, true, {1, 2, 15, 3, 4, 5, -1, 6}},
        {false, false, {1, 4, 2, 5, 3, 6, 15, -1}},
        {false, true, {1, 4, 2, 5, 15, -1, 3, 6}},
    };
    for (const Case& c : cases) {
        VF_List<double> numbers;
        VF_List_Coord3DLongToDouble(nodes, numbers, c.interleaved, c.statusBeforeZ);
        EXPECT_EQ(Values(numbers), c.expected);
        VF_List<VF_Coord3DLong> back;
        VF_List_DoubleToCoord3DLong(numbers, back, c.interleaved, c.statusBeforeZ);
        EXPECT_EQ(Nodes(back), Nodes(nodes));
    }
    // Written with the status before z and read without it, z and status swap.
    VF_List<double> numbers;
    VF_List_Coord3DLongToDouble(nodes, numbers, true, true);
    VF_List<VF_Coord3DLong> swapped;
    VF_List_DoubleToCoord3DLong(numbers, swapped, true, false);
    EXPECT_EQ(Nodes(swapped), (std::vector<Node>{{1, 2, 15, 3}, {4, 5, -1, 6}}));

    VF_List<double> three = Numbers({1, 2, 3});
    // The list still holds the two nodes of the conversion before, so a count of 2 means that
    // nothing was added and nothing was cleared.
    VF_List_DoubleToCoord3DLong(three, swapped, true, false);
    EXPECT_EQ(swapped.GetCount(), 2) << "fewer than four numbers give no node";
}

TEST_F(CoordLongTest, StatusNumbersThatNoLongHolds)
{
    // Casting NaN or 1e300 to long is undefined in C++, so the conversion must test the number
    // first; both become -1 while the coordinates are kept.
    VF_List<double> numbers = Numbers({0, 0, NAN, 1, 1, 1e300});
    VF_List<VF_CoordLong> nodes;
    VF_List_DoubleToCoordLong(numbers, nodes, true);
    EXPECT_EQ(Nodes(nodes), (std::vector<Node>{{0, 0, 0, -1}, {1, 1, 0, -1}}));
}

TEST_F(CoordLongTest, ToAPICoord3D)
{
    VF_List<API_Coord3D> coords;
    for (int i = 0; i < 5; ++i)
        coords.AddData(API_Coord3D{9, 9, 9}, -1);
    VF_List<VF_Coord3DLong> nodes;
    VF_List_Coord3DLongToAPICoord3D(nodes, coords);
    EXPECT_EQ(coords.GetCount(), 5) << "an empty node list leaves the coordinates";
    for (int i = 0; i < 3; ++i)
        nodes.AddData(VF_Coord3DLong{{double(i), 1, 2}, 15}, -1);
    // The target is fitted to the node count: five old coordinates shrink to three, and the empty
    // list further down grows to three.
    VF_List_Coord3DLongToAPICoord3D(nodes, coords);
    ASSERT_EQ(coords.GetCount(), 3);
    EXPECT_EQ(coords[2].x, 2);
    EXPECT_EQ(coords[2].z, 2);
    VF_List<API_Coord3D> fresh;
    VF_List_Coord3DLongToAPICoord3D(nodes, fresh);
    EXPECT_EQ(fresh.GetCount(), 3);
}

TEST_F(CoordLongTest, SetSizeGivesZeroNodes)
{
    VF_List<VF_Coord3DLong> nodes;
    // The test fills nothing in, so the zeros must come from SetSize itself.
    nodes.SetSize(2, false);
    EXPECT_EQ(Nodes(nodes), (std::vector<Node>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
}

}  // namespace
