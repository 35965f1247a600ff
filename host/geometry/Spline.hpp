// The host's Bézier splines: a chain of cubic segments through the control
// points, each point with a direction record. Parameter t: its integer part is
// the segment, its fraction the position on it (0 … n − 1, or n when closed).
#pragma once

#include <cstdint>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/gsroot/Array.hpp"

namespace Geometry {

struct DirType {
    double lenPrev;  // length of the incoming tangent handle
    double lenNext;  // length of the outgoing tangent handle
    double dirAng;   // tangent direction, radians from +x
};

// The direction of a point from its neighbours: along prev -> next, with
// handles a third of the distances to each neighbour.
void SetBezierDirType(const API_Coord& prev, const API_Coord& cur, const API_Coord& next, DirType& dir);

// The evaluation record of a spline: the four control points of every segment.
class BezierDetails {
public:
    BezierDetails() = default;
    BezierDetails(std::int32_t n, const API_Coord* points, const DirType* dirs, bool closed);

    std::int32_t SegmentCount() const { return static_cast<std::int32_t>(segments_.size()); }
    double MaxParameter() const { return static_cast<double>(segments_.size()); }
    API_Coord Value(double t) const;
    API_Coord Derivative(double t) const;

private:
    struct Segment {
        API_Coord p[4];
    };
    std::vector<Segment> segments_;
    // Parameter t clamped to the chain: segment index and local fraction.
    void Locate(double t, std::size_t& seg, double& u) const;
    friend double SplineLen(const BezierDetails&, double, double);
};

API_Coord GetSplineVal(const BezierDetails& details, double t);
// Arc length between two parameters (adaptive Gauss–Legendre, relative
// error below 1e-9); negative when t1 < t0.
double SplineLen(const BezierDetails& details, double t0, double t1);
// The parameters that divide the spline (from its start) into stretches of
// arc length `step`, strictly before its end. `fromStart` and `first` name the
// starting point of the division; the division always starts at parameter 0.
GS::Array<double> DivSplinePart(const GS::Array<API_Coord>& points, const GS::Array<DirType>& dirs, bool closed,
                                bool fromStart, const API_Coord& first, double step);

}  // namespace Geometry
