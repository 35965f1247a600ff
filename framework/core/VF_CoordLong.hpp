// Status-coded polygon nodes, as library-part scripts read them from array
// parameters, and their conversions to and from flat lists of numbers.
#pragma once

#include "framework/core/VF_List.hpp"
#include "host/types/ApiBase.hpp"

// Status codes of a node.
enum VF_NodeStatus : long {
    VF_NodeVertex = 15,
    VF_NodeArcStart = 79,        // a vertex where an arc starts (15 + 64)
    VF_NodeArcCentre = 900,      // the centre of an arc; not on the outline
    VF_NodeArcPoint = 3015,      // a point on the arc around the preceding centre
    VF_NodeArcChain = 3079,      // an arc end that starts the next arc (3015 + 64)
    VF_NodeThreePointVertex = 0,
    VF_NodeThreePointMiddle = 2,
    VF_NodeContourEnd = -1,      // closes a contour; a hole may follow
};

// A plan node: plain record, all zero when made by VF_List::SetSize.
struct VF_CoordLong {
    API_Coord c;
    long status;
};

// A node with a height.
struct VF_Coord3DLong {
    API_Coord3D c;
    long status;
};

// Layouts of the flat lists: interleaved is node after node (x, y, status;
// x, y, z, status or, with statusBeforeZ, x, y, status, z); blocked is all x,
// all y, then all status (plan) or the z and status blocks in the flag's order.
// Every conversion appends to its target; none empties it first.
void VF_List_DoubleToCoordLong(VF_List<double>& numbers, VF_List<VF_CoordLong>& nodes, bool interleaved);
void VF_List_CoordLongToDouble(VF_List<VF_CoordLong>& nodes, VF_List<double>& numbers, bool interleaved);
void VF_List_DoubleToCoord3DLong(VF_List<double>& numbers, VF_List<VF_Coord3DLong>& nodes, bool interleaved,
                                 bool statusBeforeZ);
void VF_List_Coord3DLongToDouble(VF_List<VF_Coord3DLong>& nodes, VF_List<double>& numbers, bool interleaved,
                                 bool statusBeforeZ);
// Sizes `coords` to the node count (keeping what fits) and overwrites it with
// the nodes' points; an empty node list leaves `coords` as it is.
void VF_List_Coord3DLongToAPICoord3D(VF_List<VF_Coord3DLong>& nodes, VF_List<API_Coord3D>& coords);
