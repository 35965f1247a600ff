#include "host/model/Notifications.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "host/gsroot/Chunked.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/types/CallLog.hpp"

#include "host/model/Project.hpp"
#include "host/model/Undo.hpp"

namespace HostModel::Notify {

namespace Internal {
int gInHandler = 0;
}  // namespace Internal

namespace {

// What only some events carry (the state before a change, a deleted
// element's header, a move), apart from the events. A block never changes
// once made: an event that changes gets a new one, so a copy of the event a
// save point keeps still names the block as it was.
struct EventExtra {
    std::shared_ptr<const API_Element> parent;  // before the first change; the source of a copy
    std::shared_ptr<const API_Elem_Head> lastHead;  // for deletes and undo: the header as it was
    std::shared_ptr<const API_ActTranPars> tran;
};

// An event as one value (what a save point keeps of an event it saw change).
struct Event {
    API_Guid guid = APINULLGuid;
    std::int8_t kind = APINotifyElement_None;
    bool observedAtDelete = false;
    std::uint32_t extra = 0;  // the number of its extra block in the batch (0: none)

    API_ElementDBEventID Kind() const { return static_cast<API_ElementDBEventID>(kind); }
};
static_assert(APINotifyElement_EndEvents >= -128 && APINotifyElement_Redo <= 127);

// The GUIDs of a batch's events. The GUIDs the host makes one after the
// other (an import's million new elements, each reported as it is made) are
// kept as runs: the stream's state before the run and the run's length, the
// GUIDs made again when read. Any other GUID is kept as it is, in a run of
// its own kind; a GUID that is the stream's but starts no longer run is kept
// so too.
class Guids {
public:
    std::size_t size() const { return size_; }
    API_Guid operator[](std::size_t i) const
    {
        const Run& r = RunAt(i);
        return r.literal == kMade ? MadeAt(r.state + (i - r.start) * HostCalls::GuidStream::kStep)
                                  : literals_[r.literal + (i - r.start)];
    }
    void push_back(const API_Guid& guid)
    {
        static_assert(sizeof guid == 16);
        // The next GUID of the made run at the end: an import's every new element.
        if (madeTail_ && std::memcmp(&guid, next_, 16) == 0) {
            ++size_;
            Follow();
            return;
        }
        PushOther(guid);
    }
    [[gnu::noinline]] void PushOther(const API_Guid& guid)
    {
        // A made run of one becomes a literal: runs are for long sequences.
        if (!runs_.empty() && runs_.back().literal == kMade && size_ - runs_.back().start == 1) {
            const API_Guid single = MadeAt(runs_.back().state);
            runs_.pop_back();
            --size_;
            PushLiteral(single);
        }
        std::uint64_t after = 0;
        if (HostCalls::GuidStream::StateAfter(reinterpret_cast<const unsigned char*>(&guid), after)) {
            nextState_ = after;
            runs_.push_back({size_, after - HostCalls::GuidStream::kStep, kMade});
            ++size_;
            Follow(false);
            madeTail_ = true;
            return;
        }
        PushLiteral(guid);
        madeTail_ = false;
    }
    // visit(i, guid) for every event in order, each made GUID made from the
    // one before it: no run looked up for each.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const Run& run = runs_[r];
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : size_;
            if (run.literal != kMade) {
                for (std::size_t i = run.start; i < end; ++i)
                    visit(i, literals_[run.literal + (i - run.start)]);
                continue;
            }
            std::uint64_t state = run.state;
            for (std::size_t i = run.start; i < end; ++i, state += HostCalls::GuidStream::kStep)
                visit(i, MadeAt(state));
        }
    }
    // Sets the GUID of event i: a run it breaks is split around it.
    void set(std::size_t i, const API_Guid& guid)
    {
        if ((*this)[i] == guid)
            return;
        const std::size_t r = RunIndex(i);
        if (runs_[r].literal != kMade) {
            literals_[runs_[r].literal + (i - runs_[r].start)] = guid;
            return;
        }
        const Run whole = runs_[r];
        const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : size_;
        std::vector<Run> parts;
        if (i > whole.start)
            parts.push_back(whole);
        parts.push_back({i, 0, literals_.size()});
        literals_.push_back(guid);
        if (i + 1 < end)
            parts.push_back({i + 1, whole.state + (i + 1 - whole.start) * HostCalls::GuidStream::kStep, kMade});
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r), parts.begin(), parts.end());
        // The last run may now be a literal: the next made GUID starts anew.
        TailChanged();
    }
    // Keeps the first n.
    void truncate(std::size_t n)
    {
        if (n >= size_)
            return;
        while (!runs_.empty() && runs_.back().start >= n)
            runs_.pop_back();
        size_ = n;
        std::size_t used = 0;
        for (std::size_t r = 0; r < runs_.size(); ++r)
            if (runs_[r].literal != kMade)
                used = std::max(used, runs_[r].literal + ((r + 1 < runs_.size() ? runs_[r + 1].start : size_) - runs_[r].start));
        literals_.truncate(used);
        TailChanged();
    }

