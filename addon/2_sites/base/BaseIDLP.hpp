// The parameters every site-object part shares (indices 3 to 42): links to
// sibling parts and the terrain, the role in a cut, fill and result triple,
// terrain cut polygons, base perimeters, materials, pens and switches. The
// site-object adapters derive from it and name their own from 43 on.
#pragma once

#include <cstdint>

#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/parts/BaseLP.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "host/types/ApiElements.hpp"

class BaseIDLP : public BaseLP {
public:
    enum {
        kIDresult = 3,
        kIDcut = 4,
        kIDfill = 5,
        kIDterrain = 6,
        kOperatore = 7,
        kPenna3D = 8,
        kMeshSkirtMaterial = 9,
        kMeshSkirt = 10,
        kMeshMinLevel = 11,
        kMeshMaxLevel = 12,
        kNodiOstacoli = 13,
        kOstacolo = 14,
        kCutsEnne = 15,
        kCutsNode = 16,
        kChangeLevel = 17,
        kSlopeIncFill = 18,
        kSlopeIncCut = 19,
        kCancellaObs = 20,
        kPerimetroBaseSX = 21,
        kPerimetroBaseDX = 22,
        kLevelMaterial = 23,
        kCutMaterial = 24,
        kFillMaterial = 25,
        kShow2d = 26,
        kPerimetroBase = 27,
        kQuotaMinima = 28,
        kQuotaMassima = 29,
        kMacroName = 30,
        kPennaFill = 31,
        kPennaBkgFill = 32,
        kPenna2D = 33,
        kResolArco = 34,
        kTlineaObs = 35,
        kPennaObs = 36,
        kShow2DObs = 37,
        kOriginalMeshLevel = 38,
        kKvCurbNode = 39,
        kMaterialCutSurf = 40,
        kOnlyFloorPlan = 41,
        kOnlyCut = 42,
    };

    BaseIDLP() = default;
    explicit BaseIDLP(API_AddParType** handle, std::int32_t kind = 0) : BaseLP(handle), kind(kind) {}

    const char* ParamName(long index) override;

    // The obstacle polygons: their node counts and all their nodes, polygon
    // after polygon. Mode 1 writes; any other mode reads, appending. Counts
    // that do not fit the stored array, or a node list that is not the sum of
    // the counts, are refused before anything changes.
    bool ostacolo(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, short mode);
    // Writes the two terrain cut polygons (no read form).
    bool cutsennenode(VF_List<VF_CoordLong>& first, VF_List<VF_CoordLong>& second);
    // Node lists of x, y, status, z rows: mode 1 writes, 0 appends what it
    // reads, other modes do nothing and succeed.
    bool perimetrobaseSX(VF_List<VF_Coord3DLong>& nodes, short mode);
    bool perimetrobaseDX(VF_List<VF_Coord3DLong>& nodes, short mode);
    bool perimetrobase(VF_List<VF_Coord3DLong>& nodes, short mode);
    bool paramnodes(VF_List<VF_Coord3DLong>& nodes, short mode);

    // Single parameters of one placed element, found by its header's guid.
    // Each change is stored only when every write succeeded.
    bool GetResol(API_Element& element, short& resol);
    // The part's role in its cut, fill and result triple: "cut", "fill",
    // "result", or an empty text for kinds that have no triple.
    bool GetOperator(API_Element& element, VF_String& role);
    bool UnlinkAttachTerrainNoUData(API_Element& element);
    // Links kept in the element's user-data record.
    bool GetAttachTerrain(Entities kind, API_Elem_Head& head, API_Guid& terrain, bool planFrom3D);
    bool UnlinkAttachTerrain(Entities kind, API_Element& element);
    bool GetAttachEntitiesDitch(API_Element& element, API_Guid* result, API_Guid* cut, Entities kind,
                                bool planFrom3D);
    bool GetAttachEntities(API_Element& element, API_Guid* result, API_Guid* cut, API_Guid* fill,
                           VF_String* role, Entities kind, bool planFrom3D);
    bool UnlinkAttachEntities(API_Element& element, Entities kind);
    bool SetChangeLevel(API_Element& element, short value);
    bool SetChangeLevel(API_Element& element, bool flag);
    bool InvertChangeLevel(API_Element& element);
    bool SetMeshSkirtMater(API_Element& element, short& value);
    bool SetMeshSkirt(API_Element& element, double& value);
    // Copies the terrain mesh's skirt material and/or skirt level onto the object.
    bool SetMeshSkirtMaterLevel(API_Element& element, API_Element& mesh, bool material, bool level);
    bool SetShow2D(API_Element& element, short value);
    bool ResetMacroName(API_Element& element);

    // The kind of the element served; selects how the part's role is found.
    std::int32_t kind = 0;

private:
    // Reads the element's memo, points the view at its parameters, runs the
    // writes and stores the changed parameters; the memo is always disposed.
    template <typename Writes>
    bool Change(API_Element& element, Writes writes);
    bool NodeRows(VF_List<VF_Coord3DLong>& nodes, long index, short mode);
};
