// The project file: one JSON document holding everything a project keeps
// between sessions (stories, databases, attributes, elements with their
// memos, parameters and user data, solid links, module data, the library
// list, tool defaults, window and story). Fields are written by name; bytes
// of a record that no named field covers are kept in a "raw" block only when
// they are not zero, so nothing is lost. The same project gives the same
// bytes. Observers, selection and the undo history are not saved.
//
// A project file is outside input: reading refuses anything malformed,
// truncated, of another version or inconsistent, naming where, and leaves
// the open project untouched.
#pragma once

#include <string>
#include <vector>

#include "host/model/Project.hpp"

namespace HostModel {

constexpr int kProjectFileVersion = 1;
// User data above this size is refused (the host caps user data at 1 MB).
constexpr std::size_t kMaxUserDataBytes = 1u << 20;

// What a document carries beside the project itself.
struct ProjectFileInfo {
    bool oldProject = false;             // the host sends the unique-id conversion event after opening
    std::vector<std::string> libraries;  // the active library folders, to load once the project is in place
};

// The document of a project.
std::string WriteProjectText(const Project& project);
// Builds a project from a document; false with a reason naming the place.
// `out` (and `info`) are only written on success.
bool ReadProjectText(const std::string& text, Project& out, std::string& error, ProjectFileInfo* info = nullptr);

// Writes the document through a temporary file beside the target that is
// renamed over it on success: a failed save leaves the old file whole.
bool WriteProjectFile(const Project& project, const std::string& path, std::string& error);
// Reads and checks a file; false with a reason (the project is untouched).
bool ReadProjectFile(const std::string& path, Project& out, std::string& error, ProjectFileInfo* info = nullptr);

// Test hook: the next save fails after writing this many bytes of the
// temporary file (-1: no failure).
void FailNextProjectWrite(long afterBytes);

}  // namespace HostModel
