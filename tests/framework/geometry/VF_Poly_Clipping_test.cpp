/*
 * Checks VF_HPoly::Clipping for difference, intersection, exclusive-or and union. The inputs are
 * small exact cases, generated polygons, large outlines and cases read from a text file. Results
 * are judged by area, by whether sample points lie inside, and by holes lying within their
 * outlines; where LANTOVA_HAVE_GEOS is defined, areas are also compared with those GEOS computes.
 * The random generators have fixed seeds, so a failure can be repeated. The operations are
 * addressed by their index in kOps, which kOpNames and the area array share.
 */
#include "framework/geometry/VF_HPoly.hpp"
#include "tests/framework/geometry/ClippingOutlines.hpp"
#include "tests/support/Oracles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {


// Takes the corners without repeating the first one at the end.
VF_Poly Ring(const std::vector<API_Coord>& pts)
{
    VF_List<API_Coord> list;
    for (const API_Coord& p : pts)
        list.AddData(p, -1);
    VF_Poly poly;
    poly.Set(list, true);
    return poly;
}

VF_HPoly Polygon(const std::vector<std::vector<API_Coord>>& rings)
{
    VF_HPoly h;
    // A default VF_HPoly already holds one empty contour. Without Reset that one would stay in
    // front as the outline, and the first ring would count as a hole.
    h.Reset();
    for (const auto& r : rings)
        h.AddData(Ring(r), -1);
    return h;
}

std::vector<API_Coord> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Adds the first contour and subtracts the others, ignoring the sign so that the direction of a
// contour does not matter: a 10 by 10 square with a 2 by 2 hole gives 96. A polygon without
// contours gives 0.
double NetArea(const VF_HPoly& p)
{
    double a = 0;
    for (long c = 0; c < p.GetCount(); ++c)
        a += (c == 0 ? 1 : -1) * std::fabs(p[c].Area());
    return a;
}

// A plain sum, so result polygons that overlap are counted twice and show up as too much area.
double TotalArea(const VF_List<VF_HPoly>& list)
{
    double a = 0;
    for (long i = 0; i < list.GetCount(); ++i)
        a += NetArea(list[i]);
    return a;
}

// Even-odd membership over every contour: 1 inside, -1 outside, 0 near a boundary.
int Member(const VF_HPoly& p, const API_Coord& q, double tol)
{
    // Flips once for each contour around the point: inside the outline gives 1, inside a hole as
    // well flips back to -1. No contour has to be known as outline or hole for this.
    bool inside = false;
    for (long c = 0; c < p.GetCount(); ++c) {
        // Fewer than three vertices enclose nothing, and the empty contour of a default polygon
        // falls under this too.
        if (p[c].vertices.GetCount() < 3)
            continue;
        long edge = 0;
        const long r = p[c].CoordInside(q, edge, tol);
        // One nearby boundary is enough to leave the point undecided; the callers then skip the
        // sample instead of counting it as wrong.
        if (r == 0)
            return 0;
        if (r == 1)
            inside = !inside;
    }
    return inside ? 1 : -1;
}

// Flips for each result polygon that holds the point, so a point covered by two of them counts as
// outside. Overlapping results thus fail the comparison as well as gaps do.
bool MemberOfResult(const VF_List<VF_HPoly>& list, const API_Coord& q)
{
    bool inside = false;
    for (long i = 0; i < list.GetCount(); ++i)
        if (Member(list[i], q, 1e-12) == 1)
            inside = !inside;
    return inside;
}

// The truth table of each operation for one point, given whether it lies in the subject (a) and in
// the clip polygon (b).
bool Expected(VF_Poly_Clipping op, bool a, bool b)
{
    switch (op) {
    case VF_Poly_Clipping_Difference: return a && !b;
    case VF_Poly_Clipping_Intersection: return a && b;
    case VF_Poly_Clipping_ExclusiveOr: return a != b;
    case VF_Poly_Clipping_Union: return a || b;
    }
    return false;
}

