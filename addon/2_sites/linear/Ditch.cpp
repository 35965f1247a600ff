/*
 * Creates and edits ditches that are cut into a terrain mesh along a polyline. CreateFromPolyline
 * runs the dialog, works out the section's extents and the resolution, then has one of the two
 * height methods put terrain heights into outline3D before CreateObj builds the parts from it.
 * CreateObj makes a cut part, subtracts it from the terrain, and makes a result part that shows
 * the ditch. Editing reads the first selected part into data, shows the same dialog, and writes
 * only the flagged fields to the parts. The data record and the changes array carry the settings
 * between these steps.
 */
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Ditch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/linear/DitchDlg.hpp"
#include "addon/2_sites/linear/DitchLP.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiProfileImage.hpp"
#include "host/types/ApiSolidLink.hpp"

long DitchCls::sLibIndex = -1;

namespace {

constexpr double kNear = 1e-5;

// Edges as nodes in the three-point form: the start of every edge, the
// middle of every arc, the end of the last edge.
VF_List<VF_Coord3DLong> ThreePoint(const VF_List<PrimPoly>& edges)
{
    // A straight edge followed by an arc gives four nodes with the codes 0, 0, 2, 0: line start,
    // arc start, arc middle, end. Heights start at 0.0 and are filled in by the callers. No edges
    // give an empty list.
    VF_List<VF_Coord3DLong> out;
    for (long i = 0; i < edges.GetCount(); ++i) {
        out.AddData(VF_Coord3DLong{{edges[i].start.x, edges[i].start.y, 0.0}, 0}, -1);
        if (edges[i].kind == 0)
            out.AddData(VF_Coord3DLong{{edges[i].middle.x, edges[i].middle.y, 0.0}, 2}, -1);
    }
    if (edges.GetCount() > 0) {
        const API_Coord e = edges[edges.GetCount() - 1].end;
        out.AddData(VF_Coord3DLong{{e.x, e.y, 0.0}, 0}, -1);
    }
    return out;
}

// A resolution that came from a followed road stays with the part until
// the user changes the resolution.
void MarkRoadResolution(DitchData& record)
{
    // The marker is derived from the two stored resolutions: 24 from the road against the ditch's
    // own 12 gives 1, equal values give 0.
    record.resolutionFromRoad = record.roadResolution != record.resolution ? 1 : 0;
}

}  // namespace

DitchCls::DitchCls() { data.Default(); }

// The result is true when the dialog was not accepted, so callers stop on true. On acceptance the
// dialog's flags are copied to changes, where EditUpdSettings looks for them.
bool DitchCls::DlgHandleExit(bool following, bool editing)
{
    CDitchDlg dlg;
    if (!dlg.ShowDialog(&data, following, editing))
        return true;
    static_assert(sizeof changes == sizeof dlg.changes.flag, "one flag for each field of the dialog");
    std::memcpy(changes, dlg.changes.flag, sizeof changes);
    return false;
}

void DitchCls::Default()
{
    gDlgCmd = 1;
    data = gMain.ditchData;
    if (!DlgHandleExit(false, false))
        gMain.SetDitchData(data);
}

// Finds how far the profile's hatches reach to the left, right and down. Left and right start at
// 0, so they always enclose the profile's origin: hatches from 0.2 to 1.0 give 0 and 1.0. Bottom
// starts from the first hatch instead and may lie above 0. A profile with no hatches succeeds with
// three zeros.
bool DitchCls::GetProfileGeom(short profile, double& left, double& right, double& bottom)
{
    left = right = bottom = 0.0;
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Profile;
    attr.header.index = profile;
    if (ACAPI_Attribute_Get(&attr) != NoError)
        return false;
    API_AttributeDef defs;
    std::memset(&defs, 0, sizeof defs);
    const GSErrCode err = ACAPI_Attribute_GetDef(API_AttrType_Profile, profile, &defs);
    // A profile without an image is an empty one.
    if (err != NoError && err != APIERR_BADID)
        return false;
    std::vector<API_ProfileHatch> hatches;
    bool ok = true;
    if (err == NoError && defs.profile_extension != nullptr)
        ok = ACAPI_ProfileImage_Read(*defs.profile_extension,
                                     static_cast<std::size_t>(BMGetHandleSize(defs.profile_extension)), hatches);
    // The definition's handles are released before the read result is checked, so a failed read
    // does not leak them.
    ACAPI_DisposeAttrDefsHdls(&defs);
    if (!ok)
        return false;
    for (std::size_t i = 0; i < hatches.size(); ++i) {
        const API_Box& b = hatches[i].box;
        left = std::min(left, b.xMin);
        right = std::max(right, b.xMax);
        bottom = i == 0 ? b.yMin : std::min(bottom, b.yMin);
    }
    return true;
}

