// The stand-ins of the add-on's band parts, registered by the add-on's
// stand-in module; tests register them directly.
#pragma once

#include "host/library/StandIn.hpp"

void RegisterBandStandIns();
