// Retaining walls: one placed part whose two faces follow a polyline at the
// shared wall thickness, the body on the side the user picks, the top
// following the terrain along the base face. A wall may also be registered
// on a road or plateau part, whose own slopes then end at it.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/ObstacleData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/types/ApiNotify.hpp"

// One terrain vertex placed on a face edge.
struct ObstacleCos {
    double x, y, z;
    double dist;  // from the edge's start
};

class ObstacleCls : public BaseCls {
public:
    ObstacleCls();

    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& walls);
    CodeErrs Update(API_Element& wall);
    CodeErrs CreateAttachObstacle(API_Element& polyline, API_Element& mesh, API_Element& host, Entities kind);
    CodeErrs DetachObstacle(API_Element& host, Entities kind);

    bool DlgHandleExit(bool editing);
    // The side pick; `keepOrder` false reverses the line when the body lies on its left.
    bool InputDirection(bool keepOrder, bool& inputError);
    // Every arc of the line becomes `resolution` chords (at least one).
    void ToSegments();
    bool FillAll();
    bool HeightsNew(bool vertices);
    bool CreateObj(API_Element* from);
    bool InputObstacle(CodeErrs& code);

    // Geometry steps on node and edge lists.
    static void Causeway(const VF_List<PrimPoly>& edges, VF_List<VF_Coord3DLong>& nodes);
    static void CosRemove(VF_List<API_Coord3D>& verts);
    bool CosLocate(const VF_List<API_Coord3D>& verts, VF_List<long>& edgeOf);
    static void CosAdd(const VF_List<API_Coord3D>& verts, const VF_List<long>& edgeOf, VF_List<VF_Coord3DLong>& nodes,
                       VF_List<PrimPoly>& edges);
    void UpdParallel();

    static long sObLPIdx;
    ObstacleData data;
    unsigned char mask[12];
    API_Element hostPart;
    Entities hostKind;
    long pickedIndex;
    bool side;  // true: the body lies on the left of the line
    double thickness;
    VF_List<PrimPoly> otherPrims;
    VF_List<VF_Coord3DLong> otherNodes;

private:
    bool FindPart();
    bool WriteFaces(API_Element& wall, API_ElementMemo& memo, bool creating);
};

class ObstacleNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};

// The registered lines of a road or plateau part with one line removed: the
// line holding the picked node (counted from 1 over all lines in order).
// False, and nothing removed, for an index outside 1 ... total.
bool RemoveRegisteredLine(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, long picked);
