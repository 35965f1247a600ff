// The project as a whole: new, open, save and close, with the project events
// the add-on catches (closed before the old project goes; new or opened once
// the new one is in place, the unique-id conversion right after an old
// project opens; before-save before writing). Projects live in
// <home>/projects/<name>/<name>.json beside their embedded library <name>/rfs.
#pragma once

#include <string>

namespace HostModel {

// A project name is one folder name: not empty, no path separator, not "."
// or "..", no control character.
bool ValidProjectName(const std::string& name, std::string& reason);
// <home>/projects/<name>/<name>.json
std::string ProjectFilePath(const std::string& name);

// Closes the open project (event 32) and starts a fresh one (event 1, or 2
// with `reset`).
void NewProjectWithEvents(bool reset = false);
// Reads the file first; on any refusal the open project stays as it was and
// no event is sent. Otherwise: 32, the project replaced, 4 (and 256 for an
// old project).
bool OpenProject(const std::string& path, std::string& error);
// Event 8, then the file written through a temporary file. On success the
// project is titled and remembers its file. A failed save leaves the old
// file whole and the project untitled as before.
bool SaveProject(const std::string& path, std::string& error);
// Saves under a project name (refused when the name is not valid).
bool SaveProjectNamed(const std::string& name, std::string& error);
// Event 32; the host then holds an empty untitled project without an event.
void CloseProject();

}  // namespace HostModel
