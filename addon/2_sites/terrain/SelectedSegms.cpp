/*
 * Turns the selected elements into one list of plan segments, leaving out a segment that would
 * cross one already there. ToSegms gathers the usable elements by type, asks for the segmentation
 * when one of them is curved, then converts them one by one and passes the pieces to CrossingTest,
 * which appends or drops them. The order of the elements therefore decides which of two crossing
 * segments survives. The grid in CrossingTest only narrows the candidates; the plain variant runs
 * the same conversions against the whole list. The existence and break-line queries share no state
 * with this pass.
 */
#include "addon/2_sites/terrain/SelectedSegms.hpp"

#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/SegmentationDlg.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/SegmentationData.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "host/geometry/Spline.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// An edge shorter than this in both x and y is skipped as a point.
constexpr double kTol = 1e-7;
constexpr std::uint64_t kMemoAll = 0x3FFFFFFFBFFFFFFFull;
constexpr long kMaxSplineChords = 10000;  // the same cap the arcs have

// The crossing test of a new segment against the output list: either every
// segment of the list, or only those whose cells it shares in a grid.
class CrossingTest {
public:
    // Segments the caller already had in the list are indexed too, so new ones are tested against
    // them as well. From here on the list may change only through Add, since the grid holds
    // positions in it.
    CrossingTest(VF_List<VF_Segment2D>& list, bool indexed) : list_(list), indexed_(indexed)
    {
        if (indexed_)
            for (long i = 0; i < list_.GetCount(); ++i)
                Insert(i);
    }
    // Appends the segment when it crosses none in the list.
    void Add(const VF_Segment2D& s)
    {
        if (Crosses(s)) {
            ++dropped;
            return;
        }
        list_.AddData(s, -1);
        if (indexed_)
            Insert(list_.GetCount() - 1);
    }
    long dropped = 0;  // segments left out for crossing one in the list

private:
    // With the grid, looks in the cells the segment touches and then through large_, whose
    // segments are in no cell.
    bool Crosses(const VF_Segment2D& s)
    {
        if (!indexed_)
            return s.IntersectNoExt(list_);
        API_Coord p;
        // A new stamp for each query marks what was already tested, so a segment found in several
        // cells is tested once and seen_ needs no clearing. The first stamp is 1, so the 0 pushed
        // by Insert means not tested yet.
        ++stamp_;
        bool hit = false;
        ForCells(s, [&](std::uint64_t key) {
            auto it = cells_.find(key);
            if (it == cells_.end())
                return true;
            for (long i : it->second) {
                if (seen_[i] == stamp_)
                    continue;
                seen_[i] = stamp_;
                if (s.IntersectNoExt(list_[i], p) != 0) {
                    hit = true;
                    return false;
                }
            }
            return true;
        });
        if (hit)
            return true;
        for (long i : large_)
            if (s.IntersectNoExt(list_[i], p) != 0)
                return true;
        return false;
    }
    void Insert(long i)
    {
        // Comes before the early return for large segments, because seen_ needs one entry for each
        // position in the list.
        seen_.push_back(0);
        const VF_Segment2D& s = list_[i];
        if (cell_ == 0) {
            // The first segment sets the grid: cells twice its length.
            const double len = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
            // A first segment of length 10 gives cells of 20. The lower bound matters for a
            // segment of no length: a size of 0 means that the grid is not set yet, and it would
            // be a divisor.
            cell_ = std::max(len * 2.0, 1e-3);
        }
        if (CellSpan(s) > 4096) {
            large_.push_back(i);  // a segment over many cells is tested against every new one
            return;
        }
        ForCells(s, [&](std::uint64_t key) {
            cells_[key].push_back(i);
            return true;
        });
    }
    std::int64_t Cell(double v) const
    {
        // Clamped before the cast, because converting a double beyond the integer's range is
        // undefined.
        const double c = std::floor(v / cell_);
        return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
    }
    // Estimates the cells under the bounding box, adding 2 each way for cells partly covered at
    // the ends. With cells of 20, a segment 200 wide and 100 high gives 12 * 7 = 84.
    double CellSpan(const VF_Segment2D& s) const
    {
        const double nx = std::fabs(s.end.x - s.start.x) / cell_ + 2;
        const double ny = std::fabs(s.end.y - s.start.y) / cell_ + 2;
        return nx * ny;
    }
    // Calls f with the key of each cell under the widened bounding box until f returns false. The
    // box takes in cells the segment itself misses, which costs some extra tests but loses no
    // candidate.
    template <class F>
    void ForCells(const VF_Segment2D& s, F f) const
    {
        // No cell size yet means that nothing was inserted, so there is nothing to find.
        if (cell_ == 0)
            return;
        const double m = 1e-6;  // touching within the crossing test's tolerance
        const std::int64_t x0 = Cell(std::min(s.start.x, s.end.x) - m), x1 = Cell(std::max(s.start.x, s.end.x) + m);
        const std::int64_t y0 = Cell(std::min(s.start.y, s.end.y) - m), y1 = Cell(std::max(s.start.y, s.end.y) + m);
        // Past this many cells it is the occupied cells that are walked, so the work is bounded by
        // the grid and not by the length of the segment.
        if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > 4096.0) {
            // Only a new segment can be this long: test it against all.
            for (auto& [key, ids] : cells_)
                if (!f(key))
                    return;
            return;
        }
        // The key folds both cell numbers into 64 bits. If two cells shared a key they would only
        // share candidates; the exact test still decides.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                if (!f(static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y)))
                    return;
    }

    VF_List<VF_Segment2D>& list_;
    bool indexed_;
    double cell_ = 0;
    std::unordered_map<std::uint64_t, std::vector<long>> cells_;
    std::vector<long> large_;
    std::vector<std::uint64_t> seen_;
    std::uint64_t stamp_ = 0;
};

