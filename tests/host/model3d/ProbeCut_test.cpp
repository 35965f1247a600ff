// A downward cut that keeps only small holes of the plan (the readout's probe)
// works on the terrain's triangles near the holes: the result must be the
// solid the whole terrain gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "host/types/ApiSolidLink.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/SolidOps.hpp"
#include "host/model3d/TopPatch.hpp"
#include "host/script/SimHost.hpp"

using namespace Model3D;

namespace {

double Ground(double x, double y) { return 10 + 3 * std::sin(x / 7) + 2 * std::cos(y / 5); }

using Contour = std::vector<API_Coord>;

Contour Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// What the probe's reader sees of a result: its upward faces (each as its
// corners from the smallest on, orientation kept; sorted), its measures, and
// the height of its top at plan points.
struct Shape {
    std::vector<std::vector<std::array<double, 3>>> up;
    double volume = 0, area = 0;
    bool hasBody = false;
    // The highest upward face over (x, y); NAN where there is none.
    double Top(double x, double y) const
    {
        double top = NAN;
        for (const auto& t : up) {
            const auto &a = t[0], &b = t[1], &c = t[2];
            const double d = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            const double u = ((b[0] - x) * (c[1] - y) - (b[1] - y) * (c[0] - x)) / d;
            const double v = ((c[0] - x) * (a[1] - y) - (c[1] - y) * (a[0] - x)) / d;
            const double w = 1 - u - v;
            if (u < -1e-12 || v < -1e-12 || w < -1e-12)
                continue;
            const double z = u * a[2] + v * b[2] + w * c[2];
            if (std::isnan(top) || z > top)
                top = z;
        }
        return top;
    }
};

Shape ShapeOf(const ResultBody& r)
{
    Shape s;
    s.hasBody = r.hasBody;
    s.volume = r.volume;
    s.area = r.area;
    for (FaceView f : r.body.faces) {
        std::vector<std::array<double, 3>> pts;
        for (std::uint32_t v : f.contours[0]) {
            const Point3& p = r.body.vertices[v];
            pts.push_back({p.x, p.y, p.z});
        }
        if (pts.size() != 3)
            continue;
        // Upward in plan; differences of equal coordinates are exact zeros.
        const auto &a = pts[0], &b = pts[1], &c = pts[2];
        if ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 0)
            continue;
        std::rotate(pts.begin(), std::min_element(pts.begin(), pts.end()), pts.end());
        s.up.push_back(pts);
    }
    std::sort(s.up.begin(), s.up.end());
    return s;
}

class ProbeCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<SimHost>();
        ClearCache();
        SetProbeShortcut(true);
    }
    void TearDown() override
    {
        SetProbeShortcut(true);
        ClearCache();
        TakeNotes();
        host.reset();
    }

    // A terrain over [0, size]^2 with `n` random level points on Ground.
    API_Guid Terrain(double size, int n, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.01, size - 0.01);
        std::vector<API_Coord3D> points;
        for (int i = 0; i < n; ++i) {
            const double x = u(rng), y = u(rng);
            points.push_back({x, y, Ground(x, y)});
        }
        const Contour outline = Square(0, 0, size, size);
        std::vector<double> heights;
        for (const API_Coord& c : outline)
            heights.push_back(Ground(c.x, c.y));
        Contour closed = outline;
        closed.push_back(outline[0]);
        return host->AddMesh(closed, heights, points, 2);
    }

    // A slab over the contours (outline first) between `top` - `thickness` and `top`.
    API_Guid Slab(const std::vector<Contour>& contours, double top, double thickness)
    {
        API_Element slab{};
        slab.header.typeID = API_ElemType_Slab;
        slab.header.layer = 1;
        HostModel::MemoData memo;
        memo.coords = {{0, 0}};
        memo.pends = {0};
        for (const Contour& c : contours) {
            for (const API_Coord& p : c)
                memo.coords.push_back(p);
            memo.coords.push_back(c[0]);
            memo.pends.push_back(static_cast<std::int32_t>(memo.coords.size() - 1));
        }
        slab.slab.poly = {static_cast<std::int32_t>(memo.coords.size() - 1), static_cast<std::int32_t>(contours.size()),
                          0, 0};
        slab.slab.level = top;
        slab.slab.thickness = thickness;
        return host->AddElement(slab, std::move(memo));
    }

    void Link(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation)
    {
        host->AddSolidLink(target, op, operation, 0, ++time, 0);
    }

    // The terrain's result with the shortcut and without; `taken` tells
    // whether the shortcut served.
    std::pair<Shape, Shape> Both(const API_Guid& terrain, bool& taken)
    {
        ClearCache();
        const std::size_t before = ProbeShortcutsTaken();
        ResultBody fast, whole;
        EXPECT_TRUE(ElementResult(terrain, fast));
        taken = ProbeShortcutsTaken() > before;
        ClearCache();
        SetProbeShortcut(false);
        EXPECT_TRUE(ElementResult(terrain, whole));
        SetProbeShortcut(true);
        return {ShapeOf(fast), ShapeOf(whole)};
    }

    // The same solid either way: measures, the top's heights over the holes
    // (corners, edges and inside) and, over the bare terrain, the very same
    // top triangles. Flat parts from other operators and the walls and
    // bottom may be split into other triangles.
    void ExpectSame(const API_Guid& terrain, const std::vector<Contour>& holes, bool shortcut, bool bare)
    {
        bool taken = false;
        const auto [fast, whole] = Both(terrain, taken);
        EXPECT_EQ(taken, shortcut);
        EXPECT_EQ(fast.hasBody, whole.hasBody);
        ASSERT_FALSE(whole.up.empty());
        EXPECT_NEAR(fast.volume, whole.volume, 1e-12 * std::fabs(whole.volume));
        EXPECT_NEAR(fast.area, whole.area, 1e-10 * std::fabs(whole.area));
        if (bare)
            EXPECT_EQ(fast.up, whole.up);
        for (const Contour& h : holes) {
            double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
            for (const API_Coord& c : h)
                x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const double x = x0 + (x1 - x0) * i / 8, y = y0 + (y1 - y0) * j / 8;
                    const double a = fast.Top(x, y), b = whole.Top(x, y);
                    EXPECT_TRUE(std::isnan(a) ? std::isnan(b) : std::fabs(a - b) <= 1e-9)
                        << "at " << x << ", " << y << ": " << a << " and " << b;
                }
        }
    }

    std::unique_ptr<SimHost> host;
    GSTime time = 100;
};

