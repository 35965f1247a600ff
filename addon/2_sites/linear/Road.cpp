/*
 * Builds and edits roads as three linked objects. Creation finds the library part, takes terrain
 * and outline, asks for settings, then derives heights and terrain profiles and places the parts
 * inside one undoable step. The edges and profiles are members filled by earlier steps and read by
 * later ones, so the steps depend on their order. CreateObj finally turns them into coordinates
 * relative to the first left point. Editing reads the first selected part, shows the same dialog
 * and writes the changed fields to the selected parts in turn.
 */
#include "addon/2_sites/linear/Road.hpp"

#include <chrono>
#include <cstring>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/RoadDlg.hpp"
#include "addon/2_sites/linear/RoadEdges.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/RoadProfile.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/Report.hpp"

namespace RoadTool {

bool RoadPartIndex(long& index)
{
    return VF_General::GetLPIdxFullLib(VF_String("ZR_ROAD", VF_String::EncASCII), index, true, VF_String(),
                                       API_LibTypeObject) &&
           index > 0;
}

double LanguageValue() { return static_cast<double>(gVF_Language + 1); }

}  // namespace RoadTool

namespace {

using Clock = std::chrono::steady_clock;

// Reports milliseconds since construction, not since the last report, so successive figures from
// one timer grow. The format needs one %u.
class Timer {
public:
    Timer() : begin_(Clock::now()) {}
    void Report(const char* format) const
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin_).count();
        ACAPI_WriteReport(format, false, static_cast<unsigned>(ms));
    }

private:
    Clock::time_point begin_;
};

// A placed element and its parameters, released on every path.
struct PartMemo {
    API_Element element;
    API_ElementMemo memo;
    bool ok = false;
    explicit PartMemo(const API_Guid& guid)
    {
        // Zeroed before the host calls, so the destructor can release the memo even when one of
        // them failed.
        std::memset(&element, 0, sizeof element);
        std::memset(&memo, 0, sizeof memo);
        element.header.guid = guid;
        ok = ACAPI_Element_Get(&element) == NoError &&
             ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError;
    }
    ~PartMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
    PartMemo(const PartMemo&) = delete;
    PartMemo& operator=(const PartMemo&) = delete;

    // Writes element and parameters back to the host. Without a mask an empty one is used, so no
    // field of the element itself is marked as changed.
    bool Change(const API_Element* mask = nullptr)
    {
        API_Element none;
        std::memset(&none, 0, sizeof none);
        GS::Array<API_Guid> guids;
        guids.Push(element.header.guid);
        return ACAPI_Element_ChangeParameters(guids, &element, &memo, mask != nullptr ? mask : &none) == NoError;
    }
};

void DeleteParts(std::initializer_list<API_Guid> guids)
{
    GS::Array<API_Guid> list;
    for (const API_Guid& g : guids)
        if (g != APINULLGuid)
            list.Push(g);
    if (list.GetSize() > 0)
        ACAPI_Element_Delete(list);
}

constexpr short kSectionFlagChanged = 67;

}  // namespace

RoadCls::RoadCls()
{
    siteName = "Road";
    data.Default();
    std::memset(&terrainCopy, 0, sizeof terrainCopy);
    for (API_Guid& g : made)
        g = APINULLGuid;
    lpIndex = -1;
}

RoadCls::~RoadCls() = default;

// The result is turned round: ShowDialog's true for OK becomes false here, so callers read true as
// a reason to stop. The change flags are taken over on OK alone. Without a line to draw from, the
// width shown is a fixed 0.1, which still meets the dialog's above-zero limit.
bool RoadCls::DlgHandleExit(bool alignmentEditable, bool fromLine, bool editing)
{
    CRoadDlg dlg;
    dlg.width = fromLine ? gMain.GetDbl(EntGlobal, 5) : 0.1;
    dlg.alignment = gMain.GetShrt(EntGlobal, 14);
    dlg.alignmentEnabled = alignmentEditable;
    if (!dlg.ShowDialog(&data, fromLine, editing))
        return true;
    changes = dlg.changes;
    return false;
}

void RoadCls::Default()
{
    data = gMain.roadData;
    gDlgCmd = 1;
    if (!DlgHandleExit(true, false, false))
        gMain.SetRoadData(data);
}