private:
    static constexpr std::size_t kMade = ~std::size_t{0};
    // Events start.. up to the next run's start: made from `state` on, or
    // the literals from `literal` on.
    struct Run {
        std::size_t start = 0;
        std::uint64_t state = 0;
        std::size_t literal = kMade;
    };
    static API_Guid MadeAt(std::uint64_t state)
    {
        API_Guid g;
        HostCalls::GuidStream::Made(state, reinterpret_cast<unsigned char*>(&g));
        return g;
    }
    std::size_t RunIndex(std::size_t i) const
    {
        if (runs_.size() == 1 || i >= runs_.back().start)
            return runs_.size() - 1;
        const auto it = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t at, const Run& r) { return at < r.start; });
        return static_cast<std::size_t>(it - runs_.begin()) - 1;
    }
    const Run& RunAt(std::size_t i) const { return runs_[RunIndex(i)]; }
    void PushLiteral(const API_Guid& guid)
    {
        const bool extends = !runs_.empty() && runs_.back().literal != kMade &&
                             runs_.back().literal + (size_ - runs_.back().start) == literals_.size();
        if (!extends)
            runs_.push_back({size_, 0, literals_.size()});
        literals_.push_back(guid);
        ++size_;
    }
    // The GUID the last made run would take next; with `advance`, the one
    // after it (it was just taken).
    void Follow(bool advance = true)
    {
        if (advance)
            nextState_ += HostCalls::GuidStream::kStep;
        HostCalls::GuidStream::Made(nextState_, next_);
    }

    // After the runs changed at their end: whether the last one is made, and
    // the GUID that would extend it.
    void TailChanged()
    {
        madeTail_ = !runs_.empty() && runs_.back().literal == kMade;
        if (madeTail_) {
            nextState_ = runs_.back().state + (size_ - runs_.back().start) * HostCalls::GuidStream::kStep;
            Follow(false);
        }
    }

    std::vector<Run> runs_;
    bool madeTail_ = false;  // the last run is made: the next GUID may extend it
    GS::Chunked<API_Guid> literals_;
    std::size_t size_ = 0;
    std::uint64_t nextState_ = 0;  // before the GUID that would extend the last made run
    unsigned char next_[16] = {};  // that GUID
};

// The events of one action and their extra blocks. An event costs its GUID
// and a byte of kind: an import's million new elements make a million events
// and none of them has an extra block, so the blocks' numbers are kept aside
// for the events that have one. The GUIDs are a list of their own, which the
// delivery log takes over once the batch is delivered.
struct Batch {
    Batch() = default;
    Batch(Batch&&) = default;
    Batch& operator=(Batch&&) = default;
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    std::shared_ptr<Guids> guids = std::make_shared<Guids>();
    GS::Chunked<std::uint8_t> kinds;  // the kind, and kObserved when the element was observed at its delete
    std::unordered_map<std::uint32_t, std::uint32_t> extraOf;  // event -> its extra number
    std::vector<EventExtra> extras;  // extra n is extras[n - 1]

    static constexpr std::uint8_t kObserved = 0x80;

    std::size_t size() const { return kinds.size(); }
    // Whether every event is a new element's, none dropped: an import's
    // batch, which every catcher of new elements of any type gets whole.
    bool AllNew() const { return others_ == 0; }
    API_Guid Guid(std::size_t i) const { return (*guids)[i]; }
    API_ElementDBEventID Kind(std::size_t i) const
    {
        return static_cast<API_ElementDBEventID>(static_cast<std::int8_t>(kinds[i] & ~kObserved));
    }
    bool ObservedAtDelete(std::size_t i) const { return (kinds[i] & kObserved) != 0; }
    void SetKind(std::size_t i, API_ElementDBEventID k)
    {
        Recount(kinds[i], Code(k));
        kinds[i] = static_cast<std::uint8_t>((kinds[i] & kObserved) | Code(k));
    }
    void SetObserved(std::size_t i, bool on)
    {
        kinds[i] = static_cast<std::uint8_t>(on ? (kinds[i] | kObserved) : (kinds[i] & ~kObserved));
    }
    std::uint32_t ExtraNumber(std::size_t i) const
    {
        if (extraOf.empty())
            return 0;
        const auto it = extraOf.find(static_cast<std::uint32_t>(i));
        return it == extraOf.end() ? 0 : it->second;
    }

