// Mesh bodies built on the compact triangulation against the same input built
// the general way: the same surface (faces as coordinate loops, heights
// included), counts, notes and trust. Points on the outline's or a hole's
// edges split them in both ways. Inputs the compact way does not take (points
// within the merge tolerance, crossing lines, a line through a point) give
// exactly the general way's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/model3d/MeshBody.hpp"

using namespace Model3D;

namespace {

using Loop = std::vector<std::array<double, 3>>;

// Each face as its loops of coordinates, each loop from its least corner,
// loops and faces sorted: the body as a surface, whatever the numbering.
std::vector<std::vector<Loop>> Surface(const Body& b)
{
    std::vector<std::vector<Loop>> faces;
    for (FaceView f : b.faces) {
        std::vector<Loop> loops;
        for (ContourView c : f.contours) {
            Loop l;
            for (std::uint32_t v : c)
                l.push_back({b.vertices[v].x, b.vertices[v].y, b.vertices[v].z});
            std::rotate(l.begin(), std::min_element(l.begin(), l.end()), l.end());
            loops.push_back(std::move(l));
        }
        std::sort(loops.begin(), loops.end());
        faces.push_back(std::move(loops));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

MeshBuildResult Build(const MeshInput& in, bool compact)
{
    UseCompactTriangulation(compact);
    MeshBuildResult r = BuildMeshBody(in);
    UseCompactTriangulation(true);
    return r;
}

double Ground(double x, double y) { return 100 + 0.05 * x - 0.02 * y + std::sin(x / 7) * std::cos(y / 5); }

MeshNode At(double x, double y) { return {x, y, Ground(x, y)}; }

struct Case {
    const char* name;
    MeshInput in;
    bool compact;  // the compact way takes it
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // A 10 m grid (four points on a circle everywhere) in a rectangle 2 m
    // outside it, with a ridge line along x = 50 through grid points.
    MeshInput grid;
    grid.baseZ = 3;
    grid.skirt = 2;
    grid.contours.push_back({At(-2, -2), At(102, -2), At(102, 62), At(-2, 62)});
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 6; ++j)
            if (i != 5)
                grid.levelLines.push_back({At(10.0 * i, 10.0 * j)});
    grid.levelLines.emplace_back();
    for (int j = 0; j <= 6; ++j)
        grid.levelLines.back().push_back(At(50, 10.0 * j));
    cases.push_back({"grid with a ridge line", grid, true});

    // Random points in an L-shaped outline with a hole, some outside both,
    // short lines in cells of their own, a line sharing a point with another
    // (one position twice), two points given twice with other heights.
    MeshInput l;
    l.skirt = 5;
    l.contours.push_back({At(0, 0), At(60, 0), At(60, 30), At(30, 30), At(30, 60), At(0, 60)});
    l.contours.push_back({At(10, 10), At(10, 20), At(20, 20), At(20, 10)});
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.5, 59.5);
    for (int k = 0; k < 600; ++k)
        l.levelLines.push_back({At(u(rng), u(rng))});
    for (int k = 0; k < 5; ++k)
        l.levelLines.push_back({At(2 + 5 * k, 45.3), At(4 + 5 * k, 47.1), At(5 + 5 * k, 44.2)});
    l.levelLines.push_back({At(5, 44.2), At(3.3, 41.9)});
    l.levelLines.push_back({{40.25, 5.5, 7}});
    l.levelLines.push_back({{40.25, 5.5, 9}});
    l.levelLines.push_back({{0, 0, 1}});  // on an outline vertex
    cases.push_back({"L with a hole, lines and points given twice", l, true});

    // Level lines given in place, beside the lines given one vector each.
    static std::vector<MeshNode> nodes;
    static std::vector<std::int32_t> ends{0};
    nodes.clear();
    ends.assign(1, 0);
    for (int k = 0; k < 50; ++k) {
        nodes.push_back(At(1 + k * 0.37, 3 + std::fmod(k * 7.3, 50.0)));
        ends.push_back(static_cast<std::int32_t>(nodes.size()));
    }
    MeshInput inPlace = l;
    inPlace.levelNodes = {nodes.data(), sizeof(MeshNode), nodes.size()};
    inPlace.levelEnds = ends;
    cases.push_back({"points read in place", inPlace, true});

    // Points on the edges of the outline, along the hull (a lattice filling
    // the outline, its border rows on it) and inside it (the L's inner
    // corner), and on a hole's edges.
    MeshInput lattice;
    lattice.skirt = 1;
    lattice.contours.push_back({At(0, 0), At(40, 0), At(40, 30), At(0, 30)});
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 30; ++j)
            lattice.levelLines.push_back({At(i, j)});
    cases.push_back({"lattice with its border rows on the outline", lattice, true});
    MeshInput onEdges = l;
    for (double t : {35.0, 45.0, 50.0})
        onEdges.levelLines.push_back({At(t, 30)});
    onEdges.levelLines.push_back({At(30, 42.5)});
    onEdges.levelLines.push_back({At(15, 10)});
    onEdges.levelLines.push_back({At(10, 12), At(12, 14)});  // a line from the hole's edge
    cases.push_back({"points on the edges of the L and of its hole", onEdges, true});
    MeshInput crossingOutside = grid;  // dropped with the points outside
    crossingOutside.levelLines.push_back({At(110, 10), At(130, 30)});
    crossingOutside.levelLines.push_back({At(110, 30), At(130, 10)});
    cases.push_back({"lines crossing outside the outline", crossingOutside, true});
    MeshInput onOutline = grid;
    onOutline.levelLines.push_back({At(40, -2)});
    cases.push_back({"a point on the outline", onOutline, true});

