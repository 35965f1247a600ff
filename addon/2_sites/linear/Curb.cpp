#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Curb.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/linear/CurbDlg.hpp"
#include "addon/2_sites/linear/CurbLP.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"

long CurbCls::sLibIndex = -1;

namespace {

}  // namespace

CurbCls::CurbCls() { data.Default(); }

bool CurbCls::DlgHandleExit(bool flag)
{
    CCurbDlg dlg;
    if (!dlg.ShowDialog(&data, flag))
        return true;
    std::memcpy(changes, dlg.changes.flag, sizeof changes);
    return false;
}

void CurbCls::Default()
{
    gDlgCmd = 1;
    data = gMain.curbData;
    if (!DlgHandleExit(false))
        gMain.SetCurbData(data);
}

int CurbCls::InputDirection() { return Linear::AskSide(outline, left); }

bool CurbCls::HeightsNew()
{
    Mesh mesh;
    double lowest = zMin, highest = zMax;
    return mesh.HeightsPoly2(terrain, outline3D, lowest, highest);
}

CodeErrs CurbCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_CURB", VF_String::EncASCII), sLibIndex, true, VF_String(),
                                     API_LibTypeObject))
        return kErrNone;
    lpIndex = sLibIndex;
    input = polyline.header;
    if (!FillTerrainData(mesh, true) || !PolyToData())
        return kErrOperation;
    if (closed)
        return static_cast<CodeErrs>(45);
    gDlgCmd = 2;
    data = gMain.curbData;
    if (DlgHandleExit(true))
        return kErrNone;
    gMain.SetCurbData(data);
    const int side = InputDirection();
    if (side == 0)
        return kErrNone;
    if (side < 0)
        return static_cast<CodeErrs>(35);
    const GSErrCode err =
        Linear::Undoable([&]() -> GSErrCode { return HeightsNew() && CreateObj() ? NoError : APIERR_GENERAL; });
    return err == NoError ? kErrNone : kErrOperation;
}

bool CurbCls::CreateObj()
{
    if (outline3D.GetCount() < 2)
        return false;
    // The kerb lies on the left of its node list's direction.
    if (!left)
        outline3D.Reverse();
    API_Element element;
    API_ElementMemo memo;
    if (!Linear::PartDefaults(lpIndex, element, memo))
        return false;
    element.header.layer = data.layer;
    element.header.floorInd = terrain.header.floorInd;
    memo.elemInfoString = new GS::UniString(VF_ToUniString(data.id));
    const API_Coord origin{outline3D[0].c.x, outline3D[0].c.y};
    double story = 0.0;
    const bool storyFound = Linear::StoryLevel(element.header.floorInd, story);
    // The part stands at the terrain's level; its nodes hold heights above it.
    const double base = terrain.mesh.level + (storyFound ? story : 0.0);
    VF_List<VF_Coord3DLong> nodes = outline3D;
    for (long i = 0; i < nodes.GetCount(); ++i) {
        nodes[i].c.x -= origin.x;
        nodes[i].c.y -= origin.y;
        nodes[i].c.z -= base;
    }
    element.object.pos = origin;
    element.object.level = terrain.mesh.level;
    CurbLP lp(memo.params);
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = terrain.mesh.level + story;
    bool ok = lp.paramnodes(nodes, 1) && lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
              lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.Data(data, 1);
    memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    if (ok) {
        gIsCreating = true;
        ok = VF_Element::Create(element, &memo, false) == NoError;
        if (ok)
            gIsCreating.Record(element.header.guid);
        else
            gIsCreating = false;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    Linear::Observe(element);
    UserData ud;
    const VF_String own = GuidText(element.header.guid);
    return ud.LinkCurbEntities(EntCurb, element, terrain, own, false) && Mesh::AttachToMesh(terrain, element);
}

bool CurbCls::EditGetSettings(VF_List<API_Element>& parts)
{
    if (parts.GetCount() == 0)
        return false;
    data.Reset();
    data.useProfile = 1;
    SiteEdit::PartMemo p(parts[0].header.guid);
    if (!p.ok)
        return false;
    CurbLP lp(p.memo.params);
    const bool ok = lp.Data(data, 0);
    lp.params.SetHandle(nullptr);
    if (!ok)
        return false;
    data.layer = p.element.header.layer;
    data.id = VF_Element::GetInfoString(p.element);
    data.pen3D = p.element.object.pen;
    return true;
}

bool CurbCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    SiteEdit::EditedFields fields;
    fields.layerChanged = changes[11] != 0;
    fields.layer = data.layer;
    fields.penChanged = changes[7] != 0 || changes[8] != 0;
    fields.pen3D = data.pen3D;
    fields.idChanged = changes[10] != 0;
    fields.id = data.id;
    return SiteEdit::WriteEdits<CurbLP, CurbData>(
        parts, changes, sizeof changes, fields,
        [&](CurbData& own) {
            if (changes[0] != 0) own.useProfile = data.useProfile;
            if (changes[1] != 0) own.profileIndex = data.profileIndex;
            if (changes[2] != 0) own.material = data.material;
            if (changes[3] != 0) own.topWidth = data.topWidth;
            if (changes[4] != 0) own.leftAngle = data.leftAngle;
            if (changes[5] != 0) own.rightAngle = data.rightAngle;
            if (changes[6] != 0) own.height = data.height;
            if (changes[7] != 0) own.pen2D = data.pen2D;
            if (changes[8] != 0) own.pen3D = data.pen3D;
            if (changes[9] != 0) own.resolution = data.resolution;
        });
}

CodeErrs CurbCls::Edit(VF_List<API_Element>& parts)
{
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); }, [&] { return DlgHandleExit(true); },
                             [&] { return EditUpdSettings(parts); });
}
