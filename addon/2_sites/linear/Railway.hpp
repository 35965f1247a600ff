// The railway tool: a band like a road's, along a polyline (as its axis or
// one of its edges) or between two edges of a hatch, carrying one or two
// tracks; three parts of "ZR_RAILWAY" (cut, fill, result) linked to the
// terrain, each with the terrain profiles under both edges.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/RailwayData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"

class RailwayCls : public BaseRSWCls {
public:
    RailwayCls();

    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs CreateFromHatch(API_Element& hatch, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);

    // Flags: 1 the placement may change, 2 drawn from a line (the width may
    // change), 4 editing a selection. False on OK, true when cancelled.
    bool DlgHandleExit(unsigned char flags);
    // The terrain profiles under both edges, as the road's.
    bool HeightsTerrain();
    void MoveCoordinates(API_Coord& origin);
    bool CreateObj();
    bool CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role);
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);

    RailwayData data;
    unsigned char changes[25] = {};
    VF_List<API_Coord3D> leftProfile;
    VF_List<API_Coord3D> rightProfile;

    static long sLibIndex;
};
