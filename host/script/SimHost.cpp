/*
 * Puts the simulated host into a known state, fills its project with test content, plays user
 * tools on it and reports what was left behind. Both constructors run Start, which resets the
 * global modules and then notes the live memory counts that TearDownProblems compares with. The
 * Add functions build elements and attributes directly in the one shared project, and the element
 * ones meet in AddElement. The User functions work on the selection of the current database; those
 * that change elements run as one undo step and then deliver the pending notifications.
 */
#include "host/script/SimHost.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/api/Api3DWindow.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/Report.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/FileSystem.hpp"
#include "host/io/Hooks.hpp"
#include "host/library/Library.hpp"
#include "host/model/Edit.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/ShapePrims.hpp"
#include "host/model/Undo.hpp"
#include "host/os/RunLoop.hpp"
#include "host/script/UserActions.hpp"
#include "host/script/UserInterface.hpp"
#include "host/gsroot/Hooks.hpp"
#include "host/model/Hooks.hpp"
#include "host/api/Hooks.hpp"

namespace HostModel {
// Start clears this flag, so a refusal switched on through RefuseLayerFlagChanges does not carry
// over to the next SimHost.
extern bool gRefuseLayerFlagChanges;
}

namespace {

// A function-local static, so a hook can be added from another file's static initialiser. The list
// is not emptied between runs: each Start calls every hook added so far.
std::vector<std::function<void()>>& ResetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Kept in the same way; TearDownProblems runs the checks in the order they were added.
std::vector<std::function<void(std::vector<std::string>&)>>& TearDownChecks()
{
    static std::vector<std::function<void(std::vector<std::string>&)>> checks;
    return checks;
}

}  // namespace

// A hook added while a SimHost is alive first runs when the next one starts.
void SimHost::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

void SimHost::AddTearDownCheck(std::function<void(std::vector<std::string>&)> check)
{
    TearDownChecks().push_back(std::move(check));
}

SimHost::SimHost() { Start(""); }

SimHost::SimHost(const std::string& home) { Start(home); }

// The state reset here is global and not part of the object, so starting a second SimHost wipes
// what a first one, still alive, has set up.
void SimHost::Start(const std::string& home)
{
    HostLog::ClearViolations();
    HostCalls::ClearLog();
    HostCalls::ClearInjections();
    HostMemory::ResetHooks();
    // The fixed seed and the simulated clock at 0 give each run the same starting point, so that
    // its results can be repeated.
    HostGuid::SetSeed(1);
    HostClock::UseRealClock(false);
    HostClock::SetMs(0);
    HostIO::ResetHooks();
    if (home.empty()) {
        home_ = HostHome::MakeFresh();
    } else {
        HostHome::Set(home);
        // home_ takes the path HostHome reports, not the argument as it was written.
        home_ = HostHome::Path();
    }
    HostLibrary::Reset();
    HostLibPartApi::Reset();
    HostEnvironment::Reset();
    Host3DWindow::Reset();
    HostRunLoop::Reset();
    HostReport::Clear();
    HostUserInterface::Reset();
    // A menu choice or palette action ends with its notification batch.
    HostUser::SetAfterAction([] { HostModel::Notify::Deliver(); });
    HostModel::gRefuseLayerFlagChanges = false;
    HostModel::Notify::Reset(true);
    HostModel::NewProject();
    HostShapePrims::ClearScripted();
    // The hooks run once the new project exists, so what they put into it is not wiped by
    // NewProject.
    for (auto& hook : ResetHooks())
        hook();
    // Taken last, so that handles and pointers still held by the setup or its hooks do not count
    // as leaks later.
    handlesBefore_ = HostMemory::LiveHandles();
    pointersBefore_ = HostMemory::LivePointers();
}

// Resets the notifications alone; the project and the other global state stay until the next
// Start.
SimHost::~SimHost() { HostModel::Notify::Reset(true); }

