// Element notifications: the host collects the element events of one action
// (net effect per element, in the order of each element's first change) and
// delivers them as one batch per handler when the action ends. Changes a
// handler makes join the action and are not reported again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiNotify.hpp"

namespace HostModel::Notify {

// Recording (the element operations call these; nothing is recorded inside a
// handler or while fixtures build the project).
void RecordNew(const API_Guid& guid, const API_Guid& copySource = APINULLGuid);
void RecordChange(const API_Guid& guid, const API_Element& before, bool edit);
void RecordDelete(const API_Guid& guid, const API_Element& before, bool observed);
void RecordUndoRedo(const API_Guid& guid, API_ElementDBEventID kind);
void SetTranParams(const API_ActTranPars& pars);
// A pending event follows its element to a new GUID.
void RenameGuid(const API_Guid& from, const API_Guid& to);
void QueueToolChange();
// Each undo level opens a save point of the batch; a level rolled back takes
// its events with it, a kept one leaves them to the level around it.
void OpenSavepoint();
void CloseSavepoint(bool keep);

// Delivers the pending batch (and queued tool changes). Does nothing while
// held, inside a handler or while an undo level is open.
void Deliver();
void Hold(bool on);
namespace Internal {
// How many handlers are running now: every change of the element database
// asks (changes a handler makes join the action and are not reported).
extern int gInHandler;
}  // namespace Internal
inline bool InHandler() { return Internal::gInHandler > 0; }
bool Pending();

// Handlers.
void CatchNewElement(API_ElemTypeID type, APIElementEventHandlerProc* proc);  // type 0: every type; proc null removes
void InstallObserver(APIElementEventHandlerProc* proc);
void CatchToolChange(APIToolChangeHandlerProc* proc);
void CatchProjectEvent(std::int32_t mask, APIProjectEventHandlerProc* proc);
// Calls the project-event handlers whose mask holds the event, now.
void SendProjectEvent(API_NotifyEventID event, std::int32_t param = 0);

// During delivery: the event being delivered (parent element, transformation).
bool CurrentParent(API_Element& parent);
bool CurrentTran(API_ActTranPars& pars);

// What was delivered: one entry per call of a handler.
struct Delivered {
    void* proc = nullptr;
    API_ElementDBEventID kind = APINotifyElement_None;
    API_Guid guid = APINULLGuid;
};
const std::vector<Delivered>& DeliveryLog();
void ClearDeliveryLog();

// Forgets pending events (a new project); with `handlers` also every handler.
void Reset(bool handlers);

}  // namespace HostModel::Notify
