// What the project update command does for plateaus, walls and retaining
// walls, and the element-event handlers of walls and retaining walls.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"

// The update of the selection when it holds only walls (each updated, 51 when
// any failed; 42 when the floor plan cannot be made current), or exactly one
// plateau part or retaining wall. False when the selection is none of these.
bool UpdateAreaSelection(long selected, CodeErrs& code);

// Fills the wall and retaining-wall slots of the notification collector.
void InstallAreaNotify();