// Terrain and outline are checked before the dialog opens, so a bad line fails without asking for
// settings. A library part that isn't found and a cancelled dialog both end with kErrNone: nothing
// was made, but no error is raised.
CodeErrs RoadCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    const Timer timer;
    long index = 0;
    if (!RoadTool::RoadPartIndex(index))
        return kErrNone;
    lpIndex = index;
    timer.Report("GetLPIIdxFull: %u");
    input = polyline.header;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    timer.Report("FillTerrainData: %u");
    if (!PolyToData() || primPolys.IsEmpty())
        return kErrOperation;
    timer.Report("PolyData: %u");
    gDlgCmd = 2;
    data = gMain.roadData;
    if (DlgHandleExit(true, true, false))
        return kErrNone;
    gMain.SetRoadData(data);
    timer.Report("GettingLotOfStuff: %u");
    // Width and placement are not part of the road record: the dialog writes them straight to the
    // global settings, so they must be read after it closes.
    const double width = gMain.GetDbl(EntGlobal, 5);
    const short alignment = gMain.GetShrt(EntGlobal, 14);
    timer.Report("UpdateObstacle: %u");
    if (!RoadEdges::SideEdges(*this, alignment, width))
        return kErrOperation;
    timer.Report(alignment == 1 ? "Type1: %u" : alignment == 2 ? "Type2: %u" : "Type3: %u");
    if (!UnifyParallels())
        return kErrOperation;
    timer.Report("UnifyParallels: %u");
    return CreateAfterDialog(true);
}

CodeErrs RoadCls::CreateAfterDialog(bool fromPolyline)
{
    const Timer timer;
    // Any failure inside the step is a failed command, rolled back whole: a
    // band whose outline the host will not take, or whose sides cannot be
    // split, is not made.
    const CodeErrs code = SiteSteps::StepOk([&] {
        // A line has no hatch yet, so the outline is made inside the undoable step and Causeway
        // follows it. CreateFromHatch has already called Causeway, and running it again here would
        // repeat that work.
        if (fromPolyline) {
            if (!CreateHatch(terrain.header.floorInd))
                return false;
            timer.Report("Hatchcreated: %u");
            if (!Causeway())
                return false;
            timer.Report("Causeway: %u");
        }
        if (!HeightsNew())
            return false;
        timer.Report("HeightsNew: %u");
        if (!HeightsTerrain())
            return false;
        timer.Report("HeightsTerrain: %u");
        return CreateObj(nullptr, nullptr, nullptr);
    });
    timer.Report("Undoable creation: %u");
    if (code != kErrNone)
        return code;
    timer.Report("Generating road from line: %u");
    return kErrNone;
}

CodeErrs RoadCls::CreateFromHatch(API_Element& hatch, API_Element& mesh)
{
    long index = 0;
    if (!RoadTool::RoadPartIndex(index))
        return kErrNone;
    lpIndex = index;
    input = hatch.header;
    if (!FillTerrainData(mesh, true) || !HatchToData(false, true, false, true, false))
        return kErrOperation;
    gDlgCmd = 2;
    data = gMain.roadData;
    // The hatch gives the outline, so width and placement are both locked in this dialog.
    if (DlgHandleExit(false, false, false))
        return kErrNone;
    gMain.SetRoadData(data);
    if (!AskExtremes())
        return kErrNone;
    if (!Causeway())
        return kErrNone;
    return CreateAfterDialog(false);
}

bool RoadCls::HeightsTerrain()
{
    return RoadProfile::Heights(terrain, zMin, zMax, leftPts, rightPts, leftProfile, rightProfile);
}

// The base class moves what it holds; the two profiles belong to this class and need the same
// shift, or they would part from the edges.
void RoadCls::MoveCoordinates(API_Coord& origin)
{
    BaseRSWCls::MoveCoordinates(origin);
    RoadProfile::Move(leftProfile, origin);
    RoadProfile::Move(rightProfile, origin);
}

// Fills one part's parameters and places it. Cut, fill and result get the same geometry and
// settings; the role text and the layer set them apart. A failed write of a required parameter
// returns before anything is placed.
bool RoadCls::CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role,
                              VF_List<long>* obstacleCounts, VF_List<VF_CoordLong>* obstacleNodes)
{
    element.header.layer = layer;
    RoadLP lp(memo.params);
    VF_String op(role, VF_String::EncASCII);
    long terrainFlag = terrain.header.guid == APINULLGuid ? -1 : 0;
    long original = -1;
    if (!lp.perimetrobaseSX(leftPts, 1) || !lp.perimetrobaseDX(rightPts, 1) || !lp.roadSX(leftProfile, 1) ||
        !lp.roadDX(rightProfile, 1) || !lp.StrPar(op, BaseIDLP::kOperatore, 1) ||
        !lp.LngPar(terrainFlag, BaseIDLP::kIDterrain, 1) || !lp.LngPar(original, RoadLP::kIDoriginal, 1) ||
        !lp.Data(data, 1))
        return false;
    double storyLevel = 0.0;
    if (!RoadTool::StoryLevel(terrain.header.floorInd, storyLevel))
        return false;
    // The mesh level counts from its story, so the story's height is added: 0.5 on a story at 3.0
    // is stored as 3.5.
    double meshLevelAbs = terrain.mesh.level + storyLevel;
    if (!lp.DblPar(meshLevelAbs, BaseIDLP::kOriginalMeshLevel, 1))
        return false;
    double language = RoadTool::LanguageValue();
    lp.DblPar(language, RoadLP::kLanguage, 1);
    if (!LibPartData(&lp, EntRoad))
        return false;
    if (obstacleCounts != nullptr && obstacleNodes != nullptr && !lp.ostacolo(*obstacleCounts, *obstacleNodes, 1))
        return false;
    memo.params = lp.params.GetHandle();
    SiteSteps::SetID(memo, data.id);
    return SiteSteps::CreateOwn(element, memo, false);
}

