/*
 * Reads hatch outlines, keeps the points that lie on the project's survey points, and builds
 * hatches from the result. ReadContours turns a hatch into contours with arcs cut into chords;
 * KeepContour or KeepOnPoints then replaces each vertex by the survey point it lies on and drops
 * the others. Matching goes through a grid of cells, built over the survey points (PointIndex) or
 * over the coordinates (CoordIndex), and FindPlain does the same by a plain scan. In each of these
 * ways the first survey point in the given order wins, so they can stand in for one another. Both
 * indexes refer to the caller's points, which must outlive them.
 */
#include "addon/2_sites/terrain/HatchPointTools.hpp"

#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_PolyElement.hpp"
#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Tolerance per axis, in the units of the coordinates. It must stay far below the cell width of
// PointIndex, or a match could lie beyond the neighbouring cells.
constexpr double kTol = 1e-7;
constexpr std::uint64_t kMemoAll = 0x3FFFFFFFBFFFFFFFull;

using SurveyPoint = TerrainCommon::PointLevel;

// The survey points of the project, in the host's order; the 3D form also
// needs their levels.
std::vector<SurveyPoint> SurveyPoints(bool withLevels)
{
    std::vector<SurveyPoint> points;
    UserData ud;
    ForEachElementWithUserData(API_ElemType_Hotspot, [&](API_Element& e, const API_UserData& record) {
        // The cheap test on the record's kind comes first; elements that are not survey points are
        // passed over before anything is decoded.
        if (!UserData::IsKind(EntPoint, record))
            return true;
        // The level comes from the record in hand: reading the element's user
        // data again gives the same bytes.
        double level = 0;
        // Without `withLevels` the record is not decoded and the level stays 0, which the plan
        // form does not look at.
        if (withLevels && ud.IsEntity(EntPoint, record))
            level = ud.level;
        points.push_back({e.hotspot.pos.x, e.hotspot.pos.y, level});
        return true;
    });
    return points;
}

// The tolerance holds for each axis separately, so the region is a square and not a circle; a
// difference of exactly kTol is no match.
bool Near(const SurveyPoint& p, double x, double y) { return std::fabs(p.x - x) < kTol && std::fabs(p.y - y) < kTol; }

// Survey points by cells of 1 mm: a point within 1e-7 of a coordinate lies in
// its cell or a neighbour. The first point in the host's order wins.
class PointIndex {
public:
    explicit PointIndex(const std::vector<SurveyPoint>& points) : points_(points)
    {
        cells_.reserve(points.size());
        // Indices go in ascending order, and Find compares them to learn which point came first.
        for (std::size_t i = 0; i < points.size(); ++i)
            cells_[Key(Cell(points[i].x), Cell(points[i].y))].push_back(i);
    }
    // Looks in the cell of the coordinate and its eight neighbours. A point at 0.99999998 lies in
    // cell 999 and a query at 1.00000002 in cell 1000, though they are only 4e-8 apart; without
    // the neighbours this match would be lost.
    const SurveyPoint* Find(double x, double y) const
    {
        const std::int64_t cx = Cell(x), cy = Cell(y);
        // One past the last index means nothing found. The cells are not visited in the points'
        // order, so the smallest matching index is kept rather than the first one met.
        std::size_t best = points_.size();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find(Key(cx + dx, cy + dy));
                if (it == cells_.end())
                    continue;
                for (std::size_t i : it->second)
                    if (i < best && Near(points_[i], x, y))
                        best = i;
            }
        return best < points_.size() ? &points_[best] : nullptr;
    }

    static std::int64_t Cell(double v)
    {
        // Floor and not a cast, which would put both sides of zero into one cell: -0.0004 gives
        // cell -1 and 0.0004 gives cell 0. The limits keep huge values inside the range of the
        // integer type.
        const double c = std::floor(v * 1000.0);
        return c > 4e15 ? static_cast<std::int64_t>(4e15) : c < -4e15 ? static_cast<std::int64_t>(-4e15)
                                                                       : static_cast<std::int64_t>(c);
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        // Different cells may share a key. That costs some extra comparisons but gives no wrong
        // match, because Near still decides on the coordinates.
        return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
    }

