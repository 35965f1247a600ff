// Contour lines traced on analytic surfaces: the exact answer is known in
// closed form, so every traced point is checked against it.
#include "standins/ContourTrace.hpp"
#include "standins/TerrainStandIns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ContourTrace::Levels;
using ContourTrace::LevelsResult;
using ContourTrace::MakeLevels;
using ContourTrace::Surface;
using ContourTrace::Trace;

// A grid of n × n cells over [0, size]², heights from f, two triangles a cell.
template <class F>
Surface Grid(int n, double size, F f)
{
    Surface s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = size * i / n, y = size * j / n;
            s.vertices.push_back({x, y, f(x, y)});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            s.triangles.insert(s.triangles.end(), {a, b, d, a, d, c});
        }
    return s;
}

TEST(ContourTrace, APlaneGivesParallelStraightLinesAtTheirExactOffsets)
{
    // z = 0.3 x + 0.4 y: the level L lies on 0.3 x + 0.4 y = L.
    const Surface s = Grid(20, 100, [](double x, double y) { return 0.3 * x + 0.4 * y; });
    Levels levels;
    ASSERT_EQ(MakeLevels(0, 70, 5, levels), LevelsResult::Ok);
    const auto lines = Trace(s, levels);
    ASSERT_EQ(lines.size(), 13u);  // 5 to 65: 0 touches one corner, 70 the other
    for (const auto& line : lines) {
        EXPECT_FALSE(line.closed);
        const double level = levels.Level(line.levelIndex);
        for (const API_Coord& p : line.points)
            EXPECT_NEAR(0.3 * p.x + 0.4 * p.y, level, 1e-9);
        // Higher ground on the left: the direction is (0.4, -0.3) turned our way.
        const API_Coord a = line.points.front(), b = line.points.back();
        EXPECT_GT((b.x - a.x) * 0.4 - (b.y - a.y) * 0.3, 0);
    }
}

TEST(ContourTrace, AConeGivesClosedCirclesWithinTheChordError)
{
    const double cx = 50, cy = 50;
    const Surface s = Grid(100, 100, [&](double x, double y) { return 40 - std::hypot(x - cx, y - cy); });
    Levels levels;
    ASSERT_EQ(MakeLevels(5, 35, 10, levels), LevelsResult::Ok);
    const auto lines = Trace(s, levels);
    ASSERT_EQ(lines.size(), 3u);  // 10, 20 and 30: the apex alone stands at 40, no line
    int closed = 0;
    for (const auto& line : lines) {
        const double radius = 40 - levels.Level(line.levelIndex);
        if (radius <= 0)
            continue;
        EXPECT_TRUE(line.closed);
        ++closed;
        // A cell is 1 m: the planar facets stray from the cone by less than a cell's chord.
        for (const API_Coord& p : line.points)
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, 0.5);
    }
    EXPECT_EQ(closed, 3);
}

TEST(ContourTrace, ARidgeAlongABreakLineKinksTheContoursOnIt)
{
    // A roof along y = 50: z = 50 - |y - 50|; the triangles have an edge on the ridge.
    const Surface s = Grid(10, 100, [](double, double y) { return 50 - std::fabs(y - 50); });
    Levels levels;
    ASSERT_EQ(MakeLevels(10, 40, 10, levels), LevelsResult::Ok);
    const auto lines = Trace(s, levels);
    // Each level crosses both slopes: two straight lines at y = L and y = 100 - L.
    ASSERT_EQ(lines.size(), 8u);
    for (const auto& line : lines) {
        const double level = levels.Level(line.levelIndex);
        for (const API_Coord& p : line.points)
            EXPECT_NEAR(50 - std::fabs(p.y - 50), level, 1e-9);
    }
}

