// The add-on's four entry points, called by the host when it loads the
// add-on (CheckEnvironment, RegisterInterface, Initialize, in that order) and
// before it unloads it (FreeData). C linkage, so that a host can find them by
// name in the plug-in.
#pragma once

#include "host/api/ApiEnvironment.hpp"
#include "host/types/ApiErrors.hpp"

extern "C" {

// The add-on type: 2 (load at start-up and keep) in the host proper, else 0.
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface(void);
GSErrCode Initialize(void);
GSErrCode FreeData(void);

}
