// The SOSI commands: the import from the inputs palette in one of its three
// modes, the drawing import into a worksheet, and the coordinate locator of a
// worksheet (placed, or its settings edited).
#pragma once

#include "host/types/ApiParams.hpp"

struct SOSICoLPData;

// 0 terrain input, 1 SOSI objects, 2 drawing.
void SOSILoadCommand(short mode);
void SOSIImpCommand();
void SOSIObjCommand();
// The choice dialog, then the import in the chosen mode.
void SOSIImportCommand();

// The locator's record moved out of (mode 0) or into (mode 1) its
// parameters; false at the first parameter the part lacks.
bool SOSICoLPMove(API_AddParType** params, SOSICoLPData& record, short mode);
