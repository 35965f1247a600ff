/*
 * Creates railway bands from a polyline or a hatch and edits placed ones. Creation loads the last
 * settings, runs the dialog, stores what was accepted, builds the two edges and their heights, and
 * finally places and links the cut, fill and result parts. Band width and placement live in the
 * global record rather than in the railway's own, so they are read back after the dialog. Editing
 * reads the first selected part, shows the same dialog and writes the changed fields to the
 * selection.
 */
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Railway.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/RailwayDlg.hpp"
#include "addon/2_sites/linear/RailwayLP.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/RoadProfile.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"

long RailwayCls::sLibIndex = -1;

namespace {

// The global record's band width (shared with the road) and the railway's
// placement against its line: 1 left edge, 2 axis, any other right edge.
constexpr short kGlobalWidth = 5, kGlobalPlacement = 15;

// The outline's node lists rebuilt from its primitives.
void RebuildNodes(const VF_List<PrimPoly>& prims, VF_List<VF_CoordLong>& nodes, VF_List<VF_Coord3DLong>& nodes3D)
{
    nodes.Reset();
    nodes3D.Reset();
    auto add = [&](const API_Coord& c, short status) {
        nodes.AddData(VF_CoordLong{c, status}, -1);
        nodes3D.AddData(VF_Coord3DLong{{c.x, c.y, 0.0}, status}, -1);
    };
    // Each primitive adds its start, and its middle with status 2 when kind is 0. Its end is the
    // next one's start, so just the last end is added after the loop: a primitive of another kind
    // followed by one of kind 0 gives four nodes with statuses 0, 0, 2, 0.
    for (long i = 0; i < prims.GetCount(); ++i) {
        add(prims[i].start, 0);
        if (prims[i].kind == 0)
            add(prims[i].middle, 2);
    }
    if (prims.GetCount() > 0)
        add(prims[prims.GetCount() - 1].end, 0);
}

// What an edit of several railways changes: the band's slopes, surfaces and
// display, never the tracks, which the dialog keeps fixed while editing.
void FillParams(const unsigned char (&c)[25], RailwayData& part, const RailwayData& tool)
{
    // Flags and record fields share their numbers, so a flag set by the dialog selects the field
    // to copy. Rail and tie materials (6, 7) and the track fields (20 to 24) are left out on
    // purpose; layer, identifier and 3D pen travel separately through EditedFields.
    for (short f : {1, 2, 3, 4, 18, 19})
        if (c[f])
            part.SetDbl(f, tool.GetDbl(f));
    for (short f : {8, 9, 10, 11, 12, 13, 15, 16, 17})
        if (c[f])
            part.SetShrt(f, tool.GetShrt(f));
}

}  // namespace

RailwayCls::RailwayCls()
{
    siteName = "Railway";
    data.Default();
}

bool RailwayCls::DlgHandleExit(unsigned char flags)
{
    CRailwayDlg dlg;
    dlg.width = gMain.GetDbl(EntGlobal, kGlobalWidth);
    // The gauge and tie spacing shown are the record's own in every case.
    dlg.gauge = data.gauge;
    dlg.tieSpacing = data.tieSpacing;
    dlg.placement = gMain.GetShrt(EntGlobal, kGlobalPlacement);
    // The callers pass 3 for a polyline, 0 for a hatch, 1 for the defaults and 6 for an edit. With
    // 6 the width bit is set too, but the dialog lets editing win and keeps the width locked.
    dlg.placementEnabled = (flags & 1) != 0;
    if (!dlg.ShowDialog(data, (flags & 2) != 0, (flags & 4) != 0))
        return true;
    // Copied only after OK, so a cancelled dialog leaves the earlier flags in place.
    std::memcpy(changes, dlg.changes.flag, sizeof changes);
    return false;
}

void RailwayCls::Default()
{
    gDlgCmd = 1;
    // Works on a copy; the global record changes only when the dialog is accepted.
    data = gMain.railwayData;
    if (!DlgHandleExit(1))
        gMain.SetRailwayData(data);
}

