/*
 * Builds polygons with holes from host memo arrays, node lists and 2D polygon objects, and answers
 * containment and centroid questions about them. Host data ends up in ReadArrays, which cuts one
 * coordinate array into contours. A 2D polygon is first written as a node list by ExtractPoly and
 * then read back by the node-list Set in mode 2. Readers empty the list before adding contours and
 * put in one empty contour when none came in. Intersect and Centroid take contour 0 as the outline
 * and the later ones as holes, so the order of the contours matters.
 */
#include "framework/geometry/VF_HPoly.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/geometry/VF_Poly2DAC.hpp"
#include "framework/geometry/VF_PolyElement.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiElements.hpp"

VF_HPoly::VF_HPoly()
{
    AddData(VF_Poly(), -1);
}

void VF_HPoly::ReadArrays(long nCoords, long nArcs, const API_Coord* coords, const API_PolyArc* parcs, long nContours,
                          const int* pends, VF_Poly_Orientation orientation)
{
    Reset();
    if (coords != nullptr && pends != nullptr && nCoords >= 2) {
        VF_Poly contour;
        long contourIndex = 1;
        long end = nContours >= 1 ? pends[1] : nCoords;
        // Host arrays count from 1. The contour opens with its first coordinate, and each pass of
        // the loop adds the edge from coords[i] to coords[i + 1].
        contour.vertices.AddData(coords[1], -1);
        for (long i = 1; i < nCoords; ++i) {
            const API_Coord next = coords[i + 1];
            // Stays -1, a straight edge, when no arc record begins at i or when the arc built from
            // the record is null.
            long arcIndex = -1;
            for (long a = 0; parcs != nullptr && a < nArcs; ++a)
                if (parcs[a].begIndex == i) {
                    VF_Arc arc;
                    arc.Set(coords[i], next, parcs[a].arcAngle);
                    if (!arc.IsNull()) {
                        arcIndex = contour.arcs.GetCount();
                        contour.arcs.AddData(arc, -1);
                    }
                    break;
                }
            contour.vertices.AddData(next, -1);
            contour.edges.AddData(arcIndex, -1);
            // A square whose end index is 5 owns coordinates 1 to 5. At i = 4 it holds five
            // vertices and four edges; dropping the repeated fifth vertex leaves four of each,
            // which is what makes a contour closed.
            if (i + 1 == end || i + 1 == nCoords) {
                const long n = contour.vertices.GetCount();
                const API_Coord first = contour.vertices[0], last = contour.vertices[n - 1];
                if (n >= 2 && std::fabs(first.x - last.x) < 1e-7 && std::fabs(first.y - last.y) < 1e-7)
                    contour.vertices.DeleteLast();
                // SetOrientation compares the wanted direction with this flag, so the flag has to
                // be set first. Holes are given the same orientation as the outline.
                contour.positiveArea = contour.Area() > 0.0;
                contour.SetOrientation(orientation);
                AddData(contour, -1);
                contour.Clear();
                if (i + 2 > nCoords)
                    break;
                // With ends 5 and 10 the first contour closes at i = 4. Coordinate 6 opens the
                // second one, and the two increments bring i to 6, so no edge is made between the
                // contours.
                ++contourIndex;
                end = contourIndex <= nContours ? pends[contourIndex] : nCoords;
                contour.vertices.AddData(coords[i + 2], -1);
                ++i;  // the next contour's first coordinate starts its first edge
            }
        }
    }
    if (GetCount() == 0)
        AddData(VF_Poly(), -1);
}

bool VF_HPoly::Set(int nCoords, int nArcs, int /*unused*/, void const* coords, void const* parcs, void const* pends,
                   VF_Poly_Orientation orientation)
{
    // Without a contour count the ends run until the last coordinate.
    const int* ends = static_cast<const int*>(pends);
    long nContours = 0;
    // Counts the ends that lie before the last coordinate; the final contour is added in the call
    // below. Ends 0, 5, 10 with 10 coordinates stop the loop at 1, and 2 contours are read. Entry
    // 0 must be smaller than the first end.
    if (ends != nullptr)
        while (nContours < nCoords && ends[nContours + 1] < nCoords && ends[nContours + 1] > ends[nContours])
            ++nContours;
    ReadArrays(nCoords, nArcs > 0 ? nArcs : 0, static_cast<const API_Coord*>(coords),
               nArcs > 0 ? static_cast<const API_PolyArc*>(parcs) : nullptr, nContours + 1, ends, orientation);
    return true;
}

