// The collector: gathers a batch of element notifications and hands it to
// the kinds' handlers at its end.
#include "addon/1_vocabulary/Notify.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

NotifyServices gNotifyServices;

void NotifyHideOperators() { gMain.HideOperators(); }
void NotifyShowError(int code) { Errors(static_cast<CodeErrs>(code), -1); }
void NotifyCoordReset() { gCToolsPlt.CoordReset(); }
Notify gNotify;

namespace {

// An arrival that no group takes (an event kind the handlers do not know).
constexpr std::uint8_t kNoGroup = 0xFF;

constexpr Entities kObjectKinds[] = {EntContourLine, EntRoad,     EntDitch,    EntDigging, EntPaint,
                                     EntBuilding,    EntWall,     EntSideWalk, EntBasin,   EntObstacle,
                                     EntBand19,      EntBridge,   EntRailway,  EntGradient};

bool IsEdit(API_ElementDBEventID e) { return e == APINotifyElement_Edit; }
bool IsKnown(API_ElementDBEventID e) { return e >= APINotifyElement_New && e <= APINotifyElement_Delete; }

// The road part's "sezione" switch among the object tool's default parameters.
bool SectionSwitchOn(API_AddParType** params)
{
    if (params == nullptr)
        return false;
    const long n = BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / static_cast<long>(sizeof(API_AddParType));
    for (long i = 0; i < n; ++i) {
        const API_AddParType& p = (*params)[i];
        if (std::strncmp(p.name, "sezione", sizeof p.name) == 0)
            return p.typeMod == 0 && static_cast<short>(p.value.real) != 0;
    }
    return false;
}

}  // namespace

Notify::Notify() { Reset(); }

Notify::~Notify() { Reset(); }

void Notify::Reset()
{
    eventID = static_cast<API_ElementDBEventID>(-5);
    error = false;
    heads.Reset();
    parents.Clear();
    std::deque<Arrival>().swap(arrivals_);  // an import's batch is not kept after it
    known_ = 0;
    std::memset(&tranPars, 0, sizeof tranPars);
    std::memset(&editPars, 0, sizeof editPars);
    sectionState_ = -1;
}

void Notify::TranParsStore()
{
    std::memset(&tranPars, 0, sizeof tranPars);
    ACAPI_Notify_GetTranParams(&tranPars);
    std::memset(&editPars, 0, sizeof editPars);
    editPars.withDelete = true;
    editPars.typeID = 'GENE';
    const API_ActTranPars& t = tranPars;
    // The origin of a mirror is its axis's base point.
    const double ox = t.typeID == 'MIRR' ? t.theAxeBase.x : t.theOrigo.x;
    const double oy = t.typeID == 'MIRR' ? t.theAxeBase.y : t.theOrigo.y;
    switch (t.typeID) {
    case 'DRAG': editPars.endC = {t.theDisp_x, t.theDisp_y, t.theDispZ}; break;
    case 'ELEV':
    case 'VSTR': editPars.endC = {0, 0, t.theDispZ}; break;
    case 'MIRR':
        editPars.begC = {ox, oy, 0};
        editPars.endC = {ox + t.theAxeDir.x, oy + t.theAxeDir.y, 0};
        break;
    case 'STRE':
        editPars.begC = {ox, oy, 0};
        editPars.endC = {ox + t.theDisp_x, oy + t.theDisp_y, 0};
        break;
    case 'ROTZ':
        editPars.origC = {ox, oy, 0};
        editPars.begC = {ox + 1, oy, 0};
        editPars.endC = {ox + t.theCosA, oy + t.theSinA, 0};
        break;
    case 'RSIZ':
        editPars.begC = {ox, oy, 0};
        editPars.endC = {ox + 1, oy, 0};
        editPars.endC2 = {ox + t.theRatio, oy, 0};
        break;
    default: return;
    }
    editPars.typeID = t.typeID;
}

void Notify::ParentStore(const API_Elem_Head& head)
{
    // Only the survey points, break lines and terrains are compared with
    // their states before the batch: the parts of a site object need none, and
    // a read of theirs (a refusal of which no one would hear) is not made.
    if (head.typeID != API_ElemType_Hotspot && head.typeID != API_ElemType_Line && head.typeID != API_ElemType_Mesh)
        return;
    // Parents are kept by the element they belong to: a handler never pairs an
    // element with another's old state, and a failed read leaves no all-zero parent.
    API_Element parent;
    std::memset(&parent, 0, sizeof parent);
    if (ACAPI_Notify_GetParentElement(&parent, nullptr, 0, nullptr) != NoError)
        return;
    parent.header.guid = head.guid;
    parents.Store(parent);
}

