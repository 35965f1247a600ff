// The terrain's areas below a level, as the basin builder draws them, and the
// terrain's height under a painted area's vertex, checked on analytic
// surfaces: a paraboloid bowl whose level sets are circles of known radius,
// two bowls side by side, a ring-shaped trough, and a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "standins/TerrainAreaStandIns.hpp"

namespace {

using Faces = std::vector<std::vector<API_Coord3D>>;

// A surface z = f(x, y) over a square grid, two triangles a cell, upward.
Faces Grid(double x0, double y0, double size, int n, const std::function<double(double, double)>& f)
{
    Faces faces;
    const double h = size / n;
    auto p = [&](int i, int j) {
        const double x = x0 + i * h, y = y0 + j * h;
        return API_Coord3D{x, y, f(x, y)};
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            faces.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            faces.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
        }
    return faces;
}

double Area(const std::vector<API_Coord>& c)
{
    double a = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const API_Coord& p = c[i];
        const API_Coord& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

TEST(AreaStandIns, BowlOutlineIsTheCircleOfItsLevel)
{
    // z = (x² + y²) / 10: the level h is met on the circle of radius √(10 h).
    const auto bowl = [](double x, double y) { return (x * x + y * y) / 10.0; };
    const double cell = 40.0 / 160;
    const Faces faces = Grid(-20, -20, 40, 160, bowl);
    for (double level : {0.4, 2.5, 9.0}) {
        const auto regions = AreasBelowLevel(faces, level);
        ASSERT_EQ(regions.size(), 1u) << level;
        ASSERT_EQ(regions[0].size(), 1u) << "no holes at " << level;
        const double r = std::sqrt(10.0 * level);
        // Linear interpolation on a triangle is off the true surface by at
        // most (cell² · curvature) / 8 in height, which moves the outline by
        // that over the slope 2r/10.
        const double chord = (2 * cell * cell * (2.0 / 10.0) / 8.0) / (2.0 * r / 10.0);
        const std::vector<API_Coord>& o = regions[0][0];
        for (const API_Coord& c : o)
            EXPECT_NEAR(std::hypot(c.x, c.y), r, chord) << level;
        // At 2.5 the level meets grid nodes such as (0, 5) and (3, 4) exactly:
        // each is one point of the outline, however many edges meet there.
        for (std::size_t i = 0; i < o.size(); ++i) {
            const API_Coord &a = o[i], &b = o[(i + 1) % o.size()];
            EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 1e-9) << level << " at " << a.x << ", " << a.y;
        }
        EXPECT_NEAR(Area(regions[0][0]), M_PI * r * r, 2 * M_PI * r * chord) << level;
    }
}

struct Case {
    const char* name;
    std::function<double(double, double)> f;
    double level;
    std::size_t regions;
    std::size_t holesOfFirst;
};

TEST(AreaStandIns, SeparateTouchingAndRingShapedAreas)
{
    const Case cases[] = {
        {"two bowls apart", [](double x, double y) { return std::min(std::hypot(x + 10, y), std::hypot(x - 10, y)); },
         4.0, 2, 0},
        {"two bowls whose areas merge", [](double x, double y) { return std::min(std::hypot(x + 3, y), std::hypot(x - 3, y)); },
         5.0, 1, 0},
        {"a ring-shaped trough around a hill", [](double x, double y) { return std::fabs(std::hypot(x, y) - 10.0); },
         3.0, 1, 1},
        {"nothing below the level", [](double x, double y) { return 5.0 + 0 * x * y; }, 2.0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto regions = AreasBelowLevel(Grid(-20, -20, 40, 80, c.f), c.level);
        ASSERT_EQ(regions.size(), c.regions) << c.name;
        if (!regions.empty()) {
            EXPECT_EQ(regions[0].size() - 1, c.holesOfFirst) << c.name;
            EXPECT_GT(Area(regions[0][0]), 0.0) << c.name << ": outlines run counter-clockwise";
            for (std::size_t h = 1; h < regions[0].size(); ++h)
                EXPECT_LT(Area(regions[0][h]), 0.0) << c.name << ": holes run clockwise";
        }
    }
}

TEST(AreaStandIns, HeightUnderAVertexIsThePlanesOwn)
{
    const auto plane = [](double x, double y) { return 5.0 + 0.1 * x + 0.2 * y; };
    const Faces faces = Grid(0, 0, 40, 8, plane);
    for (API_Coord p : {API_Coord{0.0, 0.0}, API_Coord{13.3, 7.7}, API_Coord{40.0, 40.0}, API_Coord{5.0, 35.0}}) {
        double z = 0.0;
        ASSERT_TRUE(SurfaceHeight(faces, p.x, p.y, z));
        EXPECT_NEAR(z, plane(p.x, p.y), 1e-9);
    }
    double z = 0.0;
    EXPECT_FALSE(SurfaceHeight(faces, -1.0, 5.0, z)) << "off the terrain";
}

}  // namespace
