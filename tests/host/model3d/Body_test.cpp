// Bodies of the 3D model against closed forms: prism and mesh volumes, heights
// on a tilted plane, constraints, and the solid operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <ostream>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/model3d/MeshBody.hpp"
#include "host/model3d/SolidOps.hpp"

using namespace Model3D;

namespace {

std::vector<Point2> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Body Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return BuildPrism({Rect(x0, y0, x1, y1)}, z0, z1);
}

double Volume(const Body& b)
{
    const Measures m = MeasureBody(b);
    EXPECT_TRUE(m.ok);
    return m.volume;
}

// Heights of the tilted plane used by several tests.
double Plane(double x, double y) { return 0.1 * x + 0.2 * y + 5.0; }

MeshInput TiltedSquare(double size, double baseZ, double skirt)
{
    MeshInput in;
    in.baseZ = baseZ;
    in.skirt = skirt;
    std::vector<MeshNode> outline;
    for (const Point2& p : Rect(0, 0, size, size))
        outline.push_back({p.x, p.y, Plane(p.x, p.y)});
    in.contours.push_back(outline);
    return in;
}

bool HasTopEdge(const MeshBuildResult& r, Point2 a, Point2 b)
{
    auto at = [&](std::uint32_t i, Point2 p) {
        return std::fabs(r.body.vertices[i].x - p.x) < 1e-9 && std::fabs(r.body.vertices[i].y - p.y) < 1e-9;
    };
    for (std::size_t f = 0; f < r.topTriangles; ++f) {
        const auto& c = r.body.faces[f].contours[0];
        for (std::size_t i = 0; i < 3; ++i) {
            const std::uint32_t u = c[i], v = c[(i + 1) % 3];
            if ((at(u, a) && at(v, b)) || (at(u, b) && at(v, a)))
                return true;
        }
    }
    return false;
}

}  // namespace

TEST(PrismBody, VolumesOfBoxAndSlabWithHoleAreExact)
{
    const Body box = Box(0, 0, 1, 2, 3, 5);
    EXPECT_EQ(CheckClosedBody(box), "");
    EXPECT_DOUBLE_EQ(Volume(box), 24.0);

    // A hole given counter-clockwise must still be cut out.
    const Body slab = BuildPrism({Rect(0, 0, 10, 10), Rect(4, 4, 6, 6)}, -1, 0);
    EXPECT_EQ(CheckClosedBody(slab), "");
    EXPECT_DOUBLE_EQ(Volume(slab), 96.0);
    EXPECT_DOUBLE_EQ(MeasureBody(slab).area, 2 * 96.0 + 40 + 8);
}

TEST(ArcChords, SagittaBoundAndAtLeastThreeChords)
{
    const auto small = ArcChordPoints({1, 0}, {0, 1}, std::numbers::pi / 2, 0.001);
    EXPECT_GE(small.size(), 2u);  // three chords at least: two inner points
    const auto big = ArcChordPoints({100, 0}, {-100, 0}, std::numbers::pi, 0.001);
    const double step = std::numbers::pi / static_cast<double>(big.size() + 1);
    EXPECT_LE(100 * (1 - std::cos(step / 2)), 0.001 + 1e-12);
    for (const Point2& p : big) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 100, 1e-9);
        EXPECT_GT(p.y, 0);  // counter-clockwise from +x to -x passes above
    }
    const auto cw = ArcChordPoints({100, 0}, {-100, 0}, -std::numbers::pi, 0.001);
    ASSERT_FALSE(cw.empty());
    EXPECT_LT(cw[0].y, 0);
}

TEST(MeshBodyBuild, TiltedPlaneHeightsAndVolume)
{
    MeshInput in = TiltedSquare(10, 100, 2);
    // Level points on the plane, one duplicated within the merge tolerance.
    for (double x : {1.5, 3.0, 7.25})
        for (double y : {2.0, 6.5, 9.0})
            in.levelLines.push_back({{x, y, Plane(x, y)}});
    in.levelLines.push_back({{3.0 + 5e-8, 2.0, Plane(3, 2) + 1}});
    in.levelLines.push_back({{20, 20, 1}});  // outside
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_EQ(r.topTriangles, 20u);  // 13 points, 4 on the hull: 2n - h - 2
    for (std::size_t f = 0; f < r.topTriangles; ++f)
        for (std::uint32_t v : r.body.faces[f].contours[0]) {
            const Point3& p = r.body.vertices[v];
            EXPECT_NEAR(p.z, 100 + Plane(p.x, p.y), 1e-12);
        }
    // Mean height over the square is Plane(5, 5) = 6.5; the bottom is 2 below base.
    EXPECT_NEAR(Volume(r.body), 100 * (6.5 + 2), 1e-9);
    ASSERT_EQ(r.notes.size(), 2u);
    EXPECT_NE(r.notes[0].find("merged"), std::string::npos);
    EXPECT_NE(r.notes[1].find("outside"), std::string::npos);
}

TEST(MeshBodyBuild, LevelLinesAreConstraintsAndCrossingsTakeTheEarlierHeight)
{
    MeshInput in = TiltedSquare(10, 0, 20);
    for (auto& n : in.contours[0])
        n.height = 0;
    // Points that a plain Delaunay triangulation would join across the lines.
    in.levelLines.push_back({{2, 5, 1}, {8, 5, 1}});
    in.levelLines.push_back({{5, 2, 3}, {5, 8, 3}});
    in.levelLines.push_back({{4.5, 4.6, 2}});
    in.levelLines.push_back({{4.5, 5.4, 2}});
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_TRUE(HasTopEdge(r, {2, 5}, {5, 5}));
    EXPECT_TRUE(HasTopEdge(r, {5, 5}, {8, 5}));
    EXPECT_TRUE(HasTopEdge(r, {5, 2}, {5, 5}));
    bool crossing = false;
    for (const Point3& p : r.body.vertices)
        if (std::fabs(p.x - 5) < 1e-9 && std::fabs(p.y - 5) < 1e-9 && p.z > -1) {
            EXPECT_NEAR(p.z, 1.0, 1e-12);
            crossing = true;
        }
    EXPECT_TRUE(crossing);
}

TEST(MeshBodyBuild, HoleIsLeftOpenThroughTheBody)
{
    MeshInput in;
    in.skirt = 1;
    std::vector<MeshNode> outline, hole;
    for (const Point2& p : Rect(0, 0, 10, 10))
        outline.push_back({p.x, p.y, 0});
    for (const Point2& p : Rect(3, 3, 7, 7))
        hole.push_back({p.x, p.y, 0});
    in.contours = {outline, hole};
    in.levelLines.push_back({{5, 5, 9}});  // in the hole: left out
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_NEAR(Volume(r.body), 84.0, 1e-9);
    EXPECT_EQ(r.notes.size(), 1u);
}

