/*
 * Checks how BaseIDLP flattens polygon node lists into two-dimensional parameter arrays and
 * rebuilds them. A test calls Use to build a parameter block and hand its handle to lp_, runs a
 * list method, then inspects the raw records through Rec or reads them back into lists. lp_ and
 * block_ share that handle, so Use has to come before both the list calls and Rec. Where a method
 * takes a mode, 1 writes the lists into the arrays and 0 reads them out.
 */
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/ParamBlock.hpp"

#include <string>
#include <vector>

using namespace TestParams;

namespace {

class BaseIDLPListsTest : public CoreFixture {
protected:
    void TearDown() override
    {
        // The block goes before the base fixture is torn down, since it was made while that
        // fixture was up.
        Free(block_);
        CoreFixture::TearDown();
    }
    void Use(std::initializer_list<ParamDef> defs)
    {
        // Lets a test call Use repeatedly, as the case loops do, without leaking the previous
        // block.
        Free(block_);
        block_ = Make(defs);
        // Has to follow each Make: until then lp_ still refers to the block just freed.
        lp_.params.SetHandle(block_);
    }
    const API_AddParType& Rec(const char* name)
    {
        // The block carries no count of its own here, so it is derived from the handle's size at
        // 1600 bytes a record: 3200 bytes give two parameters.
        const long n = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(block_)) / 1600);
        for (long k = 0; k < n; ++k)
            if (std::string((*block_)[k].name) == name)
                return (*block_)[k];
        // The failure is recorded without stopping the test; the first record is returned because
        // a reference needs something to refer to.
        ADD_FAILURE() << "no parameter " << name;
        return (*block_)[0];
    }
    BaseIDLP lp_;
    // Owned by the fixture; null until the first Use.
    API_AddParType** block_ = nullptr;
};

VF_CoordLong Node(double x, double y, long status) { return VF_CoordLong{{x, y}, status}; }

template <typename T>
VF_List<T> ListOf(std::initializer_list<T> items)
{
    VF_List<T> out;
    // Position -1 appends, so the list keeps the order of the initializer.
    for (const T& t : items)
        out.AddData(t, -1);
    return out;
}

// Copies into a standard vector so that whole lists can be compared in one expectation.
std::vector<long> Counts(const VF_List<long>& list)
{
    std::vector<long> out;
    for (long k = 0; k < list.GetCount(); ++k)
        out.push_back(list[k]);
    return out;
}

TEST_F(BaseIDLPListsTest, ObstaclesPadShortPolygonsAndReadBack)
{
    // Both arrays start as 1 by 1, so the dimensions checked below show that writing resizes them.
    Use({Numbers("nodi_ostacoli", 1, 1, {0}), Numbers("ostacolo", 1, 1, {0})});
    // Two polygons: the first 2 nodes belong to one, the next 4 to the other.
    VF_List<long> counts = ListOf<long>({2, 4});
    VF_List<VF_CoordLong> nodes = ListOf<VF_CoordLong>({Node(1, 2, 15), Node(3, 4, 79), Node(10, 11, 15),
                                                        Node(12, 13, 900), Node(14, 15, 3015), Node(16, 17, -1)});
    ASSERT_TRUE(lp_.ostacolo(counts, nodes, 1));
    EXPECT_EQ(Rec("nodi_ostacoli").dim1, 2);
    EXPECT_EQ(Rec("nodi_ostacoli").dim2, 1);
    EXPECT_EQ(Values(Rec("nodi_ostacoli")), (std::vector<double>{2, 4}));
    // Rows are the largest count, max(2, 4) = 4; columns are three per polygon, 2 * 3 = 6.
    EXPECT_EQ(Rec("ostacolo").dim1, 4);
    EXPECT_EQ(Rec("ostacolo").dim2, 6);
    // A row holds the same node position of both polygons as x, y, status. Node (14, 15) is the
    // third of the second polygon, hence row 2, columns 3 to 5; the first polygon has no third
    // node, so zeros fill columns 0 to 2.
    EXPECT_EQ(Values(Rec("ostacolo")), (std::vector<double>{1, 2, 15, 10, 11, 15,     //
                                                             3, 4, 79, 12, 13, 900,    //
                                                             0, 0, 0, 14, 15, 3015,    //
                                                             0, 0, 0, 16, 17, -1}));

    VF_List<long> backCounts;
    VF_List<VF_CoordLong> back = ListOf<VF_CoordLong>({Node(-5, -5, 1)});  // reading appends
    ASSERT_TRUE(lp_.ostacolo(backCounts, back, 0));
    EXPECT_EQ(Counts(backCounts), (std::vector<long>{2, 4}));
    // The node already there plus the six read. The padding rows are left out because the counts
    // say where a polygon stops.
    ASSERT_EQ(back.GetCount(), 7);
    for (long k = 0; k < 6; ++k) {
        EXPECT_EQ(back[k + 1].c.x, nodes[k].c.x) << k;
        EXPECT_EQ(back[k + 1].c.y, nodes[k].c.y) << k;
        EXPECT_EQ(back[k + 1].status, nodes[k].status) << k;
    }
}

