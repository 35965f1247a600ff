/*
 * Samples a band's two edges, looks up the terrain height at the samples and converts points
 * between plan and part coordinates. Heights runs Densify on both edges, sends the points to the
 * mesh as one list and copies the heights back by position. Frame holds how a part is placed; its
 * list overloads apply the single-point conversion in place and leave heights and node statuses
 * alone.
 */
#include "addon/2_sites/linear/RoadProfile.hpp"

#include <cmath>

#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Segment2D.hpp"

namespace RoadProfile {

namespace {

constexpr int kParts = 8;

API_Coord Plan(const VF_Coord3DLong& n) { return API_Coord{n.c.x, n.c.y}; }

}  // namespace

bool Densify(const VF_List<VF_Coord3DLong>& edge, VF_List<API_Coord3D>& profile)
{
    profile.Reset();
    const long n = edge.GetCount();
    if (n == 0)
        return false;
    long i = 0;
    // Each pass handles one segment or arc and leaves out its end node, which is the next pass's
    // first node or is added after the loop. A segment from x = 0 to x = 8 gives 0 to 7 here and 8
    // at the end.
    while (n - i >= 2) {
        const VF_Coord3DLong& first = edge[i];
        profile.AddData(first.c, -1);
        // A middle point counts only when a node follows it; otherwise the step to it is taken as
        // straight.
        const bool arc = edge[i + 1].status == 2 && n - i >= 3;
        if (arc) {
            VF_Arc a{};
            a.Set(Plan(first), Plan(edge[i + 2]), Plan(edge[i + 1]), nullptr);
            if (a.IsNull()) {
                // Three points on a line: the "arc" is the straight run to its end.
                for (int k = 1; k < kParts; ++k) {
                    const API_Coord p =
                        VF_Segment2D::CoordAtDistance(Plan(first), Plan(edge[i + 2]),
                                                      std::hypot(edge[i + 2].c.x - first.c.x,
                                                                 edge[i + 2].c.y - first.c.y) * k / kParts);
                    profile.AddData(API_Coord3D{p.x, p.y, 0.0}, -1);
                }
            } else {
                for (int k = 1; k < kParts; ++k) {
                    // Equal angle steps give equal lengths of arc: a quarter turn advances by
                    // 11.25 degrees a step.
                    const double t = a.begAng + k * (a.endAng - a.begAng) / kParts;
                    profile.AddData(API_Coord3D{a.centre.x + a.radius * std::cos(t), a.centre.y + a.radius * std::sin(t), 0.0},
                                    -1);
                }
            }
            i += 2;
        } else {
            const API_Coord p = Plan(first), q = Plan(edge[i + 1]);
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            for (int k = 1; k < kParts; ++k) {
                const API_Coord c = VF_Segment2D::CoordAtDistance(p, q, length * k / kParts);
                profile.AddData(API_Coord3D{c.x, c.y, 0.0}, -1);
            }
            i += 1;
        }
    }
    profile.AddData(edge[n - 1].c, -1);
    return true;
}

bool Heights(API_Element& terrain, double lowest, double highest, const VF_List<VF_Coord3DLong>& left,
             const VF_List<VF_Coord3DLong>& right, VF_List<API_Coord3D>& leftProfile,
             VF_List<API_Coord3D>& rightProfile)
{
    if (!Densify(left, leftProfile) || !Densify(right, rightProfile))
        return false;
    VF_List<VF_Coord3DLong> all;
    for (const VF_List<API_Coord3D>* side : {&leftProfile, &rightProfile})
        for (long i = 0; i < side->GetCount(); ++i)
            all.AddData(VF_Coord3DLong{(*side)[i], 0}, -1);
    Mesh mesh;
    double lo = lowest, hi = highest;
    if (!mesh.HeightsPoly2(terrain, all, lo, hi))
        return false;
    const long nl = leftProfile.GetCount();
    for (long i = 0; i < nl; ++i)
        leftProfile[i].z = all[i].c.z;
    // The right points follow the left ones in the joint list: with 9 left points, right point 0
    // is entry 9. This needs the lookup to keep the list's count and order.
    for (long i = 0; i < rightProfile.GetCount(); ++i)
        rightProfile[i].z = all[nl + i].c.z;
    return true;
}

Frame Frame::Of(const API_Element& part)
{
    Frame f;
    f.pos = part.object.pos;
    f.angle = part.object.angle;
    f.mirrored = part.object.reflected;
    return f;
}

API_Coord Frame::ToPlan(API_Coord p) const
{
    // Mirroring must come before the turn, as ToPart undoes them in the opposite order. With
    // position (10, 5), a quarter turn and mirroring, (2, 1) becomes (-2, 1), then (-1, -2), then
    // (9, 3).
    if (mirrored)
        p.x = -p.x;
    if (angle != 0.0) {
        const double c = std::cos(angle), s = std::sin(angle);
        p = API_Coord{p.x * c - p.y * s, p.x * s + p.y * c};
    }
    return API_Coord{p.x + pos.x, p.y + pos.y};
}

API_Coord Frame::ToPart(API_Coord p) const
{
    // The steps of ToPlan are undone last to first, with the opposite turn: (9, 3) becomes (-1,
    // -2), then (-2, 1), then (2, 1).
    p = API_Coord{p.x - pos.x, p.y - pos.y};
    if (angle != 0.0) {
        const double c = std::cos(angle), s = std::sin(angle);
        p = API_Coord{p.x * c + p.y * s, -p.x * s + p.y * c};
    }
    if (mirrored)
        p.x = -p.x;
    return p;
}

namespace {

template <class List, class F>
void Each(List& list, F f)
{
    for (long i = 0; i < list.GetCount(); ++i)
        f(list[i]);
}

}  // namespace

void Frame::ToPlan(VF_List<API_Coord3D>& points) const
{
    Each(points, [&](API_Coord3D& p) {
        const API_Coord q = ToPlan(API_Coord{p.x, p.y});
        p.x = q.x;
        p.y = q.y;
    });
}

void Frame::ToPart(VF_List<API_Coord3D>& points) const
{
    Each(points, [&](API_Coord3D& p) {
        const API_Coord q = ToPart(API_Coord{p.x, p.y});
        p.x = q.x;
        p.y = q.y;
    });
}

void Frame::ToPlan(VF_List<VF_Coord3DLong>& nodes) const
{
    // Arc nodes can be converted one by one: moving, turning and mirroring keep a middle point on
    // its arc, and the three-point form stores no turning sense that mirroring would reverse.
    Each(nodes, [&](VF_Coord3DLong& n) {
        const API_Coord q = ToPlan(API_Coord{n.c.x, n.c.y});
        n.c.x = q.x;
        n.c.y = q.y;
    });
}

void Frame::ToPart(VF_List<VF_Coord3DLong>& nodes) const
{
    Each(nodes, [&](VF_Coord3DLong& n) {
        const API_Coord q = ToPart(API_Coord{n.c.x, n.c.y});
        n.c.x = q.x;
        n.c.y = q.y;
    });
}

void Frame::ToPlan(VF_List<VF_CoordLong>& nodes) const
{
    Each(nodes, [&](VF_CoordLong& n) { n.c = ToPlan(n.c); });
}

void Frame::ToPart(VF_List<VF_CoordLong>& nodes) const
{
    Each(nodes, [&](VF_CoordLong& n) { n.c = ToPart(n.c); });
}

void Move(VF_List<API_Coord3D>& points, const API_Coord& origin)
{
    // This is a shift alone; unlike Frame::ToPart it neither turns nor mirrors. Origin (10, 5)
    // takes (12, 9) to (2, 4).
    Each(points, [&](API_Coord3D& p) {
        p.x -= origin.x;
        p.y -= origin.y;
    });
}

void Move(VF_List<VF_CoordLong>& nodes, const API_Coord& origin)
{
    Each(nodes, [&](VF_CoordLong& n) {
        n.c.x -= origin.x;
        n.c.y -= origin.y;
    });
}

}  // namespace RoadProfile
