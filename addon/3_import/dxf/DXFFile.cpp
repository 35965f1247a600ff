#include "addon/3_import/dxf/DXFFile.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/3_import/base/CellIndex.hpp"
#include "addon/3_import/base/UncrossedCells.hpp"
#include "addon/3_import/dxf/DXFDlg.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_SegmentSweep.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <unordered_map>

namespace {

constexpr double kMeet = 5e-5;  // vertices closer than this in X and in Y are one

std::string LowerKey(std::string_view s)
{
    std::string k(s);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return k;
}

// The distance in the plan. Coordinates are bounded where they are read, so
// the plain formula cannot overflow.
double Plan(double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

constexpr auto CellKey = CellIndex::Key;
constexpr auto CellOf = CellIndex::CellOf;

}  // namespace

// The grids behind the stores: their cells about a segment's length, so a
// cell holds few vertices, and those of a line fall into neighbouring cells.
// Segments that cross are found once all are read, in cells of the same size
// over the same window.
struct DXFFileCls::Index {
    double vertexCell = 1;
    CellWindow window;
    CellChains vertices;
    double pointCell = 0;
    CellIndex points;

    // Over the extent x0..x1, y0..y1 of the drawing: `vertices` vertices,
    // segments of typical length `length`, `points` POINTs.
    Index(double x0, double y0, double x1, double y1, std::size_t vertices, double length, std::size_t points,
          double near)
        : vertexCell(Cell(length)), window(Window(x0, y0, x1, y1, vertexCell, vertices)),
          vertices(CellChains(vertices, vertices, window)), pointCell(std::max(near, 1e-9)),
          points(points / 4 + 16, points)
    {
    }
    // About twice the typical segment, never much smaller than the distance
    // at which vertices meet. The extent plays no part: one entity far from
    // the survey (at 0,0 beside national-grid coordinates) must not make the
    // cells so large that the whole survey shares a few of them.
    static double Cell(double length) { return std::max({length > 0 ? 2 * length : 1.0, 200 * kMeet}); }
    static CellWindow Window(double x0, double y0, double x1, double y1, double cell, std::size_t cells)
    {
        CellWindow w;
        if (x0 <= x1 && y0 <= y1)
            w = {CellOf(x0, cell), CellOf(y0, cell), CellOf(x1, cell), CellOf(y1, cell), 4 * cells + 4096};
        return w;
    }
    // The vertices stored in the cells within kMeet of (x, y), with a margin
    // for rounding: `f` answers true to stop.
    template <class F>
    bool AnyVertexNear(double x, double y, F&& f) const
    {
        return AnyVertexIn(Around(x, y), f);
    }
    // The cells within the margin of a point.
    struct Cells {
        std::int64_t x0, x1, y0, y1;
    };
    Cells Around(double x, double y) const
    {
        return {CellOf(x - 2 * kMeet, vertexCell), CellOf(x + 2 * kMeet, vertexCell), CellOf(y - 2 * kMeet, vertexCell),
                CellOf(y + 2 * kMeet, vertexCell)};
    }
    template <class F>
    bool AnyVertexIn(const Cells& c, F&& f) const
    {
        // Mostly one cell: no loops to set up.
        if (c.x0 == c.x1 && c.y0 == c.y1)
            return vertices.Any(CellKey(c.x0, c.y0), f);
        for (std::int64_t gx = c.x0; gx <= c.x1; ++gx)
            for (std::int64_t gy = c.y0; gy <= c.y1; ++gy)
                if (vertices.Any(CellKey(gx, gy), f))
                    return true;
        return false;
    }
    // The key of the point's own cell. The cells are ordered as the
    // coordinates, so where its margin lies in one cell that is its cell.
    std::uint64_t KeyOf(const Cells& c, double x, double y) const
    {
        return CellKey(c.x0 == c.x1 ? c.x0 : CellOf(x, vertexCell), c.y0 == c.y1 ? c.y0 : CellOf(y, vertexCell));
    }
};

void DXFFileRuns::Start(std::size_t at, std::int32_t layer, std::int32_t group)
{
    runs_.push_back({static_cast<std::uint32_t>(at), layer, group});
    lastLayer_ = layer;
    lastGroup_ = group;
    Forget();  // the run before, if held, ends here now
}

const DXFFileRuns::Run& DXFFileRuns::Find(std::size_t k) const
{
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), k, [](std::size_t at, const Run& r) { return at < r.first; });
    hint_ = static_cast<std::size_t>(after - runs_.begin()) - 1;
    from_ = runs_[hint_].first;
    until_ = after == runs_.end() ? std::numeric_limits<std::size_t>::max() : after->first;
    return runs_[hint_];
}

