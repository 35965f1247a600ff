// The add-on's four entry points, called by the host when it loads the
// add-on (CheckEnvironment, RegisterInterface, Initialize, in that order) and
// before it unloads it (FreeData). C linkage, so that a host can find them by
// name in the plug-in.
#pragma once

#include "host/api/ApiEnvironment.hpp"
#include "host/api/Menus.hpp"
#include "host/types/ApiErrors.hpp"

extern "C" {

// The add-on type: 2 (load at start-up and keep) in the host proper, else 0.
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface(void);
GSErrCode Initialize(void);
GSErrCode FreeData(void);

}

// The menu handlers, one per language menu (32500 to 32506), and the command
// handler behind them; `menuResId` is the handler's own menu.
GSErrCode MenuCommandHandler_ITA(const API_MenuParams* params);
GSErrCode MenuCommandHandler_INT(const API_MenuParams* params);
GSErrCode MenuCommandHandler_FRA(const API_MenuParams* params);
GSErrCode MenuCommandHandler_GER(const API_MenuParams* params);
GSErrCode MenuCommandHandler_ESP(const API_MenuParams* params);
GSErrCode MenuCommandHandler_JAP(const API_MenuParams* params);
GSErrCode MenuCommandHandler_RUS(const API_MenuParams* params);
void MenuCommandHandler(const API_MenuParams* params, short const& menuResId);

// The About window of the menu and of the palette's first button.
void ShowAbout();
// The menu handler's first-call state, back to a fresh load (for a new session).
void ResetMenuFirstCall();
