/*
 * Turns hatches into coordinate lists and back, and reduces such lists to the coordinates lying on
 * the project's survey points. Filtering funnels into KeepOnPoints, which takes the matching
 * routine as an argument: PointIndex when the points are read here, CoordIndex when the caller
 * brings them, or a plain scan. The three must agree on the tolerance and on which point wins, so
 * a change to one belongs in all. Both indexes keep a reference or pointers into the point vector,
 * which must outlive them unchanged.
 */
#include "terrain/HatchPointTools.hpp"

#include "addon/EntityScan.hpp"
#include "addon/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/geometry/VF_Poly.hpp"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The comparisons are strict, so a difference of exactly 1e-7 already counts as apart. The cell
// indexes rely on this being far below their 1 mm cell; a tolerance above that would need more
// than the neighbouring cells.
constexpr double kTol = 1e-7;
constexpr std::uint64_t kMemoAll = 0x3FFFFFFFBFFFFFFFull;

struct SurveyPoint {
    double x, y, level;
};

// The survey points of the project, in the host's order; the 3D form also
// needs their levels.
std::vector<SurveyPoint> SurveyPoints(bool withLevels)
{
    std::vector<SurveyPoint> points;
    UserData ud;
    ForEachElementWithUserData(API_ElemType_Hotspot, [&](API_Element& e, const API_UserData& record) {
        if (!UserData::IsKind(EntPoint, record))
            return true;
        // The level comes from the record in hand: reading the element's user
        // data again gives the same bytes.
        double level = 0;
        // Without levels the && stops first and the record is not decoded. ud is shared by all
        // calls of the lambda, so its level is read only right after IsEntity accepted the record
        // in hand; otherwise the point is still listed, with level 0.
        if (withLevels && ud.IsEntity(EntPoint, record))
            level = ud.level;
        points.push_back({e.hotspot.pos.x, e.hotspot.pos.y, level});
        return true;
    });
    return points;
}

bool Near(const SurveyPoint& p, double x, double y) { return std::fabs(p.x - x) < kTol && std::fabs(p.y - y) < kTol; }

// Survey points by cells of 1 mm: a point within 1e-7 of a coordinate lies in
// its cell or a neighbour. The first point in the host's order wins.
class PointIndex {
public:
    explicit PointIndex(const std::vector<SurveyPoint>& points) : points_(points)
    {
        cells_.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            cells_[Key(Cell(points[i].x), Cell(points[i].y))].push_back(i);
    }
    const SurveyPoint* Find(double x, double y) const
    {
        // The neighbours matter at cell borders: x = 1.0 lies in cell 1000, while a point at
        // 0.99999995 matches it but lies in cell 999.
        const std::int64_t cx = Cell(x), cy = Cell(y);
        std::size_t best = points_.size();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find(Key(cx + dx, cy + dy));
                if (it == cells_.end())
                    continue;
                // Distant cells may share a key, so the key only proposes candidates and Near
                // decides. The smallest index is kept because the nine cells are not visited in
                // the host's order.
                for (std::size_t i : it->second)
                    if (i < best && Near(points_[i], x, y))
                        best = i;
            }
        return best < points_.size() ? &points_[best] : nullptr;
    }

    static std::int64_t Cell(double v)
    {
        // Floor keeps the cells equally wide across zero: 0.0004 falls in cell 0 and -0.0004 in
        // cell -1.
        const double c = std::floor(v * 1000.0);
        // Clamped so that the cast and the later steps of one cell stay within 64 bits.
        // Coordinates beyond the limit share the outermost cell, where Near still tells them
        // apart.
        return c > 4e15 ? static_cast<std::int64_t>(4e15) : c < -4e15 ? static_cast<std::int64_t>(-4e15)
                                                                       : static_cast<std::int64_t>(c);
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        // Unsigned arithmetic, so negative cells and the overflowing product wrap in a defined
        // way.
        return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
    }

