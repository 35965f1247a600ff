#include "host/model/Undo.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "host/model/Notifications.hpp"

namespace HostModel::Undo {

namespace Internal {
bool gInStep = false;
Journal* gOpenJournal = nullptr;
std::uint64_t gOpenFirstOrder = 0;
std::uint64_t gOpenGeneration = 0;
}  // namespace Internal

void Journal::AddCreatedOther(const API_Guid& guid, std::uint64_t order, std::uint64_t generation)
{
    if (tail_ == 0 || order != tailOrder_ + 1 || generation != tailGeneration_ ||
        (tail_ + 1 >= kRunFrom && !runs_.empty() && generation != generation_)) {
        tail_ = 1;
        tailOrder_ = order;
        tailGeneration_ = generation;
        guids_.push_back(guid);
        return;
    }
    ++tail_;
    tailOrder_ = order;
    if (tail_ < kRunFrom) {
        guids_.push_back(guid);
        return;
    }
    if (tail_ > kRunFrom) {
        ++runs_.back().count;
        ++runTotal_;
        return;
    }
    // The creations so far become a run, this one its last.
    guids_.truncate(guids_.size() - (kRunFrom - 1));
    runs_.push_back({guids_.size(), order + 1 - kRunFrom, kRunFrom});
    runTotal_ += kRunFrom;
    generation_ = generation;
}

void Journal::AddRun(std::uint64_t first, std::uint64_t count, std::uint64_t generation)
{
    tail_ = 0;
    generation_ = generation;  // a journal's runs are all of one project
    if (!runs_.empty() && runs_.back().at == guids_.size() && runs_.back().first + runs_.back().count == first)
        runs_.back().count += count;
    else
        runs_.push_back({guids_.size(), first, count});
    runTotal_ += count;
}

bool Journal::RunsHold(std::uint64_t order, std::uint64_t generation) const
{
    if (runs_.empty() || generation != generation_)
        return false;
    // Runs are in creation order: the last one starting at or before `order`.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), order,
                               [](std::uint64_t o, const RunOf& r) { return o < r.first; });
    return it != runs_.begin() && order < std::prev(it)->first + std::prev(it)->count;
}

Journal::Made Journal::RunGuids() const
{
    Made made;
    if (TheProject().generation == generation_) {
        std::size_t r = 0;
        for (const auto& [order, rec] : TheProject().elements) {
            for (; r < runs_.size() && order >= runs_[r].first + runs_[r].count; ++r)
                made.ends.push_back(made.guids.size());
            if (r == runs_.size())
                break;
            if (order >= runs_[r].first)
                made.guids.push_back(rec.elem.header.guid);
        }
    }
    made.ends.resize(runs_.size(), made.guids.size());
    return made;
}

