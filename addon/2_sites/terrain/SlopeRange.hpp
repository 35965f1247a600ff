// The slope-range map of a terrain: a placed "ZR_SLOPE_RANGE" that receives
// the terrain's faces and their slopes and colours each face by its class.
// SlopeRangeCls places maps on terrains and edits existing ones.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"

class SlopeRangeCls : public BaseCls {
public:
    SlopeRangeCls();
    ~SlopeRangeCls();

    void Default();
    bool DlgHandleExit();
    CodeErrs Create(VF_List<API_Element>& terrains);
    bool CreateObj(API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& maps);
    bool EditGetSettings(VF_List<API_Element>& maps);
    bool EditUpdSettings(VF_List<API_Element>& maps);

    SlopeRangeData srData;
    SlopeRangeDataChg srChg;
};

// A slope map reads the faces of its terrain again, as placing it on the
// terrain as it is now would; the map stays at the origin with its settings.
bool SlopeMapFollow(API_Element& mesh, API_Element& map);
// Every slope map naming the terrain follows it.
bool SlopeMapsFollowTerrain(API_Element& mesh);
