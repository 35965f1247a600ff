// The length of a host element. It lives in the geometry layer because the
// outlines of polygon elements and splines are measured here.
#include "framework/geometry/VF_ElementLength.hpp"

#include "framework/core/VF_Element.hpp"
#include "framework/core/quendra.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_PolyElement.hpp"
#include "host/geometry/Spline.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Arcs and circles, circular or elliptic: the angle span runs counter-
// clockwise from the begin angle, a full turn added when the end does not
// lie beyond it.
double ArcLength(const API_ArcType& arc)
{
    const double q = arc.ratio;
    double span = kTwoPi;
    if (!arc.whole) {
        double end = arc.endAng;
        // An arc from 5.0 to 1.0 ends at 7.283 and spans 2.283; equal angles count as a full turn.
        if (arc.begAng >= end)
            end += kTwoPi;
        span = end - arc.begAng;
    }
    if (q >= 0.9999999 && q <= 1.0000001)
        return span * arc.r;
    // The ratio divides the first semi-axis to give the second: r = 2 with ratio 2 gives b = 1,
    // and the span is multiplied by √2.5 = 1.581.
    const double b = arc.r / q;
    return std::sqrt((arc.r * arc.r + b * b) / 2) * span;
}

template <typename T>
long Count(T** h)
{
    // This counts slots, including a slot 0 that holds no node; a null handle counts as empty.
    return h == nullptr ? 0 : static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(h)) / sizeof(T));
}

bool ReadMemo(const API_Element& e, API_ElementMemo& memo, bool* failed)
{
    // Zeroed first, so that disposing after a failed read meets null handles and not stray values.
    // After success the caller must dispose the memo; the failure flag is only ever raised here,
    // so callers clear it beforehand.
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(e.header.guid, &memo, kVF_PolyMemoMask) == NoError)
        return true;
    ACAPI_DisposeElemMemoHdls(&memo);
    if (failed != nullptr)
        *failed = true;
    return false;
}

// Sum of the edges of contours [first .. last]; counts are checked against the
// memo's handles, so a record that claims more than the memo holds stops early.
double ContourEdges(const API_ElementMemo& memo, long nCoords, long nContours, bool allContours)
{
    // Nodes are numbered from 1, so the highest valid index is one below the slot count. A null
    // handle gives -1 and no loop runs.
    const long coords = std::min(nCoords, Count(memo.coords) - 1);
    const long contours = std::min(nContours, Count(memo.pends) - 1);
    const long arcs = Count(memo.parcs);
    double sum = 0;
    for (long c = 1; c <= contours; ++c) {
        // Each contour starts after the previous one's end index. With ends 0, 5, 10 the second
        // holds nodes 6 to 10, and its four edges start at nodes 6 to 9.
        const long first = (*memo.pends)[c - 1] + 1;
        const long last = std::min<long>((*memo.pends)[c], coords);
        // The lower bound keeps a negative end index in the memo from leading below node 1.
        for (long i = std::max(first, 1L); i < last; ++i) {
            const API_Coord& a = (*memo.coords)[i];
            const API_Coord& b = (*memo.coords)[i + 1];
            const API_PolyArc* arc = nullptr;
            // An arc belongs to the edge whose start node equals its begIndex; the search stops at
            // the first match, and an edge without one is straight.
            for (long k = 0; k < arcs && arc == nullptr; ++k)
                if ((*memo.parcs)[k].begIndex == i)
                    arc = &(*memo.parcs)[k];
            if (arc != nullptr) {
                VF_Arc edge;
                edge.Set(a, b, arc->arcAngle);
                sum += edge.Length();
            } else {
                sum += std::hypot(b.x - a.x, b.y - a.y);
            }
        }
        if (!allContours)
            break;
    }
    return sum;
}

}  // namespace

double VF_Poly_Lenght(API_Element& element, bool allContours, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    API_ElementMemo memo;
    if (!ReadMemo(element, memo, failed))
        return 0;
    double length = 0;
    const API_Polygon* poly = VF_PolygonOfElement(element);
    // An element without a usable polygon yields 0 with the failure flag still false, so only the
    // flag tells an unreadable memo from an empty outline.
    if (poly != nullptr && poly->nCoords >= 2 && memo.coords != nullptr && memo.pends != nullptr)
        length = ContourEdges(memo, poly->nCoords, poly->nSubPolys, allContours);
    // The handles are released after measuring because ContourEdges reads straight through them.
    ACAPI_DisposeElemMemoHdls(&memo);
    return length;
}

double VF_Spline_Lenght(API_Element& element, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    API_ElementMemo memo;
    if (!ReadMemo(element, memo, failed))
        return 0;
    // Nodes and directions are read in pairs from index 0, unlike polygon nodes, so the shorter
    // array sets the count.
    const long n = std::min(Count(memo.coords), Count(memo.bezierDirs));
    std::vector<API_Coord> points;
    std::vector<Geometry::DirType> dirs;
    for (long i = 0; i < n; ++i) {
        points.push_back((*memo.coords)[i]);
        const API_SplineDir& d = (*memo.bezierDirs)[i];
        dirs.push_back(Geometry::DirType{d.lenPrev, d.lenNext, d.dirAng});
    }
    // The points and directions are copied by now, so the memo can go before the early return
    // below.
    ACAPI_DisposeElemMemoHdls(&memo);
    if (n < 2)
        return 0;
    const bool closed = element.spline.closed;
    const Geometry::BezierDetails details(static_cast<std::int32_t>(n), points.data(), dirs.data(), closed);
    // The range stays 0.001 inside both ends. With five nodes it stops at 3.999 when open and at
    // 4.999 when closed, since closing adds a segment.
    return Geometry::SplineLen(details, 0.001, closed ? n - 0.001 : n - 1.001);
}

double VF_Element::Lenght(API_Element& element, bool allContours, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    switch (quendra::ElementHelpers::GetTypeId(element)) {
    case API_ElemType_Wall:
    case API_ElemType_Slab:
    case API_ElemType_Roof:
    case API_ElemType_Mesh:
    case API_ElemType_Zone:
    case API_ElemType_Hatch:
    case API_ElemType_PolyLine:
    case API_ElemType_Drawing:
    case API_ElemType_Detail:
    case API_ElemType_InteriorElevation:
    case API_ElemType_Worksheet:
        // Of these branches, this is the one where allContours has an effect.
        return VF_Poly_Lenght(element, allContours, failed);
    case API_ElemType_Spline:
        return VF_Spline_Lenght(element, failed);
    case API_ElemType_Line:
        return std::hypot(element.line.endC.x - element.line.begC.x, element.line.endC.y - element.line.begC.y);
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        return ArcLength(element.arc);
    // Other types report length 0 without raising the failure flag.
    default:
        return 0;
    }
}
