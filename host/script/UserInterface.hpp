// One place to reset and check the host's user-interface state between runs:
// dialogs, the answer queue, menus, registered palettes, graphic input, the
// progress window and the modifier keys.
#pragma once

#include <string>

namespace HostUserInterface {

void Reset();
// Violations for what a finished run must not leave behind: answers left in
// the queue, an open progress window, open modal dialogs.
void CheckClean(const std::string& context);

}  // namespace HostUserInterface