DXFFileCls::DXFFileCls()
    : breakPen(0), breakLineType(0), breakLayer(0), vertexDistance(0.1), segmentsRead(0), segmentsRetained(0),
      scale(1000), metric(true), grouping(false), groupCounter(0)
{
}

DXFFileCls::~DXFFileCls()
{
    // The filter reads the stores this object holds.
    if (uncrossed_.valid())
        uncrossed_.wait();
    delete index_;
}

void DXFFileCls::SettleSegments()
{
    if (uncrossed_.valid())
        uncrossed_.get();
}

long DXFFileCls::GroupOf(long group) const
{
    while (group > 0 && static_cast<std::size_t>(group) < groupParent_.size() && groupParent_[group] != group)
        group = groupParent_[group];
    return group;
}

std::int32_t DXFFileCls::NewGroup()
{
    if (!grouping)
        return 0;
    ++groupCounter;
    groupParent_.resize(groupCounter + 1);
    groupParent_[groupCounter] = groupCounter;
    return static_cast<std::int32_t>(groupCounter);
}

void DXFFileCls::Join(long from, long to)
{
    // Every element of `from`'s group takes the number `to`.
    from = GroupOf(from);
    to = GroupOf(to);
    if (from > 0 && to > 0 && from != to)
        groupParent_[from] = to;
}

bool DXFFileCls::Parse(std::string_view bytes, std::string& error)
{
    layers.clear();
    layerOfName_.clear();
    return DXFFile::ReadDrawing(bytes, FileName(), drawing_, error) && ListLayers(error);
}

bool DXFFileCls::Parse(const DXFFile::ByteSource& source, std::size_t sizeHint, std::string& error)
{
    layers.clear();
    layerOfName_.clear();
    return DXFFile::ReadDrawing(source, sizeHint, FileName(), drawing_, error) && ListLayers(error);
}

bool DXFFileCls::ListLayers(std::string& error)
{
    // The layers of the entities, once each (letter case aside), in the
    // order first met.
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<char> used(drawing_.layers.size(), 0);
    for (const auto& e : drawing_.entities)
        used[e.layer] = 1;
    layerOfName_.assign(drawing_.layers.size(), 0);
    for (std::uint32_t n = 0; n < drawing_.layers.size(); ++n) {
        if (!used[n])
            continue;
        const std::string& name = drawing_.layers[n];
        std::string key = LowerKey(name);
        const auto [it, added] = seen.emplace(key, layers.size());
        layerOfName_[n] = static_cast<std::int32_t>(it->second);
        if (added) {
            DXFFileLayer layer;
            layer.name = VF_String(name.c_str(), static_cast<unsigned>(name.size()), VF_String::EncUTF8);
            layer.key = std::move(key);
            layers.push_back(std::move(layer));
        }
    }
    if (layers.empty()) {
        error = FileName() + ": the drawing has no point, line, polyline, spline or 3D face";
        return false;
    }
    return true;
}

void DXFFileCls::ClearRead()
{
    SettleSegments();
    pointsRead = pointsRetained = segmentsRead = segmentsRetained = 0;
    points.clear();
    vertices.clear();
    segments.ends_.clear();
    segments.runs_.clear();
    groupCounter = 0;
    groupParent_.assign(1, 0);
    ResetExtent();
    delete index_;
    index_ = nullptr;
}

