// Polygon regularisation: contours that cross, touch or retrace themselves
// come back as regular outlines with holes by the even-odd rule; a regular
// contour comes back as itself. Star-shaped contours against GEOS.
#include "host/geometry/Polygon2DData.hpp"
#include "tests/support/Oracles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

using namespace Geometry;
using Pts = std::vector<API_Coord>;

// A polygon record of closed contours (each given without its closing vertex).
Polygon2DData Make(const std::vector<Pts>& contours)
{
    Polygon2DData p;
    InitPolygon2DData(&p, 0, 0, 0);
    Int32 n = 0;
    for (const auto& c : contours)
        n += Int32(c.size()) + 1;
    p.vertices = reinterpret_cast<API_Coord**>(BMAllocateHandle(GSSize((n + 1) * sizeof(API_Coord)), ALLCLEAR, 0));
    p.contourEnds = reinterpret_cast<Int32**>(BMAllocateHandle(GSSize((contours.size() + 1) * sizeof(Int32)), ALLCLEAR, 0));
    Int32 k = 0;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (const auto& v : contours[c])
            (*p.vertices)[++k] = v;
        (*p.vertices)[++k] = contours[c].front();
        (*p.contourEnds)[c + 1] = k;
    }
    p.nVertices = n;
    p.nContours = Int32(contours.size());
    return p;
}

double Area(const Polygon2DData& p)
{
    double a = 0;
    const Int32* ends = *p.contourEnds;
    for (Int32 c = 1; c <= p.nContours; ++c)
        for (Int32 i = ends[c - 1] + 1; i < ends[c]; ++i) {
            const API_Coord& u = (*p.vertices)[i];
            const API_Coord& v = (*p.vertices)[i + 1];
            a += u.x * v.y - v.x * u.y;
            if (const PolyArcRec* arc = p.arcs != nullptr ? FindArc(*p.arcs, p.nArcs, i) : nullptr) {
                API_Coord centre;
                double r;
                ArcCentre(u, v, arc->arcAngle, centre, r);
                a += r * r * (arc->arcAngle - std::sin(arc->arcAngle));
            }
        }
    return a / 2;
}

struct Result {
    GSErrCode err;
    std::vector<Int32> contours;  // per polygon
    double area = 0;              // summed, each outline positive and its holes negative
    bool same = false;            // one polygon, equal to the input
};

Result Regular(const std::vector<Pts>& contours)
{
    Polygon2DData in = Make(contours);
    GS::Array<Polygon2DData> out;
    Result r{RegularizePolygon2DData(in, nullptr, 0, 0, &out), {}, 0, false};
    for (auto& p : out) {
        r.contours.push_back(p.nContours);
        EXPECT_TRUE(CheckPolygon2DDataIntegrity(p));
        r.area += Area(p);
    }
    r.same = out.GetSize() == 1 && SameContours(in, out[0]);
    for (auto& p : out)
        FreePolygon2DData(&p);
    FreePolygon2DData(&in);
    return r;
}

TEST(Regularize, CrossingTouchingAndRetracedContours)
{
    struct Case {
        const char* what;
        std::vector<Pts> in;
        GSErrCode err;
        std::vector<Int32> contours;
        double area;
        bool same;
    };
    const std::vector<Case> cases = {
        {"regular, clockwise", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, NoError, {1}, 100, true},
        {"figure-eight", {{{20, 0}, {30, 10}, {30, 0}, {20, 10}}}, NoError, {1, 1}, 50, false},
        {"retraced spike", {{{0, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 10}, {0, 10}}}, NoError, {1}, 100, false},
        {"touching itself", {{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}}, NoError, {1, 1}, 50, false},
        {"outline with a hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 4}, {4, 4}, {4, 2}}},
         NoError, {2}, 96, true},
        {"no area", {{{0, 0}, {5, 0}, {10, 0}}}, APIERR_IRREGULARPOLY, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Regular(c.in);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.contours, c.contours);
        EXPECT_NEAR(r.area, c.area, 1e-9);
        EXPECT_EQ(r.same, c.same);
    }
}

