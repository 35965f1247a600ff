// Free-standing walls: one placed part along an open polyline, its base line
// carrying the terrain height under every node, attached to the terrain so
// that the terrain trims it from below.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/WallData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/types/ApiNotify.hpp"

class WallCls : public BaseCls {
public:
    WallCls();

    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& walls);
    bool Update(API_Element& wall);

    bool DlgHandleExit();
    bool HeightsNew();
    bool CreateObj();

    static long sWaLPIdx;
    WallData data;
    unsigned char mask[12];
};

// The element events of walls: a copied wall, or one that arrives new while
// the add-on is not creating, loses its tie to the terrain.
class WallNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};
