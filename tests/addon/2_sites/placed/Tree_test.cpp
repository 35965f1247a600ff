// Procedural trees: the branch hierarchy against its closed forms, the
// refusal of counts that would never end or not fit, the tree command
// through its dialog and clicks, and the edit of placed trees.
#include "tests/addon/2_sites/placed/PlacedFixture.hpp"

#include "addon/2_sites/placed/Tree.hpp"
#include "addon/2_sites/placed/TreeBranches.hpp"
#include "addon/2_sites/placed/TreeDlg.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "standins/TreeStandIns.hpp"
#include "host/model3d/PartBodies.hpp"
#include "host/model3d/SolidOps.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
Tip TipOf(const TreeBranches::Arrays& a, long b, bool base = false)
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
    const double len = base ? 0.0 : a.length[b];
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

// What the tree part's stand-in draws, recorded.
struct Drawing2D : HostStandIn::Sink2D {
    struct Seg {
        API_Coord a, b;
    };
    struct Circ {
        API_Coord c;
        double r;
    };
    std::vector<Seg> lines;
    std::vector<Circ> arcs;
    std::vector<HostStandIn::Contours> polygons;
    std::vector<API_Coord> hotspots;
    void Line(API_Coord from, API_Coord to, std::int32_t) override { lines.push_back({from, to}); }
    void Arc(API_Coord c, double r, double b, double e, std::int32_t) override
    {
        EXPECT_GE(e - b, 2 * M_PI - 1e-12) << "the symbol's circles are whole";
        arcs.push_back({c, r});
    }
    void Polygon(const HostStandIn::Contours& c, const HostStandIn::FillAttributes&) override { polygons.push_back(c); }
    void Hotspot(API_Coord at) override { hotspots.push_back(at); }
    void Text(API_Coord, const GS::UniString&, double, double, std::int32_t) override {}
};
struct Drawing3D : HostStandIn::Sink3D {
    struct Solid {
        std::vector<API_Coord3D> v;
        std::vector<std::vector<std::int32_t>> f;
    };
    std::vector<Solid> bodies;
    void Prism(const HostStandIn::Contours&, double, double) override { ADD_FAILURE() << "no prisms expected"; }
    void Body(const std::vector<API_Coord3D>& v, const std::vector<std::vector<std::int32_t>>& f) override
    {
        bodies.push_back({v, f});
    }
    void PushTranslation(double, double, double) override { ADD_FAILURE(); }
    void PushScale(double, double, double) override { ADD_FAILURE(); }
    void PushRotation(double, double, double, double) override { ADD_FAILURE(); }
    void Pop(std::int32_t) override {}
    void PartBody(const GS::UniString&, API_AddParType**) override { ADD_FAILURE(); }
};

// Signed volume by the divergence theorem over fanned faces: positive when
// the faces run counter-clockwise seen from outside.
double SignedVolume(const Drawing3D::Solid& s)
{
    double v = 0;
    for (const auto& f : s.f)
        for (std::size_t i = 1; i + 1 < f.size(); ++i) {
            const API_Coord3D &a = s.v[static_cast<std::size_t>(f[0])], &b = s.v[static_cast<std::size_t>(f[i])],
                              &c = s.v[static_cast<std::size_t>(f[i + 1])];
            v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
        }
    return v;
}
API_Coord3D Centre(const std::vector<API_Coord3D>& v, std::size_t from, std::size_t count)
{
    API_Coord3D c{0, 0, 0};
    for (std::size_t i = from; i < from + count; ++i) {
        c.x += v[i].x / count;
        c.y += v[i].y / count;
        c.z += v[i].z / count;
    }
    return c;
}