// Places cut, fill and result in that order, then ties them together and to the terrain. It
// changes its inputs: the right edge is reversed, and edges, profiles and obstacle nodes are moved
// to the new origin, so the same lists cannot go through a second call without being rebuilt.
bool RoadCls::CreateObj(API_Element* templ, VF_List<long>* obstacleCounts, VF_List<VF_CoordLong>* obstacleNodes)
{
    const Timer timer;
    for (API_Guid& g : made)
        g = APINULLGuid;
    if (leftPts.IsEmpty() || rightPts.IsEmpty())
        return false;
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_ElemType_Object;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError)
        return false;
    // A part placed at an absolute height needs its story's level: without
    // the story the parts would stand nowhere sensible.
    double storyLevel = 0.0;
    if (!RoadTool::StoryLevel(terrain.header.floorInd, storyLevel))
        return false;

    const SiteSteps::OperatorsLayerScope operators;
    if (!operators.Ok())
        return false;
    const short operatorsLayer = operators.Index();

    std::int32_t resultLayer = data.layer;
    if (templ != nullptr) {
        // A template passes on its whole element, library index, pen and angle included; position
        // and level are still replaced below.
        element = *templ;
        resultLayer = templ->header.layer;
    } else {
        element.header.typeID = API_ElemType_Object;
        element.header.variationID = static_cast<API_ElemVariationID>(0);
        element.header.floorInd = terrain.header.floorInd;
        element.object.libInd = static_cast<std::int32_t>(lpIndex);
        element.object.angle = 0.0;
        element.object.reflected = false;
        element.object.pen = data.pen3D;
    }

    RoadProfile::Reverse(rightPts);
    // Taken as a copy before the move, because the first left point itself then becomes 0,0. A
    // point at 12,9 with the origin at 10,5 ends as 2,4.
    API_Coord origin{leftPts[0].c.x, leftPts[0].c.y};
    MoveCoordinates(origin);
    if (obstacleNodes != nullptr)
        RoadProfile::Move(*obstacleNodes, origin);
    element.object.pos = origin;
    // An object's level counts from its story. On a story at 3.0 the level is -3.0, which puts the
    // object's base at absolute height 0, so the heights in the parameters can be absolute.
    element.object.level = -storyLevel;

    // Each part needs its own fresh parameter list, because the memo is released at the end of
    // every pass.
    auto params = [&](API_ElementMemo& memo) {
        std::memset(&memo, 0, sizeof memo);
        return VF_LibPart::Params(lpIndex, &memo.params, nullptr, nullptr, nullptr) && memo.params != nullptr;
    };
    const char* roles[3] = {"cut", "fill", "result"};
    const std::int32_t layers[3] = {operatorsLayer, operatorsLayer, resultLayer};
    API_Element parts[3] = {element, element, element};
    gIsCreating = true;
    for (int k = 0; k < 3; ++k) {
        API_ElementMemo memo;
        const bool ok = params(memo) && CreateObjSingle(parts[k], memo, layers[k], roles[k], obstacleCounts, obstacleNodes);
        ACAPI_DisposeElemMemoHdls(&memo);
        if (!ok) {
            gIsCreating = false;
            // A road is all three parts or none.
            if (k == 2)
                DeleteParts({parts[0].header.guid, parts[1].header.guid});
            else if (k == 1)
                DeleteParts({parts[0].header.guid});
            return false;
        }
        made[k] = parts[k].header.guid;
    }

    const VF_String roadId = GuidText(parts[2].header.guid);
    // From here on a failure just returns false and leaves the three parts standing.
    // CreateAfterDialog runs this inside a step that is rolled back as a whole.
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k)
        ok = AssignUnID(parts[k], made[2], made[0], made[1], EntRoad);
    if (ok) {
        UserData ud;
        ok = ud.LinkEntities(EntRoad, parts[0], parts[1], parts[2], terrain, roadId, templ != nullptr);
    }
    if (ok)
        ok = CreateLink(made[0], made[1]) && SiteSteps::HaveBodies({made[0], made[1], made[2]});
    if (ok)
        ok = ACAPI_Automate('RBLD') == NoError;
    timer.Report("Generating road object: %u");
    return ok;
}

