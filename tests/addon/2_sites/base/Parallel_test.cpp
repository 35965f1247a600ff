// Offset edges against GEOS: the same chain, its arcs cut into fine chords,
// offset by GEOS with mitred joins gives the same curve (within 1e-6) as our
// offset with its arcs sampled on their circles. Then the cases GEOS does not
// decide: arcs that vanish or miss their neighbour, the right side's order,
// and the clean-up of loops.
#include "addon/2_sites/base/BaseCls.hpp"

#include "framework/geometry/VF_Arc.hpp"
#include "host/script/SimHost.hpp"

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

PrimPoly Line(API_Coord a, API_Coord b)
{
    PrimPoly e{};
    e.start = a;
    e.end = b;
    e.kind = 1;
    return e;
}

// An arc around a centre from angle a0 to a1 (radians, the direction of travel).
PrimPoly Arc(API_Coord c, double r, double a0, double a1)
{
    PrimPoly e{};
    e.kind = 0;
    e.centre = c;
    e.radius = r;
    auto at = [&](double a) { return API_Coord{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
    e.start = at(a0);
    e.end = at(a1);
    e.middle = at((a0 + a1) / 2.0);
    return e;
}

// Points along an edge chain, arcs sampled on their circles every `step` radians.
std::vector<API_Coord> Points(const VF_List<PrimPoly>& edges, double step)
{
    std::vector<API_Coord> pts;
    for (long i = 0; i < edges.GetCount(); ++i) {
        const PrimPoly& e = edges[i];
        if (i == 0)
            pts.push_back(e.start);
        if (e.kind == 0 && e.radius > 0.0) {
            VF_Arc a;
            a.Set(e.start, e.end, e.middle, nullptr);
            if (!a.IsNull()) {
                const long n = std::max<long>(1, static_cast<long>(std::ceil(std::fabs(a.Sweep()) / step)));
                for (long k = 1; k < n; ++k)
                    pts.push_back(a.Coord(a.begAng + a.Sweep() * static_cast<double>(k) / static_cast<double>(n)));
            }
        }
        pts.push_back(e.end);
    }
    return pts;
}

VF_List<PrimPoly> Chain(std::initializer_list<PrimPoly> edges)
{
    VF_List<PrimPoly> l;
    for (const PrimPoly& e : edges)
        l.AddData(e, -1);
    return l;
}

VF_List<PrimPoly> Offset(const VF_List<PrimPoly>& chain, bool right, double d, bool regularize = false)
{
    BaseCls b;
    b.primPolys = chain;
    VF_List<PrimPoly> out;
    b.Parallel(right, d, out, regularize);
    return out;
}

#ifdef LANTOVA_HAVE_GEOS
// The input chain as GEOS sees it, arcs cut into chords of 2e-4 radians
// (closer than 1e-7 to the arcs for the radii here), and two measures of an
// offset against it.
class GeosOracle {
public:
    GeosOracle(const VF_List<PrimPoly>& input) : h_(GEOS_init_r()), input_(LineString(Points(input, 2e-4)))
    {
        prepared_ = GEOSPrepare_r(h_, input_);
    }
    ~GeosOracle()
    {
        GEOSPreparedGeom_destroy_r(h_, prepared_);
        GEOSGeom_destroy_r(h_, input_);
        GEOS_finish_r(h_);
    }
    GeosOracle(const GeosOracle&) = delete;
    GeosOracle& operator=(const GeosOracle&) = delete;

    // The nearest and farthest distance of our offset's points to the chain.
    std::pair<double, double> DistanceRange(const VF_List<PrimPoly>& ours)
    {
        double lo = 1e300, hi = 0.0;
        for (const API_Coord& p : Points(ours, 1e-3)) {
            GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h_, p.x, p.y);
            double d = 0.0;
            GEOSPreparedDistance_r(h_, prepared_, pt, &d);
            GEOSGeom_destroy_r(h_, pt);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        return {lo, hi};
    }
    // The largest distance, both ways, between our offset and GEOS's
    // single-sided offset curve of the chain (mitred joins).
    double FromGeosCurve(const VF_List<PrimPoly>& ours, bool right, double d)
    {
        GEOSGeometry* theirs = GEOSOffsetCurve_r(h_, input_, right ? -d : d, 8, GEOSBUF_JOIN_MITRE, 1e6);
        GEOSGeometry* mine = LineString(Points(ours, 1e-3));
        const double worst = std::max(Farthest(mine, theirs), Farthest(theirs, mine));
        GEOSGeom_destroy_r(h_, theirs);
        GEOSGeom_destroy_r(h_, mine);
        return worst;
    }

private:
    GEOSGeometry* LineString(const std::vector<API_Coord>& pts)
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(pts.size()), 2);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            GEOSCoordSeq_setX_r(h_, seq, static_cast<unsigned>(i), pts[i].x);
            GEOSCoordSeq_setY_r(h_, seq, static_cast<unsigned>(i), pts[i].y);
        }
        return GEOSGeom_createLineString_r(h_, seq);
    }
    // The largest distance from a vertex of `from` to the curve `to`.
    double Farthest(GEOSGeometry* from, GEOSGeometry* to)
    {
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h_, to);
        GEOSGeometry* vertices = GEOSGeom_extractUniquePoints_r(h_, from);
        double worst = 0.0;
        const int n = GEOSGetNumGeometries_r(h_, vertices);
        for (int i = 0; i < n; ++i) {
            double dist = 0.0;
            GEOSPreparedDistance_r(h_, prepared, GEOSGetGeometryN_r(h_, vertices, i), &dist);
            worst = std::max(worst, dist);
        }
        GEOSGeom_destroy_r(h_, vertices);
        GEOSPreparedGeom_destroy_r(h_, prepared);
        return worst;
    }
    GEOSContextHandle_t h_;
    GEOSGeometry* input_;
    const GEOSPreparedGeometry* prepared_ = nullptr;
};
#endif

