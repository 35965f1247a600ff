// One place to reset and check the host's user-interface state between runs:
// dialogs, the answer queue, menus, registered palettes, graphic input, the
// progress window and the modifier keys.
#pragma once

#include <string>
#include <vector>

namespace HostUserInterface {

void Reset();
// Violations for what a finished run must not leave behind: answers left in
// the queue, an open progress window, open modal dialogs.
void CheckClean(const std::string& context);
// The same leftovers as problem texts, changing nothing (for tear-down reports).
void Problems(std::vector<std::string>& problems);

}  // namespace HostUserInterface
