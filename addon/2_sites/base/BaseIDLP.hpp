// The parameters every site-object part shares (indices 3 to 42): links to
// sibling parts and the terrain, the role in a cut, fill and result triple,
// terrain cut polygons, base perimeters, materials, pens and switches. The
// site-object adapters derive from it and name their own from 43 on.
//
// A placed part's parameters come from project files and from whoever edited
// the part's settings, so every read through this adapter is checked before
// its value is used: a real must be finite, a whole number must fit its type,
// a node list must hold finite coordinates, and a value with a range of its
// own (a width above 0, a count of at least 1, a slope up to upright) must lie
// in it. A read that fails the check fails, as a missing parameter does, and
// the command that asked for it ends with its error.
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

    // The values a stored parameter takes beyond being finite: any (the
    // default), above `low`, `low` or more, above `low` up to `high`, or
    // `low` or more below `high`.
    struct Range {
        enum class Kind : unsigned char { Any, Above, AtLeast, Within, Below };
        Kind kind = Kind::Any;
        double low = 0;
        double high = 0;
        bool Takes(double v) const;
    };
    static constexpr Range Above(double low) { return {Range::Kind::Above, low}; }
    static constexpr Range AtLeast(double low) { return {Range::Kind::AtLeast, low}; }
    static constexpr Range Within(double low, double high) { return {Range::Kind::Within, low, high}; }
    static constexpr Range Below(double low, double high) { return {Range::Kind::Below, low, high}; }
    // Upright, in radians, with room for the last bit of an angle converted from degrees.
    static constexpr double kUpright = 1.5707963267948966 + 1e-9;
    // A quarter turn, which an angle whose tangent is taken stays under.
    static constexpr double kQuarterTurn = 1.5707963267948966;
    // The range of parameter `index`; adapters name those of their own
    // indices and hand the others to their base, as with the names.
    virtual Range ParamRange(long index);

    // Checked reads (mode 0); writes (mode 1) go through as they are.
    bool ShrtPar(short& value, long index, short mode) override;
    bool AttributeIndexPar(int& value, long index, short mode) override;
    bool LngPar(long& value, long index, short mode) override;
    bool LngPar(int& value, long index, short mode) override;
    bool DblPar(double& value, long index, short mode) override;
    bool DblMatrixPar(VF_List<double>& values, long& rows, long& cols, long index, short mode) override;
    // Lists of whole numbers: every stored value finite and fitting the type
    // it is read as (a short for both short forms), or nothing is read.
    bool ShrtMatrixPar(VF_List<short>& values, long& rows, long& cols, long index, short mode) override;
    bool ShrtMatrixPar(VF_List<int>& values, long& rows, long& cols, long index, short mode) override;
    bool LngMatrixPar(VF_List<long>& values, long& rows, long& cols, long index, short mode) override;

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
    // Whether the stored real of parameter `index` is finite, fits between
    // `lowest` and `highest` once truncated to a whole number (when `whole`),
    // and lies in the parameter's range.
    bool StoredTakes(long index, bool whole, double lowest, double highest);
    // Whether every stored value of list `index` is finite and fits between
    // `lowest` and `highest` once truncated to a whole number.
    bool StoredListTakes(long index, double lowest, double highest);
    template <typename T>
    bool WholePar(T& value, long index, short mode);
    // Reads the element's memo, points the view at its parameters, runs the
    // writes and stores the changed parameters; the memo is always disposed.
    template <typename Writes>
    bool Change(API_Element& element, Writes writes);
    bool NodeRows(VF_List<VF_Coord3DLong>& nodes, long index, short mode);
};