    void Push(const Event& e)
    {
        guids->push_back(e.guid);
        kinds.push_back(static_cast<std::uint8_t>(Code(e.Kind()) | (e.observedAtDelete ? kObserved : 0)));
        others_ += Code(e.Kind()) != kNew;
        if (e.extra != 0)
            SetExtraNumber(size() - 1, e.extra);
    }
    // An event of a new element: a GUID and a byte, nothing else to decide.
    void PushNew(const API_Guid& guid)
    {
        guids->push_back(guid);
        kinds.push_back(Code(APINotifyElement_New));
    }
    Event Get(std::size_t i) const
    {
        Event e;
        e.guid = Guid(i);
        e.kind = static_cast<std::int8_t>(Kind(i));
        e.observedAtDelete = ObservedAtDelete(i);
        e.extra = ExtraNumber(i);
        return e;
    }
    void Set(std::size_t i, const Event& e)
    {
        guids->set(i, e.guid);
        Recount(kinds[i], Code(e.Kind()));
        kinds[i] = static_cast<std::uint8_t>(Code(e.Kind()) | (e.observedAtDelete ? kObserved : 0));
        SetExtraNumber(i, e.extra);
    }
    void SetGuid(std::size_t i, const API_Guid& g) { guids->set(i, g); }
    // Keeps the first n events.
    void Truncate(std::size_t n)
    {
        for (std::size_t i = n; i < size(); ++i)
            Recount(kinds[i], kNew);
        guids->truncate(n);
        kinds.truncate(n);
        for (auto it = extraOf.begin(); it != extraOf.end();)
            it = it->first >= n ? extraOf.erase(it) : std::next(it);
    }

    const EventExtra* Extra(std::size_t i) const
    {
        const std::uint32_t n = ExtraNumber(i);
        return n != 0 ? &extras[n - 1] : nullptr;
    }
    const std::shared_ptr<const API_Element>& Parent(std::size_t i) const
    {
        return Extra(i) ? Extra(i)->parent : kNone<API_Element>;
    }
    const std::shared_ptr<const API_Elem_Head>& LastHead(std::size_t i) const
    {
        return Extra(i) ? Extra(i)->lastHead : kNone<API_Elem_Head>;
    }
    const std::shared_ptr<const API_ActTranPars>& Tran(std::size_t i) const
    {
        return Extra(i) ? Extra(i)->tran : kNone<API_ActTranPars>;
    }
    API_ElemTypeID LastType(std::size_t i) const { return LastHead(i) ? LastHead(i)->typeID : API_ElemTypeID{}; }
    void SetParent(std::size_t i, std::shared_ptr<const API_Element> p) { Edit(i).parent = std::move(p); }
    void SetLastHead(std::size_t i, std::shared_ptr<const API_Elem_Head> h) { Edit(i).lastHead = std::move(h); }
    void SetTran(std::size_t i, std::shared_ptr<const API_ActTranPars> t) { Edit(i).tran = std::move(t); }

private:
    template <class T>
    static inline const std::shared_ptr<const T> kNone{};
    static std::uint8_t Code(API_ElementDBEventID k) { return static_cast<std::uint8_t>(k) & ~kObserved; }
    static constexpr std::uint8_t kNew = APINotifyElement_New;
    // An event's kind goes from `was` (its byte) to `code`.
    void Recount(std::uint8_t was, std::uint8_t code)
    {
        others_ -= (was & ~kObserved) != kNew;
        others_ += code != kNew;
    }
    std::size_t others_ = 0;  // events whose kind is not New (dropped ones included)
    void SetExtraNumber(std::size_t i, std::uint32_t n)
    {
        if (n != 0)
            extraOf[static_cast<std::uint32_t>(i)] = n;
        else if (!extraOf.empty())
            extraOf.erase(static_cast<std::uint32_t>(i));
    }
    // A new block for the event, a copy of its old one.
    EventExtra& Edit(std::size_t i)
    {
        EventExtra copy = Extra(i) ? *Extra(i) : EventExtra{};
        extras.push_back(std::move(copy));
        SetExtraNumber(i, static_cast<std::uint32_t>(extras.size()));
        return extras.back();
    }
};

std::shared_ptr<const API_ActTranPars> Shared(const std::optional<API_ActTranPars>& tran)
{
    return tran ? std::make_shared<const API_ActTranPars>(*tran) : nullptr;
}

// The batch as it was when an undo level opened: its length, the events that
// level changed in place (first copy only), and the transformation. Rolling
// the level back restores exactly that, so a step that is undone leaves no
// event of its own; events never leave the batch while a level is open, they
// are only marked dropped, so that positions stay valid.
struct Savepoint {
    std::size_t size = 0;
    std::map<std::size_t, Event> originals;
    std::optional<API_ActTranPars> tran;
};