private:
    const std::vector<SurveyPoint>& points_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

// The same answers when the coordinates are few and the points many: the
// coordinates are indexed (each in its cell and the eight around it) and every
// survey point is looked at once, in the host's order.
class CoordIndex {
public:
    template <class C>
    CoordIndex(const VF_List<C>& coords, const std::vector<SurveyPoint>& points)
    {
        // A flat table sorted by cell, searched by halves: the survey points
        // are many, each looked up once.
        std::vector<std::pair<std::uint64_t, std::size_t>> cells;
        // Nine entries for each coordinate: its own cell and the neighbours. As these are entered
        // here, a survey point needs one lookup in its own cell.
        cells.reserve(static_cast<std::size_t>(std::max<long>(coords.GetCount(), 0)) * 9);
        for (long i = 0; i < coords.GetCount(); ++i) {
            const std::size_t q = found_.size();
            found_.push_back({coords[i].x, coords[i].y, nullptr});
            const std::int64_t cx = PointIndex::Cell(coords[i].x), cy = PointIndex::Cell(coords[i].y);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    cells.emplace_back(PointIndex::Key(cx + dx, cy + dy), q);
        }
        // Sorting brings equal keys together, so a search for the key with position 0 lands on the
        // first entry of its cell.
        std::sort(cells.begin(), cells.end());
        // Nearly every point is far from every vertex: one bit per hashed
        // cell turns those away before the search by halves.
        std::array<std::uint64_t, kFilterWords> filter{};
        for (const auto& c : cells)
            filter[FilterBit(c.first) >> 6] |= std::uint64_t{1} << (FilterBit(c.first) & 63);
        for (const SurveyPoint& p : points) {
            const std::uint64_t key = PointIndex::Key(PointIndex::Cell(p.x), PointIndex::Cell(p.y));
            // A clear bit proves that no coordinate has this cell. A set bit may come from another
            // key, so the search below still has to confirm it.
            if ((filter[FilterBit(key) >> 6] >> (FilterBit(key) & 63) & 1) == 0)
                continue;
            for (auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(key, std::size_t{0}));
                 it != cells.end() && it->first == key; ++it)
                if (found_[it->second].point == nullptr && Near(p, found_[it->second].x, found_[it->second].y))
                    found_[it->second].point = &p;
        }
        for (const Query& q : found_)
            byPosition_.emplace(std::make_pair(q.x, q.y), q.point);
    }
    // Answers only for coordinates given to the constructor, compared exactly and without
    // tolerance. A value that was recomputed or rounded since then gives null, just like one that
    // lies on no survey point.
    const SurveyPoint* Find(double x, double y) const
    {
        auto it = byPosition_.find(std::make_pair(x, y));
        return it == byPosition_.end() ? nullptr : it->second;
    }

private:
    static constexpr std::size_t kFilterWords = 64;
    static std::size_t FilterBit(std::uint64_t key)
    {
        // The top 12 bits of the product give a number from 0 to 4095; shifted by 6 it names one
        // of the 64 words, and its low 6 bits name the bit in that word.
        return static_cast<std::size_t>((key * 0xD6E8FEB86659FD93ull) >> 52);  // 4096 bits
    }
    struct Query {
        double x, y;
        // Null until a survey point has matched; points into the caller's vector.
        const SurveyPoint* point;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<double, double>& p) const noexcept
        {
            return std::hash<double>()(p.first) * 31 ^ std::hash<double>()(p.second);
        }
    };
    std::vector<Query> found_;
    std::unordered_map<std::pair<double, double>, const SurveyPoint*, PairHash> byPosition_;
};