TEST(MeshBodyBuild, DegenerateOutlinesAreRefused)
{
    MeshInput in;
    in.contours.push_back({{0, 0, 0}, {1, 1, 0}, {1 + 1e-9, 1, 0}});
    EXPECT_FALSE(BuildMeshBody(in).ok);
    in.contours = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};  // collinear
    EXPECT_FALSE(BuildMeshBody(in).ok);
    in.contours = {{{0, 0, 0}, {1, 0, NAN}, {1, 1, 0}}};
    EXPECT_FALSE(BuildMeshBody(in).ok);
}

struct SolidCase {
    const char* name;
    Operation operation;
    bool heightField;
    double expected;
};
// The case's name stands for it in test names, which stay the same from run to run.
void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name; }


class SolidOperation : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidOperation, CutsABoxByTheClosedForm)
{
    const SolidCase& c = GetParam();
    const Body target = Box(0, 0, 0, 10, 10, 10);
    Body op = c.operation == Operation::Add ? Box(8, 0, 0, 12, 10, 10) : Box(4, 4, 5, 6, 6, 6);
    op.heightField = c.heightField;
    const SolidResult r = ApplySolidOperations(target, {{c.operation, &op}});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_NEAR(r.volume, c.expected, 1e-9);
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_NEAR(Volume(r.body), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Model3D, SolidOperation,
    ::testing::Values(SolidCase{"DownHeightField", Operation::SubtractDown, true, 1000 - 4 * 6},
                      SolidCase{"DownGeneral", Operation::SubtractDown, false, 1000 - 4 * 6},
                      SolidCase{"UpHeightField", Operation::SubtractUp, true, 1000 - 4 * 5},
                      SolidCase{"UpGeneral", Operation::SubtractUp, false, 1000 - 4 * 5},
                      SolidCase{"Add", Operation::Add, true, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolidOperations, SlabWithHoleLeavesOnlyTheTerrainUnderTheHole)
{
    MeshInput in = TiltedSquare(10, 0, 1);
    const MeshBuildResult mesh = BuildMeshBody(in);
    ASSERT_TRUE(mesh.ok);
    const Body slab = BuildPrism({Rect(-200, -200, 210, 210), Rect(2, 2, 4, 4)}, 20, 30);
    const SolidResult r = ApplySolidOperations(mesh.body, {{Operation::SubtractDown, &slab}});
    ASSERT_TRUE(r.ok);
    // Column over [2,4]^2: mean height Plane(3,3) = 5.9, plus the skirt of 1.
    EXPECT_NEAR(r.volume, 4 * (5.9 + 1), 1e-9);
    for (const Point3& p : r.body.vertices) {
        EXPECT_GE(p.x, 2 - 1e-9);
        EXPECT_LE(p.x, 4 + 1e-9);
    }
}

TEST(SolidOperations, OrderOfOperatorsMattersAndBadOperatorsAreLeftOut)
{
    const Body target = Box(0, 0, 0, 10, 10, 10);
    const Body added = Box(0, 0, 10, 10, 10, 12);
    const Body cutter = Box(-1, -1, 11, 11, 11, 20);
    Body open = Box(2, 2, 2, 3, 3, 3);
    open.faces.pop_back();
    const SolidResult addFirst = ApplySolidOperations(
        target, {{Operation::Add, &added}, {Operation::SubtractUp, &cutter}, {Operation::SubtractDown, &open}});
    EXPECT_NEAR(addFirst.volume, 1100, 1e-9);
    ASSERT_EQ(addFirst.notes.size(), 1u);
    EXPECT_NE(addFirst.notes[0].find("operator 3"), std::string::npos);
    const SolidResult cutFirst =
        ApplySolidOperations(target, {{Operation::SubtractUp, &cutter}, {Operation::Add, &added}});
    EXPECT_NEAR(cutFirst.volume, 1200, 1e-9);
}

// A slab cut through the middle of a wedge whose side edges lean by an ulp:
// the cut meets them half way, so several points fall exactly between two
// doubles (ties go to the even one) and one a third of the way (to the
// nearer). The rounded corners are known in closed form.
TEST(SolidOperations, PointsMadeByACutRoundToTheNearestDoubleTiesToEven)
{
    const double u1 = std::ldexp(1.0, -52), u3 = std::ldexp(1.0, -51);  // ulps at 1 and at 3
    Body wedge;
    wedge.vertices = {{1, 0, 0}, {3, 0, 0}, {1 + u1, 2, 0}, {1 + u1, 0, 2}, {3 + u3, 0, 3}, {1 + 2 * u1, 2, 2}};
    for (const auto& t : std::vector<std::array<std::uint32_t, 3>>{
             {0, 2, 1}, {3, 4, 5}, {0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {2, 0, 3}, {2, 3, 5}})
        wedge.faces.AddTriangle(t[0], t[1], t[2]);
    ASSERT_EQ(ValidateSolid(wedge), "");
    const Body slab = Box(-10, -10, 1, 10, 10, 1.5);  // swept up: nothing above z=1 is left
    const SolidResult r = ApplySolidOperations(wedge, {{Operation::SubtractUp, &slab}});
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.notes.empty());
    auto has = [&](double x, double y) {
        for (const Point3& p : r.body.vertices)
            if (p.x == x && p.y == y && p.z == 1)
                return true;
        return false;
    };
    struct Case {
        const char* edge;
        double x, y;
    };
    const Case cases[] = {
        {"1 to 1+u: 1+u/2 ties, to 1", 1.0, 0},
        {"1+u to 1+2u: 1+3u/2 ties, to 1+2u", 1 + 2 * u1, 2},
        {"3 to 3+u over a third: 3+u/3, to 3", 3.0, 0},
        {"3 to 1+2u: 2+u/2 ties, to 2", 2.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(has(c.x, c.y)) << c.edge;
    for (const Point3& p : r.body.vertices)
        EXPECT_LE(p.z, 1.0);
}

TEST(SolidOperations, CutAndFillOnATerrainMatchTheClosedForm)
{
    // Flat terrain at height 5 over 20 x 20 with a 1 m skirt: 2400.
    MeshInput in;
    in.skirt = 1;
    std::vector<MeshNode> outline;
    for (const Point2& p : Rect(0, 0, 20, 20))
        outline.push_back({p.x, p.y, 5});
    in.contours.push_back(outline);
    const MeshBuildResult mesh = BuildMeshBody(in);
    ASSERT_TRUE(mesh.ok);
    const Body pit = Box(2, 2, 3, 6, 6, 4);        // cut: everything above z=3 over 4x4
    const Body mound = Box(10, 10, 0, 12, 14, 8);  // fill: 3 m above the surface over 2x4
    const SolidResult r =
        ApplySolidOperations(mesh.body, {{Operation::SubtractUp, &pit}, {Operation::Add, &mound}});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.volume, 2400 - 16 * 2 + 8 * 3, 1e-9);
}

TEST(MeshBodyBuild, NearDuplicatesKeepTheHeightOfTheFirstInInputOrder)
{
    // Pairs 5e-8 apart, the second of each far later in the input: the spatial
    // insertion order meets them either way round.
    MeshInput in = TiltedSquare(10, 0, 20);
    std::vector<Point2> spots;
    for (int i = 1; i < 9; ++i)
        for (int j = 1; j < 9; ++j)
            spots.push_back({i + 0.013 * j, j + 0.017 * i});
    for (const Point2& p : spots)
        in.levelLines.push_back({{p.x, p.y, 1.0}});
    for (auto it = spots.rbegin(); it != spots.rend(); ++it)
        in.levelLines.push_back({{it->x + 5e-8, it->y - 5e-8, 2.0}});
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CheckClosedBody(r.body), "");
    ASSERT_EQ(r.notes.size(), spots.size());
    for (const std::string& n : r.notes)
        EXPECT_NE(n.find("(1 kept, 2 dropped)"), std::string::npos) << n;
    std::size_t found = 0;
    for (const Point2& p : spots)
        for (const Point3& v : r.body.vertices)
            if (std::fabs(v.x - p.x) < 1e-6 && std::fabs(v.y - p.y) < 1e-6 && v.z > -1) {
                EXPECT_EQ(v.z, 1.0);
                ++found;
            }
    EXPECT_EQ(found, spots.size());
    EXPECT_EQ(r.topTriangles, 2 * (spots.size() + 4) - 4 - 2);
}

TEST(MeshBodyBuild, LevelLineThroughANotchLeavesTheNotchOpenAndTheBodyTrusted)
{
    // A notch from the top between (3,10), (5,6) and (7,10); the level line
    // y = 10 runs through both corners of its mouth, across the outside.
    MeshInput in;
    in.skirt = 1;
    in.contours.push_back({{0, 0, 0}, {10, 0, 0}, {10, 12, 0}, {7, 10, 0}, {5, 6, 0}, {3, 10, 0}, {0, 12, 0}});
    in.levelLines.push_back({{1, 10, 0}, {9, 10, 0}});
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_TRUE(r.body.trusted);
    EXPECT_TRUE(HasTopEdge(r, {1, 10}, {3, 10}));
    EXPECT_TRUE(HasTopEdge(r, {7, 10}, {9, 10}));
    // Flat at 0 with a skirt of 1: the volume is the outline's area (98 by the
    // shoelace formula), so nothing of the notch is filled.
    EXPECT_NEAR(Volume(r.body), 98.0, 1e-9);
}

// A deeper notch whose mouth is no edge of the triangulation (a point just
// outside above it and the notch's apex lie on either side of every circle
// through its corners): the level line through both corners makes new faces
// outside, across the notch, and they stay outside, with crossing lines
// inside the outline or without them.
TEST(MeshBodyBuild, FacesALevelLineMakesOutsideThroughOutlineCornersStayOutside)
{
    MeshInput notch;
    notch.skirt = 1;
    notch.contours.push_back({{0, 0, 0}, {10, 0, 0}, {10, 12, 0}, {7, 10, 0}, {6.5, 7.5, 0},
                              {5, 5, 0}, {4, 7, 0}, {3, 10, 0}, {0, 12, 0}});
    notch.levelLines.push_back({{1, 10, 0}, {9, 10, 0}});
    notch.levelLines.push_back({{5, 10.5, 0}});  // outside: left out
    MeshInput crossing = notch;
    crossing.levelLines.push_back({{1, 1, 0}, {9, 3, 0}});
    crossing.levelLines.push_back({{1, 3, 0}, {9, 1, 0}});
    double area = 0;  // shoelace: flat at 0 over a skirt of 1, the volume is the outline's area
    const auto& outline = notch.contours[0];
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const MeshNode &p = outline[i], &q = outline[(i + 1) % outline.size()];
        area += (p.x * q.y - q.x * p.y) / 2;
    }
    for (const auto& [name, in] : {std::pair{"no crossing", notch}, std::pair{"crossing lines inside", crossing}}) {
        SCOPED_TRACE(name);
        const MeshBuildResult r = BuildMeshBody(in);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(CheckClosedBody(r.body), "");
        EXPECT_TRUE(HasTopEdge(r, {1, 10}, {3, 10}));
        EXPECT_TRUE(HasTopEdge(r, {7, 10}, {9, 10}));
        EXPECT_NEAR(Volume(r.body), area, 1e-9);
    }
}

TEST(MeshBodyBuild, OnlyBodiesThatCannotIntersectThemselvesAreTrusted)
{
    MeshInput in = TiltedSquare(10, 0, 2);
    EXPECT_TRUE(BuildMeshBody(in).body.trusted);
    // A point below the bottom: the top dips through it.
    in.levelLines.push_back({{5, 5, -3}});
    const MeshBuildResult below = BuildMeshBody(in);
    ASSERT_TRUE(below.ok);
    EXPECT_FALSE(below.body.trusted);
    EXPECT_FALSE(MeasureBody(below.body).ok);
    // A point on the outline takes the general way: correct, not trusted.
    in.levelLines.back() = {{5, 0, Plane(5, 0)}};
    const MeshBuildResult onOutline = BuildMeshBody(in);
    ASSERT_TRUE(onOutline.ok);
    EXPECT_EQ(CheckClosedBody(onOutline.body), "");
    EXPECT_FALSE(onOutline.body.trusted);
    EXPECT_NEAR(Volume(onOutline.body), 100 * (6.5 + 2), 1e-9);
}

TEST(SolidOperations, OverlappingCutsApartFromTheFillsMatchTheClosedForm)
{
    // Cuts that overlap each other, fills apart from them: taken together.
    MeshInput in;
    in.skirt = 1;
    std::vector<MeshNode> outline;
    for (const Point2& p : Rect(0, 0, 20, 20))
        outline.push_back({p.x, p.y, 5});
    in.contours.push_back(outline);
    const MeshBuildResult mesh = BuildMeshBody(in);
    ASSERT_TRUE(mesh.ok);
    const Body pit1 = Box(2, 2, 3, 6, 6, 4), pit2 = Box(4, 4, 3, 8, 8, 4);
    const Body mound1 = Box(10, 10, 0, 12, 14, 8), mound2 = Box(14, 10, 0, 16, 12, 6);
    Body open = Box(17, 17, 2, 18, 18, 3);
    open.faces.pop_back();
    const SolidResult r = ApplySolidOperations(mesh.body, {{Operation::SubtractUp, &pit1},
                                                           {Operation::Add, &mound1},
                                                           {Operation::SubtractUp, &open},
                                                           {Operation::SubtractUp, &pit2},
                                                           {Operation::Add, &mound2}});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.volume, 2400 - 2 * (16 + 16 - 4) + 8 * 3 + 4 * 1, 1e-9);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("operator 3"), std::string::npos);
    EXPECT_EQ(CheckClosedBody(r.body), "");
}

