// The terrain's areas below a level, as the basin builder draws them, and the
// terrain's height under a painted area's vertex, checked on analytic
// surfaces: a paraboloid bowl whose level sets are circles of known radius,
// two bowls side by side, a ring-shaped trough, and a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/VF_Params.hpp"
#include "host/library/ParamRecords.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/PlanMarks.hpp"
#include "standins/StoredWhole.hpp"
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



// ---- plan marks: dashes, water lines and a retaining wall's ticks ----

struct Lines : HostStandIn::Sink2D {
    std::vector<std::pair<API_Coord, API_Coord>> lines;
    void Line(API_Coord a, API_Coord b, std::int32_t) override { lines.push_back({a, b}); }
    void Arc(API_Coord, double, double, double, std::int32_t) override {}
    void Polygon(const HostStandIn::Contours&, const HostStandIn::FillAttributes&) override {}
    void Hotspot(API_Coord) override {}
    void Text(API_Coord, const GS::UniString&, double, double, std::int32_t) override {}
    double Length(std::size_t i) const
    {
        return std::hypot(lines[i].second.x - lines[i].first.x, lines[i].second.y - lines[i].first.y);
    }
};

TEST(PlanMarks, DashesKeepTheirLengthRoundCornersAndStayFewOnLongLines)
{
    struct Case {
        std::vector<API_Coord> line;
        bool closed;
        double dash, gap, drawn;  // drawn: the length the dashes cover
    } cases[] = {
        {{{0, 0}, {10, 0}}, false, 2, 1, 2 + 2 + 2 + 1},          // 2 on, 1 off: 0-2, 3-5, 6-8, 9-10
        {{{0, 0}, {4, 0}, {4, 4}}, false, 3, 1, 3 + 3},            // a dash turns the corner: 0-3, 4-7
        {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, 3, 1, 3 + 3 + 3 + 3},  // closed: 16 m round
    };
    for (const Case& c : cases) {
        Lines sink;
        PlanMarks::Dashed(sink, c.line, c.dash, c.gap, 1, c.closed);
        double drawn = 0;
        for (std::size_t i = 0; i < sink.lines.size(); ++i) {
            EXPECT_LE(sink.Length(i), c.dash + 1e-9);
            drawn += sink.Length(i);
        }
        EXPECT_NEAR(drawn, c.drawn, 1e-9);
    }
    Lines sink;
    PlanMarks::Dashed(sink, {{0, 0}, {1e7, 0}}, 1, 1, 1);
    EXPECT_LE(sink.lines.size(), 4001u);
    for (const auto& [dash, gap] : {std::pair{0.0, 1.0}, std::pair{1.0, -1.0}, std::pair{double(NAN), 1.0}}) {
        Lines none;
        PlanMarks::Dashed(none, {{0, 0}, {10, 0}}, dash, gap, 1);
        EXPECT_TRUE(none.lines.empty());
    }
}

TEST(PlanMarks, WaterLinesLieInTheAreaAndOutOfItsHoles)
{
    // A 20 m square with a 6 m square hole in its middle.
    const HostStandIn::Contours area{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{7, 7}, {13, 7}, {13, 13}, {7, 13}}};
    Lines sink;
    PlanMarks::WaterLines(sink, area, 1.0, 0.8, 1);
    ASSERT_GT(sink.lines.size(), 50u);
    for (const auto& [a, b] : sink.lines) {
        EXPECT_EQ(a.y, b.y);  // level
        EXPECT_NEAR(b.x - a.x, 0.8, 1e-9);
        for (const API_Coord& p : {a, b}) {
            EXPECT_TRUE(p.x > 0 && p.x < 20 && p.y > 0 && p.y < 20) << p.x << " " << p.y;
            EXPECT_FALSE(p.x > 7 && p.x < 13 && p.y > 7 && p.y < 13) << p.x << " " << p.y;
        }
    }
}

TEST(PlanMarks, CrossTicksStandOnTheSideAsked)
{
    const std::vector<API_Coord> face{{0, 0}, {10, 0}};
    for (const double side : {1.0, -1.0}) {
        Lines sink;
        PlanMarks::CrossTicks(sink, face, {5, 0.3 * side}, 2.0, 1.5, 1);
        ASSERT_EQ(sink.lines.size(), 5u);  // at 1, 3, 5, 7 and 9 m
        for (const auto& [a, b] : sink.lines) {
            EXPECT_NEAR(a.y, 0, 1e-12);
            EXPECT_NEAR(b.y, 1.5 * side, 1e-9);
            EXPECT_NEAR(b.x, a.x, 1e-9);
        }
    }
}

// A stored pen or fill comes from a project file: a value that is not finite
// or that 32 bits cannot hold gives the stand-in's fallback, never a
// conversion out of range.
TEST(AreaStandIns, StoredWholeNumbersThatDoNotFitGiveTheFallback)
{
    const struct {
        double stored;
        std::int32_t read;
    } rows[] = {
        {7.9, 7},
        {-3.5, -3},
        {2147483647.0, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {2147483648.0, 5},
        {-2147483649.0, 5},
        {1e300, 5},
        {std::numeric_limits<double>::quiet_NaN(), 5},
        {-std::numeric_limits<double>::infinity(), 5},
    };
    for (const auto& r : rows)
        EXPECT_EQ(StoredWhole::Or(r.stored, 5), r.read) << r.stored;
}

// A plateau's retaining-wall nodes are drawn from its stored lists: a node
// count that is not a number draws none of that wall's nodes rather than
// reading past the list.
TEST(AreaStandIns, AStoredNodeCountThatIsNotANumberDrawsNoNodes)
{
    RegisterAreaStandIns();
    std::vector<HostLibrary::ParamDef> defs;
    std::string error;
    ASSERT_TRUE(HostLibrary::ParseParamSection("operatore text 0 - \"result\" \"\"\n"
                                               "show_2d real 0 - 0 \"\"\n"
                                               "cancella_obs real 0 - 1 \"\"\n"
                                               "nodi_ostacoli real 0 1x2 2 2 \"\"\n"
                                               "ostacolo real 0 2x6 0 0 0 5 5 0 1 0 0 6 5 0 \"\"\n",
                                               defs, error))
        << error;
    API_AddParType** params = nullptr;
    ASSERT_EQ(HostLibrary::ParamsToHandle(defs, &params), NoError);
    VF_Params view(params);
    ASSERT_NE(view.SetRealArrayParam("nodi_ostacoli", 0, 0, std::numeric_limits<double>::quiet_NaN()), -1);
    params = view.GetHandle();
    view.SetHandle(nullptr);
    struct Spots : Lines {
        int spots = 0;
        void Hotspot(API_Coord) override { ++spots; }
    } sink;
    const HostStandIn::Entry* plateau = HostStandIn::Find(GS::UniString("ZR_PLATEAU"));
    ASSERT_NE(plateau, nullptr);
    plateau->draw2D(HostStandIn::Context(params, 1, 1, 1, 1), sink);
    EXPECT_EQ(sink.spots, 2) << "the second wall's two nodes only";
    HostParams::Dispose(&params);
}

}  // namespace