// The delivery log. A call of a handler costs a byte of kind and the event's
// place in its batch (a byte or two): the GUIDs are the delivered batches'
// own lists, which the log keeps. The handler is named once for the run of
// calls it gets, the batch once for the calls it makes. A run of events of
// one kind at places one after the other (an import's million new
// elements) is one record: a repeat byte and the run's length.
class DeliveryRecord {
public:
    // The GUIDs of the batch now being delivered; the events' calls name their
    // places in it.
    void Adopt(std::shared_ptr<const Guids> guids)
    {
        Flush();
        sets_.emplace_back(calls_, std::move(guids));
        last_ = 0;
        repeatKind_ = kNoRepeat;
    }
    void Add(void* proc, API_ElementDBEventID kind)
    {
        Put(proc, kind);
        repeatKind_ = kNoRepeat;
    }
    void Add(void* proc, API_ElementDBEventID kind, std::size_t event)
    {
        // The next event of the run the last call began or went on with.
        if (repeatKind_ == kind && event == last_ + 1 && runs_.back().second == proc) {
            ++repeat_;
            ++calls_;
            last_ = event;
            return;
        }
        Put(proc, kind);
        // Each handler gets its events in the batch's order: the step is
        // nearly always small and forward.
        const auto delta = static_cast<std::int64_t>(event) - static_cast<std::int64_t>(last_);
        PutNumber((static_cast<std::uint64_t>(delta) << 1) ^ static_cast<std::uint64_t>(delta >> 63));
        last_ = event;
        repeatKind_ = kind;
    }
    const std::vector<Delivered>& View()
    {
        Flush();
        // The calls logged since the last read are added to the view.
        for (; view_.size() < calls_; ++at_.call) {
            while (at_.run + 1 < runs_.size() && runs_[at_.run + 1].first <= at_.call)
                ++at_.run;
            while (at_.set < sets_.size() && sets_[at_.set].first <= at_.call) {
                ++at_.set;
                at_.last = 0;
            }
            Delivered d;
            d.proc = runs_[at_.run].second;
            if (at_.repeat == 0) {
                std::uint8_t code = bytes_[at_.byte++];
                if (code == kRepeat) {
                    at_.repeat = GetNumber();
                    code = at_.kind;
                } else {
                    at_.kind = code;
                }
                d.kind = static_cast<API_ElementDBEventID>(static_cast<std::int8_t>(code));
                if (d.kind != APINotifyElement_BeginEvents && d.kind != APINotifyElement_EndEvents) {
                    std::int64_t delta = 1;
                    if (at_.repeat == 0) {
                        const std::uint64_t v = GetNumber();
                        delta = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
                    } else {
                        --at_.repeat;
                    }
                    at_.last = static_cast<std::size_t>(static_cast<std::int64_t>(at_.last) + delta);
                    d.guid = (*sets_[at_.set - 1].second)[at_.last];
                }
            } else {
                --at_.repeat;
                d.kind = static_cast<API_ElementDBEventID>(static_cast<std::int8_t>(at_.kind));
                d.guid = (*sets_[at_.set - 1].second)[++at_.last];
            }
            view_.push_back(d);
        }
        return view_;
    }
    void Clear()
    {
        calls_ = 0;
        bytes_.clear();
        runs_.clear();
        sets_.clear();
        last_ = 0;
        repeat_ = 0;
        repeatKind_ = kNoRepeat;
        view_.clear();
        at_ = {};
    }

private:
    // Not a kind: the calls that follow as the last event call did.
    static constexpr std::uint8_t kRepeat = 0x40;
    static constexpr int kNoRepeat = 0x100;  // no kind: the last call was no event's
    void Put(void* proc, API_ElementDBEventID kind)
    {
        Flush();
        if (runs_.empty() || runs_.back().second != proc)
            runs_.emplace_back(calls_, proc);
        bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(kind)));
        ++calls_;
    }
    void PutNumber(std::uint64_t v)
    {
        while (v >= 0x80) {
            bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    std::uint64_t GetNumber()
    {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = bytes_[at_.byte++];
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return v;
        }
    }
    // Writes the repeat under way.
    void Flush()
    {
        if (repeat_ == 0)
            return;
        bytes_.push_back(kRepeat);
        PutNumber(repeat_);
        repeat_ = 0;
    }

    std::size_t calls_ = 0;
    GS::Chunked<std::uint8_t, 16> bytes_;  // per call: its kind, then for an event its place less the last one's (zigzag)
    std::vector<std::pair<std::size_t, void*>> runs_;  // the first call of each run and its handler
    std::vector<std::pair<std::size_t, std::shared_ptr<const Guids>>> sets_;  // the first call of each batch and its GUIDs
    std::size_t last_ = 0;  // the place of the last event logged
    std::uint64_t repeat_ = 0;  // calls that repeat the last event call, not yet written
    int repeatKind_ = kNoRepeat;  // the kind of the last call, when it was an event's
    std::vector<Delivered> view_;
    struct {
        std::size_t call = 0, byte = 0, run = 0, set = 0, last = 0;
        std::uint64_t repeat = 0;  // calls of the repeat being read still to come
        std::uint8_t kind = 0;     // of the last event call read
    } at_;  // where the view stopped reading
};