// The readout's probe: a frame 200 beyond the terrain with a 0.5 m square hole.
std::vector<Contour> Probe(double x, double y, double size = 40, double hole = 0.5)
{
    return {Square(-200, -200, size + 200, size + 200), Square(x, y - hole, x + hole, y)};
}

TEST_F(ProbeCut, ProbesAtRandomPointsGiveTheWholeTerrainsResult)
{
    const API_Guid terrain = Terrain(40, 300, 7);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.6, 39.4);
    for (int k = 0; k < 6; ++k) {
        const double x = u(rng), y = u(rng);
        SCOPED_TRACE(testing::Message() << "probe at " << x << ", " << y);
        const std::vector<Contour> probeContours = Probe(x, y);
        const API_Guid probe = Slab(probeContours, 120, 130);
        Link(terrain, probe, APISolid_SubtractDown);
        ExpectSame(terrain, {probeContours.begin() + 1, probeContours.end()}, true, true);
        host->Project().links.Remove(terrain, probe);
    }
}

TEST_F(ProbeCut, EdgesVerticesHolesAndOtherOperators)
{
    struct Case {
        const char* what;
        std::vector<Contour> probe;
        bool cutAndFill;  // a pit and a mound under the probe, linked before it
        bool shortcut;
    };
    const Case cases[] = {
        {"across the terrain's edge", Probe(39.8, 20), false, true},
        {"over a corner of the terrain", Probe(-0.2, 0.3), false, true},
        {"two holes far apart", {Square(-200, -200, 240, 240), Square(3, 3, 3.5, 3.5), Square(30, 31, 30.4, 31.5)},
         false, true},
        {"under a pit and a mound", Probe(10, 10.2, 40, 3), true, true},
        {"a frame that leaves part of the terrain out", {Square(5, -200, 240, 240), Square(20, 20, 20.5, 20.5)},
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearCache();
        host = std::make_unique<SimHost>();
        const API_Guid terrain = Terrain(40, 120, 11);
        if (c.cutAndFill) {
            Link(terrain, Slab({Square(8, 8, 10.5, 10.5)}, 9, 1), APISolid_Subtract);
            Link(terrain, Slab({Square(10.2, 9, 12, 11)}, 20, 15), APISolid_Add);
        }
        Link(terrain, Slab(c.probe, 120, 130), APISolid_SubtractDown);
        ExpectSame(terrain, {c.probe.begin() + 1, c.probe.end()}, c.shortcut, !c.cutAndFill);
    }
}

TEST_F(ProbeCut, TheShortcutStandsBackWhenTheProbeIsNotTheLastOperator)
{
    const API_Guid terrain = Terrain(40, 120, 5);
    const std::vector<Contour> probe = Probe(12, 14);
    Link(terrain, Slab(probe, 120, 130), APISolid_SubtractDown);
    Link(terrain, Slab({Square(11, 10, 14, 15)}, 30, 2), APISolid_Add);
    ExpectSame(terrain, {probe[1]}, false, false);
}

TEST_F(ProbeCut, TheProbeTopMustCoverTheTerrain)
{
    const API_Guid terrain = Terrain(40, 120, 5);
    // Its top at 12 cuts the terrain's hills (up to 15) everywhere else.
    const std::vector<Contour> probe = Probe(12, 14);
    Link(terrain, Slab(probe, 12, 30), APISolid_SubtractDown);
    ExpectSame(terrain, {probe[1]}, false, true);
}

TEST(TopPatch, APatchTouchingItselfAtOneVertexIsRefused)
{
    // Two triangles of a fan meet only at the centre vertex 0.
    Body b;
    b.vertices = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, 0, 1}, {-1, -1, 1}, {1, -1, 1}};
    b.faces.AddTriangle(0, 1, 2);
    b.faces.AddTriangle(0, 2, 3);
    b.faces.AddTriangle(0, 3, 4);
    b.faces.AddTriangle(0, 4, 5);
    b.faces.AddTriangle(0, 5, 6);
    b.faces.AddTriangle(0, 6, 1);
    Body patch;
    EXPECT_FALSE(PatchBody(b, {0, 3}, 0, patch));
    ASSERT_TRUE(PatchBody(b, {0, 1}, 0, patch));
    EXPECT_EQ(CheckClosedBody(patch), "");
    EXPECT_TRUE(PatchBody(b, {0, 1, 2, 3, 4, 5}, 0, patch));
    EXPECT_EQ(CheckClosedBody(patch), "") << "a patch of the whole fan has no walls inside";
}

