// General framework services: the library-part lookups that most commands
// start with, and small services over the host project and the system (the
// add-on's module data, the project's title, the photo-rendering engine,
// opening folders, documents and web pages, GUID texts). The class's other
// services join it here.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiBase.hpp"
#include "host/api/ApiLibPart.hpp"

// Messages of a download's callback.
enum VF_URL_Message : int {
    VF_URL_Opened = 0,
    VF_URL_Error = 1,  // also a time-out
    VF_URL_DataRead = 2,
    VF_URL_Finished = 3,
};
// (message, progress, user data) -> 1 stops the transfer, 0 lets it go on.
using VF_URL_CallBack = int (*)(VF_URL_Message message, double progress, void* user);

class VF_General {
public:
    // Fetches a URL into a file on the host's run loop, telling the callback
    // as the transfer opens, receives data, fails and ends. False when the
    // transfer did not start (the callback hears nothing then).
    static bool URLDownload(VF_String const& url, VF_Location const& target, VF_URL_CallBack callBack, void* user);

    // index = the part's library index, looked for among the active libraries,
    // then in the framework's folder beside the add-on, then in a folder the user
    // chooses; true when found. When not found and `alert` is set, an error alert
    // shows the message (a default text when it is empty).
    static bool GetLPIdxFullLib(VF_String const& name, long& index, bool alert, VF_String const& message,
                                API_LibTypeID type);
    // The same, adding the framework's folder without looking at the active libraries first.
    static bool GetLPIdxFullLibNoCheckLibs(VF_String const& name, long& index, bool alert, VF_String const& message,
                                           API_LibTypeID type);

    // Replaces the add-on's module data by the text; an empty text deletes it.
    static bool DoModuleDataStore(VF_String const& text);
    // The add-on's module data as text; false (and the empty text) when there is none.
    static bool DoModuleDataRead(VF_String& text);
    // The project file's name (empty while untitled); the flag tells whether
    // the project is untitled. True when the host answered.
    static bool HostProjectTitle(VF_String& title, bool* untitled);
    // 1 when the current rendering engine's menu name contains the text (case
    // ignored), 0 when not, -1 on a host error.
    static short CheckCurrentRenderingEngine(VF_String const& name);
    // Makes the first engine whose menu name contains the text current.
    static bool SetRenderingEngine(VF_String const& name);
    static bool OpenFolderByLoc(VF_Location& folder);
    static bool LaunchDocByLoc(VF_Location const& file);
    static bool LaunchDocByPath(VF_String const& path);
    static bool LaunchURLByPath(VF_String const& url);
    // The null GUID when the text is no GUID.
    static API_Guid StringToGuid(VF_String const& text);
    // The add-on's PDF documentation for the interface language, in the
    // "Documentation" folder beside the add-on: a language prefix, the name,
    // "_" and the first version number, the second one, the suffix, ".pdf"
    // (-1: no number). When that file is missing the international name is
    // used instead, whether or not it exists.
    static VF_Location DocLoc(VF_String const& name, short version1, short version2, VF_String const& suffix);
};