namespace {

// FNV-1a over everything a mesh body hands on: vertex bits, faces contour by
// contour, the count of top triangles, the trust flag and the notes.
std::uint64_t Fingerprint(const MeshBuildResult& r)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8)
            h = (h ^ (v & 0xFF)) * 1099511628211ull;
    };
    for (const Point3& p : r.body.vertices)
        for (double d : {p.x, p.y, p.z})
            mix(std::bit_cast<std::uint64_t>(d));
    for (FaceView f : r.body.faces) {
        mix(f.contours.size());
        for (ContourView c : f.contours) {
            mix(c.size());
            for (std::uint32_t i : c)
                mix(i);
        }
    }
    mix(r.topTriangles);
    mix(r.body.trusted);
    for (const std::string& n : r.notes)
        for (char ch : n)
            mix(static_cast<unsigned char>(ch));
    return h;
}

// A terrain with a hole, scattered points (some near-duplicates of others,
// some outside), and level lines that either keep clear of each other or cross.
MeshInput MixedTerrain(bool crossingLines)
{
    MeshInput in;
    in.baseZ = 3;
    in.skirt = 4;
    in.contours.push_back({{0, 0, 1}, {60, 0, 2}, {70, 40, 3}, {30, 55, 2}, {-5, 35, 1}});
    in.contours.push_back({{20, 20, 1}, {20, 28, 1}, {28, 28, 1}, {28, 20, 1}});
    std::uint64_t s = 12345;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / static_cast<double>(1ull << 53);
    };
    for (int i = 0; i < 400; ++i) {
        const double x = -10 + 90 * next(), y = -5 + 65 * next();
        in.levelLines.push_back({{x, y, 2 + std::sin(x / 7) + std::cos(y / 5)}});
        if (i % 37 == 0)
            in.levelLines.push_back({{x + 4e-8, y - 3e-8, 9}});
    }
    in.levelLines.push_back({{5, 10, 4}, {15, 12, 4.5}, {25, 11, 5}});
    in.levelLines.push_back({{40, 30, 6}, {50, 35, 6}});
    if (crossingLines)
        in.levelLines.push_back({{10, 5, 7}, {12, 30, 7}, {45, 45, 8}});
    return in;
}

}  // namespace