bool RailwayCls::HeightsTerrain()
{
    return RoadProfile::Heights(terrain, zMin, zMax, leftPts, rightPts, leftProfile, rightProfile);
}

void RailwayCls::MoveCoordinates(API_Coord& origin)
{
    // The base goes first and takes origin by reference, so the profiles are shifted by the value
    // it leaves there. They must move with the edges, or the part would carry them in another
    // frame; heights are not shifted.
    BaseRSWCls::MoveCoordinates(origin);
    for (VF_List<API_Coord3D>* p : {&leftProfile, &rightProfile})
        for (long i = 0; i < p->GetCount(); ++i) {
            (*p)[i].x -= origin.x;
            (*p)[i].y -= origin.y;
        }
}

CodeErrs RailwayCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_RAILWAY", sLibIndex, polyline, mesh, code))
        return code;
    data = gMain.railwayData;
    if (DlgHandleExit(3))
        return kErrNone;
    gMain.SetRailwayData(data);
    // Read after the dialog because its GetItems stores the accepted width and placement in the
    // global record.
    double w = gMain.GetDbl(EntGlobal, kGlobalWidth), h = w / 2;
    leftEdges.Reset();
    rightEdges.Reset();
    switch (gMain.GetShrt(EntGlobal, kGlobalPlacement)) {
    case 2:
        Parallel(false, h, leftEdges, true);
        Parallel(true, h, rightEdges, true);
        break;
    case 1: {
        // The drawn line is the left edge. With w = 8 the axis lies 4 to its right and the right
        // edge 8 to its right; leftEdges holds the axis only until the swap below.
        Parallel(true, h, leftEdges, true);
        PrimPolyReverse(leftEdges);
        Parallel(true, w, rightEdges, true);
        // Both offsets must be taken before this swap, since primPolys stops being the drawn line
        // here. The outline nodes are then rebuilt to describe the axis.
        VF_List<PrimPoly> axis = primPolys;
        primPolys = leftEdges;
        leftEdges = axis;
        RebuildNodes(primPolys, outline, outline3D);
        break;
    }
    default: {
        // The mirror case: the drawn line is the right edge, the left edge lies w to its left, and
        // rightEdges holds the axis for a moment. After the swap it is the drawn line that gets
        // reversed, not the axis.
        Parallel(false, w, leftEdges, true);
        Parallel(false, h, rightEdges, true);
        VF_List<PrimPoly> axis = primPolys;
        primPolys = rightEdges;
        rightEdges = axis;
        PrimPolyReverse(rightEdges);
        RebuildNodes(primPolys, outline, outline3D);
        break;
    }
    }
    if (!UnifyParallels())
        return kErrOperation;
    // The chain stops at the first failure, and its order matters: CreateObj writes the edge
    // points and the terrain profiles that the height steps prepare.
    return SiteSteps::StepOk([&] {
        return CreateHatch(terrain.header.floorInd) && Causeway() && HeightsNew() && HeightsTerrain() && CreateObj();
    });
}

CodeErrs RailwayCls::CreateFromHatch(API_Element& hatch, API_Element& mesh)
{
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_RAILWAY", VF_String::EncASCII), sLibIndex, true, VF_String(),
                                     API_LibTypeObject))
        return kErrNone;
    lpIndex = sLibIndex;
    input = hatch.header;
    if (!FillTerrainData(mesh, true) || !HatchToData(false, true, false, true, false))
        return kErrOperation;
    gDlgCmd = 2;
    data = gMain.railwayData;
    // Flags 0 lock both placement and width, because the hatch already fixes the band's edges.
    if (DlgHandleExit(0))
        return kErrNone;
    gMain.SetRailwayData(data);
    // The settings are stored by now, so they stay even when this step ends the command without an
    // error.
    if (!AskExtremes() || !Causeway())
        return kErrNone;
    return SiteSteps::StepOk([&] { return HeightsNew() && HeightsTerrain() && CreateObj(); });
}