class TreeDrawingTest : public PlacedFixture {
protected:
    static constexpr long kN = 3, kC = 2;
    static constexpr double kHeight = 8.0, kTrunk = 0.4, kShadow = 0.7;
    void SetUp() override
    {
        PlacedFixture::SetUp();
        RegisterTreeStandIns();
        ASSERT_TRUE(TreeBranches::Generate(kN, kC, 40, Seeded(5), arrays));
        ASSERT_TRUE(VF_LibPart::Params(PartIndex("KW_TREE"), &params, nullptr, nullptr, nullptr));
        VF_Params p(params);
        ASSERT_TRUE(TreeBranches::Write(arrays, kN, 40, p));
        p.SetRealParam("ZZYZX", kHeight);
        p.SetRealParam("tronco", kTrunk);
        p.SetRealParam("verso_ombra", kShadow);
        // The stand-in's scale: the highest tip at the part's height.
        double top = 1;
        for (long b = 1; b < arrays.rows; ++b)
            top = std::max(top, TipOf(arrays, b).z);
        k = kHeight / top;
    }
    void TearDown() override
    {
        ACAPI_DisposeAddParHdl(&params);
        HostStandIn::Unregister(GS::UniString("KW_TREE"));
        PlacedFixture::TearDown();
    }
    HostStandIn::Context Ctx() { return HostStandIn::Context(params, 1, 1, kHeight, PartIndex("KW_TREE")); }
    Drawing2D Symbol(double type)
    {
        VF_Params(params).SetRealParam("tipo_simbolo", type);
        Drawing2D d;
        HostStandIn::Find(GS::UniString("KW_TREE"))->draw2D(Ctx(), d);
        return d;
    }
    // The crown: as far out as any branch reaches in plan.
    double Crown() const
    {
        double r = 0;
        for (long b = 1; b < arrays.rows; ++b) {
            const Tip t = TipOf(arrays, b), f = TipOf(arrays, b, true);
            r = std::max({r, std::hypot(t.x, t.y) * k, std::hypot(f.x, f.y) * k});
        }
        return std::max(r, 0.5);
    }
    TreeBranches::Arrays arrays;
    API_AddParType** params = nullptr;
    double k = 1;
};

TEST_F(TreeDrawingTest, EachPlanSymbolDrawsTheCrownFromTheBranchFrames)
{
    const double crown = Crown();
    auto near = [](API_Coord a, double x, double y) { return std::hypot(a.x - x, a.y - y) < 1e-9; };
    for (double type : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 0.0, 42.0, -3.0}) {
        SCOPED_TRACE(type);
        const Drawing2D d = Symbol(type);
        // Every symbol: the trunk's circle at the centre, and the hotspot there.
        ASSERT_EQ(d.hotspots.size(), 1u);
        EXPECT_TRUE(near(d.hotspots[0], 0, 0));
        ASSERT_FALSE(d.arcs.empty());
        EXPECT_TRUE(near(d.arcs.back().c, 0, 0));
        EXPECT_NEAR(d.arcs.back().r, kTrunk / 2, 1e-12);
        const long t = type >= 1 && type <= 7 ? static_cast<long>(type) : 1;
        std::size_t lines = 0, arcs = 2, polygons = 0;
        if (t == 2)
            lines = static_cast<std::size_t>(arrays.rows - 1);
        if (t == 3)
            lines = 2;
        if (t == 4)
            lines = kN;
        if (t == 5 || t == 7)
            arcs = 3;
        if (t == 6)
            arcs = 1, polygons = 1;
        EXPECT_EQ(d.lines.size(), lines);
        EXPECT_EQ(d.arcs.size(), arcs);
        EXPECT_EQ(d.polygons.size(), polygons);
        if (t != 6) {
            // The crown's circle around the farthest branch.
            const auto& c = d.arcs[t == 7 ? 1 : 0];
            EXPECT_TRUE(near(c.c, 0, 0));
            EXPECT_NEAR(c.r, crown, 1e-9);
        }
        if (t == 2)  // each branch seen from above, from its base to its tip
            for (long b = 1; b < arrays.rows; ++b) {
                const Tip f = TipOf(arrays, b, true), e = TipOf(arrays, b);
                EXPECT_TRUE(near(d.lines[static_cast<std::size_t>(b - 1)].a, f.x * k, f.y * k)) << b;
                EXPECT_TRUE(near(d.lines[static_cast<std::size_t>(b - 1)].b, e.x * k, e.y * k)) << b;
            }
        if (t == 3)
            for (const auto& l : d.lines)
                EXPECT_NEAR(std::hypot(l.b.x - l.a.x, l.b.y - l.a.y), 2 * crown, 1e-9);
        if (t == 4) {  // a spoke to each first-level branch's tip
            std::size_t i = 0;
            for (long b = 1; b < arrays.rows; ++b)
                if (arrays.level[b] == 1) {
                    const Tip e = TipOf(arrays, b);
                    EXPECT_TRUE(near(d.lines[i].a, 0, 0));
                    EXPECT_TRUE(near(d.lines[i++].b, e.x * k, e.y * k)) << b;
                }
        }
        if (t == 5)
            EXPECT_NEAR(d.arcs[1].r, 0.8 * crown, 1e-9);
        if (t == 6)
            for (const API_Coord& v : d.polygons[0][0])
                EXPECT_NEAR(std::hypot(v.x, v.y), crown, 1e-9);
        if (t == 7)  // the shadow half a crown away in its direction
            EXPECT_TRUE(near(d.arcs[0].c, 0.5 * crown * std::cos(kShadow), 0.5 * crown * std::sin(kShadow)));
    }
}

