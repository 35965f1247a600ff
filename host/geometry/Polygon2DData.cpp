/*
 * Owns the memory of a plane polygon record and works out its box, its direction and whether its
 * tables agree. InitPolygon2DData has to come first, because freeing a record, or copying into it,
 * releases whatever handles it holds. The area and the box both rebuild arcs through ArcCentre;
 * orientation decides by the signed area, then reverses vertices, arcs and user tables together so
 * that their indices still match. The integrity check only reads: the other services do not call
 * it, and it ignores user data, orientation and crossings.
 */
#include "host/geometry/Polygon2DData.hpp"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace Geometry {

namespace {

// Applies to each axis separately, when asking whether two vertices are the same point.
constexpr double kCoordEps = 1e-7;

template <typename T>
T** NewArray(Int32 count)
{
    return reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(count * static_cast<long long>(sizeof(T))), ALLCLEAR, 0));
}

// A null source is a valid empty table and leaves `ok` alone. A failure only ever clears `ok`, so
// one flag can gather the outcome of several copies in a row.
GSHandle CopyHandle(GSHandle h, bool& ok)
{
    if (h == nullptr)
        return nullptr;
    const GSSize size = BMGetHandleSize(h);
    GSHandle out = BMAllocateHandle(size, ALLCLEAR, 0);
    if (out == nullptr) {
        ok = false;
        return nullptr;
    }
    if (size > 0)
        std::memcpy(*out, *h, static_cast<std::size_t>(size));
    return out;
}

// Nulls the caller's variable as well, so a second call on it does nothing.
void Kill(GSHandle& h)
{
    if (h != nullptr)
        BMKillHandle(h);
    h = nullptr;
}

bool Same(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kCoordEps && std::fabs(a.y - b.y) < kCoordEps;
}

// Signed area of one contour with its arcs (positive counter-clockwise).
double ContourArea(const Polygon2DData& p, Int32 first, Int32 last)
{
    // `last` is the closing copy of `first`, so v[i + 1] closes the ring without wrapping the
    // index.
    const API_Coord* v = *p.vertices;
    double sum = 0.0;
    for (Int32 i = first; i < last; ++i) {
        sum += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
        if (const PolyArcRec* arc = p.arcs != nullptr ? FindArc(*p.arcs, p.nArcs, i) : nullptr) {
            API_Coord c;
            double r;
            ArcCentre(v[i], v[i + 1], arc->arcAngle, c, r);
            // With r = 1 and a sweep of pi the term is pi, which the final halving turns into
            // pi/2, the half disc; a sweep of -pi takes the same amount away.
            const double s = arc->arcAngle;
            sum += r * r * (s - std::sin(s));  // twice the circular segment, signed by the sweep
        }
    }
    return sum / 2.0;
}

// Goes byte by byte because the size of a user entry is known only at run time.
void SwapBytes(char* a, char* b, Int32 size)
{
    for (Int32 k = 0; k < size; ++k)
        std::swap(a[k], b[k]);
}

}  // namespace

// The centre lies on the chord's perpendicular bisector, k chord lengths to the left of a->b. For
// a = (0,0), b = (1,0) and a sweep of pi/2, t = 1 and k = 0.5, giving the centre (0.5, 0.5).
// Beyond a half turn the tangent is negative and the centre moves to the right.
void ArcCentre(const API_Coord& a, const API_Coord& b, double sweep, API_Coord& centre, double& radius)
{
    const API_Coord m = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::tan(sweep / 2.0);
    // At a half turn the tangent blows up and the centre is the chord's midpoint. A zero sweep
    // would divide by zero, so it gets the midpoint too.
    if (std::fabs(std::fabs(sweep) - std::numbers::pi) < 1e-12 || t == 0.0) {
        centre = m;
    } else {
        const double k = 1.0 / (2.0 * t);
        centre = {m.x - k * dy, m.y + k * dx};
    }
    radius = std::hypot(a.x - centre.x, a.y - centre.y);
}

// Overwrites the handles without releasing them, so a record that still owns memory must go
// through FreePolygon2DData instead.
void InitPolygon2DData(Polygon2DData* poly, Int32 vertexDataSize, Int32 edgeDataSize, Int32 contourDataSize)
{
    std::memset(poly, 0, sizeof *poly);
    poly->vertexDataSize = vertexDataSize < 0 ? 0 : vertexDataSize;
    poly->edgeDataSize = edgeDataSize < 0 ? 0 : edgeDataSize;
    poly->contourDataSize = contourDataSize < 0 ? 0 : contourDataSize;
}

