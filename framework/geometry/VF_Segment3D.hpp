// A segment in space from start to end.
#pragma once

#include "host/types/ApiBase.hpp"

struct VF_Segment3D {
    API_Coord3D start;
    API_Coord3D end;

    // The point at plan distance d from the start toward the end; z of the start.
    API_Coord3D CoordAtDistance(double const& d) const;
    // Height of the segment above the plan point p, extrapolated beyond its ends.
    double CoordZ(API_Coord3D const& p, double const& tol) const;
};