// The body of a fixed input, bit for bit: a change meant only to make the
// build faster must leave this unchanged.
TEST(MeshBodyBuild, FixedInputsGiveTheSameBodyBitForBit)
{
    const MeshBuildResult simple = BuildMeshBody(MixedTerrain(false));
    const MeshBuildResult crossing = BuildMeshBody(MixedTerrain(true));
    ASSERT_TRUE(simple.ok) << simple.error;
    ASSERT_TRUE(crossing.ok) << crossing.error;
    EXPECT_EQ(CheckClosedBody(simple.body), "");
    EXPECT_EQ(CheckClosedBody(crossing.body), "");
    EXPECT_EQ(Fingerprint(simple), 7603836574943615705u);
    EXPECT_EQ(Fingerprint(crossing), 17129112654713091073u);
}

namespace {

// A lattice (every four neighbours on one circle) with lines across it that
// pass through lattice points and cross one another on them and between
// them, and a point given twice within the merge tolerance: the general way,
// its ties settled by the triangulation's symbolic perturbation.
MeshInput CrossedLattice()
{
    MeshInput in;
    in.baseZ = 1;
    in.skirt = 2;
    in.contours.push_back({{-0.5, -0.5, 1}, {30.5, -0.5, 1}, {30.5, 30.5, 2}, {-0.5, 30.5, 2}});
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j)
            in.levelLines.push_back({{static_cast<double>(i), static_cast<double>(j), 1 + 0.01 * i * j}});
    in.levelLines.push_back({{12 + 4e-8, 17 - 3e-8, 9}});
    in.levelLines.push_back({{2, 2, 3}, {28, 28, 3}});          // ends on lattice points
    in.levelLines.push_back({{2.5, 27.5, 4}, {27.5, 2.5, 4}});  // meets it at (15, 15)
    in.levelLines.push_back({{0.5, 15, 5}, {29.5, 15.25, 5}});  // crosses both off the lattice
    return in;
}

}  // namespace

// Ties of four points on one circle everywhere: the flips the nodes' insertion
// makes and the merges must settle them as before, bit for bit.
TEST(MeshBodyBuild, ALatticeCrossedByLinesGivesTheSameBodyBitForBit)
{
    const MeshBuildResult r = BuildMeshBody(CrossedLattice());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.compact);
    EXPECT_EQ(CheckClosedBody(r.body), "");
    EXPECT_EQ(r.notes.size(), 3u);  // the point given twice and the line's ends on lattice points
    EXPECT_EQ(Fingerprint(r), 7923676734047716081u);
}

// The general triangulation keeps its blocks in chunks of the build's own:
// builds on several threads at once, each through its merges, crossings and
// (a point on the outline's edge, a line across the hole) a second
// triangulation, give each the body one build alone gives.
TEST(MeshBodyBuild, BuildsOnSeveralThreadsAtOnceGiveTheBodiesOfBuildsAlone)
{
    MeshInput across = MixedTerrain(false);
    across.levelLines.push_back({{30, 0, 1.5}});
    across.levelLines.push_back({{15, 24, 3}, {33, 24, 3}});
    const std::array<MeshInput, 2> inputs{MixedTerrain(true), across};
    std::array<std::uint64_t, 2> alone{};
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const MeshBuildResult r = BuildMeshBody(inputs[k]);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.compact);
        alone[k] = Fingerprint(r);
    }
    std::array<std::uint64_t, 6> together{};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < together.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                together[t] = Fingerprint(BuildMeshBody(inputs[t % 2]));
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t t = 0; t < together.size(); ++t)
        EXPECT_EQ(together[t], alone[t % 2]) << "thread " << t;
}

