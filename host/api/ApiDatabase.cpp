// Selectors of the project database: windows and databases, information
// strings, rebuilds, toolbox, stories, project information, group suspension,
// rendering engines and the element-type tables; module data.
#include "host/types/ApiDatabase.hpp"

#include "host/api/Api3DWindow.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/types/ApiEnter.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/Location.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Project.hpp"

using namespace HostModel;
using HostApi::Done;

namespace {

// The capacity includes the closing zero and must be at least 1. A longer text is cut: 70 units
// into a field of 64 leave 63 units and a zero at position 63.
void CopyText(GS::UniChar* dst, std::size_t capacity, const std::u16string& text)
{
    const std::size_t n = std::min(text.size(), capacity - 1);
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = text[i];
    dst[n] = 0;
}

// Counterpart of CopyText for fields filled by the caller. It stops at the capacity as well as at
// a zero, so a full field without a terminator is not read past its end.
std::u16string TextOf(const GS::UniChar* src, std::size_t capacity)
{
    std::u16string out;
    for (std::size_t i = 0; i < capacity && src[i] != 0; ++i)
        out.push_back(static_cast<char16_t>(src[i]));
    return out;
}

// Shared check of the two calls that switch database or window. The key is filled even if no such
// database exists, so callers may use it only after NoError.
GSErrCode ToDbKey(const API_WindowInfo* info, DbKey& key)
{
    if (info == nullptr)
        return APIERR_BADPARS;
    key = DbKey{info->typeID, info->databaseUnId};
    return TheProject().DatabaseExists(key) ? NoError : APIERR_BADWINDOW;
}

GSErrCode GetWindow(void* p1, void*, void*)
{
    auto* info = static_cast<API_WindowInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    *info = TheProject().window;
    return NoError;
}

// Answers with the current database, which can differ from the window's: ChangeDatabase moves the
// first alone.
GSErrCode GetDatabase(void* p1, void*, void*)
{
    auto* info = static_cast<API_WindowInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    *info = API_WindowInfo{};
    info->typeID = TheProject().currentDb.kind;
    info->databaseUnId = TheProject().currentDb.id;
    return NoError;
}

// Redirects later database work without touching the window, and sends no notification.
GSErrCode ChangeDatabase(void* p1, void*, void*)
{
    DbKey key;
    if (GSErrCode err = ToDbKey(static_cast<API_WindowInfo*>(p1), key))
        return err;
    TheProject().currentDb = key;
    return NoError;
}

// Moves the window and the current database together. Even when the window stays the same, the
// current database is brought back to it after an earlier ChangeDatabase.
GSErrCode ChangeWindow(void* p1, void*, void*)
{
    DbKey key;
    if (GSErrCode err = ToDbKey(static_cast<API_WindowInfo*>(p1), key))
        return err;
    Project& p = TheProject();
    // Compared before the window is overwritten, since the old value is gone afterwards.
    const bool changed = !(DbKey{p.window.typeID, p.window.databaseUnId} == key);
    p.window = API_WindowInfo{};
    p.window.typeID = key.kind;
    p.window.databaseUnId = key.id;
    p.currentDb = key;
    // Sent after both fields are set, so whoever handles the event finds the new window in place.
    if (changed)
        Notify::SendProjectEvent(APINotify_ChangeWindow, 0);
    return NoError;
}

GSErrCode InfoString(void* p1, void* p2, void*)
{
    const auto* guid = static_cast<const API_Guid*>(p1);
    auto* out = static_cast<GS::UniString*>(p2);
    if (guid == nullptr || out == nullptr)
        return APIERR_BADPARS;
    // LookupForRead decides whether the element may be read, and its error code is passed on
    // unchanged; the output string is written only on success.
    const ElementRec* rec = nullptr;
    if (GSErrCode err = LookupForRead(*guid, rec, "ACAPI_Database 'GEIS'"))
        return err;
    *out = GS::UniString::FromUTF16(rec->memo->infoString);
    return NoError;
}

GSErrCode WorksheetList(void* p1, void*, void*)
{
    auto* ids = static_cast<GS::Array<API_Guid>*>(p1);
    if (ids == nullptr)
        return APIERR_BADPARS;
    // Emptied first, so ids left over from an earlier call do not mix with the result. The ids
    // follow the order of the project's list.
    ids->Clear();
    for (const Database& d : TheProject().databases)
        if (d.key.kind == API_WindowType_Worksheet)
            ids->Push(d.key.id);
    return NoError;
}

GSErrCode DatabaseInfo(void* p1, void*, void*)
{
    auto* info = static_cast<API_DatabaseInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const DbKey key{info->typeID, info->databaseUnId};
    if (!TheProject().DatabaseExists(key))
        return APIERR_BADWINDOW;
    // Existence and the descriptive record are asked for separately; if there is no record, name
    // and reference come back as empty texts.
    const Database* d = TheProject().FindDatabase(key);
    CopyText(info->name, 256, d ? d->name : u"");
    CopyText(info->ref, 256, d ? d->ref : u"");
    return NoError;
}

// Only references must be unique, and only among worksheets; two worksheets may share a name. The
// excepted key lets a worksheet keep its own reference while it is renamed.
bool RefTaken(const std::u16string& ref, const DbKey& except)
{
    for (const Database& d : TheProject().databases)
        if (d.key.kind == API_WindowType_Worksheet && d.ref == ref && !(d.key == except))
            return true;
    return false;
}

// Creates the worksheet and returns its key in the caller's record. It does not become the current
// database; that takes a ChangeDatabase or ChangeWindow with the returned key.
GSErrCode NewWorksheet(void* p1, void*, void*)
{
    auto* info = static_cast<API_DatabaseInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const std::u16string name = TextOf(info->name, 256), ref = TextOf(info->ref, 256);
    if (name.empty() || ref.empty())
        return APIERR_BADNAME;
    // The new worksheet has no key yet, so there is none to except from the search and a blank key
    // is passed.
    if (RefTaken(ref, DbKey{}))
        return APIERR_NAMEALREADYUSED;
    GS::Guid id;
    id.Generate();
    TheProject().databases.push_back(Database{{API_WindowType_Worksheet, ToAPI(id)}, name, ref, APINULLGuid});
    info->typeID = API_WindowType_Worksheet;
    info->databaseUnId = ToAPI(id);
    return NoError;
}

// Sets both texts at once, and both must be filled: to change just the name, a caller sends the
// existing reference along with it. Nothing is written until all the checks have passed.
GSErrCode RenameDatabase(void* p1, void*, void*)
{
    auto* info = static_cast<API_DatabaseInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const DbKey key{info->typeID, info->databaseUnId};
    Database* target = nullptr;
    for (Database& d : TheProject().databases)
        if (d.key == key)
            target = &d;
    if (target == nullptr)
        return APIERR_BADWINDOW;
    const std::u16string name = TextOf(info->name, 256), ref = TextOf(info->ref, 256);
    if (name.empty() || ref.empty())
        return APIERR_BADNAME;
    // Passes the worksheet's own key, otherwise keeping the old reference would be refused as
    // already used.
    if (RefTaken(ref, key))
        return APIERR_NAMEALREADYUSED;
    target->name = name;
    target->ref = ref;
    return NoError;
}

GSErrCode GetZoom(void* p1, void*, void*)
{
    auto* box = static_cast<API_Box*>(p1);
    if (box == nullptr)
        return APIERR_BADPARS;
    *box = TheProject().zoomBox;
    return NoError;
}

// Zoom to fit: the box of the key points of the current database's elements.
// The project keeps it while elements are only added; it is found again
// from all of them after any other change.
GSErrCode ZoomToFit(void*, void*, void*)
{
    Project& p = TheProject();
    // Counts every request, including those answered from the kept box.
    ++p.zoomCount;
    Project::KeptBox& kept = p.keptBox;
    // The kept box serves only if it was found for the current database and both the element count
    // and the stamp counter still equal the values saved with it. Switching to another database
    // therefore always leads to a new search.
    if (!kept.valid || !(kept.db == p.currentDb) || kept.count != p.elements.size() ||
        kept.stamp != p.stampCounter) {
        API_Box box{};
        bool any = false;
        // Whether an element is read in the current database depends on its
        // database and, in the 3D one, its type: nearly every element of a
        // large site shares both with the one before, so the answer is kept
        // for them.
        std::uint32_t lastTag = 0;
        API_WindowTypeID lastKind = API_WindowType_FloorPlan;
        API_ElemTypeID lastType = API_ElemType_None;
        bool lastKnown = false, lastReadable = false;
        // Read only: a record's memo taken for writing would be made for
        // every element that has none.
        for (const auto& [order, rec] : std::as_const(p.elements)) {
            const auto& e = rec.elem;
            // A run of 1000 walls in one database asks ReadableIn once; walls and slabs in turn
            // ask at each element. The lastKnown flag forces the question for the first element,
            // whatever starting values the other variables have.
            if (!lastKnown || rec.db.id.tag != lastTag || rec.db.kind != lastKind || e.header.typeID != lastType) {
                lastTag = rec.db.id.tag;
                lastKind = rec.db.kind;
                lastType = e.header.typeID;
                lastKnown = true;
                lastReadable = ReadableIn(rec, p.currentDb);
            }
            if (lastReadable)
                ExtendByKeyPoints(box, any, rec);
        }
        // An empty result is kept as well, with any false, so a database without key points is not
        // searched again on every call.
        kept = {true, p.currentDb, any, box, p.elements.size(), p.stampCounter};
    }
    // Without any key point the previous zoom box stays, rather than collapsing to the zeroed one.
    if (kept.any)
        p.zoomBox = kept.box;
    return NoError;
}

// Does no geometry work; the request is only counted.
GSErrCode Rebuild(void*, void*, void*)
{
    ++TheProject().rebuildCount;
    return NoError;
}

GSErrCode GetToolbox(void* p1, void*, void*)
{
    auto* item = static_cast<API_ToolBoxItem*>(p1);
    if (item == nullptr)
        return APIERR_BADPARS;
    *item = TheProject().toolbox;
    return NoError;
}

GSErrCode SetToolbox(void* p1, void*, void*)
{
    const auto* item = static_cast<const API_ToolBoxItem*>(p1);
    if (item == nullptr)
        return APIERR_BADPARS;
    // Refuses an unsupported element type before the current tool is touched.
    if (!Supported(item->typeID))
        return APIERR_BADELEMENTTYPE;
    API_ToolBoxItem& cur = TheProject().toolbox;
    // Type and variation together identify the tool. Choosing the one already active does nothing
    // and queues no notification, so a repeated call is not announced twice.
    if (cur.typeID != item->typeID || cur.variationID != item->variationID) {
        // Clears whatever else the item held, as those values belonged to the previous tool.
        cur = API_ToolBoxItem{};
        cur.typeID = item->typeID;
        cur.variationID = item->variationID;
        Notify::QueueToolChange();
    }
    return NoError;
}

// Returns the stories in a newly allocated handle that the caller has to free. If the allocation
// fails, the caller's record has already been cleared, so its data field is not left pointing at
// an older list.
GSErrCode GetStories(void* p1, void*, void*)
{
    auto* info = static_cast<API_StoryInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const Project& p = TheProject();
    *info = API_StoryInfo{};
    const std::size_t n = p.stories.size();
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(n * sizeof(API_StoryType)), ALLCLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    auto** data = reinterpret_cast<API_StoryType**>(h);
    for (std::size_t i = 0; i < n; ++i) {
        (*data)[i].index = p.stories[i].index;
        (*data)[i].level = p.stories[i].level;
        CopyText((*data)[i].uName, 64, p.stories[i].name);
    }
    // Relies on the stories being kept in order from lowest to highest: indices -1, 0, 1, 2 give
    // first -1 and last 2. A project without stories gives 0 for both.
    info->firstStory = n ? p.stories.front().index : 0;
    info->lastStory = n ? p.stories.back().index : 0;
    info->actStory = p.currentStory;
    info->data = data;
    return NoError;
}

GSErrCode ChangeStory(void* p1, void*, void*)
{
    const auto* cmd = static_cast<const API_StoryCmdType*>(p1);
    // Going to a story is the one action handled; any other is a parameter error.
    if (cmd == nullptr || cmd->action != API_StoryGoTo)
        return APIERR_BADPARS;
    // Checked by index, not by position in the list, and before the change, so the current story
    // always names one that was found.
    if (TheProject().FindStory(cmd->index) == nullptr)
        return APIERR_INVALFLOOR;
    TheProject().currentStory = cmd->index;
    return NoError;
}

GSErrCode ProjectInfo(void* p1, void*, void*)
{
    auto* info = static_cast<API_ProjectInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const Project& p = TheProject();
    info->untitled = p.untitled;
    // Set to null first, so an untitled project or one without a path gives no location.
    info->location = nullptr;
    // The location is created anew for each call and no pointer to it is kept here, so the caller
    // has to delete it.
    if (!p.untitled && !p.projectPath.empty())
        info->location = new IO::Location(GS::UniString::FromUTF16(p.projectPath));
    return NoError;
}

GSErrCode GroupsSuspended(void* p1, void*, void*)
{
    auto* on = static_cast<bool*>(p1);
    if (on == nullptr)
        return APIERR_BADPARS;
    *on = TheProject().groupsSuspended;
    return NoError;
}

GSErrCode GetRenderEngine(void* p1, void* p2, void*)
{
    if (p2 != nullptr)  // a settings kind: the rendering settings, not the engine
        return Host3DWindow::GetRendering(p1, *static_cast<const std::int32_t*>(p2));
    auto* id = static_cast<API_RendEngineID*>(p1);
    const Project& p = TheProject();
    if (id == nullptr)
        return APIERR_BADPARS;
    // The engine number runs from 1: number 2 reads engines[1]. The check covers a number of 0 and
    // an empty list, either of which would otherwise index outside the vector.
    if (p.currentEngine < 1 || p.currentEngine > static_cast<std::int32_t>(p.engines.size()))
        return APIERR_GENERAL;
    *id = p.engines[static_cast<std::size_t>(p.currentEngine - 1)].id;
    return NoError;
}

// Chooses between engine and settings like GetRenderEngine: a second argument means that p1 is a
// settings record.
GSErrCode SetRenderEngine(void* p1, void* p2, void*)
{
    if (p2 != nullptr)
        return Host3DWindow::SetRendering(p1, *static_cast<const std::int32_t*>(p2));
    const auto* id = static_cast<const API_RendEngineID*>(p1);
    Project& p = TheProject();
    if (id == nullptr)
        return APIERR_BADPARS;
    for (std::size_t i = 0; i < p.engines.size(); ++i) {
        // Both parts of the id must match, since different developers may use the same local
        // number.
        if (p.engines[i].id.developerID == id->developerID && p.engines[i].id.localID == id->localID) {
            // Stored from 1, as GetRenderEngine expects. An id that matches no engine leaves the
            // current one selected.
            p.currentEngine = static_cast<std::int32_t>(i + 1);
            return NoError;
        }
    }
    return APIERR_BADID;
}

GSErrCode NeigToElemType(void* p1, void* p2, void*)
{
    const auto* kind = static_cast<const API_NeigID*>(p1);
    auto* type = static_cast<API_ElemTypeID*>(p2);
    if (kind == nullptr || type == nullptr)
        return APIERR_BADPARS;
    return NeigToType(*kind, *type) ? NoError : APIERR_BADPARS;
}

GSErrCode ElemTypeName(void* p1, void* p2, void*)
{
    const auto* type = static_cast<const API_ElemTypeID*>(p1);
    auto* name = static_cast<GS::UniString*>(p2);
    if (type == nullptr || name == nullptr)
        return APIERR_BADPARS;
    *name = TypeName(*type);
    return NoError;
}

}  // namespace