// Returns the lowest matching index by scanning from the front, which makes it the yardstick for
// the two indexes.
const SurveyPoint* FindPlain(const std::vector<SurveyPoint>& points, double x, double y)
{
    for (const SurveyPoint& p : points)
        if (Near(p, x, y))
            return &p;
    return nullptr;
}

// The second argument only chooses the overload by its type: a plan coordinate drops the level, a
// 3D coordinate takes it over.
API_Coord Make(const SurveyPoint& p, const API_Coord&) { return {p.x, p.y}; }
API_Coord3D Make(const SurveyPoint& p, const API_Coord3D&) { return {p.x, p.y, p.level}; }

template <class C>
bool RepeatsInPlan(const C& a, const C& b)
{
    return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol;
}

// Replaces the list by the survey points its coordinates lie on, in the list's order. The result
// takes the survey point's exact position, not the coordinate that was merely near it. Without
// survey points the list is emptied.
template <class C, class FindFn>
void KeepOnPoints(VF_List<C>& coords, const std::vector<SurveyPoint>& points, FindFn find)
{
    if (points.empty()) {
        coords.Reset();
        return;
    }
    // Only a closed list loses its closing point: dropping the last point of
    // an open list would lose a corner.
    if (coords.GetCount() >= 2 && RepeatsInPlan(coords[0], coords[coords.GetCount() - 1]))
        coords.DeleteLast();
    VF_List<C> kept;
    for (long i = 0; i < coords.GetCount(); ++i)
        if (const SurveyPoint* p = find(coords[i].x, coords[i].y))
            kept.AddData(Make(*p, coords[i]), -1);
    // Whatever is kept comes back closed, even if the list came in open: A, B, C becomes A, B, C,
    // A, and a single A becomes A, A.
    if (kept.GetCount() > 0)
        kept.AddData(kept[0], -1);
    coords = kept;
}

template <class C>
void RemoveIndexed(VF_List<C>& coords, bool withLevels)
{
    const std::vector<SurveyPoint> points = SurveyPoints(withLevels);
    // The index keeps a reference to `points`, so the two must be declared in this order and live
    // together.
    const PointIndex index(points);
    KeepOnPoints(coords, points, [&](double x, double y) { return index.Find(x, y); });
}

template <class C>
void RemovePlain(VF_List<C>& coords, bool withLevels)
{
    const std::vector<SurveyPoint> points = SurveyPoints(withLevels);
    KeepOnPoints(coords, points, [&](double x, double y) { return FindPlain(points, x, y); });
}

// A hatch element with the host's defaults and the settings' story, layer,
// pens, fill and line type; false when the host gives no defaults.
bool HatchFromSettings(const HatchData& settings, API_Element& hatch)
{
    std::memset(&hatch, 0, sizeof hatch);
    hatch.header.typeID = API_ElemType_Hatch;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The memo of the defaults is not used; its handles are released whether or not the call
    // succeeded.
    const bool ok = ACAPI_Element_GetDefaults(&hatch, &memo) == NoError;
    ACAPI_DisposeElemMemoHdls(&memo);
    // Written after the defaults were fetched, which would otherwise overwrite them.
    hatch.header.floorInd = settings.floorInd;
    hatch.header.layer = settings.layer;
    hatch.hatch.contPen = settings.contourPen;
    hatch.hatch.fillPen = settings.fillPen;
    hatch.hatch.fillBGPen = settings.fillBkgPen;
    hatch.hatch.fillInd = settings.fill;
    hatch.hatch.contLtype = settings.contourLineType;
    return ok;
}

bool CreateWithId(API_Element& hatch, API_ElementMemo& memo, const HatchData& settings)
{
    // An empty ID leaves the pointer null, so no ID text is handed over. Otherwise the text goes
    // through UTF-8 on both sides, which keeps letters outside ASCII intact.
    if (!settings.id.IsEmpty()) {
        memo.elemInfoString = new GS::UniString();
        const VF_CString c = settings.id.ToCStr(VF_String::EncUTF8);
        *memo.elemInfoString = GS::UniString(c.Get(), GS::CC_UTF8);
    }
    return VF_Element::Create(hatch, &memo, true) == NoError;
}

