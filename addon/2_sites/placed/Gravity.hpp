// Setting ordinary host objects onto the terrain: copies of an object the
// user picks placed at clicked points, each at the terrain's height there,
// or the selected objects and lamps raised or lowered to the terrain under
// them. What it places or moves carries no record of the add-on.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

class GravityCls : public BaseCls {
public:
    // Places objects at clicked points; the terrain may be null.
    CodeErrs Create(API_Element* terrain);
    // Re-levels the elements that stand inside a terrain.
    CodeErrs Edit(VF_List<API_Element>& elements);
    // The index in `terrains` of the terrain under each element, -1 for none.
    bool Indexes(VF_List<API_Element>& elements);
    // The terrain height under every element that has a terrain.
    bool Heights(VF_List<API_Element>& elements);
    bool HeightPoint(API_Coord3D& point, double& z, bool onTerrain);

    VF_List<API_Element> terrains;
    VF_List<long> indexes;
    VF_List<double> heights;
};
