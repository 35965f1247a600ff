/*
 * Checks spline evaluation, length and division into equal arcs, then normals and angles of 3D
 * vectors. The spline tests share one five-point wave. Its length is compared with a fine polyline
 * built from evaluated points, and the division is then checked through that length function. In
 * both, a curve parameter's whole part picks the segment, so whole numbers fall on control points.
 */
#include "host/geometry/Spline.hpp"
#include "host/geometry/Vector3D.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


// Length by a fine polyline: an oracle independent of the quadrature.
double PolylineLength(const Geometry::BezierDetails& d, double t0, double t1, int steps)
{
    double len = 0;
    API_Coord prev = Geometry::GetSplineVal(d, t0);
    for (int i = 1; i <= steps; ++i) {
        const API_Coord p = Geometry::GetSplineVal(d, t0 + (t1 - t0) * i / steps);
        len += std::hypot(p.x - prev.x, p.y - prev.y);
        prev = p;
    }
    return len;
}

struct Wave {
    GS::Array<API_Coord> pts{{0, 0}, {3, 2}, {7, -1}, {10, 4}, {12, 0}};
    GS::Array<Geometry::DirType> dirs;
    Wave()
    {
        dirs.SetSize(pts.GetSize());
        // An end point has only one neighbour, so it stands in for the missing one: i = 0 passes
        // points 0, 0, 1 and i = 4 passes points 3, 4, 4.
        for (unsigned i = 0; i < pts.GetSize(); ++i)
            Geometry::SetBezierDirType(pts[i == 0 ? 0 : i - 1], pts[i], pts[i + 1 < pts.GetSize() ? i + 1 : i], dirs[i]);
    }
};

TEST(Spline, PassesThroughControlPointsAndMeasuresLength)
{
    Wave w;
    std::vector<API_Coord> p(w.pts.begin(), w.pts.end());
    std::vector<Geometry::DirType> d(w.dirs.begin(), w.dirs.end());
    const Geometry::BezierDetails open(5, p.data(), d.data(), false);
    for (int i = 0; i < 5; ++i) {
        const API_Coord v = Geometry::GetSplineVal(open, i);
        EXPECT_NEAR(v.x, p[i].x, 1e-12);
        EXPECT_NEAR(v.y, p[i].y, 1e-12);
    }
    EXPECT_NEAR(Geometry::SplineLen(open, 0.001, 3.999), PolylineLength(open, 0.001, 3.999, 400000), 1e-6);
    // A straight spline with handles along the line measures the distance.
    const API_Coord line[2] = {{0, 0}, {3, 4}};
    const Geometry::DirType ld[2] = {{0, 1, std::atan2(4, 3)}, {1, 0, std::atan2(4, 3)}};
    EXPECT_NEAR(Geometry::SplineLen(Geometry::BezierDetails(2, line, ld, false), 0, 1), 5.0, 1e-12);
    // Closed: the extra segment runs back to the first point.
    const Geometry::BezierDetails closed(5, p.data(), d.data(), true);
    const API_Coord back = Geometry::GetSplineVal(closed, 5.0);
    EXPECT_NEAR(back.x, 0, 1e-12);
    // Closing adds a fifth segment, so the parameter runs to 5 instead of 4 and the length must
    // grow.
    EXPECT_GT(Geometry::SplineLen(closed, 0, 5), Geometry::SplineLen(open, 0, 4));
}

TEST(Spline, DivisionGivesEqualArcLengths)
{
    Wave w;
    std::vector<API_Coord> p(w.pts.begin(), w.pts.end());
    std::vector<Geometry::DirType> d(w.dirs.begin(), w.dirs.end());
    const Geometry::BezierDetails det(5, p.data(), d.data(), false);
    const double total = Geometry::SplineLen(det, 0, 4);
    // 7.3 steps fit in the curve, so seven division points are due, and the remaining 0.3 of a
    // step yields none.
    const double step = total / 7.3;
    const GS::Array<double> ts = Geometry::DivSplinePart(w.pts, w.dirs, false, true, w.pts[0], step);
    ASSERT_EQ(ts.GetSize(), 7u);
    for (unsigned i = 0; i < ts.GetSize(); ++i)
        EXPECT_NEAR(Geometry::SplineLen(det, 0, ts[i]), step * (i + 1), 1e-7 * total);
    // A zero step must give an empty list, not an endless division.
    EXPECT_TRUE(Geometry::DivSplinePart(w.pts, w.dirs, false, true, w.pts[0], 0.0).IsEmpty());
}

TEST(Vectors3D, NormalsAndAngles)
{
    const API_Coord3D n = Geometry::NormVector3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_DOUBLE_EQ(n.z, 1.0);
    // The cross product of the edges is (-1, 0, 1), which leans 45 degrees from the z axis.
    const API_Coord3D tilted = Geometry::NormVector3D({0, 0, 0}, {1, 0, 1}, {0, 1, 0});
    EXPECT_NEAR(Geometry::GetVectors3DAngle(tilted, n), std::numbers::pi / 4, 1e-15);
    // The cosine here differs from -1 by about 5e-19, less than a double can hold, so an angle
    // taken from the cosine alone would come out as exactly pi.
    EXPECT_NEAR(Geometry::GetVectors3DAngle({1, 0, 0}, {-1, 1e-9, 0}), std::numbers::pi - 1e-9, 1e-15);
    EXPECT_EQ(Geometry::GetVectors3DAngle({0, 0, 0}, {1, 0, 0}), 0.0);
    const API_Coord3D flat = Geometry::NormVector3D({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(flat.x, 0.0);
}

}  // namespace