void VF_HPoly::Set(VF_List<VF_CoordLong>& nodes, int mode)
{
    Reset();
    VF_List<VF_CoordLong> run;
    for (long i = 0; i < nodes.GetCount(); ++i) {
        run.AddData(nodes[i], -1);
        // The last node finishes its run even without a -1 mark, so trailing nodes still become a
        // contour.
        if (nodes[i].status == -1 || i == nodes.GetCount() - 1) {
            VF_Poly contour;
            contour.Set(run, mode);
            AddData(contour, -1);
            run.Reset();
        }
    }
    if (GetCount() == 0)
        AddData(VF_Poly(), -1);
}

void VF_HPoly::Set(VF_List<VF_Coord3DLong>& nodes)
{
    Reset();
    VF_List<VF_Coord3DLong> run;
    for (long i = 0; i < nodes.GetCount(); ++i) {
        run.AddData(nodes[i], -1);
        if (nodes[i].status == -1 || i == nodes.GetCount() - 1) {
            VF_Poly contour;
            contour.Set(run);
            AddData(contour, -1);
            run.Reset();
        }
    }
    if (GetCount() == 0)
        AddData(VF_Poly(), -1);
}

int VF_HPoly::Intersect(VF_HPoly const& other, double const& tol) const
{
    if (GetCount() == 0 || other.GetCount() == 0)
        return -1;
    // Outlines decide first. Holes matter only when one outline contains the other, because then
    // the contained polygon may sit in a hole or surround one.
    const int r = (*this)[0].Intersect(other[0], tol, nullptr);
    if (r == 0 || r == -1)
        return r;
    // inner lies in outer's outline: check it against outer's holes.
    auto against = [&tol](const VF_HPoly& inner, const VF_HPoly& outer, int contained) {
        for (long h = 1; h < outer.GetCount(); ++h) {
            const int s = inner[0].Intersect(outer[h], tol, nullptr);
            if (s == 0)
                return 0;
            if (s == 2)
                return -1;  // inside a hole: apart
            if (s == 1) {
                // The hole lies in inner's outline: inner must have a hole around it.
                bool covered = false;
                // Looks for the hole of inner that has to do with this hole of outer. Result 2
                // means outer's hole lies wholly within it, so inner's filled area stays clear of
                // the hole; any other contact counts as an overlap.
                for (long k = 1; k < inner.GetCount(); ++k) {
                    const int t = outer[h].Intersect(inner[k], tol, nullptr);
                    if (t == -1)
                        continue;
                    covered = (t == 2);
                    break;
                }
                if (!covered)
                    return 0;
            }
        }
        return contained;
    };
    // The roles are swapped for result 1, where the other polygon is the contained one.
    return r == 2 ? against(*this, other, 2) : against(other, *this, 1);
}

API_Coord VF_HPoly::Centroid() const
{
    if (GetCount() == 0)
        return {0.0, 0.0};
    double x0 = 0.0, y0 = 0.0, a0 = 0.0;
    (*this)[0].Centroid(&x0, &y0, &a0);
    // The sign of the area follows the contour's direction, so magnitudes are used: the outline
    // adds, holes subtract. A 4 by 4 outline centred at (2, 2) with a 2 by 2 hole centred at (1,
    // 1) gives sx = 32 - 4 = 28 and sa = 16 - 4 = 12, hence x = 2.33.
    a0 = std::fabs(a0);
    double sx = x0 * a0, sy = y0 * a0, sa = a0;
    for (long h = 1; h < GetCount(); ++h) {
        double x = 0.0, y = 0.0, a = 0.0;
        (*this)[h].Centroid(&x, &y, &a);
        a = std::fabs(a);
        sx -= x * a;
        sy -= y * a;
        sa -= a;
    }
    if (sa == 0.0)
        return {x0, y0};  // no net area: the outline's own centre
    return {sx / sa, sy / sa};
}

