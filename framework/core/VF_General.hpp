// General framework services. This file holds the library-part lookups that
// most commands start with; the class's other services join it here.
#pragma once

#include "framework/core/VF_String.hpp"
#include "host/api/ApiLibPart.hpp"

class VF_General {
public:
    // index = the part's library index, looked for among the active libraries,
    // then in the framework's folder beside the add-on, then in a folder the user
    // chooses; true when found. When not found and `alert` is set, an error alert
    // shows the message (a default text when it is empty).
    static bool GetLPIdxFullLib(VF_String const& name, long& index, bool alert, VF_String const& message,
                                API_LibTypeID type);
    // The same, adding the framework's folder without looking at the active libraries first.
    static bool GetLPIdxFullLibNoCheckLibs(VF_String const& name, long& index, bool alert, VF_String const& message,
                                           API_LibTypeID type);
};
