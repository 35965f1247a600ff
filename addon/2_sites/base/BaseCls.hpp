// The common base of every site object and of the terrain model's placed
// objects. A command builds one on its stack: it copies the terrain mesh the
// object lies on (bounds, levels, skirt and user-data record), splits the
// terrain's surroundings into the two polygons that cut the object where it
// leaves the terrain, reads the selected polyline or hatch into node lists
// and edge records, and probes terrain heights.
#pragma once

#include <cstdint>

#include "addon/1_vocabulary/ElemData.hpp"
#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_LibPartSection.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/VF_Box3D.hpp"
#include "host/types/ApiElements.hpp"

struct CalculationVolume;
class BaseLP;

// One edge of an input polyline or of an offset edge: PrimPoly, shared with
// the framework's node-list helpers (framework/geometry/SegmentTools.hpp).

// One edge of a hatch outline as a chord.
struct PrimSeg {
    API_Coord start;
    API_Coord end;
    std::uint8_t straight;  // 1 straight edge, 0 the chord of an arc
};

// One edge of a hatch outline with its arc point.
struct Prim {
    VF_Coord3DLong start;
    VF_Coord3DLong end;
    VF_Coord3DLong mid;  // arc: halfway along the sweep, status 2; all zero when straight
    std::uint8_t kind;   // 1 straight, 0 arc
};

class BaseCls {
public:
    BaseCls();
    ~BaseCls();
    BaseCls(const BaseCls&) = delete;
    BaseCls& operator=(const BaseCls&) = delete;

    // Places the kind's objects that use the generated library part; the
    // base places nothing.
    virtual bool CreateWithMacro(VF_String& name, short a, short b, VF_List<CalculationVolume>* volumes,
                                 API_Element* element);
    // Removes what a new placement replaces; the base removes nothing.
    virtual bool DeleteOld(bool a, bool b);

    // The terrain: bounds, user-data record, cut polygons, skirt and levels.
    bool FillTerrainData(API_Element& mesh, bool fromPlan);
    // The bounds a placement reads from a terrain: the mesh's own body (its
    // outline, from its skirt's bottom to its highest node), else the host's
    // 3D bounds of the mesh. False when the host gives none, or refuses the
    // mesh's outline or its story's level.
    static bool TerrainBounds(const API_Element& mesh, API_Box3D& box);
    // The lowest and highest level of the terrain's surface, its skirt left
    // out. False when the mesh gives no nodes.
    static bool SurfaceLevels(const API_Element& mesh, double& lowest, double& highest);
    // Subtracts a placement point from every node of both cut polygons.
    void MoveTerrainPolys(API_Coord& origin);
    // Terrain height at a plan point; 0 when the probe fails.
    bool HeightPoint(API_Coord& point, double& z);
    bool HeightPoint(API_Coord3D& point, double& z);
    // The probe behind both: the terrain cut to a 0.5 square whose corner is
    // the point and which reaches into the terrain, within the given levels
    // (which the probe leaves as they are). False for a point outside the
    // terrain's outline; a point on it gets its height.
    static bool ProbeHeight(API_Element& mesh, double x, double y, double lowest, double highest, double& z);
    // Raises the terrain mesh's skirt to a negative level above meshLevel.
    bool UpdSkirtLevel(double& level);

    // The outline's edges offset by a distance to the left (right false) or
    // the right of their direction, neighbours joined again, vanished arcs
    // dropped; a right offset comes back reversed, so that a left edge and a
    // right edge run round the band. `regularize` cuts away the loops of an
    // offset that crosses itself.
    void Parallel(bool right, double& distance, VF_List<PrimPoly>& result, bool regularize);
    void ParallelRegularize(bool right, VF_List<PrimPoly>& list);

    long GetNArcs();
    static void PrimPolyReverse(VF_List<PrimPoly>& list);