// Gives one text per problem and an empty list when there is none. To be asked before another
// SimHost starts, because Start clears the violations and resets the state these checks look at.
std::vector<std::string> SimHost::TearDownProblems() const
{
    std::vector<std::string> problems;
    for (const HostLog::Violation& v : HostLog::Violations())
        problems.push_back("violation: " + v.call + ": " + v.reason);
    // With 3 handles at the start and 5 now, the text says 2. A count below the starting one is
    // not reported.
    if (HostMemory::LiveHandles() > handlesBefore_)
        problems.push_back(std::to_string(HostMemory::LiveHandles() - handlesBefore_) + " handle(s) left alive");
    if (HostMemory::LivePointers() > pointersBefore_)
        problems.push_back(std::to_string(HostMemory::LivePointers() - pointersBefore_) + " pointer(s) left alive");
    if (HostModel::Undo::Depth() > 0)
        problems.push_back("an undo step is still open");
    HostUserInterface::Problems(problems);
    for (auto& check : TearDownChecks())
        check(problems);
    return problems;
}

HostModel::Project& SimHost::Project() { return HostModel::TheProject(); }

API_LinetypeType SimHost::AddLineType(API_LtypTypeID type, double height, std::vector<API_DashItems> dashes,
                                      std::vector<API_LineItems> items, double period, std::int32_t flags,
                                      double defineScale, const char16_t* name)
{
    HostModel::AttrRec rec;
    rec.name = name;
    rec.attr.header.typeID = API_AttrType_Linetype;
    rec.attr.header.flags = flags;
    rec.attr.linetype.type = type;
    rec.attr.linetype.height = height;
    rec.attr.linetype.period = period;
    rec.attr.linetype.defineScale = defineScale;
    rec.dashItems = std::move(dashes);
    rec.lineItems = std::move(items);
    auto& attrs = Project().attributes;
    const API_AttributeIndex index = attrs.Add(API_AttrType_Linetype, rec);
    // Read back from the table, so the caller gets the record as it was stored; the index is then
    // written into this copy.
    API_LinetypeType lt = attrs.Get(API_AttrType_Linetype, index)->attr.linetype;
    lt.head.index = index;
    return lt;
}

// A story whose index is already there gets the new level and name and is not added twice.
void SimHost::AddStory(std::int16_t index, double level, const char* name)
{
    auto& stories = Project().stories;
    std::u16string uname;
    // Each byte becomes one UTF-16 unit without decoding, so names are expected in plain ASCII;
    // AddLayer decodes UTF-8. The cast through unsigned char keeps a byte such as 0xE9 at 0x00E9
    // where char is signed, instead of 0xFFE9.
    for (const char* c = name; *c; ++c)
        uname.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    for (HostModel::Story& s : stories) {
        if (s.index == index) {
            s.level = level;
            s.name = uname;
            return;
        }
    }
    // Keeps the list in order of index: adding 2 to 0, 1, 4 stops at 4 and inserts before it.
    auto it = stories.begin();
    while (it != stories.end() && it->index < index)
        ++it;
    stories.insert(it, HostModel::Story{index, level, uname});
}

API_AttributeIndex SimHost::AddLayer(const char* name, std::int32_t flags)
{
    HostModel::AttrRec rec;
    rec.attr.header.flags = flags;
    rec.name = GS::UniString(name, GS::CC_UTF8).ToUTF16();
    return Project().attributes.Add(API_AttrType_Layer, std::move(rec));
}

// Replaces the whole flag word in the record, without adding to the old flags; a layer that is not
// found is passed over silently.
void SimHost::SetLayerFlags(API_AttributeIndex layer, std::int32_t flags)
{
    if (HostModel::AttrRec* rec = Project().attributes.Get(API_AttrType_Layer, layer))
        rec->attr.header.flags = flags;
}

// The database comes from creating the marker element that belongs to the kind. A kind other than
// the two elevations named here gets a cut plane.
API_WindowInfo SimHost::AddSectionDatabase(API_WindowTypeID kind)
{
    API_Element marker{};
    marker.header.typeID = kind == API_WindowType_Elevation           ? API_ElemType_Elevation
                           : kind == API_WindowType_InteriorElevation ? API_ElemType_InteriorElevation
                                                                      : API_ElemType_CutPlane;
    HostModel::MemoData memo;
    if (marker.header.typeID == API_ElemType_InteriorElevation) {
        // An interior elevation is given a small closed contour. Slot 0 of coords is a filler,
        // points 1 to 4 run (0,0), (1,0), (1,1) and back to (0,0), and pends ends the contour at
        // 4.
        marker.interiorElevation.poly = {4, 1, 0, 0};
        memo.coords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}};
        memo.pends = {0, 4};
    }
    AddElement(marker, memo);
    API_WindowInfo info{};
    info.typeID = kind;
    info.databaseUnId = marker.cutPlane.databaseId;
    // AddElement takes the marker by value, so nothing that creation fills in reaches this copy.
    // The database is looked up by its kind instead; with several of one kind the last in the list
    // wins.
    for (const HostModel::Database& d : Project().databases)
        if (d.key.kind == kind)
            info.databaseUnId = d.key.id;
    return info;
}

