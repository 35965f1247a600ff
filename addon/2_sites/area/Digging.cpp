/*
 * Creates, edits and refreshes plateaus on a terrain. Creation loads the terrain, turns a hatch
 * into an outline, reads the ground heights along it, then places three parts from one parameter
 * set and links them. The order counts: the heights need the outline in plan coordinates, and
 * CreateObj then shifts that outline, together with the terrain polygons, to the part's own
 * origin. Editing reads the record of the first part, lets the dialog change it and writes just
 * the flagged fields to each part. Updating reloads the linked terrain and rewrites the levels and
 * cut nodes that depend on it.
 */
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/base/PartEdit.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/DiggingLP.hpp"
#include "addon/2_sites/area/PlateauDlg.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"

#include <cmath>
#include <cstring>

// Both indices are shared by all builders and are filled through FindParts, so an entry point
// calls it before it places parts or compares a libInd.
long DiggingCls::sDiLPIdx = -1;
long DiggingCls::sDiSlopeLPIdx = -1;

namespace {

VF_String Ascii(const char* s) { return VF_String(s, VF_String::EncASCII); }

// A zeroed element serves as a change mask that selects no field, and as a blank that needs just a
// guid before it is fetched.
void ZeroElement(API_Element& e) { std::memset(&e, 0, sizeof e); }

}  // namespace

DiggingCls::DiggingCls() : slopeStart{0.0, 0.0}, direction(0.0)
{
    data.Default();
    // With no flag set, EditUpdSettings writes nothing, so the mask has a meaning even before a
    // dialog has run.
    std::memset(mask, 0, sizeof mask);
}

bool DiggingCls::FindParts()
{
    // Both kinds must be found, because whether a plateau is sloped is known only after the
    // dialog.
    return VF_General::GetLPIdxFullLib(Ascii("ZR_PLATEAU"), sDiLPIdx, true, VF_String(), API_LibTypeObject) &&
           VF_General::GetLPIdxFullLib(Ascii("ZR_SLOPED_PLATEAU"), sDiSlopeLPIdx, true, VF_String(),
                                       API_LibTypeObject);
}

// Edits the stored defaults without placing anything. The dialog works on the copy in data, so a
// cancel leaves gMain as it was.
void DiggingCls::Default()
{
    data = gMain.diggingData;
    gDlgCmd = 1;
    if (DlgHandleExit(false, false))
        return;
    gMain.SetDiggingData(data);
    // The three obstacle settings are handed on separately too, here and in CreateFromHatches, so
    // both ways of storing the defaults keep them in step.
    gMain.UpdateObstacleData(data.obstacleShow2D, data.obstaclePen, data.obstacleLineType);
}

bool DiggingCls::DlgHandleExit(bool editMode, bool allSloped)
{
    CPlateauDlg dlg;
    const bool ok = dlg.ShowDialog(&data, editMode, allSloped);
    if (ok) {
        // The copy takes 19 flags, one for each index EditUpdSettings may ask for, so the dialog's
        // flag array must be at least that long.
        std::memcpy(mask, dlg.changes.flag, sizeof mask);
        return false;
    }
    // Leaving by the extra button counts as going on, but it copies no flags: mask keeps what it
    // held before.
    return !dlg.base.extraButton;
}

// Takes the slope line as two points: the first becomes the slope's start in plan coordinates, and
// the direction runs from the first to the second. CreateObjSingle later makes the start relative
// to the part.
bool DiggingCls::InputCoAngle(bool& failed)
{
    failed = false;
    API_Coord3D p1{}, p2{};
    API_Neig n1{}, n2{};
    const VF_String first = TerrainCommon::Text(TerrainCommon::kPrompts, 5);
    const VF_String second = TerrainCommon::Text(TerrainCommon::kPrompts, 6);
    const GSErrCode err = VF_User_Input_Line(p1, p2, n1, n2, first, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                             nullptr, second, nullptr, false, nullptr, nullptr, 0, nullptr, nullptr,
                                             true);
    if (err != NoError) {
        // A cancel is no failure, so the caller can end quietly on it and report an error for
        // anything else.
        failed = err != APIERR_CANCEL;
        return false;
    }
    slopeStart = {p1.x, p1.y};
    // The angle is in radians from the x axis: from (0, 0) to (0, 2) it is about 1.571, and to
    // (-2, 0) about 3.142.
    direction = std::atan2(p2.y - p1.y, p2.x - p1.x);
    // Two points within 1e-7 of each other give no usable direction, so the angle of their
    // rounding noise is replaced by 0.
    if (std::fabs(p2.y - p1.y) < 1e-7 && std::fabs(p2.x - p1.x) < 1e-7)
        direction = 0.0;
    return true;
}

