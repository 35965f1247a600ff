// Small 3D vector helpers of the host's geometry library.
#pragma once

#include "host/types/ApiBase.hpp"

namespace Geometry {

// Unit normal of the triangle a, b, c (right-handed); zero for a degenerate one.
API_Coord3D NormVector3D(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c);
// Angle between two vectors in radians, 0 … π; 0 when either is null.
double GetVectors3DAngle(const API_Coord3D& u, const API_Coord3D& v);

}  // namespace Geometry