void FreePolygon2DData(Polygon2DData* poly)
{
    if (poly == nullptr)
        return;
    // Kill nulls only the local `h` for the typed tables; the fields themselves are cleared by the
    // InitPolygon2DData call at the end.
    GSHandle h = reinterpret_cast<GSHandle>(poly->vertices);
    Kill(h);
    h = reinterpret_cast<GSHandle>(poly->arcs);
    Kill(h);
    h = reinterpret_cast<GSHandle>(poly->contourEnds);
    Kill(h);
    Kill(poly->vertexData);
    Kill(poly->edgeData);
    Kill(poly->contourData);
    Kill(poly->vertexData2);
    // The entry sizes outlive the data, so the emptied record can be filled again with the same
    // layout.
    const Int32 vs = poly->vertexDataSize, es = poly->edgeDataSize, cs = poly->contourDataSize;
    InitPolygon2DData(poly, vs, es, cs);
}

GSErrCode CopyPolygon2DData(Polygon2DData* dst, const Polygon2DData& src)
{
    // Freeing dst first would destroy the source when both are the same record.
    if (dst == &src)
        return NoError;
    FreePolygon2DData(dst);
    // Brings over counts, status, box and sizes. The handles are still the source's at this point,
    // so each must be replaced before `out` reaches dst.
    Polygon2DData out = src;
    bool ok = true;
    out.vertices = reinterpret_cast<API_Coord**>(CopyHandle(reinterpret_cast<GSHandle>(src.vertices), ok));
    out.arcs = reinterpret_cast<PolyArcRec**>(CopyHandle(reinterpret_cast<GSHandle>(src.arcs), ok));
    out.contourEnds = reinterpret_cast<Int32**>(CopyHandle(reinterpret_cast<GSHandle>(src.contourEnds), ok));
    out.vertexData = CopyHandle(src.vertexData, ok);
    out.edgeData = CopyHandle(src.edgeData, ok);
    out.contourData = CopyHandle(src.contourData, ok);
    out.vertexData2 = CopyHandle(src.vertexData2, ok);
    *dst = out;
    // dst already holds the copies that succeeded, and null for the others, so freeing it releases
    // exactly those.
    if (!ok) {
        FreePolygon2DData(dst);
        return APIERR_MEMFULL;
    }
    return NoError;
}

// A linear scan; the first matching record wins.
const PolyArcRec* FindArc(const PolyArcRec* arcs, Int32 nArcs, Int32 beginVertex)
{
    if (arcs == nullptr)
        return nullptr;
    for (Int32 i = 1; i <= nArcs; ++i)
        if (arcs[i].begIndex == beginVertex)
            return &arcs[i];
    return nullptr;
}

GSErrCode GetPolygon2DDataBoundBox(Polygon2DData* poly)
{
    if (poly == nullptr)
        return APIERR_BADPARS;
    // A polygon without vertices keeps this zero box, and its box bit is set all the same.
    Box2DData box = {0.0, 0.0, 0.0, 0.0};
    if (poly->nVertices > 0 && poly->vertices != nullptr) {
        const API_Coord* v = *poly->vertices;
        box = {v[1].x, v[1].y, v[1].x, v[1].y};
        for (Int32 i = 2; i <= poly->nVertices; ++i) {
            box.xMin = std::fmin(box.xMin, v[i].x);
            box.yMin = std::fmin(box.yMin, v[i].y);
            box.xMax = std::fmax(box.xMax, v[i].x);
            box.yMax = std::fmax(box.yMax, v[i].y);
        }
        for (Int32 a = 1; poly->arcs != nullptr && a <= poly->nArcs; ++a) {
            const PolyArcRec& arc = (*poly->arcs)[a];
            if (arc.begIndex < 1 || arc.endIndex > poly->nVertices || arc.endIndex < 1)
                continue;
            API_Coord c;
            double r;
            ArcCentre(v[arc.begIndex], v[arc.endIndex], arc.arcAngle, c, r);
            double start = std::atan2(v[arc.begIndex].y - c.y, v[arc.begIndex].x - c.x);
            double sweep = arc.arcAngle;
            if (sweep < 0.0) {  // walk counter-clockwise from the other end
                start += sweep;
                sweep = -sweep;
            }
            for (int q = -4; q <= 8; ++q) {
                const double ang = q * std::numbers::pi / 2.0;
                // Strict bounds are enough: an extreme point at an arc's end is a vertex and
                // already in the box. For the half circle from (1,0) to (-1,0) about the origin, q
                // = 1 falls inside 0..pi and raises yMax to 1.
                if (ang > start && ang < start + sweep) {
                    const API_Coord p = {c.x + r * std::cos(ang), c.y + r * std::sin(ang)};
                    box.xMin = std::fmin(box.xMin, p.x);
                    box.yMin = std::fmin(box.yMin, p.y);
                    box.xMax = std::fmax(box.xMax, p.x);
                    box.yMax = std::fmax(box.yMax, p.y);
                }
            }
        }
    }
    poly->boundBox = box;
    poly->status |= Polygon2DData_BoundBoxValid;
    return NoError;
}