// Appends one run of nodes per contour in the mode 2 notation: a straight edge writes its end, an
// arc writes centre (900), middle and end (3015). False means a contour could not be fetched or
// added; runs appended before that stay in nodes.
bool VF_HPoly::ExtractPoly(VF_Poly2DAC const& poly, VF_List<VF_CoordLong>& nodes, bool clockwise)
{
    for (long c = 1; c <= poly.Data().nContours; ++c) {
        VF_Poly2DAC single;
        if (!poly.GetPoly(c, single))
            return false;
        const Geometry::Polygon2DData& d = single.Data();
        const API_Coord* v = *d.vertices;
        VF_List<VF_CoordLong> run;
        run.AddData({{0.0, 0.0}, 15}, -1);  // becomes a copy of the last entry
        for (std::int32_t j = 1; j < d.nVertices; ++j) {
            const Geometry::PolyArcRec* arc = d.arcs != nullptr ? Geometry::FindArc(*d.arcs, d.nArcs, j) : nullptr;
            VF_Arc a;
            if (arc != nullptr)
                a.Set(v[j], v[j + 1], arc->arcAngle);
            if (arc != nullptr && !a.IsNull()) {
                run.AddData({a.centre, 900}, -1);
                run.AddData({a.Coord(a.begAng + a.Sweep() / 2.0), 3015}, -1);
                run.AddData({v[j + 1], 3015}, -1);
            } else {
                run.AddData({v[j + 1], 15}, -1);
            }
        }
        const long last = run.GetCount() - 1;
        // The contour's last coordinate repeats its first, so the finished end entry supplies the
        // start node that was held open.
        run[0] = run[last];
        if (run[0].status == 3015) {
            run[0].status = 15;  // the contour ends with an arc: close it with one more entry
            // An end entry of an arc must keep 3015, so the -1 mark needs an entry of its own at
            // the same place. The mode 2 reader drops this double again.
            run.AddData({run[last].c, -1}, -1);
        } else {
            run[last].status = -1;
        }
        if (clockwise && !single.IsClockwise()) {
            // Turning the run around means swapping arc ends as well as nodes, so it goes through
            // a VF_Poly and is written back in the same notation.
            VF_Poly contour;
            contour.Set(run, 2);
            contour.SetOrientation(VF_Poly_Orientation_Clockwise);
            run.Reset();
            contour.GetCoordLongList(run, 2);
        }
        if (!nodes.InsertData(run, -1))
            return false;
    }
    return true;
}

bool VF_HPoly::Set(VF_Poly2DAC const& poly, bool clockwise)
{
    Reset();
    VF_List<VF_CoordLong> nodes;
    // A failure returns after Reset, which leaves this polygon without any contour.
    if (!ExtractPoly(poly, nodes, clockwise))
        return false;
    Set(nodes, 2);
    return true;
}

bool VF_HPoly::Set(VF_Polys2DAC const& polys, bool clockwise)
{
    Reset();
    VF_List<VF_CoordLong> nodes;
    for (long i = 0; i < polys.GetCount(); ++i)
        if (!ExtractPoly(polys[i], nodes, clockwise))
            return false;
    Set(nodes, 2);
    return true;
}

bool VF_HPoly::Set(API_Element const& element, API_ElementMemo const& memo, VF_Poly_Orientation orientation)
{
    Reset();
    const API_Polygon* poly = VF_PolygonOfElement(element);
    if (poly == nullptr)
        return false;
    const API_Coord* coords = memo.coords != nullptr ? *memo.coords : nullptr;
    const int* pends = memo.pends != nullptr ? reinterpret_cast<const int*>(*memo.pends) : nullptr;
    // Counts are checked against what the handles hold.
    long nCoords = poly->nCoords, nContours = poly->nSubPolys, nArcs = poly->nArcs;
    // Slot 0 is unused, hence the - 1: a handle of 6 coordinates holds 5 usable ones. Arc records
    // start at slot 0 and need no such correction.
    if (memo.coords != nullptr)
        nCoords = std::min<long>(nCoords, BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) / static_cast<long>(sizeof(API_Coord)) - 1);
    if (memo.pends != nullptr)
        nContours = std::min<long>(nContours, BMGetHandleSize(reinterpret_cast<GSHandle>(memo.pends)) / static_cast<long>(sizeof(std::int32_t)) - 1);
    if (memo.parcs != nullptr)
        nArcs = std::min<long>(nArcs, BMGetHandleSize(reinterpret_cast<GSHandle>(memo.parcs)) / static_cast<long>(sizeof(API_PolyArc)));
    else
        nArcs = 0;
    ReadArrays(nCoords, nArcs, coords, memo.parcs != nullptr ? *memo.parcs : nullptr, nContours, pends, orientation);
    return true;
}