// An arc's chords: cut alone, then each kept unless it crosses the output.
void AddArc(const VF_Arc& arc, CrossingTest& test)
{
    VF_List<VF_Segment2D> chords;
    ArcToSegms(arc, chords);
    for (long i = 0; i < chords.GetCount(); ++i)
        test.Add(chords[i]);
}

// Elements that fail this are left out of the pass, because CircleOf gives the arc a single
// radius.
bool IsCircular(const API_Element& e) { return std::fabs(e.arc.ratio - 1.0) < 1e-12; }

VF_Arc CircleOf(const API_Element& e, double beg, double end)
{
    VF_Arc a;
    std::memset(&a, 0, sizeof a);
    a.centre = e.arc.origC;
    a.radius = a.radius2 = e.arc.r;
    a.ratio = 1.0;
    a.begAng = beg;
    a.endAng = end;
    return a;
}

// The return value tells ToSegms whether to list the header, and failed tells it to stop. A
// polyline without coordinates counts as read and adds no segments.
bool AddPolyline(const API_Element& e, CrossingTest& test, bool& failed)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(e.header.guid, &memo, kMemoAll) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        failed = true;
        return false;
    }
    const long nCoords = e.polyLine.poly.nCoords;
    const long nSubs = e.polyLine.poly.nSubPolys;
    const long nArcs = e.polyLine.poly.nArcs;
    if (memo.coords != nullptr && memo.pends != nullptr) {
        const API_Coord* c = *memo.coords;
        const std::int32_t* pends = *memo.pends;
        // Coordinates count from 1, and pends[sub] is the last index of a part. With ends at 4 and
        // 8 the edges are 1-2, 2-3, 3-4, then 5-6, 6-7, 7-8; no edge joins 4 to 5.
        long start = 1;
        for (long sub = 1; sub <= nSubs; ++sub) {
            const long end = std::min<long>(pends[sub], nCoords);
            for (long k = start; k < end; ++k) {
                const API_Coord& a = c[k];
                const API_Coord& b = c[k + 1];
                if (std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol)
                    continue;
                const API_PolyArc* arc = nullptr;
                // An edge is curved when an arc record begins at its first point. The null test in
                // the loop head covers a memo without arcs.
                for (long j = 0; memo.parcs != nullptr && j < nArcs; ++j)
                    if ((*memo.parcs)[j].begIndex == k)
                        arc = &(*memo.parcs)[j];
                if (arc != nullptr) {
                    VF_Arc va;
                    va.Set(a, b, arc->arcAngle);
                    AddArc(va, test);
                } else {
                    test.Add({a, b});
                }
            }
            start = end + 1;
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

bool AddSpline(const API_Element& e, CrossingTest& test, bool& failed)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(e.header.guid, &memo, kMemoAll) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        failed = true;
        return false;
    }
    const long n = memo.coords != nullptr ? BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) /
                                                static_cast<long>(sizeof(API_Coord))
                                          : 0;
    const long nDirs = memo.bezierDirs != nullptr ? BMGetHandleSize(reinterpret_cast<GSHandle>(memo.bezierDirs)) /
                                                        static_cast<long>(sizeof(API_SplineDir))
                                                  : 0;
    GS::Array<API_Coord> points;
    GS::Array<Geometry::DirType> dirs;
    // Points and directions are taken in pairs, up to the shorter of the two arrays, and copied so
    // that the memo can be disposed of before the curve is computed.
    for (long i = 0; i < n && i < nDirs; ++i) {
        points.Push((*memo.coords)[i]);
        const API_SplineDir& d = (*memo.bezierDirs)[i];
        dirs.Push({d.lenPrev, d.lenNext, d.dirAng});
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    const long count = static_cast<long>(points.GetSize());
    const bool closed = e.spline.closed;
    // Fewer than two points, a count below 1 or a length of 0 or less give no
    // chords: the division would have no step.
    if (count < 2)
        return true;
    const Geometry::BezierDetails details(static_cast<std::int32_t>(count), &points[0], &dirs[0], closed);
    // The parameter grows by one for each span. Four points make three spans when open and four
    // when closed, so the end is 2.999 or 3.999, just short of the last point.
    const double t1 = closed ? count - 0.001 : count - 1.001;
    const double length = Geometry::SplineLen(details, 0.001, t1);
    // By count, the length is shared out: a length of 50 in 10 chords gives a step of 5.
    double step = gSegmentation.byCount
                      ? (gSegmentation.chordCount >= 1 ? length / static_cast<double>(gSegmentation.chordCount) : 0)
                      : gSegmentation.chordLength;
    // The negated comparisons also catch a NaN, which fails every comparison.
    if (!(step > 0.0) || !(length > 0.0))
        return true;
    // A length of 30000 with a step of 1 would give 30000 chords, so the step becomes 3.
    if (length / step > kMaxSplineChords)
        step = length / kMaxSplineChords;
    const GS::Array<double> params = Geometry::DivSplinePart(points, dirs, closed, true, points[0], step);
    API_Coord prev = points[0];
    for (GS::USize i = 0; i < params.GetSize(); ++i) {
        const API_Coord next = Geometry::GetSplineVal(details, params[i]);
        test.Add({prev, next});
        // Moves on even when the chord was dropped, so a crossing leaves a gap and not a longer
        // chord across it.
        prev = next;
    }
    // The last chord ends exactly on a stored point. If there were no parameters, an open spline
    // would become one chord from its first point to its last.
    test.Add({prev, closed ? points[0] : points[count - 1]});
    return true;
}

