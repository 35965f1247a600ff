// Polygon regularisation: contours that cross, touch or retrace themselves
// come back as regular outlines with holes by the even-odd rule; a regular
// contour comes back as itself. Star-shaped contours against GEOS.
#include "host/geometry/Polygon2DData.hpp"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(Regularize, ArcsAreRefused)
{
    Polygon2DData p = Make({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    p.arcs = reinterpret_cast<PolyArcRec**>(BMAllocateHandle(GSSize(2 * sizeof(PolyArcRec)), ALLCLEAR, 0));
    (*p.arcs)[1] = {1, 2, 0.5};
    p.nArcs = 1;
    GS::Array<Polygon2DData> out;
    EXPECT_EQ(RegularizePolygon2DData(p, nullptr, 0, 0, &out), APIERR_NOTSUPPORTED);
    EXPECT_TRUE(out.IsEmpty());
    FreePolygon2DData(&p);
}

#ifdef LANTOVA_HAVE_GEOS
// The even-odd area of a contour by GEOS: the symmetric difference of the
// triangles fanned from its first vertex.
double GeosArea(const Pts& ring)
{
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* acc = nullptr;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 4, 2);
        const API_Coord t[4] = {ring[0], ring[i], ring[i + 1], ring[0]};
        for (unsigned j = 0; j < 4; ++j) {
            GEOSCoordSeq_setX_r(h, seq, j, t[j].x);
            GEOSCoordSeq_setY_r(h, seq, j, t[j].y);
        }
        GEOSGeometry* tri = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
        if (acc == nullptr) {
            acc = tri;
            continue;
        }
        GEOSGeometry* x = GEOSSymDifference_r(h, acc, tri);
        GEOSGeom_destroy_r(h, acc);
        GEOSGeom_destroy_r(h, tri);
        acc = x;
    }
    double a = 0;
    GEOSArea_r(h, acc, &a);
    GEOSGeom_destroy_r(h, acc);
    GEOS_finish_r(h);
    return a;
}
#endif

TEST(Regularize, StarsMatchGeos)
{
#ifndef LANTOVA_HAVE_GEOS
    GTEST_SKIP() << "GEOS is not installed (apt install libgeos-dev)";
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

}  // namespace
