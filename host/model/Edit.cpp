/*
 * Moves, turns, mirrors and resizes elements in plan and shifts their heights. TranParsOf turns
 * the points of an edit into transformation parameters; ApplyEdit wraps these in an Xform and runs
 * the coordinates, angles and sizes of a record and its memo through it. EditElement does this on
 * copies, then hands them to CreateElement for a copy or to ReplaceElement for a change in place.
 * When gRenew is on, a change in place ends in Renew, which refiles the element under a new GUID.
 */
#include "host/model/Edit.hpp"

#include <algorithm>
#include <cmath>

#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Undo.hpp"
#include "host/model/Hooks.hpp"

namespace HostModel {

namespace {

bool gRenew = false;

struct Xform {
    API_ActTranPars t;
    double angle = 0;  // rotation of directions
    bool mirror = false;
    double axisAngle = 0;

    API_Coord Point(API_Coord p) const
    {
        switch (t.typeID) {
        case 'MIRR': {
            const double dx = t.theAxeDir.x, dy = t.theAxeDir.y;
            const double len2 = dx * dx + dy * dy;
            // An axis without direction leaves the point where it is and keeps the division below
            // from meeting zero.
            if (len2 == 0)
                return p;
            const double px = p.x - t.theAxeBase.x, py = p.y - t.theAxeBase.y;
            // k places the foot of the point on the axis, in lengths of the direction vector. With
            // base (0, 0), direction (2, 0) and point (3, 1), k = 6 / 4 = 1.5 and the result is
            // (3, -1).
            const double k = (px * dx + py * dy) / len2;
            return {t.theAxeBase.x + 2 * k * dx - px, t.theAxeBase.y + 2 * k * dy - py};
        }
        case 'ROTZ': {
            const double x = p.x - t.theOrigo.x, y = p.y - t.theOrigo.y;
            return {t.theOrigo.x + x * t.theCosA - y * t.theSinA, t.theOrigo.y + x * t.theSinA + y * t.theCosA};
        }
        case 'RSIZ':
            return {t.theOrigo.x + (p.x - t.theOrigo.x) * t.theRatio, t.theOrigo.y + (p.y - t.theOrigo.y) * t.theRatio};
        default: return {p.x + t.theDisp_x, p.y + t.theDisp_y};
        }
    }
    double Angle(double a) const
    {
        // Across an axis at 90 degrees, direction 0 becomes 180.
        if (mirror)
            return 2 * axisAngle - a;
        return a + angle;
    }
    double Dz() const { return t.theDispZ; }
    double Scale() const { return t.typeID == 'RSIZ' ? t.theRatio : 1.0; }
};

void MovePoints(std::vector<API_Coord>& pts, const Xform& x, std::size_t from)
{
    for (std::size_t i = from; i < pts.size(); ++i)
        pts[i] = x.Point(pts[i]);
}

}  // namespace

API_ActTranPars TranParsOf(const API_EditPars& p)
{
    API_ActTranPars t{};
    t.typeID = p.typeID == 'STRE' ? 'DRAG' : p.typeID == 'VSTR' ? 'ELEV' : p.typeID;
    // Neutral values for the kinds that do not set them: a zero ratio, or a zero cosine with a
    // zero sine, would collapse points onto the origin.
    t.theCosA = 1;
    t.theRatio = 1;
    t.theOrigo = {p.origC.x, p.origC.y};
    switch (t.typeID) {
    case 'DRAG':
        t.theDisp_x = p.endC.x - p.begC.x;
        t.theDisp_y = p.endC.y - p.begC.y;
        t.theDispZ = p.endC.z - p.begC.z;
        break;
    case 'ELEV': t.theDispZ = p.endC.z - p.begC.z; break;
    case 'MIRR':
        t.theAxeBase = {p.begC.x, p.begC.y};
        t.theAxeDir = {p.endC.x - p.begC.x, p.endC.y - p.begC.y};
        break;
    case 'ROTZ': {
        // Directions from the origin count, not distances: from (1, 0) to (0, 2) about (0, 0) is a
        // turn of 90 degrees.
        const double a0 = std::atan2(p.begC.y - p.origC.y, p.begC.x - p.origC.x);
        const double a1 = std::atan2(p.endC.y - p.origC.y, p.endC.x - p.origC.x);
        t.theCosA = std::cos(a1 - a0);
        t.theSinA = std::sin(a1 - a0);
        break;
    }
    case 'RSIZ': {
        const double d0 = std::hypot(p.begC.x - p.origC.x, p.begC.y - p.origC.y);
        const double d1 = std::hypot(p.endC.x - p.origC.x, p.endC.y - p.origC.y);
        // Distances of 2 and then 6 give ratio 3; a start on the origin itself leaves sizes as
        // they are.
        t.theRatio = d0 > 0 ? d1 / d0 : 1.0;
        break;
    }
    default: break;
    }
    return t;
}

void ApplyEdit(API_Element& e, MemoData& m, const API_ActTranPars& t)
{
    Xform x;
    x.t = t;
    x.angle = t.typeID == 'ROTZ' ? std::atan2(t.theSinA, t.theCosA) : 0;
    x.mirror = t.typeID == 'MIRR';
    x.axisAngle = std::atan2(t.theAxeDir.y, t.theAxeDir.x);
    const bool planar = t.typeID != 'ELEV';

    if (planar) {
        // Polygon coordinates are moved from entry 1 on and entry 0 is left alone; a spline's
        // points start at 0.
        if (InfoOf(e.header.typeID).polygon != Polygon::None)
            MovePoints(m.coords, x, 1);
        if (e.header.typeID == API_ElemType_Spline)
            MovePoints(m.coords, x, 0);
        for (API_MeshLevelCoord& c : m.meshLevelCoords) {
            const API_Coord p = x.Point({c.c.x, c.c.y});
            c.c.x = p.x;
            c.c.y = p.y;
        }
        if (x.mirror) {
            // Mirroring reverses the sense of turning, so the signed arc angles flip.
            for (API_PolyArc& a : m.parcs)
                a.arcAngle = -a.arcAngle;
            for (API_SplineDir& d : m.bezierDirs)
                d.dirAng = x.Angle(d.dirAng);
        } else if (x.angle != 0) {
            for (API_SplineDir& d : m.bezierDirs)
                d.dirAng += x.angle;
        }
    }
    switch (e.header.typeID) {
    case API_ElemType_Hotspot: e.hotspot.pos = x.Point(e.hotspot.pos); break;
    case API_ElemType_Line:
        e.line.begC = x.Point(e.line.begC);
        e.line.endC = x.Point(e.line.endC);
        break;
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        e.arc.origC = x.Point(e.arc.origC);
        e.arc.r *= x.Scale();
        if (x.mirror) {
            // a mirrored arc runs the other way: its angles swap and turn
            const double b = e.arc.begAng, en = e.arc.endAng;
            e.arc.angle = x.Angle(e.arc.angle);
            // b and en were saved because both fields are overwritten. An arc from 0 to 90 degrees
            // with angle 0, mirrored across a vertical axis, gets angle 180 and runs from -90 to
            // 0, that is from 90 to 180 in the plan.
            e.arc.begAng = -en;
            e.arc.endAng = -b;
            e.arc.reflected = !e.arc.reflected;
        } else {
            e.arc.angle = x.Angle(e.arc.angle);
        }
        break;
    case API_ElemType_Text:
        e.text.loc = x.Point(e.text.loc);
        e.text.angle = x.Angle(e.text.angle);
        break;
    case API_ElemType_Object:
    case API_ElemType_Lamp:
        e.object.pos = x.Point(e.object.pos);
        e.object.angle = x.Angle(e.object.angle);
        e.object.level += x.Dz();
        e.object.xRatio *= x.Scale();
        e.object.yRatio *= x.Scale();
        if (x.mirror)
            e.object.reflected = !e.object.reflected;
        // The ratios changed, so A and B in the memo are rewritten from them.
        if (x.Scale() != 1.0)
            SyncObjectSizes(e, m, true);
        break;
    case API_ElemType_Window:
    case API_ElemType_Door: e.window.pos = x.Point(e.window.pos); break;
    case API_ElemType_Slab: e.slab.level += x.Dz(); break;
    case API_ElemType_Mesh: e.mesh.level += x.Dz(); break;
    case API_ElemType_Camera:
        e.camera.pos = x.Point(e.camera.pos);
        e.camera.target = x.Point(e.camera.target);
        e.camera.cameraZ += x.Dz();
        e.camera.targetZ += x.Dz();
        break;
    default: break;
    }
}

void SetRenewGuidsOnEdit(bool on) { gRenew = on; }
bool RenewGuidsOnEdit() { return gRenew; }

namespace {

// Gives an element a new GUID; everything that names it follows.
API_Guid Renew(const API_Guid& old)
{
    Project& p = TheProject();
    const API_Guid g = ToAPI(NewElementGuid(p));
    // Undo is told of both GUIDs before the record moves from one to the other.
    NoteElementChange(old);
    NoteElementChange(g);
    ElementRec rec = *p.Find(old);
    rec.elem.header.guid = g;
    // Taken before the erase and put back later with the GUID replaced, so the element keeps its
    // place in the selection.
    auto selection = p.selection;
    EraseElement(old);
    // The element lives on under g, so the old GUID is not to count as deleted.
    p.deletedGuids.erase(ToGS(old));
    PutElement(rec);
    for (auto& [db, list] : selection)
        std::replace(list.begin(), list.end(), old, g);
    p.selection = std::move(selection);
    Notify::RenameGuid(old, g);
    std::vector<SolidLink> links = p.links.All();
    bool touched = false;
    for (SolidLink& l : links) {
        if (l.target == old || l.op == old) {
            touched = true;
            // Two separate tests, since one link may name the element on both sides.
            if (l.target == old)
                l.target = g;
            if (l.op == old)
                l.op = g;
        }
    }
    if (touched) {
        if (!FixtureActive())
            Undo::NoteLinks();
        p.links.SetAll(links);
    }
    return g;
}

}  // namespace

GSErrCode EditElement(const API_Guid& guid, const API_ActTranPars& t, bool copy, API_Guid& result, const char* call)
{
    Project& p = TheProject();
    ElementRec* rec = p.Find(guid);
    if (rec == nullptr)
        return APIERR_BADID;
    // The edit works on copies, so one that is refused leaves the stored record as it was.
    API_Element e = ElemOf(*rec);
    MemoData memo = rec->memo;
    ApplyEdit(e, memo, t);
    if (copy) {
        // Read before the creation, so that rec is not needed once a new element has been stored.
        const std::optional<UserDataRec> userData = rec->userData;
        const DbKey db = rec->db;
        e.header.groupGuid = APINULLGuid;
        if (GSErrCode err = CreateElement(e, std::move(memo), db, call, guid))
            return err;
        p.Find(e.header.guid)->userData = userData;  // copies carry user data, not observers or links
        result = e.header.guid;
        return NoError;
    }
    // Set before ReplaceElement, which records the change that handlers are told of.
    Notify::SetTranParams(t);
    if (GSErrCode err = ReplaceElement(guid, e, std::move(memo), true, call))
        return err;
    result = RenewGuidsOnEdit() ? Renew(guid) : guid;
    return NoError;
}

}  // namespace HostModel
