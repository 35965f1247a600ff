/*
 * Compares component ratios to decide whether two plane vectors are parallel; a component of the
 * other vector below the tolerance counts as zero.
 */
#include "framework/geometry/VF_Vector2D.hpp"

#include <cmath>

bool VF_Vector2D::IsParallelTo(VF_Vector2D const& other, double* ratio, double tol) const
{
    const double t = std::fabs(tol);
    bool parallel;
    double k = 0.0;
    if (std::fabs(other.x) >= t) {
        k = x / other.x;
        // For (2, 4) against (1, 2) both ratios are 2, so k is 2.
        if (std::fabs(other.y) >= t)
            parallel = std::fabs(k - y / other.y) <= std::fabs(t / other.y);
        else
            parallel = std::fabs(y) < t;
    } else if (std::fabs(x) >= t) {
        parallel = false;
    } else if (std::fabs(other.y) >= t) {
        k = y / other.y;
        parallel = true;
    } else {
        parallel = false;  // the other vector is null
    }
    if (parallel && ratio != nullptr)
        *ratio = k;
    return parallel;
}
