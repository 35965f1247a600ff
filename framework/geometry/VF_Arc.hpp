// A circular (or elliptic) arc around a centre. Angles are radians from +x;
// the arc runs counter-clockwise when its end angle is above its start angle
// and clockwise when below. Two angles within 1e-5 make the null arc: every
// field 0 but ratio 1.
#pragma once

#include "framework/core/VF_List.hpp"
#include "host/types/ApiBase.hpp"

struct VF_Arc {
    API_Coord centre;
    double begAng;
    double endAng;
    double radius;   // for an ellipse the semi-axis along its local x
    double radius2;  // equal to radius for a circle
    double ratio;    // 1.0 for a circle
    double rotation; // of an ellipse's local x axis

    // Arc from beg to end around the given centre.
    void Set(API_Coord const& beg, API_Coord const& end, API_Coord const& centre, bool clockwise);
    // Arc from beg to end with the given signed sweep.
    void Set(API_Coord const& beg, API_Coord const& end, double const& sweep);
    // Arc from beg to end on the circle through `through`; the direction forced
    // by *clockwise or, with a null pointer, the one that passes `through`.
    // Three collinear points give the null arc: the edge is straight.
    void Set(API_Coord const& beg, API_Coord const& end, API_Coord const& through, bool* clockwise);

    // Centre of the circle through three points. Collinear points have none;
    // the result then stays finite (the middle of p1 and p3) and callers ask
    // IsCollinear to keep such an edge straight.
    static API_Coord Origin(API_Coord const& p1, API_Coord const& p2, API_Coord const& p3);
    static API_Coord3D Origin(API_Coord3D const& p1, API_Coord3D const& p2, API_Coord3D const& p3);
    // Whether three points lie on one line within the coordinate tolerance.
    static bool IsCollinear(API_Coord const& p1, API_Coord const& p2, API_Coord const& p3);

    bool IsNull() const { return radius == 0.0 && begAng == 0.0 && endAng == 0.0; }
    double Sweep() const { return endAng - begAng; }
    API_Coord Coord(double angle) const;
    bool IsPointOver(API_Coord const& p, double const& tol) const;
    double Length() const;
    // The arc split into n equal angular parts (n + 1 points).
    void GetArcCos(VF_List<API_Coord>& list, long const& n);
    // The arc split on a fixed grid of absolute angles, so that two arcs of one
    // circle share their inner points.
    void GetArcCos(VF_List<API_Coord>& list, long nLarge, long nSmall, double radiusLimit);
    void GetArcCos3D(VF_List<API_Coord3D>& list, long const& n);
    void GetArcCos3D(VF_List<API_Coord3D>& list, long nLarge, long nSmall, double radiusLimit);

    // The angle of p around c in [0, 2π); 0 when p sits on c.
    static double PointAngle(API_Coord const& c, API_Coord const& p);
    // The largest angular step π/2^m not above `step`.
    static double GridStep(double step);
    // The grid angles (multiples of h) strictly between start and end.
    static void GridAngles(double start, double end, double h, VF_List<double>& angles);

    void SetNull();
};
