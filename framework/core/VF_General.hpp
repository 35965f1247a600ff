// Small services over the host project and the system: the add-on's module
// data (one text), the project's title, the photo-rendering engine, opening
// folders, documents and web pages, and GUID texts.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/ApiBase.hpp"

class VF_General {
public:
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
};
