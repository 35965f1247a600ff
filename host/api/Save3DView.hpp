// Saving the 3D view as a library part ('SAVE' with file type 17): the bodies
// the 3D window shows, after their solid links and in absolute coordinates,
// become a part whose 3D script reads them back from its BODY section and
// whose 2D script draws their top view.
#pragma once

#include <string>

#include "host/types/ApiErrors.hpp"

namespace HostSave {

// The 3D script the part is written with; `fileName` is the saved file's name.
std::string SavedViewScript(const std::string& fileName);

// Writes the part at `path` (replacing an older file, through a temporary
// one) and loads it when the path lies in a loaded library. APIERR_NO3D when
// nothing shown has a body, APIERR_READONLY inside the built-in library,
// APIERR_GENERAL when the bodies are too large for a part the library would
// read back or the file cannot be written; `error` then says why and no file
// is left behind.
GSErrCode Save3DView(const std::string& path, std::string& error);

}  // namespace HostSave
