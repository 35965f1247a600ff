/*
 * Creates, edits and updates basins, and unlinks the copies users make of them. Creation and
 * update share one technique: a temporary builder object is laid over the terrain's box, its
 * drawing is exploded into areas, an outline is taken from them, and the builder is deleted again
 * inside the same undoable step. The steps pass their state through members: lpIndex, terrain,
 * terrainBox and click.z must be set before the builder is made, and object holds the builder
 * until CreateTmpDelete clears it. Editing needs no builder, since it changes settings and not the
 * outline.
 */
#include "addon/2_sites/area/BasinCls.hpp"

#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/area/BasinLP.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

namespace Basin {

namespace {

constexpr CodeErrs kErrPlan = static_cast<CodeErrs>(42);
constexpr CodeErrs kErrInput = static_cast<CodeErrs>(12);
constexpr CodeErrs kErrOutside = static_cast<CodeErrs>(47);
constexpr GSErrCode kCancel = static_cast<GSErrCode>(0x81060003);
constexpr short kPromptIndex = 5;

// The body of a step that must be undone when it fails: any non-zero code
// rolls the step back.
constexpr GSErrCode kRollBack = static_cast<GSErrCode>(-1);

}  // namespace

// Shared by all instances; stays -1 until FindParts looks the basin part up, so CreateObj relies
// on that call having come first.
long BasinCls::sBaLPIdx = -1;

void BasinDataChg::FillParams(BasinData& dst, const BasinData& src) const
{
    for (short id : {0, 1, 2, 4, 5, 6, 7})
        if (flag[id] != 0)
            dst.SetShrt(id, src.GetShrt(id));
    if (flag[10] != 0)
        dst.SetDbl(10, src.GetDbl(10));
}

// Copies the flagged fields with the accessor that fits their type and leaves the others in dst
// alone. With flags 3 and 10 set, for instance, the line type goes over as an attribute index and
// the level as a double.
void UpdateChg(BasinData& dst, const BasinDataChg& chg, const BasinData& other)
{
    for (short id = 0; id <= 10; ++id) {
        if (chg.flag[id] == 0)
            continue;
        switch (id) {
        case 3:
        case 8: dst.SetAttributeIndex(id, other.GetAttributeIndex(id)); break;
        case 9: dst.SetStr(id, other.GetStr(id)); break;
        case 10: dst.SetDbl(id, other.GetDbl(id)); break;
        default: dst.SetShrt(id, other.GetShrt(id)); break;
        }
    }
}

BasinCls::BasinCls() : click{}
{
    data.Default();
}

BasinCls::~BasinCls() = default;

// Looks up both library parts, the basin's index into the static member and the builder's into the
// argument. The second lookup is skipped when the first fails, so builderIdx then keeps the
// caller's value.
bool BasinCls::FindParts(long& builderIdx)
{
    const VF_String none;
    return VF_General::GetLPIdxFullLib(VF_String("ZR_BASIN", VF_String::EncASCII), sBaLPIdx, true, none, API_LibTypeObject) &&
           VF_General::GetLPIdxFullLib(VF_String("ZR_BasinBuilder", VF_String::EncASCII), builderIdx, true, none, API_LibTypeObject);
}

void BasinCls::Default()
{
    gDlgCmd = 1;
    data = gMain.basinData;
    // A stopped dialog leaves the stored defaults as they were.
    if (!DlgHandleExit())
        gMain.SetBasinData(data);
}

bool BasinCls::DlgHandleExit()
{
    CBasinDlg dlg;
    // The dialog writes straight into data, so the old record is kept to be put back when it is
    // not confirmed.
    const BasinData before = data;
    if (dlg.ShowDialog(&data)) {
        for (int i = 0; i < 11; ++i)
            chg.flag[i] = dlg.changes.flag[i];
        return false;
    }
    data = before;
    // With extraButton set the old record is back in place, yet the caller goes on. The flags in
    // chg are not refreshed on this path, so after an edit on a fresh object EditUpdSettings finds
    // none set and writes nothing.
    return !dlg.base.extraButton;
}

// Makes the temporary builder so that it covers the terrain's whole bounding box, and keeps it in
// object for the explode and delete steps. The level it cuts at is click.z, which Create takes
// from the terrain under the click and Update from the basin's stored level.
bool BasinCls::CreateWithMacro(VF_String& name, short, short, VF_List<CalculationVolume>*, API_Element* model)
{
    API_Element element;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(lpIndex, element, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The box's extents serve both as the object's ratios and as its first two parameters. A box
    // from 10 to 60 in x and 5 to 35 in y gives a = 50 and b = 30, placed at (10, 5).
    double a = std::fabs(terrainBox.xMax - terrainBox.xMin);
    double b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    if (model != nullptr) {
        // The model supplies the layer, library part and angle; the storey, position, size and
        // level are still overwritten below.
        element = *model;
    } else {
        element.header.layer = data.layer;
        element.object.libInd = static_cast<std::int32_t>(lpIndex);
        element.object.angle = 0.0;
    }
    element.header.floorInd = terrain.header.floorInd;
    element.object.pos = {terrainBox.xMin, terrainBox.yMin};
    element.object.xRatio = a;
    element.object.yRatio = b;
    double story = 0.0;
    if (!SiteSteps::StoryLevel(terrain.header.floorInd, story)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;  // a part standing at an unknown height cuts nothing it should
    }
    // Cancels the storey's height so that the builder's base lies at project zero. On a storey at
    // 3.20 the level becomes -3.20, and a mesh level of 0.50 is passed on as 3.70, measured from
    // the same zero.
    element.object.level = -story;
    BasinBuilderLP lp(memo.params);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double zMinV = terrainBox.zMin, zMaxV = terrainBox.zMax, level = click.z;
    double meshLevelV = terrain.mesh.level + story, skirt = terrain.mesh.skirtLevel;
    bool ok = lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) && lp.StrPar(name, BaseIDLP::kMacroName, 1) &&
              lp.DblPar(a, 0, 1) && lp.DblPar(b, 1, 1) && lp.DblPar(zMinV, BaseIDLP::kQuotaMinima, 1) &&
              lp.DblPar(zMaxV, BaseIDLP::kQuotaMassima, 1) && lp.DblPar(level, BasinBuilderLP::kLivello, 1) &&
              lp.DblPar(meshLevelV, BasinBuilderLP::kMeshLevel, 1) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1) &&
              LibPartData(&lp, EntBasin);
    // The wrapper must let go of the parameter handle before the memo is passed on or disposed of,
    // so that the memo alone holds it.
    lp.params.SetHandle(nullptr);
    if (ok) {
        if (model == nullptr)
            SiteSteps::SetID(memo, VF_String("Lantova", VF_String::EncASCII));
        ok = SiteSteps::CreateOwn(element, memo);
        // Only a builder that was really made is recorded; CreateTmpDelete takes a null guid as
        // nothing to delete.
        if (ok)
            object = element;
        return ok;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return false;
}

// Places the basin itself from an outline in plan coordinates, then tags it and ties it to the
// terrain.
bool BasinCls::CreateObj(VF_List<VF_CoordLong>& nodes)
{
    API_Element element;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(sBaLPIdx, element, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const API_Coord origin{terrainBox.xMin, terrainBox.yMin};
    // The shift is done on a copy, so the caller's nodes stay in plan coordinates. With the origin
    // at (10, 5), a node at (12, 9) is stored as (2, 4).
    VF_List<VF_CoordLong> local = nodes;
    for (long i = 0; i < local.GetCount(); ++i) {
        local[i].c.x -= origin.x;
        local[i].c.y -= origin.y;
    }
    element.header.floorInd = terrain.header.floorInd;
    element.header.layer = data.layer;
    element.object.ltypeInd = data.lineType;
    element.object.pos = origin;
    // Unlike the builder, the basin takes the terrain's level as it stands, without the storey's
    // height taken off.
    element.object.level = terrain.mesh.level;
    BasinLP lp(memo.params);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = 0.0, skirt = terrain.mesh.skirtLevel;
    int language = static_cast<int>(gVF_Language) + 1;
    // The chain runs left to right and stops at the first failure; TerrainBase has to come first
    // because it fills original, which is written further on.
    bool ok = SiteSteps::TerrainBase(terrain, original) && lp.perimetrobase(local, 1) &&
              lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) &&
              lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1) &&
              lp.Data(data, 1);
    // The language is written without checking the result, so a part that refuses it still becomes
    // a basin.
    if (ok)
        lp.LngPar(language, BasinLP::kLanguage, 1);
    lp.params.SetHandle(nullptr);
    if (!ok) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    SiteSteps::SetID(memo, data.id);
    if (!SiteSteps::CreateOwn(element, memo))
        return false;
    // A failure here comes after the element already exists. Nothing is deleted on the spot; the
    // error travels through PlaceAround to Create, whose undoable step rolls back.
    return AreaTools::TagAndAttach(EntBasin, element, terrain);
}