// Family and code together name a call, so a reader and its writer can sit in different families:
// 'GWIN' is a Database call and 'CHWD' an Automate one. The code must run before any of these
// selectors can be answered.
void RegisterProjectSelectors()
{
    RegisterSelector(SelectorFamily::Database, 'GWIN', GetWindow);
    RegisterSelector(SelectorFamily::Database, 'GDAT', GetDatabase);
    RegisterSelector(SelectorFamily::Database, 'CDAT', ChangeDatabase);
    RegisterSelector(SelectorFamily::Database, 'GEIS', InfoString);
    RegisterSelector(SelectorFamily::Database, 'WSLS', WorksheetList);
    RegisterSelector(SelectorFamily::Database, 'DBIF', DatabaseInfo);
    RegisterSelector(SelectorFamily::Database, 'WSNW', NewWorksheet);
    RegisterSelector(SelectorFamily::Database, 'DBRN', RenameDatabase);
    RegisterSelector(SelectorFamily::Automate, 'CHWD', ChangeWindow);
    RegisterSelector(SelectorFamily::Automate, 'RBLD', Rebuild);
    RegisterSelector(SelectorFamily::Database, 'GZOM', GetZoom);
    RegisterSelector(SelectorFamily::Automate, 'ZOOM', ZoomToFit);
    RegisterSelector(SelectorFamily::Environment, 'GTBX', GetToolbox);
    RegisterSelector(SelectorFamily::Environment, 'STBX', SetToolbox);
    RegisterSelector(SelectorFamily::Environment, 'GSTO', GetStories);
    RegisterSelector(SelectorFamily::Environment, 'CSTO', ChangeStory);
    RegisterSelector(SelectorFamily::Environment, 'PROJ', ProjectInfo);
    RegisterSelector(SelectorFamily::Environment, 'ISSG', GroupsSuspended);
    RegisterSelector(SelectorFamily::Environment, 'GREN', GetRenderEngine);
    RegisterSelector(SelectorFamily::Environment, 'CREN', SetRenderEngine);
    RegisterSelector(SelectorFamily::Goodies, 'NTOE', NeigToElemType);
    RegisterSelector(SelectorFamily::Goodies, 'GETN', ElemTypeName);
}

