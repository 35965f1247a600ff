// The distance within which plane positions count as one, at any scale.
#pragma once

#include "host/types/ApiBase.hpp"

#include <cmath>
#include <initializer_list>

// The caller's tolerance, widened by what doubles resolve at the coordinates'
// magnitude (the largest absolute coordinate involved), so that far from the
// origin rounding never decides, while a fraction of a millimetre still does.
// Every plane test of touching, crossing, collinearity or lying on a segment
// measures a distance against it (a cross product, an area, against it times
// a length).
inline double VF_ScaledTolerance(double tol, double magnitude)
{
    return std::fabs(tol) + 1e-12 * magnitude;
}

// The largest absolute coordinate of the points.
inline double VF_Magnitude(std::initializer_list<API_Coord> points)
{
    double m = 0.0;
    for (const API_Coord& p : points)
        m = std::fmax(m, std::fmax(std::fabs(p.x), std::fabs(p.y)));
    return m;
}
