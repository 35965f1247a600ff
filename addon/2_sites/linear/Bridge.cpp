/*
 * Lays a straight deck over a terrain mesh, edits decks, moves them to changed terrain and cuts
 * copied decks loose. Creation goes from the polyline through the dialog to HeightsNew, which puts
 * the terrain heights into outline3D, and then to CreateObj, which builds from it. Update takes
 * the same path but starts from the nodes stored in the part. Edit reads the parts into data,
 * shows the dialog and writes back the fields marked in changes. These steps share data, changes,
 * terrain and outline3D, so their order matters.
 */
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Bridge.hpp"

#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/linear/BridgeDlg.hpp"
#include "addon/2_sites/linear/BridgeLP.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/types/ApiSolidLink.hpp"

long BridgeCls::sLibIndex = -1;

namespace {

// Update accepts these two results of a link removal as well as NoError, so a bridge whose link is
// already gone can still be brought up to date.
constexpr GSErrCode kLinkMissing = static_cast<GSErrCode>(0x810600DF);
constexpr GSErrCode kLinkExists = static_cast<GSErrCode>(0x810600DE);

// A span shorter than this in plan has no direction to lay a deck along:
// its part would have no body, so it is refused before anything is made.
constexpr double kShortestSpan = 1e-6;

// Only the first and last node count, and only in plan: from (0,0) to (3,4) the span is 5, while
// ends that differ in z alone give 0 and are refused. The count is checked first because an empty
// list has no nodes[0].
bool Spans(const VF_List<VF_Coord3DLong>& nodes)
{
    if (nodes.GetCount() < 2)
        return false;
    const API_Coord3D a = nodes[0].c, b = nodes[nodes.GetCount() - 1].c;
    return std::hypot(b.x - a.x, b.y - a.y) >= kShortestSpan;
}

}  // namespace

BridgeCls::BridgeCls() { data.Default(); }

// True means the dialog was not accepted, so callers read it as "stop". The change bytes are
// refreshed only on acceptance.
bool BridgeCls::DlgHandleExit(bool editing)
{
    CBridgeDlg dlg;
    if (!dlg.ShowDialog(data, editing))
        return true;
    std::memcpy(changes, dlg.changes.flag, sizeof changes);
    return false;
}

void BridgeCls::Default()
{
    gDlgCmd = 1;
    data = gMain.bridgeData;
    if (!DlgHandleExit(false))
        gMain.SetBridgeData(data);
}

bool BridgeCls::HeightsNew() { return SiteSteps::GroundHeights("Bridge", terrain, outline3D); }

CodeErrs BridgeCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_BRIDGE", sLibIndex, polyline, mesh, code))
        return code;
    data = gMain.bridgeData;
    if (DlgHandleExit(false))
        return kErrNone;
    // Stored before anything is built, so the accepted settings are kept even when the creation
    // below fails.
    gMain.SetBridgeData(data);
    // HeightsNew has to come first, since CreateObj takes its nodes from outline3D; the && skips
    // the creation when no heights were found.
    return SiteSteps::StepOk([&] { return HeightsNew() && CreateObj(); });
}

bool BridgeCls::CreateObj()
{
    if (!Spans(outline3D))
        return false;
    API_Element element;
    API_ElementMemo memo;
    VF_List<VF_Coord3DLong> nodes;
    double base = 0.0;
    if (!NewPartAlong(element, memo, data.layer, data.id, outline3D, nodes, base))
        return false;
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = base;
    double skirt = meshLevel;
    const bool ok = SiteSteps::CreateWith<BridgeLP>(element, memo, [&](BridgeLP& lp) {
        return lp.perimetrobase(nodes, 1) && lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
               lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1) &&
               lp.Data(data, 1);
    });
    // Released before ok is looked at, so a failed creation frees the memo too.
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    UserData ud;
    ud.Reset();
    ud.attachTerrainID = GuidText(terrain.header.guid);
    // The bodies are looked for last, so the check sees the deck as the terrain's operation leaves
    // it.
    return ud.LinkEntity(EntBridge, element.header) && Mesh::AttachToMesh(terrain, element) &&
           SiteSteps::HaveBodies({element.header.guid});
}

