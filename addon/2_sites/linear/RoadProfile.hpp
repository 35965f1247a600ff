// The terrain profiles under a band's two edges, and the frame of a placed
// band part. A profile is the edge densified (each straight segment or arc
// cut into eighths) with the terrain's height at every point; the part keeps
// its edges and profiles relative to its own position, and a part that was
// turned or mirrored after placing keeps them in its own turned frame.
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

namespace RoadProfile {

// The edge's points at eighths of each of its segments and arcs: every
// segment or arc gives its first node (with its height) and 7 inner points
// (height 0), the edge's last node ends the list: 8 n + 1 points for n
// segments. A node followed by a status-2 node starts an arc through it.
// False (empty profile) for an edge without nodes; a single node gives itself.
bool Densify(const VF_List<VF_Coord3DLong>& edge, VF_List<API_Coord3D>& profile);

// Both edges densified, then every point's height on the terrain mesh
// (heights searched within the given range). On failure the profiles keep
// the heights Densify gave them.
bool Heights(API_Element& terrain, double lowest, double highest, const VF_List<VF_Coord3DLong>& left,
             const VF_List<VF_Coord3DLong>& right, VF_List<API_Coord3D>& leftProfile,
             VF_List<API_Coord3D>& rightProfile);

// Where a placed part stands: its position, its turn and whether it is mirrored.
struct Frame {
    API_Coord pos{0.0, 0.0};
    double angle = 0.0;
    bool mirrored = false;

    static Frame Of(const API_Element& part);
    // The part's own coordinates into the plan: mirror x, turn, move.
    API_Coord ToPlan(API_Coord p) const;
    // The plan into the part's own coordinates: the inverse of ToPlan.
    API_Coord ToPart(API_Coord p) const;

    void ToPlan(VF_List<API_Coord3D>& points) const;
    void ToPart(VF_List<API_Coord3D>& points) const;
    void ToPlan(VF_List<VF_Coord3DLong>& nodes) const;
    void ToPart(VF_List<VF_Coord3DLong>& nodes) const;
    void ToPlan(VF_List<VF_CoordLong>& nodes) const;
    void ToPart(VF_List<VF_CoordLong>& nodes) const;
};

// Every point moved by minus the origin (heights unchanged).
void Move(VF_List<API_Coord3D>& points, const API_Coord& origin);
void Move(VF_List<VF_CoordLong>& nodes, const API_Coord& origin);

template <class T>
void Reverse(VF_List<T>& list)
{
    const long n = list.GetCount();
    for (long i = 0; i < n / 2; ++i) {
        T t = list[i];
        list[i] = list[n - 1 - i];
        list[n - 1 - i] = t;
    }
}

}  // namespace RoadProfile