bool ToSegms(bool onlyEditable, bool planFrom3D, VF_List<VF_Segment2D>& segments, VF_List<API_Elem_Head>& heads,
             bool indexed, long* crossing = nullptr)
{
    // Set at the start so that an early return leaves 0. The real count is stored only when the
    // whole pass succeeds.
    if (crossing != nullptr)
        *crossing = 0;
    // This is also the precedence at crossings: lines enter the list before arcs, so where the two
    // cross it is the chord of the arc that is dropped.
    const API_ElemTypeID order[] = {API_ElemType_Line, API_ElemType_Arc, API_ElemType_Circle, API_ElemType_PolyLine,
                                    API_ElemType_Spline};
    VF_List<API_Element> kept;
    bool curved = false;
    for (API_ElemTypeID type : order) {
        VF_List<API_Element> sel;
        // Every type is fetched before anything is appended, so a failure here leaves both lists
        // as they were.
        if (!VF_Selection::GetSelected(sel, true, type, onlyEditable, planFrom3D, -1))
            return false;
        for (long i = 0; i < sel.GetCount(); ++i) {
            const API_Element& e = sel[i];
            if ((type == API_ElemType_Arc || type == API_ElemType_Circle) && !IsCircular(e))
                continue;
            // A polyline without arcs has only straight edges and does not bring up the dialog.
            if (type == API_ElemType_Arc || type == API_ElemType_Circle || type == API_ElemType_Spline ||
                (type == API_ElemType_PolyLine && e.polyLine.poly.nArcs > 0))
                curved = true;
            kept.AddData(e, -1);
        }
    }
    if (kept.IsEmpty())
        return true;
    if (curved) {
        SegmentationDlg dlg;
        if (!dlg.ShowDialog(&gSegmentation))
            return true;
    }
    CrossingTest test(segments, indexed);
    for (long i = 0; i < kept.GetCount(); ++i) {
        const API_Element& e = kept[i];
        bool failed = false;
        switch (e.header.typeID) {
        case API_ElemType_Line:
            // Listed even if the segment is then dropped, so heads and segments do not match one
            // to one.
            heads.AddData(e.header, -1);
            test.Add({e.line.begC, e.line.endC});
            break;
        case API_ElemType_Arc:
            heads.AddData(e.header, -1);
            // A whole arc takes the full turn whatever its stored angles are. Another arc with a
            // sweep under 1e-5 gives no chords, though its header stays listed.
            if (e.arc.whole)
                AddArc(CircleOf(e, 0, 2 * M_PI), test);
            else if (std::fabs(e.arc.endAng - e.arc.begAng) >= 1e-5)
                AddArc(CircleOf(e, e.arc.begAng, e.arc.endAng), test);
            break;
        case API_ElemType_Circle:
            heads.AddData(e.header, -1);
            AddArc(CircleOf(e, 0, 2 * M_PI), test);
            break;
        case API_ElemType_PolyLine:
            if (AddPolyline(e, test, failed))
                heads.AddData(e.header, -1);
            break;
        case API_ElemType_Spline:
            if (AddSpline(e, test, failed))
                heads.AddData(e.header, -1);
            break;
        default: break;
        }
        // What earlier elements appended stays in both lists, so after false the caller cannot
        // take them as unchanged.
        if (failed)
            return false;
    }
    if (crossing != nullptr)
        *crossing = test.dropped;
    return true;
}

}  // namespace