template <class C>
bool CreateHatch(VF_List<C>& coords, HatchData& settings, API_Element& hatch)
{
    if (!HatchFromSettings(settings, hatch))
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    VF_Poly poly;
    for (long i = 0; i < coords.GetCount(); ++i)
        poly.AddEdge(coords[i].x, coords[i].y, true, kTol);
    poly.GetElementAndMemo(hatch, memo);
    return CreateWithId(hatch, memo, settings);
}

// One contour of a hatch as read: its points without the closing one, and
// for each whether it is a chord point of an arc.
struct ReadContour {
    // This list and `added` run in step: entry i of one belongs to entry i of the other.
    std::vector<API_Coord> pts;
    std::vector<bool> added;
};

// The hatch's contours (only the outer one with `firstOnly`), each arc cut
// into chords by gSegmentation.
bool ReadContours(API_Elem_Head& head, bool firstOnly, std::vector<ReadContour>& out)
{
    out.clear();
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = head.guid;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(e.header.guid, &memo, kMemoAll) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // Counts and indices are taken only as far as the memo's handles reach.
    auto held = [](auto** h, std::size_t size) {
        // A missing handle holds 0 entries. The coordinate count then becomes -1 and the loops
        // below do not run.
        return h == nullptr ? 0L : static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(h)) / size);
    };
    // Entry 0 of the coordinate and contour tables is unused, as the host counts from 1; hence one
    // less than the handle holds.
    const long nCoords = std::min<long>(e.hatch.poly.nCoords, held(memo.coords, sizeof(API_Coord)) - 1);
    const long wanted = firstOnly ? std::min<long>(1, e.hatch.poly.nSubPolys) : e.hatch.poly.nSubPolys;
    const long nContours = std::min<long>(wanted, held(memo.pends, sizeof(std::int32_t)) - 1);
    const long nArcs = std::min<long>(e.hatch.poly.nArcs, held(memo.parcs, sizeof(API_PolyArc)));
    // The arcs by the index of their first point; an arc spans one edge.
    std::map<long, double> arcs;
    for (long j = 0; memo.parcs != nullptr && j < nArcs; ++j) {
        const API_PolyArc& a = (*memo.parcs)[j];
        // An arc with next to no angle is left out and its edge treated as straight.
        if (a.endIndex == a.begIndex + 1 && std::fabs(a.arcAngle) > 1e-9)
            arcs[a.begIndex] = a.arcAngle;
    }
    if (memo.coords != nullptr && memo.pends != nullptr) {
        for (long k = 1; k <= nContours; ++k) {
            // The table holds the index of each contour's last point. With 0, 5, 10 the first
            // contour has points 1 to 5 and the second 6 to 10.
            const long begin = std::max<long>((*memo.pends)[k - 1] + 1, 1);
            const long end = std::min<long>((*memo.pends)[k], nCoords);
            ReadContour c;
            // Stops before `end`, which is the closing point. An arc on the last edge still reads
            // it as i + 1, and the limit on nCoords keeps that inside the handle.
            for (long i = begin; i < end; ++i) {
                const API_Coord a = (*memo.coords)[i];
                c.pts.push_back(a);
                c.added.push_back(false);
                auto arc = arcs.find(i);
                if (arc == arcs.end())
                    continue;
                VF_Arc va;
                va.Set(a, (*memo.coords)[i + 1], arc->second);
                VF_List<VF_Segment2D> chords;
                ArcToSegms(va, chords);
                // The end of the last chord is left out, because it is the next vertex or the
                // closing point: four chords add three points.
                for (long h = 0; h + 1 < chords.GetCount(); ++h) {
                    c.pts.push_back(chords[h].end);
                    c.added.push_back(true);
                }
            }
            // An empty outer contour is still stored, so that entry 0 remains the outer one; an
            // empty hole is simply dropped.
            if (k == 1 || !c.pts.empty())
                out.push_back(std::move(c));
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

template <class C>
void AppendClosed(const std::vector<API_Coord>& pts, VF_List<C>& out)
{
    for (const API_Coord& p : pts) {
        C c{};
        c.x = p.x;
        c.y = p.y;
        out.AddData(c, -1);
    }
    // The closing point is copied from the first point just added: with three points in a list
    // that was empty, entry 3 - 3 = 0. A contour that already ends on its start gets no second
    // closing point.
    if (!pts.empty() && !RepeatsInPlan(pts.front(), pts.back()))
        out.AddData(out[out.GetCount() - static_cast<long>(pts.size())], -1);
}

template <class C>
bool ReadHatch(API_Elem_Head& head, VF_List<C>& out)
{
    out.Reset();
    std::vector<ReadContour> contours;
    if (!ReadContours(head, true, contours))
        return false;
    // A hatch without contours is no failure: the list stays empty and the result is true.
    if (!contours.empty())
        AppendClosed(contours[0].pts, out);
    return true;
}

// The kept points of one contour: its vertices on survey points, and the
// chord points of each arc whose two ends are kept, levels running evenly
// along the arc (those marked true).
std::vector<std::pair<API_Coord3D, bool>> KeepContour(const ReadContour& c, const CoordIndex& index)
{
    std::size_t n = c.pts.size();
    // A contour stored with its first point again at the end: once is enough.
    if (n > 1 && !c.added.back() && RepeatsInPlan(c.pts.front(), c.pts.back()))
        --n;
    std::vector<std::pair<API_Coord3D, bool>> kept;
    // One entry per point; chord points stay null, since they are not expected to lie on a survey
    // point.
    std::vector<const SurveyPoint*> hit(n, nullptr);
    for (std::size_t i = 0; i < n; ++i)
        if (!c.added[i])
            hit[i] = index.Find(c.pts[i].x, c.pts[i].y);
    // Plan distance from the point before, cyclic, so that index 0 measures back to the last
    // point.
    auto step = [&](std::size_t i) {
        const std::size_t prev = (i + n - 1) % n;
        return std::hypot(c.pts[i].x - c.pts[prev].x, c.pts[i].y - c.pts[prev].y);
    };
    // The chord points after vertex `from` up to vertex `to` (cyclic).
    auto arcRun = [&](std::size_t from, std::size_t to) {
        // An arc with a lost end loses its chord points as well, because there would be no level
        // to start from or to reach.
        if (hit[from] == nullptr || hit[to] == nullptr)
            return;
        double length = 0;
        // The full length includes the last chord up to `to`; the second loop stops before it, as
        // the vertex itself is added by the main loop or is already there.
        for (std::size_t i = (from + 1) % n;; i = (i + 1) % n) {
            length += step(i);
            if (i == to)
                break;
        }
        double run = 0;
        for (std::size_t i = (from + 1) % n; i != to; i = (i + 1) % n) {
            run += step(i);
            const double t = length > 0 ? run / length : 0;
            // Halfway along an arc from level 10 to level 12 the share is 0.5 and the level 11.
            // The share follows the length of the chords, not their number.
            const double level = hit[from]->level + (hit[to]->level - hit[from]->level) * t;
            kept.push_back({{c.pts[i].x, c.pts[i].y, level}, true});
        }
    };
    std::size_t last = 0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (c.added[i])
            continue;
        // A gap between two vertices means chord points lie there. They go in before the vertex,
        // which keeps the contour's order.
        if (any && i != last + 1)
            arcRun(last, i);
        if (hit[i] != nullptr)
            kept.push_back({{hit[i]->x, hit[i]->y, hit[i]->level}, false});
        last = i;
        any = true;
    }
    // Points left after the last vertex belong to an arc that returns to the start. Index 0 is a
    // vertex, since ReadContours stores the vertex before its chords.
    if (any && last + 1 != n)
        arcRun(last, 0);
    return kept;
}

template <class T>
T** NewHandle(long count)
{
    // Allocates at least one entry, also for a count of 0, and clears it. Null means that no
    // memory was given.
    const long n = std::max<long>(count, 1);
    auto h = reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(n * static_cast<long>(sizeof(T))), 0, 0));
    if (h != nullptr)
        std::memset(*h, 0, static_cast<std::size_t>(n) * sizeof(T));
    return h;
}

}  // namespace

