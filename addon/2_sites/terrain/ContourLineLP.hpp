// The parameters of the contour-line object of a terrain: its settings
// record, depth colours, terrain box and the cut and fill volumes it shows.
#pragma once

#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/CalculationVolume.hpp"
#include "framework/geometry/VF_Box3D.hpp"
#include "host/types/ApiAttributes.hpp"

class ContourLineLP : public BaseIDLP {
public:
    ContourLineLP() = default;
    explicit ContourLineLP(API_AddParType** handle) : BaseIDLP(handle, EntContourLine) {}

    const char* ParamName(long index) override;

    // 1 writes, any other mode reads; a failed read leaves the record as it was.
    bool Data(ContourLineData& record, short mode);
    // The four depth colours as 4 rows of red, green, blue. Reading needs
    // twelve values; fewer leave the colours as they were.
    bool rgbcolore(API_RGBColor& c1, API_RGBColor& c2, API_RGBColor& c3, API_RGBColor& c4, short mode);
    // The terrain box as (x min, y min), (x max, y max); write only.
    bool BBcoor(VF_Box3D& box);
    // The volumes as `quantita` (cut, fill) and `identificatori` (name,
    // terrain identifier), one row each. Reading replaces the list only when
    // both arrays fit together.
    bool Volumes(VF_List<CalculationVolume>& volumes, short mode);
    // Copies every parameter the settings do not set from this part into
    // the target's; the volumes too unless `noVolumes`.
    bool DataNotSet(ContourLineLP& target, bool noVolumes);
};