struct OracleCase {
    const char* name;
    VF_List<PrimPoly> chain;
    bool right;
    double distance;
    bool mitres = false;  // outer corners of two straights: their mitre reaches beyond the distance
};

}  // namespace

class ParallelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::string& p : host.TearDownProblems())
            ADD_FAILURE() << p;
    }
    SimHost host;
};

// Lines and arcs, both sides, the joins of line and line, arc and line, arc
// and arc (tangent, and crossing on the inner side of a corner), and arcs
// that vanish inside a bend. Every point of the offset lies at the distance
// from the chain (within 1e-6; beyond it only in the mitres of outer
// corners), and the offset is GEOS's single-sided offset curve of the same
// chain within the tolerance GEOS simplifies its input with (1 % of the
// distance): the right side, nothing missing, nothing extra.
TEST_F(ParallelTest, OffsetsFollowGeosSingleSidedBuffers)
{
#ifndef LANTOVA_HAVE_GEOS
    GTEST_SKIP() << "GEOS is the oracle of this test: install libgeos-dev";
#else
    // A road axis: a straight, a left curve of radius 20 tangent to it, a straight.
    const VF_List<PrimPoly> road = Chain({Line({0, 0}, {30, 0}), Arc({30, 20}, 20, -kPi / 2, 0),
                                          Line({50, 20}, {50, 45})});
    // An S: two tangent arcs turning opposite ways.
    const VF_List<PrimPoly> s = Chain({Arc({0, 10}, 10, -kPi / 2, 0), Arc({20, 10}, 10, kPi, kPi / 2)});
    // A fillet of radius 1 between two lines at a right angle.
    const VF_List<PrimPoly> fillet =
        Chain({Line({0, 0}, {9, 0}), Arc({9, 1}, 1, -kPi / 2, 0), Line({10, 1}, {10, 10})});
    // Two arcs meeting at a corner that turns left, bulging to the left.
    const VF_List<PrimPoly> corner = Chain({Arc({5, -10}, std::hypot(5.0, 10.0), kPi - std::atan2(10.0, 5.0),
                                                std::atan2(10.0, 5.0)),
                                            Arc({12, 12}, std::hypot(2.0, 12.0), std::atan2(-12.0, -2.0),
                                                std::atan2(-12.0, 8.0))});
    // A straight, then a corner of 45 degrees to the left into an arc bending right.
    const double k = 8.0 / std::sqrt(2.0);
    const VF_List<PrimPoly> lineArc =
        Chain({Line({0, 0}, {10, 0}), Arc({10 + k, -k}, 8, 3 * kPi / 4, kPi / 4)});
    // Two left corners of straights, with a collinear split before them.
    const VF_List<PrimPoly> hook = Chain({Line({0, 0}, {4, 0}), Line({4, 0}, {10, 0}), Line({10, 0}, {10, 8}),
                                          Line({10, 8}, {4, 14})});

    const std::vector<OracleCase> cases = {
        {"road left 3.5", road, false, 3.5},
        {"road right 3.5", road, true, 3.5},
        {"road right 12", road, true, 12.0},
        {"S left 2", s, false, 2.0},
        {"S right 2", s, true, 2.0},
        {"fillet left 0.4", fillet, false, 0.4},
        {"fillet left 2.5 (arc vanishes)", fillet, false, 2.5},
        {"fillet right 1.5", fillet, true, 1.5},
        {"arc corner, inner side", corner, false, 0.75},
        {"line into arc, inner side", lineArc, false, 1.5},
        {"straight corners, inner side", hook, false, 1.0},
        {"straight corners, outer side", hook, true, 2.0, true},
    };
    for (const OracleCase& c : cases) {
        const VF_List<PrimPoly> ours = Offset(c.chain, c.right, c.distance);
        ASSERT_GT(ours.GetCount(), 0) << c.name;
        GeosOracle geos(c.chain);
        const auto [lo, hi] = geos.DistanceRange(ours);
        EXPECT_NEAR(lo, c.distance, 1e-6) << c.name;
        if (!c.mitres)
            EXPECT_NEAR(hi, c.distance, 1e-6) << c.name;
        EXPECT_LT(geos.FromGeosCurve(ours, c.right, c.distance), 0.01 * c.distance) << c.name;
        // Joined: every edge starts where the one before ends.
        for (long i = 1; i < ours.GetCount(); ++i) {
            EXPECT_NEAR(ours[i].start.x, ours[i - 1].end.x, 1e-9) << c.name << " edge " << i;
            EXPECT_NEAR(ours[i].start.y, ours[i - 1].end.y, 1e-9) << c.name << " edge " << i;
        }
    }
#endif
}

