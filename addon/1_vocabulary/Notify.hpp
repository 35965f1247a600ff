// The element-notification collector. The host reports the elements a user
// action created, copied, changed, edited or deleted between a begin and an
// end marker; the collector gathers them and, at the end marker, hands them
// in one fixed order to the notification handler of every kind of add-on
// element, stopping at the first handler that fails.
//
// The handlers belong to their kinds; they sit in one table (NotifySlot)
// in the order they run. An empty slot counts as a handler that succeeds.
//
// The add-on's own new survey points and break lines whose records it wrote
// itself (an import's millions) are counted, not handed on: they are known
// to be kept without reading their records back, and no handler reads the
// add-on's own new points or lines. They still make their group go round.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/LargePages.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct GuidHash {
    std::size_t operator()(const API_Guid& g) const;
};

// A GUID in 8 bytes, for the lists an import keeps of its millions of own
// elements: both halves mixed, so every bit of the GUID counts. Two GUIDs
// share a key once in 2^64, where a whole GUID doubled those lists. Never
// zero: zero marks a free slot.
inline std::uint64_t GuidKey(const API_Guid& g)
{
    std::uint64_t w[2];
    static_assert(sizeof w == sizeof g);
    std::memcpy(w, &g, sizeof w);
    std::uint64_t h = w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h != 0 ? h : 1;
}

// The memory of the lists of an import's millions of GUIDs: large pages for
// a large list (LargePages::Allocate), so that filling it costs a page fault
// per 2 MiB, not per 4 KiB (on a virtual machine the faults cost more than
// the writes).
void* CreatingListBytes(std::size_t bytes);
void CreatingListFree(void* p, std::size_t bytes) noexcept;
template <class T>
using CreatingListAllocator = LargePages::BytesAllocator<T, CreatingListBytes, CreatingListFree>;

// Set by every operation of the add-on that creates elements, just before it
// creates them; cleared at the end of every batch. The elements made while it
// is set are recorded, so that only they count as the add-on's own: a command
// that fails before creating leaves no user's element ignored.
class CreatingFlag {
public:
    CreatingFlag& operator=(bool on);
    operator bool() const { return on_; }
    void Record(const API_Guid& guid)
    {
        if (guid == APINULLGuid)
            return;
        const std::uint64_t key = GuidKey(guid);
        made_.push_back(key);
        written_.push_back(EntGlobal);
        if (!slots_.empty())
            Index(key);
    }
    // Room for `more` records: an import says how many elements it is about
    // to make, so that its million records are not copied as the list grows.
    void Expect(std::size_t more);
    // Notes the kind of the record the add-on wrote on an element it made
    // (`guid`); an element it did not make is left as it was. The element
    // made last is noted in place (an import's million records); another one
    // (a site object's parts get their records once all are made) aside.
    void Wrote(const API_Guid& guid, Entities kind)
    {
        if (made_.empty() || guid == APINULLGuid)
            return;
        if (made_.back() == GuidKey(guid))
            written_.back() = static_cast<std::uint8_t>(kind);
        else if (Entities before = EntGlobal; RecordedElsewhere(guid, before))
            aside_[GuidKey(guid)] = static_cast<std::uint8_t>(kind);
    }
    bool Recorded(const API_Guid& guid) const;
    // The same; `written` takes the kind Wrote noted for the element, or
    // EntGlobal when none was noted (or the question came out of the order
    // of making in a list too long to look through: an import's kinds are
    // kept by position, not in the table). Nearly every question is of the
    // next element made (a batch of an import's new elements): that one is
    // answered here.
    bool Recorded(const API_Guid& guid, Entities& written) const
    {
        // The list holds no null GUID: a null one goes the long way.
        if (next_ < made_.size() && guid != APINULLGuid && made_[next_] == GuidKey(guid)) {
            written = static_cast<Entities>(written_[next_]);
            ++next_;
            if (written == EntGlobal && !aside_.empty())
                written = Aside(guid);
            return true;
        }
        return RecordedElsewhere(guid, written);
    }
    void Clear();

private:
    // The GUIDs' keys in the order they were recorded, and an open-addressed
    // table of them (zero marks a free slot) built only when a question
    // comes out of that order. The batch's new elements arrive in the order
    // they were made: an import's million points are each answered by the
    // next key in the list, where a table lookup was a cache miss each.
    std::size_t Slot(std::uint64_t key) const;
    bool RecordedElsewhere(const API_Guid& guid, Entities& written) const;
    Entities Aside(const API_Guid& guid) const;
    void Grow() const;
    void Index(std::uint64_t key) const;
    bool on_ = false;
    std::vector<std::uint64_t, CreatingListAllocator<std::uint64_t>> made_;
    std::vector<std::uint8_t, CreatingListAllocator<std::uint8_t>> written_;  // beside made_: the kinds Wrote noted, EntGlobal for none
    mutable std::size_t next_ = 0;  // the position in made_ expected to be asked next
    mutable std::vector<std::uint64_t> slots_;  // empty until a question out of order
    mutable std::size_t count_ = 0;
    std::unordered_map<std::uint64_t, std::uint8_t> aside_;  // kinds noted of elements not made last
};

