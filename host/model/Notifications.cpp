#include "host/model/Notifications.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "host/gsroot/Chunked.hpp"
#include "host/gsroot/Guid.hpp"

#include "host/model/Project.hpp"
#include "host/model/Undo.hpp"

namespace HostModel::Notify {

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

// An event costs its GUID, its kind and the number of its extra block in the
// batch (0: none), 24 bytes: an import's million new elements make a million
// events.
struct Event {
    API_Guid guid = APINULLGuid;
    std::int8_t kind = APINotifyElement_None;
    bool observedAtDelete = false;
    std::uint32_t extra = 0;

    API_ElementDBEventID Kind() const { return static_cast<API_ElementDBEventID>(kind); }
    void SetKind(API_ElementDBEventID k) { kind = static_cast<std::int8_t>(k); }
};
static_assert(sizeof(Event) == 24);
static_assert(APINotifyElement_EndEvents >= -128 && APINotifyElement_Redo <= 127);

// The events of one action and their extra blocks.
struct Batch {
    GS::Chunked<Event> events;
    std::vector<EventExtra> extras;  // extra n is extras[n - 1]

    const EventExtra* Extra(const Event& e) const { return e.extra != 0 ? &extras[e.extra - 1] : nullptr; }
    const std::shared_ptr<const API_Element>& Parent(const Event& e) const
    {
        return Extra(e) ? Extra(e)->parent : kNone<API_Element>;
    }
    const std::shared_ptr<const API_Elem_Head>& LastHead(const Event& e) const
    {
        return Extra(e) ? Extra(e)->lastHead : kNone<API_Elem_Head>;
    }
    const std::shared_ptr<const API_ActTranPars>& Tran(const Event& e) const
    {
        return Extra(e) ? Extra(e)->tran : kNone<API_ActTranPars>;
    }
    API_ElemTypeID LastType(const Event& e) const { return LastHead(e) ? LastHead(e)->typeID : API_ElemTypeID{}; }
    void SetParent(Event& e, std::shared_ptr<const API_Element> p) { Edit(e).parent = std::move(p); }
    void SetLastHead(Event& e, std::shared_ptr<const API_Elem_Head> h) { Edit(e).lastHead = std::move(h); }
    void SetTran(Event& e, std::shared_ptr<const API_ActTranPars> t) { Edit(e).tran = std::move(t); }

private:
    template <class T>
    static inline const std::shared_ptr<const T> kNone{};
    // A new block for the event, a copy of its old one.
    EventExtra& Edit(Event& e)
    {
        EventExtra copy = Extra(e) ? *Extra(e) : EventExtra{};
        extras.push_back(std::move(copy));
        e.extra = static_cast<std::uint32_t>(extras.size());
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

// The delivery log: a call of a handler costs its event's kind and GUID, 17
// bytes; the handler is named once for the run of calls it gets.
struct LoggedCall {
    std::int8_t kind = 0;
    unsigned char guid[16] = {};
};
static_assert(sizeof(LoggedCall) == 17);

class DeliveryRecord {
public:
    void Add(void* proc, API_ElementDBEventID kind, const API_Guid& guid)
    {
        if (runs_.empty() || runs_.back().second != proc)
            runs_.emplace_back(calls_.size(), proc);
        LoggedCall& c = calls_.emplace_back();
        c.kind = static_cast<std::int8_t>(kind);
        std::memcpy(c.guid, &guid, sizeof c.guid);
    }
    const std::vector<Delivered>& View()
    {
        // The calls logged since the last read are added to the view.
        std::size_t run = 0;
        for (std::size_t i = view_.size(); i < calls_.size(); ++i) {
            while (run + 1 < runs_.size() && runs_[run + 1].first <= i)
                ++run;
            Delivered d;
            d.proc = runs_[run].second;
            d.kind = static_cast<API_ElementDBEventID>(calls_[i].kind);
            std::memcpy(&d.guid, calls_[i].guid, sizeof d.guid);
            view_.push_back(d);
        }
        return view_;
    }
    void Clear()
    {
        calls_.clear();
        runs_.clear();
        view_.clear();
    }

private:
    GS::Chunked<LoggedCall> calls_;
    std::vector<std::pair<std::size_t, void*>> runs_;  // the first call of each run and its handler
    std::vector<Delivered> view_;
};

struct State {
    Batch batch;
    // Where each element's event lies in the batch, for the events the batch
    // has indexed so far (built when first asked, then kept up as it grows;
    // cleared whenever events are taken away or move).
    std::unordered_map<GS::Guid, std::size_t> where;
    std::size_t indexed = 0;
    std::vector<Savepoint> savepoints;
    bool held = false;
    int inHandler = 0;
    bool toolChangeQueued = false;
    std::optional<API_ActTranPars> tran;
    std::vector<std::pair<API_ElemTypeID, APIElementEventHandlerProc*>> newCatchers;
    APIElementEventHandlerProc* observer = nullptr;
    APIToolChangeHandlerProc* toolChange = nullptr;
    std::vector<std::pair<std::int32_t, APIProjectEventHandlerProc*>> projectHandlers;
    // The event being delivered and its batch.
    const Event* current = nullptr;
    const Batch* currentBatch = nullptr;
    DeliveryRecord log;
};

State& S()
{
    static State s;
    return s;
}

// An event the batch no longer reports: an element created and deleted in it.
bool Dropped(const Event& e) { return e.Kind() == APINotifyElement_None; }

// Keeps the first state of an event that the innermost open level changes.
void Touch(std::size_t index)
{
    auto& sp = S().savepoints;
    if (!sp.empty() && index < sp.back().size)
        sp.back().originals.emplace(index, S().batch.events[index]);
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
    auto& b = s.batch.events;
    for (; s.indexed < b.size(); ++s.indexed)
        s.where.try_emplace(ToGS(b[s.indexed].guid), s.indexed);
    const auto it = s.where.find(ToGS(guid));
    if (it == s.where.end())
        return b.size();
    for (std::size_t i = it->second; i < b.size(); ++i)
        if (b[i].guid == guid && !Dropped(b[i]))
            return i;
    return b.size();
}

Event* FindEvent(const API_Guid& guid)
{
    const std::size_t i = FindIndex(guid);
    if (i == S().batch.events.size())
        return nullptr;
    Touch(i);
    return &S().batch.events[i];
}

bool Recording() { return S().inHandler == 0; }

Event NewEvent(const API_Guid& guid, API_ElementDBEventID kind)
{
    Event e;
    e.guid = guid;
    e.SetKind(kind);
    return e;
}

}  // namespace

void RecordNew(const API_Guid& guid, const API_Guid& copySource)
{
    if (!Recording())
        return;
    Batch& b = S().batch;
    Event e = NewEvent(guid, copySource == APINULLGuid ? APINotifyElement_New : APINotifyElement_Copy);
    if (const ElementRec* src = copySource == APINULLGuid ? nullptr : TheProject().Find(copySource))
        b.SetParent(e, std::make_shared<const API_Element>(ElemOf(*src)));
    b.events.push_back(e);
}

void RecordChange(const API_Guid& guid, const API_Element& before, bool edit)
{
    if (!Recording())
        return;
    Batch& b = S().batch;
    if (Event* e = FindEvent(guid)) {
        if (edit && e->Kind() == APINotifyElement_Change)
            e->SetKind(APINotifyElement_Edit);
        if (edit && S().tran)
            b.SetTran(*e, Shared(S().tran));
        return;  // new and copy stay what they are; the parent stays the first state
    }
    Event e = NewEvent(guid, edit ? APINotifyElement_Edit : APINotifyElement_Change);
    b.SetParent(e, std::make_shared<const API_Element>(before));
    if (edit)
        b.SetTran(e, Shared(S().tran));
    b.events.push_back(e);
}

void RecordDelete(const API_Guid& guid, const API_Element& before, bool observed)
{
    if (!Recording())
        return;
    Batch& b = S().batch;
    if (Event* it = FindEvent(guid)) {
        if (it->Kind() == APINotifyElement_New || it->Kind() == APINotifyElement_Copy) {
            it->SetKind(APINotifyElement_None);  // created and deleted in one batch: not reported
            return;
        }
        it->SetKind(APINotifyElement_Delete);
        b.SetLastHead(*it, std::make_shared<const API_Elem_Head>(before.header));
        it->observedAtDelete = observed;
        return;
    }
    Event e = NewEvent(guid, APINotifyElement_Delete);
    b.SetParent(e, std::make_shared<const API_Element>(before));
    b.SetLastHead(e, std::make_shared<const API_Elem_Head>(before.header));
    e.observedAtDelete = observed;
    b.events.push_back(e);
}

void RecordUndoRedo(const API_Guid& guid, API_ElementDBEventID kind)
{
    Batch& b = S().batch;
    Event e = NewEvent(guid, kind);
    if (const ElementRec* r = TheProject().Find(guid))
        b.SetLastHead(e, std::make_shared<const API_Elem_Head>(r->elem.header));
    b.events.push_back(e);
}

void SetTranParams(const API_ActTranPars& pars) { S().tran = pars; }

void RenameGuid(const API_Guid& from, const API_Guid& to)
{
    auto& b = S().batch.events;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i].guid == from) {
            Touch(i);
            b[i].guid = to;
        }
    Unindex();
}