// The right edge runs backwards, each edge from its end to its start, so that
// the left edge followed by the right edge goes round the band.
TEST_F(ParallelTest, TheRightEdgeComesBackReversed)
{
    const VF_List<PrimPoly> chain = Chain({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})});
    const VF_List<PrimPoly> right = Offset(chain, true, 1.0);
    ASSERT_EQ(right.GetCount(), 2);
    EXPECT_NEAR(right[0].start.x, 11.0, 1e-12);
    EXPECT_NEAR(right[0].start.y, 10.0, 1e-12);
    EXPECT_NEAR(right[0].end.x, 11.0, 1e-12);
    EXPECT_NEAR(right[0].end.y, -1.0, 1e-12);
    EXPECT_NEAR(right[1].start.x, 11.0, 1e-12);
    EXPECT_NEAR(right[1].end.x, 0.0, 1e-12);
    EXPECT_NEAR(right[1].end.y, -1.0, 1e-12);
    // The input is read, not changed.
    const VF_List<PrimPoly> left = Offset(chain, false, 1.0);
    EXPECT_NEAR(left[0].start.y, 1.0, 1e-12);
    EXPECT_NEAR(left[1].start.x, 9.0, 1e-12);
    EXPECT_NEAR(left[1].start.y, 1.0, 1e-12);
}

