// The scripted user's drawing tools, edit tools, window, story and unit
// changes and project commands: the actions a person performs with the
// host's own interface.
#include <cmath>
#include <cstring>

#include "host/types/ApiNotify.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/ProjectStore.hpp"
#include "host/model/Undo.hpp"
#include "host/script/SimHost.hpp"
#include "host/script/UserActions.hpp"

namespace {

// Carries out a person's actions on the host model directly: drawing, editing the selection,
// switching window or story, and project commands. Drawing tools take the stored defaults of their
// type, overwrite the geometry and hand record and memo to Draw, which creates one element between
// Undo::Begin and Undo::End. Transforms only fill an API_EditPars for UserEditSelection, while
// settings and mesh-point edits replace each selected element themselves. The current database,
// current story, defaults and selection are shared through the one project, so an earlier window
// or story change decides where later drawings land.
HostModel::Project& P() { return HostModel::TheProject(); }

// The current defaults of a tool, placed on the current story.
API_Element DefaultsOf(API_ElemTypeID type, HostModel::MemoData& memo)
{
    // Zeroed first, so a type without stored defaults yields a record of zeros and leaves the
    // caller's memo as it came in.
    API_Element e{};
    auto it = P().defaults.find({type, 0});
    if (it != P().defaults.end()) {
        e = it->second.elem;
        memo = it->second.memo;
    }
    e.header.typeID = type;
    // The stored record's guid is dropped so the new element does not carry the identity of the
    // defaults.
    e.header.guid = APINULLGuid;
    e.header.floorInd = P().currentStory;
    return e;
}

// One contour (with its closing repetition when closed) into a memo polygon.
void PolygonMemo(const std::vector<API_Coord>& pts, bool closed, API_Polygon& poly, HostModel::MemoData& memo)
{
    // Entry 0 is a dummy because polygon coordinates count from 1. A closed triangle gives 1 + 3 +
    // 1 = 5 entries, so n = 4 and pends = {0, 4}; the same three points left open give n = 3.
    memo.coords.assign(1, API_Coord{0, 0});
    memo.coords.insert(memo.coords.end(), pts.begin(), pts.end());
    if (closed && !pts.empty())
        memo.coords.push_back(pts.front());
    const auto n = static_cast<std::int32_t>(memo.coords.size() - 1);
    memo.pends = {0, n};
    // The memo may still hold the arcs and ids of the default element's polygon. They refer to
    // that polygon's vertices and would not fit the new contour.
    memo.parcs.clear();
    memo.vertexIDs.clear();
    memo.edgeIDs.clear();
    memo.contourIDs.clear();
    poly = API_Polygon{n, 1, 0, 0};
}

// Creates one element as one undo step and one action.
API_Guid Draw(SimHost& host, const char* step, API_Element e, HostModel::MemoData memo, GSErrCode* error)
{
    // The step must be open before the element is created, and End is told whether creation
    // succeeded. EndAction runs on failure too, so a refused drawing still counts as a user
    // action.
    HostModel::Undo::Begin(step);
    const GSErrCode err = HostModel::CreateElement(e, std::move(memo), P().currentDb, step);
    HostModel::Undo::End(err == NoError);
    host.EndAction();
    if (error != nullptr)
        *error = err;
    // CreateElement writes the new guid into the local record; it was null until then.
    return err == NoError ? e.header.guid : APINULLGuid;
}

}  // namespace

HostAddon::LoadResult SimHost::LoadAddon(const HostAddon::EntryPoints& entry)
{
    HostAddon::LoadResult r = HostAddon::Load(entry);
    // The entry points are kept even when loading fails; addonLoaded_ alone decides whether
    // UnloadAddon uses them.
    addon_ = entry;
    addonLoaded_ = r.loaded;
    return r;
}

GSErrCode SimHost::UnloadAddon()
{
    if (!addonLoaded_)
        return NoError;
    // Cleared before the call, so a second unload returns NoError without reaching the add-on
    // again, whatever the first one answered.
    addonLoaded_ = false;
    return HostAddon::Unload(addon_);
}

// --- edits -------------------------------------------------------------------

