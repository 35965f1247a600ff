// The 4×4 frames of a tree's branches: a branch grows along its own z axis,
// turned by its azimuth about z after being tipped to its elevation above
// the horizontal, shifted by its position along its parent's z axis. Header
// only: the tree part's stand-in draws the branches from the same frames.
#pragma once

#include <cmath>

namespace TreeFrames {

using Frame = double[4][4];

inline void BranchTransform(double p, double a, double b, Frame& m)
{
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double t[4][4] = {{ca * sb, -sa, ca * cb, 0}, {sa * sb, ca, sa * cb, 0}, {-cb, 0, sb, p}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = t[i][j];
}

inline void Multiply(const Frame& a, const Frame& b, Frame& out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}

inline void Identity(Frame& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

}  // namespace TreeFrames
