#include "host/model/Notifications.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "host/gsroot/Guid.hpp"

#include "host/model/Project.hpp"
#include "host/model/Undo.hpp"

namespace HostModel::Notify {

namespace {

// An event costs its GUID and kind: what only some events carry (the state
// before a change, a deleted element's header, a move) lives apart in one
// block, shared with the copies a save point keeps and copied before it
// changes. An import's million new elements make a million events of a few
// dozen bytes.
struct EventExtra {
    std::shared_ptr<const API_Element> parent;  // before the first change; the source of a copy
    std::shared_ptr<const API_Elem_Head> lastHead;  // for deletes and undo: the header as it was
    std::shared_ptr<const API_ActTranPars> tran;
};

struct Event {
    API_Guid guid = APINULLGuid;
    API_ElementDBEventID kind = APINotifyElement_None;
    bool observedAtDelete = false;

    const std::shared_ptr<const API_Element>& Parent() const { return extra ? extra->parent : kNone<API_Element>; }
    const std::shared_ptr<const API_Elem_Head>& LastHead() const { return extra ? extra->lastHead : kNone<API_Elem_Head>; }
    const std::shared_ptr<const API_ActTranPars>& Tran() const { return extra ? extra->tran : kNone<API_ActTranPars>; }
    void SetParent(std::shared_ptr<const API_Element> p) { Edit().parent = std::move(p); }
    void SetLastHead(std::shared_ptr<const API_Elem_Head> h) { Edit().lastHead = std::move(h); }
    void SetTran(std::shared_ptr<const API_ActTranPars> t) { Edit().tran = std::move(t); }