GSErrCode SimHost::UserElevateSelection(double dz)
{
    // begC stays zero, so the vector from begC to endC is (0, 0, dz).
    API_EditPars pars{};
    pars.typeID = 'ELEV';
    pars.endC.z = dz;
    return UserEditSelection(pars, "Elevate");
}

// Expresses the angle, in radians, as two points on the unit circle around the origin. With origin
// (2, 3) and a quarter turn, begC is (3, 3) and endC is (2, 4).
GSErrCode SimHost::UserRotateSelection(API_Coord origin, double angle)
{
    API_EditPars pars{};
    pars.typeID = 'ROTZ';
    pars.origC = {origin.x, origin.y, 0};
    pars.begC = {origin.x + 1, origin.y, 0};
    pars.endC = {origin.x + std::cos(angle), origin.y + std::sin(angle), 0};
    return UserEditSelection(pars, "Rotate");
}

GSErrCode SimHost::UserMirrorSelection(API_Coord a, API_Coord b)
{
    API_EditPars pars{};
    pars.typeID = 'MIRR';
    pars.begC = {a.x, a.y, 0};
    pars.endC = {b.x, b.y, 0};
    return UserEditSelection(pars, "Mirror");
}

// Expresses the ratio as two distances from the origin along x. With origin (2, 3) and ratio 1.5,
// begC is (3, 3) and endC is (3.5, 3), so the distance grows from 1 to 1.5.
GSErrCode SimHost::UserResizeSelection(API_Coord origin, double ratio)
{
    API_EditPars pars{};
    pars.typeID = 'RSIZ';
    pars.origC = {origin.x, origin.y, 0};
    pars.begC = {origin.x + 1, origin.y, 0};
    pars.endC = {origin.x + ratio, origin.y, 0};
    return UserEditSelection(pars, "Resize");
}

GSErrCode SimHost::UserStretchSelection(double dx, double dy)
{
    API_EditPars pars{};
    pars.typeID = 'STRE';
    pars.endC = {dx, dy, 0};
    return UserEditSelection(pars, "Stretch");
}

GSErrCode SimHost::UserChangeSelectionSettings(API_AttributeIndex layer, std::int16_t pen)
{
    // Works on a copy of the list, so the loop does not depend on the project's selection staying
    // unchanged while elements are replaced.
    const std::vector<API_Guid> sel = Project().selection[HostModel::Project::ListKey(Project().currentDb)];
    HostModel::Undo::Begin("Settings");
    GSErrCode err = NoError;
    for (const API_Guid& g : sel) {
        const HostModel::ElementRec* rec = Project().Find(g);
        // Guids that no longer resolve and elements on locked layers are passed over without an
        // error, so a selection made up only of these returns NoError.
        if (rec == nullptr || Project().attributes.LayerLocked(rec->elem.header.layer))
            continue;
        API_Element e = HostModel::ElemOf(*rec);
        e.header.layer = layer;
        // The pen is the first 16-bit field after the header for the drawing types.
        if (pen != 0 && e.header.typeID != API_ElemType_Object && e.header.typeID != API_ElemType_Lamp)
            std::memcpy(reinterpret_cast<char*>(&e) + sizeof(API_Elem_Head), &pen, sizeof pen);
        // The first refused replacement ends the loop, and its code is both returned and reported
        // to Undo::End as a failure.
        if ((err = HostModel::ReplaceElement(g, e, rec->memo, false, "SimHost::UserChangeSelectionSettings")) != NoError)
            break;
    }
    HostModel::Undo::End(err == NoError);
    EndAction();
    return err;
}