constexpr std::size_t kNoEvent = ~std::size_t{0};

struct State {
    Batch batch;
    // Where each element's event lies in the batch, for the events the batch
    // has indexed so far (built when first asked, then kept up as it grows;
    // cleared whenever events are taken away or move).
    std::unordered_map<GS::Guid, std::size_t> where;
    std::size_t indexed = 0;
    std::vector<Savepoint> savepoints;
    bool held = false;
    bool toolChangeQueued = false;
    std::optional<API_ActTranPars> tran;
    std::vector<std::pair<API_ElemTypeID, APIElementEventHandlerProc*>> newCatchers;
    APIElementEventHandlerProc* observer = nullptr;
    APIToolChangeHandlerProc* toolChange = nullptr;
    std::vector<std::pair<std::int32_t, APIProjectEventHandlerProc*>> projectHandlers;
    // The event being delivered and its batch.
    std::size_t current = kNoEvent;
    const Batch* currentBatch = nullptr;
    DeliveryRecord log;
};

// Every element the host makes is recorded here: after the first, finding
// the state is one load.
State* gState = nullptr;

[[gnu::noinline]] State& MakeState()
{
    static State s;
    gState = &s;
    return s;
}

inline State& S() { return gState != nullptr ? *gState : MakeState(); }

// An event the batch no longer reports: an element created and deleted in it.
bool Dropped(const Batch& b, std::size_t i) { return b.Kind(i) == APINotifyElement_None; }

// Keeps the first state of an event that the innermost open level changes.
void Touch(std::size_t index)
{
    auto& sp = S().savepoints;
    if (!sp.empty() && index < sp.back().size && sp.back().originals.count(index) == 0)
        sp.back().originals.emplace(index, S().batch.Get(index));
}

void Unindex()
{
    S().where.clear();
    S().indexed = 0;
}

// The position of the element's first live event, or the batch's size. The
// index keeps each GUID's first position; when the event there was dropped,
// the positions after it are searched (an element created and deleted, then
// brought back, in one batch).
std::size_t FindIndex(const API_Guid& guid)
{
    State& s = S();
    const Batch& b = s.batch;
    for (; s.indexed < b.size(); ++s.indexed)
        s.where.try_emplace(ToGS(b.Guid(s.indexed)), s.indexed);
    const auto it = s.where.find(ToGS(guid));
    if (it == s.where.end())
        return b.size();
    for (std::size_t i = it->second; i < b.size(); ++i)
        if (b.Guid(i) == guid && !Dropped(b, i))
            return i;
    return b.size();
}

// The element's live event, about to change (its first state kept for the
// open level), or kNoEvent.
std::size_t FindEvent(const API_Guid& guid)
{
    const std::size_t i = FindIndex(guid);
    if (i == S().batch.size())
        return kNoEvent;
    Touch(i);
    return i;
}

bool Recording() { return Internal::gInHandler == 0; }

// Adds an event to the batch; answers its place.
std::size_t AddEvent(const API_Guid& guid, API_ElementDBEventID kind, bool observedAtDelete = false)
{
    Event e;
    e.guid = guid;
    e.kind = static_cast<std::int8_t>(kind);
    e.observedAtDelete = observedAtDelete;
    S().batch.Push(e);
    return S().batch.size() - 1;
}

}  // namespace

namespace {

// A copy's event keeps the source as it is now: apart from the short path
// of a new element.
[[gnu::noinline]] void RecordCopy(const API_Guid& guid, const API_Guid& copySource)
{
    const std::size_t i = AddEvent(guid, APINotifyElement_Copy);
    if (const ElementRec* src = TheProject().Find(copySource))
        S().batch.SetParent(i, std::make_shared<const API_Element>(ElemOf(*src)));
}

}  // namespace

void RecordNew(const API_Guid& guid, const API_Guid& copySource)
{
    if (!Recording())
        return;
    if (copySource == APINULLGuid) {
        S().batch.PushNew(guid);
        return;
    }
    RecordCopy(guid, copySource);
}

void RecordChange(const API_Guid& guid, const API_Element& before, bool edit)
{
    if (!Recording())
        return;
    Batch& b = S().batch;
    if (const std::size_t i = FindEvent(guid); i != kNoEvent) {
        if (edit && b.Kind(i) == APINotifyElement_Change)
            b.SetKind(i, APINotifyElement_Edit);
        if (edit && S().tran)
            b.SetTran(i, Shared(S().tran));
        return;  // new and copy stay what they are; the parent stays the first state
    }
    const std::size_t i = AddEvent(guid, edit ? APINotifyElement_Edit : APINotifyElement_Change);
    b.SetParent(i, std::make_shared<const API_Element>(before));
    if (edit)
        b.SetTran(i, Shared(S().tran));
}