private:
    // A reference, not a copy: the vector must not be a temporary, and Find returns pointers into
    // it.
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
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
        for (long i = 0; i < coords.GetCount(); ++i) {
            const std::size_t q = found_.size();
            // One entry per coordinate, repeated ones included; q is its place in found_, which
            // the cells refer to.
            found_.push_back({coords[i].x, coords[i].y, nullptr});
            const std::int64_t cx = PointIndex::Cell(coords[i].x), cy = PointIndex::Cell(coords[i].y);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    cells[PointIndex::Key(cx + dx, cy + dy)].push_back(q);
        }
        for (const SurveyPoint& p : points) {
            auto it = cells.find(PointIndex::Key(PointIndex::Cell(p.x), PointIndex::Cell(p.y)));
            if (it == cells.end())
                continue;
            // The coordinates were spread over nine cells each, so the point's own cell is enough
            // here. The null test lets the first point in the host's order win and also makes a
            // double entry of q harmless.
            for (std::size_t q : it->second)
                if (found_[q].point == nullptr && Near(p, found_[q].x, found_[q].y))
                    found_[q].point = &p;
        }
        // Equal coordinates have found the same point, so it does not matter that emplace keeps
        // just the first of them.
        for (const Query& q : found_)
            byPosition_.emplace(std::make_pair(q.x, q.y), q.point);
    }
    // Looks up the exact coordinates, without tolerance: only positions given to the constructor
    // can be found. A null result means either an unknown position or one without a survey point.
    const SurveyPoint* Find(double x, double y) const
    {
        auto it = byPosition_.find(std::make_pair(x, y));
        return it == byPosition_.end() ? nullptr : it->second;
    }

private:
    struct Query {
        double x, y;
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

const SurveyPoint* FindPlain(const std::vector<SurveyPoint>& points, double x, double y)
{
    for (const SurveyPoint& p : points)
        if (Near(p, x, y))
            return &p;
    return nullptr;
}

// The second parameter serves only to pick the overload, so that KeepOnPoints gets a result of its
// list's own type; the 3D form takes its level from the survey point, not from the old coordinate.
API_Coord Make(const SurveyPoint& p, const API_Coord&) { return {p.x, p.y}; }
API_Coord3D Make(const SurveyPoint& p, const API_Coord3D&) { return {p.x, p.y, p.level}; }

template <class C>
bool RepeatsInPlan(const C& a, const C& b)
{
    // Levels are left out, so a 3D list whose ends differ in level alone still counts as closed.
    return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol;
}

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
    // Example: A, B, C, A with no survey point under B first loses its closing A, then keeps A and
    // C, and ends as A, C, A. Had the closing A stayed, it would be kept too and the result would
    // end in A twice.
    for (long i = 0; i < coords.GetCount(); ++i)
        if (const SurveyPoint* p = find(coords[i].x, coords[i].y))
            kept.AddData(Make(*p, coords[i]), -1);
    // With no match the list ends up empty; a single match gives that point twice.
    if (kept.GetCount() > 0)
        kept.AddData(kept[0], -1);
    coords = kept;
}

template <class C>
void RemoveIndexed(VF_List<C>& coords, bool withLevels)
{
    const std::vector<SurveyPoint> points = SurveyPoints(withLevels);
    // The points are declared before the index that refers to them, so they also outlive it.
    const PointIndex index(points);
    KeepOnPoints(coords, points, [&](double x, double y) { return index.Find(x, y); });
}

template <class C>
void RemovePlain(VF_List<C>& coords, bool withLevels)
{
    const std::vector<SurveyPoint> points = SurveyPoints(withLevels);
    KeepOnPoints(coords, points, [&](double x, double y) { return FindPlain(points, x, y); });
}