TEST_F(BaseIDLPListsTest, NoObstaclesWriteTheEmptyArraysAndReadAsNone)
{
    // Starts from filled arrays, so leftovers of the old obstacles would show after the empty
    // write.
    Use({Numbers("nodi_ostacoli", 2, 1, {1, 1}), Numbers("ostacolo", 1, 6, {1, 1, 1, 2, 2, 2})});
    VF_List<long> counts;
    VF_List<VF_CoordLong> nodes;
    ASSERT_TRUE(lp_.ostacolo(counts, nodes, 1));
    EXPECT_EQ(Values(Rec("nodi_ostacoli")), std::vector<double>{0});
    EXPECT_EQ(Values(Rec("ostacolo")), std::vector<double>{0});
    EXPECT_EQ(Rec("ostacolo").dim1, 1);
    EXPECT_EQ(Rec("ostacolo").dim2, 1);

    // The counts list is replaced on reading, unlike the node list, which is appended to: the 7
    // has to vanish, and the stored single 0 must not come back as a polygon without nodes.
    VF_List<long> back = ListOf<long>({7});
    EXPECT_TRUE(lp_.ostacolo(back, nodes, 2));  // any mode but 1 reads
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(nodes.GetCount(), 0);
}

// The arrays are editable in the part's settings: whatever does not fit is
// refused, the caller's lists and the parameters stay as they were.
TEST_F(BaseIDLPListsTest, InconsistentObstacleArraysAreRefused)
{
    struct Case {
        const char* what;
        int countRows, countCols;
        std::vector<double> counts;
        int rows, cols;
        std::vector<double> values;
    };
    // The columns must be three times the number of counts: two counts need 6, so 3 is too few,
    // and one count needs 3, so 6 is too many. The negative count is paired with 1, and the counts
    // in two columns hold values that would pass as a column.
    const std::vector<Case> cases = {
        {"count above the rows", 1, 1, {3}, 2, 3, {1, 1, 15, 2, 2, 15}},
        {"negative count", 2, 1, {-1, 1}, 1, 6, {1, 1, 15, 2, 2, 15}},
        {"too few columns", 2, 1, {1, 1}, 1, 3, {1, 1, 15}},
        {"too many columns", 1, 1, {1}, 1, 6, {1, 1, 15, 2, 2, 15}},
        {"counts in two columns", 1, 2, {1, 1}, 1, 6, {1, 1, 15, 2, 2, 15}},
        {"a status beyond a long", 1, 1, {1}, 1, 3, {1, 1, 1e300}},
    };
    for (const Case& c : cases) {
        Use({Numbers("nodi_ostacoli", c.countRows, c.countCols, c.counts),
             Numbers("ostacolo", c.rows, c.cols, c.values)});
        // Filled beforehand, so a refusal that had already cleared or extended a list would be
        // noticed.
        VF_List<long> counts = ListOf<long>({9});
        VF_List<VF_CoordLong> nodes = ListOf<VF_CoordLong>({Node(8, 8, 8)});
        EXPECT_FALSE(lp_.ostacolo(counts, nodes, 0)) << c.what;
        EXPECT_EQ(Counts(counts), std::vector<long>{9}) << c.what;
        EXPECT_EQ(nodes.GetCount(), 1) << c.what;
    }

    // A node list that is not the sum of the counts is not written.
    Use({Numbers("nodi_ostacoli", 1, 1, {0}), Numbers("ostacolo", 1, 1, {0})});
    // One node too few and one too many for a count of 2.
    for (long n : {1L, 3L}) {
        VF_List<long> counts = ListOf<long>({2});
        VF_List<VF_CoordLong> nodes;
        for (long k = 0; k < n; ++k)
            nodes.AddData(Node(k, k, 15), -1);
        EXPECT_FALSE(lp_.ostacolo(counts, nodes, 1)) << n;
        // Both arrays still hold their initial 0, so the sum is checked before the first array is
        // written.
        EXPECT_EQ(Values(Rec("nodi_ostacoli")), std::vector<double>{0});
        EXPECT_EQ(Values(Rec("ostacolo")), std::vector<double>{0});
    }
    // -1 + 1 = 0 matches the empty node list, so comparing the sum alone would let this through.
    VF_List<long> negative = ListOf<long>({-1, 1});
    VF_List<VF_CoordLong> none;
    EXPECT_FALSE(lp_.ostacolo(negative, none, 1));

    // A missing or mistyped parameter fails the read.
    Use({Texts("nodi_ostacoli", 1, 1, {u"x"}), Numbers("ostacolo", 1, 1, {0})});
    VF_List<long> counts;
    VF_List<VF_CoordLong> nodes;
    EXPECT_FALSE(lp_.ostacolo(counts, nodes, 0));
    Use({Numbers("nodi_ostacoli", 1, 1, {1})});
    EXPECT_FALSE(lp_.ostacolo(counts, nodes, 0));
    // The counts array was readable in the second read, yet nothing of it reaches the caller once
    // the node array is missing.
    EXPECT_EQ(counts.GetCount(), 0);
}

