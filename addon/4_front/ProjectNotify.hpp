// The add-on's handler of the host's project events.
#pragma once

#include "host/types/ApiNotify.hpp"

// Installed for every project event; answers 0.
GSErrCode Notify_Project_Proc(API_NotifyEventID notifID, std::int32_t param);