TEST_F(TreeDrawingTest, TheBodyIsClosedBeamsAlongTheFramesWithLeavesAtTheLastLevel)
{
    for (double leaf : {0.0, 2.0}) {
        SCOPED_TRACE(leaf);
        VF_Params(params).SetRealParam("tipo_foglia", leaf);
        Drawing3D d;
        HostStandIn::Find(GS::UniString("KW_TREE"))->draw3D(Ctx(), d);
        const std::size_t rows = static_cast<std::size_t>(arrays.rows);
        const std::size_t leaves = leaf != 0 ? static_cast<std::size_t>(ClosedForm(kN, kC) - ClosedForm(kN, kC - 1)) : 0;
        ASSERT_EQ(d.bodies.size(), rows + leaves);
        double sum = 0, biggest = 0;
        std::vector<double> width;
        std::size_t next = 0;
        for (std::size_t b = 0; b < rows; ++b) {
            // The beam of row b, its end faces' centres on the branch's base and tip.
            ASSERT_LT(next, d.bodies.size());
            const Drawing3D::Solid& s = d.bodies[next++];
            ASSERT_EQ(s.v.size(), 8u) << b;
            const Tip f = b == 0 ? Tip{0, 0, 0} : TipOf(arrays, static_cast<long>(b), true);
            const Tip e = b == 0 ? Tip{0, 0, 1} : TipOf(arrays, static_cast<long>(b));
            const API_Coord3D c0 = Centre(s.v, 0, 4), c1 = Centre(s.v, 4, 4);
            EXPECT_NEAR(c0.x, f.x * k, 1e-9);
            EXPECT_NEAR(c0.y, f.y * k, 1e-9);
            EXPECT_NEAR(c0.z, f.z * k, 1e-9);
            EXPECT_NEAR(c1.x, e.x * k, 1e-9);
            EXPECT_NEAR(c1.y, e.y * k, 1e-9);
            EXPECT_NEAR(c1.z, e.z * k, 1e-9);
            // A square section: volume = side² × length, faces outwards.
            const double side = std::hypot(s.v[1].x - s.v[0].x, s.v[1].y - s.v[0].y, s.v[1].z - s.v[0].z);
            const double len = std::hypot(e.x - f.x, e.y - f.y, e.z - f.z) * k;
            const double vol = SignedVolume(s);
            EXPECT_NEAR(vol, side * side * len, 1e-9 * (1 + vol)) << b;
            EXPECT_GT(vol, 0) << b;
            width.push_back(side);
            sum += vol;
            biggest = std::max(biggest, vol);
            // A branch is thinner than the trunk and no wider than the tree's trunk.
            if (b == 0)
                EXPECT_NEAR(side, kTrunk, 1e-12);
            else
                EXPECT_LT(side, kTrunk);
            // Leaves follow the branches of the last level that carry them.
            if (leaf != 0 && b > 0 && arrays.level[b] == kC) {
                ASSERT_LT(next, d.bodies.size());
                const Drawing3D::Solid& l = d.bodies[next++];
                ASSERT_EQ(l.v.size(), 6u);
                const API_Coord3D c = Centre(l.v, 0, 6);
                EXPECT_NEAR(c.x, e.x * k, 1e-9);
                EXPECT_NEAR(c.y, e.y * k, 1e-9);
                EXPECT_NEAR(c.z, e.z * k, 1e-9);
                EXPECT_GT(SignedVolume(l), 0);
                sum += SignedVolume(l);
            }
        }
        EXPECT_EQ(next, d.bodies.size());
        // Thinner level by level.
        for (std::size_t b = 1; b < rows; ++b)
            if (arrays.level[b] == kC)
                EXPECT_LT(width[b], width[static_cast<std::size_t>(1)] + 1e-12);

        // The host takes the drawing as one valid solid standing on the
        // ground, as high as the part (plus the crown's leaves and the beams'
        // half width), no bigger than its pieces together.
        Model3D::ClearCache();
        const Model3D::PartBodyResult r =
            Model3D::PlacedPartBody(PartIndex("KW_TREE"), params, 1, 1, Model3D::Placement{10, 20, 3, 0, false});
        ASSERT_TRUE(r.hasBody) << r.problem;
        const Model3D::Measures m = Model3D::MeasureBody(r.body);
        ASSERT_TRUE(m.ok);
        EXPECT_LE(m.volume, sum * (1 + 1e-9));
        EXPECT_GE(m.volume, biggest * (1 - 1e-9));
        const Model3D::Box3 box = Model3D::BoundingBox(r.body);
        EXPECT_NEAR(box.zMin, 3, 1e-9);
        EXPECT_GE(box.zMax, 3 + kHeight - 1e-9);
        EXPECT_LE(box.zMax, 3 + kHeight + kTrunk + (leaf != 0 ? 0.3 * kHeight : 0));
        EXPECT_NEAR((box.xMin + box.xMax) / 2, 10, Crown() + kTrunk);
    }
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
    // Outside the terrain: the host's default level, and one report line
    // that says so (none for the tree on the terrain).
    EXPECT_EQ(trees[1].object.level, 0.0);
    const std::vector<std::string> lines = ReportedAbout("Tree:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("outside the terrain at (50.00, 50.00)"), std::string::npos) << lines[0];
    EXPECT_TRUE(HostScript::Alerts().empty());
    // Each tree its own random angles.
    long e1 = 0, e2 = 0;
    EXPECT_NE(Numbers(trees[0].header.guid, "alfa", e1, e2), Numbers(trees[1].header.guid, "alfa", e1, e2));
}

// A terrain whose story the host cannot list: the tree would stand at the
// far end of the number range, so the command fails and places nothing;
// without the current story (where a tree beyond the terrain stands) it
// fails before the first click.
TEST_F(TreeCommandTest, AStoryThatCannotBeReadPlacesNoTreeAndFails)
{
    PlaneTerrain();
    // The terrain's bounds need the story: the command fails before its
    // dialog opens.
    HostScript::ExpectAlert(1);
    HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, -1);
    gMain.Trees();
    HostCalls::ClearInjections();
    Host().EndAction();
    EXPECT_TRUE(Trees().empty());
    EXPECT_EQ(HostScript::Alerts().size(), 1u);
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

// The plan-symbol dialog edits the tree dialog's working copy: a pen typed
// into its edit moves the control beside it; OK writes the changed fields and
// their flags and the tree dialog then shows the new symbol; Cancel, and OK
// without edits, leave copy and flags as they were.
TEST_F(TreeCommandTest, ThePlanSymbolDialogChangesTheTreeDialogsCopyOnlyByItsEdits)
{
    TreeData record;
    record.symbolType = 3;
    for (int i = 0; i < 4; ++i)
        record.pens[i] = record.pens2[i] = i + 1;
    record.textPen = record.textPen2 = 5;
    record.font = VF_String("Sans", VF_String::EncASCII);
    record.name = VF_String("Oak", VF_String::EncASCII);
    // The fonts the add-on reads when it starts, the host's texts in the first.
    SimHost::Project().defaults[{API_ElemType_Text, 0}].elem.text.font = 1;
    ASSERT_TRUE(VF_Fonts::Load());
    CTreeDlg dlg;
    const auto flagged = [&] {
        std::vector<int> out;
        for (int k = 0; k < kTreeFields; ++k)
            if (dlg.changes.flag[k] != 0)
                out.push_back(k);
        return out;
    };
    const auto shows = [&](std::int64_t type, std::int64_t crown, std::int64_t crownEdit, std::int64_t border) {
        return HostScript::Act::Run([&, type, crown, crownEdit, border](short id) {
            EXPECT_EQ(DGGetItemPicture(id, 49), 32660 + type);
            EXPECT_EQ(dlg.work.symbolType, type);
            EXPECT_EQ(dlg.work.pens[0], crown);
            EXPECT_EQ(dlg.work.pens2[0], crownEdit);
            EXPECT_EQ(dlg.work.pens2[1], border);
            EXPECT_EQ(flagged(), (std::vector<int>{8, 9, 13}));
        });
    };
    using namespace HostScript::Act;
    HostScript::ExpectDialog(32564, {Click(50), shows(5, 7, 7, 2), Click(50), shows(5, 7, 7, 2), Click(50),
                                     shows(5, 7, 7, 2), Click(2)});
    HostScript::ExpectDialog(32565, {HostScript::Act::Run([](short id) {
                                         EXPECT_EQ(DGGetItemValLong(id, 5), 1);
                                         EXPECT_EQ(DGGetItemValLong(id, 13), 1);
                                     }),
                                     TypeLong(12, 7), HostScript::Act::Run([](short id) { EXPECT_EQ(DGGetItemValLong(id, 13), 7); }),
                                     Choose(7), Click(1)});
    HostScript::ExpectDialog(32565, {TypeLong(15, 9), Choose(3), Click(2)});
    HostScript::ExpectDialog(32565, {Click(1)});
    EXPECT_FALSE(dlg.ShowDialog(&record));
    EXPECT_EQ(record.symbolType, 3) << "the tree dialog's Cancel keeps the record";
    VF_Fonts::fFonts.Reset();
    VF_Fonts::fDefFontIdx = -1;
}

// A tree without a name: OK in the plan-symbol dialog and in the tree dialog,
// both untouched, changes nothing (an empty edit is the name the tree has).
TEST_F(TreeCommandTest, AnUntouchedEmptyNameIsNoChange)
{
    TreeData record;
    record.font = VF_String("Sans", VF_String::EncASCII);
    record.layer = 1;
    record.symbolType = 3;
    record.style = 1;
    record.height = 6;
    record.trunk = 0.3;
    ASSERT_TRUE(record.name.IsNull());
    SimHost::Project().defaults[{API_ElemType_Text, 0}].elem.text.font = 1;
    ASSERT_TRUE(VF_Fonts::Load());
    CTreeDlg dlg;
    const auto noFlag = HostScript::Act::Run([&](short) {
        for (int k = 0; k < kTreeFields; ++k)
            EXPECT_EQ(dlg.changes.flag[k], 0) << k;
    });
    using namespace HostScript::Act;
    HostScript::ExpectDialog(32564, {Click(50), noFlag, Click(1)});
    HostScript::ExpectDialog(32565, {Click(1)});
    EXPECT_TRUE(dlg.ShowDialog(&record));
    for (int k = 0; k < kTreeFields; ++k)
        EXPECT_EQ(dlg.changes.flag[k], 0) << k;
    VF_Fonts::fFonts.Reset();
    VF_Fonts::fDefFontIdx = -1;
}

// Trees saved as library parts of their own: a writable library beside a copy
// of the add-on's library where the host keeps the add-on, so that the
// add-on's parts are where the add-on looks for its own.
class TreePartTest : public TreeCommandTest {
protected:
    void SetUp() override
    {
        TreeCommandTest::SetUp();
        namespace fs = std::filesystem;
        own = fs::path(SimHost::AddonFile()).parent_path() / "TRB_Library";
        mine = fs::path(SimHost::AddonFile()).parent_path().parent_path() / "my-trees";
        std::error_code ec;
        fs::remove_all(own, ec);
        fs::remove_all(mine, ec);
        ASSERT_TRUE(fs::create_directories(mine, ec));
        fs::copy(LANTOVA_SOURCE_DIR "/TRB_Library", own, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(SimHost::SetActiveLibraries({own, mine}), NoError);
        ASSERT_GT(PartIndex("KW_TREE"), 0);
    }
    // The save dialog lists the libraries in their order, [own, mine]; the
    // first under a label of its own, the others by their folder's name.
    static constexpr short kOwn = 1, kMine = 2;
    // The save dialog: the library, the name, OK; `more` after OK.
    static void ExpectSave(short library, const std::string& name, std::vector<HostScript::DialogAction> more = {})
    {
        std::vector<HostScript::DialogAction> acts = {
            HostScript::Act::Run([](short id) {
                ASSERT_EQ(DGPopUpGetItemCount(id, 6), 2);
                EXPECT_EQ(DGPopUpGetItemText(id, 6, kMine).ToCStr(GS::CC_UTF8), std::string("my-trees"));
            }),
            HostScript::Act::ChoosePopup(6, library), HostScript::Act::Type(4, name), Click(1)};
        acts.insert(acts.end(), more.begin(), more.end());
        HostScript::ExpectDialog(32752, acts);
    }
    static std::string Bytes(const std::filesystem::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    double Default(const char* part, const char* name)
    {
        API_AddParType** params = nullptr;
        EXPECT_TRUE(VF_LibPart::Params(PartIndex(part), &params, nullptr, nullptr, nullptr)) << part;
        double v = std::nan("");
        if (params != nullptr)
            v = VF_Params(params).GetRealParam(name);
        ACAPI_DisposeAddParHdl(&params);
        return v;
    }
    std::filesystem::path own, mine;
};

TEST_F(TreePartTest, ASavedTreeAsksBeforeReplacingAPartAndLoadsBackIntoTheDialog)
{
    HostScript::ExpectDialog(32564, {TypeLong(21, 4), TypeLong(27, 3), TypeReal(11, 35), TypeReal(9, 7.5),
                                     Click(56), Click(2)});
    ExpectSave(kMine, "Oak");
    gMain.Trees();
    Host().EndAction();
    EXPECT_TRUE(Trees().empty());
    ASSERT_TRUE(std::filesystem::exists(mine / "Oak.gsm"));
    ASSERT_GT(PartIndex("Oak"), 0);
    EXPECT_EQ(Default("Oak", "enne_rami"), 4);
    EXPECT_EQ(Default("Oak", "enne_cicli"), 3);
    EXPECT_NEAR(Default("Oak", "angolo"), 35 * M_PI / 180, 1e-12);
    EXPECT_EQ(Default("Oak", "ZZYZX"), 7.5);
    EXPECT_TRUE(HostScript::Alerts().empty());
    const std::string first = Bytes(mine / "Oak.gsm");

    // The same name again: the user is asked, says no (the part stays as it
    // was and the save dialog stays open), then yes.
    HostScript::ExpectDialog(32564, {TypeLong(27, 2), TypeLong(21, 5), TypeReal(11, 50), TypeReal(9, 6), Click(56),
                                     Click(56), Click(2)});
    ExpectSave(kMine, "Oak", {Click(2)});
    HostScript::ExpectAlert(2);
    ExpectSave(kMine, "oak");
    HostScript::ExpectAlert(1);
    gMain.Trees();
    Host().EndAction();
    ASSERT_EQ(HostScript::Alerts().size(), 2u);
    EXPECT_NE(Bytes(mine / "Oak.gsm"), first);
    EXPECT_NEAR(Default("Oak", "angolo"), 50 * M_PI / 180, 1e-12);
    EXPECT_EQ(Default("Oak", "enne_rami"), 5);
    EXPECT_EQ(Default("Oak", "ZZYZX"), 6);
    // The part replaced in its own file, not beside it under the typed case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mine), std::filesystem::directory_iterator()), 1);

    // Loaded back into a fresh dialog: the part's counts, angle and height.
    ResetTreeState();
    HostScript::ExpectDialog(32564, {Click(55), HostScript::Act::Run([](short id) {
                                         EXPECT_EQ(DGGetItemValLong(id, 21), 5);
                                         EXPECT_EQ(DGGetItemValLong(id, 27), 2);
                                         EXPECT_NEAR(DGGetItemValDouble(id, 11), 50, 1e-9);
                                         EXPECT_NEAR(DGGetItemValDouble(id, 9), 6, 1e-9);
                                     }),
                                     Click(1)});
    HostScript::ExpectObjectSettings(PartIndex("Oak"));
    HostScript::ExpectPoint(50, 50);
    HostScript::ExpectCancel();
    gMain.Trees();
    Host().EndAction();
    ASSERT_EQ(Trees().size(), 1u);
    long d1 = 0, d2 = 0;
    Numbers(Trees()[0].header.guid, "spostamento", d1, d2);
    EXPECT_EQ(d1, ClosedForm(5, 2));
    EXPECT_NEAR(Number(Trees()[0].header.guid, "ZZYZX"), 6, 1e-12);
}

TEST_F(TreePartTest, TheAddOnsOwnPartsAreNeverOverwritten)
{
    const std::string before = Bytes(own / "KW_TREE.gsm");
    const std::size_t written = SimHost::LibraryWriteLog().size();
    // Over the tree part in the add-on's library, the replacement agreed to;
    // then under its name (case aside) in the writable library, where the
    // libraries would hold two parts of one name.
    HostScript::ExpectDialog(32564, {TypeReal(11, 50), Click(56), Click(56), Click(2)});
    ExpectSave(kOwn, "KW_TREE");
    HostScript::ExpectAlert(1);
    HostScript::ExpectAlert(1);
    ExpectSave(kMine, "kw_tree");
    HostScript::ExpectAlert(1);
    gMain.Trees();
    Host().EndAction();
    ASSERT_EQ(HostScript::Alerts().size(), 3u);
    EXPECT_EQ(HostScript::Alerts()[1].large, HostScript::Alerts()[2].large);
    EXPECT_EQ(Bytes(own / "KW_TREE.gsm"), before);
    EXPECT_FALSE(std::filesystem::exists(mine / "kw_tree.gsm"));
    EXPECT_EQ(SimHost::LibraryWriteLog().size(), written);
}

}  // namespace
