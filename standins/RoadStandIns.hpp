#pragma once

// The road part's stand-in: the road in plan with its slopes to the terrain,
// its cut, fill and result bodies, and the drawing of a cross-section instance.
void RegisterRoadStandIns();