void RecordDelete(const API_Guid& guid, const API_Element& before, bool observed)
{
    if (!Recording())
        return;
    Batch& b = S().batch;
    if (const std::size_t i = FindEvent(guid); i != kNoEvent) {
        if (b.Kind(i) == APINotifyElement_New || b.Kind(i) == APINotifyElement_Copy) {
            b.SetKind(i, APINotifyElement_None);  // created and deleted in one batch: not reported
            return;
        }
        b.SetKind(i, APINotifyElement_Delete);
        b.SetLastHead(i, std::make_shared<const API_Elem_Head>(before.header));
        b.SetObserved(i, observed);
        return;
    }
    const std::size_t i = AddEvent(guid, APINotifyElement_Delete, observed);
    b.SetParent(i, std::make_shared<const API_Element>(before));
    b.SetLastHead(i, std::make_shared<const API_Elem_Head>(before.header));
}

void RecordUndoRedo(const API_Guid& guid, API_ElementDBEventID kind)
{
    const std::size_t i = AddEvent(guid, kind);
    if (const ElementRec* r = TheProject().Find(guid))
        S().batch.SetLastHead(i, std::make_shared<const API_Elem_Head>(r->elem.header));
}

void SetTranParams(const API_ActTranPars& pars) { S().tran = pars; }

void RenameGuid(const API_Guid& from, const API_Guid& to)
{
    Batch& b = S().batch;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b.Guid(i) == from) {
            Touch(i);
            b.SetGuid(i, to);
        }
    Unindex();
}

void OpenSavepoint()
{
    State& s = S();
    s.savepoints.push_back({s.batch.size(), {}, s.tran});
}

void CloseSavepoint(bool keep)
{
    State& s = S();
    if (s.savepoints.empty())
        return;
    Savepoint sp = std::move(s.savepoints.back());
    s.savepoints.pop_back();
    if (!keep) {
        Unindex();
        s.batch.Truncate(sp.size);
        for (auto& [index, event] : sp.originals)
            if (index < s.batch.size())
                s.batch.Set(index, event);
        s.tran = sp.tran;
        return;
    }
    if (s.savepoints.empty())
        return;
    // Kept: the outer level inherits the first states it has not saved itself.
    Savepoint& outer = s.savepoints.back();
    for (auto& [index, event] : sp.originals)
        if (index < outer.size)
            outer.originals.emplace(index, event);
}
void QueueToolChange() { S().toolChangeQueued = true; }
bool Pending()
{
    const auto& k = S().batch.kinds;
    return S().toolChangeQueued || std::any_of(k.begin(), k.end(), [](std::uint8_t kind) {
        return (kind & ~Batch::kObserved) != APINotifyElement_None;
    });
}
void Hold(bool on) { S().held = on; }

namespace {

// The positions in a batch of the events one handler gets, in order. A
// handler that gets every event the batch reports (an import's catcher of
// new elements, a million of them) keeps no list: its events are the
// batch's live ones.
class Route {
public:
    // Adds the event at `at`, the `live`-th live event of the batch.
    void Add(const Batch& b, std::uint32_t at, std::size_t live)
    {
        if (count_ != 0 && last_ == at)
            return;  // an event reaches a handler once, however many of its catchers name it
        if (!(all_ && count_ + 1 == live)) {
            Spell(b);
            list_.push_back(at);
        }
        last_ = at;
        ++count_;
    }
    // Every one of the batch's `live` events.
    void All(std::size_t live)
    {
        count_ = live;
        last_ = live == 0 ? 0 : static_cast<std::uint32_t>(live - 1);
    }
    // After the last event: a handler that missed the last live ones gets a list.
    void Close(const Batch& b, std::size_t live)
    {
        if (count_ != live)
            Spell(b);
    }
    std::size_t size() const { return count_; }
    // Whether, once closed, the handler gets every live event of the batch.
    bool All() const { return all_; }
    template <class Visit>
    void ForEach(const Batch& b, Visit&& visit) const
    {
        if (!all_) {
            for (const std::uint32_t at : list_)
                visit(at);
            return;
        }
        if (b.AllNew()) {
            for (std::size_t i = 0; i < b.size(); ++i)
                visit(static_cast<std::uint32_t>(i));
            return;
        }
        for (std::size_t i = 0; i < b.size(); ++i)
            if (!Dropped(b, i))
                visit(static_cast<std::uint32_t>(i));
    }

private:
    // The events so far as a list: the first count_ live ones while all_ holds.
    void Spell(const Batch& b)
    {
        if (!all_)
            return;
        all_ = false;
        for (std::size_t i = 0; list_.size() < count_; ++i)
            if (!Dropped(b, i))
                list_.push_back(static_cast<std::uint32_t>(i));
    }

