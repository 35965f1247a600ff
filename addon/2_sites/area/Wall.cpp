#include "addon/2_sites/area/Wall.hpp"
#include "addon/2_sites/base/PartEdit.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/area/AreaCommon.hpp"
#include "addon/2_sites/area/WallDlg.hpp"
#include "addon/2_sites/area/WallLP.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiSolidLink.hpp"

#include <cstring>

long WallCls::sWaLPIdx = -1;

namespace {

constexpr GSErrCode kLinkExists = static_cast<GSErrCode>(0x810600DEu);
constexpr GSErrCode kLinkMissing = static_cast<GSErrCode>(0x810600DFu);

bool ReadParams(const API_Guid& guid, API_ElementMemo& memo)
{
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError)
        return true;
    ACAPI_DisposeElemMemoHdls(&memo);
    return false;
}

bool ChangeParams(API_Element& e, API_ElementMemo& memo, API_Element& mask)
{
    GS::Array<API_Guid> guids;
    guids.Push(e.header.guid);
    return ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask) == NoError;
}

}  // namespace

WallCls::WallCls()
{
    data.Default();
    std::memset(mask, 0, sizeof mask);
}

bool WallCls::DlgHandleExit()
{
    CWallDlg dlg;
    if (dlg.ShowDialog(&data)) {
        std::memcpy(mask, dlg.changes.flag, sizeof mask);
        return false;
    }
    return !dlg.base.extraButton;
}

void WallCls::Default()
{
    data = gMain.wallData;
    gDlgCmd = 1;
    if (!DlgHandleExit())
        gMain.SetWallData(data);
}

bool WallCls::HeightsNew()
{
    Mesh mesh;
    return mesh.HeightsPoly2(terrain, outline3D, zMin, zMax);
}

