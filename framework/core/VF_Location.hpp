// A file-system path with "/" separators. A location is a VF_String: every
// string operation applies. A stored path has no trailing "/"; the null string
// is the empty location, which names nothing.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/io/Location.hpp"

class VF_Location : public VF_String {
public:
    VF_Location() = default;
    VF_Location(VF_String const& path) { Set(path); }
    VF_Location(VF_Location const&) = default;
    VF_Location& operator=(VF_Location const&) = default;
    ~VF_Location() = default;

    using VF_String::Set;
    // Copies a path text; one trailing "/" is dropped.
    void Set(VF_String const& path);
    // Takes the host location's path; a host error gives the null location.
    void Set(IO::Location const& location);

    operator IO::Location() const;
    // The path as the host renders it in the platform encoding; the null
    // string when the host cannot render it.
    VF_String GetPOSIXPath() const;

    void SetLastName(char const* name);
    void SetLastName(VF_String const& name);
    void SetLastNameExtension(VF_String const& extension);

    // The add-on's own file, or with `folder` the folder holding it.
    void AddOnLocation(bool folder);

    bool IsFolder() const;
    static GSErrCode MakeFolder(VF_String const& path);

    // Appends the files of the folder (optionally only those whose extension
    // is in the list, case ignored), descending into sub-folders when asked.
    bool GetFilesInFolder(VF_List<VF_String>* extensions, bool recursive, VF_List<VF_Location>* out);
    bool GetSubFolders(bool recursive, VF_List<VF_Location>* out);
};