void DXFFileCls::ReadEntities(bool overlapped)
{
    ClearRead();
    comparedAt_ = origin;
    using DXFFile::EntityKind;
    const std::size_t expected = drawing_.plan.size();
    // Room for every vertex and segment at once: growing copies them all.
    // Nearly all of it is written, in order: the pages are mapped from the
    // end meanwhile.
    vertices.reserve(expected);
    segments.ends_.reserve(expected);
    LargePages::FillFromEnd(segments.ends_.data(), expected * sizeof(DXFFileSegments::Ends));
    const double f = scale * (metric ? 0.001 : 0.0254);
    // The extent, the typical segment and the POINTs, for the grids. The
    // typical segment is the median: a few long lines (a frame, a line to
    // the origin) leave it where the survey's are.
    // One list serves each measure in turn (lengths, then x, then y): a
    // third of the fresh memory, and it stays in the caches between them.
    std::size_t pointCount = 0, vertexCount = 0;
    for (const auto& e : drawing_.entities) {
        pointCount += e.kind == EntityKind::kPoint;
        vertexCount += e.count;
    }
    // The measures shape the grids alone, never what they find: a large
    // drawing is measured on a regular sample of its vertices, every
    // `stride`-th counted over all entities (some 16 thousand in all), which
    // gives much the same cells in a fraction of the time.
    const std::size_t stride = std::max<std::size_t>(1, vertexCount / 16384);
    const auto sampled = [&](auto&& visit) {
        std::size_t before = 0;  // vertices of the entities before
        for (const auto& e : drawing_.entities) {
            const std::array<double, 2>* pts = drawing_.plan.data() + e.first;
            for (std::size_t k = (stride - before % stride) % stride; k < e.count; k += stride)
                visit(pts, k);
            before += e.count;
        }
    };
    std::vector<double> values;
    values.reserve(vertexCount / stride + 1);
    const auto middle = [&](std::size_t at) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
        return values[at];
    };
    sampled([&](const std::array<double, 2>* pts, std::size_t k) {
        if (k > 0)
            values.push_back(Plan(pts[k - 1][0] * f, pts[k - 1][1] * f, pts[k][0] * f, pts[k][1] * f));
    });
    const double length = values.empty() ? 1.0 : middle(values.size() / 2);
    // The dense part of the vertex grid spans the middle of the data (all
    // but a thousandth at each end of each axis): a stray entity far away
    // must not turn the whole grid into a hash table, whose random probes
    // miss the caches once the survey is large. Vertices outside the window
    // still go to the grid's hash table.
    double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    if (vertexCount > 0) {
        for (const int axis : {0, 1}) {
            values.clear();
            sampled([&](const std::array<double, 2>* pts, std::size_t k) { values.push_back(pts[k][std::size_t(axis)] * f); });
            const std::size_t cut = values.size() / 1000, last = values.size() - 1 - cut;
            (axis == 0 ? x0 : y0) = middle(cut);
            (axis == 0 ? x1 : y1) = middle(last);
        }
    }
    std::vector<double>().swap(values);
    index_ = new Index(x0, y0, x1, y1, expected, length, pointCount, nearDistance);

    std::vector<V3>& v = entityPoints_;
    for (const auto& e : drawing_.entities) {
        if (e.invisible)
            continue;
        const std::int32_t layer = layerOfName_[e.layer];
        if (!layers[static_cast<std::size_t>(layer)].import)
            continue;
        v.resize(e.count);
        for (std::size_t k = 0; k < v.size(); ++k) {
            const std::array<double, 3> p = drawing_.Point(e, k);
            v[k] = {p[0] * f, p[1] * f, p[2] * f};
        }
        switch (e.kind) {
        case EntityKind::kPoint:
            if (!v.empty())
                ReadPoint(v[0], layer);
            break;
        case EntityKind::kLine:
            if (v.size() == 2)
                ReadLine(v[0], v[1], layer);
            break;
        case EntityKind::kFace:
            if (v.size() == 4)
                Read3DFace(v, layer);
            break;
        default:
            if (!v.empty())
                StoreVtxs(v, layer, e.closed, layers[static_cast<std::size_t>(layer)].breakLines);
            break;
        }
    }
    // The points on a vertex go first: the vertex grid is then let go before
    // the segments are compared, and the segments' grid, over the same cells,
    // can take the memory it had. The grids serve the stores alone: not held
    // while the elements are made.
    CutPointsOfConstraints();
    const double cell = index_->vertexCell;
    const CellWindow window = index_->window;
    delete index_;
    index_ = nullptr;
    segmentsStored_ = segments.size();
    if (plainStores)
        return;
    // The filter reads the vertices and rewrites the segments alone: the
    // points can be made meanwhile, the lines only once it is done. Its
    // time, a fifth of a large drawing's reading, is then mostly hidden.
    if (overlapped)
        uncrossed_ = std::async(std::launch::async, [this, cell, window] { KeepUncrossedSegments(cell, window); });
    else
        KeepUncrossedSegments(cell, window);
}