// Adds a database entry without a marker element; the key and the returned info carry the same new
// identifier.
API_WindowInfo SimHost::AddWorksheet(const char* name, const char* ref)
{
    GS::Guid id;
    id.Generate();
    HostModel::Database d;
    d.key = {API_WindowType_Worksheet, HostModel::ToAPI(id)};
    d.name = GS::UniString(name, GS::CC_UTF8).ToUTF16();
    d.ref = GS::UniString(ref, GS::CC_UTF8).ToUTF16();
    Project().databases.push_back(d);
    API_WindowInfo info{};
    info.typeID = API_WindowType_Worksheet;
    info.databaseUnId = d.key.id;
    return info;
}

// The guid is read from the local copy that was handed to CreateElement; the caller's element
// keeps its old header. On an error the result is APINULLGuid, which the other Add functions for
// elements pass on.
API_Guid SimHost::AddElement(API_Element element, MemoData memo, const DatabaseKey& db)
{
    // A named object, so that the scope lasts until creation is over; an unnamed one would end on
    // this line.
    HostModel::FixtureScope fixture;
    if (HostModel::CreateElement(element, std::move(memo), db, "SimHost::AddElement") != NoError)
        return APINULLGuid;
    return element.header.guid;
}

API_Guid SimHost::AddHotspot(double x, double y, API_AttributeIndex layer, std::int16_t story)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Hotspot;
    e.header.layer = layer;
    e.header.floorInd = story;
    e.hotspot.pos = {x, y};
    return AddElement(e);
}

API_Guid SimHost::AddLine(API_Coord a, API_Coord b, API_AttributeIndex layer)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Line;
    e.header.layer = layer;
    e.line.begC = a;
    e.line.endC = b;
    return AddElement(e);
}

// Takes the contour as given and adds no closing point, so a caller who needs a closed one repeats
// the first point at the end.
API_Guid SimHost::AddPolygonElement(API_ElemTypeID type, const std::vector<API_Coord>& contour,
                                    API_AttributeIndex layer, const std::vector<double>& heights)
{
    API_Element e{};
    e.header.typeID = type;
    e.header.layer = layer;
    HostModel::MemoData memo;
    // Points count from 1, with a filler in slot 0: 5 points give 6 coords, pends of {0, 5} and
    // nCoords 5.
    memo.coords.push_back({0, 0});
    memo.coords.insert(memo.coords.end(), contour.begin(), contour.end());
    memo.pends = {0, static_cast<std::int32_t>(contour.size())};
    API_Polygon poly{static_cast<std::int32_t>(contour.size()), 1, 0, 0};
    // Each type keeps its polygon in a member of its own. A type not named here is looked up
    // through PolyOf, and one without a polygon is left as it is.
    switch (type) {
    case API_ElemType_PolyLine: e.polyLine.poly = poly; break;
    case API_ElemType_Hatch: e.hatch.poly = poly; break;
    case API_ElemType_Slab:
        e.slab.poly = poly;
        e.slab.thickness = 0.3;
        break;
    case API_ElemType_Zone: e.zone.poly = poly; break;
    case API_ElemType_Mesh: {
        e.mesh.poly = poly;
        e.mesh.skirtLevel = 1.0;
        // Runs parallel to coords, filler included. Heights start again when there are fewer of
        // them than points: {0, 2} over 5 points gives 0, 2, 0, 2, 0. An empty list means a flat
        // mesh, and testing for it also avoids a remainder by zero.
        memo.meshPolyZ.assign(contour.size() + 1, 0.0);
        for (std::size_t i = 0; i < contour.size(); ++i)
            memo.meshPolyZ[i + 1] = heights.empty() ? 0.0 : heights[i % heights.size()];
        // The leading entry, after which AddMesh appends the ends of its level lines.
        memo.meshLevelEnds = {0};
        break;
    }
    default:
        if (API_Polygon* p = HostModel::PolyOf(e))
            *p = poly;
        break;
    }
    return AddElement(e, std::move(memo));
}