// Raises every height stored at the given plan position in the selected meshes, both contour
// vertices and level-line points. Meshes without a point there are not replaced.
GSErrCode SimHost::UserRaiseMeshPoint(API_Coord at, double dz)
{
    const std::vector<API_Guid> sel = Project().selection[HostModel::Project::ListKey(Project().currentDb)];
    // Matches within 1e-6 on each axis separately, since coordinates that went through
    // calculations may not compare exactly equal.
    auto here = [&](double x, double y) { return std::fabs(x - at.x) <= 1e-6 && std::fabs(y - at.y) <= 1e-6; };
    HostModel::Undo::Begin("Mesh point");
    GSErrCode err = NoError;
    bool found = false;
    for (const API_Guid& g : sel) {
        const HostModel::ElementRec* rec = Project().Find(g);
        if (rec == nullptr || rec->elem.header.typeID != API_ElemType_Mesh ||
            Project().attributes.LayerLocked(rec->elem.header.layer))
            continue;
        // Heights are changed in a copy; the stored element changes only through ReplaceElement.
        HostModel::MemoData memo = rec->memo;
        bool changed = false;
        // Starts at 1 because entry 0 is unused. The closing repetition has the first vertex's
        // position, so both match: in a four-cornered contour, raising corner 1 also raises entry
        // 5 and the outline stays closed in height.
        for (std::size_t i = 1; i < memo.coords.size() && i < memo.meshPolyZ.size(); ++i)
            if (here(memo.coords[i].x, memo.coords[i].y)) {
                memo.meshPolyZ[i] += dz;
                changed = true;
            }
        // Level-line points count from 0, unlike the contour coordinates.
        for (std::size_t i = 0; i < memo.meshLevelCoords.size(); ++i)
            if (here(memo.meshLevelCoords.Get()[i].c.x, memo.meshLevelCoords.Get()[i].c.y)) {
                memo.meshLevelCoords[i].c.z += dz;
                changed = true;
            }
        if (!changed)
            continue;
        found = true;
        if ((err = HostModel::ReplaceElement(g, HostModel::ElemOf(*rec), memo, false, "SimHost::UserRaiseMeshPoint")) != NoError)
            break;
    }
    // Finding no matching point on an unlocked selected mesh is an error, and it closes the undo
    // step as failed.
    if (err == NoError && !found)
        err = APIERR_BADPARS;
    HostModel::Undo::End(err == NoError);
    EndAction();
    return err;
}

// --- drawing -----------------------------------------------------------------

API_Guid SimHost::UserDrawHotspot(API_Coord pos, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Hotspot, memo);
    e.hotspot.pos = pos;
    return Draw(*this, "Hotspot", e, memo, error);
}

API_Guid SimHost::UserDrawLine(API_Coord a, API_Coord b, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Line, memo);
    e.line.begC = a;
    e.line.endC = b;
    return Draw(*this, "Line", e, memo, error);
}

API_Guid SimHost::UserDrawPolyline(const std::vector<API_Coord>& points, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_PolyLine, memo);
    PolygonMemo(points, false, e.polyLine.poly, memo);
    return Draw(*this, "Polyline", e, memo, error);
}

API_Guid SimHost::UserDrawArc(API_Coord centre, double radius, double begAngle, double endAngle, GSErrCode* error)
{
    HostModel::MemoData memo;
    // A sweep of a full turn or more, in either direction, becomes a circle running from 0 to 2π;
    // a sweep from 0 to π/2 stays an arc.
    const bool whole = std::fabs(endAngle - begAngle) >= 2 * M_PI;
    API_Element e = DefaultsOf(whole ? API_ElemType_Circle : API_ElemType_Arc, memo);
    e.arc.origC = centre;
    e.arc.r = radius;
    // Without stored defaults the ratio is zero, but the record needs an axis ratio above 0; 1
    // gives a true circle.
    if (e.arc.ratio == 0)
        e.arc.ratio = 1;
    e.arc.begAng = whole ? 0 : begAngle;
    e.arc.endAng = whole ? 2 * M_PI : endAngle;
    e.arc.whole = whole;
    return Draw(*this, whole ? "Circle" : "Arc", e, memo, error);
}

API_Guid SimHost::UserDrawText(API_Coord pos, const std::string& utf8, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Text, memo);
    e.text.loc = pos;
    memo.textContent = utf8;
    memo.hasText = true;
    // The default text's line offsets do not apply to the new content.
    memo.textLineStarts.clear();
    return Draw(*this, "Text", e, memo, error);
}

API_Guid SimHost::UserDrawHatch(const std::vector<API_Coord>& contour, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Hatch, memo);
    PolygonMemo(contour, true, e.hatch.poly, memo);
    return Draw(*this, "Fill", e, memo, error);
}