extern CreatingFlag gIsCreating;

// The parts of a site object whose siblings the add-on has just made equal
// to them, each with its stamp as the add-on left it; cleared at the end of
// every batch. A change of such a part, untouched since, leaves the sibling
// handler nothing to copy: copying again would repeat the command's work
// after its undo step, where a refusal could no longer undo the command.
class PartsInLine {
public:
    void Note(const API_Elem_Head& head) { stamps_[head.guid] = head.modiStamp; }
    // A part whose change the batch must still see (a retaining wall: the
    // batch ends with a reminder of the walls among the changed elements).
    void Forget(const API_Guid& guid) { stamps_.erase(guid); }
    bool Holds(const API_Elem_Head& head) const
    {
        const auto it = stamps_.find(head.guid);
        return it != stamps_.end() && it->second == head.modiStamp;
    }
    void Clear() { stamps_.clear(); }

private:
    std::unordered_map<API_Guid, std::uint64_t, GuidHash> stamps_;
};

extern PartsInLine gPartsInLine;

// The break lines an import made, with the ends it gave the host, in the
// order it made them. The crossing check at the end of the batch takes their
// ends from here instead of reading each back through two host calls (a
// million lines after a large import). Only the check's run in a batch of
// the add-on's own new elements uses them, and every run of the check
// empties the list, so that no line is taken as it was made once a later
// action may have moved it.
class OwnBreakLines {
public:
    struct Ends {
        API_Coord begC, endC;
    };
    // Empties the list and makes room for `expected` lines.
    void Start(std::size_t expected);
    // Tells that no two lines added cross, as the crossing check asks (the
    // one made first asks, IntersectNoExt): its reader compared them so.
    void NoneCross() { noneCross_ = true; }
    bool NoneCrossed() const { return noneCross_; }
    void Add(const API_Guid& guid, const API_Coord& begC, const API_Coord& endC);
    void Clear();
    bool Empty() const { return lines_.empty(); }
    std::size_t Size() const { return lines_.size(); }
    // The list, leaving this one empty.
    OwnBreakLines Take();

    // Asked in the host's order of the lines: the ends of `guid` when it is
    // the next line held (the cursor then moves on), else false and the
    // cursor stays. Rewind starts the order again.
    bool Next(const API_Guid& guid, API_Coord& begC, API_Coord& endC);
    void Rewind() { next_ = 0; }
    // The lines Next has handed out since the last Rewind: the first
    // Taken() held, in order, so a reader that met no other line may read
    // them here instead of copying their ends.
    std::size_t Taken() const { return next_; }
    // Asked often and in any order by the crossing check: a few instructions.
    Ends operator[](std::size_t k) const { return {BeginOf(k), lines_[k].endC}; }

private:
    // Most lines an import makes go on from where the line before ended (the
    // segments of a polyline, a contour): such a line keeps only its GUID and
    // its end, two thirds of the room of both ends. The others keep their
    // beginning apart, found by a bit a line and a count a 64 lines. The
    // ends come back bit for bit. A line is known by its GUID's key.
    struct Held {
        std::uint64_t key;
        API_Coord endC;
    };
    API_Coord BeginOf(std::size_t k) const
    {
        const std::uint64_t word = apart_[k >> 6];
        const unsigned bit = static_cast<unsigned>(k & 63);
        if (((word >> bit) & 1) == 0)
            return lines_[k - 1].endC;
        return begins_[before_[k >> 6] + static_cast<std::size_t>(std::popcount(word & ((std::uint64_t{1} << bit) - 1)))];
    }

    std::vector<Held, CreatingListAllocator<Held>> lines_;
    std::vector<std::uint64_t> apart_;  // bit k % 64 of word k / 64: line k starts apart
    std::vector<std::size_t> before_;   // the lines starting apart before word k / 64's
    std::vector<API_Coord> begins_;     // their beginnings, in order
    std::size_t next_ = 0;
    bool noneCross_ = false;
};

extern OwnBreakLines gOwnBreakLines;

