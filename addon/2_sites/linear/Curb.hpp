// The curb tool: one kerb part of "ZR_CURB" along an open polyline, on the
// side the user points to, its node list `kv_curb_node` carrying the terrain
// heights; the terrain mesh operates on the part.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/CurbData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"

class CurbCls : public BaseRSWCls {
public:
    CurbCls();

    void Default();
    // A failed height step or creation is the command's failure: 43, and the
    // step leaves nothing behind.
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);

    bool DlgHandleExit(bool flag);
    int InputDirection();
    bool HeightsNew();
    bool CreateObj();
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);

    CurbData data;
    unsigned char changes[12] = {};
    bool left = true;

    static long sLibIndex;
};