void DXFFileCls::KeepUncrossedSegments(double cell, const CellWindow& window)
{
    // Each segment, in the order stored, is left out when it crosses one
    // kept before it: the pairs to compare come from a sweep, so long or
    // diagonal segments cost no more than short ones.
    // The survey's segments are short and alike: compared in the vertex
    // grid's cells as they come, unless more than a few are long.
    // The segments are read in place from their vertices: a copy of their
    // ends would be 32 bytes of fresh memory per segment.
    const auto& links = segments.ends_;
    struct Plan {
        const LargeVector<DXFFileSegments::Ends>& links;
        const DXFFileVertices& vertices;
        std::size_t size() const { return links.size(); }
        VF_Segment2D operator[](std::size_t k) const
        {
            const DXFFileVertices::Co& a = vertices.At(links[k].a);
            const DXFFileVertices::Co& b = vertices.At(links[k].b);
            return {{a.x, a.y}, {b.x, b.y}};
        }
    };
    const Plan plan{links, vertices};
    // The cells are the file's; the test is the host's, in its coordinates.
    const auto crosses = [&](std::uint32_t i, std::uint32_t j) { return Crosses(plan[i], plan[j]); };
    std::vector<char> keep;
    if (!UncrossedCells::KeepFirstUncrossed(plan, cell, window, keep, crosses)) {
        // The sweep takes the segments as a list of their own.
        std::vector<VF_Segment2D> copied;
        copied.reserve(links.size());
        for (std::size_t k = 0; k < links.size(); ++k)
            copied.push_back(plan[k]);
        keep = VF_SegmentSweep::KeepFirstUncrossed(copied, crosses);
    }
    // The runs again over the segments kept.
    DXFFileRuns runs;
    std::size_t out = 0;
    for (std::size_t k = 0; k < links.size(); ++k)
        if (keep[k]) {
            const DXFFileRuns::Run& r = segments.runs_.Of(k);
            runs.Note(out, r.layer, r.group);
            segments.ends_[out++] = links[k];
        }
    segments.ends_.resize(out);
    segments.runs_ = std::move(runs);
    segmentsRetained = static_cast<long>(out);
}

bool DXFFileCls::Crosses(const VF_Segment2D& a, const VF_Segment2D& b) const
{
    // Asked as the check after the import asks it (the one made first asks,
    // in the host's coordinates), so that no pair kept here crosses there:
    // that check then has nothing to find among these lines.
    const auto moved = [&](const VF_Segment2D& s) {
        return VF_Segment2D{{s.start.x - comparedAt_.x, s.start.y - comparedAt_.y},
                            {s.end.x - comparedAt_.x, s.end.y - comparedAt_.y}};
    };
    API_Coord p;
    return moved(a).IntersectNoExt(moved(b), p) != 0;
}

void DXFFileCls::ReadPoint(const V3& p, std::int32_t layer)
{
    ++pointsRead;
    const double d = nearDistance;
    if (d >= 1e-7) {
        if (plainStores) {
            for (const auto& q : points)
                if (Plan(q.x, q.y, p[0], p[1]) < d)
                    return;
        } else {
            const std::int64_t ix = CellOf(p[0], index_->pointCell), iy = CellOf(p[1], index_->pointCell);
            const auto near = [&](std::uint32_t k) { return Plan(points[k].x, points[k].y, p[0], p[1]) < d; };
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    if (index_->points.Any(CellKey(ix + dx, iy + dy), near))
                        return;
            index_->points.Add(CellKey(ix, iy), static_cast<std::uint32_t>(points.size()));
        }
    }
    points.push_back({p[0], p[1], p[2], layer, 0});
    Widen(p[0], p[1]);
    ++pointsRetained;
}

void DXFFileCls::ReadLine(const V3& a, const V3& b, std::int32_t layer)
{
    pointsRead += 2;
    if (Plan(a[0], a[1], b[0], b[1]) < vertexDistance) {
        DXFFilePoint v{a[0], a[1], a[2], layer, 0};
        StoreConstraintCo(v);
        return;
    }
    const std::int32_t group = NewGroup();
    DXFFilePoint va{a[0], a[1], a[2], layer, group};
    DXFFilePoint vb{b[0], b[1], b[2], layer, group};
    const std::uint32_t ia = StoreConstraintCo(va);
    if (Plan(va.x, va.y, vb.x, vb.y) < vertexDistance)
        return;
    const std::uint32_t ib = StoreConstraintCo(vb);
    if (layers[layer].breakLines)
        StoreConstraint(ia, ib, layer, group);
}