// Needs terrain and outline3D filled, and has to run before CreateObj moves the outline away from
// its place in the plan.
bool DiggingCls::HeightsNew() { return SiteSteps::GroundHeights("Plateau", terrain, outline3D); }

CodeErrs DiggingCls::CreateFromHatch(API_Element& hatch, API_Element& mesh)
{
    VF_List<API_Element> one;
    one.AddData(hatch, -1);
    return CreateFromHatches(one, mesh);
}

// Places one plateau for each hatch with a single dialog and, for sloped ones, a single slope line
// shared by all. Missing library parts, an empty list and a cancel all end with kErrNone.
CodeErrs DiggingCls::CreateFromHatches(VF_List<API_Element>& hatches, API_Element& mesh)
{
    if (!FindParts() || hatches.GetCount() == 0)
        return kErrNone;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    // A lone hatch that gives no outline ends the command before the dialog opens. With several
    // hatches a bad one is met inside the step below.
    if (hatches.GetCount() == 1) {
        input = hatches[0].header;
        if (!HatchToData(true, false, false, true, false))
            return kErrOperation;
    }
    data = gMain.diggingData;
    direction = 0.0;
    gDlgCmd = 2;
    if (DlgHandleExit(false, false))
        return kErrNone;
    gMain.SetDiggingData(data);
    gMain.UpdateObstacleData(data.obstacleShow2D, data.obstaclePen, data.obstacleLineType);
    if (data.sloped == 1) {
        bool failed = false;
        if (!InputCoAngle(failed))
            return failed ? static_cast<CodeErrs>(28) : kErrNone;
    }
    // FillTerrainData fills the member terrain, so the loop passes it a separate copy and not the
    // member itself.
    API_Element terrainCopy = terrain;
    return AreaTools::StepWithVolumes(
        [&] {
            bool ok = true;
            // The terrain is loaded anew for each hatch, because CreateObj has shifted the terrain
            // polygons to the previous plateau's origin. The first hatch that fails ends the loop
            // and fails the step.
            for (long i = 0; i < hatches.GetCount() && ok; ++i) {
                input = hatches[i].header;
                ok = FillTerrainData(terrainCopy, true) && HatchToData(true, false, false, true, false) &&
                     HeightsNew() && CreateObj();
            }
            return ok;
        },
        terrain);
}

// Writes the parameters of one of the three parts and places it. The outline must already be
// relative to the part's origin and object must hold its position, since the slope's start is
// derived from it.
bool DiggingCls::CreateObjSingle(API_Element& element, API_ElementMemo& memo, bool sloped, std::int32_t layer,
                                 const char* role, API_Guid& made)
{
    DiggingLP lp(memo.params, sloped);
    element.header.layer = layer;
    VF_String roleText = Ascii(role);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    // Height of the terrain from the project's zero: a story at 3.0 with a mesh level of 0.5 gives
    // 3.5.
    double original = terrain.mesh.level + storyLevel_;
    short language = static_cast<short>(gVF_Language + 1);
    // The chain stops at the first parameter that is refused, and then no part is placed.
    bool ok = lp.perimetrobase(outline3D, 1) && lp.StrPar(roleText, BaseIDLP::kOperatore, 1) &&
              lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) && lp.Data(data, sloped, 1) &&
              lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.ShrtPar(language, DiggingLP::kLanguage, 1) &&
              LibPartData(&lp, EntDigging);
    if (ok && sloped) {
        // The slope's start is stored relative to the part: a start at (12, 5) for a part at (10,
        // 4) becomes (2, 1).
        double x = slopeStart.x - object.object.pos.x, y = slopeStart.y - object.object.pos.y;
        // Numbers 48, 49 and 46 have names only while lp is sloped, see DiggingLP::ParamName. The
        // slope itself was already written by Data.
        ok = lp.DblPar(x, 48, 1) && lp.DblPar(y, 49, 1) && lp.DblPar(direction, 46, 1);
    }
    memo.params = lp.params.GetHandle();
    if (!ok)
        return false;
    if (!SiteSteps::CreateOwn(element, memo, false))
        return false;
    // The guid is read after the placing, as the element has none of its own before.
    made = element.header.guid;
    return true;
}

