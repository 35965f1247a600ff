// A band's axis and its two long edges, and edges as node lists. Roads,
// railways and ditches share them: the selected polyline is the band's axis,
// its left edge or its right edge (the alignment), and the two edges come from
// offsetting it. In every alignment the left edge and the axis run in the
// polyline's direction and the right edge runs against it, so that left edge,
// end, right edge and end form one contour.
#pragma once

#include "addon/2_sites/base/BaseRSWCls.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/SegmentTools.hpp"

namespace RoadEdges {

// Where the polyline lies in the band.
enum Alignment : short { kLeftEdge = 1, kAxis = 2, kRightEdge = 3 };

// Edge records into the three-point node form: each record's start (status
// 0), an arc's middle point (status 2), then the last record's end. A list of
// n records of which a are arcs gives n + a + 1 nodes. False (and an empty
// output) for an empty list: there is no last end to read.
bool ToCoordLong(const VF_List<PrimPoly>& edges, VF_List<VF_CoordLong>& out);
bool ToCoord3DLong(const VF_List<PrimPoly>& edges, VF_List<VF_Coord3DLong>& out);

// The band's left and right edge records from its outline (`primPolys`, the
// selected polyline) and the band's width. For alignments 1 and 3 the outline
// becomes the axis and its node lists are rebuilt; any alignment other than 1
// or 2 counts as 3. False when an offset leaves an edge empty.
bool SideEdges(BaseRSWCls& band, short alignment, double width);

}  // namespace RoadEdges