template <class C>
bool CreateHatch(VF_List<C>& coords, HatchData& settings, API_Element& hatch)
{
    std::memset(&hatch, 0, sizeof hatch);
    hatch.header.typeID = API_ElemType_Hatch;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetDefaults(&hatch, &memo) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // Only the element's defaults are wanted. The default memo's handles are freed here, before
    // the polygon fills the same memo with its own.
    ACAPI_DisposeElemMemoHdls(&memo);
    hatch.header.floorInd = settings.floorInd;
    hatch.header.layer = settings.layer;
    hatch.hatch.contPen = settings.contourPen;
    hatch.hatch.fillPen = settings.fillPen;
    hatch.hatch.fillBGPen = settings.fillBkgPen;
    hatch.hatch.fillInd = settings.fill;
    hatch.hatch.contLtype = settings.contourLineType;
    VF_Poly poly;
    for (long i = 0; i < coords.GetCount(); ++i)
        poly.AddEdge(coords[i].x, coords[i].y, true, kTol);
    poly.GetElementAndMemo(hatch, memo);
    if (!settings.id.IsEmpty()) {
        // The memo holds this string by pointer, hence the heap object; with an empty id the field
        // is left alone.
        memo.elemInfoString = new GS::UniString();
        const VF_CString c = settings.id.ToCStr(VF_String::EncUTF8);
        *memo.elemInfoString = GS::UniString(c.Get(), GS::CC_UTF8);
    }
    return VF_Element::Create(hatch, &memo, true) == NoError;
}

template <class C>
bool ReadHatch(API_Elem_Head& head, VF_List<C>& out)
{
    out.Reset();
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = head.guid;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    // Zeroed first, because the memo is disposed on the failure path too, when the handles may not
    // have been filled.
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(e.header.guid, &memo, kMemoAll) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (memo.coords != nullptr && memo.pends != nullptr) {
        const long nCoords = e.hatch.poly.nCoords;
        // Coordinates count from 1, and pends[1] is the index of the outer contour's closing
        // point, which the loop leaves out. For a square with corners 1 to 4 closed by 5, it reads
        // 1 to 4; holes start after that and are not read.
        const long end = std::min<long>((*memo.pends)[1], nCoords);
        for (long i = 1; i < end; ++i) {
            C c{};
            c.x = (*memo.coords)[i].x;
            c.y = (*memo.coords)[i].y;
            out.AddData(c, -1);
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    if (out.GetCount() > 0) {
        const C first = out[0];
        const C last = out[out.GetCount() - 1];
        // Puts the closing point back as an exact copy of the first, unless the last corner
        // already coincides with it.
        if (std::fabs(first.x - last.x) >= kTol || std::fabs(first.y - last.y) >= kTol)
            out.AddData(first, -1);
    }
    return true;
}

}  // namespace

VF_String PointCode(long number)
{
    VF_String text = VF_String::LongToString(number, 0);
    // Indexed by the text's length, giving the zeros missing to five: 42 has length 2, takes "000"
    // and becomes 00042. The entry for length 0 only keeps the positions aligned.
    static const char* const kPads[] = {"", "0000", "000", "00", "0"};
    const unsigned int n = text.GetLength();
    if (n >= 1 && n <= 4)
        return VF_String(kPads[n], VF_String::EncASCII) + text;
    return text;
}

bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord>& out) { return ReadHatch(head, out); }
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord3D>& out) { return ReadHatch(head, out); }

void RemoveCosNoPointEntities(VF_List<API_Coord>& coords) { RemoveIndexed(coords, false); }
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords) { RemoveIndexed(coords, true); }
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords, const std::vector<TerrainCommon::SurveyPoint>& read)
{
    std::vector<SurveyPoint> points;
    points.reserve(read.size());
    for (const TerrainCommon::SurveyPoint& p : read)
        points.push_back({p.pos.x, p.pos.y, p.level});
    // Built from the list as it comes in. KeepOnPoints then only drops the closing point and looks
    // up unaltered coordinates, which the exact lookup of this index requires.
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

namespace HatchPointDetail {
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord>& coords) { RemovePlain(coords, false); }
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord3D>& coords) { RemovePlain(coords, true); }
}  // namespace HatchPointDetail