bool BridgeCls::Update(API_Element& part)
{
    outline3D.Reset();
    API_Guid terrainGuid = APINULLGuid;
    BaseIDLP finder;
    // Without a recorded terrain there is nothing to take heights from. Up to the link removal
    // below, a failure returns with the bridge unchanged.
    if (!finder.GetAttachTerrain(EntBridge, part.header, terrainGuid, true) || terrainGuid == APINULLGuid)
        return false;
    API_Element mesh{};
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return false;
    const GSErrCode removed = ACAPI_Element_SolidLink_Remove(part.header.guid, terrainGuid);
    if (removed != NoError && removed != kLinkExists && removed != kLinkMissing)
        return false;
    // From here on every way out links the bridge to its terrain again.
    auto relink = [&](bool result) {
        const bool linked = Mesh::AttachToMesh(terrain, part);
        return result && linked;
    };
    SiteEdit::PartMemo p(part.header.guid);
    if (!p.ok)
        return relink(false);
    // lp works on the handle held by p.memo. Each return from here on first sets lp's handle to
    // null, so that p.memo alone keeps it.
    BridgeLP lp(p.memo.params);
    VF_List<VF_Coord3DLong> nodes;
    if (!lp.perimetrobase(nodes, 0) || !Spans(nodes)) {
        lp.params.SetHandle(nullptr);
        return relink(false);
    }
    // The stored nodes are local to the part but the terrain is looked up in plan, so they go out
    // through ToPlan and come back through ToLocal with the same element.
    Linear::ToPlan(p.element, nodes);
    outline3D = nodes;
    if (!HeightsNew()) {
        lp.params.SetHandle(nullptr);
        return relink(false);
    }
    nodes = outline3D;
    Linear::ToLocal(p.element, nodes);
    // The heights stay counted from the part's own level, wherever the
    // terrain has moved since.
    double story = 0.0;
    if (!SiteSteps::StoryLevel(p.element.header.floorInd, story)) {
        lp.params.SetHandle(nullptr);
        return relink(false);
    }
    // With a part level of 1.2 on a story at 3.0, base is 4.2, and a node at 5.0 is stored as 0.8.
    const double base = p.element.object.level + story;
    for (long i = 0; i < nodes.GetCount(); ++i)
        nodes[i].c.z -= base;
    double original = terrain.mesh.level + story;
    const bool written = lp.perimetrobase(nodes, 1) && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1);
    // Taken back after the writes, so the memo passed on below carries the handle lp ended with.
    p.memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    if (!written)
        return relink(false);
    API_Element mask;
    // An all-zero mask selects no field of the element itself; the new nodes and level travel in
    // the memo's parameters.
    std::memset(&mask, 0, sizeof mask);
    GS::Array<API_Guid> guids;
    guids.Push(part.header.guid);
    // A deck that makes no body any more is the update's failure, not a
    // part kept without one.
    return relink(ACAPI_Element_ChangeParameters(guids, &p.element, &p.memo, &mask) == NoError &&
                  SiteSteps::HaveBodies({p.element.header.guid}));
}

bool BridgeCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    API_Element first{};
    if (!SiteEdit::ReadFirst<BridgeLP>(parts, data, first))
        return false;
    return true;
}

// Copies the fields whose change byte is set into a part's record; the layer
// and the ID go to the element itself.
static void FillParams(const unsigned char (&c)[25], BridgeData& part, const BridgeData& tool)
{
    // The positions are those CBridgeDlg::GetItems marks, for instance 12 for the thickness, so a
    // number changed there has to change here too. 10 and 11, the layer and the ID, are left out.
    if (c[0]) part.pen3D = tool.pen3D;
    if (c[1]) part.bridgeMat = tool.bridgeMat;
    if (c[2]) part.roadMat = tool.roadMat;
    if (c[3]) part.sidewalkMat = tool.sidewalkMat;
    if (c[4]) part.roadWidth = tool.roadWidth;
    if (c[5]) part.position = tool.position;
    if (c[6]) part.fill = tool.fill;
    if (c[7]) part.fillPen = tool.fillPen;
    if (c[8]) part.fillBkgPen = tool.fillBkgPen;
    if (c[9]) part.pen2D = tool.pen2D;
    if (c[12]) part.thickness = tool.thickness;
    if (c[13]) part.sidewalkLeft = tool.sidewalkLeft;
    if (c[14]) part.sidewalkRight = tool.sidewalkRight;
    if (c[15]) part.leftSidewalkWidth = tool.leftSidewalkWidth;
    if (c[16]) part.leftSidewalkThickness = tool.leftSidewalkThickness;
    if (c[17]) part.rightSidewalkWidth = tool.rightSidewalkWidth;
    if (c[18]) part.rightSidewalkThickness = tool.rightSidewalkThickness;
    if (c[19]) part.railingLeft = tool.railingLeft;
    if (c[20]) part.railingRight = tool.railingRight;
    if (c[21]) part.railway = tool.railway;
    if (c[22]) part.doubleTrack = tool.doubleTrack;
    if (c[23]) part.tieSpacing = tool.tieSpacing;
    if (c[24]) part.gauge = tool.gauge;
}

bool BridgeCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    // The second flag is false because a bridge's pens are part parameters, written through
    // BridgeLP::Data, not the element's own pen.
    const SiteEdit::EditedFields fields{changes[10] != 0, false, changes[11] != 0, data.layer, 0, data.id};
    return SiteEdit::WriteEdits<BridgeLP, BridgeData>(
        parts, changes, sizeof changes, fields,
        [&](BridgeData& own) {
            FillParams(changes, own, data);
        });
}

CodeErrs BridgeCls::Edit(VF_List<API_Element>& parts)
{
    // Read, ask, write: the dialog compares against what the first step put into data, and the
    // last step needs the change bytes the dialog left.
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); }, [&] { return DlgHandleExit(true); },
                             [&] { return EditUpdSettings(parts); });
}

bool BridgeNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    // A new element is ignored while gIsCreating is set, since the tool's own bridges must keep
    // their terrain. A copy goes on regardless of that flag.
    if ((event == APINotifyElement_New && !gIsCreating) || event == APINotifyElement_Copy)
        return CopyCmd(heads);
    return true;
}

bool BridgeNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    PlanSwitch plan;
    if (!plan.Ok())
        return false;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, 1))
            continue;
        if (gIsCreating.Recorded(heads[i].guid))
            continue;
        API_Element element{};
        element.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&element) != NoError)
            continue;
        UserData ud;
        // The heads can be of other kinds of element; those are passed over, whereas a failed
        // unlinking below ends the whole call with false.
        if (!ud.IsEntity(EntBridge, element.header, false))
            continue;
        SiteSteps::Observe(element.header.guid);
        BaseIDLP lp;
        BaseCls base;
        if (!lp.UnlinkAttachTerrain(EntBridge, element) || !base.RemoveLinks(element))
            return false;
    }
    return true;
}

void InstallBridgeNotify()
{
    gNotifyHandlers[SlotBridge] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        BridgeNotifyCls handler;
        return handler.DoIt(event, heads);
    };
}
