/*
 * Creates, edits and updates sidewalk bands on a terrain. Both creation paths settle the record in
 * the dialog, fill the two edge lists, then run HeightsNew and CreateObj; they differ in whether
 * the edges come from a drawn line and its parallel or from a picked hatch. CreateObj prepares the
 * points once and CreateObjSingle writes them into a part. Edit changes settings without moving
 * the edges, while Update rereads the edges from a placed part and fits them to the terrain again.
 * For a band drawn from a line, the left flag chooses the reference edge, and the record carries
 * it as leftSide.
 */
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/SideWalk.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/SWDlg.hpp"
#include "addon/2_sites/linear/SideWalkLP.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/types/ApiSolidLink.hpp"

// Library index of the sidewalk part, shared by all instances of the tool; -1 until a lookup has
// filled it.
long SideWalkCls::sLibIndex = -1;

namespace {

// The global record's sidewalk width, kept equal to the record's own.
constexpr short kGlobalWidth = 4;

const VF_String& PartName()
{
    // Built on the first call, so the name does not depend on the order in which static objects of
    // different files are set up.
    static const VF_String name("ZR_SIDEWALK", VF_String::EncASCII);
    return name;
}

bool FindPart(long& index)
{
    return VF_General::GetLPIdxFullLib(PartName(), index, true, VF_String(), API_LibTypeObject);
}

// A placed part with its parameters and element ID, disposed on every path.
}  // namespace

SideWalkCls::SideWalkCls()
{
    siteName = "Sidewalk";
    data.Default();
}

// On cancel, changes keeps whatever it held before, so a caller has to stop on true and not go on
// to EditUpdSettings.
bool SideWalkCls::DlgHandleExit(bool flag, bool editing)
{
    CSWDlg dlg;
    if (!dlg.ShowDialog(&data, flag, editing))
        return true;
    std::memcpy(changes, dlg.changes.flag, sizeof changes);
    return false;
}

void SideWalkCls::Default()
{
    gDlgCmd = 1;
    // The dialog works on this copy, so a cancel leaves the settings kept in gMain as they were.
    data = gMain.sideWalkData;
    if (DlgHandleExit(false, false))
        return;
    gMain.SetSideWalkData(data);
    gMain.SetDbl(EntGlobal, kGlobalWidth, data.width);
}

int SideWalkCls::InputDirection() { return Linear::AskSide(outline, left); }

void SideWalkCls::LevelAcross(bool fromPolyline)
{
    // From a polyline the drawn line is the reference: the right edge of a
    // band on its left, the left edge of a band on its right. From a hatch
    // the first edge picked, the left one.
    if (fromPolyline && left)
        Linear::LevelAcross(rightPts, leftPts);
    else
        Linear::LevelAcross(leftPts, rightPts);
}

CodeErrs SideWalkCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_SIDEWALK", sLibIndex, polyline, mesh, code))
        return code;
    data = gMain.sideWalkData;
    if (DlgHandleExit(true, false))
        return kErrNone;
    // The settings are kept before the side is asked for: cancelling the side prompt creates
    // nothing, but the next sidewalk still starts from these values.
    gMain.SetSideWalkData(data);
    gMain.SetDbl(EntGlobal, kGlobalWidth, data.width);
    // One width: the one the dialog shows and stores.
    double w = data.width;
    const int side = InputDirection();
    if (side == 0)
        return kErrNone;
    if (side < 0)
        return static_cast<CodeErrs>(35);
    leftEdges.Reset();
    rightEdges.Reset();
    // The drawn line is the edge away from the band: with the band on the left, the line is the
    // right edge and its parallel, w away, the left one. The line is reversed only when it serves
    // as the right edge; as the left edge it keeps its drawn direction.
    if (left) {
        Parallel(false, w, leftEdges, true);
        rightEdges = primPolys;
        PrimPolyReverse(rightEdges);
    } else {
        Parallel(true, w, rightEdges, true);
        leftEdges = primPolys;
    }
    if (!UnifyParallels())
        return kErrOperation;
    // The chain stops at the first step that fails. CreateObj comes last because it levels and
    // writes the points whose heights HeightsNew works out.
    return SiteSteps::StepOk(
        [&] { return CreateHatch(terrain.header.floorInd) && Causeway() && HeightsNew() && CreateObj(true); });
}