// Succeeds when there is no builder, so it can follow a failed step. The record is cleared even if
// the host refuses the deletion, and a second call would then report success; callers must act on
// the first answer.
bool BasinCls::CreateTmpDelete()
{
    const bool deleted = object.header.guid == APINULLGuid || AreaTools::Delete(object.header.guid);
    std::memset(&object, 0, sizeof object);
    return deleted;
}

// Runs the builder from placement to removal and then creates the basin. The outline is copied out
// of the drawing before the builder goes, so it outlives it.
CodeErrs BasinCls::PlaceAround(VF_List<VF_CoordLong>& outline)
{
    VF_String name;
    if (!CreateLP(EntBasin, false, -1, 0, nullptr, nullptr))
        return kErrOperation;
    VF_Explode explode;
    const bool drawn = CreateTmpExplode(explode);
    CreateTmpCutTrames(explode);
    const bool found = drawn && CreateGetPolygon(explode, outline);
    // The deletion stands first in the condition so that it runs even when no outline was found;
    // with the operands swapped, the short circuit would skip it.
    if (!CreateTmpDelete() || !found)
        return kErrOperation;
    return CreateObj(outline) ? kErrNone : kErrOperation;
}

// Asks for the settings and a point inside the terrain, then builds the basin at the height found
// there. Whatever can be checked without changing the project is checked before the undoable step
// begins.
CodeErrs BasinCls::Create(API_Element& mesh)
{
    outline.Reset();
    if (!gMain.SwitchToPlan(true))
        return kErrPlan;
    long builderIdx = -1;
    if (!FindParts(builderIdx))
        return kErrNone;
    lpIndex = builderIdx;
    if (!AreaTools::GoToStory(mesh.header.floorInd))
        return kErrPlan;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    VF_Poly terrainOutline;
    if (!terrainOutline.Set(mesh.header, VF_Poly_Orientation_CounterClockwise))
        return kErrOperation;
    gDlgCmd = 2;
    data = gMain.basinData;
    if (DlgHandleExit())
        return kErrNone;
    // The settings become the new defaults at this point, before the click, so they are kept even
    // if the user then cancels the input.
    gMain.SetBasinData(data);
    // Asks again until the point lies inside the terrain's outline. Cancelling ends the command
    // without an error, while other input failures are reported as kErrInput.
    for (;;) {
        API_Neig neig{};
        const GSErrCode r = VF_User_Input_Point(click, neig, TerrainCommon::Text(TerrainCommon::kPrompts, kPromptIndex),
                                                nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, true);
        if (r != NoError)
            return r == kCancel ? kErrNone : kErrInput;
        if (IsPointInsidePoly(terrainOutline, click))
            break;
        Errors(kErrOutside);
    }
    // One undo step for the whole command: the height probe, the terrain's
    // body, the builder and the basin. A failure rolls all of it back, so
    // neither the builder nor a half-made basin is left behind.
    CodeErrs code = kErrOperation;
    AreaTools::Undoable([&]() -> GSErrCode {
        double z = 0.0;
        if (!HeightPoint(click, z))
            return kRollBack;
        // The height goes to two places: click.z steers the builder's cut, and data.level is what
        // the finished basin stores.
        click.z = z;
        data.level = z;
        code = PlaceAround(outline);
        return code == kErrNone ? NoError : kRollBack;
    });
    outline.Reset();
    return code;
}

