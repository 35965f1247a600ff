// Geometric edits of elements: translation, elevation, mirroring, rotation and
// resizing, applied to every coordinate an element's record and memo hold.
#pragma once

#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/model/Project.hpp"

namespace HostModel {

// The transformation of an edit, as handlers read it during edit events.
API_ActTranPars TranParsOf(const API_EditPars& pars);
// Applies the edit to a record and its memo (in place).
void ApplyEdit(API_Element& e, MemoData& memo, const API_ActTranPars& t);

// Moves (or copies, with copy true) one element; answers the guid after the
// edit. The undo-scope and lookup checks are the caller's.
GSErrCode EditElement(const API_Guid& guid, const API_ActTranPars& t, bool copy, API_Guid& result,
                      const char* call);

}  // namespace HostModel
