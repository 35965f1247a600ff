// The stand-ins of the terrain model's plan annotations: gradient arrows,
// level markers (single and nets) and point markers. They draw in the plan
// only: annotations have no body and take no part in cut and fill.
#pragma once

#include "host/library/StandIn.hpp"

void RegisterMarkerStandIns();
