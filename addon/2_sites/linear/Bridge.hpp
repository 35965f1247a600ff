// The bridge tool: a straight deck of "ZR_BRIDGE" over the terrain along a
// two-point polyline, its `perimetro_base` carrying the terrain heights of
// both ends; the terrain mesh operates on the part. Bridges can be brought
// up to date after terrain changes, and copies lose their terrain.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/records/BridgeData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"

class BridgeCls : public BaseCls {
public:
    BridgeCls();

    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);
    // Re-heights the bridge on its terrain. The link to the terrain is taken
    // off and put back; when any step between fails, the link is put back
    // all the same, so no bridge is left detached from its terrain.
    bool Update(API_Element& part);

    bool DlgHandleExit(bool editing);
    bool HeightsNew();
    bool CreateObj();
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);

    BridgeData data;
    unsigned char changes[25] = {};

    static long sLibIndex;
};

// Copies of bridges (and new bridges the user placed) stand alone: no
// terrain named, no solid link.
class BridgeNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};

void InstallBridgeNotify();
