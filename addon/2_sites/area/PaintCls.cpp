/*
 * Turns picked hatches into painted areas on a terrain mesh and keeps them in one library part,
 * which is created, edited or updated here. Creation goes from the hatches to `areas`, looks for a
 * part already linked to the terrain, shows the dialog, and then either extends that part or makes
 * a new one. The members `areas`, `data`, `chg` and `deleteFlags` carry the state from step to
 * step, so the order of the calls matters. Areas start in plan coordinates and are stored in the
 * part's own. Copied parts are cut loose from their terrain and macro by the notify class.
 */
#include "addon/2_sites/area/PaintCls.hpp"

#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Location.hpp"
#include "host/api/Selectors.hpp"

namespace {

constexpr CodeErrs kErrPlan = static_cast<CodeErrs>(42);
constexpr GSErrCode kRollBack = static_cast<GSErrCode>(-1);
// The global settings of new areas: their material and height difference.
constexpr short kGlobalMaterial = 7;
constexpr short kGlobalRise = 8;

// Either output may be null and is then skipped. The areas are read before the record, so they may
// already be filled when the result is false.
bool ReadPaint(API_Element& paint, VF_List<PaintInfo>* areas, PaintData* record)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(paint.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    PaintLP lp(memo.params);
    const bool ok = (areas == nullptr || lp.HatchesData(*areas, 0)) && (record == nullptr || lp.Data(*record, 0));
    // The parameter handle belongs to the memo, so the adapter lets go of it before the memo is
    // disposed of.
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

}  // namespace

PaintCls::PaintCls()
{
    data = gMain.paintData;
}

void PaintCls::Default()
{
    gDlgCmd = 1;
    data = gMain.paintData;
    if (!DlgHandleExit(nullptr, nullptr, false, nullptr, nullptr, nullptr))
        gMain.SetPaintData(data);
}

// The result is inverted: false means go on, true means stop. Without OK, `data` returns to its
// state before the dialog, and neither `chg` nor the outputs are written here.
bool PaintCls::DlgHandleExit(VF_List<PaintInfo>* list, long* existing, bool showAreas, short* material,
                             double* rise, VF_List<bool>* flags)
{
    CPaintDlg dlg;
    dlg.SetData(list, existing, showAreas);
    const PaintData before = data;
    if (dlg.ShowDialog(&data)) {
        // Flags 0 to 5 stand for show2D, layer, ID, offset, resolution and showID, as the update
        // steps below read them.
        for (int i = 0; i < 6; ++i)
            chg[i] = dlg.changes.flag[i];
        if (material != nullptr)
            *material = dlg.material;
        if (rise != nullptr)
            *rise = dlg.rise;
        if (flags != nullptr)
            *flags = dlg.deleteFlags;
        if (list != nullptr)
            *list = dlg.areas;
        return false;
    }
    data = before;
    return !dlg.base.extraButton;
}

// Appends one area per hatch without clearing `areas`, which therefore has to be empty at the
// start. An outline of fewer than three nodes stops the whole run, leaving the areas already
// added.
bool PaintCls::HatchesToData()
{
    for (long h = 0; h < hatches.GetCount(); ++h) {
        input = hatches[h].header;
        if (!HatchToData(false, false, false, true, true) || outline.GetCount() < 3)
            return false;
        PaintInfo area;
        area.outline = outline;
        // The status -1 goes on the last node of the area's copy only; the shared `outline` is
        // left as converted.
        area.outline[area.outline.GetCount() - 1].status = -1;
        area.fill = hatches[h].hatch.fillInd;
        area.pen = hatches[h].hatch.contPen;
        area.fillPen = hatches[h].hatch.fillPen;
        area.fillBkgPen = hatches[h].hatch.fillBGPen;
        // Material and height difference aren't taken from the hatch but from the last values
        // accepted in the creation dialog.
        area.material = gMain.GetShrt(EntGlobal, kGlobalMaterial);
        area.levelDifference = gMain.GetDbl(EntGlobal, kGlobalRise);
        areas.AddData(area, -1);
    }
    return true;
}

// Leaves at most one part in `paintObjs`, the first whose link names the current terrain. An empty
// list afterwards makes the creation steps build a new part, and that is also the outcome when the
// parts can't be listed.
void PaintCls::GetTerrainObjs()
{
    paintObjs.Reset();
    VF_List<API_Element> all;
    if (!gMain.GetEntities(EntPaint, API_ElemType_Object, false, all))
        return;
    const VF_String terrainText = GuidText(terrain.header.guid);
    for (long i = 0; i < all.GetCount(); ++i) {
        BaseIDLP lp(nullptr, EntPaint);
        API_Guid linked{};
        if (!lp.GetAttachTerrain(EntPaint, all[i].header, linked, false) || linked == APINULLGuid)
            continue;
        if (linked == terrain.header.guid) {
            paintObjs.AddData(all[i], -1);
            return;
        }
    }
    (void)terrainText;
}

// Without a part the settings come from the global defaults; otherwise they come from the part,
// with layer and ID read from the element because they aren't among its parameters.
bool PaintCls::CreateGetSettings()
{
    if (paintObjs.GetCount() == 0) {
        data = gMain.paintData;
        return true;
    }
    API_Element& paint = paintObjs[0];
    VF_List<PaintInfo> own;
    if (!ReadPaint(paint, &own, &data))
        return false;
    data.layer = paint.header.layer;
    if (!VF_Element::GetInfoString(paint, data.id))
        return false;
    // Only the new areas are converted to the part's coordinates, since the stored ones are in
    // them already. This has to happen before the two lists are joined.
    for (long a = 0; a < areas.GetCount(); ++a)
        for (long k = 0; k < areas[a].outline.GetCount(); ++k)
            areas[a].outline[k].c = AreaTools::ToPart(paint, areas[a].outline[k].c);
    // The stored areas go in front, which lets the dialog tell old from new by a count alone.
    areas.InsertData(own, 0);
    return true;
}

void PaintCls::DropMarked()
{
    // Going backwards keeps the remaining indexes valid: with areas 0 and 2 marked, 2 goes first
    // and 0 is still in its place. Areas beyond the end of the flag list stay.
    for (long a = areas.GetCount() - 1; a >= 0; --a)
        if (a < deleteFlags.GetCount() && deleteFlags[a])
            areas.DeleteData(a);
    // The flags fit only the list just shortened, so a second call must not find them.
    deleteFlags.Reset();
}

// Needs a part in `paintObjs`, which the caller checks. The areas are written on every call, while
// the settings are changed only where the dialog raised a flag.
bool PaintCls::CreateUpdSettings()
{
    ACAPI_Element_DeselectAll();
    API_Element& paint = paintObjs[0];
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (chg[1] != 0) {
        paint.header.layer = data.layer;
        // The mask picks the header fields to change; all of it stays zero unless the layer was
        // changed.
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    }
    const bool ok = AreaTools::ChangeParams(
        paint,
        [&](API_ElementMemo& memo) {
            PaintLP lp(memo.params);
            PaintData own;
            // Starting from the part's stored settings keeps each one whose flag is not raised.
            bool done = lp.Data(own, 0);
            if (done) {
                if (chg[0] != 0) own.show2D = data.show2D;
                if (chg[3] != 0) own.offset = data.offset;
                if (chg[4] != 0) own.resolution = data.resolution;
                if (chg[5] != 0) own.showID = data.showID;
                done = lp.HatchesData(areas, 1) && lp.Data(own, 1);
            }
            lp.params.SetHandle(nullptr);
            // The ID needs no flag: `data.id` was read from this same part, so an untouched ID is
            // written back as it was.
            if (done)
                SiteSteps::SetID(memo, data.id);
            return done;
        },
        &mask);
    AreaTools::Rebuild();
    return ok;
}

// With an origin of (100, 50) a node at (112, 58) becomes (12, 8). The shift is done in place, so
// calling it twice would move the areas twice.
void PaintCls::MoveCoordinates(API_Coord& origin, bool terrainToo)
{
    for (long a = 0; a < areas.GetCount(); ++a)
        for (long k = 0; k < areas[a].outline.GetCount(); ++k) {
            areas[a].outline[k].c.x -= origin.x;
            areas[a].outline[k].c.y -= origin.y;
        }
    if (terrainToo)
        MoveTerrainPolys(origin);
}

// Places the new part at the lower left corner of the terrain's box and sizes it to the box. Given
// a model element, it takes that element's settings instead of filling in layer, pen and ID, but
// position, size, story and level are set in both cases.
bool PaintCls::CreateWithMacro(VF_String& name, short, short, VF_List<CalculationVolume>*, API_Element* model)
{
    API_Element element;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(lpIndex, element, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    API_Coord origin{terrainBox.xMin, terrainBox.yMin};
    double a = std::fabs(terrainBox.xMax - terrainBox.xMin), b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    // From here on the areas are relative to the corner, which is why the same origin is stored as
    // the object's position and in its parameters below.
    MoveCoordinates(origin, true);
    if (model != nullptr) {
        element = *model;
    } else {
        element.header.layer = data.layer;
        element.object.pen = terrain.mesh.contPen;
        element.object.useObjMat = true;
        element.object.useObjLtypes = true;
        element.object.reflected = false;
        SiteSteps::SetID(memo, data.id);
    }
    element.object.libInd = static_cast<std::int32_t>(lpIndex);
    double story = 0.0;
    if (!SiteSteps::StoryLevel(terrain.header.floorInd, story)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    element.header.floorInd = terrain.header.floorInd;
    element.object.pos = origin;
    element.object.xRatio = a;
    element.object.yRatio = b;
    // The level counts from the home story, so the story's height is taken off again: on a story
    // at 3.0 the part gets -3.0 and its base lies at 0.
    element.object.level = -story;
    PaintLP lp(memo.params);
    // -1 records that there is no terrain element, 0 that there is one; the terrain itself is
    // named in the user data below.
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double lo = terrainBox.zMin, hi = terrainBox.zMax;
    const bool ok = lp.DblPar(a, 0, 1) && lp.DblPar(b, 1, 1) && lp.DblPar(lo, BaseIDLP::kQuotaMinima, 1) &&
                    lp.DblPar(hi, BaseIDLP::kQuotaMassima, 1) && lp.StrPar(name, BaseIDLP::kMacroName, 1) &&
                    lp.HatchesData(areas, 1) && lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) &&
                    lp.origine(origin, 1) && lp.Data(data, 1) && LibPartData(&lp, EntPaint);
    lp.params.SetHandle(nullptr);
    if (!ok) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The exits above dispose of the memo themselves; after this call the method no longer touches
    // it.
    if (!SiteSteps::CreateOwn(element, memo))
        return false;
    // The link is written after creation because it needs the header of an element that exists. A
    // failure here fails the whole step although the part has been made.
    UserData record;
    record.Reset();
    record.paintID = terrainUData.terrainID;
    record.attachTerrainID = GuidText(terrain.header.guid);
    return record.LinkEntity(EntPaint, element.header);
}

namespace {

// Paint lies on the ground: an area with no node on the terrain is refused,
// one partly off it is said in the report window, as every site work is.
bool AreasOnTerrain(API_Element& terrain, const VF_List<PaintInfo>& areas)
{
    // The nodes are throwaway copies starting at height 0; only the verdict is used, and the areas
    // themselves keep just x and y.
    for (long a = 0; a < areas.GetCount(); ++a) {
        const VF_List<VF_CoordLong>& outline = areas[a].outline;
        VF_List<VF_Coord3DLong> nodes;
        for (long i = 0; i < outline.GetCount(); ++i)
            nodes.AddData(VF_Coord3DLong{{outline[i].c.x, outline[i].c.y, 0.0}, outline[i].status}, -1);
        if (!SiteSteps::GroundHeights("Painted area", terrain, nodes))
            return false;
    }
    return true;
}

}  // namespace

// Leaving the dialog without going on counts as kErrNone, as nothing went wrong. Everything that
// reads the terrain or the hatches comes before the dialog, and the elements are written after it.
CodeErrs PaintCls::CreateFromHatches(VF_List<API_Element>& picked, API_Element& mesh)
{
    hatches = picked;
    paintObjs.Reset();
    if (!gMain.SwitchToPlan(true) || !AreaTools::GoToStory(mesh.header.floorInd))
        return kErrPlan;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    // The terrain check has to come while the areas are still in plan coordinates, as
    // CreateGetSettings may convert them to those of an existing part.
    if (!HatchesToData() || !AreasOnTerrain(terrain, areas))
        return kErrOperation;
    GetTerrainObjs();
    if (!CreateGetSettings())
        return kErrOperation;
    gDlgCmd = 2;
    short material = 0;
    double rise = 0.0;
    // Two picked hatches added to a part with three areas give 5 - 2 = 3 existing ones, at indexes
    // 0 to 2.
    long existing = areas.GetCount() - hatches.GetCount();
    if (DlgHandleExit(&areas, &existing, true, &material, &rise, &deleteFlags))
        return kErrNone;
    // The accepted settings become the defaults before anything is built, so they stay even if the
    // build then fails.
    gMain.SetPaintData(data);
    gMain.SetShrt(EntGlobal, kGlobalMaterial, material);
    gMain.SetDbl(EntGlobal, kGlobalRise, rise);
    DropMarked();
    // Starts as a failure and is cleared only at the end of the undoable step, so any early way
    // out of that step is reported.
    CodeErrs code = kErrOperation;
    AreaTools::Undoable([&]() -> GSErrCode {
        if (paintObjs.GetCount() > 0) {
            if (!CreateUpdSettings())
                return kRollBack;
        } else if (!CreateLP(EntPaint, false, -1, 0, nullptr, nullptr)) {
            return kRollBack;
        }
        code = kErrNone;
        return NoError;
    });
    if (code == kErrNone)
        AreaTools::Rebuild();
    return code;
}

// The dialog shows the settings of the first part for the whole selection; an empty selection is
// refused.
bool PaintCls::EditGetSettings(VF_List<API_Element>& paints)
{
    areas.Reset();
    if (paints.GetCount() == 0 || !ReadPaint(paints[0], &areas, &data))
        return false;
    data.layer = paints[0].header.layer;
    return VF_Element::GetInfoString(paints[0], data.id);
}

bool PaintCls::EditUpdSettings(VF_List<API_Element>& paints)
{
    const bool one = paints.GetCount() == 1;
    if (one)
        DropMarked();
    // A single painted area is written even when no setting changed: its
    // areas may have been deleted in the dialog, and it keeps the ID shown.
    const SiteEdit::EditedFields fields{chg[1] != 0, false, one || chg[2] != 0, data.layer, 0, data.id};
    // Each part keeps its own settings apart from the flagged ones. With several parts the areas
    // are left alone, because `areas` holds those of the first part only.
    return SiteEdit::WriteEach<PaintLP, PaintData>(
        paints, fields,
        [&](PaintData& own) {
            if (chg[0] != 0) own.show2D = data.show2D;
            if (chg[3] != 0) own.offset = data.offset;
            if (chg[4] != 0) own.resolution = data.resolution;
            if (chg[5] != 0) own.showID = data.showID;
        },
        {}, [&](PaintLP& lp) { return !one || lp.HatchesData(areas, 1); });
}

CodeErrs PaintCls::Edit(VF_List<API_Element>& paints)
{
    const bool one = paints.GetCount() == 1;
    // The list of areas is shown for a single part only, so with several selected none can be
    // deleted.
    return AreaTools::EditFlow(
        [&] { return EditGetSettings(paints); },
        [&] { return DlgHandleExit(one ? &areas : nullptr, nullptr, one, nullptr, nullptr, &deleteFlags); },
        [&] { return EditUpdSettings(paints); }, true);
}

CodeErrs PaintCls::Update(API_Element& paint)
{
    // The view is noted before the switch to plan, so that the 3D window can be brought back at
    // the end whether or not the update worked.
    const bool from3D = AreaTools::In3D();
    if (!gMain.SwitchToPlan(false))
        return kErrPlan;
    BaseIDLP idlp(nullptr, EntPaint);
    API_Guid terrainGuid{};
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    CodeErrs code = kErrOperation;
    // A part with no linked terrain can't be updated, and `code` then stays at kErrOperation.
    if (idlp.GetAttachTerrain(EntPaint, paint.header, terrainGuid, false) && terrainGuid != APINULLGuid) {
        mesh.header.guid = terrainGuid;
        if (ACAPI_Element_Get(&mesh) == NoError && AreaTools::GoToStory(mesh.header.floorInd) &&
            FillTerrainData(mesh, false)) {
            // The terrain's body is made again under the name the paint
            // object reads it by, so the areas lie on the changed terrain.
            // The part is written last: the host's undo does not take a
            // part back, so nothing that can still fail may follow it.
            code = SiteSteps::StepOk([&] {
                VF_String name;
                VF_Location location;
                CreateLPName(name);
                return AreaTools::ChangeParams(paint,
                                               [&](API_ElementMemo& memo) {
                                                   PaintLP lp(memo.params);
                                                   const bool ok = lp.StrPar(name, BaseIDLP::kMacroName, 1);
                                                   lp.params.SetHandle(nullptr);
                                                   return ok;
                                               }) &&
                       CreateLPTmp(name, location) && CreateLPFinal(name);
            });
        }
    }
    if (from3D)
        gMain.SwitchTo3D(false);
    return code;
}

// Events other than a copy need no work and count as success.
bool PaintNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    return !AreaTools::IsCopy(event) || CopyCmd(heads);
}

// A copy that kept its link could be found by GetTerrainObjs as the terrain's own part, and new
// areas would then go into it. The macro name is reset as well, so the copy doesn't go on naming
// the original's.
bool PaintNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    return AreaTools::ForEachCopyInPlan(EntPaint, heads, [](API_Element& e) {
        BaseIDLP lp(nullptr, EntPaint);
        return lp.UnlinkAttachTerrain(EntPaint, e) && lp.ResetMacroName(e);
    });
}