// Gives the upper limit for the index of EXPGetRendMDID. The result is a count, not an error code,
// so whatever Enter returns is dropped here.
std::int32_t EXPGetRendCount()
{
    HostCalls::Enter("EXPGetRendCount");
    return static_cast<std::int32_t>(TheProject().engines.size());
}

// Walks the engines by number, from 1 up to the count. The id it returns is the key that
// EXPGetRendMenuStr takes.
GSErrCode EXPGetRendMDID(std::int32_t index, API_RendEngineID* id)
{
    const char* name = "EXPGetRendMDID";
    HOSTAPI_ENTER(name, std::to_string(index));
    const auto& engines = TheProject().engines;
    if (id == nullptr)
        return Done(name, APIERR_BADPARS);
    if (index < 1 || index > static_cast<std::int32_t>(engines.size()))
        return Done(name, APIERR_BADINDEX);
    *id = engines[static_cast<std::size_t>(index - 1)].id;
    return Done(name, NoError);
}

GSErrCode EXPGetRendMenuStr(const API_RendEngineID& id, GS::UniString* menuName)
{
    const char* name = "EXPGetRendMenuStr";
    HOSTAPI_ENTER(name, std::to_string(id.localID));
    if (menuName == nullptr)
        return Done(name, APIERR_BADPARS);
    // Searches by id, not by number; without a match the caller's string stays as it was.
    for (const RenderEngine& e : TheProject().engines) {
        if (e.id.developerID == id.developerID && e.id.localID == id.localID) {
            *menuName = GS::UniString::FromUTF16(e.menuName);
            return Done(name, NoError);
        }
    }
    return Done(name, APIERR_BADID);
}