TEST_F(BaseIDLPListsTest, CutPolygonsPadTheShorterOne)
{
    Use({Numbers("cuts_enne", 1, 1, {0}), Numbers("cuts_node", 1, 1, {0})});
    VF_List<VF_CoordLong> first = ListOf<VF_CoordLong>({Node(1, 1, 15), Node(2, 2, 15), Node(3, 3, -1)});
    VF_List<VF_CoordLong> second = ListOf<VF_CoordLong>(
        {Node(4, 4, 15), Node(5, 5, 15), Node(6, 6, 15), Node(7, 7, 15), Node(8, 8, -1)});
    ASSERT_TRUE(lp_.cutsennenode(first, second));
    EXPECT_EQ(Rec("cuts_enne").dim1, 1);
    // The counts lie in one row of two columns here, whereas the obstacle counts form a column.
    EXPECT_EQ(Rec("cuts_enne").dim2, 2);
    EXPECT_EQ(Values(Rec("cuts_enne")), (std::vector<double>{3, 5}));
    EXPECT_EQ(Rec("cuts_node").dim1, 5);
    EXPECT_EQ(Rec("cuts_node").dim2, 6);
    // Same layout as the obstacles: max(3, 5) = 5 rows, with zeros under the first polygon's three
    // nodes.
    EXPECT_EQ(Values(Rec("cuts_node")), (std::vector<double>{1, 1, 15, 4, 4, 15,  //
                                                              2, 2, 15, 5, 5, 15,  //
                                                              3, 3, -1, 6, 6, 15,  //
                                                              0, 0, 0, 7, 7, 15,   //
                                                              0, 0, 0, 8, 8, -1}));
    // Without the node array the write fails after the counts.
    Use({Numbers("cuts_enne", 1, 1, {0})});
    EXPECT_FALSE(lp_.cutsennenode(first, second));
}

TEST_F(BaseIDLPListsTest, NodeListsRoundTripInEveryPerimeter)
{
    struct Access {
        const char* name;
        // The four accessors share one signature, so a member pointer lets the same checks run on
        // each of them.
        bool (BaseIDLP::*op)(VF_List<VF_Coord3DLong>&, short);
    };
    const std::vector<Access> accesses = {{"perimetro_base_SX", &BaseIDLP::perimetrobaseSX},
                                          {"perimetro_base_DX", &BaseIDLP::perimetrobaseDX},
                                          {"perimetro_base", &BaseIDLP::perimetrobase},
                                          {"kv_curb_node", &BaseIDLP::paramnodes}};
    for (const Access& a : accesses) {
        Use({Numbers(a.name, 1, 1, {0})});
        VF_List<VF_Coord3DLong> nodes;
        nodes.AddData(VF_Coord3DLong{{1, 2, 3}, 15}, -1);
        nodes.AddData(VF_Coord3DLong{{4, 5, -6}, 79}, -1);
        ASSERT_TRUE((lp_.*a.op)(nodes, 1)) << a.name;
        EXPECT_EQ(Rec(a.name).dim1, 2);
        EXPECT_EQ(Rec(a.name).dim2, 4);
        // The status is stored before z: node (4, 5, -6) with status 79 becomes 4, 5, 79, -6.
        // Swapping the two would misread existing arrays.
        EXPECT_EQ(Values(Rec(a.name)), (std::vector<double>{1, 2, 15, 3, 4, 5, 79, -6})) << a.name;

        VF_List<VF_Coord3DLong> back;
        back.AddData(VF_Coord3DLong{{9, 9, 9}, 9}, -1);
        ASSERT_TRUE((lp_.*a.op)(back, 0)) << a.name;
        // One node was there before and two were appended, so back[2] is the second one written.
        ASSERT_EQ(back.GetCount(), 3);
        EXPECT_EQ(back[2].c.z, -6);
        EXPECT_EQ(back[2].status, 79);

        // Mode 2 does nothing and succeeds.
        EXPECT_TRUE((lp_.*a.op)(back, 2)) << a.name;
        // Differs from ostacolo, where mode 2 reads: a read here would have raised the count to 5.
        EXPECT_EQ(back.GetCount(), 3);
        EXPECT_EQ(Values(Rec(a.name)), (std::vector<double>{1, 2, 15, 3, 4, 5, 79, -6})) << a.name;
    }

    // An array of another width is not a node list: refused, nothing appended.
    Use({Numbers("perimetro_base", 2, 3, {1, 2, 15, 3, 4, 15})});
    VF_List<VF_Coord3DLong> back;
    EXPECT_FALSE(lp_.perimetrobase(back, 0));
    EXPECT_EQ(back.GetCount(), 0);
}

}  // namespace