#ifdef LANTOVA_HAVE_GEOS
// The even-odd area of contours by GEOS: the symmetric difference of the
// triangles fanned from each contour's first vertex.
// `contours`, when given, receives the contour count of each polygon, sorted.
double GeosArea(const std::vector<Pts>& rings, std::vector<Int32>* contours = nullptr)
{
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> parts;
    for (const Pts& ring : rings)
        for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 4, 2);
            const API_Coord t[4] = {ring[0], ring[i], ring[i + 1], ring[0]};
            for (unsigned j = 0; j < 4; ++j) {
                GEOSCoordSeq_setX_r(h, seq, j, t[j].x);
                GEOSCoordSeq_setY_r(h, seq, j, t[j].y);
            }
            parts.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
        }
    // Pairwise, so that thousands of triangles stay quick.
    while (parts.size() > 1) {
        std::vector<GEOSGeometry*> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            next.push_back(GEOSSymDifference_r(h, parts[i], parts[i + 1]));
            GEOSGeom_destroy_r(h, parts[i]);
            GEOSGeom_destroy_r(h, parts[i + 1]);
        }
        if (parts.size() % 2 == 1)
            next.push_back(parts.back());
        parts.swap(next);
    }
    GEOSGeometry* acc = parts.front();
    if (contours != nullptr) {
        // On a fine grid the pieces the fan leaves a hair apart become one.
        acc = GEOSGeom_setPrecision_r(h, parts.front(), 1e-6, 0);
        GEOSGeom_destroy_r(h, parts.front());
    }
    double a = 0;
    GEOSArea_r(h, acc, &a);
    if (contours != nullptr) {
        contours->clear();
        // Slivers the fan leaves where its triangles' edges nearly meet do not count.
        for (int i = 0; i < GEOSGetNumGeometries_r(h, acc); ++i) {
            const GEOSGeometry* g = GEOSGetGeometryN_r(h, acc, i);
            double part = 0;
            GEOSArea_r(h, g, &part);
            if (part > 1e-6)
                contours->push_back(1 + GEOSGetNumInteriorRings_r(h, g));
        }
        std::sort(contours->begin(), contours->end());
    }
    GEOSGeom_destroy_r(h, acc);
    GEOS_finish_r(h);
    return a;
}
double GeosArea(const Pts& ring) { return GeosArea(std::vector<Pts>{ring}); }
#endif

TEST(Regularize, StarsMatchGeos)
{
#ifndef LANTOVA_HAVE_GEOS
    ORACLE_MISSING("GEOS's C library", "libgeos-dev");
#else
    // Stars {n/k}: every chord crosses others; the even-odd rule leaves the
    // points and, for k odd, the centre.
    for (auto [n, k] : {std::pair{5, 2}, {7, 2}, {7, 3}, {9, 4}, {8, 3}}) {
        SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(k));
        Pts ring;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * double(i * k % n) / n + 0.1;
            ring.push_back({1000 + 7 * std::cos(t), 2000 + 7 * std::sin(t)});
        }
        const Result r = Regular({ring});
        ASSERT_EQ(r.err, NoError);
        EXPECT_NEAR(r.area, GeosArea(ring), 1e-6);
        EXPECT_FALSE(r.same);
    }
#endif
}

// Contours with arcs: an arc given as {contour, edge from its vertex k (from 0), sweep}.
struct ArcIn {
    std::size_t contour, edge;
    double sweep;
};

Polygon2DData MakeWithArcs(const std::vector<Pts>& contours, const std::vector<ArcIn>& arcs)
{
    Polygon2DData p = Make(contours);
    p.arcs = reinterpret_cast<PolyArcRec**>(BMAllocateHandle(GSSize((arcs.size() + 1) * sizeof(PolyArcRec)), ALLCLEAR, 0));
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const Int32 beg = (*p.contourEnds)[arcs[i].contour] + 1 + Int32(arcs[i].edge);
        (*p.arcs)[i + 1] = {beg, beg + 1, arcs[i].sweep};
    }
    p.nArcs = Int32(arcs.size());
    return p;
}