// Level lines read where the caller keeps them (records wider than a node,
// running ends) build the body the nested lines build, alone or after them.
TEST(MeshBodyBuild, LevelLinesReadInPlaceBuildTheSameBody)
{
    struct Record {
        double x, y, z;
        std::int32_t id, spare;
    };
    const MeshInput nested = MixedTerrain(true);
    std::vector<Record> records;
    std::vector<std::int32_t> ends{0};
    for (const auto& line : nested.levelLines) {
        for (const MeshNode& m : line)
            records.push_back({m.x, m.y, m.height, -1, -1});
        ends.push_back(static_cast<std::int32_t>(records.size()));
    }
    MeshInput inPlace = nested;
    inPlace.levelLines.clear();
    inPlace.levelNodes = {records.data(), sizeof(Record), records.size()};
    inPlace.levelEnds = ends;
    EXPECT_EQ(Fingerprint(BuildMeshBody(inPlace)), Fingerprint(BuildMeshBody(nested)));

    // Half the lines nested, the rest in place after them.
    MeshInput mixed = nested;
    const std::size_t half = mixed.levelLines.size() / 2;
    mixed.levelLines.resize(half);
    mixed.levelEnds = std::span(ends).subspan(half);
    mixed.levelNodes = inPlace.levelNodes;
    EXPECT_EQ(Fingerprint(BuildMeshBody(mixed)), Fingerprint(BuildMeshBody(nested)));
}

// Ends of level lines read in place come from a file: ends that run
// backwards leave a line empty, and ends before the first record or past the
// last are cut to the records, never read outside them.
TEST(MeshBodyBuild, LevelLineEndsOutOfRangeAreCutToTheRecords)
{
    const std::vector<MeshNode> nodes = {{2, 2, 1}, {5, 3, 2}, {7, 7, 3}, {3, 8, 4}};
    const MeshNode &a = nodes[0], &b = nodes[1], &c = nodes[2], &d = nodes[3];
    struct Case {
        std::vector<std::int32_t> ends;
        std::vector<std::vector<MeshNode>> lines;
    };
    const Case cases[] = {
        {{0, 2, 1, 4}, {{a, b}, {}, {b, c, d}}},
        {{-5, 2, 9}, {{a, b}, {c, d}}},
        {{3, 1000, -2}, {{d}, {}}},
    };
    for (const Case& k : cases) {
        MeshInput inPlace = TiltedSquare(10, 0, 2);
        MeshInput nested = inPlace;
        inPlace.levelNodes = {nodes.data(), sizeof(MeshNode), nodes.size()};
        inPlace.levelEnds = k.ends;
        nested.levelLines = k.lines;
        const MeshBuildResult r = BuildMeshBody(inPlace);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Fingerprint(r), Fingerprint(BuildMeshBody(nested))) << "ends starting " << k.ends[0];
    }
}

namespace {

// Each face as its contours' index lists.
std::vector<std::vector<std::vector<std::uint32_t>>> Faces(const FaceList& list)
{
    std::vector<std::vector<std::vector<std::uint32_t>>> out;
    for (FaceView f : list) {
        out.emplace_back();
        for (ContourView c : f.contours)
            out.back().emplace_back(c.begin(), c.end());
    }
    return out;
}

}  // namespace

// Leading triangles are kept without ends: faces after them, removal and
// appending again must still read back as built.
TEST(FaceList, TrianglesBeforeAndAfterOtherFacesReadBackAsBuilt)
{
    using F = std::vector<std::vector<std::uint32_t>>;
    const F quadWithHole = {{10, 11, 12, 13}, {14, 15, 16}};
    for (const bool trianglesFirst : {true, false}) {
        FaceList list;
        std::vector<F> expected;
        if (trianglesFirst) {
            const std::uint32_t corners[] = {0, 1, 2, 2, 3, 0};
            list.AddTriangles(corners);
            expected = {{{0, 1, 2}}, {{2, 3, 0}}};
        }
        list.push_back(Face{quadWithHole});
        list.AddTriangle(7, 8, 9);
        list.push_back(Face{});  // a face without contours stays one
        list.AddTriangle(4, 5, 6);
        expected.insert(expected.end(), {quadWithHole, {{7, 8, 9}}, {}, {{4, 5, 6}}});
        EXPECT_EQ(Faces(list), expected) << trianglesFirst;
        list.pop_back();
        list.pop_back();
        list.pop_back();
        expected.resize(expected.size() - 3);
        EXPECT_EQ(Faces(list), expected) << trianglesFirst;
        list.AddTriangle(20, 21, 22);
        expected.push_back({{20, 21, 22}});
        EXPECT_EQ(Faces(list), expected) << trianglesFirst;
        while (!list.empty())
            list.pop_back();
        list.AddTriangle(1, 2, 3);
        EXPECT_EQ(Faces(list), (std::vector<F>{{{1, 2, 3}}})) << trianglesFirst;
    }
}