bool SelectedEntitiesToSegms(bool onlyEditable, bool planFrom3D, VF_List<VF_Segment2D>& segments,
                             VF_List<API_Elem_Head>& heads, long* crossing)
{
    return ToSegms(onlyEditable, planFrom3D, segments, heads, true, crossing);
}

bool ElementExist(API_Guid& guid)
{
    // The host answers existence in the current database directly; listing
    // every type to compare identifiers gives the same answer slowly.
    return !(guid == APINULLGuid) && ACAPI_Element_Filter(guid, 0);
}

// Works in plan, so z is ignored. Each call reads the line elements again until one crosses, which
// makes it costly in a loop over many segments; a line that cannot be read or is no constraint is
// skipped.
bool ConstraintIntersect(API_Coord3D& a, API_Coord3D& b, bool planFrom3D)
{
    const VF_Segment2D s = {{a.x, a.y}, {b.x, b.y}};
    GS::Array<API_Guid> guids;
    VF_Elements::GetElemsOfType(guids, API_ElemType_Line, nullptr);
    UserData ud;
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guids[i];
        if (ACAPI_Element_Get(&e) != NoError || !ud.IsEntity(EntConstraint, e.header, planFrom3D))
            continue;
        API_Coord p;
        if (s.IntersectNoExt({e.line.begC, e.line.endC}, p) != 0)
            return true;
    }
    return false;
}

namespace SegmsDetail {

bool SelectedEntitiesToSegmsPlain(bool onlyEditable, bool planFrom3D, VF_List<VF_Segment2D>& segments,
                                  VF_List<API_Elem_Head>& heads)
{
    return ToSegms(onlyEditable, planFrom3D, segments, heads, false);
}

bool ElementExistByScan(API_Guid& guid)
{
    // Ends at the first match, so an identifier that is not found costs a read of every element
    // listed.
    for (int type = 1; type <= API_ElemType_Last; ++type) {
        GS::Array<API_Guid> guids;
        VF_Elements::GetElemsOfType(guids, static_cast<API_ElemTypeID>(type), nullptr);
        for (GS::USize i = 0; i < guids.GetSize(); ++i) {
            API_Element e;
            std::memset(&e, 0, sizeof e);
            e.header.guid = guids[i];
            if (ACAPI_Element_Get(&e) == NoError && e.header.guid == guid)
                return true;
        }
    }
    return false;
}

}  // namespace SegmsDetail