API_Guid SimHost::AddMesh(const std::vector<API_Coord>& contour, const std::vector<double>& heights,
                          const std::vector<API_Coord3D>& levelPoints, double skirt, API_AttributeIndex layer)
{
    const API_Guid g = AddPolygonElement(API_ElemType_Mesh, contour, layer, heights);
    // The skirt and the level points go into the stored record after creation. If the mesh could
    // not be created there is no record, and the null guid is returned.
    HostModel::ElementRec* rec = Project().Find(g);
    if (rec == nullptr)
        return g;
    rec->elem.mesh.skirtLevel = skirt;
    for (const API_Coord3D& p : levelPoints) {
        API_MeshLevelCoord c{};
        c.c = p;
        rec->memo->meshLevelCoords.push_back(c);
        // Each level point becomes a level line of its own, ending at the count so far: 2 points
        // give ends of {0, 1, 2}, nCoords 2 and nSubLines 2.
        rec->memo->meshLevelEnds.push_back(static_cast<std::int32_t>(rec->memo->meshLevelCoords.size()));
    }
    rec->elem.mesh.levelLines.nCoords = static_cast<std::int32_t>(rec->memo->meshLevelCoords.size());
    rec->elem.mesh.levelLines.nSubLines = rec->elem.mesh.levelLines.nCoords;
    // The record was changed directly after its creation, so it is given a new modification stamp
    // here.
    rec->elem.header.modiStamp = Project().NextStamp();
    return g;
}

std::size_t SimHost::ElementCount() { return Project().elements.size(); }

void SimHost::ScriptShapePrims(const API_Guid& guid, ShapePrimList prims)
{
    HostShapePrims::SetScripted(guid, std::move(prims));
}

void SimHost::ClearScriptedShapePrims() { HostShapePrims::ClearScripted(); }

const SimHost::DialogState* SimHost::Dialog(short dialId) { return HostDialogs::Find(dialId); }
bool SimHost::DialogOpen(short dialId) { return HostDialogs::IsOpen(dialId); }
const SimHost::DialogItemState* SimHost::DialogItem(short dialId, short item)
{
    return HostDialogs::FindItem(dialId, item);
}
const std::vector<SimHost::ModalRun>& SimHost::ModalRuns() { return HostDialogs::ModalRuns(); }

std::vector<unsigned char> SimHost::GreyPng(std::uint32_t width, std::uint32_t height, unsigned char value)
{
    HostPictures::Raster raster;
    raster.width = width;
    raster.height = height;
    // Four bytes a pixel, alpha included, get the same value, so a value below 255 is partly
    // transparent too. The cast comes first to widen the product: 40000 by 40000 by 4 does not fit
    // 32 bits.
    raster.bgra.assign(static_cast<std::size_t>(width) * height * 4, value);
    std::vector<unsigned char> png;
    // A failed encoding gives an empty vector and no partial picture.
    if (!HostPictures::EncodePng(raster, png))
        png.clear();
    return png;
}

API_Guid SimHost::AddObject(std::int32_t libInd, double x, double y, API_AttributeIndex layer)
{
    API_Element e{};
    e.header.typeID = API_ElemType_Object;
    e.header.layer = layer;
    e.object.libInd = libInd;
    e.object.pos = {x, y};
    return AddElement(e);
}

API_Guid SimHost::AddSectElem(const DatabaseKey& sectionDb, const API_Guid& parent)
{
    API_Element e{};
    e.header.typeID = API_ElemType_SectElem;
    e.sectElem.parentGuid = parent;
    // With an unknown parent parentType stays zero, and the creation is still tried.
    if (const HostModel::ElementRec* p = Project().Find(parent))
        e.sectElem.parentType = p->elem.header.typeID;
    return AddElement(e, {}, sectionDb);
}