    // The general way only.
    MeshInput near = grid;
    near.levelLines.push_back({{20 + 5e-8, 30, 1}});
    cases.push_back({"a point within the merge tolerance", near, false});
    MeshInput crossing = grid;
    crossing.levelLines.push_back({At(33, 1), At(47, 59)});
    crossing.levelLines.push_back({At(33, 59), At(47, 1)});
    cases.push_back({"crossing lines", crossing, false});
    MeshInput through = grid;
    through.levelLines.push_back({At(15, 10), At(45, 10)});  // through (20,10), (30,10), (40,10)
    cases.push_back({"a line through points", through, false});
    MeshInput ring = l;  // crossing one another round the hole, touching no contour
    ring.levelLines.push_back({At(5, 5), At(25, 5)});
    ring.levelLines.push_back({At(7, 3), At(7, 25)});
    ring.levelLines.push_back({At(5, 22), At(25, 22)});
    ring.levelLines.push_back({At(22, 3), At(22, 25)});
    cases.push_back({"lines crossing round the hole", ring, false});
    MeshInput across = l;  // across the L's inner corner, both ends inside
    across.levelLines.push_back({At(40, 25), At(25, 40)});
    cases.push_back({"a line across the outline", across, false});
    return cases;
}

TEST(MeshBodyPaths, TheCompactWayGivesTheGeneralWaysBody)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MeshBuildResult ours = Build(c.in, true), general = Build(c.in, false);
        ASSERT_TRUE(general.ok) << general.error;
        ASSERT_TRUE(ours.ok) << ours.error;
        EXPECT_EQ(ours.compact, c.compact);
        EXPECT_FALSE(general.compact);
        EXPECT_EQ(CheckClosedBody(ours.body), "");
        EXPECT_EQ(ours.topTriangles, general.topTriangles);
        EXPECT_EQ(ours.body.vertices.size(), general.body.vertices.size());
        EXPECT_EQ(ours.body.faces.size(), general.body.faces.size());
        EXPECT_EQ(ours.body.trusted, general.body.trusted);
        EXPECT_EQ(ours.body.heightField, general.body.heightField);
        EXPECT_EQ(ours.notes, general.notes);
        EXPECT_EQ(Surface(ours.body), Surface(general.body));
        if (!c.compact) {
            // Not merely the same surface: the same body, numbered alike.
            ASSERT_EQ(ours.body.vertices.size(), general.body.vertices.size());
            for (std::size_t v = 0; v < ours.body.vertices.size(); ++v) {
                EXPECT_EQ(ours.body.vertices[v].x, general.body.vertices[v].x);
                EXPECT_EQ(ours.body.vertices[v].z, general.body.vertices[v].z);
            }
            for (std::size_t f = 0; f < std::min(ours.topTriangles, general.topTriangles); ++f) {
                const auto a = ours.body.faces[f].contours[0], b = general.body.faces[f].contours[0];
                EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
            }
        }
    }
}