// An arc shrinking through its centre goes; one shrinking onto its centre
// stays with radius 0. Neighbours the offset cannot reach go too.
TEST_F(ParallelTest, ArcsThatVanishOrMissTheirNeighbourAreDropped)
{
    // A left-turning arc of radius 2: its centre lies to the left.
    const PrimPoly arc = Arc({0, 2}, 2, -kPi / 2, 0);
    EXPECT_EQ(Offset(Chain({arc}), false, 3.0).GetCount(), 0);
    const VF_List<PrimPoly> zero = Offset(Chain({arc}), false, 2.0);
    ASSERT_EQ(zero.GetCount(), 1);
    EXPECT_EQ(zero[0].radius, 0.0);
    EXPECT_NEAR(zero[0].start.x, 0.0, 1e-12);
    EXPECT_NEAR(zero[0].start.y, 2.0, 1e-12);
    EXPECT_NEAR(Offset(Chain({arc}), true, 1.0)[0].radius, 3.0, 1e-12);

    // Two arcs whose offset circles pass 0.5 apart: the second goes.
    const VF_List<PrimPoly> apart = Chain({Arc({0, 0}, 5, kPi, kPi / 2), Arc({10.5, 0}, 5, kPi / 2, 0)});
    EXPECT_EQ(Offset(apart, true, 0.0).GetCount(), 1);
    // A straight and an arc whose moved line misses the moved circle: the arc goes.
    const VF_List<PrimPoly> miss = Chain({Line({0, 0}, {10, 0}), Arc({10, 3}, 1, -kPi / 2, 0)});
    const VF_List<PrimPoly> left = Offset(miss, false, 0.5);
    ASSERT_EQ(left.GetCount(), 1);
    EXPECT_EQ(left[0].kind, 1);
}

// Nothing to offset gives nothing, whatever the side and the clean-up.
TEST_F(ParallelTest, AnEmptyOutlineGivesAnEmptyOffset)
{
    VF_List<PrimPoly> none;
    for (bool right : {false, true})
        for (bool regularize : {false, true})
            EXPECT_EQ(Offset(none, right, 1.0, regularize).GetCount(), 0);
}

// The clean-up of a self-touching offset keeps the part of the band that
// carries the whole axis, less the axis and the closing edges: on the inner
// side of a narrow hook the offset's empty joint edge goes and the rest runs
// as one chain. Where no part carries the whole axis (the inside of a U too
// narrow for the distance), the joined offset stays as it was.
TEST_F(ParallelTest, RegularizingKeepsThePartThatCarriesTheAxis)
{
    const VF_List<PrimPoly> hook = Chain({Line({0, 0}, {20, 0}), Line({20, 0}, {21, 1}), Line({21, 1}, {20, 2}),
                                          Line({20, 2}, {0, 2.5})});
    const VF_List<PrimPoly> joined = Offset(hook, false, 1.0);
    const VF_List<PrimPoly> clean = Offset(hook, false, 1.0, true);
    ASSERT_EQ(joined.GetCount(), 4);
    EXPECT_NEAR(joined[1].start.x, joined[1].end.x, 1e-9) << "the joint edge of the join is empty";
    ASSERT_EQ(clean.GetCount(), 3);
    EXPECT_NEAR(clean[0].start.y, 1.0, 1e-9);
    for (long i = 1; i < clean.GetCount(); ++i) {
        EXPECT_NEAR(clean[i].start.x, clean[i - 1].end.x, 1e-9) << "one chain";
        EXPECT_NEAR(clean[i].start.y, clean[i - 1].end.y, 1e-9) << "one chain";
    }
    EXPECT_NEAR(clean[2].end.x, joined[3].end.x, 1e-9);
    EXPECT_NEAR(clean[2].end.y, joined[3].end.y, 1e-9);

    const VF_List<PrimPoly> u = Chain({Line({0, 10}, {0, 0}), Line({0, 0}, {1, 0}), Line({1, 0}, {1, 10})});
    const VF_List<PrimPoly> plain = Offset(u, false, 2.0);
    const VF_List<PrimPoly> kept = Offset(u, false, 2.0, true);
    ASSERT_EQ(kept.GetCount(), plain.GetCount());
    for (long i = 0; i < kept.GetCount(); ++i) {
        EXPECT_EQ(kept[i].start.x, plain[i].start.x);
        EXPECT_EQ(kept[i].end.y, plain[i].end.y);
    }
}