VF_String PointCode(long number)
{
    VF_String text = VF_String::LongToString(number, 0);
    // Indexed by the length of the number's text, filling it up to five characters: 42 has length
    // 2 and becomes 00042. Texts of five or more characters are returned unchanged.
    static const char* const kPads[] = {"", "0000", "000", "00", "0"};
    const unsigned int n = text.GetLength();
    if (n >= 1 && n <= 4)
        return VF_String(kPads[n], VF_String::EncASCII) + text;
    return text;
}

bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord>& out) { return ReadHatch(head, out); }
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord3D>& out) { return ReadHatch(head, out); }

// False means the hatch could not be read. True with an empty outline means that fewer than three
// points of the outer contour were kept. `count` is the number of points read, closing points
// included, before any was dropped, so a caller can compare it with what is left.
bool OutlineOnSurveyPoints(API_Elem_Head& head, const std::vector<TerrainCommon::PointLevel>& points,
                           OutlineContours& out, long& count)
{
    out.coords.Reset();
    out.ends.clear();
    out.levelGiven.clear();
    count = 0;
    std::vector<ReadContour> contours;
    if (!ReadContours(head, false, contours))
        return false;
    VF_List<API_Coord> vertices;
    for (const ReadContour& c : contours) {
        VF_List<API_Coord> closed;
        AppendClosed(c.pts, closed);
        count += closed.GetCount();
        // Chord points are left out of the index, as only vertices are looked up.
        for (std::size_t i = 0; i < c.pts.size(); ++i)
            if (!c.added[i])
                vertices.AddData(c.pts[i], -1);
    }
    // One index for all contours, so the survey points are walked through once and not once per
    // contour.
    const CoordIndex index(vertices, points);
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (contours[k].pts.empty()) {
            if (k == 0)
                return true;
            continue;
        }
        const std::vector<std::pair<API_Coord3D, bool>> kept = KeepContour(contours[k], index);
        // Fewer than three points enclose no area. For the outer contour this empties the whole
        // result, since holes alone mean nothing; a hole is skipped and the rest stands.
        if (kept.size() < 3) {
            if (k == 0) {
                out.coords.Reset();
                out.ends.clear();
                out.levelGiven.clear();
                return true;
            }
            continue;
        }
        for (const auto& [p, given] : kept) {
            out.coords.AddData(p, -1);
            out.levelGiven.push_back(given);
        }
        out.coords.AddData(kept[0].first, -1);
        out.levelGiven.push_back(kept[0].second);
        // The running total, closing point included, and thus one past the contour's last entry:
        // two kept triangles give ends 4 and 8.
        out.ends.push_back(out.coords.GetCount());
    }
    return true;
}