CodeErrs WallCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_WALL", VF_String::EncASCII), sWaLPIdx, true, VF_String(),
                                     API_LibTypeObject))
        return kErrNone;
    input = polyline.header;
    if (!FillTerrainData(mesh, true) || !PolyToData())
        return kErrOperation;
    if (closed)
        return static_cast<CodeErrs>(45);
    gDlgCmd = 2;
    data = gMain.wallData;
    if (DlgHandleExit())
        return kErrNone;
    gMain.SetWallData(data);
    bool ok = false;
    AreaCommon::Undoable([&]() -> GSErrCode {
        ok = HeightsNew() && CreateObj();
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok ? kErrNone : kErrOperation;
}

bool WallCls::CreateObj()
{
    API_Element e;
    API_ElementMemo memo;
    if (outline3D.GetCount() < 2 || !AreaCommon::PartTemplate(sWaLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const API_Coord origin{outline3D[0].c.x, outline3D[0].c.y};
    for (long i = 0; i < outline3D.GetCount(); ++i) {
        outline3D[i].c.x -= origin.x;
        outline3D[i].c.y -= origin.y;
    }
    e.header.floorInd = terrain.header.floorInd;
    e.header.layer = data.layer;
    e.object.pos = origin;
    e.object.level = terrain.mesh.level;
    e.object.pen = data.pen3D;
    AreaCommon::SetMemoID(memo, data.id);
    double story = 0.0;
    WallLP lp(memo.params);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    bool ok = AreaCommon::StoryLevel(terrain.header.floorInd, story);
    double original = terrain.mesh.level + story;
    ok = ok && lp.perimetrobase(outline3D, 1) && lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) &&
         lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.Data(data, 1);
    memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    if (ok) {
        gIsCreating = true;
        if (VF_Element::Create(e, &memo, false) != NoError) {
            gIsCreating = false;
            ok = false;
        }
    }
    if (ok) {
        ACAPI_Element_AttachObserver(e.header.guid, 0);
        UserData ud;
        ud.Reset();
        ud.attachTerrainID = GuidText(terrain.header.guid);
        ok = ud.LinkEntity(EntWall, e.header) && Mesh::AttachToMesh(terrain, e);
        object = e;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

bool WallCls::EditGetSettings(VF_List<API_Element>& walls)
{
    data.Reset();
    if (walls.GetCount() == 0)
        return false;
    API_ElementMemo memo;
    if (!ReadParams(walls[0].header.guid, memo))
        return false;
    WallLP lp(memo.params);
    const bool ok = lp.Data(data, 0);
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    data.layer = walls[0].header.layer;
    return ok && AreaCommon::ElementID(walls[0].header.guid, data.id);
}

bool WallCls::EditUpdSettings(VF_List<API_Element>& walls)
{
    SiteEdit::EditedFields fields;
    fields.layerChanged = mask[8] != 0;
    fields.layer = data.layer;
    fields.idChanged = mask[9] != 0;
    fields.id = data.id;
    return SiteEdit::WriteEdits<WallLP, WallData>(walls, mask, sizeof mask, fields, [&](WallData& own) {
        if (mask[0]) own.pen3D = data.pen3D;
        if (mask[1]) own.material = data.material;
        if (mask[2]) own.thickness = data.thickness;
        if (mask[3]) own.position = data.position;
        if (mask[4]) own.fill = data.fill;
        if (mask[5]) own.fillPen = data.fillPen;
        if (mask[6]) own.fillBkgPen = data.fillBkgPen;
        if (mask[7]) own.pen2D = data.pen2D;
        if (mask[10]) own.height = data.height;
        if (mask[11]) own.resolution = data.resolution;
    });
}

CodeErrs WallCls::Edit(VF_List<API_Element>& walls)
{
    return SiteEdit::EditParts([&] { return EditGetSettings(walls); }, [&] { return DlgHandleExit(); },
                               [&] { return EditUpdSettings(walls); });
}

bool WallCls::Update(API_Element& wall)
{
    outline3D.Reset();
    API_Element e = wall;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    BaseIDLP id(nullptr, EntWall);
    API_Guid terrainGuid{};
    if (!id.GetAttachTerrain(EntWall, e.header, terrainGuid, false))
        return false;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return false;
    const GSErrCode removed = ACAPI_Element_SolidLink_Remove(e.header.guid, terrainGuid);
    if (removed != NoError && removed != kLinkExists && removed != kLinkMissing)
        return false;
    API_ElementMemo memo;
    if (!ReadParams(e.header.guid, memo))
        return false;
    WallLP lp(memo.params);
    bool ok = lp.perimetrobase(outline3D, 0) && outline3D.GetCount() > 0;
    for (long i = 0; ok && i < outline3D.GetCount(); ++i) {
        const API_Coord p = AreaCommon::ToPlan(e, API_Coord{outline3D[i].c.x, outline3D[i].c.y});
        outline3D[i].c.x = p.x;
        outline3D[i].c.y = p.y;
    }
    ok = ok && HeightsNew();
    for (long i = 0; ok && i < outline3D.GetCount(); ++i) {
        const API_Coord p = AreaCommon::ToPart(e, API_Coord{outline3D[i].c.x, outline3D[i].c.y});
        outline3D[i].c.x = p.x;
        outline3D[i].c.y = p.y;
    }
    double story = 0.0;
    ok = ok && AreaCommon::StoryLevel(e.header.floorInd, story);
    double original = terrain.mesh.level + story;
    ok = ok && lp.perimetrobase(outline3D, 1) && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1);
    memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    delete memo.elemInfoString;
    memo.elemInfoString = nullptr;
    // The wall stands at its terrain's level, which may have changed.
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    e.object.level = mesh.mesh.level;
    API_ELEM_MASK_SET(mask, object, level);
    ok = ok && ChangeParams(e, memo, mask);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok && Mesh::AttachToMesh(mesh, e);
}

bool WallNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    if (event == APINotifyElement_Copy || (event == APINotifyElement_New && !gIsCreating))
        return CopyCmd(heads);
    return true;
}

bool WallNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, APIFilt_IsEditable))
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&e) != NoError)
            continue;
        UserData ud;
        if (!ud.IsEntity(EntWall, e.header, false))
            continue;
        ACAPI_Element_AttachObserver(e.header.guid, 0);
        BaseIDLP id(nullptr, EntWall);
        BaseCls b;
        if (!id.UnlinkAttachTerrain(EntWall, e) || !b.RemoveLinks(e))
            return false;
    }
    return true;
}
