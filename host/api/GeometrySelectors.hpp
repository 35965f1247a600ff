// The host's geometry services behind selector codes.
#pragma once

// Registers 'TRIP' (ACAPI_Goodies): triangulation of a simple polygon.
//   par1: API_ElementMemo* with coords 1 … n + 1 (the last repeating the
//         first) and pends {0, n + 1};
//   par2: API_Coord*** receiving a new handle of triangles, three corners each
//         (counter-clockwise); the caller frees it with BMKillHandle.
// Open contours, fewer than three distinct vertices or a self-crossing ring
// answer APIERR_BADPOLY.
void RegisterGeometrySelectors();
