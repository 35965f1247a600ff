// The stand-ins of the add-on's plateau and wall parts, registered by the
// add-on's stand-in module; tests register them directly.
#pragma once

#include "host/library/StandIn.hpp"

void RegisterAreaStandIns();
