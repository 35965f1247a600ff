/*
 * Cuts the ring between an enlarged rectangle and a closed outline into two closed node lists.
 * ApplyIt loads the outline, marks the middle of each arc with status 0, picks the outline nodes
 * nearest two opposite corners and hands them to DoClockwise, whose walks run backwards along the
 * outline. Where a walk begins or ends at the middle of an arc, AddPCM or AddCME puts in half an
 * arc. The 0 marks steer both the walks and UpdCode, which has to come last because it overwrites
 * them.
 */
#include "framework/geometry/Divide.hpp"

#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/geometry/VF_Segment2D.hpp"

Divide::Divide() { Reset(); }

Divide::~Divide() { Reset(); }

void Divide::Reset()
{
    margin = 0.0;
    box = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    boxOutline.Reset();
    outlineNodes.Reset();
    firstPart.Reset();
    secondPart.Reset();
}

bool Divide::ApplyIt(VF_Box3D& inBox, VF_Poly& outline, double inMargin)
{
    margin = inMargin;
    box = inBox;
    outlineNodes.Reset();
    outline.GetCoordLongList(outlineNodes, 2);
    long n = outlineNodes.GetCount();
    // Two equal nodes at the end count as one: with n = 6 and nodes 4 and 5 equal, node 5 goes and
    // node 4 takes over -1, the mark of the closing node.
    if (n >= 2 && std::fabs(outlineNodes[n - 1].c.x - outlineNodes[n - 2].c.x) < 1e-7 &&
        std::fabs(outlineNodes[n - 1].c.y - outlineNodes[n - 2].c.y) < 1e-7) {
        outlineNodes.DeleteLast();
        --n;
        outlineNodes[n - 1].status = -1;
    }
    // From here on status 0 marks an arc's middle point.
    for (long i = 0; i + 1 < n; ++i)
        if (outlineNodes[i].status == 900)
            outlineNodes[i + 1].status = 0;
    box.xMin -= margin;
    box.yMin -= margin;
    box.xMax += margin;
    box.yMax += margin;
    boxOutline.Reset();
    // DoClockwise picks these by index: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right, 4
    // bottom-left again.
    boxOutline.AddData({{box.xMin, box.yMin}, 15}, -1);
    boxOutline.AddData({{box.xMin, box.yMax}, 15}, -1);
    boxOutline.AddData({{box.xMax, box.yMax}, 15}, -1);
    boxOutline.AddData({{box.xMax, box.yMin}, 15}, -1);
    boxOutline.AddData({{box.xMin, box.yMin}, -1}, -1);
    // The parts are filled only on the way to true; after false they hold whatever they held
    // before the call.
    if (n < 2)
        return false;
    auto nearest = [&](const API_Coord& corner, long skip) {
        long best = -1;
        double bestDist = 0.0;
        for (long i = 0; i <= n - 2; ++i) {
            // An arc's centre does not lie on the outline, so it cannot be a cut point. Of equally
            // near nodes the lowest index wins.
            if (i == skip || outlineNodes[i].status == 900)
                continue;
            const double d = std::hypot(outlineNodes[i].c.x - corner.x, outlineNodes[i].c.y - corner.y);
            if (best < 0 || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        return best;
    };
    long i1 = nearest({box.xMin, box.yMin}, -1);
    if (i1 < 0)
        return false;
    long i2 = nearest({box.xMax, box.yMax}, i1);
    if (i2 < 0)
        return false;
    DoClockwise(i1, i2);
    UpdCode(firstPart);
    UpdCode(secondPart);
    return true;
}

void Divide::Walk(VF_List<VF_CoordLong>& part, long from, long to)
{
    const long n = outlineNodes.GetCount();
    // Backwards; a walk that passes index 1 goes on at n - 1, the node that
    // closes the ring, so node 0 itself is never visited by a wrapping walk.
    std::vector<long> seq;
    // With n = 8, a walk from 5 to 2 visits 5, 4, 3, 2, and one from 2 to 5 visits 2, 1, 7, 6, 5.
    if (from >= to) {
        for (long i = from; i >= to; --i)
            seq.push_back(i);
    } else {
        for (long i = from; i >= 1; --i)
            seq.push_back(i);
        for (long i = n - 1; i >= to; --i)
            seq.push_back(i);
    }
    for (std::size_t p = 0; p < seq.size(); ++p) {
        const long k = seq[p];
        if (outlineNodes[k].status == 0 && p == 0 && k >= 2 && k + 1 < n) {
            AddPCM(part, k);
            ++p;  // on with the arc's start, two places further down
            continue;
        }
        // The arc's end, k + 1, went into the part one step earlier, so only the centre and the
        // two points after it are still needed.
        if (outlineNodes[k].status == 0 && p + 1 == seq.size() && k >= 2 && k + 1 < n) {
            AddCME(part, k);
            break;
        }
        part.AddData(outlineNodes[k], -1);
    }
}

// The outline has to run clockwise: only then does the way back from the top-right node to the
// bottom-left one follow the terrain's upper left side, leaving the terrain outside the first
// part.
void Divide::DoClockwise(long& i1, long& i2)
{
    firstPart.Reset();
    secondPart.Reset();
    for (long b = 0; b <= 2; ++b)
        firstPart.AddData(boxOutline[b], -1);
    for (long b = 2; b <= 4; ++b)
        secondPart.AddData(boxOutline[b], -1);
    Walk(firstPart, i2, i1);
    Walk(secondPart, i1, i2);
}

bool Divide::HalfArc(long k, API_Coord& centre, double& radius, double& sweep) const
{
    // An arc takes four places: start k - 2, centre k - 1, middle k, end k + 1. Walk checks k
    // against both ends of the list before it comes here.
    const API_Coord a = outlineNodes[k - 2].c, b = outlineNodes[k].c, c = outlineNodes[k + 1].c;
    const API_Coord node = outlineNodes[k - 1].c;
    radius = std::hypot(a.x - node.x, a.y - node.y);
    VF_Arc arc;
    arc.Set(a, c, b, nullptr);
    centre = arc.centre;
    sweep = arc.Sweep();
    return !arc.IsNull();
}

void Divide::AddPCM(VF_List<VF_CoordLong>& list, long k)
{
    API_Coord centre;
    double r, s;
    HalfArc(k, centre, r, s);
    const API_Coord b = outlineNodes[k].c;
    // A quarter of the sweep back from the middle is halfway to the start: for an arc from 0 to 90
    // degrees, 45 - 22.5 = 22.5.
    const double w = VF_Segment2D::AngleRad(centre, b, 1e-7) - s / 4.0;
    // Entered as 15 rather than with its own 0, which would make UpdCode swap it with the centre
    // that follows.
    list.AddData({b, 15}, -1);
    list.AddData({outlineNodes[k - 1].c, 900}, -1);
    list.AddData({{centre.x + r * std::cos(w), centre.y + r * std::sin(w)}, 3015}, -1);
}

void Divide::AddCME(VF_List<VF_CoordLong>& list, long k)
{
    API_Coord centre;
    double r, s;
    HalfArc(k, centre, r, s);
    const API_Coord c = outlineNodes[k + 1].c;
    // Here the count starts from the arc's end: for 0 to 90 degrees, 90 - 22.5 = 67.5, halfway
    // between end and middle.
    const double w = VF_Segment2D::AngleRad(centre, c, 1e-7) - s / 4.0;
    list.AddData(outlineNodes[k - 1], -1);
    list.AddData({{centre.x + r * std::cos(w), centre.y + r * std::sin(w)}, 3015}, -1);
    list.AddData({outlineNodes[k].c, 3015}, -1);
}

void Divide::UpdCode(VF_List<VF_CoordLong>& list)
{
    const long m = list.GetCount();
    if (m == 0)
        return;
    for (long i = 0; i < m; ++i)
        if (list[i].status == -1)
            list[i].status = 15;
    // A backward walk meets an arc as end, middle, centre, start: the centre goes first.
    for (long i = 1; i < m; ++i)
        if (list[i].status == 900 && list[i - 1].status == 0) {
            const VF_CoordLong t = list[i];
            list[i] = list[i - 1];
            list[i - 1] = t;
        }
    // A whole arc walked as 3015, 0, 900, 15 stands as 3015, 900, 0, 15 after the swap and leaves
    // this loop as 15, 900, 3015, 3015.
    for (long i = 0; i < m; ++i) {
        if (list[i].status == 900) {
            for (long k = i + 1; k <= i + 2 && k < m; ++k)
                list[k].status = 3015;
            i += 2;
            continue;
        }
        list[i].status = 15;
    }
    VF_CoordLong first = list[0];
    first.status = -1;
    list.AddData(first, -1);
}