GSErrCode OrientPolygon2DData(Polygon2DData* poly)
{
    if (poly == nullptr)
        return APIERR_BADPARS;
    if (poly->nContours > 0 && (poly->vertices == nullptr || poly->contourEnds == nullptr))
        return APIERR_BADPOLY;
    for (Int32 c = 1; c <= poly->nContours; ++c) {
        const Int32 first = (*poly->contourEnds)[c - 1] + 1;
        const Int32 last = (*poly->contourEnds)[c];
        // Stops at the first bad contour; earlier ones may already be reversed by then.
        if (last <= first || last > poly->nVertices)
            return APIERR_BADPOLY;
        const double area = ContourArea(*poly, first, last);
        const bool wantPositive = (c == 1);
        // A contour of zero area has no direction and stays as it is.
        if (area == 0.0 || (area > 0.0) == wantPositive)
            continue;
        // Reverse: vertex k takes vertex first + last - k; the closing vertex
        // stays a copy of the first one.
        API_Coord* v = *poly->vertices;
        for (Int32 i = first, j = last; i < j; ++i, --j)
            std::swap(v[i], v[j]);
        auto swapTable = [&](GSHandle table, Int32 size, Int32 lo, Int32 hi) {
            // A table too short to hold entry `hi` is left unswapped; the wide product keeps the
            // size test from overflowing.
            if (table == nullptr || size <= 0 || static_cast<long long>(BMGetHandleSize(table)) < static_cast<long long>(hi + 1) * size)
                return;
            for (Int32 i = lo, j = hi; i < j; ++i, --j)
                SwapBytes(*table + static_cast<long long>(i) * size, *table + static_cast<long long>(j) * size, size);
        };
        swapTable(poly->vertexData, poly->vertexDataSize, first, last);
        swapTable(poly->vertexData2, poly->vertexDataSize, first, last);
        // Edge i (from vertex i) becomes edge first + last - 1 - i.
        swapTable(poly->edgeData, poly->edgeDataSize, first, last - 1);
        for (Int32 a = 1; poly->arcs != nullptr && a <= poly->nArcs; ++a) {
            PolyArcRec& arc = (*poly->arcs)[a];
            if (arc.begIndex >= first && arc.begIndex < last) {
                // With first = 1 and last = 5, the arc leaving vertex 2 now leaves vertex 3. It is
                // walked the other way, hence the negated sweep.
                const Int32 beg = first + last - 1 - arc.begIndex;
                arc.begIndex = beg;
                arc.endIndex = beg + 1;
                arc.arcAngle = -arc.arcAngle;
            }
        }
    }
    poly->status |= Polygon2DData_Oriented;
    return NoError;
}

bool CheckPolygon2DDataIntegrity(const Polygon2DData& poly)
{
    if (poly.nVertices < 0 || poly.nContours < 0 || poly.nArcs < 0)
        return false;
    if (poly.nContours == 0)
        return poly.nVertices == 0 && poly.nArcs == 0;
    if (poly.vertices == nullptr || poly.contourEnds == nullptr)
        return false;
    const API_Coord* v = *poly.vertices;
    const Int32* ends = *poly.contourEnds;
    if (ends[0] != 0 || ends[poly.nContours] != poly.nVertices)
        return false;
    // Stays 0 for closing vertices, which start no edge; the arc test below relies on that.
    std::vector<Int32> contourOf(static_cast<std::size_t>(poly.nVertices) + 1, 0);
    for (Int32 c = 1; c <= poly.nContours; ++c) {
        const Int32 first = ends[c - 1] + 1, last = ends[c];
        // Needs at least three entries: two vertices and the closing copy.
        if (last <= ends[c - 1] || last - first < 2)
            return false;
        if (!Same(v[first], v[last]))
            return false;
        // Up to three pairwise distinct vertices are enough to know.
        API_Coord reps[3];
        Int32 distinct = 0;
        bool hasArc = false;
        for (Int32 i = first; i < last; ++i) {
            contourOf[i] = c;
            bool seen = false;
            for (Int32 r = 0; r < distinct && !seen; ++r)
                seen = Same(v[i], reps[r]);
            if (!seen && distinct < 3)
                reps[distinct++] = v[i];
            if (poly.arcs != nullptr && FindArc(*poly.arcs, poly.nArcs, i) != nullptr)
                hasArc = true;
        }
        // Two vertices make a contour only when an arc bulges between them.
        if (distinct < 3 && !(distinct == 2 && hasArc))
            return false;
    }
    if (poly.nArcs > 0 && poly.arcs == nullptr)
        return false;
    for (Int32 a = 1; a <= poly.nArcs; ++a) {
        const PolyArcRec& arc = (*poly.arcs)[a];
        if (arc.begIndex < 1 || arc.begIndex >= poly.nVertices || arc.endIndex != arc.begIndex + 1)
            return false;
        // An arc from a closing vertex would run into the next contour: with contours ending at 4
        // and 8, one from 4 to 5 is refused.
        if (contourOf[arc.begIndex] == 0 || ends[contourOf[arc.begIndex]] < arc.endIndex)
            return false;
        const double s = std::fabs(arc.arcAngle);
        // Phrased as a negated range so that a NaN sweep fails too.
        if (!(s > 1e-5 && s < 2.0 * std::numbers::pi))
            return false;
    }
    return true;
}

}  // namespace Geometry
