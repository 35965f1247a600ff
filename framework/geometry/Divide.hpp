// Splits the plan rectangle around a terrain into two polygons along the
// terrain's closed outline. Both parts share the enlarged rectangle's
// bottom-left and top-right corners and the outline nodes nearest to them: the
// first runs along the rectangle's left and top sides, the second along its
// right and bottom sides, each returning along one half of the outline. Parts
// are node lists in notation 2 (vertex 15; arc: centre 900, middle 3015, end
// 3015; the last node repeats the first with -1).
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Box3D.hpp"
#include "framework/geometry/VF_Poly.hpp"

class Divide {
public:
    Divide();
    ~Divide();
    Divide(const Divide&) = delete;
    Divide& operator=(const Divide&) = delete;

    bool ApplyIt(VF_Box3D& box, VF_Poly& outline, double margin);
    // Builds both parts from the node nearest the bottom-left corner (i1) and
    // the one nearest the top-right corner (i2).
    void DoClockwise(long& i1, long& i2);
    // The half arc from the middle node k back to the arc's start (three nodes).
    void AddPCM(VF_List<VF_CoordLong>& list, long k);
    // The half arc from the arc's end back to the middle node k (three nodes).
    void AddCME(VF_List<VF_CoordLong>& list, long k);
    // Rewrites a part's statuses into notation 2 and closes it.
    void UpdCode(VF_List<VF_CoordLong>& list);
    void Reset();

    double margin;
    VF_Box3D box;
    VF_List<VF_CoordLong> boxOutline;
    VF_List<VF_CoordLong> outlineNodes;
    VF_List<VF_CoordLong> firstPart;
    VF_List<VF_CoordLong> secondPart;

private:
    void Walk(VF_List<VF_CoordLong>& part, long from, long to);
    // Centre, radius and signed sweep of the arc whose middle node is k.
    bool HalfArc(long k, API_Coord& centre, double& radius, double& sweep) const;
};
