// The host's visible window and current database as the framework's element
// and selection code reads and switches them.
#pragma once

#include "host/types/ApiDatabase.hpp"

namespace VF_Database {

// The kind of the visible window ('GWIN'); the host's error code.
GSErrCode WindowType(API_WindowTypeID& kind);
// The current database ('GDAT') and making one current again ('CDAT').
GSErrCode Current(API_WindowInfo& info);
GSErrCode Restore(const API_WindowInfo& info);
// Makes the single database of a kind current: floor plan (1) or 3D model (4).
GSErrCode SwitchTo(API_WindowTypeID kind);

}  // namespace VF_Database
