// The host's visible window and current database as the framework's element
// and selection code reads and switches them, and the stories' levels.
#pragma once

#include "host/types/ApiDatabase.hpp"

#include <cstdint>

namespace VF_Database {

// The kind of the visible window ('GWIN'); the host's error code.
GSErrCode WindowType(API_WindowTypeID& kind);
// The current database ('GDAT') and making one current again ('CDAT').
GSErrCode Current(API_WindowInfo& info);
GSErrCode Restore(const API_WindowInfo& info);
// Makes the single database of a kind current: floor plan (1) or 3D model (4).
GSErrCode SwitchTo(API_WindowTypeID kind);
// The level of the story with that index into `level`; false, and `level`
// untouched, when the story list cannot be read or holds no such story.
bool StoryLevel(std::int16_t floor, double& level);

}  // namespace VF_Database