    API_ElemTypeID LastType() const { return LastHead() ? LastHead()->typeID : API_ElemTypeID{}; }

private:
    template <class T>
    static inline const std::shared_ptr<const T> kNone{};
    // The extra block to change: this event's own (a copy kept by a save
    // point still sees the block as it was).
    EventExtra& Edit()
    {
        auto own = extra ? std::make_shared<EventExtra>(*extra) : std::make_shared<EventExtra>();
        EventExtra& e = *own;
        extra = std::move(own);
        return e;
    }
    std::shared_ptr<const EventExtra> extra;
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

struct State {
    std::vector<Event> batch;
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
    const Event* current = nullptr;
    std::vector<Delivered> log;
};

State& S()
{
    static State s;
    return s;
}

// An event the batch no longer reports: an element created and deleted in it.
bool Dropped(const Event& e) { return e.kind == APINotifyElement_None; }

// Keeps the first state of an event that the innermost open level changes.
void Touch(std::size_t index)
{
    auto& sp = S().savepoints;
    if (!sp.empty() && index < sp.back().size)
        sp.back().originals.emplace(index, S().batch[index]);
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
    auto& b = s.batch;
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
    if (i == S().batch.size())
        return nullptr;
    Touch(i);
    return &S().batch[i];
}

bool Recording() { return S().inHandler == 0; }

}  // namespace

void RecordNew(const API_Guid& guid, const API_Guid& copySource)
{
    if (!Recording())
        return;
    Event e;
    e.guid = guid;
    e.kind = copySource == APINULLGuid ? APINotifyElement_New : APINotifyElement_Copy;
    if (const ElementRec* src = copySource == APINULLGuid ? nullptr : TheProject().Find(copySource))
        e.SetParent(std::make_shared<const API_Element>(ElemOf(*src)));
    S().batch.push_back(std::move(e));
}

void RecordChange(const API_Guid& guid, const API_Element& before, bool edit)
{
    if (!Recording())
        return;
    if (Event* e = FindEvent(guid)) {
        if (edit && e->kind == APINotifyElement_Change)
            e->kind = APINotifyElement_Edit;
        if (edit && S().tran)
            e->SetTran(Shared(S().tran));
        return;  // new and copy stay what they are; the parent stays the first state
    }
    Event e;
    e.guid = guid;
    e.kind = edit ? APINotifyElement_Edit : APINotifyElement_Change;
    e.SetParent(std::make_shared<const API_Element>(before));
    if (edit)
        e.SetTran(Shared(S().tran));
    S().batch.push_back(std::move(e));
}

void RecordDelete(const API_Guid& guid, const API_Element& before, bool observed)
{
    if (!Recording())
        return;
    if (Event* it = FindEvent(guid)) {
        if (it->kind == APINotifyElement_New || it->kind == APINotifyElement_Copy) {
            it->kind = APINotifyElement_None;  // created and deleted in one batch: not reported
            return;
        }
        it->kind = APINotifyElement_Delete;
        it->SetLastHead(std::make_shared<const API_Elem_Head>(before.header));
        it->observedAtDelete = observed;
        return;
    }
    Event e;
    e.guid = guid;
    e.kind = APINotifyElement_Delete;
    e.SetParent(std::make_shared<const API_Element>(before));
    e.SetLastHead(std::make_shared<const API_Elem_Head>(before.header));
    e.observedAtDelete = observed;
    S().batch.push_back(std::move(e));
}

void RecordUndoRedo(const API_Guid& guid, API_ElementDBEventID kind)
{
    Event e;
    e.guid = guid;
    e.kind = kind;
    if (const ElementRec* r = TheProject().Find(guid))
        e.SetLastHead(std::make_shared<const API_Elem_Head>(r->elem.header));
    S().batch.push_back(std::move(e));
}

void SetTranParams(const API_ActTranPars& pars) { S().tran = pars; }

void RenameGuid(const API_Guid& from, const API_Guid& to)
{
    auto& b = S().batch;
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
        s.batch.resize(std::min(sp.size, s.batch.size()), Event{});
        for (auto& [index, event] : sp.originals)
            if (index < s.batch.size())
                s.batch[index] = std::move(event);
        s.tran = sp.tran;
        return;
    }
    if (s.savepoints.empty())
        return;
    // Kept: the outer level inherits the first states it has not saved itself.
    Savepoint& outer = s.savepoints.back();
    for (auto& [index, event] : sp.originals)
        if (index < outer.size)
            outer.originals.emplace(index, std::move(event));
}
void QueueToolChange() { S().toolChangeQueued = true; }
bool InHandler() { return S().inHandler > 0; }
bool Pending()
{
    const auto& b = S().batch;
    return S().toolChangeQueued || std::any_of(b.begin(), b.end(), [](const Event& e) { return !Dropped(e); });
}
void Hold(bool on) { S().held = on; }

namespace {

// Runs the element handlers over one batch. Their changes join the user's
// step (or the last committed one) and are not reported again.
void DeliverElements(const std::vector<Event>& batch)
{
    State& s = S();
    // Route each event to its handlers; each distinct handler gets one run.
    std::vector<APIElementEventHandlerProc*> procs;
    std::map<APIElementEventHandlerProc*, std::vector<const Event*>> routed;
    auto route = [&](APIElementEventHandlerProc* p, const Event& e) {
        if (p == nullptr)
            return;
        auto& list = routed[p];
        // An event reaches a handler once, however many of its catchers name
        // it; the event's routes are tried one after the other.
        if (!list.empty() && list.back() == &e)
            return;
        if (list.empty())
            procs.push_back(p);
        list.push_back(&e);
    };
    for (const Event& e : batch) {
        if (Dropped(e))
            continue;
        const ElementRec* rec = TheProject().Find(e.guid);
        const API_ElemTypeID type = rec ? rec->elem.header.typeID : e.LastType();
        switch (e.kind) {
        case APINotifyElement_New:
        case APINotifyElement_Copy:
            for (auto& c : s.newCatchers)
                if (c.first == API_ElemType_None || c.first == type)
                    route(c.second, e);
            break;
        case APINotifyElement_Delete:
            if (e.observedAtDelete)
                route(s.observer, e);
            break;
        default:
            if (rec != nullptr && rec->observed)
                route(s.observer, e);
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
            --S().inHandler;
            Undo::EndContinuation();
        }
    } inHandlers;
    for (APIElementEventHandlerProc* p : procs) {
        API_NotifyElementType n{};
        n.notifID = APINotifyElement_BeginEvents;
        s.log.push_back({reinterpret_cast<void*>(p), n.notifID, APINULLGuid});
        p(&n);
        for (const Event* e : routed[p]) {
            API_NotifyElementType ev{};
            ev.notifID = e->kind;
            const ElementRec* rec = TheProject().Find(e->guid);
            if (rec != nullptr && e->kind != APINotifyElement_Delete)
                ev.elemHead = rec->elem.header;
            else if (e->LastHead())
                ev.elemHead = *e->LastHead();
            ev.elemHead.guid = e->guid;
            s.current = e;
            s.log.push_back({reinterpret_cast<void*>(p), e->kind, e->guid});
            p(&ev);
            s.current = nullptr;
        }
        n.notifID = APINotifyElement_EndEvents;
        s.log.push_back({reinterpret_cast<void*>(p), n.notifID, APINULLGuid});
        p(&n);
    }
}

std::vector<Event> TakeBatch()
{
    State& s = S();
    std::vector<Event> batch = std::move(s.batch);
    s.batch.clear();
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
    if (e == nullptr || !e->Parent() ||
        (e->kind != APINotifyElement_Change && e->kind != APINotifyElement_Edit && e->kind != APINotifyElement_Copy))
        return false;
    parent = *e->Parent();
    return true;
}

bool CurrentTran(API_ActTranPars& pars)
{
    const Event* e = S().current;
    if (e == nullptr || e->kind != APINotifyElement_Edit || !e->Tran())
        return false;
    pars = *e->Tran();
    return true;
}

const std::vector<Delivered>& DeliveryLog() { return S().log; }
void ClearDeliveryLog() { S().log.clear(); }

void Reset(bool handlers)
{
    State& s = S();
    s.batch.clear();
    Unindex();
    s.savepoints.clear();
    s.toolChangeQueued = false;
    s.tran.reset();
    s.held = false;
    s.current = nullptr;
    s.log.clear();
    if (handlers) {
        s.newCatchers.clear();
        s.observer = nullptr;
        s.toolChange = nullptr;
        s.projectHandlers.clear();
    }
}

}  // namespace HostModel::Notify
