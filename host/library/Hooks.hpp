// Test hooks of the library manager: failing part-file writes, the notes on
// refused part files and the log of parts written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace HostLibrary {

// The next `count` part-file writes fail after writing `afterBytes` bytes of the temporary file.
void FailWrites(int count, std::size_t afterBytes = 0);
// One line per refused part file ("library part <path>: <reason>"); each file is
// reported once per content it had.
const std::vector<std::string>& Notes();
std::vector<std::string> TakeNotes();
// Parts created, updated and saved, as "<action> <path>".
const std::vector<std::string>& WriteLog();
void LogWrite(const std::string& line);

}  // namespace HostLibrary
