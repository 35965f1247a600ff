/*
 * Places a kerb along a polyline on a terrain mesh and edits the settings of existing kerbs.
 * Creation asks for the settings, then for the side, takes the terrain heights into outline3D and
 * builds the part from it. Editing reads the parts into data, shows the dialog and writes back the
 * fields its change bytes mark. As in the bridge tool, the steps pass their results on through
 * members, so they depend on being run in this order.
 */
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Curb.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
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

// True means the dialog was not accepted; changes then keeps its former content.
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

bool CurbCls::HeightsNew() { return SiteSteps::GroundHeights("Curb", terrain, outline3D); }

CodeErrs CurbCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_CURB", sLibIndex, polyline, mesh, code))
        return code;
    data = gMain.curbData;
    if (DlgHandleExit(true))
        return kErrNone;
    gMain.SetCurbData(data);
    const int side = InputDirection();
    // 0 ends the command quietly, without an error and without a kerb; a negative answer is
    // reported as error 35. In both cases the settings have already been stored.
    if (side == 0)
        return kErrNone;
    if (side < 0)
        return static_cast<CodeErrs>(35);
    return SiteSteps::StepOk([&] { return HeightsNew() && CreateObj(); });
}

bool CurbCls::CreateObj()
{
    if (outline3D.GetCount() < 2)
        return false;
    // The kerb lies on the left of its node list's direction.
    if (!left)
        outline3D.Reverse();
    // A choice of the right side has by now turned nodes A, B, C into C, B, A, whose left is the
    // original right. The member itself is reversed, so outline3D has to be filled anew before
    // each call.
    API_Element element;
    API_ElementMemo memo;
    // The part stands at the terrain's level; its nodes hold heights above it.
    VF_List<VF_Coord3DLong> nodes;
    double base = 0.0;
    if (!NewPartAlong(element, memo, data.layer, data.id, outline3D, nodes, base))
        return false;
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = base;
    const bool ok = SiteSteps::CreateWith<CurbLP>(element, memo, [&](CurbLP& lp) {
        return lp.paramnodes(nodes, 1) && lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
               lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.Data(data, 1);
    });
    // Done on success and failure alike, before the result is tested.
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    UserData ud;
    // Taken only now, after the creation, so that the text names the finished part.
    const VF_String own = GuidText(element.header.guid);
    return ud.LinkCurbEntities(EntCurb, element, terrain, own, false) && Mesh::AttachToMesh(terrain, element) &&
           SiteSteps::HaveBodies({element.header.guid});
}

bool CurbCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    // Set between the reset and the read, so it stands wherever the read leaves this field alone.
    data.useProfile = 1;
    API_Element first{};
    if (!SiteEdit::ReadFirst<CurbLP>(parts, data, first))
        return false;
    // The 3D pen comes from the element itself, so this has to follow ReadFirst, which fills
    // first.
    data.pen3D = first.object.pen;
    return true;
}

bool CurbCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    // Here 11 is the layer and 10 the ID, the other way round from the bridge's bytes. Unlike a
    // bridge, a kerb also has its pen written to the element.
    const SiteEdit::EditedFields fields{changes[11] != 0, changes[7] != 0 || changes[8] != 0, changes[10] != 0,
                                        data.layer, data.pen3D, data.id};
    return SiteEdit::WriteEdits<CurbLP, CurbData>(
        parts, changes, sizeof changes, fields,
        [&](CurbData& own) {
            // own holds one part's settings, so a field whose byte is 0 keeps that part's value
            // even when several kerbs are edited together.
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
