// The add-on's menus in the host: registration from the menu resources, the
// handler a menu choice calls, and the items' texts and flags ('SMIT',
// 'GMIF', 'SMIF').
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"

struct API_MenuItemRef {
    short menuResID;
    short itemIndex;  // from 1
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

using APIMenuCommandProc = GSErrCode (*)(const API_MenuParams* params);

// Menu item flags of 'GMIF' and 'SMIF'.
enum API_MenuItemFlag : std::int32_t {
    API_MenuItemDisabled = 1,
    API_MenuItemChecked = 2,
};

GSErrCode ACAPI_Register_Menu(short menuResID, short promptResID, short menuPosCode, short menuFlags);
GSErrCode ACAPI_Install_MenuHandler(short menuResID, APIMenuCommandProc handler);

namespace HostMenus {

bool IsRegistered(short menuResID);
std::string ItemText(short menuResID, short item);  // UTF-8
std::int32_t ItemFlags(short menuResID, short item);
// A user's choice of a menu item: calls the installed handler. Choosing an
// item of a menu that is not registered, has no handler or lacks the item is
// a script error (violation). Answers the handler's result.
GSErrCode Choose(short menuResID, short item);

void RegisterSelectors();
void Reset();

}  // namespace HostMenus
