// Undo steps of the element database. A step journals, for each element it
// touches, the state before the first touch (and the link registry and the
// attribute tables when it changes them); a nested step is a save point.
// Committed steps form the undo history; undo and redo restore the states
// before and after a step, with fresh stamps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Chunked.hpp"
#include "host/model/Project.hpp"

namespace HostModel::Undo {

// An element's state costs its GUID and a pointer.
struct ElementState {
    API_Guid guid = APINULLGuid;
    std::shared_ptr<const ElementRec> state;  // empty: the element did not exist
};

// The elements a step touched, in the order it first touched them, each with
// its state before the step: none for an element the step created. A
// creation costs its GUID alone, in blocks that never move; a long run of
// creations at consecutive creation orders (an import's million points) costs
// nothing per element: it is kept as its first order and its length, and the
// GUIDs are read from the project when the run is walked (undo, rollback).
// An element of a run that is gone by then was created and deleted by the
// step: there is nothing to undo for it, and it is not visited.
class Journal {
public:
    // Entries, each element of a run counted.
    std::size_t size() const { return guids_.size() + runTotal_; }
    bool empty() const { return size() == 0; }
    // The i-th entry of a journal that holds no run.
    const API_Guid& Guid(std::size_t i) const { return guids_[i]; }
    // Elements with a state before (the others were created).
    std::size_t StateCount() const { return states_.size(); }
    bool HasCreations() const { return states_.size() < guids_.size() || runTotal_ != 0; }

    void Add(const API_Guid& guid, std::shared_ptr<const ElementRec> state)
    {
        tail_ = 0;
        if (state)
            states_.push_back({guids_.size(), std::move(state)});
        guids_.push_back(guid);
    }
    void AddCreation(const API_Guid& guid)
    {
        tail_ = 0;
        guids_.push_back(guid);
    }
    // A creation of an element under a GUID made for it just now, about to
    // be put at creation order `order` of project generation `generation`.
    void AddCreated(const API_Guid& guid, std::uint64_t order, std::uint64_t generation)
    {
        // The next element of a run that is growing: nearly every creation
        // of an import, counted here.
        if (tail_ >= kRunFrom && order == tailOrder_ + 1 && generation == tailGeneration_ &&
            generation == generation_ && !runs_.empty()) {
            ++tail_;
            tailOrder_ = order;
            ++runs_.back().count;
            ++runTotal_;
            return;
        }
        AddCreatedOther(guid, order, generation);
    }
    // Appends a run of creations (orders first .. first + count - 1).
    void AddRun(std::uint64_t first, std::uint64_t count, std::uint64_t generation);
    // Whether a run holds the creation of the element of this order and generation.
    bool RunsHold(std::uint64_t order, std::uint64_t generation) const;

    // single(guid, state) for every entry but the runs' elements, and
    // run(first, count, generation) for each run, in order; nothing is read
    // from the project.
    template <class Single, class Run>
    void Walk(Single&& single, Run&& run) const
    {
        std::size_t next = 0, r = 0;
        for (std::size_t i = 0; i < guids_.size(); ++i) {
            for (; r < runs_.size() && runs_[r].at == i; ++r)
                run(runs_[r].first, runs_[r].count, generation_);
            const bool has = next < states_.size() && states_[next].first == i;
            single(guids_[i], has ? states_[next++].second : kNone);
        }
        for (; r < runs_.size(); ++r)
            run(runs_[r].first, runs_[r].count, generation_);
    }
    // visit(guid, state) for every element in order (state null: created).
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        if (runs_.empty())
            return Walk(visit, [](std::uint64_t, std::uint64_t, std::uint64_t) {});
        const Made made = RunGuids();
        std::size_t m = 0, r = 0;
        Walk(visit, [&](std::uint64_t, std::uint64_t, std::uint64_t) {
            for (; m < made.ends[r]; ++m)
                visit(made.guids[m], kNone);
            ++r;
        });
    }
    // The same, last first.
    template <class Visit>
    void ForEachBackward(Visit&& visit) const
    {
        if (runs_.empty()) {
            std::size_t next = states_.size();
            for (std::size_t i = guids_.size(); i-- > 0;) {
                const bool has = next > 0 && states_[next - 1].first == i;
                visit(guids_[i], has ? states_[--next].second : kNone);
            }
            return;
        }
        const Made made = RunGuids();
        std::vector<std::pair<const API_Guid*, const std::shared_ptr<const ElementRec>*>> order;
        order.reserve(guids_.size() + made.guids.size());
        std::size_t m = 0, r = 0;
        Walk([&](const API_Guid& guid, const std::shared_ptr<const ElementRec>& state) { order.emplace_back(&guid, &state); },
             [&](std::uint64_t, std::uint64_t, std::uint64_t) {
                 for (; m < made.ends[r]; ++m)
                     order.emplace_back(&made.guids[m], &kNone);
                 ++r;
             });
        for (std::size_t i = order.size(); i-- > 0;)
            visit(*order[i].first, *order[i].second);
    }
    void shrink_to_fit()
    {
        guids_.shrink_to_fit();
        states_.shrink_to_fit();
        runs_.shrink_to_fit();
    }

private:
    // Creations at consecutive orders become a run once this many follow
    // each other: a short step keeps its GUIDs and never reads the project.
    static constexpr std::size_t kRunFrom = 64;
    struct RunOf {
        std::size_t at = 0;  // the number of single entries before it
        std::uint64_t first = 0, count = 0;
    };
    // The GUIDs of the runs' elements still in the project, run after run;
    // run r's end where ends[r] says.
    struct Made {
        std::vector<API_Guid> guids;
        std::vector<std::size_t> ends;
    };
    Made RunGuids() const;
    // AddCreated of any other creation.
    void AddCreatedOther(const API_Guid& guid, std::uint64_t order, std::uint64_t generation);