// Every hole of a result polygon lies inside that polygon's outline.
void ExpectHolesInsideTheirOutlines(const VF_List<VF_HPoly>& list, const std::string& what)
{
    for (long i = 0; i < list.GetCount(); ++i)
        for (long h = 1; h < list[i].GetCount(); ++h) {
            const VF_Poly& hole = list[i][h];
            bool decided = false;
            // The first vertex clearly inside or outside decides for the whole hole. Vertices on
            // the outline say nothing, since a hole may touch it; a hole with all its vertices
            // there is not judged.
            for (long v = 0; v < hole.vertices.GetCount() && !decided; ++v) {
                long edge = 0;
                const long r = list[i][0].CoordInside(hole.vertices[v], edge, 1e-9);
                if (r != 0) {
                    EXPECT_EQ(r, 1) << what << ": hole " << h << " of polygon " << i << " lies outside its outline";
                    decided = true;
                }
            }
        }
}

#ifdef LANTOVA_HAVE_GEOS

// Owns one GEOS context for its lifetime and passes it to the reentrant _r functions.
class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    GEOSContextHandle_t h() const { return h_; }

    GEOSGeometry* Ring(const VF_Poly& p) const
    {
        const unsigned n = static_cast<unsigned>(p.vertices.GetCount());
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, n + 1, 2);
        // GEOS wants a ring closed, so the loop writes n + 1 points and i % n brings back the
        // first one at the end; the contour must not be empty. The ring takes over the coordinate
        // sequence, which is why it is not destroyed here.
        for (unsigned i = 0; i <= n; ++i) {
            const API_Coord& v = p.vertices[i % n];
            GEOSCoordSeq_setX_r(h_, seq, i, v.x);
            GEOSCoordSeq_setY_r(h_, seq, i, v.y);
        }
        return GEOSGeom_createLinearRing_r(h_, seq);
    }

    GEOSGeometry* Polygon(const VF_HPoly& p) const
    {
        std::vector<GEOSGeometry*> holes;
        for (long c = 1; c < p.GetCount(); ++c)
            holes.push_back(Ring(p[c]));
        // The new polygon takes over the outline and the hole rings, so Area destroys only the
        // polygon. The array of pointers remains the vector's.
        return GEOSGeom_createPolygon_r(h_, Ring(p[0]), holes.data(), static_cast<unsigned>(holes.size()));
    }

    double Area(const VF_HPoly& a, const VF_HPoly& b, VF_Poly_Clipping op) const
    {
        GEOSGeometry* ga = Polygon(a);
        GEOSGeometry* gb = Polygon(b);
        EXPECT_TRUE(GEOSisValid_r(h_, ga) && GEOSisValid_r(h_, gb)) << "generated input must be valid";
        GEOSGeometry* g = nullptr;
        switch (op) {
        case VF_Poly_Clipping_Difference: g = GEOSDifference_r(h_, ga, gb); break;
        case VF_Poly_Clipping_Intersection: g = GEOSIntersection_r(h_, ga, gb); break;
        case VF_Poly_Clipping_ExclusiveOr: g = GEOSSymDifference_r(h_, ga, gb); break;
        case VF_Poly_Clipping_Union: g = GEOSUnion_r(h_, ga, gb); break;
        }
        // Stays -1 when GEOS returns no geometry. No real area is negative, so the comparison in
        // the caller fails instead of passing by chance.
        double area = -1;
        if (g != nullptr) {
            GEOSArea_r(h_, g, &area);
            GEOSGeom_destroy_r(h_, g);
        }
        GEOSGeom_destroy_r(h_, ga);
        GEOSGeom_destroy_r(h_, gb);
        return area;
    }

private:
    GEOSContextHandle_t h_;
};

#endif

// ---------------------------------------------------------------------------
// Exact small cases

