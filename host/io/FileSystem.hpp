// The host's file system object and its special folders, all rooted in the
// per-run host home folder:
//   <home>/settings/  special folder 14: settings, preferences, marker and temporary files
//   <home>/work/      special folder 6: working files
//   <home>/addons/    the folder holding the add-on's own file
#pragma once

#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/io/Location.hpp"

namespace IO {

class FileSystem {
public:
    static constexpr int SettingsFolderId = 14;
    static constexpr int WorkFolderId = 6;

    // Answers ids 14 and 6 (the folder is created on first use); any other
    // id is APIERR_BADPARS.
    GSErrCode GetSpecialLocation(int id, Location* location) const;
    // Renames a file, replacing the target in one step (both in one folder
    // tree): a reader sees the old file or the new one, never a mixture.
    GSErrCode Move(const Location& from, const Location& to) const;
};

extern FileSystem fileSystem;

}  // namespace IO

namespace HostHome {

// The current home folder: the one set last, else LANTOVA_HOST_HOME, else a
// fresh temporary folder made on first use.
std::string Path();
// The add-on's own file, <home>/addons/LantovaPlus.so; its folder and an empty
// stand-in file are created when missing.
std::string OwnFile();

}  // namespace HostHome