bool Notify::IsSection()
{
    // One answer per batch: the library lookup may ask for a folder and alert,
    // which must not repeat for every object of the batch.
    if (sectionState_ >= 0)
        return sectionState_ == 1;
    sectionState_ = 0;
    long roadIndex = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_ROAD", VF_String::EncASCII), roadIndex, true, VF_String(),
                                     API_LibTypeObject))
        return false;
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_ElemType_Object;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetDefaults(&element, &memo) == NoError && element.object.libInd == roadIndex &&
        SectionSwitchOn(memo.params))
        sectionState_ = 1;
    ACAPI_DisposeElemMemoHdls(&memo);
    return sectionState_ == 1;
}

void Notify::ElemsFromHeads()
{
    if (eventID == APINotifyElement_Delete || heads.IsEmpty())
        return;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return;
    // Kept heads move down over the dropped ones: an import's batch holds a
    // million heads, and a second list of them would double its cost.
    long kept = 0;
    UserData ud;
    for (long i = 0; i < heads.GetCount(); ++i) {
        const API_Elem_Head h = heads[i];
        bool keep = false;
        switch (h.typeID) {
        case API_ElemType_Object: {
            // An object of another database (a cross-section the road update
            // rewrote in its section window) is nothing the handlers follow,
            // and its record can only be read there.
            if (!ACAPI_Element_Filter(h.guid, 0))
                break;
            // The record first (read once for all the kinds): the cross-section
            // test may look for a library part.
            API_UserData record;
            std::memset(&record, 0, sizeof record);
            if (ACAPI_Element_GetUserData(&h, &record) == NoError)
                for (Entities k : kObjectKinds)
                    keep = keep || UserData::IsKind(k, record);
            if (record.dataHdl != nullptr)
                BMKillHandle(record.dataHdl);
            keep = keep || IsSection();
            break;
        }
        case API_ElemType_Mesh: keep = ud.IsEntity(EntTerrain, h, true); break;
        case API_ElemType_Line: keep = ud.IsEntity(EntConstraint, h, true); break;
        case API_ElemType_Hotspot: keep = ud.IsEntity(EntPoint, h, true); break;
        default: break;
        }
        if (keep)
            heads[kept++] = h;
    }
    heads.SetSize(kept, true);
}

void Notify::ObstaclesFromHeads(VF_List<API_Elem_Head>& walls)
{
    walls.Reset();
    if (eventID == APINotifyElement_Delete || heads.IsEmpty())
        return;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return;
    UserData ud;
    for (long i = 0; i < heads.GetCount(); ++i)
        if (heads[i].typeID == API_ElemType_Object && ACAPI_Element_Filter(heads[i].guid, 0) &&
            ud.IsEntity(EntObstacle, heads[i], true))
            walls.AddData(heads[i], -1);
}

void Notify::ObstaclesRemove(VF_List<API_Elem_Head>& walls, const std::unordered_set<API_Guid, GuidHash>& deleted)
{
    if (heads.IsEmpty() || walls.IsEmpty() || deleted.empty())
        return;
    VF_List<API_Elem_Head> all = walls;
    walls.Reset();
    UserData ud;
    for (long i = 0; i < all.GetCount(); ++i) {
        // A wall whose terrain cannot be read stays.
        const bool read = ud.IsEntity(EntObstacle, all[i], true);
        if (!read || deleted.count(VF_General::StringToGuid(ud.attachTerrainID)) == 0)
            walls.AddData(all[i], -1);
    }
}

bool Notify::Run(NotifySlot slot, API_ElementDBEventID event)
{
    const NotifyHandler& handler = gNotifyHandlers[slot];
    return !handler || handler(event, heads, *this);
}