// Takes the terrain height under both banks and gives each axis node the lower of the two, so with
// 102.4 on the left and 101.9 on the right the node gets 101.9.
bool DitchCls::HeightsNew()
{
    // The offsets are distances and must be positive. A simple top of 2.0 gives 1.0 on each side;
    // sectionLeft is zero or negative, so -0.8 becomes 0.8.
    double l = data.simpleSection == 1 ? data.topWidth / 2 : -data.sectionLeft;
    double r = data.simpleSection == 1 ? data.topWidth / 2 : data.sectionRight;
    VF_List<PrimPoly> leftEdges, rightEdges;
    Parallel(false, l, leftEdges, false);
    Parallel(true, r, rightEdges, false);
    // The right bank is turned round so that its nodes run in the same direction as the left bank
    // and the axis. The loops below pair the three lists by index and would otherwise mix opposite
    // ends.
    PrimPolyReverse(rightEdges);
    leftPts = ThreePoint(leftEdges);
    rightPts = ThreePoint(rightEdges);
    // Both banks in one query: one report line for the ditch.
    VF_List<VF_Coord3DLong> both = leftPts;
    const long left = leftPts.GetCount();
    both.InsertData(rightPts, left);
    if (!SiteSteps::GroundHeights("Ditch", terrain, both))
        return false;
    // The combined list holds the left bank first, so right node i is found at left + i.
    for (long i = 0; i < left; ++i)
        leftPts[i].c.z = both[i].c.z;
    for (long i = 0; i < rightPts.GetCount(); ++i)
        rightPts[i].c.z = both[left + i].c.z;
    // The parallels can have a different number of nodes from the axis, so only the nodes present
    // in all three lists are paired.
    const long n = std::min({outline3D.GetCount(), leftPts.GetCount(), rightPts.GetCount()});
    for (long i = 0; i < n; ++i)
        outline3D[i].c.z = std::min(leftPts[i].c.z, rightPts[i].c.z);
    return true;
}

int DitchCls::SideAwayFrom(const VF_List<VF_CoordLong>& line, const API_Coord& p, bool mirrored)
{
    const long n = line.GetCount();
    // Without a segment there is no direction to judge by, and left is the answer.
    if (n < 2)
        return 1;
    const API_Coord first = line[0].c, last = line[n - 1].c;
    const double d0 = std::hypot(p.x - first.x, p.y - first.y), d1 = std::hypot(p.x - last.x, p.y - last.y);
    // A road placed on an end of the line gives no side by position, so the end decides: the start
    // gives left, the end right, and mirroring swaps them. If both ends lie on the road's
    // position, the last point wins.
    if (d0 < kNear || d1 < kNear) {
        const int sign = d1 < kNear ? -1 : 1;
        return mirrored ? -sign : sign;
    }
    // Otherwise the segment at the nearer end decides. For a line from (0,0) to (10,0) and a road
    // at (2,3), the first segment is used; the road lies left of it, so the result is -1, right.
    // Equal distances use the last segment.
    const API_Coord a = d1 > d0 ? line[0].c : line[n - 2].c, b = d1 > d0 ? line[1].c : line[n - 1].c;
    return Linear::LeftOf(a, b, p) ? -1 : 1;
}