CodeErrs SideWalkCls::CreateFromHatch(API_Element& hatch, API_Element& mesh)
{
    if (!FindPart(sLibIndex))
        return kErrNone;
    lpIndex = sLibIndex;
    input = hatch.header;
    if (!FillTerrainData(mesh, true) || !HatchToData(false, true, false, true, false))
        return kErrOperation;
    gDlgCmd = 2;
    data = gMain.sideWalkData;
    if (DlgHandleExit(false, false))
        return kErrNone;
    gMain.SetSideWalkData(data);
    gMain.SetDbl(EntGlobal, kGlobalWidth, data.width);
    if (!AskExtremes() || !Causeway())
        return kErrNone;
    // A hatch has no side to ask for, so left is fixed to true. This has to come before CreateObj,
    // which copies left into the record.
    InputMainPolygon();
    return SiteSteps::StepOk([&] { return HeightsNew() && CreateObj(false); });
}

// Places the three parts through CreateBandParts, which gets one callback to prepare the shared
// points and one to write a single part, then ties the parts to each other and to the terrain.
bool SideWalkCls::CreateObj(bool fromPolyline)
{
    API_Element parts[3];
    if (!CreateBandParts(
            lpIndex, data.layer, data.pen3D, data.id,
            [&](API_Coord& origin) {
                // The side goes into the record before any part is written, so that Update can
                // read it back from the part later.
                data.leftSide = left ? 1 : 0;
                LevelAcross(fromPolyline);
                MoveCoordinates(origin);
            },
            [&](API_Element& part, API_ElementMemo& memo, std::int32_t layer, const char* role) {
                return CreateObjSingle(part, memo, layer, role);
            },
            parts))
        return false;
    API_Element &cut = parts[0], &fill = parts[1], &result = parts[2];
    API_Guid r = result.header.guid, c = cut.header.guid, f = fill.header.guid;
    UserData ud;
    // Each part is given the IDs of all three, which lets Update start from one part and find its
    // cut and fill siblings. The chain ends at the first failure, and the bodies are checked only
    // once the links exist.
    return AssignUnID(cut, r, c, f, EntSideWalk) && AssignUnID(fill, r, c, f, EntSideWalk) &&
           AssignUnID(result, r, c, f, EntSideWalk) &&
           ud.LinkEntities(EntSideWalk, cut, fill, result, terrain, false) && CreateLink(c, f) &&
           SiteSteps::HaveBodies({r, c, f});
}

bool SideWalkCls::CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role)
{
    element.header.layer = layer;
    VF_String text(role, VF_String::EncASCII);
    // The parameter holds 0 for a part on a terrain and -1 when there is no terrain element.
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = 0.0;
    return SiteSteps::TerrainBase(terrain, original) &&
           SiteSteps::CreateWith<SideWalkLP>(element, memo, [&](SideWalkLP& lp) {
               // A mode of 1 writes. The edges and the record are the same whichever part is being
               // made; the role text is what differs.
               return lp.perimetrobaseSX(leftPts, 1) && lp.perimetrobaseDX(rightPts, 1) &&
                      lp.StrPar(text, BaseIDLP::kOperatore, 1) && lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
                      lp.Data(data, 1) && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                      LibPartData(&lp, EntSideWalk);
           });
}

bool SideWalkCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    data.leftSide = 1;
    API_Element first{};
    if (!SiteEdit::ReadFirst<SideWalkLP>(parts, data, first))
        return false;
    // The pen is read from the element itself; SideWalkLP::Data does not carry it.
    data.pen3D = first.object.pen;
    // A part keeps no width (an edit does not move its edges): the dialog
    // shows the last one used.
    data.width = gMain.sideWalkData.width;
    return true;
}

bool SideWalkCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    const SiteEdit::EditedFields fields{changes[0] != 0, changes[10] != 0, changes[1] != 0,
                                        data.layer, data.pen3D, data.id};
    // Only fields whose change byte is set are copied onto a part's own record. If two selected
    // parts have thicknesses 0.1 and 0.2 and the user changes just the surface material, byte 2 is
    // set, byte 7 is not, and both thicknesses stay.
    return SiteEdit::WriteEdits<SideWalkLP, SideWalkData>(
        parts, changes, sizeof changes, fields,
        [&](SideWalkData& own) {
            // Each part keeps its own side: the dialog has no field for it.
            if (changes[2] != 0) own.surfaceMat = data.surfaceMat;
            if (changes[3] != 0) own.fillMat = data.fillMat;
            if (changes[4] != 0) own.cutMat = data.cutMat;
            if (changes[5] != 0) own.resolution = data.resolution;
            if (changes[7] != 0) own.thickness = data.thickness;
            if (changes[8] != 0) own.show2D = data.show2D;
            if (changes[9] != 0) own.pen2D = data.pen2D;
        },
        [&](API_Elem_Head& head) { return CopyData(head, EntSideWalk, false); });
}