    static inline const std::shared_ptr<const ElementRec> kNone{};
    GS::Chunked<API_Guid> guids_;
    std::vector<std::pair<std::size_t, std::shared_ptr<const ElementRec>>> states_;  // by position, in order
    std::vector<RunOf> runs_;
    std::uint64_t runTotal_ = 0;
    std::uint64_t generation_ = 0;  // of the runs' orders
    // The last entries: this many creations at consecutive orders up to
    // tailOrder_ (kept as GUIDs until there are kRunFrom of them, then the
    // last run, which grows while they go on).
    std::size_t tail_ = 0;
    std::uint64_t tailOrder_ = 0;
    std::uint64_t tailGeneration_ = 0;
};

struct Step {
    std::string name;
    Journal before;
    // The states after the step, in the order of `before`. The elements the
    // step created are left out until the step is first undone: till then
    // the project holds their only copy, and undo takes it from there.
    std::vector<ElementState> after;
    bool creationsPending = false;
    std::optional<std::vector<SolidLink>> linksBefore, linksAfter;
    std::optional<Attributes> attrsBefore, attrsAfter;
};

// What happened to steps, for tests: "commit <name>", "rollback <name>",
// "savepoint commit <name>", "savepoint rollback <name>", "undo <name>", "redo <name>".
const std::vector<std::string>& Log();

namespace Internal {
// Whether a step is open (not a continuation): every change of the element
// database asks, several times per element of a large import.
extern bool gInStep;
// The journal of the innermost open level, or null: every element an import
// makes is noted in it.
extern Journal* gOpenJournal;
// What that level was opened at: the elements of creation order from
// gOpenFirstOrder on in project generation gOpenGeneration are its own.
extern std::uint64_t gOpenFirstOrder;
extern std::uint64_t gOpenGeneration;
}  // namespace Internal
inline bool InStep() { return Internal::gInStep; }
int Depth();
// Opens a step, or a save point inside the open one.
void Begin(const std::string& name);
// Closes the innermost level: keeps its changes, or rolls them back.
void End(bool keep);
// Runs a body as one level: kept when it answers 0, rolled back otherwise.
// However the body leaves, its level ends: a body that throws is rolled back
// and the exception goes on to the caller.
GSErrCode Run(const std::string& name, const std::function<GSErrCode()>& body);
// Changes made by a notification handler outside any step join the last
// committed step: Begin/End around the handler calls.
void BeginContinuation();
void EndContinuation();

// Record the state before a change (no-op outside a step).
void NoteElement(const API_Guid& guid);
// The same for an element whose record is at hand (the project's own): an
// element the open level made needs nothing, and nothing is looked up.
void NoteExisting(const ElementRec& rec);
inline void NoteElement(const ElementRec& rec)
{
    if (Internal::gOpenJournal == nullptr ||
        (rec.order >= Internal::gOpenFirstOrder && TheProject().generation == Internal::gOpenGeneration))
        return;  // no level open, or its creation is noted: undo removes it
    NoteExisting(rec);
}
// Record the creation of an element under a GUID made for it just now (no
// element has had it), which is about to be put at the project's next
// creation order: nothing to look up, undo removes it.
inline void NoteCreation(const API_Guid& guid)
{
    if (Journal* j = Internal::gOpenJournal) {
        const Project& p = TheProject();
        j->AddCreated(guid, p.nextOrder, p.generation);
    }
}
void NoteLinks();
void NoteAttributes();

const std::vector<Step>& History();
const std::vector<Step>& RedoList();
// APIERR_UNDOEMPTY when there is nothing to undo or redo.
GSErrCode UndoLast();
GSErrCode RedoLast();

// Forgets the history and any open step (a new project).
void Reset();

}  // namespace HostModel::Undo