bool DitchCls::HeightsNewAttached(API_Element& road)
{
    const double half = data.simpleSection == 1 ? data.topWidth / 2 : data.sectionRight;
    const int sign = SideAwayFrom(outline, road.object.pos, road.object.reflected);
    // The axis is moved out by the half width plus the wanted distance: a simple top of 2.0 at a
    // distance of 0.5 puts it 1.5 from the line, leaving the near edge 0.5 away.
    double offset = half + data.distance;
    VF_List<PrimPoly> edges;
    Parallel(sign < 0, offset, edges, false);
    if (sign < 0)
        PrimPolyReverse(edges);
    VF_List<VF_Coord3DLong> axis = ThreePoint(edges);
    // Heights are queried on the drawn line, not on the shifted axis, and carried over by index.
    // That is why the axis was turned to the line's direction first.
    if (!SiteSteps::GroundHeights("Ditch", terrain, outline3D))
        return false;
    const long n = std::min(axis.GetCount(), outline3D.GetCount());
    for (long i = 0; i < n; ++i)
        axis[i].c.z = outline3D[i].c.z;
    // CreateObj builds from outline3D, so the shifted axis has to replace the drawn line there.
    outline3D = axis;
    return true;
}

CodeErrs DitchCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh, API_Element& road, bool following)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_DITCH", sLibIndex, polyline, mesh, code))
        return code;
    data = gMain.ditchData;
    if (DlgHandleExit(following, false))
        return kErrNone;
    // The settings are stored as the next defaults here, ahead of the values derived below for
    // this one ditch.
    gMain.SetDitchData(data);
    if (data.simpleSection == 0) {
        double l = 0, r = 0, b = 0;
        // If the profile cannot be read, the section bounds already in the record stay in use.
        if (GetProfileGeom(data.profileIndex, l, r, b)) {
            data.sectionLeft = l;
            data.sectionRight = r;
        }
    }
    // The bottom follows from the depth for both kinds of section: a depth of 1.2 gives -1.2,
    // which CreateObj adds to the terrain's level.
    data.sectionBottom = -data.depth;
    short resol = data.resolution;
    BaseIDLP roadLP;
    // The road's resolution is kept beside the ditch's own and does not overwrite it. Without a
    // road, or when the road gives none, both are equal, so a later MarkRoadResolution yields 0.
    if (following && roadLP.GetResol(road, resol)) {
        data.resolutionFromRoad = 1;
        data.roadResolution = resol;
    } else {
        data.resolutionFromRoad = 0;
        data.roadResolution = data.resolution;
    }
    const bool beside = following && data.beside == 1;
    // The heights must succeed first, because CreateObj takes its nodes from the outline3D they
    // fill.
    return SiteSteps::StepOk([&] { return (beside ? HeightsNewAttached(road) : HeightsNew()) && CreateObj(); });
}

bool DitchCls::CreateObj()
{
    if (outline3D.GetCount() < 2)
        return false;
    API_Element element;
    API_ElementMemo memo;
    // The nodes hold the channel's bottom above the part's level, which is
    // the terrain's level less the depth.
    VF_List<VF_Coord3DLong> nodes;
    double base = 0.0;
    if (!NewPartAlong(element, memo, data.layer, data.id, outline3D, nodes, base))
        return false;
    Linear::OperatorsLayerScope operators;
    // From NewPartAlong on, the memo is owned here and has to be released on every way out,
    // including this one.
    if (!operators.Ok()) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    element.object.pen = data.pen3D;
    element.object.level = terrain.mesh.level + data.sectionBottom;

    // The parameter calls serve reading as well as writing and take variables, so constants such
    // as one and zero need locals.
    short cutMat = data.cutMat;
    long onTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = base;
    short one = 1, zero = 0;
    VF_String cutRole("cut", VF_String::EncASCII), resultRole("result", VF_String::EncASCII);
    // Both parts start from the same element and so share position, level and pen. They differ in
    // layer, and the cut alone gets the cut surface as its overriding material.
    API_Element cut = element, result = element;
    cut.header.layer = operators.Index();
    cut.object.mat = data.cutMat;
    cut.object.useObjMat = true;
    result.header.layer = data.layer;
    // The terrain cuts the cut part.
    const bool ok =
        SiteSteps::CreateWith<DitchLP>(cut, memo,
                                       [&](DitchLP& lp) {
                                           // The cut part has to exist before the solid link,
                                           // which needs its GUID; the terrain is the target and
                                           // the cut the operator. The result follows with the
                                           // same memo and writes only what differs: it is not a
                                           // cut, has its own role, and is limited to the floor
                                           // plan when fullResult is 0.
                                           return lp.ShrtPar(cutMat, BaseIDLP::kMaterialCutSurf, 1) &&
                                                  lp.paramnodes(nodes, 1) &&
                                                  lp.LngPar(onTerrain, BaseIDLP::kIDterrain, 1) &&
                                                  lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                                                  lp.Data(data, 1) && lp.ShrtPar(one, BaseIDLP::kOnlyCut, 1) &&
                                                  lp.StrPar(cutRole, BaseIDLP::kOperatore, 1);
                                       }) &&
        ACAPI_Element_SolidLink_Create(terrain.header.guid, cut.header.guid, APISolid_Subtract, 1) == NoError &&
        SiteSteps::CreateWith<DitchLP>(result, memo, [&](DitchLP& lp) {
            return lp.ShrtPar(zero, BaseIDLP::kOnlyCut, 1) && lp.StrPar(resultRole, BaseIDLP::kOperatore, 1) &&
                   (data.fullResult != 0 || lp.ShrtPar(one, BaseIDLP::kOnlyFloorPlan, 1));
        });
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    // Each part is given the GUIDs of both, so this can only run after both have been created.
    API_Guid r = result.header.guid, c = cut.header.guid, none = APINULLGuid;
    UserData ud;
    return AssignUnID(cut, r, c, none, EntDitch) && AssignUnID(result, r, c, none, EntDitch) &&
           ud.LinkDitchEntities(EntDitch, cut, result, terrain, GuidText(r), false) &&
           // A result drawn in the plan only has no body of its own.
           SiteSteps::HaveBodies({c, data.fullResult != 0 ? r : APINULLGuid});
}

