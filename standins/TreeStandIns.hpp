// The stand-in of the tree part, registered by the add-on's stand-in module;
// tests register it directly.
#pragma once

#include "host/library/StandIn.hpp"

void RegisterTreeStandIns();
