// Top-level user actions: a menu choice, a click, typing or a pick on a
// palette, a palette message of the host. Each runs to its end; then the
// modeless dialogs get their idle message, the hook installed by the project
// side runs (the notification batch), and answers left in the queue are a
// violation naming the action.
#pragma once

#include <functional>
#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/api/ModelessWindows.hpp"

namespace HostUser {

GSErrCode ChooseMenu(short menuResId, short item);
bool PaletteClick(short dialId, short item, unsigned modifierKeys = 0);
// A check box of a palette turned over.
bool PaletteToggle(short dialId, short item);
bool PaletteType(short dialId, short item, const std::string& utf8);
bool PaletteTypeReal(short dialId, short item, double value);
bool PalettePick(short dialId, short item, long value);
GSErrCode PaletteMessage(short dialId, API_PaletteMessageID message);

// Runs after every top-level action, before the queue is checked.
void SetAfterAction(std::function<void()> hook);

}  // namespace HostUser