void SimHost::SetUserData(const API_Guid& guid, const std::vector<char>& bytes, std::int16_t version,
                          std::int16_t platformSign)
{
    // Replaces earlier user data as a whole; a guid that is not found is passed over silently.
    if (HostModel::ElementRec* rec = Project().Find(guid))
        rec->userData = HostModel::UserDataRec{version, platformSign, 0, bytes};
}

void SimHost::AddSolidLink(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation,
                           std::uint32_t flags, GSTime time, std::uint32_t subTime)
{
    Project().links.AddTimed(HostModel::SolidLink{target, op, operation, flags, time, subTime});
}

// Appends to the list of the current database without checks, so repeats, unknown guids and single
// members of a group go in as given. UserSelect applies the rules of a pick.
void SimHost::Select(const std::vector<API_Guid>& guids)
{
    auto& sel = Project().selection[HostModel::Project::ListKey(Project().currentDb)];
    for (const API_Guid& g : guids)
        sel.push_back(g);
}

// Window and current database change together, because selections are looked up by currentDb: from
// here on the selection functions work on the new database's list.
void SimHost::SetWindow(API_WindowTypeID kind, const API_Guid& databaseId)
{
    Project().window = API_WindowInfo{};
    Project().window.typeID = kind;
    Project().window.databaseUnId = databaseId;
    Project().currentDb = HostModel::DbKey{kind, databaseId};
}

void SimHost::RefuseLayerFlagChanges(bool on) { HostModel::gRefuseLayerFlagChanges = on; }

void SimHost::PlaceObjectsWithoutLibrary() { HostModel::SetLibraryHooks({}); }

void SimHost::EndAction() { HostModel::Notify::Deliver(); }

namespace {

// Returns the live list, so a write through the reference changes the selection. The reference
// belongs to the database that was current at the call and does not follow a later SetWindow.
std::vector<API_Guid>& CurrentSelection()
{
    HostModel::Project& p = HostModel::TheProject();
    return p.selection[HostModel::Project::ListKey(p.currentDb)];
}

// Runs a user tool as one undo step followed by the end of the action.
template <typename Body>
GSErrCode UserStep(SimHost& host, const char* name, Body body)
{
    // The action is ended whether or not the step failed, and the error goes back to the caller
    // afterwards.
    const GSErrCode err = HostModel::Undo::Run(name, body);
    host.EndAction();
    return err;
}

}  // namespace

// Adds to the selection and does not replace it; UserDeselectAll comes first for a fresh one.
// Guids that are unknown or not readable in the current database are skipped. No undo step is
// opened and no notifications are delivered here.
void SimHost::UserSelect(const std::vector<API_Guid>& guids)
{
    HostModel::Project& p = Project();
    std::vector<API_Guid>& sel = CurrentSelection();
    auto add = [&](const API_Guid& g) {
        // The search keeps the order of picking and drops repeats.
        if (std::find(sel.begin(), sel.end(), g) == sel.end())
            sel.push_back(g);
    };
    for (const API_Guid& g : guids) {
        const HostModel::ElementRec* rec = p.Find(g);
        if (rec == nullptr || !HostModel::ReadableIn(*rec, p.currentDb))
            continue;
        add(g);
        const API_Guid group = rec->elem.header.groupGuid;
        // With groups suspended an element is picked alone. Otherwise the readable members of its
        // group come along; the loop meets the element itself again, and add drops it.
        if (group == APINULLGuid || p.groupsSuspended)
            continue;
        for (auto&& [order, other] : p.elements)
            if (other.elem.header.groupGuid == group && HostModel::ReadableIn(other, p.currentDb))
                add(other.elem.header.guid);
    }
}

void SimHost::UserDeselectAll() { CurrentSelection().clear(); }