bool VF_HPoly::Set(API_Elem_Head const& head, VF_Poly_Orientation orientation)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = head.guid;
    if (ACAPI_Element_Get(&element) != NoError)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, kVF_PolyMemoMask) != NoError) {
        // The memo is disposed of on failure too, since some handles may have been filled by then.
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const bool ok = Set(element, memo, orientation);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

namespace {

template <typename T>
void RenewHandle(T**& h, long count)
{
    if (h != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(h));
    // The product is formed in 64 bits so that a large count is caught by the comparison instead
    // of wrapping in the 32-bit size.
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(T));
    h = (count < 0 || bytes > INT32_MAX) ? nullptr
                                          : reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0));
}

}  // namespace

void VF_HPoly::GetElementAndMemo(API_Element& element, API_ElementMemo& memo) const
{
    long total = 0, arcTotal = 0;
    for (long c = 0; c < GetCount(); ++c) {
        // One slot more than the vertices, for the repeated first vertex that closes the contour
        // in the host's arrays.
        total += (*this)[c].vertices.GetCount() + 1;
        for (long k = 0; k < (*this)[c].edges.GetCount(); ++k)
            if ((*this)[c].EdgeArc(k) != nullptr)
                ++arcTotal;
    }
    const long contours = GetCount();
    RenewHandle(memo.coords, total + 1);
    RenewHandle(memo.pends, contours + 1);
    RenewHandle(memo.parcs, arcTotal);
    RenewHandle(memo.vertexIDs, total + 1);
    RenewHandle(memo.edgeIDs, total + 1);
    RenewHandle(memo.contourIDs, contours + 1);
    if (API_Polygon* poly = VF_PolygonOfElement(element)) {
        poly->nCoords = static_cast<std::int32_t>(total);
        poly->nSubPolys = static_cast<std::int32_t>(contours);
        poly->nArcs = static_cast<std::int32_t>(arcTotal);
    }
    if (memo.coords == nullptr || memo.pends == nullptr || memo.vertexIDs == nullptr || memo.edgeIDs == nullptr ||
        memo.contourIDs == nullptr || (arcTotal > 0 && memo.parcs == nullptr))
        return;
    // b is the slot of the contour's first coordinate, id the number of vertices written before
    // it, a the next arc slot. A square with a triangular hole gets ends 5 and 9 and vertex ids 1
    // 2 3 4 1, then 5 6 7 5; slot 0 of the ids receives 7, the highest one.
    long b = 1, id = 0, a = 0;
    for (long c = 0; c < contours; ++c) {
        const VF_Poly& contour = (*this)[c];
        const long n = contour.vertices.GetCount();
        for (long k = 0; k < n; ++k) {
            (*memo.coords)[b + k] = contour.vertices[k];
            (*memo.vertexIDs)[b + k] = static_cast<std::uint32_t>(id + k + 1);
            (*memo.edgeIDs)[b + k] = static_cast<std::uint32_t>(id + k + 1);
            if (const VF_Arc* arc = contour.EdgeArc(k))
                (*memo.parcs)[a++] = {static_cast<std::int32_t>(b + k), static_cast<std::int32_t>(b + k + 1), arc->Sweep()};
        }
        if (n > 0) {
            (*memo.coords)[b + n] = contour.vertices[0];
            (*memo.vertexIDs)[b + n] = static_cast<std::uint32_t>(id + 1);
            (*memo.edgeIDs)[b + n] = static_cast<std::uint32_t>(id + 1);
        }
        (*memo.pends)[c + 1] = static_cast<std::int32_t>(b + n);
        (*memo.contourIDs)[c + 1] = static_cast<std::uint32_t>(c + 1);
        id += n;
        b += n + 1;
    }
    (*memo.vertexIDs)[0] = static_cast<std::uint32_t>(id);
    VF_ResizeEdgeTables(memo, total + 1);
}