// Takes the settings of the first part as those the dialog shows for the whole selection. Layer,
// ID and pen are read from the element rather than from the parameters.
bool RoadCls::EditGetSettings(VF_List<API_Element>& parts)
{
    if (parts.IsEmpty())
        return false;
    PartMemo first(parts[0].header.guid);
    if (!first.ok)
        return false;
    RoadLP lp(first.memo.params);
    if (!lp.Data(data, 0))
        return false;
    data.layer = first.element.header.layer;
    if (!VF_Element::GetInfoString(first.element, data.id))
        return false;
    data.pen3D = first.element.object.pen;
    return true;
}

// Applies just the changed fields, so roads with different settings can be edited together. With
// resolutions of 8 and 12 and a new left cut angle, both get the angle and keep their 8 and 12.
bool RoadCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    if (!changes.Any())
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (changes.flag[kFLayer])
        API_ELEM_MASK_SET(mask, header, layer);
    if (changes.flag[kFPen3D])
        API_ELEM_MASK_SET(mask, object, pen);
    for (long i = 0; i < parts.GetCount(); ++i) {
        PartMemo part(parts[i].header.guid);
        if (!part.ok)
            return false;
        // Both values are set on every part, but the host takes them up just where the mask marks
        // them, so an unchanged layer or pen stays the part's own.
        part.element.header.layer = data.layer;
        part.element.object.pen = data.pen3D;
        RoadLP lp(part.memo.params);
        RoadData own;
        if (!lp.Data(own, 0))
            return false;
        // Layer, ID and 3D pen are left out here: they belong to the element or its memo and are
        // handled separately.
        for (short id : {kFLeftCut, kFRightCut, kFLeftFill, kFRightFill, kFSurfaceMat, kFFillMat, kFCutMat,
                         kFResolution, kFShow2D, kFPen2D, kFObsShow, kFObsPen, kFObsLineType, kFCutDepth,
                         kFFillDepth, kFCutExtension, kFFillExtension}) {
            if (!changes.flag[id])
                continue;
            switch (id) {
            case kFLeftCut: own.leftCutAngle = data.leftCutAngle; break;
            case kFRightCut: own.rightCutAngle = data.rightCutAngle; break;
            case kFLeftFill: own.leftFillAngle = data.leftFillAngle; break;
            case kFRightFill: own.rightFillAngle = data.rightFillAngle; break;
            case kFSurfaceMat: own.surfaceMat = data.surfaceMat; break;
            case kFFillMat: own.fillMat = data.fillMat; break;
            case kFCutMat: own.cutMat = data.cutMat; break;
            case kFResolution: own.resolution = data.resolution; break;
            case kFShow2D: own.show2D = data.show2D; break;
            case kFPen2D: own.pen2D = data.pen2D; break;
            case kFObsShow: own.obstacleShow2D = data.obstacleShow2D; break;
            case kFObsPen: own.obstaclePen = data.obstaclePen; break;
            case kFObsLineType: own.obstacleLineType = data.obstacleLineType; break;
            case kFCutDepth: own.cutDepth = data.cutDepth; break;
            case kFFillDepth: own.fillDepth = data.fillDepth; break;
            case kFCutExtension: own.cutExtension = data.cutExtension; break;
            case kFFillExtension: own.fillExtension = data.fillExtension; break;
            default: break;
            }
        }
        double language = RoadTool::LanguageValue();
        if (!lp.Data(own, 1))
            return false;
        lp.DblPar(language, RoadLP::kLanguage, 1);
        part.memo.params = lp.params.GetHandle();
        // Each road keeps its own ID unless the user typed a new one.
        if (changes.flag[kFId]) {
            // The memo owns this string, so the old one is freed before the new one takes its
            // place; the new one is released with the memo by PartMemo's destructor.
            delete part.memo.elemInfoString;
            part.memo.elemInfoString = new GS::UniString(VF_ToUniString(data.id));
        }
        if (!part.Change(&mask))
            return false;
        parts[i] = part.element;
        if (!CopyData(part.element.header, EntRoad, false))
            return false;
    }
    return true;
}

// Runs read, dialog and update in turn, with width and placement locked in the dialog.
CodeErrs RoadCls::Edit(VF_List<API_Element>& parts)
{
    ACAPI_Element_DeselectAll();
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); },
                               [&] { return DlgHandleExit(false, false, true); },
                               [&] { return EditUpdSettings(parts); });
}