TEST(MeshBodyPaths, MergedPointsAreNotedAlikeAndKeepTheFirstHeight)
{
    const std::vector<Case> cases = Cases();
    const MeshBuildResult r = Build(cases[1].in, true);
    ASSERT_TRUE(r.compact);
    // The second point at (40.25, 5.5) and the break lines' shared end.
    ASSERT_GE(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("(7 kept, 9 dropped)"), std::string::npos) << r.notes[0];
    for (const Point3& v : r.body.vertices)
        if (v.x == 40.25 && v.y == 5.5 && v.z > 0) {
            EXPECT_EQ(v.z, 7.0);
        }
}

// Thousands of short break lines, one per cell, and one pair crossing early
// in the list, late in it, or none: a crossing wherever it lies sends the
// build the general way, and no crossing leaves it the compact way, with
// the general way's body in every case.
TEST(MeshBodyPaths, ACrossingAmongManyLinesIsFoundWhereverItLies)
{
    constexpr int kSide = 130;  // 16900 lines: more than a first look covers
    const auto site = [&](int crossingAt) {
        MeshInput in;
        in.skirt = 1;
        in.contours.push_back({At(0, 0), At(kSide, 0), At(kSide, kSide), At(0, kSide)});
        for (int k = 0; k < kSide * kSide; ++k) {
            const double x = k % kSide, y = k / kSide;
            in.levelLines.push_back({At(x + 0.2, y + 0.3), At(x + 0.7, y + 0.6)});
            if (k == crossingAt)
                in.levelLines.push_back({At(x + 0.2, y + 0.6), At(x + 0.7, y + 0.3)});
        }
        return in;
    };
    const struct {
        const char* name;
        int crossingAt;
        bool compact;
    } cases[] = {{"no crossing", -1, true}, {"a crossing early", 100, false}, {"a crossing late", 16000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshInput in = site(c.crossingAt);
        const MeshBuildResult ours = Build(in, true), general = Build(in, false);
        ASSERT_TRUE(ours.ok) << ours.error;
        ASSERT_TRUE(general.ok) << general.error;
        EXPECT_EQ(ours.compact, c.compact);
        EXPECT_EQ(ours.topTriangles, general.topTriangles);
        EXPECT_EQ(ours.notes, general.notes);
        EXPECT_EQ(Surface(ours.body), Surface(general.body));
    }
}

}  // namespace

// Many break lines crossing one another: each vertex made at a crossing
// takes its height along the earlier line, here the closed form of the
// east-west lines (rising 0.1 per metre eastwards), never the later
// north-south ones (which rise northwards from 50).
TEST(MeshCrossings, EachCrossingTakesItsHeightAlongTheEarlierLine)
{
    MeshInput in;
    in.skirt = 1;
    in.contours.push_back({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    const auto eastWest = [](double x) { return 10 + 0.1 * x; };
    for (int j = 0; j < 10; ++j) {
        const double y = 5 + 10 * j;
        in.levelLines.push_back({{1, y, eastWest(1)}, {99, y, eastWest(99)}});
    }
    for (int i = 0; i < 10; ++i) {
        const double x = 5 + 10 * i;
        in.levelLines.push_back({{x, 1, 50 + 0.2}, {x, 99, 50 + 0.2 * 99}});
    }
    const MeshBuildResult r = BuildMeshBody(in);
    ASSERT_TRUE(r.ok) << r.error;
    int crossings = 0;
    for (const auto& v : r.body.vertices) {
        const double i = (v.x - 5) / 10, j = (v.y - 5) / 10;
        // Crossing points are constructed: within rounding of the grid.
        if (v.z < 0 || std::abs(i - std::round(i)) > 1e-9 || std::abs(j - std::round(j)) > 1e-9 || i < -0.5 ||
            i > 9.5 || j < -0.5 || j > 9.5)
            continue;
        ++crossings;
        EXPECT_NEAR(v.z, eastWest(v.x), 1e-9) << v.x << ", " << v.y;
    }
    EXPECT_EQ(crossings, 100);
}
