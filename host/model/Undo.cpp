#include "host/model/Undo.hpp"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "host/model/Notifications.hpp"

namespace HostModel::Undo {

namespace {

struct Level {
    std::string name;
    bool continuation = false;
    std::vector<ElementState> before;
    // The elements that existed when the level began and that it noted. The
    // ones it created are not kept here: their creation order tells them
    // apart (every element made while the level is open gets an order from
    // `firstOrder` on), so a command that creates a million points keeps no
    // set of a million GUIDs.
    std::unordered_set<GS::Guid> touched;
    std::uint64_t firstOrder = 0;
    std::uint64_t generation = 0;
    std::optional<std::vector<SolidLink>> linksBefore;
    std::optional<Attributes> attrsBefore;
};

struct State {
    std::vector<Level> levels;
    std::vector<Step> history;
    std::vector<Step> redo;
    std::vector<std::string> log;
};

State& S()
{
    static State s;
    return s;
}

Level NewLevel()
{
    Level l;
    l.firstOrder = TheProject().nextOrder;
    l.generation = TheProject().generation;
    return l;
}

// Was this element created while the level was open (by it or by a save point
// inside it that was kept)?
bool MadeIn(const Level& l, const ElementRec& rec)
{
    return rec.order >= l.firstOrder && TheProject().generation == l.generation;
}

std::shared_ptr<const ElementRec> Current(const API_Guid& guid)
{
    if (const ElementRec* r = TheProject().Find(guid))
        return ShareStored(*r);
    return nullptr;
}

void Restore(const ElementState& s, bool freshStamp)
{
    if (!s.state) {
        if (TheProject().Find(s.guid) != nullptr)
            EraseElement(s.guid);
        return;
    }
    ElementRec rec = *s.state;
    if (freshStamp)
        rec.elem.header.modiStamp = TheProject().NextStamp();
    PutElement(std::move(rec));
}

void RestoreLevel(const Level& l)
{
    for (auto it = l.before.rbegin(); it != l.before.rend(); ++it)
        Restore(*it, false);
    if (l.linksBefore)
        TheProject().links.SetAll(*l.linksBefore);
    if (l.attrsBefore)
        TheProject().attributes = *l.attrsBefore;
}

// Merges a closed level into the one below it: the outer level keeps its own
// earlier states and gains the ones only the inner level saw.
void MergeInto(Level& outer, Level& inner)
{
    for (ElementState& s : inner.before) {
        // Made by the inner level: new to the outer one too.
        const bool fresh = !s.state && outer.touched.count(ToGS(s.guid)) == 0;
        if (fresh || (s.state && !MadeIn(outer, *s.state) && outer.touched.insert(ToGS(s.guid)).second))
            outer.before.push_back(std::move(s));
    }
    if (!outer.linksBefore && inner.linksBefore)
        outer.linksBefore = std::move(inner.linksBefore);
    if (!outer.attrsBefore && inner.attrsBefore)
        outer.attrsBefore = std::move(inner.attrsBefore);
}

void FillAfter(Step& step)
{
    // The elements the step created get no entry yet (an import's million
    // points would each hold one): UndoLast puts them in their places.
    step.after.clear();
    step.creationsPending = false;
    for (const ElementState& b : step.before) {
        if (!b.state) {
            step.creationsPending = true;
            continue;
        }
        step.after.push_back({b.guid, Current(b.guid)});
    }
    step.after.shrink_to_fit();
    if (step.linksBefore)
        step.linksAfter = TheProject().links.All();
    if (step.attrsBefore)
        step.attrsAfter = TheProject().attributes;
}

}  // namespace

const std::vector<std::string>& Log() { return S().log; }
bool InStep() { return !S().levels.empty() && !S().levels.front().continuation; }
int Depth() { return static_cast<int>(S().levels.size()); }

void Begin(const std::string& name)
{
    Level l = NewLevel();
    l.name = name;
    S().levels.push_back(std::move(l));
    Notify::OpenSavepoint();
}

void End(bool keep)
{
    State& s = S();
    if (s.levels.empty())
        return;
    Level l = std::move(s.levels.back());
    s.levels.pop_back();
    Notify::CloseSavepoint(keep);
    const bool nested = !s.levels.empty();
    if (!keep) {
        RestoreLevel(l);
        s.log.push_back((nested ? "savepoint rollback " : "rollback ") + l.name);
        return;
    }
    if (nested) {
        MergeInto(s.levels.back(), l);
        s.log.push_back("savepoint commit " + l.name);
        return;
    }
    const bool changed = !l.before.empty() || l.linksBefore || l.attrsBefore;
    if (l.continuation && !s.history.empty()) {
        Step& last = s.history.back();
        if (l.before.empty() && !l.linksBefore && !l.attrsBefore)
            return;  // the handlers changed nothing: the last step stays as it is
        // The handlers' states join the step unless it already has one for
        // the element (the first state wins). The step may hold a million
        // creations and the handlers a few states: only theirs are indexed.
        std::unordered_map<GS::Guid, bool> inStep;  // by the handlers' GUIDs: the step has one
        for (const ElementState& b : l.before)
            inStep.try_emplace(ToGS(b.guid), false);
        for (const ElementState& b : last.before)
            if (auto it = inStep.find(ToGS(b.guid)); it != inStep.end())
                it->second = true;
        for (ElementState& b : l.before) {
            bool& has = inStep.find(ToGS(b.guid))->second;
            if (!has) {
                has = true;
                last.before.push_back(std::move(b));
            }
        }
        if (!last.linksBefore && l.linksBefore)
            last.linksBefore = std::move(l.linksBefore);
        if (!last.attrsBefore && l.attrsBefore)
            last.attrsBefore = std::move(l.attrsBefore);
        FillAfter(last);
        return;
    }
    if (!changed) {
        s.log.push_back("commit " + l.name);
        return;  // empty steps are dropped
    }
    Step step;
    step.name = l.name;
    step.before = std::move(l.before);
    step.linksBefore = std::move(l.linksBefore);
    step.attrsBefore = std::move(l.attrsBefore);
    FillAfter(step);
    s.history.push_back(std::move(step));
    s.redo.clear();
    s.log.push_back("commit " + l.name);
}

void BeginContinuation()
{
    Level l = NewLevel();
    l.continuation = true;
    S().levels.push_back(std::move(l));
    Notify::OpenSavepoint();
}

GSErrCode Run(const std::string& name, const std::function<GSErrCode()>& body)
{
    Begin(name);
    GSErrCode result = APIERR_GENERAL;
    try {
        result = body();
    } catch (...) {
        End(false);
        throw;
    }
    End(result == NoError);
    return result;
}

void EndContinuation() { End(true); }

void NoteElement(const API_Guid& guid)
{
    State& s = S();
    if (s.levels.empty())
        return;
    Level& l = s.levels.back();
    const ElementRec* rec = TheProject().Find(guid);
    if (rec == nullptr) {
        // A creation (or an element this level deleted, already noted).
        if (l.touched.count(ToGS(guid)) == 0)
            l.before.push_back({guid, nullptr});
        return;
    }
    if (MadeIn(l, *rec))
        return;  // its creation is noted: undo removes it
    if (l.touched.insert(ToGS(guid)).second)
        l.before.push_back({guid, ShareStored(*rec)});
}

void NoteCreation(const API_Guid& guid)
{
    State& s = S();
    if (!s.levels.empty())
        s.levels.back().before.push_back({guid, nullptr});
}

void NoteLinks()
{
    if (!S().levels.empty() && !S().levels.back().linksBefore)
        S().levels.back().linksBefore = TheProject().links.All();
}

void NoteAttributes()
{
    if (!S().levels.empty() && !S().levels.back().attrsBefore)
        S().levels.back().attrsBefore = TheProject().attributes;
}

const std::vector<Step>& History() { return S().history; }
const std::vector<Step>& RedoList() { return S().redo; }

GSErrCode UndoLast()
{
    State& s = S();
    if (s.history.empty() || !s.levels.empty())
        return APIERR_UNDOEMPTY;
    Step step = std::move(s.history.back());
    s.history.pop_back();
    if (step.creationsPending) {
        // The states after the step in the order of `before`: the created
        // elements as they are now, the others as FillAfter kept them.
        std::vector<ElementState> after;
        after.reserve(step.before.size());
        std::size_t kept = 0;
        for (const ElementState& b : step.before)
            if (!b.state)
                after.push_back({b.guid, Current(b.guid)});
            else if (kept < step.after.size())
                after.push_back(std::move(step.after[kept++]));
        step.after = std::move(after);
        step.creationsPending = false;
    }
    for (auto it = step.before.rbegin(); it != step.before.rend(); ++it) {
        Restore(*it, true);
        Notify::RecordUndoRedo(it->guid, APINotifyElement_Undo);
    }
    if (step.linksBefore)
        TheProject().links.SetAll(*step.linksBefore);
    if (step.attrsBefore)
        TheProject().attributes = *step.attrsBefore;
    s.log.push_back("undo " + step.name);
    s.redo.push_back(std::move(step));
    return NoError;
}

GSErrCode RedoLast()
{
    State& s = S();
    if (s.redo.empty() || !s.levels.empty())
        return APIERR_UNDOEMPTY;
    Step step = std::move(s.redo.back());
    s.redo.pop_back();
    for (const ElementState& a : step.after) {
        Restore(a, true);
        Notify::RecordUndoRedo(a.guid, APINotifyElement_Redo);
    }
    if (step.linksAfter)
        TheProject().links.SetAll(*step.linksAfter);
    if (step.attrsAfter)
        TheProject().attributes = *step.attrsAfter;
    s.log.push_back("redo " + step.name);
    s.history.push_back(std::move(step));
    return NoError;
}

void Reset()
{
    S() = State{};
}

}  // namespace HostModel::Undo