TEST(ContourTrace, ASurfaceGivenTwiceDrawsEachLineTwiceNotOneLineRunningIntoAnother)
{
    // Every crossing is met by four segments; each must still join just one
    // other, so the copy's lines are whole and equal the original's.
    Surface s = Grid(20, 100, [](double x, double y) { return 0.3 * x + 0.4 * y; });
    const std::vector<std::uint32_t> once = s.triangles;
    s.triangles.insert(s.triangles.end(), once.begin(), once.end());
    Levels levels;
    ASSERT_EQ(MakeLevels(0, 70, 5, levels), LevelsResult::Ok);
    const auto lines = Trace(s, levels);
    ASSERT_EQ(lines.size(), 26u);
    for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(lines[i].levelIndex, lines[i + 13].levelIndex);
        ASSERT_EQ(lines[i].points.size(), lines[i + 13].points.size());
        EXPECT_GT(lines[i].points.size(), 2u);
        for (std::size_t j = 0; j < lines[i].points.size(); ++j) {
            EXPECT_EQ(lines[i].points[j].x, lines[i + 13].points[j].x);
            EXPECT_EQ(lines[i].points[j].y, lines[i + 13].points[j].y);
        }
    }
}

TEST(ContourTrace, ATriangleSoupWeldedTracesAsTheSharedSurface)
{
    // An egg-crate of peaks and pits on a lattice: closed rings round each
    // top, and at the level 0 lines that meet at the saddles' vertices. Given
    // as a soup (every triangle with its own corners, every third one turned
    // the other way, a corner on x = 0 written -0), the weld must give back
    // one vertex per lattice node and the very lines of the shared surface.
    const int n = 60;
    const Surface shared = Grid(n, 60, [](double x, double y) { return 10 * std::sin(x / 4) * std::cos(y / 4); });
    Surface soup;
    for (std::size_t t = 0; 3 * t < shared.triangles.size(); ++t) {
        std::uint32_t c[3] = {shared.triangles[3 * t], shared.triangles[3 * t + 1], shared.triangles[3 * t + 2]};
        if (t % 3 == 2)
            std::swap(c[1], c[2]);
        for (std::uint32_t v : c) {
            API_Coord3D p = shared.vertices[v];
            if (t % 2 == 1 && p.x == 0)
                p.x = -0.0;
            soup.triangles.push_back(static_cast<std::uint32_t>(soup.vertices.size()));
            soup.vertices.push_back(p);
        }
    }
    const std::size_t corners = soup.triangles.size();
    Surface welded = soup;
    ContourTrace::Weld(welded);
    ASSERT_EQ(welded.vertices.size(), shared.vertices.size());
    ASSERT_EQ(welded.triangles.size(), corners);
    for (std::size_t i = 0; i < corners; ++i) {
        const API_Coord3D &a = welded.vertices[welded.triangles[i]], &b = soup.vertices[soup.triangles[i]];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "corner " << i;
    }
    Levels levels;
    ASSERT_EQ(MakeLevels(-10, 10, 2.5, levels), LevelsResult::Ok);
    const auto ours = Trace(welded, levels), theirs = Trace(shared, levels);
    ASSERT_EQ(ours.size(), theirs.size());
    std::size_t rings = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].levelIndex, theirs[i].levelIndex);
        EXPECT_EQ(ours[i].closed, theirs[i].closed);
        rings += ours[i].closed;
        ASSERT_EQ(ours[i].points.size(), theirs[i].points.size());
        for (std::size_t j = 0; j < ours[i].points.size(); ++j) {
            EXPECT_NEAR(ours[i].points[j].x, theirs[i].points[j].x, 1e-12);
            EXPECT_NEAR(ours[i].points[j].y, theirs[i].points[j].y, 1e-12);
        }
    }
    EXPECT_GT(rings, 10u);
}