namespace {

void ExpectIndexMatchesBruteForce(const Body& b)
{
    const TopIndex index(b, b.faces.size());
    for (const PlanBox box : {PlanBox{3.2, 4.1, 3.7, 4.6}, PlanBox{5, 5, 5, 5}, PlanBox{-3, -3, -1, -1},
                              PlanBox{28.5, -2, 40, 0.5}, PlanBox{0.2, 0.2, 0.3, 0.3}}) {
        std::vector<std::uint32_t> brute;
        for (std::uint32_t f = 0; f < b.faces.size(); ++f) {
            double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
            for (std::uint32_t v : b.faces[f].contours[0]) {
                x0 = std::min(x0, b.vertices[v].x), x1 = std::max(x1, b.vertices[v].x);
                y0 = std::min(y0, b.vertices[v].y), y1 = std::max(y1, b.vertices[v].y);
            }
            if (x1 >= box.xMin && x0 <= box.xMax && y1 >= box.yMin && y0 <= box.yMax)
                brute.push_back(f);
        }
        EXPECT_EQ(index.Meeting(box), brute);
    }
}

}  // namespace

TEST(TopPatch, IndexFindsExactlyTheTrianglesMeetingABox)
{
    Body b;
    const int n = 30;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            b.vertices.push_back({i * 1.0, j * 1.0, 0});
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    // Triangles only (a terrain's top), and a quad before them: the index
    // reads the leading triangles directly and any other face through its view.
    Body withQuad = b;
    withQuad.faces.push_back(Face{{{at(0, 0), at(1, 0), at(1, 1), at(0, 1)}}});
    for (Body* body : {&b, &withQuad})
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                body->faces.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                body->faces.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
    for (const Body* body : {&b, &withQuad})
        ExpectIndexMatchesBruteForce(*body);
}

TEST(TopPatch, FramesOnlyBoxesWellInside)
{
    const std::vector<Point2> frame = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A notch that runs right through the box: all four corners are inside.
    const std::vector<Point2> notched = {{0, 0}, {10, 0}, {10, 10}, {5.1, 10}, {5.1, 1}, {4.9, 1}, {4.9, 10}, {0, 10}};
    EXPECT_TRUE(ContourFramesBox(frame, {2, 2, 8, 8}));
    EXPECT_FALSE(ContourFramesBox(frame, {2, 2, 10, 8})) << "touches the frame";
    EXPECT_FALSE(ContourFramesBox(frame, {12, 2, 14, 8})) << "outside";
    EXPECT_FALSE(ContourFramesBox(notched, {2, 2, 8, 8}));
}

}  // namespace

// The frame a volume calculation puts round a large terrain (its hole the
// terrain's own outline, subtracted upwards after every work) stands beside
// the terrain: the works inside are worked on the part they reach, and the
// volume is the one they give without the frame. A frame whose hole is not
// the outline takes the whole terrain.
TEST_F(ProbeCut, AFrameRoundTheOutlineLeavesALargeTerrainWorkedOnItsPart)
{
    const API_Guid terrain = Terrain(200, 11000, 9);
    Link(terrain, Slab({Square(20, 20, 60, 50)}, 9, 8), APISolid_Subtract);
    Link(terrain, Slab({Square(40, 35, 90, 70)}, 13, 4), APISolid_Add);
    auto measure = [&](std::size_t& patched) {
        ClearCache();
        const std::size_t before = PatchedOperationCount();
        ResultBody r;
        EXPECT_TRUE(ElementResult(terrain, r));
        patched = PatchedOperationCount() - before;
        return r.volume;
    };
    std::size_t patched = 0;
    const double bare = measure(patched);
    EXPECT_EQ(patched, 1u);
    const API_Guid frame = Slab({Square(-300, -300, 500, 500), Square(0, 0, 200, 200)}, 30, 200);
    Link(terrain, frame, APISolid_Subtract);
    EXPECT_NEAR(measure(patched), bare, 1e-12 * bare);
    EXPECT_EQ(patched, 1u);
    host->Project().links.Remove(terrain, frame);
    Link(terrain, Slab({Square(-300, -300, 500, 500), Square(0, 0, 200, 199)}, 30, 200), APISolid_Subtract);
    measure(patched);
    EXPECT_EQ(patched, 0u);
}
