// The cut and fill volumes of the objects linked to a terrain: measured on a
// copy of the terrain mesh while its links are taken away one object at a
// time, newest first, and written into the terrain's contour object.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/terrain/CalculationVolume.hpp"
#include "host/types/ApiSolidLink.hpp"

#include <vector>

struct CalculationData {
    CalculationData();
    API_Guid operatorGuid;
    std::int32_t linkTime;
    std::uint32_t linkSubTime;
    API_SolidOperationID operation;
    std::uint32_t linkFlags;
    API_Element element;
    VF_String operatorText;
    std::int16_t role;  // 0 none, 1 plateau, 2 road, 3 sidewalk, 4 railway, 5 ditch

    // Link order: by time, then by sub-time (unsigned).
    static bool Before(const CalculationData& a, const CalculationData& b);
};

class CalculationCls : public BaseCls {
public:
    CalculationCls();
    ~CalculationCls();

    CodeErrs Compute(API_Element& mesh);
    bool Volumes() { return VolumesFrom19(); }
    bool RemoveOpers();
    void StoreOpers(VF_List<API_Element>& plateaus, VF_List<API_Element>& roads, VF_List<API_Element>& sidewalks,
                    VF_List<API_Element>& railways, VF_List<API_Element>& ditches);
    void OrderOpers();
    bool CopyTerrain(bool& copied);
    bool VolumesFrom19();
    // The volume of the terrain copy; false when the host cannot measure it.
    bool MeshVolume(double& volume);

    GS::Array<API_Guid> operators;
    std::vector<CalculationData> links;
    VF_List<CalculationVolume> volumes;
    API_Element terrainCopy;
};