// Fills the dialog's record from the first basin, which stands for the whole selection. The layer,
// line type and ID are added from the element afterwards, because BasinLP does not read them.
bool BasinCls::EditGetSettings(VF_List<API_Element>& basins)
{
    data.Reset();
    if (basins.GetCount() == 0)
        return false;
    API_Element& first = basins[0];
    const bool ok = AreaTools::ReadData<BasinLP>(first.header.guid, data);
    if (!ok)
        return false;
    data.layer = first.header.layer;
    data.lineType = first.object.ltypeInd;
    return VF_Element::GetInfoString(first, data.id);
}

bool BasinCls::EditUpdSettings(VF_List<API_Element>& basins)
{
    bool any = false;
    for (unsigned char f : chg.flag)
        any = any || f != 0;
    // With nothing changed the selection and the elements are left untouched.
    if (!any)
        return true;
    ACAPI_Element_DeselectAll();
    SiteEdit::EditedFields fields{chg.flag[8] != 0, false, chg.flag[9] != 0, data.layer, 0, data.id};
    // The line type is the element's own, not the part's parameters'.
    fields.more = [&](API_Element& e, API_Element& mask) {
        if (chg.flag[3] == 0)
            return;
        e.object.ltypeInd = data.lineType;
        // Setting all bits of the member in the mask marks it as one to change; the value in e
        // alone would not be picked up.
        std::memset(&mask.object.ltypeInd, 0xFF, sizeof mask.object.ltypeInd);
    };
    // Only flagged fields are copied into a basin's own record. If three basins differ in fill and
    // the user changes just a pen, they get the new pen and keep their fills.
    return SiteEdit::WriteEdits<BasinLP, BasinData>(
        basins, chg.flag, sizeof chg.flag, fields, [&](BasinData& own) { chg.FillParams(own, data); }, {},
        [&](BasinLP& lp) {
            int language = static_cast<int>(gVF_Language) + 1;
            lp.LngPar(language, BasinLP::kLanguage, 1);
            return true;
        });
}