void DXFFileCls::Read3DFace(const std::vector<V3>& c, std::int32_t layer)
{
    pointsRead += 4;
    const bool triangle = std::fabs(c[2][0] - c[3][0]) < 1e-7 && std::fabs(c[2][1] - c[3][1]) < 1e-7 &&
                          std::fabs(c[2][2] - c[3][2]) < 1e-7;
    const std::size_t n = triangle ? 3 : 4;
    const std::int32_t group = NewGroup();
    std::uint32_t v[4];
    for (std::size_t k = 0; k < n; ++k) {
        DXFFilePoint p{c[k][0], c[k][1], c[k][2], layer, group};
        v[k] = StoreConstraintCo(p);
    }
    if (layers[layer].breakLines)
        for (std::size_t k = 0; k < n; ++k)
            StoreConstraint(v[k], v[(k + 1) % n], layer, group);
}

bool DXFFileCls::FilterPolyline(std::vector<V3>& v, bool closed)
{
    const std::size_t n = v.size();
    // Most lists have no segment to thin: then no heap is built.
    bool shortOne = false;
    for (std::size_t i = 0; i + 1 < n && !shortOne; ++i)
        shortOne = Plan(v[i][0], v[i][1], v[i + 1][0], v[i + 1][1]) < vertexDistance;
    if (n >= 3 && shortOne) {
        // A list linked both ways; the heap holds each segment by its first
        // vertex, with the length it had when pushed (stale entries skipped).
        std::vector<std::size_t> next(n), prev(n);
        std::vector<char> alive(n, 1);
        std::vector<double> len(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            next[i] = i + 1;
            prev[i] = i == 0 ? n : i - 1;
        }
        using Entry = std::pair<double, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        const auto push = [&](std::size_t s) {
            if (next[s] < n) {
                len[s] = Plan(v[s][0], v[s][1], v[next[s]][0], v[next[s]][1]);
                heap.push({len[s], s});
            }
        };
        for (std::size_t i = 0; i + 1 < n; ++i)
            push(i);
        std::size_t head = 0, left = n;
        while (left >= 3 && !heap.empty()) {
            const auto [l, s] = heap.top();
            if (!alive[s] || next[s] >= n || l != len[s]) {
                heap.pop();
                continue;
            }
            if (l >= vertexDistance)
                break;
            heap.pop();
            if (closed && s == head) {
                // The first segment of a closed list loses its second vertex.
                const std::size_t r = next[s];
                alive[r] = 0;
                next[s] = next[r];
                if (next[r] < n)
                    prev[next[r]] = s;
                push(s);
            } else {
                alive[s] = 0;
                const std::size_t p = prev[s];
                if (p < n) {
                    next[p] = next[s];
                    push(p);
                } else {
                    head = next[s];
                }
                if (next[s] < n)
                    prev[next[s]] = p;
            }
            --left;
        }
        std::vector<V3> kept;
        kept.reserve(left);
        for (std::size_t i = head; i < n; i = next[i])
            kept.push_back(v[i]);
        v.swap(kept);
    }
    if (!closed)
        return v.size() <= 1;
    if (v.size() == 2 && Plan(v[0][0], v[0][1], v[1][0], v[1][1]) < vertexDistance) {
        v.pop_back();
        return true;
    }
    return v.size() <= 1;
}

void DXFFileCls::StoreVtxs(std::vector<V3>& v, std::int32_t layer, bool closed, bool breakLines)
{
    if (closed)
        v.push_back(v.front());
    pointsRead += static_cast<long>(v.size());
    if (FilterPolyline(v, closed)) {
        DXFFilePoint p{v[0][0], v[0][1], v[0][2], layer, 0};
        StoreConstraintCo(p);
        return;
    }
    const std::int32_t group = NewGroup();
    const std::size_t stored = closed ? v.size() - 1 : v.size();
    std::vector<std::uint32_t>& ids = ids_;
    ids.resize(v.size());
    for (std::size_t k = 0; k < stored; ++k) {
        DXFFilePoint p{v[k][0], v[k][1], v[k][2], layer, group};
        ids[k] = StoreConstraintCo(p);
    }
    if (closed)
        ids.back() = ids.front();
    if (breakLines)
        for (std::size_t k = 0; k + 1 < ids.size(); ++k)
            StoreConstraint(ids[k], ids[k + 1], layer, group);
}