namespace {

struct Level {
    std::string name;
    bool continuation = false;
    Journal before;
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

// Every change asks for the state: after the first, finding it is one load.
State* gState = nullptr;

[[gnu::noinline]] State& MakeState()
{
    static State s;
    gState = &s;
    return s;
}

inline State& S() { return gState != nullptr ? *gState : MakeState(); }

// Keeps InStep's answer after the levels changed.
void LevelsChanged()
{
    State& s = S();
    Internal::gInStep = !s.levels.empty() && !s.levels.front().continuation;
    Internal::gOpenJournal = s.levels.empty() ? nullptr : &s.levels.back().before;
    Internal::gOpenFirstOrder = s.levels.empty() ? 0 : s.levels.back().firstOrder;
    Internal::gOpenGeneration = s.levels.empty() ? 0 : s.levels.back().generation;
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

void Restore(const API_Guid& guid, const std::shared_ptr<const ElementRec>& state, bool freshStamp)
{
    if (!state) {
        if (TheProject().Find(guid) != nullptr)
            EraseElement(guid);
        return;
    }
    ElementRec rec = *state;
    if (freshStamp)
        rec.elem.header.modiStamp = TheProject().NextStamp();
    PutElement(std::move(rec));
}

void RestoreLevel(const Level& l)
{
    l.before.ForEachBackward([](const API_Guid& guid, const auto& state) { Restore(guid, state, false); });
    if (l.linksBefore)
        TheProject().links.SetAll(*l.linksBefore);
    if (l.attrsBefore)
        TheProject().attributes = *l.attrsBefore;
}

// Merges a closed level into the one below it: the outer level keeps its own
// earlier states and gains the ones only the inner level saw.
void MergeInto(Level& outer, Level& inner)
{
    inner.before.Walk(
        [&](const API_Guid& guid, const std::shared_ptr<const ElementRec>& state) {
            // Made by the inner level: new to the outer one too.
            const bool fresh = !state && outer.touched.count(ToGS(guid)) == 0;
            if (fresh || (state && !MadeIn(outer, *state) && outer.touched.insert(ToGS(guid)).second))
                outer.before.Add(guid, state);
        },
        [&](std::uint64_t first, std::uint64_t count, std::uint64_t generation) {
            outer.before.AddRun(first, count, generation);
        });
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
    step.after.reserve(step.before.StateCount());
    step.creationsPending = step.before.HasCreations();
    step.before.Walk(
        [&](const API_Guid& guid, const auto& state) {
            if (state)
                step.after.push_back({guid, Current(guid)});
        },
        [](std::uint64_t, std::uint64_t, std::uint64_t) {});
    step.before.shrink_to_fit();
    if (step.linksBefore)
        step.linksAfter = TheProject().links.All();
    if (step.attrsBefore)
        step.attrsAfter = TheProject().attributes;
}

}  // namespace

const std::vector<std::string>& Log() { return S().log; }
int Depth() { return static_cast<int>(S().levels.size()); }

void Begin(const std::string& name)
{
    Level l = NewLevel();
    l.name = name;
    S().levels.push_back(std::move(l));
    LevelsChanged();
    Notify::OpenSavepoint();
}

void End(bool keep)
{
    State& s = S();
    if (s.levels.empty())
        return;
    Level l = std::move(s.levels.back());
    s.levels.pop_back();
    LevelsChanged();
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
        // The handlers' own creations are new to the step.
        std::unordered_map<GS::Guid, bool> inStep;  // by the handlers' GUIDs: the step has one
        const auto none = [](std::uint64_t, std::uint64_t, std::uint64_t) {};
        l.before.Walk([&](const API_Guid& guid, const auto&) { inStep.try_emplace(ToGS(guid), false); }, none);
        last.before.Walk(
            [&](const API_Guid& guid, const auto&) {
                if (auto it = inStep.find(ToGS(guid)); it != inStep.end())
                    it->second = true;
            },
            none);
        l.before.Walk(
            [&](const API_Guid& guid, const std::shared_ptr<const ElementRec>& state) {
                bool& has = inStep.find(ToGS(guid))->second;
                // An element of one of the step's runs was created by the step.
                if (!has && !(state && last.before.RunsHold(state->order, TheProject().generation))) {
                    has = true;
                    last.before.Add(guid, state);
                }
            },
            [&](std::uint64_t first, std::uint64_t count, std::uint64_t generation) {
                last.before.AddRun(first, count, generation);
            });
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
    LevelsChanged();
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
            l.before.AddCreation(guid);
        return;
    }
    if (MadeIn(l, *rec))
        return;  // its creation is noted: undo removes it
    if (l.touched.insert(ToGS(guid)).second)
        l.before.Add(guid, ShareStored(*rec));
}

void NoteExisting(const ElementRec& rec)
{
    State& s = S();
    if (s.levels.empty())
        return;
    Level& l = s.levels.back();
    if (MadeIn(l, rec))
        return;  // its creation is noted: undo removes it
    const API_Guid& guid = rec.elem.header.guid;
    if (l.touched.insert(ToGS(guid)).second)
        l.before.Add(guid, ShareStored(rec));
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
        // The states after the step in the order of `before`: the others as
        // FillAfter kept them; the created elements' come below, each the
        // element's own record, taken from the project as undo removes it.
        std::vector<ElementState> after;
        after.reserve(step.before.size());
        std::size_t kept = 0;
        step.before.ForEach([&](const API_Guid& guid, const auto& state) {
            ElementState& a = after.emplace_back();
            a.guid = guid;
            if (state && kept < step.after.size())
                a.state = std::move(step.after[kept++].state);
        });
        std::size_t at = after.size();
        step.before.ForEachBackward([&](const API_Guid& guid, const auto& state) {
            --at;
            if (!state)
                after[at].state = TakeElement(guid);
            else
                Restore(guid, state, true);
            Notify::RecordUndoRedo(guid, APINotifyElement_Undo);
        });
        step.after = std::move(after);
        step.creationsPending = false;
    } else {
        step.before.ForEachBackward([](const API_Guid& guid, const auto& state) {
            Restore(guid, state, true);
            Notify::RecordUndoRedo(guid, APINotifyElement_Undo);
        });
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
        Restore(a.guid, a.state, true);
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
    LevelsChanged();
}

}  // namespace HostModel::Undo