// Steps of one group of the batch: the heads of one event kind, and `known`
// more of it kept without being held.
bool Notify::DispatchGroup(API_ElementDBEventID event, VF_List<API_Elem_Head>& groupHeads, long known,
                           VF_List<API_Elem_Head>& walls, const std::unordered_set<API_Guid, GuidHash>& deleted)
{
    if (&groupHeads != &heads) {
        heads = groupHeads;
        groupHeads.Reset();  // the group's copy is not read again
    }
    const API_ElementDBEventID batchEvent = eventID;
    eventID = event;
    struct Restore {
        Notify& n;
        API_ElementDBEventID e;
        ~Restore() { n.eventID = e; }
    } restore{*this, batchEvent};

    if (!IsEdit(event)) {
        VF_List<API_Elem_Head> groupWalls;
        ObstaclesFromHeads(groupWalls);
        ElemsFromHeads();
        if (heads.IsEmpty() && known == 0)
            return true;
        ObstaclesRemove(groupWalls, deleted);
        walls.InsertData(groupWalls, walls.GetCount());
    }
    bool objectsOnly = true;
    for (long i = 0; i < heads.GetCount() && objectsOnly; ++i)
        objectsOnly = heads[i].typeID == API_ElemType_Object;
    const bool creating = gIsCreating;
    const bool copyLike = event == APINotifyElement_Copy || (event == APINotifyElement_New && !creating);
    // Band objects: the section handler also sees the add-on's own new elements.
    for (NotifySlot s : {SlotRoad, SlotSection, SlotRailway, SlotDitch, SlotDigging, SlotBand19, SlotSideWalk}) {
        const bool runs = s == SlotSection || event != APINotifyElement_New || !creating;
        if (runs && !Run(s, event))
            return false;
    }
    if (copyLike && !Run(SlotContourLine, event))
        return false;
    for (NotifySlot s : {SlotBuilding, SlotBasin, SlotPaint, SlotWall, SlotObstacle, SlotBridge})
        if (!Run(s, event))
            return false;
    if (IsEdit(event) && !Run(SlotGradient, event))
        return false;
    if (!Run(SlotTerrain, event) || !Run(SlotPoint, event))
        return false;
    if (IsEdit(event) && !Run(SlotConstraintEdit, event))
        return false;
    if (copyLike && !Run(SlotConstraintCopy, event))
        return false;
    // Break lines cross only where lines or survey points came, went or
    // moved (or a terrain, with its lines): a group of placed objects alone
    // leaves the check nothing to find, and its scan of the project's lines
    // is not made.
    return (objectsOnly && known == 0 && gOwnBreakLines.Empty()) || Run(SlotConstraintIntersects, event);
}

bool Notify::TakeLastGroup(const std::vector<std::uint8_t>& groupOf, std::size_t g, long count)
{
    // The batch is not read after its last group: its arrivals go as their
    // heads are taken, and the list grows in steps, so that an import's
    // million heads are never held twice at once.
    constexpr long kStep = 1 << 14;
    heads.SetSize(0, false);
    long at = 0;
    for (std::size_t i = 0; !arrivals_.empty(); ++i) {
        if (groupOf[i] == g && !arrivals_.front().standIn) {
            if (at == heads.GetCount()) {
                const long want = std::min(count, at + kStep);
                heads.SetSize(want, true);
                if (heads.GetCount() != want)
                    return false;  // no memory for the group's list: said, not skipped in silence
            }
            heads[at++] = arrivals_.front().head;
        }
        arrivals_.pop_front();
    }
    return at == count;
}

void Notify::EndEvent()
{
    // A batch may mix kinds: each kind's elements are handled as that kind, in
    // the order the kinds first arrived. New elements split into the add-on's
    // own (recorded while it created them) and the user's.
    struct Group {
        API_ElementDBEventID event;
        bool own;
        long count;  // heads held
        long known;  // heads counted, not held
    };
    // The batch's heads are in arrivals_; each group's are gathered into
    // `heads` when its turn comes, so that an import's million heads are
    // held once more, not once per group and again while handled.
    heads.Reset();
    std::vector<Group> groups;
    std::vector<std::uint8_t> groupOf(arrivals_.size(), kNoGroup);
    // The batch's deleted elements (and those gone before it told their
    // type): walls on their terrains are not reported.
    std::unordered_set<API_Guid, GuidHash> deleted;
    for (std::size_t i = 0; i < arrivals_.size(); ++i) {
        const Arrival& a = arrivals_[i];
        if (!a.standIn && (a.event == APINotifyElement_Delete || a.head.typeID == API_ElemType_None))
            deleted.insert(a.head.guid);
        if (!IsKnown(a.event))
            continue;
        std::size_t g = 0;
        while (g < groups.size() && !(groups[g].event == a.event && groups[g].own == a.own))
            ++g;
        if (g == groups.size())
            groups.push_back(Group{a.event, a.own, 0, 0});
        if (a.standIn)
            groups[g].known = known_;
        else
            ++groups[g].count;
        groupOf[i] = static_cast<std::uint8_t>(g);
    }
    VF_List<API_Elem_Head> walls;
    const bool wasCreating = gIsCreating;
    bool failed = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g + 1 < groups.size()) {
            heads.SetSize(groups[g].count, false);
            if (heads.GetCount() != groups[g].count) {
                error = true;  // no memory for the group's list: said, not skipped in silence
                break;
            }
            long at = 0;
            for (std::size_t i = 0; i < arrivals_.size(); ++i)
                if (groupOf[i] == g && !arrivals_[i].standIn)
                    heads[at++] = arrivals_[i].head;
        } else if (!TakeLastGroup(groupOf, g, groups[g].count)) {
            error = true;
            break;
        }
        // Handlers read the flag: set only while the add-on's own new elements go round.
        gIsCreating = groups[g].event == APINotifyElement_New ? groups[g].own : wasCreating;
        if (!DispatchGroup(groups[g].event, heads, groups[g].known, walls, deleted)) {
            // A handler that could not make the site follow (a terrain's
            // objects, a survey point's break lines) is said, never left
            // in silence.
            failed = true;
            break;
        }
    }
    if (gNotifyServices.hideOperators != nullptr)
        gNotifyServices.hideOperators();
    gIsCreating.Clear();
    gPartsInLine.Clear();
    if (groups.empty())
        return;
    if (error) {
        if (gNotifyServices.showError != nullptr)
            gNotifyServices.showError(30);
    } else if (failed) {
        if (gNotifyServices.showError != nullptr)
            gNotifyServices.showError(kErrOperation);
    } else if (!walls.IsEmpty()) {
        if (gNotifyServices.showError != nullptr)
            gNotifyServices.showError(53);
    }
}

