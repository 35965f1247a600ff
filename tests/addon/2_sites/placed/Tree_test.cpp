// Procedural trees: the branch hierarchy against its closed forms, the
// refusal of counts that would never end or not fit, the tree command
// through its dialog and clicks, and the edit of placed trees.
#include "tests/addon/2_sites/placed/PlacedFixture.hpp"

#include "addon/2_sites/placed/Tree.hpp"
#include "addon/2_sites/placed/TreeBranches.hpp"
#include "addon/2_sites/placed/TreeDlg.hpp"
#include "standins/TreeStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using HostScript::Act::Click;

using HostScript::Act::TypeLong;
using HostScript::Act::TypeReal;

long ClosedForm(long n, long c)
{
    long r = 1, p = 1;
    for (long k = 1; k <= c; ++k)
        r += (p *= n);
    return r;
}

// Draws from a fixed seed: the same tree every run.
TreeBranches::Draw Seeded(unsigned seed)
{
    auto gen = std::make_shared<std::mt19937>(seed);
    return [gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

// The tip of row b, built by turning the unit z axis with Rz(α)·Ry(90°−β)
// level by level and adding each shift along the parent's axis.
struct Tip {
    double x, y, z;
};
Tip TipOf(const TreeBranches::Arrays& a, long b)
{
    const long cols = a.levels + 1;
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, t[3] = {0, 0, 0};
    const long v = static_cast<long>(a.level[b]);
    for (long l = 1; l <= v; ++l) {
        const double p = a.position[b * cols + l], al = a.azimuth[b * cols + l], be = a.elevation[b * cols + l];
        // The shift runs along the parent's axis (R's third column).
        for (int i = 0; i < 3; ++i)
            t[i] += R[i][2] * p;
        const double th = M_PI / 2 - be;
        const double Rz[3][3] = {{std::cos(al), -std::sin(al), 0}, {std::sin(al), std::cos(al), 0}, {0, 0, 1}};
        const double Ry[3][3] = {{std::cos(th), 0, std::sin(th)}, {0, 1, 0}, {-std::sin(th), 0, std::cos(th)}};
        double L[3][3] = {}, N[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    L[i][j] += Rz[i][k] * Ry[k][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    N[i][j] += R[i][k] * L[k][j];
        std::memcpy(R, N, sizeof R);
    }
    const double len = a.length[b];
    return {t[0] + R[0][2] * len, t[1] + R[1][2] * len, t[2] + R[2][2] * len};
}

TEST(TreeBranchesTest, RowCountsFollowTheClosedFormAndRefuseWhatWouldNotEndOrFit)
{
    struct Row {
        long n, c;
        bool ok;
    } rows[] = {{1, 1, true},  {1, 5, true},   {3, 2, true},   {2, 5, true},   {4, 4, true},  {7, 3, true},
                {9, 2, true},  {3, 5, true},   {2, 11, true},  {0, 3, false},  {3, 0, false}, {3, -1, false},
                {-2, 2, false}, {2, 12, false}, {64, 2, false}, {1, 33, false}, {1000000, 3, false}};
    for (const Row& r : rows) {
        long got = -7;
        EXPECT_EQ(TreeBranches::RowCount(r.n, r.c, got), r.ok) << r.n << " " << r.c;
        if (r.ok)
            EXPECT_EQ(got, ClosedForm(r.n, r.c)) << r.n << " " << r.c;
        else
            EXPECT_EQ(got, -7) << "a refused count leaves the row count alone";
        TreeBranches::Arrays a;
        EXPECT_EQ(TreeBranches::Generate(r.n, r.c, 30, Seeded(1), a), r.ok);
    }
}

TEST(TreeBranchesTest, RowsAndFramesMatchTheClosedFormsForATableOfTrees)
{
    for (const auto& [n, c, angle] : std::vector<std::tuple<long, long, double>>{
             {1, 4, 30}, {3, 2, 30}, {2, 4, 45}, {4, 3, 60}, {7, 2, -20}, {3, 3, -40}}) {
        TreeBranches::Arrays a;
        ASSERT_TRUE(TreeBranches::Generate(n, c, angle, Seeded(42), a));
        const long R = ClosedForm(n, c), cols = c + 1;
        ASSERT_EQ(a.rows, R);
        ASSERT_EQ(a.position.size(), static_cast<std::size_t>(R * cols));
        EXPECT_EQ(a.length[0], 1.0);
        EXPECT_EQ(a.level[0], 0.0);
        // n^v branches on level v, in depth-first order: a row's level is
        // at most one deeper than the row before it, and it repeats every
        // ancestor's column of the row that opened that ancestor.
        std::vector<long> perLevel(static_cast<std::size_t>(c + 1), 0);
        double top = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        std::vector<long> opened(static_cast<std::size_t>(c + 1), 0);
        for (long b = 1; b < R; ++b) {
            const long v = static_cast<long>(a.level[b]);
            ASSERT_GE(v, 1);
            ASSERT_LE(v, c);
            EXPECT_LE(v, static_cast<long>(a.level[b - 1]) + 1) << "row " << b;
            ++perLevel[static_cast<std::size_t>(v)];
            opened[static_cast<std::size_t>(v)] = b;
            for (long l = 1; l < v; ++l) {
                const long o = opened[static_cast<std::size_t>(l)];
                EXPECT_EQ(a.position[b * cols + l], a.position[o * cols + l]);
                EXPECT_EQ(a.azimuth[b * cols + l], a.azimuth[o * cols + l]);
            }
            const Tip t = TipOf(a, b);
            top = std::max(top, t.z);
            x0 = std::min(x0, t.x);
            x1 = std::max(x1, t.x);
            y0 = std::min(y0, t.y);
            y1 = std::max(y1, t.y);
        }
        for (long v = 1; v <= c; ++v)
            EXPECT_EQ(perLevel[static_cast<std::size_t>(v)], ClosedForm(n, v) - ClosedForm(n, v - 1));
        EXPECT_NEAR(a.maxHeight, top, 1e-12);
        EXPECT_NEAR(a.box[0][0], x0, 1e-12);
        EXPECT_NEAR(a.box[0][1], y0, 1e-12);
        EXPECT_NEAR(a.box[1][0], x1, 1e-12);
        EXPECT_NEAR(a.box[1][1], y1, 1e-12);
    }
}

TEST(TreeBranchesTest, TheSecondStyleSpacesTheFirstLevelEvenlyAndRaisesTheSecondLevelsMainBranch)
{
    TreeBranches::Arrays a;
    ASSERT_TRUE(TreeBranches::Generate(7, 2, -20, Seeded(7), a));
    const long cols = 3;
    // Level-1 rows: the main branch first (1/16 long, at the trunk's tip),
    // then the side branches from a third of the trunk up, shorter each time.
    std::vector<long> first;
    for (long b = 1; b < a.rows; ++b)
        if (a.level[b] == 1)
            first.push_back(b);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_DOUBLE_EQ(a.length[first[0]], 1.0 / 16);
    EXPECT_DOUBLE_EQ(a.position[first[0] * cols + 1], 1.0);
    for (long j = 0; j < 6; ++j) {
        const long b = first[static_cast<std::size_t>(j + 1)];
        EXPECT_NEAR(a.position[b * cols + 1], 1.0 / 3 + j * (2.0 / 3) / 6, 1e-15);
        EXPECT_NEAR(a.length[b], 0.25 - j * (3.0 / 16) / 6, 1e-15);
    }
    // The first row under each level-1 branch is its main branch: straight up.
    for (long b : first)
        EXPECT_NEAR(a.elevation[(b + 1) * cols + 2], M_PI / 2, 1e-15);
}

class TreeCommandTest : public PlacedFixture {
protected:
    void SetUp() override
    {
        PlacedFixture::SetUp();
        ResetTreeState();
        RegisterTreeStandIns();
    }
    void TearDown() override
    {
        HostStandIn::Unregister(GS::UniString("KW_TREE"));
        ResetTreeState();
        PlacedFixture::TearDown();
    }
    std::vector<API_Element> Trees()
    {
        std::vector<API_Element> out;
        for (const API_Element& e : OfType(API_ElemType_Object))
            if (e.object.libInd == PartIndex("KW_TREE"))
                out.push_back(e);
        return out;
    }
};

TEST_F(TreeCommandTest, TreesStandOnTheTerrainInsideItAndOnTheCurrentStoryOutside)
{
    Host().AddStory(1, 3.0, "Site");
    const API_Element terrain = PlaneTerrain(1);
    HostScript::ExpectDialog(32564, {TypeLong(21, 3), TypeLong(27, 2), TypeReal(11, 45), Click(1)});
    HostScript::ExpectPoint(10, 10);
    HostScript::ExpectPoint(50, 50);
    HostScript::ExpectCancel();
    gMain.Trees();
    Host().EndAction();
    const std::vector<API_Element> trees = Trees();
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].header.floorInd, terrain.header.floorInd);
    // The mesh's heights lie above its story, as the tree's level does: the
    // tree stands on the surface, 3 + Plane above the project's zero.
    EXPECT_NEAR(trees[0].object.level, Plane(10, 10), 1e-9);
    long d1 = 0, d2 = 0;
    const std::vector<double> rows = Numbers(trees[0].header.guid, "spostamento", d1, d2);
    EXPECT_EQ(d1, ClosedForm(3, 2));
    EXPECT_EQ(d2, 3);
    EXPECT_NEAR(Number(trees[0].header.guid, "angolo"), M_PI / 4, 1e-15);
    // Outside the terrain: the host's default level.
    EXPECT_EQ(trees[1].object.level, 0.0);
    EXPECT_TRUE(HostScript::Alerts().empty());
    // Each tree its own random angles.
    long e1 = 0, e2 = 0;
    EXPECT_NE(Numbers(trees[0].header.guid, "alfa", e1, e2), Numbers(trees[1].header.guid, "alfa", e1, e2));
}

TEST_F(TreeCommandTest, ABadCountFromAPlacedTreeIsRefusedBeforeAnyBranchIsGenerated)
{
    HostScript::ExpectDialog(32564, {Click(1)});
    HostScript::ExpectPoint(50, 50);
    HostScript::ExpectCancel();
    gMain.Trees();
    Host().EndAction();
    ASSERT_EQ(Trees().size(), 1u);
    const API_Guid g = Trees()[0].header.guid;
    long d1 = 0, d2 = 0;
    const std::vector<double> before = Numbers(g, "alfa", d1, d2);
    // A part whose level count is 0 (as an old or foreign part may hold it).
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
    VF_Params(memo.params).SetRealParam("enne_cicli", 0);
    API_Element e = Element(g), mask{};
    GS::Array<API_Guid> guids;
    guids.Push(g);
    InStep([&] { EXPECT_EQ(ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask), NoError); });
    ACAPI_DisposeElemMemoHdls(&memo);
    Host().EndAction();
    Host().Select({g});
    // Only the angle changes: the branches would be generated anew.
    HostScript::ExpectDialog(32564, {TypeReal(11, 50), Click(1)});
    HostScript::ExpectAlert(1);
    gMain.Trees();
    Host().EndAction();
    ASSERT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_EQ(HostScript::Alerts()[0].large, "The tree could not be made.");
    EXPECT_EQ(Numbers(g, "alfa", d1, d2), before);
}

TEST_F(TreeCommandTest, APlacedTreesOutOfRangeStyleLeafAndSymbolPickValidItems)
{
    HostScript::ExpectDialog(32564, {Click(1)});
    HostScript::ExpectPoint(50, 50);
    HostScript::ExpectCancel();
    gMain.Trees();
    Host().EndAction();
    const API_Guid g = Trees()[0].header.guid;
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
    VF_Params p(memo.params);
    p.SetRealParam("stile", 9);
    p.SetRealParam("tipo_foglia", -7);
    p.SetRealParam("tipo_simbolo", 42);
    API_Element e = Element(g), mask{};
    GS::Array<API_Guid> guids;
    guids.Push(g);
    InStep([&] { EXPECT_EQ(ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask), NoError); });
    ACAPI_DisposeElemMemoHdls(&memo);
    Host().EndAction();
    Host().Select({g});
    HostScript::ExpectDialog(32564, {HostScript::Act::Run([](short id) {
                                         EXPECT_EQ(DGPopUpGetSelected(id, 32), 1);
                                         EXPECT_EQ(DGPopUpGetSelected(id, 33), 1);
                                         EXPECT_EQ(DGGetItemPicture(id, 49), 32661);
                                     }),
                                     Click(2)});
    gMain.Trees();
    Host().EndAction();
}

