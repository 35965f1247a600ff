// The road tool: a band of constant width along a polyline (its axis or one
// of its edges) or on a hatch, following the terrain at its edges, placed as
// three parts of the road part: a cut part that removes the excavation from
// the terrain, a fill part that adds the embankment, and the result part that
// shows the road. Also the road's settings, the edit of selected roads and
// the update after terrain changes.
#pragma once

#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/RoadData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"
#include "addon/2_sites/linear/RoadOpers.hpp"
#include "framework/core/VF_List.hpp"
#include "host/gsroot/Array.hpp"

#include <functional>

namespace RoadTool {
using SiteSteps::Undoable;
using SiteSteps::StoryLevel;
// The library index of the road part (looked for in the library folders and
// asked for when missing); false when it stays missing.
bool RoadPartIndex(long& index);
// The interface language plus one, as the road part keeps it.
double LanguageValue();
}  // namespace RoadTool

class RoadCls : public BaseRSWCls {
public:
    // Field ids of the road record, as the dialog's change flags know them.
    enum Field : short {
        kFLayer = 0, kFLeftCut, kFRightCut, kFLeftFill, kFRightFill, kFId, kFSurfaceMat, kFFillMat, kFCutMat,
        kFResolution, kFShow2D, kFPen2D, kFPen3D, kFObsShow, kFObsPen, kFObsLineType,
        kFCutDepth, kFFillDepth, kFCutExtension, kFFillExtension, kFieldCount
    };

    RoadCls();
    ~RoadCls();

    // The road dialog on the record: false on OK (record and flags taken),
    // true on Cancel.
    bool DlgHandleExit(bool alignmentEditable, bool fromLine, bool editing);
    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs CreateFromHatch(API_Element& hatch, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);
    CodeErrs Update(API_Element& part);

    // The three parts from the edges, heights and profiles; a template element
    // (or null) and the registered retaining walls (or null).
    bool CreateObj(API_Element* templ, VF_List<long>* obstacleCounts, VF_List<VF_CoordLong>* obstacleNodes);
    bool CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role,
                         VF_List<long>* obstacleCounts, VF_List<VF_CoordLong>* obstacleNodes);
    // Both terrain profiles from the edges (heights from the terrain).
    bool HeightsTerrain();
    // Every coordinate of the road moved by minus the origin.
    void MoveCoordinates(API_Coord& origin);

    // The update's steps.
    bool UpdateRemoveOpers(API_Guid& terrainGuid);
    bool UpdateStoreOpers(API_Guid& terrainGuid, API_Guid& cut, API_Guid& fill, API_Guid& result);
    bool UpdateCopyTerrain(API_Element& mesh, bool& created);
    bool UpdateBody(API_Element& part);
    bool UpdatePlanSections(API_Element& part);
    bool UpdateSectSections(API_Element& part);

    RoadData data;
    ChangeFlags<kFieldCount> changes;
    VF_List<API_Coord3D> leftProfile;
    VF_List<API_Coord3D> rightProfile;
    GS::Array<API_Guid> opers;
    VF_List<RoadOperData> operRecords;
    API_Element terrainCopy;
    // The three parts made by the last CreateObj (cut, fill, result).
    API_Guid made[3];

private:
    CodeErrs CreateAfterDialog(bool fromPolyline);
    // Writes the road's edges and profiles into a section part's parameters.
    bool WriteSection(const API_Guid& section, API_Element& part);
    // The edges and profiles as the road's parts keep them (the part's own frame).
    VF_List<VF_Coord3DLong> partLeft_, partRight_;
};
