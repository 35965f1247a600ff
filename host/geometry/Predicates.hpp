// Orientation of three points decided exactly: a fast floating-point answer
// when its error bound allows, else the sign of the exact expansion. Topology
// decisions (ear tests, crossings) must not flip under rounding.
#pragma once

#include <cmath>

#include "host/types/ApiBase.hpp"

namespace HostGeometry {

namespace detail {

inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void TwoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void TwoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// Adds b to the nonoverlapping expansion e (n terms, increasing magnitude)
// into h; returns the new term count (zeros dropped).
inline int GrowExpansion(int n, const double* e, double b, double* h)
{
    double q = b;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        double sum, err;
        TwoSum(q, e[i], sum, err);
        q = sum;
        if (err != 0.0)
            h[k++] = err;
    }
    if (q != 0.0 || k == 0)
        h[k++] = q;
    return k;
}

}  // namespace detail

// +1 when c lies left of a->b (counter-clockwise turn), -1 right, 0 collinear.
inline int Orient2D(const API_Coord& a, const API_Coord& b, const API_Coord& c)
{
    const double detleft = (a.x - c.x) * (b.y - c.y);
    const double detright = (a.y - c.y) * (b.x - c.x);
    const double det = detleft - detright;
    const double bound = 3.3306690738754716e-16 * (std::fabs(detleft) + std::fabs(detright));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    if (bound == 0.0)
        return 0;
    // Exact: each difference is a two-term expansion, each product of two
    // such terms is exact as a two-term expansion, all summed exactly.
    double ax[2], ay[2], bx[2], by[2];
    detail::TwoDiff(a.x, c.x, ax[1], ax[0]);
    detail::TwoDiff(a.y, c.y, ay[1], ay[0]);
    detail::TwoDiff(b.x, c.x, bx[1], bx[0]);
    detail::TwoDiff(b.y, c.y, by[1], by[0]);
    double acc[64];
    int n = 0;
    auto add = [&](double v) {
        double tmp[64];
        n = detail::GrowExpansion(n, acc, v, tmp);
        for (int i = 0; i < n; ++i)
            acc[i] = tmp[i];
    };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double p, e;
            detail::TwoProduct(ax[i], by[j], p, e);
            add(p);
            add(e);
            detail::TwoProduct(ay[i], bx[j], p, e);
            add(-p);
            add(-e);
        }
    for (int i = n - 1; i >= 0; --i)
        if (acc[i] != 0.0)
            return acc[i] > 0.0 ? 1 : -1;
    return 0;
}

}  // namespace HostGeometry