bool RailwayCls::CreateObj()
{
    API_Element parts[3];
    if (!CreateBandParts(
            lpIndex, data.layer, data.pen3D, data.id, [&](API_Coord& origin) { MoveCoordinates(origin); },
            [&](API_Element& part, API_ElementMemo& memo, std::int32_t layer, const char* role) {
                return CreateObjSingle(part, memo, layer, role);
            },
            parts))
        return false;
    API_Element &cut = parts[0], &fill = parts[1], &result = parts[2];
    API_Guid r = result.header.guid, c = cut.header.guid, f = fill.header.guid;
    // Every part receives the identifiers of all three, so its partners can be found from any one
    // of them.
    if (!AssignUnID(cut, r, c, f, EntRailway) || !AssignUnID(fill, r, c, f, EntRailway) ||
        !AssignUnID(result, r, c, f, EntRailway))
        return false;
    // The railway's record keeps its identifier text in its own field.
    UserData ud;
    ud.Reset();
    ud.resultID = GuidText(r);
    ud.fillID = GuidText(f);
    ud.cutID = GuidText(c);
    ud.attachTerrainID = GuidText(terrain.header.guid);
    ud.railwayID = GuidText(r);
    return ud.LinkEntity(EntRailway, cut.header) && ud.LinkEntity(EntRailway, fill.header) &&
           ud.LinkEntity(EntRailway, result.header) && CreateLink(c, f) && SiteSteps::HaveBodies({r, c, f});
}

bool RailwayCls::CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role)
{
    element.header.layer = layer;
    VF_String text(role, VF_String::EncASCII);
    // The parameter tells the part whether it has a terrain: 0 with one, -1 when the terrain's
    // identifier is null.
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    API_Guid none = APINULLGuid;
    double original = 0.0;
    // The parameter counts languages from 1, the global from 0.
    long language = gVF_Language + 1;
    return SiteSteps::TerrainBase(terrain, original) &&
           SiteSteps::CreateWith<RailwayLP>(element, memo, [&](RailwayLP& lp) {
               return lp.perimetrobaseSX(leftPts, 1) && lp.perimetrobaseDX(rightPts, 1) &&
                      lp.railwaySX(leftProfile, 1) && lp.railwayDX(rightProfile, 1) &&
                      lp.StrPar(text, BaseIDLP::kOperatore, 1) && lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
                      lp.IDoriginal(none, 1) && lp.Data(data, 1) &&
                      lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                      lp.LngPar(language, RoadLP::kLanguage, 1) && LibPartData(&lp, EntRailway);
           });
}

bool RailwayCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    API_Element first{};
    if (!SiteEdit::ReadFirst<RailwayLP>(parts, data, first))
        return false;
    // The 3D pen is taken from the element itself, replacing whatever the record read from the
    // parameters held.
    data.pen3D = first.object.pen;
    return true;
}

bool RailwayCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    const SiteEdit::EditedFields fields{changes[0] != 0, changes[14] != 0, changes[5] != 0,
                                        data.layer, data.pen3D, data.id};
    // The first callback changes a part's own record, so fields without a flag keep that part's
    // values even when the selection is mixed. The last one refreshes the language parameter along
    // with the edit.
    return SiteEdit::WriteEdits<RailwayLP, RailwayData>(
        parts, changes, sizeof changes, fields,
        [&](RailwayData& own) {
            FillParams(changes, own, data);
        },
        [&](API_Elem_Head& head) { return CopyData(head, EntRailway, false); },
        [&](RailwayLP& lp) {
            long language = gVF_Language + 1;
            return lp.LngPar(language, RoadLP::kLanguage, 1);
        });
}

CodeErrs RailwayCls::Edit(VF_List<API_Element>& parts)
{
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); }, [&] { return DlgHandleExit(6); },
                             [&] { return EditUpdSettings(parts); });
}
