// A host folder object over a real folder: enumeration with a callback, entry
// types, creation and deletion of entries.
#pragma once

#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/io/Location.hpp"

namespace IO {

class Folder {
public:
    enum OnMissing { Fail, Create };
    enum EntryType { FileEntry = 0, FolderEntry = 1 };

    // Called for every entry but "." and "..", in code-point order of the
    // names; returning false stops the enumeration (no error).
    using EnumCallback = bool (*)(const Folder& folder, const Name& name, bool isFolder, void* userData);

    Folder(const Location& location, OnMissing onMissing = Fail);

    GSErrCode GetStatus() const { return status_; }
    GSErrCode GetLocation(Location* location) const;

    GSErrCode Enumerate(EnumCallback callback, void* userData) const;
    // The type of an entry (FolderEntry or FileEntry); a missing entry is ErrNotFound.
    GSErrCode GetType(const Name& name, int* type) const;
    // Creates one level; an existing entry of that name is an error.
    GSErrCode CreateFolder(const Name& name, int accessDeniedTreatment = 0);
    // Deletes a file or an empty folder.
    GSErrCode Delete(const Name& name, int dataSafety = 0, int accessDeniedTreatment = 0);

private:
    std::string EntryPath(const Name& name) const;

    Location location_;
    std::string path_;
    GSErrCode status_ = NoError;
};

}  // namespace IO
