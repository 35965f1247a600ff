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
#include "host/model/Project.hpp"

namespace HostModel::Undo {

// An element's state costs its GUID and a pointer: an element created in a
// step has no state before it, and a million of them cost a few dozen bytes
// each.
struct ElementState {
    API_Guid guid = APINULLGuid;
    std::shared_ptr<const ElementRec> state;  // empty: the element did not exist
};

struct Step {
    std::string name;
    std::vector<ElementState> before;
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