    bool all_ = true;  // the events are the batch's first count_ live ones
    std::size_t count_ = 0;
    std::uint32_t last_ = 0;
    GS::Chunked<std::uint32_t> list_;
};

// Runs the element handlers over one batch. Their changes join the user's
// step (or the last committed one) and are not reported again.
void DeliverElements(Batch batch)
{
    State& s = S();
    Project& project = TheProject();  // the one project, whatever a handler does to it
    // Route each event to its handlers; each distinct handler gets one run,
    // the positions of its events in the batch.
    std::vector<APIElementEventHandlerProc*> procs;
    std::map<APIElementEventHandlerProc*, Route> routed;
    APIElementEventHandlerProc* lastProc = nullptr;  // nearly every event goes where the one before went
    Route* lastRoute = nullptr;
    std::size_t live = 0;  // live events so far, the one being routed included
    auto route = [&](APIElementEventHandlerProc* p, std::uint32_t at) {
        if (p == nullptr)
            return;
        if (p != lastProc) {
            lastProc = p;
            lastRoute = &routed[p];
        }
        if (lastRoute->size() == 0)
            procs.push_back(p);
        lastRoute->Add(batch, at, live);
    };
    // A new element's type matters only to a catcher of one type.
    const bool typedCatchers = std::any_of(s.newCatchers.begin(), s.newCatchers.end(),
                                           [](const auto& c) { return c.first != API_ElemType_None; });
    // A batch of new elements alone goes whole to the one catcher of every
    // type, when there is no other: nothing to decide per event.
    const bool whole = batch.AllNew() && !typedCatchers && s.newCatchers.size() == 1 && s.newCatchers.front().second != nullptr;
    if (whole && batch.size() != 0) {
        live = batch.size();
        APIElementEventHandlerProc* const p = s.newCatchers.front().second;
        procs.push_back(p);
        routed[p].All(live);
    }
    for (std::size_t i = 0; i < batch.size() && !whole; ++i) {
        if (Dropped(batch, i))
            continue;
        ++live;
        const auto at = static_cast<std::uint32_t>(i);
        switch (batch.Kind(i)) {
        case APINotifyElement_New:
        case APINotifyElement_Copy: {
            API_ElemTypeID type = API_ElemType_None;
            if (typedCatchers) {
                const ElementRec* rec = project.Find(batch.Guid(i));
                type = rec ? rec->elem.header.typeID : batch.LastType(i);
            }
            for (auto& c : s.newCatchers)
                if (c.first == API_ElemType_None || c.first == type)
                    route(c.second, at);
            break;
        }
        case APINotifyElement_Delete:
            if (batch.ObservedAtDelete(i))
                route(s.observer, at);
            break;
        default:
            if (s.observer != nullptr) {
                const ElementRec* rec = project.Find(batch.Guid(i));
                if (rec != nullptr && rec->observed)
                    route(s.observer, at);
            }
            break;
        }
    }
    if (procs.empty())
        return;
    for (auto& [p, r] : routed)
        r.Close(batch, live);

    // However a handler leaves, the handler state and the continuation end.
    struct InHandlers {
        InHandlers()
        {
            Undo::BeginContinuation();
            ++Internal::gInHandler;
        }
        ~InHandlers()
        {
            S().current = kNoEvent;
            S().currentBatch = nullptr;
            --Internal::gInHandler;
            Undo::EndContinuation();
        }
    } inHandlers;
    s.currentBatch = &batch;
    // The log keeps the batch's GUIDs and its calls name the events' places
    // in them; when few of the events reach a handler (an observer among a
    // million new elements), it keeps those events' GUIDs alone.
    std::vector<std::uint32_t> kept;  // the events delivered, in order (empty: all of the batch)
    std::size_t delivered = 0;
    for (auto* p : procs)
        delivered += routed[p].size();
    if (delivered * 2 < batch.size()) {
        for (auto* p : procs)
            routed[p].ForEach(batch, [&](std::uint32_t at) { kept.push_back(at); });
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        auto few = std::make_shared<Guids>();
        for (const std::uint32_t at : kept)
            few->push_back(batch.Guid(at));
        s.log.Adopt(std::move(few));
    } else {
        s.log.Adopt(batch.guids);
    }
    auto placeInLog = [&](std::uint32_t at) -> std::size_t {
        return kept.empty() ? at : static_cast<std::size_t>(std::lower_bound(kept.begin(), kept.end(), at) - kept.begin());
    };
    for (std::size_t k = 0; k < procs.size(); ++k) {
        APIElementEventHandlerProc* const p = procs[k];
        API_NotifyElementType n{};
        n.notifID = APINotifyElement_BeginEvents;
        s.log.Add(reinterpret_cast<void*>(p), n.notifID);
        p(&n);
        // One event made up for each call: the handler gets it to read only,
        // and each call sets the kind and the whole header.
        API_NotifyElementType ev{};
        auto deliver = [&](std::uint32_t at, const API_Guid& guid, API_ElementDBEventID kind) {
            ev.notifID = kind;
            const ElementRec* rec = project.Find(guid);
            if (rec != nullptr && kind != APINotifyElement_Delete)
                ev.elemHead = rec->elem.header;
            else if (const auto& last = batch.LastHead(at))
                ev.elemHead = *last;
            else
                ev.elemHead = API_Elem_Head{};
            ev.elemHead.guid = guid;
            s.current = at;
            s.log.Add(reinterpret_cast<void*>(p), kind, placeInLog(at));
            p(&ev);
            s.current = kNoEvent;
        };
        if (routed[p].All() && batch.AllNew()) {
            // Every event of the batch, each a new element's, in order.
            batch.guids->ForEach([&](std::size_t at, const API_Guid& guid) {
                deliver(static_cast<std::uint32_t>(at), guid, APINotifyElement_New);
            });
        } else {
            routed[p].ForEach(batch, [&](std::uint32_t at) { deliver(at, batch.Guid(at), batch.Kind(at)); });
        }
        if (k + 1 == procs.size()) {
            // Every event has been handed out: the batch and its routes go
            // back before the last handler hears that the batch ended, which
            // is when an add-on works through the events it gathered (an
            // import's million of them).
            s.currentBatch = nullptr;
            routed.clear();
            batch = Batch{};
        }
        n.notifID = APINotifyElement_EndEvents;
        s.log.Add(reinterpret_cast<void*>(p), n.notifID);
        p(&n);
    }
}

Batch TakeBatch()
{
    State& s = S();
    Batch batch = std::move(s.batch);
    s.batch = Batch{};
    Unindex();
    s.tran.reset();
    return batch;
}

}  // namespace