API_Guid SimHost::UserDrawSlab(const std::vector<API_Coord>& contour, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Slab, memo);
    PolygonMemo(contour, true, e.slab.poly, memo);
    return Draw(*this, "Slab", e, memo, error);
}

API_Guid SimHost::UserDrawMesh(const std::vector<API_Coord>& contour, const std::vector<double>& heights,
                               GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Mesh, memo);
    PolygonMemo(contour, true, e.mesh.poly, memo);
    const std::size_t n = memo.coords.size() - 1;
    // One height per coordinate entry, including the unused entry 0; without given heights the
    // mesh stays flat.
    memo.meshPolyZ.assign(n + 1, 0.0);
    // The first modulo gives the closing vertex the first corner's height, the second repeats a
    // short list. Four corners with heights {1, 2} get 1, 2, 1, 2 and then 1 for the closing
    // entry. An empty contour has n = 0, so the modulo by its size is never reached.
    for (std::size_t i = 1; i <= n && !heights.empty(); ++i)
        memo.meshPolyZ[i] = heights[(i - 1) % contour.size() % heights.size()];
    // Level lines from the default mesh are dropped, and the record's counts are zeroed with them
    // because the two are validated against each other.
    memo.meshLevelCoords.clear();
    memo.meshLevelEnds = {0};
    e.mesh.levelLines = API_MeshLevel{};
    return Draw(*this, "Mesh", e, memo, error);
}

API_Guid SimHost::UserPlaceObject(API_Coord pos, std::int32_t libInd, GSErrCode* error)
{
    HostModel::MemoData memo;
    API_Element e = DefaultsOf(API_ElemType_Object, memo);
    // Zero, or the default's own index, keeps the default part together with its stored
    // parameters.
    if (libInd != 0 && libInd != e.object.libInd) {
        e.object.libInd = libInd;
        memo.params.clear();  // another part: its own defaults
        memo.hasParams = false;
    }
    e.object.pos = pos;
    return Draw(*this, "Object", e, memo, error);
}

// --- windows, stories, units ------------------------------------------------------

GSErrCode SimHost::UserSwitchWindow(API_WindowTypeID kind, const API_Guid& databaseId)
{
    const HostModel::DbKey key{kind, databaseId};
    // Checked before anything changes, so an unknown database leaves the current window in place.
    if (!Project().DatabaseExists(key)) {
        EndAction();
        return APIERR_BADWINDOW;
    }
    // The window is set before the event goes out, so the notification is sent with the new window
    // already in place.
    SetWindow(kind, databaseId);
    HostModel::Notify::SendProjectEvent(APINotify_ChangeWindow);
    EndAction();
    return NoError;
}

GSErrCode SimHost::UserChangeStory(std::int16_t index)
{
    // An unknown story is refused before currentStory changes; later drawings take their floor
    // index from that field.
    if (Project().FindStory(index) == nullptr)
        return APIERR_INVALFLOOR;
    Project().currentStory = index;
    EndAction();
    return NoError;
}

// Only announces a unit change; no unit value is set here.
void SimHost::UserChangeUnits()
{
    HostModel::Notify::SendProjectEvent(APINotify_UnitsChanged);
    EndAction();
}

// --- the project -------------------------------------------------------------------

void SimHost::UserNewProject(bool reset)
{
    HostModel::NewProjectWithEvents(reset);
    EndAction();
}

bool SimHost::UserOpenProject(const std::string& path, std::string& error)
{
    const bool ok = HostModel::OpenProject(path, error);
    EndAction();
    return ok;
}

bool SimHost::UserSaveProject(const std::string& name, std::string& error)
{
    const bool ok = HostModel::SaveProjectNamed(name, error);
    EndAction();
    return ok;
}

bool SimHost::UserSaveProjectAs(const std::string& path, std::string& error)
{
    const bool ok = HostModel::SaveProject(path, error);
    EndAction();
    return ok;
}

void SimHost::UserCloseProject()
{
    HostModel::CloseProject();
    EndAction();
}
