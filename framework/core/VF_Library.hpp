// The host's active libraries as the framework sees them: listing them, the
// project's embedded library, loading the framework's library folder beside
// the add-on, and asking the user for a library folder.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"

// The framework's library folder, in the folder that holds the add-on.
constexpr const char* kFullLibraryStr = "TRB_Library";
// The add-on's name, the prefix of the library-folder dialog's title.
constexpr const char* sett_ADDON_NAME = "LantovaPlus";

class VF_Library {
public:
    // The active libraries, the embedded library first; false on a host error.
    static bool Libraries(VF_List<VF_Location>& libraries);
    // The host's error code; the location is set only when the project has an embedded library.
    static int GetEmbeddedLibraryLocation(VF_Location& location);
    // Makes sure the framework's folder beside the add-on is active; with check
    // set, nothing is added when it already is. True unless the host refuses it.
    static bool Load(bool check);
    // The host's folder dialog; the chosen folder becomes an active library.
    // False on cancel or when the host refuses the folder.
    static bool Ask(VF_String const& message, bool withAddOnName);
};
