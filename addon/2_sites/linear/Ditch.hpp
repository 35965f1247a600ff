// The ditch tool: a channel cut into the terrain along an open polyline, two
// parts of `ZR_DITCH` sharing one parameter set: a "cut" part on the
// operators layer that the terrain loses, and a "result" part that shows the
// ditch. With one road part selected the ditch follows it: laid beside the
// line, away from the road, at the terrain heights along the line.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/DitchData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"

class DitchCls : public BaseRSWCls {
public:
    DitchCls();

    void Default();
    // A failed height step or creation is the command's failure: 43 (the
    // step leaves nothing behind).
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh, API_Element& road, bool following);
    CodeErrs Edit(VF_List<API_Element>& parts);

    bool DlgHandleExit(bool following, bool editing);
    bool GetProfileGeom(short profile, double& left, double& right, double& bottom);
    bool HeightsNew();
    bool HeightsNewAttached(API_Element& road);
    bool CreateObj();
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);

    // The side of the line away from a road part at `position` (mirrored or
    // not): +1 left, -1 right.
    static int SideAwayFrom(const VF_List<VF_CoordLong>& line, const API_Coord& position, bool mirrored);

    DitchData data;
    unsigned char changes[21] = {};  // the dialog's fields, the ID (20) last

    static long sLibIndex;
};