CodeErrs SideWalkCls::Edit(VF_List<API_Element>& parts)
{
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); }, [&] { return DlgHandleExit(false, true); },
                             [&] { return EditUpdSettings(parts); });
}

// Refits one placed part to its terrain: reads the edges back from its parameters, works out new
// heights with the cut and fill links taken off, then writes the edges in the same part. Its
// siblings are not rewritten by this call.
CodeErrs SideWalkCls::Update(API_Element& part)
{
    PlanSwitch plan;
    if (!plan.Ok())
        return static_cast<CodeErrs>(42);
    API_Guid terrainGuid = APINULLGuid;
    BaseIDLP finder;
    if (!finder.GetAttachTerrain(EntSideWalk, part.header, terrainGuid, false) || terrainGuid == APINULLGuid)
        return kErrOperation;
    API_Element mesh{};
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return kErrOperation;
    SiteEdit::PartMemo p(part.header.guid);
    if (!p.ok)
        return kErrOperation;
    leftPts.Reset();
    rightPts.Reset();
    {
        SideWalkLP lp(p.memo.params);
        const bool ok = lp.perimetrobaseSX(leftPts, 0) && lp.perimetrobaseDX(rightPts, 0) && lp.Data(data, 0);
        // The handle belongs to p.memo; lp lets go of it before it goes out of scope, because the
        // same handle is used again further down.
        lp.params.SetHandle(nullptr);
        if (!ok || leftPts.GetCount() == 0)
            return kErrOperation;
    }
    // The right edge is stored in the opposite direction to the one used here. The second Reverse,
    // just before writing, restores the stored order, so the two must stay paired.
    rightPts.Reverse();
    Linear::ToPlan(p.element, leftPts);
    Linear::ToPlan(p.element, rightPts);
    // The terrain as it is without this sidewalk: its own cut and fill parts
    // would give back the heights they were made for. Their links come back
    // at the end of the step; a failure rolls the whole step back.
    API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid;
    {
        BaseIDLP siblings;
        if (!siblings.GetAttachEntities(p.element, &result, &cut, &fill, nullptr, EntSideWalk, false))
            return kErrOperation;
    }
    return SiteSteps::Step([&]() -> CodeErrs {
        for (const API_Guid& op : {cut, fill}) {
            // A sibling that was not found needs no removal and counts as done. Two host codes are
            // let through besides success; any other result ends the step.
            const GSErrCode r = op == APINULLGuid ? NoError : ACAPI_Element_SolidLink_Remove(terrain.header.guid, op);
            if (r != NoError && r != static_cast<GSErrCode>(0x810600DE) && r != static_cast<GSErrCode>(0x810600DF))
                return kErrOperation;
        }
        if (!HeightsNew())
            return static_cast<CodeErrs>(26);
        // The link is made again only after HeightsNew has read the bare terrain, and only when
        // both siblings exist.
        if (cut != APINULLGuid && fill != APINULLGuid && !CreateLink(cut, fill))
            return kErrOperation;
        // Taken while the points are still in plan coordinates, before ToLocal changes them. The
        // earlier check for an empty left edge is what makes index 0 valid.
        API_Coord origin{leftPts[0].c.x, leftPts[0].c.y};
        MoveTerrainPolys(origin);
        left = data.leftSide == 1;
        LevelAcross(true);
        Linear::ToLocal(p.element, leftPts);
        Linear::ToLocal(p.element, rightPts);
        rightPts.Reverse();
        SideWalkLP lp(p.memo.params);
        double original = 0.0;
        double skirt = meshLevel;
        bool ok = SiteSteps::TerrainBase(terrain, original) && lp.perimetrobaseSX(leftPts, 1) && lp.perimetrobaseDX(rightPts, 1) &&
                  lp.cutsennenode(cutsPoly1, cutsPoly2) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1) &&
                  lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1);
        // The memo takes the handle lp ends up with, and only then does lp release it; in the
        // other order the memo would be left with null.
        p.memo.params = lp.params.GetHandle();
        lp.params.SetHandle(nullptr);
        if (!ok)
            return kErrOperation;
        API_Element mask;
        // An empty mask marks no element field as changed, so the new content travels in the
        // memo's parameters.
        std::memset(&mask, 0, sizeof mask);
        GS::Array<API_Guid> guids;
        guids.Push(part.header.guid);
        if (ACAPI_Element_ChangeParameters(guids, &p.element, &p.memo, &mask) != NoError ||
            !CopyData(p.element.header, EntSideWalk, false))
            return kErrOperation;
        return kErrNone;
    });
}