void Notify::Receive(const API_NotifyElementType& n)
{
    // The heads wait in arrivals_ alone: the end of the batch groups them
    // into `heads` (a second list of an import's million heads cost as much
    // again).
    if (n.notifID == APINotifyElement_New) {
        eventID = n.notifID;
        // The add-on's own new elements (an import's millions) arrive in the
        // order it made them, so each is told from the user's here, by the
        // next one it recorded.
        Entities written = EntGlobal;
        const bool own = gIsCreating && gIsCreating.Recorded(n.elemHead.guid, written);
        if (own && KnownOwn(n.elemHead, written)) {
            // Counted only; the first takes its group's place in the order.
            if (known_++ == 0)
                arrivals_.push_back({n.notifID, true, true, {}});
            return;
        }
        // A part the add-on made itself, with the record it wrote on it: the
        // handlers follow only what the user makes or copies, so nothing
        // reads it back (a refused read there came after the command, where
        // it could no longer fail it). A retaining wall still arrives: the
        // batch ends with a reminder of the walls among its elements.
        if (own && n.elemHead.typeID == API_ElemType_Object && written != EntGlobal && written != EntObstacle)
            return;
        arrivals_.push_back({n.notifID, own, false, n.elemHead});
        return;
    }
    switch (n.notifID) {
    case APINotifyElement_Copy:
    case APINotifyElement_Change:
    case APINotifyElement_Edit:
    case APINotifyElement_Delete:
        eventID = n.notifID;
        // A part the add-on has just made equal to its siblings, untouched
        // since, leaves every handler nothing to do: it is not read again.
        if (n.notifID == APINotifyElement_Change && gPartsInLine.Holds(n.elemHead))
            break;
        if (n.notifID == APINotifyElement_Edit)
            TranParsStore();
        if (n.notifID == APINotifyElement_Change || n.notifID == APINotifyElement_Edit)
            ParentStore(n.elemHead);
        arrivals_.push_back({n.notifID, false, false, n.elemHead});
        break;
    case APINotifyElement_EndEvents:
        EndEvent();
        Reset();
        break;
    case APINotifyElement_BeginEvents:
        eventID = APINotifyElement_BeginEvents;
        Reset();
        break;
    default: eventID = n.notifID; break;
    }
}

GSErrCode Notify_Element_Proc(const API_NotifyElementType* elemType)
{
    if (elemType != nullptr)
        gNotify.Receive(*elemType);
    return NoError;
}

GSErrCode Notify_ToolChange_Proc(const API_ToolBoxItem*)
{
    if (gNotifyServices.coordReset != nullptr)
        gNotifyServices.coordReset();
    return NoError;
}

bool InstallNotifyHandlers()
{
    return ACAPI_Notify_CatchNewElement(nullptr, Notify_Element_Proc) == NoError &&
           ACAPI_Notify_InstallElementObserver(Notify_Element_Proc) == NoError &&
           ACAPI_Notify_CatchToolChange(Notify_ToolChange_Proc) == NoError;
}
