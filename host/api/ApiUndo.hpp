// Undoable commands. A body runs synchronously as one undo step; a body that
// answers non-zero has every change it made rolled back. A nested call runs
// inline inside the outer step with a save point of its own.
#pragma once

#include <functional>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoName, const std::function<GSErrCode()>& body);