bool DitchCls::EditGetSettings(VF_List<API_Element>& parts)
{
    data.Reset();
    API_Element first{};
    if (!SiteEdit::ReadFirst<DitchLP>(parts, data, first))
        return false;
    MarkRoadResolution(data);
    // The 3D pen is taken from the object itself, where CreateObj put it.
    data.pen3D = first.object.pen;
    return true;
}

bool DitchCls::EditUpdSettings(VF_List<API_Element>& parts)
{
    const SiteEdit::EditedFields fields{changes[19] != 0, changes[14] != 0 || changes[15] != 0, changes[20] != 0,
                                        data.layer, data.pen3D, data.id};
    return SiteEdit::WriteEdits<DitchLP, DitchData>(
        parts, changes, sizeof changes, fields,
        [&](DitchData& own) {
            // The marker is worked out again for each part from its own resolutions, before a
            // changed resolution can reset it to 0. Fields without a flag keep the part's own
            // value, so parts with different settings can be edited together.
            MarkRoadResolution(own);
            const unsigned char* c = changes;
            if (c[0]) own.beside = data.beside;
            if (c[1]) own.distance = data.distance;
            if (c[2]) own.simpleSection = data.simpleSection;
            if (c[3]) own.topWidth = data.topWidth;
            if (c[4]) own.bottomWidth = data.bottomWidth;
            if (c[5]) own.depth = data.depth;
            if (c[6]) own.leftAngle = data.leftAngle;
            if (c[7]) own.rightAngle = data.rightAngle;
            if (c[8]) own.fullResult = data.fullResult;
            if (c[9]) own.wallThickness = data.wallThickness;
            if (c[10]) own.profileIndex = data.profileIndex;
            if (c[11]) own.sectionLeft = data.sectionLeft;
            if (c[12]) own.sectionRight = data.sectionRight;
            if (c[13]) own.sectionBottom = data.sectionBottom;
            if (c[14]) own.edgePen = data.edgePen;
            if (c[15]) own.pen3D = data.pen3D;
            if (c[16]) own.surfaceMat = data.surfaceMat;
            if (c[17]) own.cutMat = data.cutMat;
            if (c[18]) {
                own.resolution = data.resolution;
                own.resolutionFromRoad = 0;
            }
        },
        [&](API_Elem_Head& head) {
            // A cut material of 0 is passed when that field was not edited.
            return CopyDitchData(head, EntDitch, false, changes[17] != 0 ? data.cutMat : 0);
        });
}

CodeErrs DitchCls::Edit(VF_List<API_Element>& parts)
{
    return SiteEdit::EditParts([&] { return EditGetSettings(parts); }, [&] { return DlgHandleExit(false, true); },
                             [&] { return EditUpdSettings(parts); });
}
