/*
 * Offsets a band's polyline into its two long edges and flattens edge records into node lists.
 * SideEdges works in place on the band: it offsets the outline, swaps it with an edge where the
 * polyline is not the axis, then refreshes both node lists through the shared Nodes template.
 */
#include "addon/2_sites/linear/RoadEdges.hpp"

namespace RoadEdges {

namespace {

template <class Node, class Make>
bool Nodes(const VF_List<PrimPoly>& edges, VF_List<Node>& out, Make make)
{
    out.Reset();
    if (edges.IsEmpty())
        return false;
    for (long i = 0; i < edges.GetCount(); ++i) {
        // Only the last record's end is written, so each record must start where the one before it
        // ends. A segment followed by an arc gives statuses 0, 0, 2, 0.
        out.AddData(make(edges[i].start, 0), -1);
        if (edges[i].kind == 0)
            out.AddData(make(edges[i].middle, 2), -1);
    }
    out.AddData(make(edges[edges.GetCount() - 1].end, 0), -1);
    return true;
}

void Exchange(VF_List<PrimPoly>& a, VF_List<PrimPoly>& b)
{
    VF_List<PrimPoly> t = a;
    a = b;
    b = t;
}

}  // namespace

bool ToCoordLong(const VF_List<PrimPoly>& edges, VF_List<VF_CoordLong>& out)
{
    return Nodes(edges, out, [](const API_Coord& c, long status) { return VF_CoordLong{c, status}; });
}

bool ToCoord3DLong(const VF_List<PrimPoly>& edges, VF_List<VF_Coord3DLong>& out)
{
    return Nodes(edges, out,
                 [](const API_Coord& c, long status) { return VF_Coord3DLong{API_Coord3D{c.x, c.y, 0.0}, status}; });
}

bool SideEdges(BaseRSWCls& band, short alignment, double width)
{
    double half = width * 0.5;
    double full = width;
    band.leftEdges.Reset();
    band.rightEdges.Reset();
    if (band.primPolys.IsEmpty())
        return false;
    if (alignment == kAxis) {
        band.Parallel(false, half, band.leftEdges, true);
        band.Parallel(true, half, band.rightEdges, true);
    } else if (alignment == kLeftEdge) {
        // The half-width offset to the right is the axis; the polyline itself
        // becomes the left edge.
        band.Parallel(true, half, band.leftEdges, true);
        // A right-hand offset runs against the polyline, so it is turned round before it serves as
        // the axis.
        BaseCls::PrimPolyReverse(band.leftEdges);
        band.Parallel(true, full, band.rightEdges, true);
        Exchange(band.primPolys, band.leftEdges);
    } else {
        band.Parallel(false, full, band.leftEdges, true);
        band.Parallel(false, half, band.rightEdges, true);
        // The swap waits until both offsets are taken, since they start from primPolys. With width
        // 6 the axis lies 3 to the left and the left edge 6.
        Exchange(band.primPolys, band.rightEdges);
        BaseCls::PrimPolyReverse(band.rightEdges);
    }
    if (alignment != kAxis) {
        ToCoordLong(band.primPolys, band.outline);
        ToCoord3DLong(band.primPolys, band.outline3D);
    }
    return !band.leftEdges.IsEmpty() && !band.rightEdges.IsEmpty() && !band.primPolys.IsEmpty();
}

}  // namespace RoadEdges