namespace {

// A body's triangles as coordinates, each turned to start at its least
// corner and the list sorted: equal for bodies of the same triangles in any
// order and numbering.
std::vector<std::array<double, 9>> TriangleSet(const Body& body)
{
    std::vector<std::array<double, 9>> out;
    std::vector<std::array<std::uint32_t, 3>> pieces;
    for (FaceView f : body.faces) {
        pieces.clear();
        EXPECT_TRUE(TriangulateFace(body.vertices, f, pieces));
        for (const auto& t : pieces) {
            std::array<Point3, 3> p{body.vertices[t[0]], body.vertices[t[1]], body.vertices[t[2]]};
            auto less = [](const Point3& a, const Point3& b) {
                return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
            };
            const std::size_t k = less(p[1], p[0]) ? (less(p[2], p[1]) ? 2 : 1) : (less(p[2], p[0]) ? 2 : 0);
            std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(k), p.end());
            out.push_back({p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The triangles of a set that are neither on the bottom at `zBottom`, nor
// upright, nor touching the outline of [0, 200]^2 (where a frame's walls
// split the top's edges): the ones inside the solid's top.
std::vector<std::array<double, 9>> Sloped(std::vector<std::array<double, 9>> set, double zBottom)
{
    std::erase_if(set, [&](const std::array<double, 9>& t) {
        const double nz = (t[3] - t[0]) * (t[7] - t[1]) - (t[4] - t[1]) * (t[6] - t[0]);
        for (int i = 0; i < 9; i += 3)
            if (t[i] == 0 || t[i] == 200 || t[i + 1] == 0 || t[i + 1] == 200)
                return true;
        return nz == 0 || (t[2] == zBottom && t[5] == zBottom && t[8] == zBottom);
    });
    return set;
}

std::vector<Point2> Octagon(double cx, double cy, double r)
{
    std::vector<Point2> c;
    for (int i = 0; i < 8; ++i)
        c.push_back({cx + r * std::cos(i * std::numbers::pi / 4), cy + r * std::sin(i * std::numbers::pi / 4)});
    return c;
}

// A rolling terrain of 200 m by 200 m with a square hole, bottom at -2, large
// enough to be worked on the part its operators reach.
MeshBuildResult LargeTerrain(MeshInput& in)
{
    in.baseZ = 0;
    in.skirt = 2;
    in.contours.push_back({{0, 0, 5}, {200, 0, 5}, {200, 200, 5}, {0, 200, 5}});
    in.contours.push_back({{150, 150, 5}, {150, 170, 5}, {170, 170, 5}, {170, 150, 5}});
    std::uint64_t s = 99;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / static_cast<double>(1ull << 53);
    };
    for (int i = 0; i < 11000; ++i) {
        const double x = 0.01 + 199.98 * next(), y = 0.01 + 199.98 * next();
        in.levelLines.push_back({{x, y, 5 + std::sin(x / 13) + std::cos(y / 17)}});
    }
    return BuildMeshBody(in);
}

}  // namespace

// A large terrain whose operators reach a small part of it is worked on that
// part alone: the same triangles, volume and area as the whole worked at
// once. Operators crossing the terrain's outline or its hole, swept down
// through its bottom, reaching below it, or cutting up from it, take the
// whole. A fill standing on the bottom and a frame round the outline leave
// the bottom or the sides split in other triangles: the same solid.
TEST(SolidOperations, LargeTerrainWorkedOnThePartItsOperatorsReachMatchesTheWhole)
{
    MeshInput in;
    const MeshBuildResult mesh = LargeTerrain(in);
    ASSERT_TRUE(mesh.ok);
    ASSERT_TRUE(mesh.body.trusted);
    ASSERT_GE(mesh.topTriangles, 20000u);
    // Cuts from 4 upwards, fills from 1 to 9 (through the surface, above the bottom at -2).
    const Body cutA = Box(20, 20, 4, 60, 50, 4.5), fillA = Box(40, 35, 1, 90, 70, 9),
               cutB = Box(70, 60, 4, 110, 100, 4.5), cutC = Box(20, 120, 4, 50, 140, 4.5),
               disc = BuildPrism({Octagon(100, 150, 15)}, 1, 9), cutD = Box(120, 20, 4, 140, 40, 4.5),
               overEdge = Box(-10, 80, 1, 30, 100, 9), overHole = Box(145, 145, 4, 175, 175, 4.5),
               onBottom = Box(40, 35, -2, 90, 70, 9), belowBottom = Box(40, 35, -3, 90, 70, 9),
               cutFromBottom = Box(20, 20, -2, 60, 50, 4.5),
               frame = BuildPrism({{{-50, -50}, {250, -50}, {250, 250}, {-50, 250}}, {{0, 0}, {0, 200}, {200, 200}, {200, 0}}},
                                  -10, 20);
    struct Case {
        const char* name;
        std::vector<OperatorBody> ops;
        bool patched;
        bool splitFlat = false;  // the bottom or the sides in other triangles
    };
    const Case cases[] = {
        {"overlapping cut and fill, one after the other",
         {{Operation::SubtractUp, &cutA}, {Operation::Add, &fillA}, {Operation::SubtractUp, &cutB}},
         true},
        {"cuts apart from fills, grouped",
         {{Operation::SubtractUp, &cutC}, {Operation::Add, &disc}, {Operation::SubtractUp, &cutD}},
         true},
        {"a fill across the outline", {{Operation::SubtractUp, &cutA}, {Operation::Add, &overEdge}}, false},
        {"a cut over the hole", {{Operation::SubtractUp, &overHole}}, false},
        {"a cut swept down", {{Operation::SubtractDown, &cutA}}, false},
        {"a fill standing on the bottom", {{Operation::SubtractUp, &cutA}, {Operation::Add, &onBottom}}, true, true},
        {"a fill reaching below the bottom", {{Operation::Add, &belowBottom}}, false},
        {"a cut from the bottom up", {{Operation::SubtractUp, &cutFromBottom}}, false},
        {"only a frame round the outline", {{Operation::SubtractUp, &frame, true}}, true, true},
        {"a frame round the outline after a fill on the bottom",
         {{Operation::Add, &onBottom}, {Operation::SubtractUp, &frame, true}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = PatchedOperationCount();
        const SolidResult part = ApplySolidOperations(mesh.body, c.ops, nullptr, mesh.topTriangles);
        EXPECT_EQ(PatchedOperationCount() - before, c.patched ? 1u : 0u);
        ASSERT_TRUE(part.ok);
        if (!c.patched)
            continue;  // the whole was worked: nothing to compare
        const SolidResult whole = ApplySolidOperations(mesh.body, c.ops);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(part.notes, whole.notes);
        EXPECT_NEAR(part.volume, whole.volume, 1e-12 * whole.volume);
        EXPECT_NEAR(part.area, whole.area, 1e-10 * whole.area);
        EXPECT_EQ(CheckClosedBody(part.body), "");
        EXPECT_TRUE(c.splitFlat ? Sloped(TriangleSet(part.body), in.baseZ - in.skirt) ==
                                      Sloped(TriangleSet(whole.body), in.baseZ - in.skirt)
                                : TriangleSet(part.body) == TriangleSet(whole.body));
        EXPECT_NEAR(Volume(part.body), whole.volume, 1e-9 * whole.volume);
    }
}

// The results of the solid operations depend on the operands alone: the same
// bodies, volumes and areas to the last bit wherever the heap puts the work
// and on whichever thread it runs.
namespace {

std::vector<Point2> Polygon(double cx, double cy, double r, int n, double turn)
{
    std::vector<Point2> c;
    for (int i = 0; i < n; ++i) {
        const double a = turn + 2 * std::numbers::pi * i / n;
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

// A rolling terrain on irregular points, so that the cuts cross its
// triangles at points that are not doubles.
Body Terrain()
{
    MeshInput in;
    in.baseZ = 0;
    in.skirt = 2;
    in.contours.push_back({{0, 0, 5}, {100, 0, 5}, {100, 100, 5}, {0, 100, 5}});
    std::uint64_t s = 7;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / static_cast<double>(1ull << 53);
    };
    for (int i = 0; i < 800; ++i) {
        const double x = 0.5 + 99 * next(), y = 0.5 + 99 * next();
        in.levelLines.push_back({{x, y, 5 + std::sin(x / 7) + std::cos(y / 11)}});
    }
    MeshBuildResult mesh = BuildMeshBody(in);
    EXPECT_TRUE(mesh.ok);
    return std::move(mesh.body);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where two results first differ, or an empty text.
std::string Difference(const SolidResult& a, const SolidResult& b)
{
    std::ostringstream os;
    os.precision(17);
    if (a.ok != b.ok || a.notes != b.notes)
        os << "ok or notes differ";
    else if (!SameBits(a.volume, b.volume))
        os << "volume " << a.volume << " vs " << b.volume;
    else if (!SameBits(a.area, b.area))
        os << "area " << a.area << " vs " << b.area;
    else if (a.body.vertices.size() != b.body.vertices.size() || a.body.faces.size() != b.body.faces.size())
        os << "counts " << a.body.vertices.size() << "/" << a.body.faces.size() << " vs "
           << b.body.vertices.size() << "/" << b.body.faces.size();
    if (!os.str().empty())
        return os.str();
    for (std::size_t i = 0; i < a.body.vertices.size(); ++i) {
        const Point3 &p = a.body.vertices[i], &q = b.body.vertices[i];
        if (!SameBits(p.x, q.x) || !SameBits(p.y, q.y) || !SameBits(p.z, q.z)) {
            os << "vertex " << i << " (" << p.x << ", " << p.y << ", " << p.z << ") vs (" << q.x << ", " << q.y
               << ", " << q.z << ")";
            return os.str();
        }
    }
    for (std::size_t f = 0; f < a.body.faces.size(); ++f) {
        const FaceView fa = a.body.faces[f], fb = b.body.faces[f];
        bool same = fa.contours.size() == fb.contours.size();
        for (std::size_t c = 0; same && c < fa.contours.size(); ++c)
            same = std::equal(fa.contours[c].begin(), fa.contours[c].end(), fb.contours[c].begin(),
                              fb.contours[c].end());
        if (!same) {
            os << "face " << f;
            return os.str();
        }
    }
    return {};
}

// Blocks of sizes that vary with `seed`, every third one kept and the others
// freed again: the work that follows fills the holes they leave in an order
// of its own.
std::vector<std::unique_ptr<char[]>> Holes(int seed)
{
    std::vector<std::unique_ptr<char[]>> kept, freed;
    std::uint64_t s = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(seed + 1);
    for (int i = 0; i < 50 + 41 * seed; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const std::size_t size = 8 + (s >> 33) % (std::size_t{64} << (seed % 8));
        (i % 3 == 0 ? kept : freed).push_back(std::make_unique<char[]>(size));
    }
    return kept;
}

}  // namespace

TEST(SolidOperations, ResultsAreTheSameWhereverTheHeapPutsTheWork)
{
    const Body terrain = Terrain();
    ASSERT_FALSE(terrain.faces.empty());
    const Body cutA = Box(10, 10, 4, 40, 35, 4.5), cutB = Box(60, 55, 3.5, 85, 90, 4.2),
               fill = BuildPrism({Polygon(30, 70, 12, 7, 0.3)}, 1, 8),
               overCut = BuildPrism({Polygon(28, 30, 9, 5, 0.1)}, 1, 9);
    Body underside = BuildPrism({Polygon(70, 20, 8, 6, 0.2)}, 5.5, 7);  // swept down as a general body
    underside.heightField = false;
    // Two bodies united (CombineSolids) stand in a result of their own.
    auto combined = [] {
        std::vector<Body> solids{BuildPrism({Polygon(0, 0, 3, 9, 0.05)}, 0, 2), Box(1, -1, 0.5, 5, 1.3, 1.7)};
        SolidResult r;
        r.ok = CombineSolids(solids, r.body).empty();
        return r;
    };
    struct Case {
        const char* name;
        std::function<SolidResult()> run;
    };
    const Case cases[] = {
        {"cuts apart from the fill, grouped",
         [&] {
             return ApplySolidOperations(terrain, {{Operation::SubtractUp, &cutA},
                                                   {Operation::Add, &fill},
                                                   {Operation::SubtractUp, &cutB}});
         }},
        {"overlapping cut and fill, one after the other, and a general body swept down",
         [&] {
             return ApplySolidOperations(terrain, {{Operation::SubtractUp, &cutA},
                                                   {Operation::Add, &overCut},
                                                   {Operation::SubtractDown, &underside}});
         }},
        {"two solids united", combined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SolidResult first = c.run();
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(CheckClosedBody(first.body), "");
        for (int seed = 0; seed < 6; ++seed) {
            const auto holes = Holes(seed);
            EXPECT_EQ(Difference(first, c.run()), "") << "heap layout " << seed;
        }
        // Other threads work in heaps of their own.
        SolidResult onThreads[2];
        std::thread a([&] { onThreads[0] = c.run(); });
        std::thread b([&] {
            const auto holes = Holes(7);
            onThreads[1] = c.run();
        });
        a.join();
        b.join();
        for (const SolidResult& r : onThreads)
            EXPECT_EQ(Difference(first, r), "") << "on a thread";
    }
}

// A large terrain's part goes on from the states a former call on the same
// part kept, as a volume measure goes on from the one before it: a list that
// shares its first operators with the former's gives the solid worked afresh
// to the last bit, whether it stops earlier, takes one off before the frame,
// or changes one.
TEST(SolidOperations, APartGoesOnFromTheStatesAFormerCallKept)
{
    MeshInput in;
    const MeshBuildResult mesh = LargeTerrain(in);
    ASSERT_TRUE(mesh.ok);
    // The cuts stand inside the fill's box: every list works the same part.
    const Body cut = Box(20, 20, 4, 60, 50, 4.5), fill = Box(40, 35, 1, 90, 70, 9),
               inner = Box(50, 40, 4, 80, 65, 4.5), deeper = Box(50, 40, 3.5, 80, 65, 4.5),
               frame = BuildPrism({{{-50, -50}, {250, -50}, {250, 250}, {-50, 250}}, {{0, 0}, {0, 200}, {200, 200}, {200, 0}}},
                                  -10, 20);
    using List = std::vector<OperatorBody>;
    const List all = {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}, {Operation::SubtractUp, &inner},
                      {Operation::SubtractUp, &frame, true}};
    const List lists[] = {
        all,
        {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}, {Operation::SubtractUp, &frame, true}},
        {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}, {Operation::SubtractUp, &deeper},
         {Operation::SubtractUp, &frame, true}},
        {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}},
    };
    auto run = [&](const List& ops) { return ApplySolidOperations(mesh.body, ops, nullptr, mesh.topTriangles); };
    std::vector<SolidResult> fresh;
    for (const List& ops : lists) {
        ForgetPatchStates();
        fresh.push_back(run(ops));
        ASSERT_TRUE(fresh.back().ok);
    }
    ForgetPatchStates();
    run(all);
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = ResumedPatchOperations(), patched = PatchedOperationCount();
        EXPECT_EQ(Difference(fresh[i], run(lists[i])), "");
        EXPECT_EQ(ResumedPatchOperations() - before, 1u);
        EXPECT_EQ(PatchedOperationCount() - patched, 1u);
    }
    EXPECT_LT(fresh[2].volume, fresh[0].volume);  // the deeper cut took more
}

// A list that takes works off (as the volume calculation does, one after the
// other) is worked on the larger part the former call was worked on, where
// that call's states go on: the same solid as its own smaller part gives.
TEST(SolidOperations, FewerWorksGoOnOnTheLargerPartAFormerCallWorked)
{
    MeshInput in;
    const MeshBuildResult mesh = LargeTerrain(in);
    ASSERT_TRUE(mesh.ok);
    const Body cut = Box(20, 20, 4, 60, 50, 4.5), fill = Box(40, 35, 1, 90, 70, 9),
               overFill = Box(70, 60, 4, 110, 100, 4.5);
    using List = std::vector<OperatorBody>;
    auto run = [&](const List& ops) { return ApplySolidOperations(mesh.body, ops, nullptr, mesh.topTriangles); };
    const List all = {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}, {Operation::SubtractUp, &overFill}};
    const List fewer = {{Operation::SubtractUp, &cut}, {Operation::Add, &fill}};
    ForgetPatchStates();
    const SolidResult own = run(fewer);
    ASSERT_TRUE(own.ok);
    ForgetPatchStates();
    ASSERT_TRUE(run(all).ok);
    const std::size_t before = ResumedPatchOperations();
    const SolidResult onLarger = run(fewer);
    ASSERT_TRUE(onLarger.ok);
    EXPECT_EQ(ResumedPatchOperations() - before, 1u);
    EXPECT_NEAR(onLarger.volume, own.volume, 1e-12 * own.volume);
    EXPECT_NEAR(onLarger.area, own.area, 1e-10 * own.area);
    EXPECT_EQ(CheckClosedBody(onLarger.body), "");
    EXPECT_TRUE(TriangleSet(onLarger.body) == TriangleSet(own.body));
}

// A point the cut makes is rounded to the nearest double, not towards zero:
// the plane z = 10 x meets the top of the unit cube at x = 1/10, whose
// nearest double lies above it (cut short, it would be the one below).
TEST(SolidOperations, PointsMadeByTheCutAreRoundedToNearest)
{
    const Body cube = Box(0, 0, 0, 1, 1, 1);
    Body wedge = Box(0, -1, 0, 2, 2, 25);  // its underside tilted to z = 10 x
    for (Point3& p : wedge.vertices)
        if (p.x == 2 && p.z == 0)
            p.z = 20;
    const SolidResult r = ApplySolidOperations(cube, {{Operation::SubtractUp, &wedge}});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_NEAR(r.volume, 0.95, 1e-15);
    int onTop = 0;
    for (const Point3& p : r.body.vertices)
        if (p.z == 1 && p.x > 0 && p.x < 1) {
            EXPECT_EQ(p.x, 0.1) << std::hexfloat << p.x;
            ++onTop;
        }
    EXPECT_GE(onTop, 2);  // the corners of the cut, and where it crosses the top's diagonal
}

// A trusted body becomes an exact mesh directly when its triangles make a
// closed surface, the checked way otherwise: the results are those of the
// checked way to the last bit either way, whether the terrain is cut in one
// group, one operator after the other, or only measured. Trusted bodies the
// direct way must hand over: a box with a vertex no face uses, and two boxes
// sharing only a corner (every edge run once each way, but two fans round
// that corner).
TEST(SolidOperations, TrustedBodiesBuiltDirectlyGiveTheCheckedWaysResults)
{
    const Body terrain = Terrain();
    ASSERT_TRUE(terrain.trusted);
    const Body cutA = Box(10, 10, 4, 40, 35, 4.5), cutB = Box(60, 55, 3.5, 85, 90, 4.2),
               fill = BuildPrism({Polygon(30, 70, 12, 7, 0.3)}, 1, 8),
               overCut = BuildPrism({Polygon(28, 30, 9, 5, 0.1)}, 1, 9), corner = Box(0.5, 0.5, 0.5, 3, 3, 3);
    Body unused = Box(0, 0, 0, 1, 1, 1);
    unused.vertices.push_back({5, 5, 5});
    unused.trusted = true;
    // The second box's corner at (1, 1, 1) is the first box's.
    Body pinched = Box(0, 0, 0, 1, 1, 1);
    {
        const Body second = Box(1, 1, 1, 2, 2, 2);
        std::vector<std::uint32_t> index;
        for (const Point3& p : second.vertices) {
            const auto same = std::find_if(pinched.vertices.begin(), pinched.vertices.end(), [&](const Point3& q) {
                return q.x == p.x && q.y == p.y && q.z == p.z;
            });
            index.push_back(static_cast<std::uint32_t>(same - pinched.vertices.begin()));
            if (same == pinched.vertices.end())
                pinched.vertices.push_back(p);
        }
        ASSERT_EQ(pinched.vertices.size(), 15u);
        for (FaceView f : second.faces) {
            std::vector<std::uint32_t> c;
            for (std::uint32_t v : f.contours[0])
                c.push_back(index[v]);
            pinched.faces.AddContour(c);
            pinched.faces.EndFace();
        }
        pinched.trusted = true;
    }
    struct Case {
        const char* name;
        std::function<SolidResult()> run;
    };
    const Case cases[] = {
        {"grouped",
         [&] {
             return ApplySolidOperations(terrain, {{Operation::SubtractUp, &cutA},
                                                   {Operation::Add, &fill},
                                                   {Operation::SubtractUp, &cutB}});
         }},
        {"one after the other",
         [&] { return ApplySolidOperations(terrain, {{Operation::SubtractUp, &cutA}, {Operation::Add, &overCut}}); }},
        {"measured",
         [&] {
             const Measures m = MeasureBody(terrain);
             SolidResult r;
             r.ok = m.ok, r.volume = m.volume, r.area = m.area;
             return r;
         }},
        {"a vertex no face uses",
         [&] { return ApplySolidOperations(unused, {{Operation::SubtractUp, &corner}}); }},
        {"two fans round a corner",
         [&] { return ApplySolidOperations(pinched, {{Operation::SubtractUp, &corner}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseDirectMeshes(false);
        const SolidResult checked = c.run();
        UseDirectMeshes(true);
        const SolidResult direct = c.run();
        EXPECT_EQ(Difference(checked, direct), "");
    }
    // The one that can be worked worked.
    EXPECT_TRUE(ApplySolidOperations(unused, {{Operation::SubtractUp, &corner}}).ok);
    // The direct way makes the checked way's mesh, numbering and links
    // included (the operations follow them), and leaves to it whatever is
    // not a closed surface of single fans.
    Body open = Box(0, 0, 0, 1, 1, 1);
    open.faces.pop_back();
    const Body slab = BuildPrism({Rect(0, 0, 10, 10), Rect(3, 3, 6, 7)}, 0, 1);
    EXPECT_EQ(DirectMeshDifference(terrain), "");
    EXPECT_EQ(DirectMeshDifference(slab), "");
    EXPECT_EQ(DirectMeshDifference(fill), "");
    EXPECT_EQ(DirectMeshDifference(unused), "not taken");
    EXPECT_EQ(DirectMeshDifference(pinched), "not taken");
    EXPECT_EQ(DirectMeshDifference(open), "not taken");
}