    // The input element named by `input` read into the outline lists.
    bool PolyToData();
    // The start every band or wall made from a selected polyline takes: the
    // kind's library part (`part`, found once into `cache`; null when the
    // caller has found it), the terrain's data and the line read, the line
    // open, the dialogs set to create. False when the command ends here with
    // `code`: 0 when the part is missing (the library has said so), 43 when
    // the terrain or the line cannot be read, 45 for a closed line.
    // A new part of the kind's library part (lpIndex) laid along `plan` on
    // the terrain's story and layer `layer`, its ID text `id` in `memo` (the
    // caller's to dispose once true): its position the first node, its level
    // the terrain's, and `local` the nodes in its own frame with their
    // heights counted from the terrain's own level on its story (`base`).
    // False when the part cannot be had or the story cannot be read.
    bool NewPartAlong(API_Element& part, API_ElementMemo& memo, std::int32_t layer, const VF_String& id,
                      const VF_List<VF_Coord3DLong>& plan, VF_List<VF_Coord3DLong>& local, double& base) const;
    bool StartFromPolyline(const char* part, long& cache, API_Element& polyline, API_Element& mesh, CodeErrs& code);
    bool HatchToData(bool reverse, bool makePrims, bool allContours, bool closeFirst, bool markEnds);

    // Position, level and story of a placed library part, changed in the project.
    bool UpdPos(API_Element& element, API_Coord& pos);
    bool UpdLevel(API_Element& element, double& level);
    bool UpdLevelFloor(API_Element& element, double& level, short floor);
    bool UpdPosLevel(API_Element& element, API_Coord& pos, double& level);
    bool UpdPosLevelFloor(API_Element& element, API_Coord& pos, double& level, short floor);

    // The terrain parameters every placed part of the kind carries, written
    // into the adapter's block; kinds without them succeed at once.
    bool LibPartData(BaseLP* lp, Entities kind);
    // The part's sibling flags (0 for a sibling, -1 for none), stored.
    bool AssignUnID(API_Element& part, API_Guid& result, API_Guid& cut, API_Guid& fill, short kind);
    // The cut part subtracts from the terrain swept upwards, the fill part adds to it.
    bool CreateLink(API_Guid& cut, API_Guid& fill);
    // Removes every solid link whose target is the element.
    bool RemoveLinks(API_Element& element);
    // The library part that holds the terrain's body: its name, the saved
    // temporary part and its rewritten scripts, the final part, and the
    // placement of the kind's objects with it in one undo step.
    void CreateLPName(VF_String& name);
    // The generated part's name for a terrain identifier without its separator.
    static VF_String LPName(VF_String id);
    bool CreateLPTmp(VF_String& name, VF_Location& location);
    bool CreateLPTmp2DSect();
    bool CreateLPTmp3DSect(VF_String& name);
    bool CreateLPFinal(VF_String const& name);
    bool CreateLP(short kind, bool flag, short a, short b, VF_List<CalculationVolume>* volumes, API_Element* element);

    // The cut, fill and result parts linked to the listed parts, appended
    // once each; the appended parts are not expanded again.
    static bool GetAllObjs(VF_List<API_Element>& elements, Entities kind);
    static bool GetAllObjs(VF_List<ElemData>& elements);
    // The given parts and their siblings reduced to the result parts, selected.
    bool Results(VF_List<API_Element>& parts, Entities kind);
    // Dissolves the parts' objects: result parts stand alone, cut and fill
    // parts go; the parts' terrains are collected.
    bool Unlink(VF_List<API_Element>& parts, Entities kind, VF_List<API_Element>& terrains);
    bool Unlink(VF_List<ElemData>& parts, VF_List<API_Element>& terrains);
    // After one part of a triple changed: its siblings take its settings and
    // parameters, each keeping its identifiers and role.
    bool CopyData(API_Elem_Head& head, Entities kind, bool fromPlan);
    // The same for a ditch part and its partner; a material other than 0
    // becomes the partner's own.
    bool CopyDitchData(API_Elem_Head& head, Entities kind, bool fromPlan, short material);

    API_Element terrain;
    VF_Box3D terrainBox;
    UserData terrainUData;
    VF_List<VF_CoordLong> cutsPoly1;
    VF_List<VF_CoordLong> cutsPoly2;
    std::int32_t skirtMaterial;
    double meshLevel;
    double zMin;
    double zMax;
    API_Elem_Head input;
    VF_List<VF_Coord3DLong> outline3D;
    VF_List<VF_CoordLong> outline;
    VF_List<PrimPoly> primPolys;
    VF_List<PrimSeg> primSegs;
    VF_List<Prim> prims;
    bool closed;
    API_Element object;
    std::int64_t lpIndex;

private:
    // The temporary part's sections as CreateLPTmp last wrote them and the
    // unique ID the part got then: CreateLPFinal builds on them rather than
    // read the whole body back, while the part is still that one.
    struct ReadyTmp {
        VF_List<VF_LibPartSection> sections;
        VF_String ownUnID;
    } readyTmp;
};

