// The results of the solid operations depend on the operands alone: the same
// bodies, volumes and areas to the last bit wherever the heap puts the work
// and on whichever thread it runs.
#include <gtest/gtest.h>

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