TEST(ContourTrace, AnUnknownOrHugeHeightGivesNoPointOffTheMap)
{
    // One vertex amid a plane: its triangles are left out when its height is
    // unknown, traced when it is merely huge; the rest of each line stays.
    const double inf = std::numeric_limits<double>::infinity();
    for (const double z : {std::nan(""), inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(z);
        Surface s = Grid(20, 100, [](double x, double y) { return 0.3 * x + 0.4 * y; });
        s.vertices[10 * 21 + 10].z = z;
        Levels levels;
        ASSERT_EQ(MakeLevels(0, 70, 5, levels), LevelsResult::Ok);
        const auto lines = Trace(s, levels);
        EXPECT_GE(lines.size(), 13u);
        for (const auto& line : lines)
            for (const API_Coord& p : line.points)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(ContourTrace, HostileSettingsAreRefusedNotLoopedOver)
{
    Levels l;
    EXPECT_EQ(MakeLevels(0, 10, 0, l), LevelsResult::BadStep);
    EXPECT_EQ(MakeLevels(0, 10, -1, l), LevelsResult::BadStep);
    EXPECT_EQ(MakeLevels(0, 10, NAN, l), LevelsResult::BadStep);
    EXPECT_EQ(MakeLevels(10, 0, 1, l), LevelsResult::BadRange);
    EXPECT_EQ(MakeLevels(0, 1e9, 1, l), LevelsResult::TooMany);
    EXPECT_EQ(MakeLevels(0, 1, 1e-300, l), LevelsResult::TooMany);
    ASSERT_EQ(MakeLevels(3, 3, 1, l), LevelsResult::Ok);
    EXPECT_EQ(l.count, 1);
}

TEST(ContourTrace, TheUpwardFacesOfBodiesLentOrHandedOverGiveTheSameTriangles)
{
    // A box from (0, 0, 0) to (2, 1, 1): its top a quadrilateral cut into
    // two triangles, its bottom and sides left out; beside it a tilted
    // triangle that looks up, one that looks down, and a face whose corner
    // lies outside the body, which is skipped.
    HostLibrary::ScriptBody box;
    box.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1},
                    {5, 0, 0}, {6, 0, 1}, {5, 1, 2}};
    const std::vector<std::vector<std::uint32_t>> faces{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                                        {2, 3, 7, 6}, {3, 0, 4, 7}, {8, 9, 10},   {8, 10, 9},
                                                        {8, 9, 11}};
    for (const auto& f : faces) {
        box.indices.insert(box.indices.end(), f.begin(), f.end());
        box.contourEnds.push_back(static_cast<std::uint32_t>(box.indices.size()));
        box.faceEnds.push_back(static_cast<std::uint32_t>(box.contourEnds.size()));
    }
    auto planArea = [](const Surface& s) {
        double area = 0;
        for (std::size_t t = 0; 3 * t < s.triangles.size(); ++t) {
            const API_Coord3D &a = s.vertices[s.triangles[3 * t]], &b = s.vertices[s.triangles[3 * t + 1]],
                              &c = s.vertices[s.triangles[3 * t + 2]];
            area += ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return area;
    };
    auto same = [](const Surface& a, const Surface& b) {
        if (a.vertices.size() != b.vertices.size() || a.triangles != b.triangles)
            return false;
        for (std::size_t i = 0; i < a.vertices.size(); ++i)
            if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y ||
                a.vertices[i].z != b.vertices[i].z)
                return false;
        return true;
    };
    const double dx = 1000.25, dy = -20.5;
    // One body: lent, and handed over (its vertices taken where they lie).
    const std::vector<HostLibrary::ScriptBody> one{box};
    Surface lent, handed;
    TerrainStandIns::UpwardTriangles(one, dx, dy, lent);
    TerrainStandIns::UpwardTriangles(std::vector<HostLibrary::ScriptBody>(one), dx, dy, handed);
    ASSERT_EQ(lent.triangles.size(), 9u);  // the top's two and the tilted one
    EXPECT_DOUBLE_EQ(planArea(lent), 2 + 0.5);
    EXPECT_EQ(lent.vertices[6].x, 2 + dx);
    EXPECT_EQ(lent.vertices[6].y, 1 + dy);
    EXPECT_TRUE(same(lent, handed));
    // Two bodies: the second's indices follow the first's vertices.
    const std::vector<HostLibrary::ScriptBody> two{box, box};
    Surface lentTwo, handedTwo;
    TerrainStandIns::UpwardTriangles(two, dx, dy, lentTwo);
    TerrainStandIns::UpwardTriangles(std::vector<HostLibrary::ScriptBody>(two), dx, dy, handedTwo);
    ASSERT_EQ(lentTwo.triangles.size(), 18u);
    EXPECT_EQ(lentTwo.triangles[9], lent.triangles[0] + 11);
    EXPECT_TRUE(same(lentTwo, handedTwo));

    // A body whose upward faces are all triangles (the top cut in two, the
    // sides still quadrilaterals), which a handed-over body keeps in its own
    // list; and one whose faces' lists run backwards (a hole read again as
    // the next face), which must not be overwritten before it is read.
    HostLibrary::ScriptBody cut = box;
    cut.indices = {0, 3, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 4, 8, 10, 9, 8, 9, 10};
    cut.contourEnds = {4, 7, 10, 14, 17, 20};
    cut.faceEnds = {1, 2, 3, 4, 5, 6};
    HostLibrary::ScriptBody backwards = box;
    backwards.indices = {8, 10, 9, 8, 9, 10};
    backwards.contourEnds = {3, 6, 0, 3};
    backwards.faceEnds = {1, 3, 4};
    struct Row {
        const HostLibrary::ScriptBody& body;
        std::vector<std::uint32_t> triangles;
    };
    for (const Row& r : {Row{cut, {4, 5, 6, 4, 6, 7, 8, 9, 10}}, Row{backwards, {8, 9, 10}}}) {
        const std::vector<HostLibrary::ScriptBody> bodies{r.body};
        Surface l, h;
        TerrainStandIns::UpwardTriangles(bodies, dx, dy, l);
        TerrainStandIns::UpwardTriangles(std::vector<HostLibrary::ScriptBody>(bodies), dx, dy, h);
        EXPECT_EQ(h.triangles, r.triangles);
        EXPECT_TRUE(same(l, h));
    }
}

TEST(ContourTrace, AFaceOfThousandsOfCornersIsCutIntoEarsInBoundedTime)
{
    // A spiral band, counter-clockwise: cutting it into ears tests every
    // corner against most ears, the cube of its corners. One of a thousand
    // corners is cut whole; one of 8,000 (minutes before) stops at the
    // drawing's budget with the triangles found by then, each one of the
    // face's own, turning the face's way.
    auto spiral = [](int corners) {
        HostLibrary::ScriptBody b;
        const int half = corners / 2;
        for (int i = half - 1; i >= 0; --i)
            b.vertices.push_back({(1.5 + 0.05 * i) * std::cos(0.05 * i), (1.5 + 0.05 * i) * std::sin(0.05 * i), 0});
        for (int i = 0; i < half; ++i)
            b.vertices.push_back({(1 + 0.05 * i) * std::cos(0.05 * i), (1 + 0.05 * i) * std::sin(0.05 * i), 0});
        for (std::uint32_t i = 0; i < b.vertices.size(); ++i)
            b.indices.push_back(static_cast<std::uint32_t>(b.vertices.size()) - 1 - i);
        b.contourEnds.push_back(static_cast<std::uint32_t>(b.indices.size()));
        b.faceEnds.push_back(1);
        return b;
    };
    for (const int corners : {1000, 8000}) {
        SCOPED_TRACE(corners);
        Surface s;
        TerrainStandIns::UpwardTriangles(std::vector<HostLibrary::ScriptBody>{spiral(corners)}, 0, 0, s);
        const std::size_t triangles = s.triangles.size() / 3;
        if (corners == 1000)
            EXPECT_EQ(triangles, 998u);
        EXPECT_GT(triangles, 0u);
        EXPECT_LE(triangles, static_cast<std::size_t>(corners - 2));
        for (std::size_t t = 0; t < triangles; ++t) {
            ASSERT_LT(std::max({s.triangles[3 * t], s.triangles[3 * t + 1], s.triangles[3 * t + 2]}),
                      s.vertices.size());
            const API_Coord3D &a = s.vertices[s.triangles[3 * t]], &b = s.vertices[s.triangles[3 * t + 1]],
                              &c = s.vertices[s.triangles[3 * t + 2]];
            EXPECT_GT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0) << "triangle " << t;
        }
    }
}

TEST(SlopeClasses, ATiltedPlaneAndAConeFallInTheClassOfTheirExactGradient)
{
    const std::int16_t limits[6] = {5, 10, 15, 20, 25, 30};
    struct Row {
        double gradient;  // rise over run
        int cls;
    };
    for (const Row& r : {Row{0.0, 0}, Row{0.04, 0}, Row{0.07, 1}, Row{0.12, 2}, Row{0.22, 4}, Row{0.5, 6}}) {
        SCOPED_TRACE(r.gradient);
        EXPECT_EQ(TerrainStandIns::SlopeClass(std::atan(r.gradient), limits), r.cls);
    }
}

}  // namespace
