#include "framework/geometry/VF_HPoly.hpp"

#include <cmath>

#include "framework/geometry/VF_Poly2DAC.hpp"
#include "host/api/ApiElements.hpp"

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
        contour.vertices.AddData(coords[1], -1);
        for (long i = 1; i < nCoords; ++i) {
            const API_Coord next = coords[i + 1];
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
            if (i + 1 == end || i + 1 == nCoords) {
                const long n = contour.vertices.GetCount();
                const API_Coord first = contour.vertices[0], last = contour.vertices[n - 1];
                if (n >= 2 && std::fabs(first.x - last.x) < 1e-7 && std::fabs(first.y - last.y) < 1e-7)
                    contour.vertices.DeleteLast();
                contour.positiveArea = contour.Area() > 0.0;
                contour.SetOrientation(orientation);
                AddData(contour, -1);
                contour.Clear();
                if (i + 2 > nCoords)
                    break;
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
    return r == 2 ? against(*this, other, 2) : against(other, *this, 1);
}

API_Coord VF_HPoly::Centroid() const
{
    if (GetCount() == 0)
        return {0.0, 0.0};
    double x0 = 0.0, y0 = 0.0, a0 = 0.0;
    (*this)[0].Centroid(&x0, &y0, &a0);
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
        run[0] = run[last];
        if (run[0].status == 3015) {
            run[0].status = 15;  // the contour ends with an arc: close it with one more entry
            run.AddData({run[last].c, -1}, -1);
        } else {
            run[last].status = -1;
        }
        if (clockwise && !single.IsClockwise()) {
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