bool OutlineOnSurveyPoints(API_Elem_Head& head, const std::vector<TerrainCommon::SurveyPoint>& read,
                           OutlineContours& out, long& count)
{
    // Copied in the order given, because that order decides which of two points on one spot is
    // taken.
    std::vector<SurveyPoint> points;
    points.reserve(read.size());
    for (const TerrainCommon::SurveyPoint& p : read)
        points.push_back({p.pos.x, p.pos.y, p.level});
    return OutlineOnSurveyPoints(head, points, out, count);
}

// The plan form does not need levels, so the scan can leave the records undecoded; the 3D form
// below reads them.
void RemoveCosNoPointEntities(VF_List<API_Coord>& coords) { RemoveIndexed(coords, false); }
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords) { RemoveIndexed(coords, true); }
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords, const std::vector<TerrainCommon::SurveyPoint>& read)
{
    std::vector<SurveyPoint> points;
    points.reserve(read.size());
    for (const TerrainCommon::SurveyPoint& p : read)
        points.push_back({p.pos.x, p.pos.y, p.level});
    // Indexed before KeepOnPoints changes the list. The index holds copies of the coordinates, and
    // those that remain are looked up with unchanged values.
    const CoordIndex index(coords, points);
    KeepOnPoints(coords, points, [&](double x, double y) { return index.Find(x, y); });
}