// Keeps a copy of the bytes under the module's name, with the version and platform sign the caller
// gave. The caller's handle is only read and stays the caller's to free.
GSErrCode ACAPI_ModulData_Store(const API_ModulData* data, const GS::UniString& modulName)
{
    const char* name = "ACAPI_ModulData_Store";
    HOSTAPI_ENTER(name, modulName.ToCStr(GS::CC_UTF8));
    if (data == nullptr || data->dataHdl == nullptr) {
        // A missing handle is also recorded as a violation, on top of the error code returned.
        HostLog::RecordViolation(name, "no module-data handle");
        return Done(name, APIERR_BADPARS);
    }
    const GSSize size = BMGetHandleSize(data->dataHdl);
    ModuleData m;
    m.version = data->dataVersion;
    m.platformSign = data->platformSign;
    m.bytes.assign(*data->dataHdl, *data->dataHdl + (size > 0 ? size : 0));
    // Storing again under the same name replaces the earlier entry completely.
    TheProject().moduleData[modulName.ToUTF16()] = std::move(m);
    return Done(name, NoError);
}

// Returns the stored bytes in a new handle that belongs to the caller, so changing them does not
// affect the project's copy.
GSErrCode ACAPI_ModulData_Get(API_ModulData* data, const GS::UniString& modulName)
{
    const char* name = "ACAPI_ModulData_Get";
    HOSTAPI_ENTER(name, modulName.ToCStr(GS::CC_UTF8));
    if (data == nullptr)
        return Done(name, APIERR_BADPARS);
    const auto& all = TheProject().moduleData;
    auto it = all.find(modulName.ToUTF16());
    if (it == all.end())
        return Done(name, APIERR_NOMODULEDATA);
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(it->second.bytes.size()), ALLCLEAR, 0);
    if (h == nullptr)
        return Done(name, APIERR_MEMFULL);
    if (!it->second.bytes.empty())
        std::memcpy(*h, it->second.bytes.data(), it->second.bytes.size());
    // The caller's fields are set last, so a missing module or a failed allocation leaves them
    // unchanged.
    data->dataVersion = it->second.version;
    data->platformSign = it->second.platformSign;
    data->dataHdl = h;
    return Done(name, NoError);
}

GSErrCode ACAPI_ModulData_Delete(const GS::UniString& modulName)
{
    const char* name = "ACAPI_ModulData_Delete";
    HOSTAPI_ENTER(name, modulName.ToCStr(GS::CC_UTF8));
    // The erase call returns the number of entries removed, so 0 means that no data was stored
    // under the name.
    return Done(name, TheProject().moduleData.erase(modulName.ToUTF16()) ? NoError : APIERR_NOMODULEDATA);
}