std::uint32_t DXFFileCls::StoreConstraintCo(DXFFilePoint& v)
{
    long found = -1;
    Index::Cells cells{};
    if (plainStores) {
        for (std::size_t k = 0; k < vertices.size(); ++k)
            if (std::fabs(vertices.At(k).x - v.x) < kMeet && std::fabs(vertices.At(k).y - v.y) < kMeet) {
                found = static_cast<long>(k);
                break;
            }
    } else {
        // The first stored of the vertices that meet it.
        cells = index_->Around(v.x, v.y);
        index_->AnyVertexIn(cells, [&](std::uint32_t k) {
            if ((found < 0 || static_cast<long>(k) < found) && std::fabs(vertices.At(k).x - v.x) < kMeet &&
                std::fabs(vertices.At(k).y - v.y) < kMeet)
                found = static_cast<long>(k);
            return false;
        });
    }
    if (found >= 0) {
        const DXFFileVertices::Co& s = vertices.At(static_cast<std::size_t>(found));
        v.x = s.x;
        v.y = s.y;
        v.z = s.z;
        if (grouping && v.group > 0)
            Join(vertices[static_cast<std::size_t>(found)].group, v.group);
        return static_cast<std::uint32_t>(found);
    }
    const auto id = static_cast<std::uint32_t>(vertices.size());
    if (!plainStores)
        index_->vertices.Add(index_->KeyOf(cells, v.x, v.y), id);
    vertices.push_back(v);
    ++pointsRetained;
    Widen(v.x, v.y);
    return id;
}

void DXFFileCls::StoreConstraint(std::uint32_t a, std::uint32_t b, std::int32_t layer, std::int32_t group)
{
    const auto plan = [&](std::uint32_t k) {
        const DXFFileSegments::Ends& l = segments.ends_[k];
        const DXFFileVertices::Co &p = vertices.At(l.a), &q = vertices.At(l.b);
        return VF_Segment2D{{p.x, p.y}, {q.x, q.y}};
    };
    const DXFFileVertices::Co &p = vertices.At(a), &q = vertices.At(b);
    const VF_Segment2D s{{p.x, p.y}, {q.x, q.y}};
    // Both ends merged into one vertex: no segment is left (the host makes
    // no line of length 0).
    if (std::fabs(s.start.x - s.end.x) < kMeet && std::fabs(s.start.y - s.end.y) < kMeet)
        return;
    ++segmentsRead;
    // Without the plain stores every segment is kept here and those crossing
    // one before them go once all are read (KeepUncrossedSegments).
    if (plainStores) {
        for (std::uint32_t k = 0; k < segments.size(); ++k)
            if (Crosses(plan(k), s))
                return;
    }
    segments.runs_.Note(segments.ends_.size(), layer, group);
    segments.ends_.push_back({a, b});
    ++segmentsRetained;
}

void DXFFileCls::CutPointsOfConstraints()
{
    for (auto& p : points) {
        bool on = false;
        if (plainStores) {
            for (std::size_t k = 0; k < vertices.size(); ++k)
                if (std::fabs(vertices.At(k).x - p.x) < kMeet && std::fabs(vertices.At(k).y - p.y) < kMeet) {
                    on = true;
                    break;
                }
        } else {
            on = index_->AnyVertexNear(p.x, p.y, [&](std::uint32_t k) {
                return std::fabs(vertices.At(k).x - p.x) < kMeet && std::fabs(vertices.At(k).y - p.y) < kMeet;
            });
        }
        if (on) {
            p.group = -1;
            --pointsRetained;
        }
    }
}

// ---------------------------------------------------------------------------
// The host side: layers, the dialogs and creation