CodeErrs BasinCls::Edit(VF_List<API_Element>& basins)
{
    return AreaTools::EditFlow([&] { return EditGetSettings(basins); }, [&] { return DlgHandleExit(); },
                               [&] { return EditUpdSettings(basins); }, false);
}

// Finds the basin's outline again after its terrain changed, keeping the stored level. The basin
// is rewritten in place, or deleted when no area lies below that level.
CodeErrs BasinCls::Update(API_Element& basin)
{
    outline.Reset();
    if (!gMain.SwitchToPlan(false))
        return kErrPlan;
    long builderIdx = -1;
    if (!FindParts(builderIdx))
        return kErrNone;
    lpIndex = builderIdx;
    BaseIDLP idlp(nullptr, EntBasin);
    API_Guid terrainGuid{};
    // The terrain is known only through the basin's link, so a basin without one ends here with an
    // error.
    if (!idlp.GetAttachTerrain(EntBasin, basin.header, terrainGuid, false) || terrainGuid == APINULLGuid)
        return kErrOperation;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError)
        return kErrOperation;
    if (!AreaTools::GoToStory(mesh.header.floorInd))
        return kErrPlan;
    if (!FillTerrainData(mesh, false))
        return kErrOperation;
    // The old outline and the level, from the basin's parameters.
    VF_List<VF_CoordLong> old;
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(basin.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
            ACAPI_DisposeElemMemoHdls(&memo);
            return kErrOperation;
        }
        BasinLP lp(memo.params);
        // Read into a copy, because only the level is wanted; the other fields of data stay as
        // they are.
        BasinData stored = data;
        const bool ok = lp.Data(stored, 0) && lp.perimetrobase(old, 0);
        lp.params.SetHandle(nullptr);
        ACAPI_DisposeElemMemoHdls(&memo);
        if (!ok || old.GetCount() == 0)
            return kErrOperation;
        click.z = stored.level;
        data.level = stored.level;
    }
    // Stored nodes are relative to the part, while the exploded areas lie in plan coordinates.
    // Both must be in the same system before UpdateGetPolygon can compare them.
    for (long i = 0; i < old.GetCount(); ++i)
        old[i].c = AreaTools::ToPlan(basin, old[i].c);
    CodeErrs code = kErrOperation;
    bool deleted = false;
    AreaTools::Undoable([&]() -> GSErrCode {
        if (!CreateLP(EntBasin, false, -1, 0, nullptr, nullptr))
            return kRollBack;
        VF_Explode explode;
        if (!CreateTmpExplode(explode)) {
            CreateTmpDelete();
            return kRollBack;
        }
        CreateTmpCutTrames(explode);
        const long areas = explode.polys.GetCount();
        // No water left at the level: the basin goes, with its builder. One
        // area: the basin takes it wherever it lies. Several: the one that
        // still meets the old outline.
        VF_List<VF_CoordLong> found = old;
        bool ok = true;
        if (areas == 1)
            UpdateGetPolygonSingle(explode, found);
        else if (areas > 1)
            ok = UpdateGetPolygon(explode, found);
        // The builder goes before the result is judged, since the branch for no water below
        // commits the step and must not leave it behind.
        if (!CreateTmpDelete())
            return kRollBack;
        if (areas == 0) {
            if (!AreaTools::Delete(basin.header.guid))
                return kRollBack;
            deleted = true;
            code = kErrNone;
            return NoError;
        }
        if (!ok || found.GetCount() == 0)
            return kRollBack;  // the basin stays as it was; the caller reports it
        // The old link is taken off before the outline changes and a new one is made by
        // AttachToMesh afterwards. A failure in between rolls back, so the basin does not end up
        // without its terrain.
        if (!AreaTools::RemoveTerrainLink(basin, mesh))
            return kRollBack;
        for (long i = 0; i < found.GetCount(); ++i)
            found[i].c = AreaTools::ToPart(basin, found[i].c);
        // Writes the outline, skirt and language but not the level, which the basin keeps.
        const bool changed = AreaTools::ChangeParams(basin, [&](API_ElementMemo& memo) {
            BasinLP lp(memo.params);
            double skirt = mesh.mesh.skirtLevel;
            int language = static_cast<int>(gVF_Language) + 1;
            bool done = lp.perimetrobase(found, 1) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1);
            if (done)
                lp.LngPar(language, BasinLP::kLanguage, 1);
            lp.params.SetHandle(nullptr);
            return done;
        });
        if (!changed || !Mesh::AttachToMesh(mesh, basin))
            return kRollBack;
        code = kErrNone;
        return NoError;
    });
    if (deleted) {
        // No object disappears unexplained.
        const VF_CString id = VF_Element::GetInfoString(basin).ToCStr(VF_String::EncUTF8);
        const VF_CString guid = GuidText(basin.header.guid).ToCStr(VF_String::EncASCII);
        // Empty strings stand in for null text because %s needs a valid pointer, and the two
        // locals keep the buffers alive during the call.
        ACAPI_WriteReport("The basin \"%s\" (%s) was deleted: the changed terrain holds no water at its level of %.3f m.",
                          false, id.Get() != nullptr ? id.Get() : "", guid.Get() != nullptr ? guid.Get() : "",
                          data.level);
    }
    return code;
}

bool BasinNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    // Events other than copies count as handled with nothing done; for copies the result of the
    // unlinking is passed back.
    return !AreaTools::IsCopy(event) || CopyCmd(heads);
}

bool BasinNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    return AreaTools::ForEachCopyInPlan(EntBasin, heads,
                                        [](API_Element& e) { return AreaTools::UnlinkCopy(EntBasin, e); });
}

}  // namespace Basin