// Works on a snapshot of the selection and returns the guids of the copies, without putting them
// into the selection. Elements on locked layers are not passed over as in the editing tools. The
// error code is not handed on: after a failure the list holds fewer guids than were selected.
std::vector<API_Guid> SimHost::UserCopySelection(double dx, double dy)
{
    std::vector<API_Guid> copies;
    const std::vector<API_Guid> sel = CurrentSelection();
    API_EditPars pars{};
    pars.typeID = 'DRAG';
    // begC stays at zero, so the end point is the drag vector itself.
    pars.endC = {dx, dy, 0};
    const API_ActTranPars t = HostModel::TranParsOf(pars);
    UserStep(*this, "Copy", [&] {
        for (const API_Guid& g : sel) {
            API_Guid copy = APINULLGuid;
            if (GSErrCode err = HostModel::EditElement(g, t, true, copy, "SimHost::UserCopySelection"))
                return err;
            copies.push_back(copy);
        }
        return NoError;
    });
    return copies;
}

GSErrCode SimHost::UserDragSelection(double dx, double dy, double dz)
{
    API_EditPars pars{};
    pars.typeID = 'DRAG';
    pars.endC = {dx, dy, dz};
    return UserEditSelection(pars, "Drag");
}

// Shared by tools that change elements in place. The first error ends the loop and becomes the
// result, so the elements after it are not tried.
GSErrCode SimHost::UserEditSelection(const API_EditPars& pars, const char* stepName)
{
    std::vector<API_Guid>& sel = CurrentSelection();
    const API_ActTranPars t = HostModel::TranParsOf(pars);
    return UserStep(*this, stepName, [&] {
        for (API_Guid& g : sel) {
            // An element that is not found still goes on to EditElement, whereas
            // UserDeleteSelection passes over it.
            const HostModel::ElementRec* rec = Project().Find(g);
            if (rec != nullptr && Project().attributes.LayerLocked(rec->elem.header.layer))
                continue;  // the user's tools pass over elements on locked layers
            API_Guid after = g;
            if (GSErrCode err = HostModel::EditElement(g, t, false, after, "SimHost::UserEditSelection"))
                return err;
            // An edit may hand back another guid; writing it into the list keeps the selection on
            // the edited element.
            g = after;
        }
        return NoError;
    });
}

// The angle is in radians, as std::cos takes it. The turn is given by two points one unit from the
// origin: around (2, 3) by a quarter turn, begC is (3, 3) and endC is (2, 4).
GSErrCode SimHost::UserRotateSelection(double ox, double oy, double angle)
{
    std::vector<API_Guid>& sel = CurrentSelection();
    API_EditPars pars{};
    pars.typeID = 'ROTZ';
    pars.origC = {ox, oy, 0};
    pars.begC = {ox + 1, oy, 0};
    pars.endC = {ox + std::cos(angle), oy + std::sin(angle), 0};
    const API_ActTranPars t = HostModel::TranParsOf(pars);
    return UserStep(*this, "Rotate", [&] {
        // The loop keeps the rules of UserEditSelection: locked layers are passed over, guids are
        // written back and the first error ends it.
        for (API_Guid& g : sel) {
            const HostModel::ElementRec* rec = Project().Find(g);
            if (rec != nullptr && Project().attributes.LayerLocked(rec->elem.header.layer))
                continue;
            API_Guid after = g;
            if (GSErrCode err = HostModel::EditElement(g, t, false, after, "SimHost::UserRotateSelection"))
                return err;
            g = after;
        }
        return NoError;
    });
}

GSErrCode SimHost::UserDeleteSelection()
{
    // A copy, so that the loop does not depend on a live list that deleting may change.
    const std::vector<API_Guid> sel = CurrentSelection();
    return UserStep(*this, "Delete", [&] {
        for (const API_Guid& g : sel) {
            const HostModel::ElementRec* rec = Project().Find(g);
            // The record is looked up afresh on each turn, so an element that went away with an
            // earlier one is skipped and is no error.
            if (rec == nullptr || Project().attributes.LayerLocked(rec->elem.header.layer))
                continue;
            if (GSErrCode err = HostModel::DeleteElement(g, "SimHost::UserDeleteSelection"))
                return err;
        }
        return NoError;
    });
}

// Does not go through UserStep, which would open a new undo step around the undo. Notifications
// are delivered even when the undo returns an error, and Redo works the same way.
GSErrCode SimHost::Undo()
{
    const GSErrCode err = HostModel::Undo::UndoLast();
    EndAction();
    return err;
}

GSErrCode SimHost::Redo()
{
    const GSErrCode err = HostModel::Undo::RedoLast();
    EndAction();
    return err;
}
