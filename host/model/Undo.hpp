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
// creation costs its GUID alone, in blocks that never move: an import's
// million points make a list of a million GUIDs and no state.
class Journal {
public:
    std::size_t size() const { return guids_.size(); }
    bool empty() const { return guids_.empty(); }
    const API_Guid& Guid(std::size_t i) const { return guids_[i]; }
    // Elements with a state before (the others were created).
    std::size_t StateCount() const { return states_.size(); }
    bool HasCreations() const { return states_.size() < guids_.size(); }

    void Add(const API_Guid& guid, std::shared_ptr<const ElementRec> state)
    {
        if (state)
            states_.push_back({guids_.size(), std::move(state)});
        guids_.push_back(guid);
    }
    void AddCreation(const API_Guid& guid) { guids_.push_back(guid); }

    // visit(guid, state) for every element in order (state null: created).
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        std::size_t next = 0;
        for (std::size_t i = 0; i < guids_.size(); ++i) {
            const bool has = next < states_.size() && states_[next].first == i;
            visit(guids_[i], has ? states_[next++].second : kNone);
        }
    }
    // The same, last first.
    template <class Visit>
    void ForEachBackward(Visit&& visit) const
    {
        std::size_t next = states_.size();
        for (std::size_t i = guids_.size(); i-- > 0;) {
            const bool has = next > 0 && states_[next - 1].first == i;
            visit(guids_[i], has ? states_[--next].second : kNone);
        }
    }
    void shrink_to_fit()
    {
        guids_.shrink_to_fit();
        states_.shrink_to_fit();
    }

private:
    static inline const std::shared_ptr<const ElementRec> kNone{};
    GS::Chunked<API_Guid> guids_;
    std::vector<std::pair<std::size_t, std::shared_ptr<const ElementRec>>> states_;  // by position, in order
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

bool InStep();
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
// Record the creation of an element under a GUID made for it just now (no
// element has had it): nothing to look up, undo removes it.
void NoteCreation(const API_Guid& guid);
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