void OpenSavepoint()
{
    State& s = S();
    s.savepoints.push_back({s.batch.events.size(), {}, s.tran});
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
        s.batch.events.truncate(sp.size);
        for (auto& [index, event] : sp.originals)
            if (index < s.batch.events.size())
                s.batch.events[index] = event;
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
bool InHandler() { return S().inHandler > 0; }
bool Pending()
{
    const auto& b = S().batch.events;
    return S().toolChangeQueued || std::any_of(b.begin(), b.end(), [](const Event& e) { return !Dropped(e); });
}
void Hold(bool on) { S().held = on; }

namespace {

// Runs the element handlers over one batch. Their changes join the user's
// step (or the last committed one) and are not reported again.
void DeliverElements(Batch batch)
{
    State& s = S();
    // Route each event to its handlers; each distinct handler gets one run,
    // the positions of its events in the batch.
    std::vector<APIElementEventHandlerProc*> procs;
    std::map<APIElementEventHandlerProc*, GS::Chunked<std::uint32_t>> routed;
    const auto& events = batch.events;
    auto route = [&](APIElementEventHandlerProc* p, std::uint32_t at) {
        if (p == nullptr)
            return;
        auto& list = routed[p];
        // An event reaches a handler once, however many of its catchers name
        // it; the event's routes are tried one after the other.
        if (!list.empty() && list.back() == at)
            return;
        if (list.empty())
            procs.push_back(p);
        list.push_back(at);
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (Dropped(e))
            continue;
        const auto at = static_cast<std::uint32_t>(i);
        const ElementRec* rec = TheProject().Find(e.guid);
        const API_ElemTypeID type = rec ? rec->elem.header.typeID : batch.LastType(e);
        switch (e.Kind()) {
        case APINotifyElement_New:
        case APINotifyElement_Copy:
            for (auto& c : s.newCatchers)
                if (c.first == API_ElemType_None || c.first == type)
                    route(c.second, at);
            break;
        case APINotifyElement_Delete:
            if (e.observedAtDelete)
                route(s.observer, at);
            break;
        default:
            if (rec != nullptr && rec->observed)
                route(s.observer, at);
            break;
        }
    }
    if (procs.empty())
        return;

    // However a handler leaves, the handler state and the continuation end.
    struct InHandlers {
        InHandlers()
        {
            Undo::BeginContinuation();
            ++S().inHandler;
        }
        ~InHandlers()
        {
            S().current = nullptr;
            S().currentBatch = nullptr;
            --S().inHandler;
            Undo::EndContinuation();
        }
    } inHandlers;
    s.currentBatch = &batch;
    for (std::size_t k = 0; k < procs.size(); ++k) {
        APIElementEventHandlerProc* const p = procs[k];
        API_NotifyElementType n{};
        n.notifID = APINotifyElement_BeginEvents;
        s.log.Add(reinterpret_cast<void*>(p), n.notifID, APINULLGuid);
        p(&n);
        for (const std::uint32_t at : routed[p]) {
            const Event* e = &events[at];
            API_NotifyElementType ev{};
            ev.notifID = e->Kind();
            const ElementRec* rec = TheProject().Find(e->guid);
            if (rec != nullptr && e->Kind() != APINotifyElement_Delete)
                ev.elemHead = rec->elem.header;
            else if (batch.LastHead(*e))
                ev.elemHead = *batch.LastHead(*e);
            ev.elemHead.guid = e->guid;
            s.current = e;
            s.log.Add(reinterpret_cast<void*>(p), e->Kind(), e->guid);
            p(&ev);
            s.current = nullptr;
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
        s.log.Add(reinterpret_cast<void*>(p), n.notifID, APINULLGuid);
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
    if (s.held || s.inHandler > 0 || !s.savepoints.empty())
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
    const Event* e = S().current;
    if (e == nullptr)
        return false;
    const auto& p = S().currentBatch->Parent(*e);
    if (!p || (e->Kind() != APINotifyElement_Change && e->Kind() != APINotifyElement_Edit &&
               e->Kind() != APINotifyElement_Copy))
        return false;
    parent = *p;
    return true;
}

bool CurrentTran(API_ActTranPars& pars)
{
    const Event* e = S().current;
    if (e == nullptr || e->Kind() != APINotifyElement_Edit || !S().currentBatch->Tran(*e))
        return false;
    pars = *S().currentBatch->Tran(*e);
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
    s.current = nullptr;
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