bool DXFFileCls::LayersCreate(std::string& error)
{
    for (auto& layer : layers) {
        if (!layer.import)
            continue;
        if (layer.key == "0") {
            layer.hostLayer = 1;
            continue;
        }
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Layer;
        GS::UniString uniName = VF_ToUniString(layer.name);
        const std::string cName = uniName.ToCStr(GS::CC_Default);
        std::strncpy(attr.header.name, cName.c_str(), sizeof attr.header.name - 1);
        attr.header.uniStringNamePtr = &uniName;
        if (ACAPI_Attribute_Get(&attr) == NoError) {
            layer.hostLayer = attr.header.index;
            continue;
        }
        int index = 0;
        if (VF_Attribute::CreateLayer(layer.name, 0, 0, &index, nullptr) != NoError || index == 0) {
            error = FileName() + ": the layer \"" + uniName.ToCStr(GS::CC_UTF8) + "\" cannot be created";
            return false;
        }
        layer.hostLayer = index;
    }
    return true;
}

bool DXFFileCls::ReadFile(bool& cancelled, CodeErrs& code)
{
    cancelled = false;
    code = kErrNone;
    std::string error;
    const auto fail = [&]() {
        CloseFile();
        ClosePrg();
        if (!error.empty())
            ACAPI_WriteReport("%s", false, error.c_str());
        code = static_cast<CodeErrs>(34);
        return false;
    };
    if (!OpenFile(error))
        return fail();
    short phases = 1;
    InitPrg(phases);
    VF_String name = DlgFrame::GetString(32540, 4);
    int steps = 20;
    SetPrgPhase(name, steps);
    // The file is read in blocks as it is parsed, in 20 steps of progress.
    const std::int64_t length = std::max<std::int64_t>(fileLength, 1);
    const bool parsed = Parse([&](char* into, std::size_t room, std::size_t& got, std::string& reason) {
        if (!ReadBlock(into, room, got, reason))
            return false;
        SetPrgValue(static_cast<int>(std::min<std::int64_t>(20, readPos * 20 / length)));
        return true;
    }, static_cast<std::size_t>(std::max<std::int64_t>(fileLength, 0)), error);
    CloseFile();
    ClosePrg();
    if (!parsed)
        return fail();
    OriginFromOffset();
    for (;;) {
        CDXFDlg dlg;
        if (!dlg.ShowDialog(this) && !dlg.base.extraButton) {
            cancelled = true;
            return true;
        }
        if (!LayersCreate(error))
            return fail();
        InitPrg(phases);
        steps = static_cast<int>(std::min<std::size_t>(drawing_.entities.size(), 0x7fffffff));
        SetPrgPhase(name, steps);
        ReadEntities(true);
        SetPrgValue(steps);
        ClosePrg();
        for (int k = 0; k < 4; ++k)
            clip[k] = extent[k];
        if (gMain.DlgHandleExitResult(this)) {
            cancelled = true;
            return true;
        }
        if (!readAgain)
            break;
        // Read again with new options: a fresh extent, counts and lists.
        ClearRead();
    }
    // The drawing as parsed serves the reading alone: not held while the
    // elements are made, whose records then take its room.
    drawing_ = DXFFile::Drawing();
    gOffset = origin;
    return true;
}