// The contours with every arc replaced by fine chords, for GEOS.
std::vector<Pts> Chorded(const std::vector<Pts>& contours, const std::vector<ArcIn>& arcs)
{
    std::vector<Pts> out;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        Pts ring;
        const Pts& in = contours[c];
        for (std::size_t k = 0; k < in.size(); ++k) {
            ring.push_back(in[k]);
            for (const ArcIn& a : arcs) {
                if (a.contour != c || a.edge != k)
                    continue;
                API_Coord centre;
                double r;
                ArcCentre(in[k], in[(k + 1) % in.size()], a.sweep, centre, r);
                const double a0 = std::atan2(in[k].y - centre.y, in[k].x - centre.x);
                for (int j = 1; j < 400; ++j)
                    ring.push_back({centre.x + r * std::cos(a0 + a.sweep * j / 400),
                                    centre.y + r * std::sin(a0 + a.sweep * j / 400)});
            }
        }
        out.push_back(ring);
    }
    return out;
}

// Arcs are cut where they cross and kept where they are not: the area by the
// even-odd rule matches GEOS on a finely chorded copy, and the results are arcs
// again rather than chords.
TEST(Regularize, ContoursWithArcsMatchGeos)
{
#ifndef LANTOVA_HAVE_GEOS
    ORACLE_MISSING("GEOS's C library", "libgeos-dev");
#else
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        std::vector<Pts> in;
        std::vector<ArcIn> arcs;
        Int32 minArcs;                // arcs in all results together, at least
        Int32 maxVertices;            // vertices in all results together, at most
    };
    const std::vector<Case> cases = {
        {"square with a bulge, regular", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, {{0, 1, 1.0}}, 1, 5},
        {"circle of two half arcs", {{{0, 0}, {10, 0}}}, {{0, 0, pi}, {0, 1, pi}}, 2, 3},
        {"clockwise with a hollow", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, {{0, 3, 1.2}}, 1, 5},
        // The right side bulges in past the left one: the two corners left
        // inside and the cap outside each keep a piece of the arc.
        {"arc through the opposite side", {{{0, 0}, {4, 0}, {4, 10}, {0, 10}}}, {{0, 1, -2.8}}, 3, 40},
        {"arcs crossing each other", {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}, {{0, 0, -2.5}, {0, 2, -2.5}}, 2, 60},
        {"circular hole cut by the outline", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{8, 5}, {14, 5}}},
         {{1, 0, pi}, {1, 1, pi}}, 2, 40},
        {"circular hole inside", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 5}, {7, 5}}}, {{1, 0, pi}, {1, 1, pi}},
         2, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Polygon2DData in = MakeWithArcs(c.in, c.arcs);
        ASSERT_TRUE(CheckPolygon2DDataIntegrity(in));
        GS::Array<Polygon2DData> out;
        ASSERT_EQ(RegularizePolygon2DData(in, nullptr, 0, 0, &out), NoError);
        std::vector<Int32> contours;
        double area = 0;
        Int32 arcs = 0, vertices = 0;
        for (auto& p : out) {
            EXPECT_TRUE(CheckPolygon2DDataIntegrity(p));
            EXPECT_GT(Area(p), 0);  // outlines counter-clockwise, holes inside them
            contours.push_back(p.nContours);
            area += Area(p);
            arcs += p.nArcs;
            vertices += p.nVertices;
        }
        std::vector<Int32> expected;
        EXPECT_NEAR(area, GeosArea(Chorded(c.in, c.arcs), &expected), 0.01);
        std::sort(contours.begin(), contours.end());
        EXPECT_EQ(contours, expected);
        EXPECT_GE(arcs, c.minArcs);
        EXPECT_LE(vertices, c.maxVertices);  // the arcs came back as arcs, not as chords
        for (auto& p : out)
            FreePolygon2DData(&p);
        FreePolygon2DData(&in);
    }
#endif
}

}  // namespace