// The elements as they were before the batch changed or edited them, by GUID.
class NotifyParents {
public:
    // The first parent stored for an element wins: it is the state before the batch.
    void Store(const API_Element& parent);
    const API_Element* Find(const API_Guid& guid) const;
    long Count() const { return static_cast<long>(byGuid_.size()); }
    void Clear() { byGuid_.clear(); }

private:
    std::unordered_map<API_Guid, API_Element, GuidHash> byGuid_;
};

class Notify;

// The handlers, in the order they run at the end of a batch.
enum NotifySlot : int {
    // band objects: the handler maps new and copy to its copy command, change
    // and edit to its edit command, delete to its delete command
    SlotRoad,
    SlotSection,  // also for the add-on's own new elements: a placed section gets its record
    SlotRailway,
    SlotDitch,
    SlotDigging,
    SlotBand19,
    SlotSideWalk,
    SlotContourLine,  // copies, and new elements the user made
    SlotBuilding,
    SlotBasin,
    SlotPaint,
    SlotWall,
    SlotObstacle,
    SlotBridge,
    SlotGradient,  // edits only
    SlotTerrain,
    SlotPoint,
    SlotConstraintEdit,   // edits, with the parents
    SlotConstraintCopy,   // copies, and new elements the user made
    SlotConstraintIntersects,  // last; it reads the project, not the group, and empties the heads
    kNotifySlotCount
};

using NotifyHandler = std::function<bool(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify)>;

extern NotifyHandler gNotifyHandlers[kNotifySlotCount];

// Services of the add-on the collector calls at the end of a batch and on a
// tool change; they live with the palettes, the layers and the alerts.
// The add-on's own services the collector calls at the end of a batch; tests
// put fakes in their place.
void NotifyHideOperators();
void NotifyShowError(int code);
void NotifyCoordReset();
struct NotifyServices {
    void (*hideOperators)() = NotifyHideOperators;  // hide the layer of the cut and fill parts
    void (*showError)(int code) = NotifyShowError;  // the command alert of a code (30, 53)
    void (*coordReset)() = NotifyCoordReset;        // reset the palette's coordinate readout
};
extern NotifyServices gNotifyServices;

class Notify {
public:
    Notify();
    ~Notify();

    void Reset();
    void TranParsStore();
    void ParentStore(const API_Elem_Head& head);
    // Whether the object tool places road cross-sections now; decided once per batch.
    bool IsSection();
    void ElemsFromHeads();
    void ObstaclesFromHeads(VF_List<API_Elem_Head>& walls);
    void ObstaclesRemove(VF_List<API_Elem_Head>& walls, const std::unordered_set<API_Guid, GuidHash>& deleted);
    void EndEvent();

    // One notification, as the host sends it.
    void Receive(const API_NotifyElementType& n);

    API_ElementDBEventID eventID;  // the last event kind; -5 after Reset
    VF_List<API_Elem_Head> heads;   // during dispatch: the heads of the group being handled
    NotifyParents parents;
    bool error;  // a handler asks for alert 30
    API_ActTranPars tranPars;
    API_EditPars editPars;

private:
    struct Arrival {
        API_ElementDBEventID event;
        bool own;       // new, and made by the add-on
        bool standIn;   // stands where the first of the batch's known heads arrived; carries none
        API_Elem_Head head;
    };
    // Whether the add-on's own new element is one the handlers are known to
    // keep and never to read: a survey point or a break line carrying the
    // record the add-on wrote on it. Such heads are counted, not held.
    static bool KnownOwn(const API_Elem_Head& head, Entities written)
    {
        return (head.typeID == API_ElemType_Hotspot && written == EntPoint) ||
               (head.typeID == API_ElemType_Line && written == EntConstraint);
    }
    bool DispatchGroup(API_ElementDBEventID event, VF_List<API_Elem_Head>& groupHeads, long known,
                       VF_List<API_Elem_Head>& walls, const std::unordered_set<API_Guid, GuidHash>& deleted);
    bool Run(NotifySlot slot, API_ElementDBEventID event);

    // Gathers the last group's heads into `heads`, emptying the batch.
    bool TakeLastGroup(const std::vector<std::uint8_t>& groupOf, std::size_t g, long count);

    std::deque<Arrival> arrivals_;
    long known_ = 0;  // the batch's own new heads counted, not held (KnownOwn)
    int sectionState_ = -1;  // -1 not asked in this batch, 0 no, 1 yes
};

extern Notify gNotify;

GSErrCode Notify_Element_Proc(const API_NotifyElementType* elemType);
GSErrCode Notify_ToolChange_Proc(const API_ToolBoxItem* newToolbox);

// Catches new elements of every type, installs the element observer and the
// tool-change handler; Initialize calls it.
bool InstallNotifyHandlers();