bool DXFFileCls::CreatePointsConstraints()
{
    ImportElementMaker maker;
    if (!maker.Init(pointData.pen, pointData.layer, breakPen, breakLineType))
        return false;
    // The count the progress and the lists are set up for: the segments
    // stored, of which the filter may still leave some out. Its result is
    // waited for once the points are made (settle), so its time is mostly
    // hidden behind theirs.
    const std::size_t segmentCount = uncrossed_.valid() ? segmentsStored_ : segments.size();
    bool suspended = false;
    if (grouping) {
        // Grouping needs the host's group suspension on while the groups form.
        if (ACAPI_Element_Tool(GS::Array<API_Guid>(), 'PSUS') != NoError)
            return false;
        suspended = true;
    }
    short phases = 1;
    InitPrg(phases);
    VF_String name = DlgFrame::GetString(32540, 4);
    int steps = static_cast<int>(std::min<std::size_t>(points.size() + vertices.size() + segmentCount, 0x7fffffff));
    SetPrgPhase(name, steps);
    PrgStepper stepper(steps);
    long step = 0;
    gIsCreating = true;
    gIsCreating.Expect(points.size() + vertices.size() + segmentCount);
    bool ok = true;
    const std::string_view empty;
    const auto hostLayer = [&](long layer) { return static_cast<std::int32_t>(layers[layer].hostLayer); };
    const auto makePoint = [&](const DXFFilePoint& p, GS::Array<API_Guid>* group) {
        stepper.Step(++step);
        if (Clipped(p.x, p.y))
            return true;
        API_Guid guid;
        if (!maker.Point(p.x, p.y, p.z, hostLayer(p.layer), empty, true, pointData.codeNumber, empty, &guid)) {
            ACAPI_WriteReport("The survey point at %.3f, %.3f could not be made (host error %d)", false, p.x, p.y,
                              static_cast<int>(maker.LastError()));
            return false;
        }
        pointData.codeNumber = (pointData.codeNumber + 1) % 100000;
        if (group != nullptr)
            group->Push(guid);
        return true;
    };
    const auto makeLine = [&](const DXFFileConstraint& s, GS::Array<API_Guid>* group) {
        stepper.Step(++step);
        if (Clipped(s.x1, s.y1) || Clipped(s.x2, s.y2))
            return true;
        API_Guid guid;
        if (!maker.Line(s.x1, s.y1, s.x2, s.y2, hostLayer(s.layer), &guid)) {
            ACAPI_WriteReport("The break line from %.3f, %.3f to %.3f, %.3f could not be made (host error %d)", false,
                              s.x1, s.y1, s.x2, s.y2, static_cast<int>(maker.LastError()));
            return false;
        }
        // The ends as the maker gave them to the host, for the crossing check.
        gOwnBreakLines.Add(guid, {s.x1 - gOffset.x, s.y1 - gOffset.y}, {s.x2 - gOffset.x, s.y2 - gOffset.y});
        if (group != nullptr)
            group->Push(guid);
        return true;
    };
    // The segments the filter left out count as done, so that the progress
    // ends full.
    const auto settle = [&] {
        SettleSegments();
        step += static_cast<long>(segmentCount - segments.size());
    };
    gOwnBreakLines.Start(segmentCount);
    // Kept where none crosses another as the host has them, unless the
    // origin moved since.
    if (std::memcmp(&gOffset, &comparedAt_, sizeof gOffset) == 0)
        gOwnBreakLines.NoneCross();
    ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), [&]() -> GSErrCode {
        for (const auto& p : points)
            if (p.group != -1 && !makePoint(p, nullptr)) {
                ok = false;
                return NoError;
            }
        if (!grouping) {
            for (const auto& v : vertices)
                if (!makePoint(v, nullptr)) {
                    ok = false;
                    return NoError;
                }
            settle();
            for (const auto& s : segments)
                if (!makeLine(s, nullptr)) {
                    ok = false;
                    return NoError;
                }
            return NoError;
        }
        // Group by group, from 0 up: its vertices, then its segments.
        settle();
        std::vector<std::vector<std::size_t>> vertexOf(groupCounter + 1), segmentOf(groupCounter + 1);
        for (std::size_t k = 0; k < vertices.size(); ++k)
            vertexOf[std::clamp<long>(GroupOf(vertices[k].group), 0, groupCounter)].push_back(k);
        for (std::size_t k = 0; k < segments.size(); ++k)
            segmentOf[std::clamp<long>(GroupOf(segments[k].group), 0, groupCounter)].push_back(k);
        for (long g = 0; g <= groupCounter; ++g) {
            GS::Array<API_Guid> made;
            for (std::size_t k : vertexOf[g])
                if (!makePoint(vertices[k], &made)) {
                    ok = false;
                    return NoError;
                }
            for (std::size_t k : segmentOf[g])
                if (!makeLine(segments[k], &made)) {
                    ok = false;
                    return NoError;
                }
            if (g > 0 && made.GetSize() > 1 && ACAPI_Element_Tool(made, 'GRUP') != NoError) {
                ok = false;
                return NoError;
            }
        }
        return NoError;
    });
    if (suspended)
        ACAPI_Element_Tool(GS::Array<API_Guid>(), 'PSUS');
    ClosePrg();
    if (maker.Created() == 0) {
        gIsCreating = false;
        gOwnBreakLines.Clear();
    }
    gMain.pointData.pen = pointData.pen;
    gMain.pointData.codePrefix = pointData.codePrefix;
    gMain.pointData.codeNumber = pointData.codeNumber;
    gMain.constraintData.pen = breakPen;
    gMain.constraintData.lineType = breakLineType;
    ACAPI_Automate('RBLD');
    ACAPI_Automate('ZOOM');
    return ok;
}