TEST(VF_Poly_Clipping, SquareMinusInnerSquareGivesOutlineAndHole)
{
    const VF_HPoly big = Polygon({Rect(0, 0, 10, 10)});
    const VF_HPoly small = Polygon({Rect(2, 2, 4, 4)});
    VF_List<VF_HPoly> out;
    big.Clipping(VF_Poly_Clipping_Difference, small, out);
    ASSERT_EQ(out.GetCount(), 1);
    ASSERT_EQ(out[0].GetCount(), 2);
    const VF_Poly& outline = out[0][0];
    const VF_Poly& hole = out[0][1];
    ASSERT_EQ(outline.vertices.GetCount(), 4);
    ASSERT_EQ(hole.vertices.GetCount(), 4);
    EXPECT_TRUE(outline.IsEqual(Ring(Rect(0, 0, 10, 10)), 1e-12));
    EXPECT_TRUE(hole.IsEqual(Ring(Rect(2, 2, 4, 4)), 1e-12));
    // Clip polygon without contours: the subject again; intersection: nothing.
    VF_HPoly none;
    none.Reset();
    // Also shows that out is replaced by each call: one polygon again, not two.
    big.Clipping(VF_Poly_Clipping_Difference, none, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_DOUBLE_EQ(TotalArea(out), 100);
    big.Clipping(VF_Poly_Clipping_Intersection, none, out);
    EXPECT_EQ(out.GetCount(), 0);
    // A default polygon holds one empty contour: it counts as having contours.
    big.Clipping(VF_Poly_Clipping_Union, VF_HPoly(), out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_DOUBLE_EQ(TotalArea(out), 100);
}

// The clip square lies far away, so the union keeps both polygons apart and its area is 100 + 1.
// Following the half circle of radius 5 would add about 39.27, so 101 shows that the chord was
// used.
TEST(VF_Poly_Clipping, ArcEdgesClipAlongTheirChords)
{
    VF_HPoly a;
    a[0].AddEdge(0, 0, false, 1e-7);
    a[0].AddEdge(10, 0, false, 1e-7);
    a[0].AddArcEdge(10, 10, std::numbers::pi, false, 1e-7);
    a[0].AddEdge(0, 10, false, 1e-7);
    a[0].AddEdge(0, 0, true, 1e-7);
    VF_List<VF_HPoly> out;
    a.Clipping(VF_Poly_Clipping_Union, Polygon({Rect(20, 20, 21, 21)}), out);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_DOUBLE_EQ(TotalArea(out), 101);
}

// ---------------------------------------------------------------------------
// Generated cases against the even-odd oracle, the area identities and GEOS

struct Case {
    std::string name;
    VF_HPoly a, b;
};

std::vector<API_Coord> Star(std::mt19937& rng, API_Coord c, int n, double rmin, double rmax)
{
    std::uniform_real_distribution<double> r(rmin, rmax), jitter(-0.3, 0.3);
    std::vector<API_Coord> pts;
    for (int i = 0; i < n; ++i) {
        const double ang = 2 * std::numbers::pi * (i + jitter(rng)) / n, rad = r(rng);
        pts.push_back({c.x + rad * std::cos(ang), c.y + rad * std::sin(ang)});
    }
    return pts;
}

// A hole star around the same centre, well inside the outline's edges.
std::vector<API_Coord> HoleStar(std::mt19937& rng, API_Coord c, int n, const std::vector<API_Coord>& outline)
{
    // The smallest distance from the centre to the line through any outline edge, from the cross
    // product divided by the edge length. Hole corners lie at most 0.9 of it away, inside a circle
    // that no edge enters, so the hole cannot touch the outline.
    double d = 1e300;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const API_Coord a = outline[i], b = outline[(i + 1) % outline.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        d = std::fmin(d, std::fabs((b.x - a.x) * (a.y - c.y) - (a.x - c.x) * (b.y - a.y)) / len);
    }
    return Star(rng, c, n, 0.2 * d, 0.9 * d);
}

std::vector<Case> GenerateCases()
{
    // One generator feeds every case in turn, so adding or removing a single draw changes all
    // cases after it, and a failing name such as "star 17" then means another shape.
    std::mt19937 rng(20261213);
    std::vector<Case> cases;
    std::uniform_real_distribution<double> pos(-3, 3);
    std::uniform_int_distribution<int> verts(3, 30), grid(0, 8);
    for (int i = 0; i < 120; ++i) {  // random stars, some with a hole
        const API_Coord ca = {pos(rng), pos(rng)}, cb = {pos(rng), pos(rng)};
        std::vector<std::vector<API_Coord>> ra = {Star(rng, ca, verts(rng), 3, 6)};
        std::vector<std::vector<API_Coord>> rb = {Star(rng, cb, verts(rng), 3, 6)};
        // The two conditions together give all combinations: i = 0 has a hole in b only, 1 in a
        // only, 2 in neither and 3 in both.
        if (i % 2)
            ra.push_back(HoleStar(rng, ca, verts(rng), ra[0]));
        if (i % 3 == 0)
            rb.push_back(HoleStar(rng, cb, verts(rng), rb[0]));
        cases.push_back({"star " + std::to_string(i), Polygon(ra), Polygon(rb)});
    }
    for (int i = 0; i < 120; ++i) {  // grid rectangles: shared edges and touching corners
        auto rect = [&]() {
            int x0 = grid(rng), y0 = grid(rng), x1 = grid(rng), y1 = grid(rng);
            // Equal draws would give a rectangle without width or height; they are spread by 1 in
            // x and 2 in y. The result may reach past the 8 by 8 square, and min and max put the
            // corners in the order Rect expects.
            if (x0 == x1)
                x1 = x0 + 1;
            if (y0 == y1)
                y1 = y0 + 2;
            return Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        };
        std::vector<std::vector<API_Coord>> ra = {Rect(0, 0, 8, 8)};
        if (i % 2)
            ra.push_back(Rect(2, 2, 5, 5));
        // Drawn even when one of the next two lines replaces it, which keeps the number of draws
        // per case the same.
        std::vector<std::vector<API_Coord>> rb = {rect()};
        if (i % 4 == 1)
            rb = {Rect(8, 8, 12, 12)};  // corner to corner
        // The lowest corner (4, 8) of the diamond lies in the middle of the square's top edge, so
        // a vertex meets the inside of an edge and the polygons share a single point.
        if (i % 4 == 2)
            rb = {{{4, 8}, {6, 10}, {4, 12}, {2, 10}}};  // diamond touching the top edge
        cases.push_back({"grid " + std::to_string(i), Polygon(ra), Polygon(rb)});
    }
    for (int i = 0; i < 40; ++i) {  // identical and shifted copies: every edge shared
        const API_Coord c = {pos(rng), pos(rng)};
        const VF_HPoly a = Polygon({Star(rng, c, verts(rng), 2, 5)});
        VF_HPoly b = a;
        // For even i the two polygons are identical, so difference and exclusive-or must come out
        // empty; for odd i the copy is moved by 1 in x.
        if (i % 2)
            for (long k = 0; k < b[0].vertices.GetCount(); ++k)
                b[0].vertices[k].x += 1.0;
        cases.push_back({"copy " + std::to_string(i), a, b});
    }
    for (int i = 0; i < 40; ++i) {  // survey coordinates
        // Shapes a few units wide at coordinates in the millions, where neighbouring doubles are
        // about 1e-9 apart; rounding in the intersection points matters far more here than near
        // the origin.
        const API_Coord ca = {6.5e6 + pos(rng), 5.9e5 + pos(rng)}, cb = {6.5e6 + pos(rng), 5.9e5 + pos(rng)};
        const std::vector<API_Coord> outline = Star(rng, ca, verts(rng), 3, 6);
        cases.push_back({"survey " + std::to_string(i), Polygon({outline, HoleStar(rng, ca, verts(rng), outline)}),
                         Polygon({Star(rng, cb, verts(rng), 3, 6)})});
    }
    return cases;
}

// The order is relied on by kOpNames, by the area identities below and by the numbers LoadCases
// stores: 0 difference, 1 intersection, 2 exclusive-or, 3 union.
const VF_Poly_Clipping kOps[] = {VF_Poly_Clipping_Difference, VF_Poly_Clipping_Intersection,
                                 VF_Poly_Clipping_ExclusiveOr, VF_Poly_Clipping_Union};
const char* kOpNames[] = {"difference", "intersection", "xor", "union"};


// Each generated case and operation is checked three ways: membership of
// sample points against the even-odd rule on the inputs, the area identities,
// and the area GEOS computes for the same operation.
TEST(VF_Poly_Clipping, GeneratedCasesMatchEvenOddMembershipAreaIdentitiesAndGeos)
{
#ifdef LANTOVA_HAVE_GEOS
    const Geos geos;
#endif
    std::mt19937 rng(99);
    int comparedWithGeos = 0;
    for (const Case& c : GenerateCases()) {
        VF_Box box = c.a[0].Get2DBox();
        const VF_Box bb = c.b[0].Get2DBox();
        // Covers both outlines with a margin of 1, so some samples fall outside both polygons and
        // stray result areas there can be noticed.
        box = {std::fmin(box.xMin, bb.xMin) - 1, std::fmin(box.yMin, bb.yMin) - 1, std::fmax(box.xMax, bb.xMax) + 1,
               std::fmax(box.yMax, bb.yMax) + 1};
        std::uniform_real_distribution<double> px(box.xMin, box.xMax), py(box.yMin, box.yMax);
        const double areaA = NetArea(c.a), areaB = NetArea(c.b);
        // Tolerances grow with the areas involved; the added 1 keeps them from shrinking to
        // nothing for tiny inputs.
        const double scale = std::fabs(areaA) + std::fabs(areaB) + 1;
        double area[4];
        for (int o = 0; o < 4; ++o) {
            VF_List<VF_HPoly> out;
            c.a.Clipping(kOps[o], c.b, out);
            area[o] = TotalArea(out);
            const std::string what = c.name + " " + kOpNames[o];
            ExpectHolesInsideTheirOutlines(out, what);
            int wrong = 0;
            for (int s = 0; s < 150; ++s) {
                const API_Coord q = {px(rng), py(rng)};
                // The inputs are tested with a wider band than the result, 1e-6 against 1e-12, so
                // samples close enough to an edge for rounding to decide are left out.
                const int ia = Member(c.a, q, 1e-6), ib = Member(c.b, q, 1e-6);
                if (ia == 0 || ib == 0)
                    continue;
                if (MemberOfResult(out, q) != Expected(kOps[o], ia == 1, ib == 1))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0) << what;
#ifdef LANTOVA_HAVE_GEOS
            EXPECT_NEAR(area[o], geos.Area(c.a, c.b, kOps[o]), 1e-8 * scale) << what << ": GEOS area";
            ++comparedWithGeos;
#endif
        }
        // Two squares of 100 that overlap in 20 would give a union of 180, a difference of 80 and
        // an exclusive-or of 160. These checks need no other library, and they catch an operation
        // that disagrees with the other three.
        const double tol = 1e-9 * scale;
        EXPECT_NEAR(area[3], areaA + areaB - area[1], tol) << c.name << ": union identity";
        EXPECT_NEAR(area[0], areaA - area[1], tol) << c.name << ": difference identity";
        EXPECT_NEAR(area[2], area[3] - area[1], tol) << c.name << ": exclusive-or identity";
    }
#ifdef LANTOVA_HAVE_GEOS
    // The 320 generated cases with four operations each make 1280 comparisons; the bound makes
    // sure that the loop really ran over them.
    EXPECT_GT(comparedWithGeos, 1000);
#else
    (void)comparedWithGeos;
#endif
}

// The benchmark's outlines at test sizes: smooth ones crossing in few points
// (plain, and with holes at survey coordinates) and spiky ones, against GEOS
// and the even-odd membership of sample points.
TEST(VF_Poly_Clipping, LargeSmoothAndSpikyOutlinesMatchGeos)
{
    using namespace ClippingOutlines;
    struct Size {
        Shape shape;
        int n;
        bool survey;
        const char* name;
    };
    const Size sizes[] = {{Shape::kSmooth, 10000, false, "smooth"},
                          {Shape::kSmoothWithHoles, 4000, true, "smooth with holes, survey"},
                          {Shape::kSpiky, 1000, false, "spiky"}};
#ifdef LANTOVA_HAVE_GEOS
    const Geos geos;
#endif
    std::mt19937 rng(11);
    for (const Size& size : sizes) {
        const Pair pair = MakePair(size.shape, size.n, size.survey);
        // Qualified, so that the call is not taken for this file's own Polygon, which builds from
        // lists of points.
        const VF_HPoly a = ClippingOutlines::Polygon(pair.a), b = ClippingOutlines::Polygon(pair.b);
        const double scale = std::fabs(NetArea(a)) + std::fabs(NetArea(b));
        const VF_Box box = a[0].Get2DBox();
        std::uniform_real_distribution<double> px(box.xMin - 10, box.xMax + 70), py(box.yMin - 10, box.yMax + 30);
        for (int o = 0; o < 4; ++o) {
            VF_List<VF_HPoly> out;
            a.Clipping(kOps[o], b, out);
            const std::string what = std::string(size.name) + " " + kOpNames[o];
            int wrong = 0;
            for (int s = 0; s < 100; ++s) {
                const API_Coord q = {px(rng), py(rng)};
                const int ia = Member(a, q, 1e-6), ib = Member(b, q, 1e-6);
                if (ia != 0 && ib != 0 && MemberOfResult(out, q) != Expected(kOps[o], ia == 1, ib == 1))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0) << what;
            ExpectHolesInsideTheirOutlines(out, what);
#ifdef LANTOVA_HAVE_GEOS
            EXPECT_NEAR(TotalArea(out), geos.Area(a, b, kOps[o]), 1e-9 * scale) << what << ": GEOS area";
#endif
        }
    }
}

#ifndef LANTOVA_HAVE_GEOS
// Built only when GEOS is absent, in place of the area comparisons that are compiled out of the
// other tests.
TEST(VF_Poly_Clipping, GeosComparison)
{
    ORACLE_MISSING("GEOS's C library (the clipping areas are not compared with it)", "libgeos-dev");
}
#endif


// ---------------------------------------------------------------------------
// Regression cases from VF_Poly_Clipping_cases.txt

struct Expectation {
    // One expected result of a case. The operation is an index into kOps, and hasArea is kept
    // apart from the area because 0 is a proper expectation, for instance for an empty
    // intersection.
    int op = 0;
    long polygons = 0;
    std::vector<long> contours;  // per result polygon, sorted; empty: not checked
    bool hasArea = false;
    double area = 0;
};

struct FileCase {
    std::string name;
    std::vector<std::vector<API_Coord>> a, b;
    std::vector<Expectation> expect;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failure shows the case name instead of the raw bytes of the structure.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Turns "0 0, 10 0, 10 10" into three corners. A piece without two numbers is dropped, so a comma
// at the end of the line does no harm.
std::vector<API_Coord> ParseRing(const std::string& text)
{
    std::vector<API_Coord> ring;
    std::istringstream in(text);
    std::string pair;
    while (std::getline(in, pair, ',')) {
        std::istringstream xy(pair);
        API_Coord c{};
        if (xy >> c.x >> c.y)
            ring.push_back(c);
    }
    return ring;
}

// Reads the file line by line. "case" starts a new case and the rest of that line is its name;
// each "a" or "b" line adds a ring to that polygon, the outline first and then holes; any other
// word is taken as an operation followed by its expectations. Blank lines, # lines and anything
// before the first case are skipped, and a file that cannot be opened gives an empty list.
std::vector<FileCase> LoadCases()
{
    std::vector<FileCase> cases;
    std::ifstream file(std::string(LANTOVA_SOURCE_DIR) + "/tests/framework/geometry/VF_Poly_Clipping_cases.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            cases.emplace_back();
            std::getline(in >> std::ws, cases.back().name);
            continue;
        }
        if (cases.empty())
            continue;
        FileCase& c = cases.back();
        if (word == "a" || word == "b") {
            std::string rest;
            std::getline(in, rest);
            (word == "a" ? c.a : c.b).push_back(ParseRing(rest));
            continue;
        }
        Expectation e;
        // An unknown word makes find return the end, which gives index 4; nothing is reported
        // here, but the test refuses it before using it as an index.
        e.op = static_cast<int>(std::find(std::begin(kOpNames), std::end(kOpNames), word) - std::begin(kOpNames));
        std::string key;
        while (in >> key) {
            if (key == "polygons") {
                in >> e.polygons;
            } else if (key == "contours") {
                for (long n; in >> n;)
                    e.contours.push_back(n);
                // The list of numbers ends when a read fails, on the next key or at the end of the
                // line. Without clear() the stream would stay failed, and in "contours 1 2 area
                // 96" the area would never be read.
                in.clear();
            } else if (key == "area") {
                in >> e.area;
                e.hasArea = true;
            }
        }
        // The test sorts the counts it finds as well, so the order in which Clipping returns its
        // polygons is not part of the expectation.
        std::sort(e.contours.begin(), e.contours.end());
        c.expect.push_back(e);
    }
    return cases;
}

// Each case in the file becomes a test of its own, so one failing case does not hide the others.
class ClippingCaseFile : public testing::TestWithParam<FileCase> {};

TEST_P(ClippingCaseFile, GivesTheExpectedPolygonsAndGeosAreas)
{
    const FileCase& c = GetParam();
    ASSERT_FALSE(c.a.empty() || c.b.empty()) << c.name << ": a case needs both polygons";
    const VF_HPoly a = Polygon(c.a), b = Polygon(c.b);
    const double scale = std::fabs(NetArea(a)) + std::fabs(NetArea(b)) + 1;
    for (const Expectation& e : c.expect) {
        // Has to come before kOps and kOpNames are indexed, both of which have four entries.
        ASSERT_LT(e.op, 4) << c.name << ": unknown operation";
        VF_List<VF_HPoly> out;
        a.Clipping(kOps[e.op], b, out);
        const std::string what = c.name + " " + kOpNames[e.op];
        EXPECT_EQ(out.GetCount(), e.polygons) << what;
        if (!e.contours.empty()) {
            std::vector<long> contours;
            for (long i = 0; i < out.GetCount(); ++i)
                contours.push_back(out[i].GetCount());
            std::sort(contours.begin(), contours.end());
            EXPECT_EQ(contours, e.contours) << what;
        }
        if (e.hasArea) {
            EXPECT_NEAR(TotalArea(out), e.area, 1e-9 * scale) << what;
        }
        ExpectHolesInsideTheirOutlines(out, what);
    }
#ifdef LANTOVA_HAVE_GEOS
    const Geos geos;
    // Runs all four operations for every case, including those for which the file states no
    // expectation.
    for (int o = 0; o < 4; ++o) {
        VF_List<VF_HPoly> out;
        a.Clipping(kOps[o], b, out);
        EXPECT_NEAR(TotalArea(out), geos.Area(a, b, kOps[o]), 1e-8 * scale) << c.name << " " << kOpNames[o] << ": GEOS area";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(VF_Poly_Clipping, ClippingCaseFile, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so everything else becomes an underscore. Case names must
                             // still differ afterwards: "a b" and "a-b" would both become "a_b".
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// With no file there are no parameters and so no ClippingCaseFile tests that could fail. This
// separate test makes the loss visible.
TEST(VF_Poly_Clipping, CaseFileIsRead)
{
    EXPECT_GE(LoadCases().size(), 7u) << "VF_Poly_Clipping_cases.txt is missing or unreadable";
}

}  // namespace