TEST_F(TreeCommandTest, TheDialogKeepsCountsWithinTheirLimits)
{
    EXPECT_EQ(TreeDlgLimits::CyclesFor(4), 4);
    EXPECT_EQ(TreeDlgLimits::CyclesFor(6), 3);
    EXPECT_EQ(TreeDlgLimits::CyclesFor(9), 2);
    EXPECT_EQ(TreeDlgLimits::CyclesFor(3), 0);
    EXPECT_EQ(TreeDlgLimits::BranchesFor(5), 3);
    // 6 branches with 5 cycles: the branches drop to 3; a negative angle
    // forces 2 cycles, 7 branches and no angle above -15.
    HostScript::ExpectDialog(32564, {TypeReal(11, 30), TypeLong(21, 6), TypeLong(27, 5), HostScript::Act::Run([](short id) {
                                         EXPECT_EQ(DGGetItemValLong(id, 21), 3);
                                         EXPECT_EQ(DGGetItemValLong(id, 20), 3);
                                     }),
                                     TypeReal(11, -5), HostScript::Act::Run([](short id) {
                                         EXPECT_EQ(DGGetItemValDouble(id, 11), -15);
                                         EXPECT_EQ(DGGetItemValLong(id, 27), 2);
                                         EXPECT_EQ(DGGetItemValLong(id, 21), 7);
                                         EXPECT_EQ(DGPopUpGetSelected(id, 33), 3);
                                     }),
                                     Click(2)});
    gMain.Trees();
    Host().EndAction();
    EXPECT_TRUE(Trees().empty());
}

}  // namespace