// Places the cut, fill and result parts at the outline's first node and links them to each other
// and the terrain. It changes outline3D and the terrain polygons, so a second plateau needs them
// loaded again.
bool DiggingCls::CreateObj()
{
    const bool sloped = data.sloped == 1;
    API_Element tmpl;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(sloped ? sDiSlopeLPIdx : sDiLPIdx, tmpl, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const SiteSteps::OperatorsLayerScope operators;
    // Four nodes are the least: a triangle whose last node repeats the first. That repeat is
    // dropped below, once the nodes are shifted.
    bool ok = operators.Ok() && outline3D.GetCount() >= 4;
    API_Guid cut = APINULLGuid, fill = APINULLGuid, result = APINULLGuid;
    if (ok) {
        tmpl.header.floorInd = terrain.header.floorInd;
        tmpl.object.pen = data.pen3D;
        SiteSteps::SetID(memo, data.id);
        // The first node becomes the origin: nodes (10, 4) and (12, 4) turn into (0, 0) and (2,
        // 0). The terrain polygons get the same shift so that they still match the outline.
        API_Coord origin{outline3D[0].c.x, outline3D[0].c.y};
        for (long i = 0; i < outline3D.GetCount(); ++i) {
            outline3D[i].c.x -= origin.x;
            outline3D[i].c.y -= origin.y;
        }
        MoveTerrainPolys(origin);
        outline3D.DeleteData(outline3D.GetCount() - 1);
        tmpl.object.pos = origin;
        // CreateObjSingle takes the position from object, so it has to be set before the first
        // part is made.
        object = tmpl;
        // A missing story fails the plateau: its parts would stand at no level.
        ok = SiteSteps::StoryLevel(terrain.header.floorInd, storyLevel_);
        // An object's level counts from its story, so the negative story level puts the part at
        // the project's zero: a story at 3.0 gives -3.0.
        tmpl.object.level = -storyLevel_;
        double level = data.level;
        ok = ok && UpdSkirtLevel(level);
    }
    if (ok) {
        gIsCreating = true;
        const std::int32_t opLayer = operators.Index();
        API_Element c = tmpl, f = tmpl, r = tmpl;
        API_ElementMemo mc{}, mf{}, mr{};
        for (API_ElementMemo* m : {&mc, &mf, &mr}) {
            // Each part gets its own copy of the parameters, as each one writes its own role and
            // each memo is disposed of separately.
            m->params = VF_Params(memo.params).CopyParams();
            SiteSteps::SetID(*m, data.id);
        }
        ok = CreateObjSingle(c, mc, sloped, opLayer, "cut", cut);
        auto remove = [](const API_Guid& g) {
            GS::Array<API_Guid> one;
            one.Push(g);
            ACAPI_Element_Delete(one);
        };
        // When a later part fails, the ones placed before it are deleted, so no plateau is left
        // with one or two parts.
        if (ok && !(ok = CreateObjSingle(f, mf, sloped, opLayer, "fill", fill)))
            remove(cut);
        // The result goes on the layer the user chose, while cut and fill go on the operators'
        // layer.
        if (ok && !(ok = CreateObjSingle(r, mr, sloped, data.layer, "result", result))) {
            remove(cut);
            remove(fill);
        }
        for (API_ElementMemo* m : {&mc, &mf, &mr})
            ACAPI_DisposeElemMemoHdls(m);
        if (!ok) {
            gIsCreating = false;
        } else {
            // All three parts receive the same three guids, which is why this waits until the last
            // one is placed.
            ok = AssignUnID(c, result, cut, fill, EntDigging) && AssignUnID(f, result, cut, fill, EntDigging) &&
                 AssignUnID(r, result, cut, fill, EntDigging);
            UserData ud;
            ok = ok && ud.LinkEntities(EntDigging, c, f, r, terrain, false) && CreateLink(cut, fill);
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// Fills the dialog's record from the first part alone. Values in which the other parts differ stay
// theirs unless the user changes that field.
bool DiggingCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    if (parts.GetCount() == 0 || !FindParts())
        return false;
    API_Element& first = parts[0];
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(first.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The library part, not a parameter, tells a sloped plateau from a level one.
    const bool sloped = first.object.libInd == sDiSlopeLPIdx;
    DiggingLP lp(memo.params, sloped);
    bool ok = lp.Data(data, sloped, 0);
    if (ok && sloped)
        ok = lp.DblPar(direction, 46, 0);
    // lp lets go of the handle before the memo that holds it is disposed of.
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    // Layer, pen and ID belong to the element and not to its parameters, so Data does not bring
    // them.
    data.layer = first.header.layer;
    data.pen3D = first.object.pen;
    return AreaTools::ElementID(first.header.guid, data.id);
}

// One level plateau is enough to clear the flag. An empty list would leave it true, but Edit has
// EditGetSettings turn that down first.
bool DiggingCls::EditAllSlopes(bool& allSloped, VF_List<API_Element>& parts)
{
    if (!FindParts())
        return false;
    allSloped = true;
    for (long i = 0; i < parts.GetCount(); ++i)
        if (parts[i].object.libInd != sDiSlopeLPIdx)
            allSloped = false;
    return true;
}

bool DiggingCls::EditUpdSettings(VF_List<API_Element>& parts, bool allSloped)
{
    bool any = false;
    for (unsigned char m : mask)
        any = any || m != 0;
    // Without a changed field no element is touched, and this still counts as success.
    if (!any)
        return true;
    API_Element elemMask;
    ZeroElement(elemMask);
    // Bytes of 0xFF select a field in the change mask. Layer and pen are assigned to every part
    // below, but take effect only where selected here.
    if (mask[2])
        std::memset(&elemMask.header.layer, 0xFF, sizeof elemMask.header.layer);
    if (mask[13])
        std::memset(&elemMask.object.pen, 0xFF, sizeof elemMask.object.pen);
    for (long i = 0; i < parts.GetCount(); ++i) {
        API_Element e = parts[i];
        if (ACAPI_Element_Get(&e) != NoError)
            return false;
        e.header.layer = data.layer;
        e.object.pen = data.pen3D;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
            ACAPI_DisposeElemMemoHdls(&memo);
            return false;
        }
        // In a mixed selection even sloped plateaus are handled as level, so Data leaves their
        // slope alone.
        const bool sloped = allSloped && e.object.libInd == sDiSlopeLPIdx;
        DiggingLP lp(memo.params, sloped);
        DiggingData own;
        // The part's own values are read first and the flagged ones laid over them. If only the
        // level changed, from 2.0 to 3.5, each part keeps its own angles and materials.
        bool ok = lp.Data(own, sloped, 0);
        if (ok) {
            if (mask[1]) own.level = data.level;
            if (mask[3]) own.cutAngle = data.cutAngle;
            if (mask[4]) own.fillAngle = data.fillAngle;
            if (mask[6]) own.levelMat = data.levelMat;
            if (mask[7]) own.fillMat = data.fillMat;
            if (mask[8]) own.cutMat = data.cutMat;
            if (mask[9] && sloped) own.slope = data.slope;
            if (mask[10]) own.resolution = data.resolution;
            if (mask[11]) own.show2D = data.show2D;
            if (mask[12]) own.pen2D = data.pen2D;
            if (mask[14]) own.obstacleShow2D = data.obstacleShow2D;
            if (mask[15]) own.obstaclePen = data.obstaclePen;
            if (mask[16]) own.obstacleLineType = data.obstacleLineType;
            if (mask[17]) own.cutExtension = data.cutExtension;
            if (mask[18]) own.fillExtension = data.fillExtension;
            short language = static_cast<short>(gVF_Language + 1);
            ok = lp.Data(own, sloped, 1) && lp.ShrtPar(language, DiggingLP::kLanguage, 1);
        }
        memo.params = lp.params.GetHandle();
        lp.params.SetHandle(nullptr);
        // The element ID is written only when the user changed it, so that
        // editing several plateaus keeps each one's own ID otherwise.
        if (ok && mask[5])
            SiteSteps::SetID(memo, data.id);
        else {
            delete memo.elemInfoString;
            memo.elemInfoString = nullptr;
        }
        GS::Array<API_Guid> guids;
        guids.Push(e.header.guid);
        ok = ok && ACAPI_Element_ChangeParameters(guids, &e, &memo, &elemMask) == NoError;
        ACAPI_DisposeElemMemoHdls(&memo);
        // The record is handed on after the change succeeded, so a refused change does not spread.
        ok = ok && CopyData(e.header, EntDigging, false);
        if (!ok)
            return false;
    }
    return true;
}

CodeErrs DiggingCls::Edit(VF_List<API_Element>& parts)
{
    bool allSloped = false;
    // allSloped is captured by reference: the first step sets it, and the dialog and the writing
    // step use that value later.
    return SiteEdit::EditParts([&] { return EditGetSettings(parts) && EditAllSlopes(allSloped, parts); },
                               [&] { return DlgHandleExit(true, allSloped); },
                               [&] { return EditUpdSettings(parts, allSloped); });
}

// Brings one part in line with its terrain as it is now. The terrain is found through the part's
// link, and the outline comes from the part's own parameters, not from a hatch.
CodeErrs DiggingCls::Update(API_Element& part)
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return static_cast<CodeErrs>(42);
    return AreaTools::StepWithVolumes([&] {
        BaseIDLP id(nullptr, EntDigging);
        API_Guid terrainGuid{};
        if (!id.GetAttachTerrain(EntDigging, part.header, terrainGuid, false))
            return false;
        API_Element mesh;
        ZeroElement(mesh);
        mesh.header.guid = terrainGuid;
        if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
            return false;
        API_Element e = part;
        if (ACAPI_Element_Get(&e) != NoError)
            return false;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
            ACAPI_DisposeElemMemoHdls(&memo);
            return false;
        }
        // The level form is enough for both kinds, since none of the parameters used here belongs
        // to sloped plateaus only.
        DiggingLP lp(memo.params, false);
        VF_List<VF_Coord3DLong> nodes;
        bool done = lp.perimetrobase(nodes, 0) && nodes.GetCount() > 0;
        if (done) {
            // The terrain's levels as the terrain is now: a fill reaching down
            // to the old lowest level would add ground below a risen
            // terrain. Its bottom comes from the mesh itself: the box of the
            // linked terrain holds this plateau's own fill.
            double story = 0.0;
            done = SiteSteps::StoryLevel(e.header.floorInd, story);
            // With a story at 3.0, a mesh level of 0.5 and a skirt of 2.0 the bottom lies at 1.5.
            double bottom = story + terrain.mesh.level - terrain.mesh.skirtLevel;
            done = done && lp.DblPar(bottom, BaseIDLP::kMeshMinLevel, 1) &&
                   lp.DblPar(zMax, BaseIDLP::kMeshMaxLevel, 1);
        }
        if (done) {
            // The nodes are in the part's own frame, so the first one is brought to the plan
            // before the terrain polygons are shifted to it.
            API_Coord origin = AreaTools::ToPlan(e, API_Coord{nodes[0].c.x, nodes[0].c.y});
            MoveTerrainPolys(origin);
            double original = 0.0;
            done = SiteSteps::StoryLevel(e.header.floorInd, original);
            original += terrain.mesh.level;
            short language = static_cast<short>(gVF_Language + 1);
            done = done && lp.cutsennenode(cutsPoly1, cutsPoly2) && lp.DblPar(meshLevel, BaseIDLP::kMeshSkirt, 1) &&
                   lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                   lp.ShrtPar(language, DiggingLP::kLanguage, 1);
        }
        memo.params = lp.params.GetHandle();
        lp.params.SetHandle(nullptr);
        // Without the ID string the change below leaves the part's ID out.
        delete memo.elemInfoString;
        memo.elemInfoString = nullptr;
        API_Element none;
        // The empty mask keeps the element's own fields as they are: only the parameters in the
        // memo change.
        ZeroElement(none);
        GS::Array<API_Guid> guids;
        guids.Push(e.header.guid);
        done = done && ACAPI_Element_ChangeParameters(guids, &e, &memo, &none) == NoError;
        ACAPI_DisposeElemMemoHdls(&memo);
        done = done && CopyData(e.header, EntDigging, false);
        return done;
    }, terrain);
}