void Deliver()
{
    State& s = S();
    // Nothing is delivered while a handler runs or a step is still open: the
    // batch goes out once the action is back in the host's event loop.
    if (s.held || Internal::gInHandler > 0 || !s.savepoints.empty())
        return;
    const bool toolChange = s.toolChangeQueued;
    s.toolChangeQueued = false;
    DeliverElements(TakeBatch());
    if (!toolChange || s.toolChange == nullptr)
        return;
    // A tool-change handler is no element handler: it works outside the
    // user's step, and what it changes in a step of its own is an action of
    // its own, reported when the handler returns. A tool change it makes
    // itself waits for the next action.
    const API_ToolBoxItem item = TheProject().toolbox;
    s.toolChange(&item);
    if (s.savepoints.empty())
        DeliverElements(TakeBatch());
}

void CatchNewElement(API_ElemTypeID type, APIElementEventHandlerProc* proc)
{
    auto& c = S().newCatchers;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& x) { return x.first == type; }), c.end());
    if (proc != nullptr)
        c.push_back({type, proc});
}

void InstallObserver(APIElementEventHandlerProc* proc) { S().observer = proc; }
void CatchToolChange(APIToolChangeHandlerProc* proc) { S().toolChange = proc; }

void CatchProjectEvent(std::int32_t mask, APIProjectEventHandlerProc* proc)
{
    auto& h = S().projectHandlers;
    h.erase(std::remove_if(h.begin(), h.end(), [&](const auto& x) { return x.second == proc; }), h.end());
    if (proc != nullptr && mask != 0)
        h.push_back({mask, proc});
}

void SendProjectEvent(API_NotifyEventID event, std::int32_t param)
{
    const auto handlers = S().projectHandlers;
    for (const auto& h : handlers)
        if ((h.first & event) != 0)
            h.second(event, param);
}

bool CurrentParent(API_Element& parent)
{
    const std::size_t e = S().current;
    if (e == kNoEvent || S().currentBatch == nullptr)
        return false;
    const Batch& b = *S().currentBatch;
    const auto& p = b.Parent(e);
    if (!p || (b.Kind(e) != APINotifyElement_Change && b.Kind(e) != APINotifyElement_Edit &&
               b.Kind(e) != APINotifyElement_Copy))
        return false;
    parent = *p;
    return true;
}

bool CurrentTran(API_ActTranPars& pars)
{
    const std::size_t e = S().current;
    if (e == kNoEvent || S().currentBatch == nullptr)
        return false;
    const Batch& b = *S().currentBatch;
    if (b.Kind(e) != APINotifyElement_Edit || !b.Tran(e))
        return false;
    pars = *b.Tran(e);
    return true;
}

const std::vector<Delivered>& DeliveryLog() { return S().log.View(); }
void ClearDeliveryLog() { S().log.Clear(); }

void Reset(bool handlers)
{
    State& s = S();
    s.batch = Batch{};
    Unindex();
    s.savepoints.clear();
    s.toolChangeQueued = false;
    s.tran.reset();
    s.held = false;
    s.current = kNoEvent;
    s.currentBatch = nullptr;
    s.log.Clear();
    if (handlers) {
        s.newCatchers.clear();
        s.observer = nullptr;
        s.toolChange = nullptr;
        s.projectHandlers.clear();
    }
}

}  // namespace HostModel::Notify
