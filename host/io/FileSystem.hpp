// The host's file system object and its special folders, all rooted in the
// per-run host home folder:
//   <home>/settings/  special folder 14: settings, preferences, marker and temporary files
//   <home>/work/      special folder 6: working files
//   <home>/addons/    the folder holding the add-on's own file
#pragma once

#include <string>

#include "host/api/types/ApiErrors.hpp"
#include "host/io/Location.hpp"

namespace IO {

class FileSystem {
public:
    static constexpr int SettingsFolderId = 14;
    static constexpr int WorkFolderId = 6;

    // Answers ids 14 and 6 (the folder is created on first use); any other
    // id is APIERR_BADPARS.
    GSErrCode GetSpecialLocation(int id, Location* location) const;
};

extern FileSystem fileSystem;

}  // namespace IO

namespace HostHome {

// The current home folder: the one set last, else LANTOVA_HOST_HOME, else a
// fresh temporary folder made on first use.
std::string Path();
// Makes `folder` (created when missing) the home folder.
void Set(const std::string& folder);
// Makes a fresh, empty temporary home folder and returns it. Temporary homes
// are removed when the next one is made and at exit.
std::string MakeFresh();
// The add-on's own file, <home>/addons/LantovaPlus.so; its folder and an empty
// stand-in file are created when missing.
std::string OwnFile();

}  // namespace HostHome