bool CreateHatchSimple(VF_List<API_Coord>& coords, HatchData& settings, API_Element& hatch)
{
    return CreateHatch(coords, settings, hatch);
}
bool CreateHatchSimple(VF_List<API_Coord3D>& coords, HatchData& settings, API_Element& hatch)
{
    return CreateHatch(coords, settings, hatch);
}

// Builds the host's polygon tables directly from an outline of several contours. It expects `ends`
// to be ascending and each contour to carry its closing point, as OutlineOnSurveyPoints delivers
// them.
bool CreateHatchSimple(const OutlineContours& outline, HatchData& settings, API_Element& hatch)
{
    if (!HatchFromSettings(settings, hatch))
        return false;
    const long n = outline.coords.GetCount();
    const long contours = static_cast<long>(outline.ends.size());
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // One entry more than there are points or contours, because the host's tables begin at index
    // 1.
    memo.coords = NewHandle<API_Coord>(n + 1);
    memo.pends = NewHandle<std::int32_t>(contours + 1);
    memo.vertexIDs = NewHandle<std::uint32_t>(n + 1);
    memo.edgeIDs = NewHandle<std::uint32_t>(n + 1);
    memo.contourIDs = NewHandle<std::uint32_t>(contours + 1);
    if (memo.coords == nullptr || memo.pends == nullptr || memo.vertexIDs == nullptr || memo.edgeIDs == nullptr ||
        memo.contourIDs == nullptr) {
        // Some of the tables may exist when one is missing; disposing of the memo releases those
        // that do.
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // Vertex and edge identifiers run over the contours; each closing point
    // repeats its contour's first identifier.
    long begin = 0;
    std::uint32_t id = 0;
    for (long k = 0; k < contours; ++k) {
        const long end = outline.ends[static_cast<std::size_t>(k)];
        const std::uint32_t first = id + 1;
        for (long i = begin; i < end; ++i) {
            (*memo.coords)[i + 1] = {outline.coords[i].x, outline.coords[i].y};
            // The closing point takes the identifier of its contour's first point. For ends 4 and
            // 8 the identifiers run 1, 2, 3, 1 and then 4, 5, 6, 4.
            const std::uint32_t v = i + 1 == end ? first : ++id;
            (*memo.vertexIDs)[i + 1] = v;
            (*memo.edgeIDs)[i + 1] = v;
        }
        (*memo.pends)[k + 1] = static_cast<std::int32_t>(end);
        (*memo.contourIDs)[k + 1] = static_cast<std::uint32_t>(k + 1);
        // The next contour starts where this one ended, since `ends` are totals over the whole
        // list.
        begin = end;
    }
    (*memo.vertexIDs)[0] = id;
    hatch.hatch.poly.nCoords = static_cast<std::int32_t>(n);
    hatch.hatch.poly.nSubPolys = static_cast<std::int32_t>(contours);
    // The arcs are already chords in the outline, so the new hatch has straight edges only.
    hatch.hatch.poly.nArcs = 0;
    // Takes the same number of entries as the vertex tables, the unused first one included.
    VF_ResizeEdgeTables(memo, n + 1);
    return CreateWithId(hatch, memo, settings);
}

namespace HatchPointDetail {
// The plain scan under names of its own, giving the same lists as the indexed forms at the price
// of comparing each coordinate with the points one by one.
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord>& coords) { RemovePlain(coords, false); }
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord3D>& coords) { RemovePlain(coords, true); }
}  // namespace HatchPointDetail
