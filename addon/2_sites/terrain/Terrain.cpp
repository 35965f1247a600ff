#include "addon/2_sites/terrain/Terrain.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/LargePages.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/ConvertMeshDlg.hpp"
#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "addon/2_sites/terrain/TerrainDlg.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/ApiUndo.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <cmath>
#include <cstring>

using namespace TerrainCommon;

namespace {

constexpr double kTol = 1e-7;
constexpr double kMatchTol = 5e-5;
constexpr double kAbsent = 1.79769313486231e308;
constexpr long kNoEnd = std::numeric_limits<long>::min();

template <class T>
T** NewHandle(std::size_t count)
{
    // Not asked cleared: the mesh's lists are written whole, every slot.
    return reinterpret_cast<T**>(
        BMAllocateHandle(static_cast<GSSize>(std::max<std::size_t>(count, 1) * sizeof(T)), 0, 0));
}

API_Coord3D At(const PointLevel& p) { return {p.x, p.y, p.level}; }

std::uint64_t CellKey(std::int64_t cx, std::int64_t cy)
{
    return static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cy);
}

// The cell of a coordinate among cells of 1 / `perMetre` a side: found by
// multiplying, a rising function of v, the same for what is stored and what
// is looked up.
std::int64_t CellOf(double v, double perMetre)
{
    const double c = std::floor(v * perMetre);
    if (c != c)
        return 0;  // a NaN has no cell; it matches nothing anyway
    return c > 4e15 ? static_cast<std::int64_t>(4e15) : c < -4e15 ? static_cast<std::int64_t>(-4e15)
                                                                   : static_cast<std::int64_t>(c);
}

}  // namespace

namespace TerrainDetail {

OutlineIndex::OutlineIndex(const VF_List<API_Coord3D>& poly, const std::vector<long>& ends) : poly_(poly)
{
    const long n = poly.GetCount();
    if (n < 2)
        return;
    y0_ = y1_ = poly[0].y;
    for (long i = 0; i < n; ++i) {
        y0_ = std::min(y0_, poly[i].y);
        y1_ = std::max(y1_, poly[i].y);
    }
    bands_.resize(static_cast<std::size_t>(std::max<long>(1, n)));
    step_ = (y1_ - y0_) / static_cast<double>(bands_.size());
    std::vector<bool> last(static_cast<std::size_t>(n), false);
    for (long e : ends)
        if (e >= 1 && e <= n)
            last[static_cast<std::size_t>(e - 1)] = true;
    for (long i = 0; i + 1 < n; ++i) {
        if (last[static_cast<std::size_t>(i)])
            continue;  // no edge from one contour to the next
        const double a = std::min(poly[i].y, poly[i + 1].y) - kTol, b = std::max(poly[i].y, poly[i + 1].y) + kTol;
        const auto edge = static_cast<std::uint32_t>(edges_.size());
        edges_.push_back(MakeEdge(poly[i], poly[i + 1], i));
        for (std::size_t k = Band(a); k <= Band(b); ++k)
            bands_[k].push_back(edge);
    }
    MakeGrid();
}

// About four cells per edge (at least 32 by 32, at most 128 by 128). A cell
// is marked reached when the box of an edge holds any coordinate that falls
// in it: the cell of a coordinate only grows with it, so the cells of a
// box's corners bound the cells of every point in the box. Any other cell
// meets no edge, so one point tested by the full rule answers for all of it:
// every point in it is beyond every edge's reach, where the crossing count
// alone decides, and it is the same count throughout the cell.
void OutlineIndex::MakeGrid()
{
    if (edges_.empty())
        return;
    double x0 = poly_[0].x, x1 = poly_[0].x;
    for (long i = 0; i < poly_.GetCount(); ++i) {
        if (!std::isfinite(poly_[i].x) || !std::isfinite(poly_[i].y))
            return;  // no grid over an outline the rule alone can answer for
        x0 = std::min(x0, poly_[i].x);
        x1 = std::max(x1, poly_[i].x);
    }
    if (!(x1 > x0) || !(y1_ > y0_) || !std::isfinite(x1 - x0) || !std::isfinite(y1_ - y0_))
        return;
    const double want = std::clamp(4.0 * static_cast<double>(edges_.size()), 1024.0, 16384.0);
    const long side = static_cast<long>(std::ceil(std::sqrt(want)));
    columns_ = rows_ = side;
    gx0_ = x0;
    gy0_ = y0_;
    gw_ = (x1 - x0) / static_cast<double>(side);
    gh_ = (y1_ - y0_) / static_cast<double>(side);
    // Cells found by multiplying, not dividing: the same rising function
    // for the edges' boxes below and for every point tested.
    perW_ = 1 / gw_;
    perH_ = 1 / gh_;
    if (!(gw_ > 0) || !(gh_ > 0) || !std::isfinite(perW_) || !std::isfinite(perH_)) {
        columns_ = rows_ = 0;
        return;
    }
    cells_.assign(static_cast<std::size_t>(columns_ * rows_), 2);
    auto clampCell = [](double v, long n) {
        // An edge box reaching past the grid covers its border cells.
        if (!(v >= 0))
            return 0L;
        return v >= static_cast<double>(n - 1) ? n - 1 : static_cast<long>(v);
    };
    for (const Edge& e : edges_) {
        const long c0 = clampCell(std::floor((e.x0 - gx0_) * perW_), columns_);
        const long c1 = clampCell(std::floor((e.x1 - gx0_) * perW_), columns_);
        const long r0 = clampCell(std::floor((e.y0 - gy0_) * perH_), rows_);
        const long r1 = clampCell(std::floor((e.y1 - gy0_) * perH_), rows_);
        for (long r = r0; r <= r1; ++r)
            for (long c = c0; c <= c1; ++c)
                cells_[static_cast<std::size_t>(r * columns_ + c)] = 0;
    }
    for (long r = 0; r < rows_; ++r)
        for (long c = 0; c < columns_; ++c) {
            signed char& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
            if (cell == 0)
                continue;
            // The cell's middle, when it falls in the cell as computed.
            const double x = gx0_ + (static_cast<double>(c) + 0.5) * gw_;
            const double y = gy0_ + (static_cast<double>(r) + 0.5) * gh_;
            const int where = Column(x) == c && Row(y) == r ? Tested(x, y, true) : 0;
            cell = static_cast<signed char>(where);
        }
}

long OutlineIndex::Column(double x) const
{
    const double c = std::floor((x - gx0_) * perW_);
    return c >= 0 && c < static_cast<double>(columns_) ? static_cast<long>(c) : -1;
}

long OutlineIndex::Row(double y) const
{
    const double r = std::floor((y - gy0_) * perH_);
    return r >= 0 && r < static_cast<double>(rows_) ? static_cast<long>(r) : -1;
}

// The points p with |pa| + |pb| - |ab| < t lie in an ellipse around the edge
// that stands out of the edge's box by at most sqrt(|ab| t / 2 + t^2 / 4).
// Taken for twice the tolerance and a rounding margin that grows with the
// edge, so no point outside the box can pass the test as computed.
OutlineIndex::Edge OutlineIndex::MakeEdge(const API_Coord3D& a, const API_Coord3D& b, long from)
{
    const double d = std::hypot(a.x - b.x, a.y - b.y);
    const double t = 2 * kTol + 1e-12 * d;
    const double w = std::sqrt(d * t / 2 + t * t / 4) + t;
    return {std::min(a.x, b.x) - w, std::max(a.x, b.x) + w, std::min(a.y, b.y) - w, std::max(a.y, b.y) + w, from};
}

int OutlineIndex::Where(double x, double y, bool boxes) const
{
    if (boxes && !cells_.empty()) {
        // Column(x) and Row(y), spelled out: every point of a large site
        // asks, and most are answered by their cell alone.
        const double c = std::floor((x - gx0_) * perW_), r = std::floor((y - gy0_) * perH_);
        if (c >= 0 && c < static_cast<double>(columns_) && r >= 0 && r < static_cast<double>(rows_)) {
            const signed char cell =
                cells_[static_cast<std::size_t>(static_cast<long>(r) * columns_ + static_cast<long>(c))];
            if (cell != 0)
                return cell;
        }
    }
    return Tested(x, y, boxes);
}

int OutlineIndex::Tested(double x, double y, bool boxes) const
{
    if (bands_.empty() || y < y0_ - kTol || y > y1_ + kTol)
        return -1;
    bool inside = false;
    for (std::uint32_t k : bands_[Band(y)]) {
        const Edge& edge = edges_[k];
        const API_Coord3D& a = poly_[edge.from];
        const API_Coord3D& b = poly_[edge.from + 1];
        // The distance test only near the edge: outside its reach the test
        // cannot pass (a NaN passes the box and is tested as ever).
        const bool far = boxes && (x < edge.x0 || x > edge.x1 || y < edge.y0 || y > edge.y1);
        if (!far && std::hypot(x - a.x, y - a.y) + std::hypot(x - b.x, y - b.y) - std::hypot(a.x - b.x, a.y - b.y) < kTol)
            return 0;
        if ((a.y > y) != (b.y > y)) {
            const double xc = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (xc > x)
                inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

std::size_t OutlineIndex::Band(double y) const
{
    if (!(step_ > 0))
        return 0;
    const double k = std::floor((y - y0_) / step_);
    if (k < 0)
        return 0;
    return std::min(static_cast<std::size_t>(k), bands_.size() - 1);
}

// Cells of a millimetre, twenty times the matching tolerance: a lookup
// mostly reads one cell, and cells never crowd, as points closer than a
// millimetre are few even on a dense survey.
constexpr double kCellsPerMetre = 1000;
// The reach of a lookup: the tolerance, widened by far more than the
// rounding of survey coordinates.
constexpr double kReach = kMatchTol + 1e-6;
// Blocks of about this many points on the survey's mean density, and the
// mean bucket length a lookup may read before blocks are made smaller.
constexpr double kBlockPoints = 8;
constexpr double kLongestMeanScan = 24;

template <class P>
std::int64_t PointMatcher<P>::Cell(double v)
{
    return CellOf(v, kCellsPerMetre);
}

template <class P>
std::uint32_t PointMatcher<P>::Tag(std::int64_t cx, std::int64_t cy)
{
    return static_cast<std::uint32_t>((CellKey(cx, cy) * 0xC4CEB9FE1A85EC53ull) >> 32);
}

template <class P>
[[gnu::always_inline]] inline std::size_t PointMatcher<P>::Bucket(std::int64_t cx, std::int64_t cy) const
{
    const std::int64_t bx = cx >> blockBits_, by = cy >> blockBits_;
    if (columns_ > 0) {
        // Row by row over the points' box, a block beyond it counted in the
        // nearest block of the border.
        const std::int64_t c = std::clamp<std::int64_t>(bx - blockX0_, 0, columns_ - 1);
        const std::int64_t r = std::clamp<std::int64_t>(by - blockY0_, 0, rows_ - 1);
        return static_cast<std::size_t>(r * columns_ + c);
    }
    return static_cast<std::size_t>((CellKey(bx, by) * 0xFF51AFD7ED558CCDull) >> shift_);
}

template <class P>
double PointMatcher<P>::Count(int bits, const double (&box)[4])
{
    // Blocks of 2^bits cells a side: laid out row by row over the box when
    // that takes no more buckets than the budget, else hashed into it.
    blockBits_ = bits;
    columns_ = rows_ = 0;
    std::size_t buckets = std::size_t{1} << (64 - shift_);
    if (std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) && std::isfinite(box[3])) {
        blockX0_ = Cell(box[0]) >> bits;
        blockY0_ = Cell(box[2]) >> bits;
        const double columns = static_cast<double>((Cell(box[1]) >> bits) - blockX0_ + 1);
        const double rows = static_cast<double>((Cell(box[3]) >> bits) - blockY0_ + 1);
        if (columns * rows <= static_cast<double>(buckets)) {
            columns_ = static_cast<std::int64_t>(columns);
            rows_ = static_cast<std::int64_t>(rows);
            buckets = static_cast<std::size_t>(columns_ * rows_);
        }
    }
    start_.assign(buckets + 2, 0);
    for (std::size_t i = 0; i < count_; ++i)
        ++start_[Bucket(Cell(points_[i].x), Cell(points_[i].y)) + 2];
    double squares = 0;
    for (std::uint32_t c : start_)
        squares += static_cast<double>(c) * static_cast<double>(c);
    return squares / static_cast<double>(count_);
}

template <class P>
PointMatcher<P>::PointMatcher(const P* points, std::size_t count) : points_(points), count_(count)
{
    // The points go by square blocks of cells into buckets, sorted there by
    // counting (no comparison sort); an entry is a point's index and a tag of
    // its cell, so a lookup reads only the points of its own cell. Lookups
    // of nearby positions, as the ends of break lines drawn from point to
    // point are, then read the same few cache lines rather than each their
    // own, and neighbouring blocks lie side by side. A block holds a few
    // points on the survey's mean density, judged from a sample of the list;
    // where points crowd (a block's bucket long for many of them) blocks are
    // made smaller until lookups read short runs again, down to single cells.
    const std::size_t n = count;
    if (n == 0)
        return;
    int bits = 1;
    while (bits < 62 && (std::size_t{1} << bits) < n / 2)
        ++bits;
    shift_ = 64 - bits;
    const double inf = std::numeric_limits<double>::infinity();
    double box[4] = {inf, -inf, inf, -inf};
    const std::size_t stride = std::max<std::size_t>(1, n / 1024);
    for (std::size_t i = 0; i < n; i += stride)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) {
            box[0] = std::min(box[0], points[i].x);
            box[1] = std::max(box[1], points[i].x);
            box[2] = std::min(box[2], points[i].y);
            box[3] = std::max(box[3], points[i].y);
        }
    // A block's side for kBlockPoints points over the sample's box (a line
    // of points: along its length), in cells, as a power of two.
    const double w = box[1] - box[0], h = box[3] - box[2];
    double side = w > 0 && h > 0 ? std::sqrt(kBlockPoints * w * h / static_cast<double>(n))
                                 : kBlockPoints * std::max(w, h) / static_cast<double>(n);
    side *= kCellsPerMetre;
    int blockBits = side >= 2 && std::isfinite(side) ? std::min(40, static_cast<int>(std::log2(side))) : 0;
    for (double mean = Count(blockBits, box); mean > kLongestMeanScan && blockBits > 0;
         mean = Count(blockBits, box)) {
        // Halving the side quarters a crowded block: as many halvings as the
        // crowding asks for at once.
        const int halvings = static_cast<int>(std::ceil(std::log2(mean / kLongestMeanScan) / 2));
        blockBits = std::max(0, blockBits - std::max(1, halvings));
    }
    for (std::size_t b = 2; b < start_.size(); ++b)
        start_[b] += start_[b - 1];
    // Every entry is written once below: not zero-filled first.
    entries_ = std::unique_ptr<Entry[], EntriesFree>(static_cast<Entry*>(LargePages::Allocate(n * sizeof(Entry))),
                                                     EntriesFree{n});
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t cx = Cell(points[i].x), cy = Cell(points[i].y);
        entries_[start_[Bucket(cx, cy) + 1]++] = {static_cast<std::uint32_t>(i), Tag(cx, cy)};
    }
    start_.pop_back();
}

template <class P>
void PointMatcher<P>::Prefetch(double x, double y, int stage) const
{
    if (count_ == 0)
        return;
    const std::int64_t cx = Cell(x), cy = Cell(y);
    const std::size_t b = Bucket(cx, cy);
    if (stage == 0) {
        __builtin_prefetch(&start_[b]);
        return;
    }
    if (stage == 1) {
        __builtin_prefetch(&entries_[start_[b]]);
        return;
    }
    const std::uint32_t tag = Tag(cx, cy);
    for (std::uint32_t i = start_[b]; i < start_[b + 1]; ++i)
        if (entries_[i].tag == tag) {
            __builtin_prefetch(&points_[entries_[i].index]);
            return;
        }
}

template <class P>
long PointMatcher<P>::Find(double x, double y) const
{
    // A match lies within the tolerance, so in one of the cells that the
    // square of the reach around (x, y) touches (mostly the one cell of
    // (x, y)): each such cell's bucket is read for the entries of its tag, in
    // list order, so the first match is the earliest of that cell's points
    // and the least over the cells the answer. An entry of another cell with
    // the same tag simply fails the test.
    long best = -1;
    if (count_ == 0)
        return best;
    const std::int64_t x0 = Cell(x - kReach), x1 = Cell(x + kReach);
    const std::int64_t y0 = Cell(y - kReach), y1 = Cell(y + kReach);
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const std::size_t b = Bucket(cx, cy);
            const std::uint32_t tag = Tag(cx, cy);
            for (std::uint32_t i = start_[b]; i < start_[b + 1]; ++i) {
                const Entry& e = entries_[i];
                if (e.tag != tag)
                    continue;
                const P& p = points_[e.index];
                if (std::fabs(p.x - x) < kMatchTol && std::fabs(p.y - y) < kMatchTol) {
                    if (best < 0 || static_cast<long>(e.index) < best)
                        best = static_cast<long>(e.index);
                    break;
                }
            }
        }
    return best;
}

template <class P>
long PointMatcher<P>::FindPlain(double x, double y) const
{
    for (std::size_t i = 0; i < count_; ++i)
        if (std::fabs(points_[i].x - x) < kMatchTol && std::fabs(points_[i].y - y) < kMatchTol)
            return static_cast<long>(i);
    return -1;
}

template <class P>
void PointMatcher<P>::EntriesFree::operator()(Entry* entries) const noexcept
{
    LargePages::Free(entries, count * sizeof(Entry));
}

template class PointMatcher<API_Coord3D>;
template class PointMatcher<TerrainCommon::PointLevel>;

}  // namespace TerrainDetail

CodeErrs TerrainDepth::CheckDepth(API_Element& mesh)
{
    contour_ = std::make_unique<ContourLineCls>();
    const CodeErrs code = contour_->CheckDepth(mesh);
    if (code != kErrNone)
        return code;
    hasContours = !contour_->terrainCLs.IsEmpty();
    data = contour_->clData;
    gradiente = contour_->gradient;
    // The depth levels divide the heights the surface reaches, as for a new
    // terrain: the skirt's bottom below the lowest node is no level of it.
    // Taken from the mesh's body, a terrain without a contour object would
    // be offered (and store for the next one) a lowest level that no point
    // of it has.
    zMin = contour_->zMin;
    zMax = contour_->zMax;
    BaseCls::SurfaceLevels(mesh, zMin, zMax);
    return kErrNone;
}

CodeErrs TerrainDepth::CreateDepthWithTe(API_Element& mesh)
{
    if (!contour_) {
        ContourLineCls fresh;
        fresh.clData = data;
        fresh.clChg = changes;
        fresh.gradient = gradiente;
        return fresh.CreateDepthWithTe(mesh);
    }
    contour_->clData = data;
    contour_->clChg = changes;
    contour_->gradient = gradiente;
    CodeErrs code = contour_->CreateDepth();
    if (code == kErrNone)
        code = contour_->EditDepth();
    return code;
}

TerrainCls::TerrainCls() : changes{} { record.Default(); }
TerrainCls::~TerrainCls() = default;

const std::vector<PointLevel>& TerrainCls::AllPoints()
{
    if (!allPointsRead_) {
        AllSurveyPoints(allPoints_, onPlan_);
        allPointsRead_ = true;
    }
    return allPoints_;
}

void TerrainCls::ForgetPoints()
{
    std::vector<PointLevel>().swap(allPoints_);
    std::vector<bool>().swap(onPlan_);
    allPointsRead_ = false;
}

bool TerrainCls::CosInsideOutline(bool& someVertexFree)
{
    std::vector<PointLevel>().swap(innerPoints);
    someVertexFree = false;
    const long n = outlineCoords.GetCount();
    // Points on an arc have their level already; each contour's first vertex
    // gives its level to the contour's closing point.
    std::vector<bool> flagged(static_cast<std::size_t>(n), false);
    std::vector<long> closingOf(static_cast<std::size_t>(n), -1);
    for (long i = 0; i < n && static_cast<std::size_t>(i) < levelGiven.size(); ++i)
        flagged[static_cast<std::size_t>(i)] = levelGiven[static_cast<std::size_t>(i)];
    long begin = 0;
    for (long e : contourEnds.empty() ? std::vector<long>{n} : contourEnds) {
        if (e > begin && e <= n)
            closingOf[static_cast<std::size_t>(begin)] = e - 1;
        begin = e;
    }
    // The points of the plan only: a shown layer of the current story. Those
    // inside are moved forward in the command's list of all points, which
    // then becomes the inner list: no second list of them is made.
    AllPoints();
    std::vector<PointLevel>& points = allPoints_;
    short phases = 1;
    InitPrg(phases);
    VF_String title = Text(kProgress, 4);
    long planned = 0;
    for (bool p : onPlan_)
        planned += p ? 1 : 0;
    int steps = static_cast<int>(planned);
    SetPrgPhase(title, steps);
    // The outline's vertices by cell, each in its own cell and the eight
    // around it, so that a point looks in its own cell only to find the first
    // unflagged vertex at it: a flat table sorted by cell, searched by halves.
    std::vector<std::pair<std::uint64_t, long>> vertexCells;
    const double cell = 1e5;  // cells per metre
    std::vector<bool> closing(static_cast<std::size_t>(n), false);
    for (long c : closingOf)
        if (c >= 0)
            closing[static_cast<std::size_t>(c)] = true;
    for (long i = 0; i < n; ++i) {
        if (closing[static_cast<std::size_t>(i)] || flagged[static_cast<std::size_t>(i)])
            continue;
        const std::int64_t cx = CellOf(outlineCoords[i].x, cell), cy = CellOf(outlineCoords[i].y, cell);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                vertexCells.emplace_back(CellKey(cx + dx, cy + dy), i);
    }
    std::sort(vertexCells.begin(), vertexCells.end());
    // Which cells hold a vertex, by a bit per hashed cell: the many points
    // of a large site away from the outline's vertices skip the search.
    constexpr std::uint64_t kVertexBits = 1 << 16;
    std::vector<std::uint64_t> vertexBits(kVertexBits / 64, 0);
    auto bitOf = [](std::uint64_t key) { return (key * 0xD6E8FEB86659FD93ull) >> 48; };
    for (const auto& [key, vertex] : vertexCells)
        vertexBits[bitOf(key) / 64] |= std::uint64_t{1} << (bitOf(key) % 64);
    const TerrainDetail::OutlineIndex index(outlineCoords, contourEnds);
    std::size_t inside = 0;
    int value = 0;
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (!onPlan_[p])
            continue;
        const PointLevel sp = points[p];
        if ((++value & 1023) == 0)
            ACAPI_Interface('SPRV', &value);
        const double x = sp.x, y = sp.y;
        long vertex = -1;
        const std::uint64_t key = n > 1 ? CellKey(CellOf(x, cell), CellOf(y, cell)) : 0;
        if (n > 1 && (vertexBits[bitOf(key) / 64] >> (bitOf(key) % 64) & 1) != 0) {
            auto it = std::lower_bound(vertexCells.begin(), vertexCells.end(), std::make_pair(key, long{-1}));
            // In index order within the cell: the first unflagged one at the point wins.
            for (; it != vertexCells.end() && it->first == key; ++it) {
                const long i = it->second;
                if (!flagged[static_cast<std::size_t>(i)] && SamePlan(outlineCoords[i].x, outlineCoords[i].y, x, y)) {
                    vertex = i;
                    break;
                }
            }
        }
        if (vertex >= 0) {
            outlineCoords[vertex].z = sp.level;
            flagged[static_cast<std::size_t>(vertex)] = true;
            const long close = closingOf[static_cast<std::size_t>(vertex)];
            if (close >= 0) {
                outlineCoords[close].z = sp.level;
                flagged[static_cast<std::size_t>(close)] = true;
            }
            continue;
        }
        if (index.Where(x, y) >= 0)
            points[inside++] = sp;
    }
    // The bar is moved every 1024 points above; its end is shown too.
    if ((value & 1023) != 0)
        ACAPI_Interface('SPRV', &value);
    points.resize(inside);
    // A few points inside a large survey do not keep the whole list's room.
    if (inside < points.capacity() / 2)
        points.shrink_to_fit();
    innerPoints = std::move(points);
    ForgetPoints();
    ACAPI_Interface('CPWD');
    for (long i = 0; i < n; ++i)
        if (!flagged[static_cast<std::size_t>(i)])
            someVertexFree = true;
    return !someVertexFree;
}

bool TerrainCls::ConstrsInsideOutline()
{
    std::vector<SegmentEnds>().swap(segments);
    pointUsed.assign(innerPoints.size(), false);
    const TerrainDetail::OutlineIndex index(outlineCoords, contourEnds);
    // Made with the first line inside: a site without break lines needs none.
    std::optional<TerrainDetail::PointMatcher<PointLevel>> inner;
    std::optional<TerrainDetail::PointMatcher<API_Coord3D>> vertices;
    // Break lines come in chains, each line starting where the last ended:
    // the last lookup's answer serves a repeated position.
    double lastX = std::nan(""), lastY = std::nan("");
    long lastFound = -1;
    auto findInner = [&](double x, double y) {
        if (x != lastX || y != lastY) {
            lastFound = inner->Find(x, y);
            lastX = x;
            lastY = y;
        }
        return lastFound;
    };
    // Each end on an inner point (its index) or else on an outline vertex
    // (-1 - its index); a line with an end on neither is left out. Only a
    // line kept marks its inner points used: a point at the loose end of a
    // line left out (one copied off its points) stays a point of the mesh.
    auto endOf = [&](const API_Coord& c) {
        const long k = findInner(c.x, c.y);
        if (k >= 0)
            return k;
        const long v = vertices->Find(c.x, c.y);
        return v >= 0 ? -1 - v : kNoEnd;
    };
    auto resolve = [&](const API_Coord& a, const API_Coord& b) {
        const long start = endOf(a);
        if (start == kNoEnd)
            return;
        const long end = endOf(b);
        if (end == kNoEnd)
            return;
        for (long k : {start, end})
            if (k >= 0)
                pointUsed[static_cast<std::size_t>(k)] = true;
        segments.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)});
    };
    // The break lines on shown layers of the current story, filtered by the
    // host as it lists them, each matched to its points as it is read: only
    // the two point references of a line are kept. The lookups of a large
    // site may miss the cache, so a line waits a few lines in a short queue
    // while, for the lines behind it, the buckets, then their entries, then
    // the points are fetched ahead.
    constexpr std::size_t kQueue = 16, kWait = 8;
    std::array<std::pair<API_Coord, API_Coord>, kQueue> queue{};
    std::size_t queued = 0;  // lines ever queued; the last kWait are waiting
    auto ahead = [&](std::size_t back, int stage) {
        if (queued > back) {
            const auto& [a, b] = queue[(queued - 1 - back) % kQueue];
            inner->Prefetch(a.x, a.y, stage);
            inner->Prefetch(b.x, b.y, stage);
        }
    };
    ForEachElementWithUserData(
        API_ElemType_Line,
        [&](API_Element& e, const API_UserData&) {
            if (index.Where(e.line.begC.x, e.line.begC.y) < 0 || index.Where(e.line.endC.x, e.line.endC.y) < 0)
                return true;
            if (!inner) {
                inner.emplace(innerPoints.data(), innerPoints.size());
                vertices.emplace(outlineCoords.GetData(),
                                 static_cast<std::size_t>(std::max<long>(outlineCoords.GetCount(), 0)));
            }
            queue[queued++ % kQueue] = {e.line.begC, e.line.endC};
            ahead(0, 0);
            ahead(3, 1);
            ahead(6, 2);
            if (queued > kWait) {
                const auto& [a, b] = queue[(queued - 1 - kWait) % kQueue];
                resolve(a, b);
            }
            return true;
        },
        APIFilt_OnVisLayer | APIFilt_OnActFloor,
        [&](std::size_t lines) {
            // A site of contour lines lists a million of them: megabytes of
            // fresh memory, each small page of it a fault on its first write.
            segments.reserve(lines);
            LargePages::Advise(segments.data(), lines * sizeof(SegmentEnds));
        },
        [](const API_UserData& data) { return UserData::IsKind(EntConstraint, data); });
    for (std::size_t k = queued > kWait ? queued - kWait : 0; k < queued; ++k)
        resolve(queue[k % kQueue].first, queue[k % kQueue].second);
    if (segments.size() < segments.capacity() / 2)
        segments.shrink_to_fit();
    return true;
}

API_Coord3D TerrainCls::EndPoint(std::int32_t ref) const
{
    return ref >= 0 ? At(innerPoints[static_cast<std::size_t>(ref)]) : outlineCoords[-1 - static_cast<long>(ref)];
}

void TerrainCls::FillMesh(API_Element& mesh) const
{
    mesh.header.layer = record.layer;
    mesh.mesh.contPen = record.contourPen;
    mesh.mesh.levelPen = record.ridgePen;
    mesh.mesh.ltypeInd = record.lineType;
    mesh.mesh.cutFillPen = record.fillPen;
    mesh.mesh.cutFillBGPen = record.fillBkgPen;
    mesh.mesh.overrideCutFillPen = record.penOverride == 1 || record.penOverride >= 3;
    mesh.mesh.overrideCutFillBGPen = record.penOverride >= 2;
    mesh.mesh.cutContPen = record.fillContourPen;
    mesh.mesh.topMat = record.topMat;
    mesh.mesh.sideMat = record.sideMat;
    mesh.mesh.botMat = record.bottomMat;
    mesh.mesh.overrideTopMat = record.topMatOverride == 1;
    mesh.mesh.overrideSideMat = record.sideMatOverride == 1;
    mesh.mesh.overrideBotMat = record.bottomMatOverride == 1;
    mesh.mesh.display1 = record.show2D;
    mesh.mesh.display2 = 1;
    mesh.mesh.levelLineDisplay = record.show3D == 1 ? 2 : 0;
}

bool TerrainCls::CreateObj(double& z, API_Element& mesh, API_ElementMemo& memo)
{
    std::memset(&mesh, 0, sizeof mesh);
    std::memset(&memo, 0, sizeof memo);
    mesh.header.typeID = API_ElemType_Mesh;
    if (ACAPI_Element_GetDefaults(&mesh, nullptr) != NoError)
        return false;
    mesh.header.floorInd = story_;
    FillMesh(mesh);
    mesh.mesh.level = -storyLevel_ - z;
    const long m = static_cast<long>(segments.size());
    auto continues = [&](long i) {
        if (i + 1 >= m)
            return false;
        const API_Coord3D end = EndPoint(segments[i].end), next = EndPoint(segments[i + 1].start);
        return SamePlan(end.x, end.y, next.x, next.y);
    };
    // Whether each break line goes on in the next, asked once for the
    // counts and the lists both.
    std::vector<bool> joined(static_cast<std::size_t>(m), false);
    long levelCoords = 0, levelLines = 0;
    for (long i = 0; i < m; ++i) {
        joined[static_cast<std::size_t>(i)] = continues(i);
        if (joined[static_cast<std::size_t>(i)]) {
            levelCoords += 1;
        } else {
            levelCoords += 2;
            levelLines += 1;
        }
    }
    for (std::size_t i = 0; i < pointUsed.size(); ++i)
        if (!pointUsed[i]) {
            levelCoords += 1;
            levelLines += 1;
        }
    const long n = outlineCoords.GetCount();
    const std::vector<long> ends = contourEnds.empty() ? std::vector<long>{n} : contourEnds;
    memo.coords = NewHandle<API_Coord>(static_cast<std::size_t>(n + 1));
    memo.pends = NewHandle<std::int32_t>(ends.size() + 1);
    memo.meshPolyZ = NewHandle<double>(static_cast<std::size_t>(n + 1));
    memo.vertexIDs = NewHandle<std::uint32_t>(static_cast<std::size_t>(n + 1));
    memo.meshLevelCoords = NewHandle<API_MeshLevelCoord>(static_cast<std::size_t>(levelCoords));
    memo.meshLevelEnds = NewHandle<std::int32_t>(static_cast<std::size_t>(levelLines + 1));
    if (memo.coords == nullptr || memo.pends == nullptr || memo.meshPolyZ == nullptr || memo.vertexIDs == nullptr ||
        memo.meshLevelCoords == nullptr || memo.meshLevelEnds == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    double lowest = kAbsent;
    (*memo.coords)[0] = {0, 0};
    (*memo.meshPolyZ)[0] = 0;
    for (long i = 0; i < n; ++i) {
        (*memo.coords)[i + 1] = {outlineCoords[i].x, outlineCoords[i].y};
        (*memo.meshPolyZ)[i + 1] = outlineCoords[i].z;
        lowest = std::min(lowest, outlineCoords[i].z);
    }
    // Vertex identifiers run over the contours (the outer one, then the
    // holes); each closing vertex repeats its contour's first.
    std::uint32_t id = 0;
    long begin = 0;
    (*memo.pends)[0] = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const std::uint32_t first = id + 1;
        for (long i = begin; i < ends[k]; ++i)
            (*memo.vertexIDs)[i + 1] = i + 1 == ends[k] ? first : ++id;
        (*memo.pends)[k + 1] = static_cast<std::int32_t>(ends[k]);
        begin = ends[k];
    }
    (*memo.vertexIDs)[0] = id;
    mesh.mesh.poly.nCoords = static_cast<std::int32_t>(n);
    mesh.mesh.poly.nSubPolys = static_cast<std::int32_t>(ends.size());
    mesh.mesh.poly.nArcs = 0;
    // The host keeps a leading 0 before the running ends of the level lines.
    long k = 0, e = 0;
    (*memo.meshLevelEnds)[0] = 0;
    auto put = [&](const API_Coord3D& c) {
        (*memo.meshLevelCoords)[k] = {c, static_cast<std::int32_t>(k), 0};
        lowest = std::min(lowest, c.z);
        ++k;
    };
    for (long i = 0; i < m; ++i) {
        put(EndPoint(segments[i].start));
        if (!joined[static_cast<std::size_t>(i)]) {
            put(EndPoint(segments[i].end));
            (*memo.meshLevelEnds)[++e] = static_cast<std::int32_t>(k);
        }
    }
    for (std::size_t i = 0; i < pointUsed.size(); ++i)
        if (!pointUsed[i]) {
            put(At(innerPoints[i]));
            (*memo.meshLevelEnds)[++e] = static_cast<std::int32_t>(k);
        }
    // The memo holds the points and lines now: the working lists go before
    // the host takes its copy of the memo, not after.
    std::vector<PointLevel>().swap(innerPoints);
    std::vector<SegmentEnds>().swap(segments);
    std::vector<bool>().swap(pointUsed);
    std::vector<bool>().swap(joined);
    mesh.mesh.levelLines.nCoords = static_cast<std::int32_t>(levelCoords);
    mesh.mesh.levelLines.nSubLines = static_cast<std::int32_t>(levelLines);
    mesh.mesh.skirtLevel = 1.0 - lowest;
    bool changed = false;
    if (!Mesh::CheckSkirtLevel(mesh, &lowest, changed)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (!record.id.IsEmpty())
        memo.elemInfoString = new GS::UniString(VF_ToUniString(record.id));
    mesh.mesh.flags = 0;
    gIsCreating = true;
    if (VF_Element::Create(mesh, &memo, true) != NoError)
        return false;
    ACAPI_Element_AttachObserver(mesh.header.guid, 0);
    UserData ud;
    ud.Reset();
    ud.terrainGuid = mesh.header.guid;
    ud.terrainStamp = mesh.header.modiStamp;
    // The offset the survey was placed with stays with the terrain.
    ud.offsetX = gOffset.x;
    ud.offsetY = gOffset.y;
    ud.terrainLevel = mesh.mesh.level;
    if (!ud.LinkEntity(EntTerrain, mesh.header))
        return false;
    VF_Dialog::ShowAlert(-3, VF_String("", VF_String::EncASCII), VF_String("", VF_String::EncASCII),
                         Text(kMessages, 33));
    return true;
}

void TerrainCls::GetMinMaxZ(VF_List<API_Coord3D>& outline, double& zMin, double& zMax)
{
    zMin = kAbsent;
    zMax = -kAbsent;
    outlineCoords = outline;
    bool free = false;
    if (!CosInsideOutline(free))
        return;
    for (long i = 0; i < outlineCoords.GetCount(); ++i) {
        zMin = std::min(zMin, outlineCoords[i].z);
        zMax = std::max(zMax, outlineCoords[i].z);
    }
    for (const PointLevel& p : innerPoints) {
        zMin = std::min(zMin, p.level);
        zMax = std::max(zMax, p.level);
    }
}

bool TerrainCls::DlgHandleExit(short mode, long& locator, TerrainDepth* depth)
{
    ContourLineData contour = (mode >= 2 && depth != nullptr) ? depth->data : gMain.contourLineData;
    double lo = depth != nullptr ? depth->zMin : 0, hi = depth != nullptr ? depth->zMax : 0;
    short gradiente = (mode == 3 && depth != nullptr) ? depth->gradiente : 0;
    CTerrainDlg dlg;
    const bool ok = dlg.ShowDialog(&record, &contour, mode, locator, &lo, &hi, &gradiente);
    if (ok) {
        for (int i = 0; i < 19; ++i)
            changes[i] = dlg.changes.flag[i];
    } else if (!dlg.base.extraButton) {
        return true;
    }
    if (depth != nullptr && mode >= 1) {
        depth->data = contour;
        depth->gradiente = dlg.gradiente;
        for (int i = 0; i < ContourLineDataChg::kFields; ++i)
            depth->changes.flags[i] = dlg.contourChanges.flag[i];
    }
    gMain.SetContourLineData(contour);
    return false;
}

void TerrainCls::Default()
{
    gDlgCmd = 1;
    record = gMain.terrainData;
    long locator = -1;
    if (!DlgHandleExit(0, locator, nullptr))
        gMain.SetTerrainData(record);
}

CodeErrs TerrainCls::CreateFromOutline(API_Element& hatch)
{
    // In the SOSI mode a terrain needs the coordinate locator's part; its
    // lookup shows its own alert when it is missing.
    long locator = -1;
    if (gIsACNorvegian && !VF_General::GetLPIdxFullLib(VF_String("SOSI_COORDINATE_LOCATOR", VF_String::EncASCII),
                                                       locator, true, VF_String(), API_LibTypeObject))
        return kErrNone;
    UserData ud;
    if (!ud.IsEntity(EntOutline, hatch.header, false))
        return static_cast<CodeErrs>(18);
    // Every contour (holes too), arcs cut into chords, on survey points.
    OutlineContours outline;
    long read = 0;
    if (!OutlineOnSurveyPoints(hatch.header, AllPoints(), outline, read))
        return kErrOperation;
    VF_List<API_Coord3D>& vertices = outline.coords;
    if (vertices.GetCount() < 4)
        return static_cast<CodeErrs>(16);
    contourEnds = outline.ends;
    levelGiven = outline.levelGiven;
    // Without the current story's level the base level would be nonsense.
    if (!CurrentStory(story_, &storyLevel_))
        return kErrOperation;
    record = gMain.terrainData;
    TerrainDepth depth;
    GetMinMaxZ(vertices, depth.zMin, depth.zMax);
    // The points read for this command are in the outline's and the inner
    // lists now: the rest of the command runs without the project's copy.
    ForgetPoints();
    // A vertex on no usable point (hidden, another story) leaves no height
    // range: say so before the dialog, which could never accept it.
    if (depth.zMin > depth.zMax)
        return static_cast<CodeErrs>(19);
    gDlgCmd = 2;
    if (DlgHandleExit(1, locator, &depth))
        return kErrNone;
    gMain.SetTerrainData(record);
    ACAPI_Element_DeselectAll();
    CodeErrs code = kErrOperation;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    Undoable([&] {
        code = kErrOperation;
        if (vertices.GetCount() != read) {
            GS::Array<API_Guid> old;
            old.Push(hatch.header.guid);
            HatchData h;
            h.floorInd = hatch.header.floorInd;
            h.layer = hatch.header.layer;
            h.contourPen = hatch.hatch.contPen;
            h.fillPen = hatch.hatch.fillPen;
            h.fillBkgPen = hatch.hatch.fillBGPen;
            h.fill = hatch.hatch.fillInd;
            h.contourLineType = hatch.hatch.contLtype;
            h.id = VF_Element::GetInfoString(hatch);
            if (ACAPI_Element_Delete(old) != NoError)
                return APIERR_GENERAL;
            API_Element made;
            UserData link;
            link.Reset();
            if (!CreateHatchSimple(outline, h, made) || !link.LinkEntity(EntOutline, made.header))
                return APIERR_GENERAL;
        }
        // The levels of the outline and the points inside it were read for
        // the height range above, from the same vertices and points: they
        // are not read again.
        ConstrsInsideOutline();
        double z = 0;
        API_ElementMemo memo;
        const bool made = CreateObj(z, mesh, memo);
        // The mesh holds the points and lines now (or nothing was made):
        // whatever path CreateObj took, nothing of them is kept.
        std::vector<PointLevel>().swap(innerPoints);
        std::vector<SegmentEnds>().swap(segments);
        std::vector<bool>().swap(pointUsed);
        if (!made)
            return APIERR_GENERAL;
        code = kErrNone;
        return NoError;
    });
    if (code == kErrNone)
        code = depth.CreateDepthWithTe(mesh);
    return code;
}

void TerrainCls::EditGetSettings(VF_List<API_Element>& meshes)
{
    if (meshes.IsEmpty())
        return;
    const API_Element& m = meshes[0];
    record.layer = m.header.layer;
    record.lineType = m.mesh.ltypeInd;
    record.contourPen = m.mesh.contPen;
    record.ridgePen = m.mesh.levelPen;
    record.show2D = static_cast<std::int16_t>(m.mesh.display1);
    record.buildingMaterial = m.mesh.buildingMat;
    record.fillPen = m.mesh.cutFillPen;
    record.fillBkgPen = m.mesh.cutFillBGPen;
    record.fillContourPen = m.mesh.cutContPen;
    record.topMat = m.mesh.topMat;
    record.sideMat = m.mesh.sideMat;
    record.bottomMat = m.mesh.botMat;
    record.topMatOverride = m.mesh.overrideTopMat ? 1 : 0;
    record.sideMatOverride = m.mesh.overrideSideMat ? 1 : 0;
    record.bottomMatOverride = m.mesh.overrideBotMat ? 1 : 0;
    record.show3D = m.mesh.levelLineDisplay != 0 ? 1 : 0;
    record.penOverride = static_cast<std::int16_t>((m.mesh.overrideCutFillPen ? 1 : 0) + (m.mesh.overrideCutFillBGPen ? 2 : 0));
    record.id = VF_Element::GetInfoString(m);
}

bool TerrainCls::EditUpdSettings(VF_List<API_Element>& meshes)
{
    if (!AnySet(changes))
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    auto mark = [](auto& field) { std::memset(&field, 0xFF, sizeof field); };
    if (changes[0]) mark(mask.mesh.ltypeInd);
    if (changes[1]) mark(mask.mesh.contPen);
    if (changes[2]) mark(mask.mesh.levelPen);
    if (changes[3]) mark(mask.mesh.display1);
    if (changes[5]) mark(mask.mesh.cutFillPen);
    if (changes[6]) mark(mask.mesh.cutFillBGPen);
    if (changes[7]) mark(mask.mesh.cutContPen);
    if (changes[8] || changes[16]) { mark(mask.mesh.topMat); mark(mask.mesh.overrideTopMat); }
    if (changes[9] || changes[17]) { mark(mask.mesh.sideMat); mark(mask.mesh.overrideSideMat); }
    if (changes[10] || changes[18]) { mark(mask.mesh.botMat); mark(mask.mesh.overrideBotMat); }
    if (changes[11]) mark(mask.mesh.levelLineDisplay);
    if (changes[13]) mark(mask.header.layer);
    if (changes[14]) mark(mask.mesh.buildingMat);
    if (changes[15]) { mark(mask.mesh.overrideCutFillPen); mark(mask.mesh.overrideCutFillBGPen); }
    bool ok = true;
    Undoable([&] {
        for (long i = 0; i < meshes.GetCount() && ok; ++i) {
            API_Element& m = meshes[i];
            FillMesh(m);
            m.mesh.buildingMat = record.buildingMaterial;
            API_ElementMemo memo;
            std::memset(&memo, 0, sizeof memo);
            GS::Array<API_Guid> one;
            one.Push(m.header.guid);
            if (ACAPI_Element_GetMemo(m.header.guid, &memo, APIMemoMask_ElemInfoString) == NoError) {
                delete memo.elemInfoString;
                memo.elemInfoString = new GS::UniString(VF_ToUniString(record.id));
                ok = ACAPI_Element_ChangeParameters(one, &m, &memo, &mask) == NoError;
            } else {
                ok = ACAPI_Element_ChangeParameters(one, &m, nullptr, &mask) == NoError;
            }
            ACAPI_DisposeElemMemoHdls(&memo);
        }
        return ok ? NoError : APIERR_GENERAL;
    });
    bool flag = false;
    ACAPI_Automate('RBLD', &flag);
    return ok;
}

CodeErrs TerrainCls::Edit(VF_List<API_Element>& meshes)
{
    if (meshes.IsEmpty())
        return kErrNone;
    API_WindowInfo w;
    std::memset(&w, 0, sizeof w);
    bool switched = false;
    if (ACAPI_Database('GWIN', &w) == NoError && w.typeID == API_WindowType_3D) {
        API_DatabaseInfo db;
        std::memset(&db, 0, sizeof db);
        db.typeID = API_WindowType_FloorPlan;
        // A floor plan that cannot be made current is a failure, not a quiet success.
        if (ACAPI_Database('CDAT', &db) != NoError)
            return static_cast<CodeErrs>(42);
        switched = true;
    }
    auto back = [&] {
        if (!switched)
            return;
        API_DatabaseInfo db;
        std::memset(&db, 0, sizeof db);
        db.typeID = API_WindowType_3D;
        ACAPI_Database('CDAT', &db);
    };
    ACAPI_Element_DeselectAll();
    TerrainDepth depth;
    CodeErrs code = depth.CheckDepth(meshes[0]);
    if (code != kErrNone) {
        back();
        return code;
    }
    gDlgCmd = 3;
    EditGetSettings(meshes);
    long locator = -1;
    if (!DlgHandleExit(depth.hasContours ? 3 : 2, locator, &depth)) {
        if (!EditUpdSettings(meshes))
            code = kErrOperation;
        else
            code = depth.CreateDepthWithTe(meshes[0]);
    }
    back();
    return code;
}

bool TerrainCls::UpdateObjects(VF_List<API_Element>& meshes, VF_List<bool>& changed)
{
    bool any = false;
    for (long i = 0; i < changed.GetCount(); ++i)
        any = any || changed[i];
    if (!any)
        return true;
    VF_List<API_Element> objects;
    for (Entities kind : {EntDigging, EntRoad, EntPaint, static_cast<Entities>(15), static_cast<Entities>(11),
                          static_cast<Entities>(19)})
        if (!gMain.GetEntities(kind, API_ElemType_Object, false, objects))
            return false;
    if (objects.IsEmpty())
        return true;
    BaseIDLP lp;
    for (long m = 0; m < meshes.GetCount(); ++m) {
        if (m >= changed.GetCount() || !changed[m])
            continue;
        for (long o = 0; o < objects.GetCount(); ++o) {
            API_Guid terrain = APINULLGuid;
            if (!lp.GetAttachTerrain(EntRoad, objects[o].header, terrain, false))
                return false;
            if (terrain == meshes[m].header.guid && !lp.SetMeshSkirtMaterLevel(objects[o], meshes[m], false, true))
                return false;
        }
    }
    return true;
}

CodeErrs TerrainCls::AttachMesh(API_Element& mesh, bool undoable)
{
    ConvertMeshDlg dlg;
    if (!dlg.ShowDialog())
        return kErrNone;
    ACAPI_Element_AttachObserver(mesh.header.guid, 0);
    CodeErrs code = kErrOperation;
    auto body = [&]() -> GSErrCode {
        UserData ud;
        ud.Reset();
        ud.terrainGuid = mesh.header.guid;
        ud.terrainStamp = mesh.header.modiStamp;
        ud.offsetX = gOffset.x;
        ud.offsetY = gOffset.y;
        ud.terrainLevel = mesh.mesh.level;
        if (!ud.LinkEntity(EntTerrain, mesh.header))
            return APIERR_GENERAL;
        bool changed = false;
        if (!Mesh::CheckSkirtLevel(mesh, nullptr, changed))
            return APIERR_GENERAL;
        if (changed) {
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
            GS::Array<API_Guid> one;
            one.Push(mesh.header.guid);
            if (ACAPI_Element_ChangeParameters(one, &mesh, nullptr, &mask) != NoError)
                return APIERR_GENERAL;
        }
        VF_List<API_Element> meshes;
        meshes.AddData(mesh, -1);
        VF_List<bool> flags;
        flags.AddData(changed, -1);
        if (!UpdateObjects(meshes, flags))
            return APIERR_GENERAL;
        code = kErrNone;
        return NoError;
    };
    if (undoable)
        Undoable(body);
    else
        body();
    if (code == kErrNone)
        VF_Selection::SelectPriv(mesh.header, false);
    return code;
}

CodeErrs TerrainCls::Update(VF_List<API_Element>& meshes)
{
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
    bool failed = false;
    Undoable([&] {
        VF_List<bool> changed;
        for (long i = 0; i < meshes.GetCount() && !failed; ++i) {
            bool c = false;
            if (!Mesh::CheckSkirtLevel(meshes[i], nullptr, c)) {
                failed = true;
                break;
            }
            changed.AddData(c, -1);
            if (c) {
                GS::Array<API_Guid> one;
                one.Push(meshes[i].header.guid);
                failed = ACAPI_Element_ChangeParameters(one, &meshes[i], nullptr, &mask) != NoError;
            }
        }
        if (!failed && !UpdateObjects(meshes, changed))
            failed = true;
        return failed ? APIERR_GENERAL : NoError;
    });
    if (!failed)
        for (long i = 0; i < meshes.GetCount(); ++i)
            gMain.MakeUpdPreview(meshes[i], nullptr);
    bool regenerate = false;
    ACAPI_Automate('RBLD', &regenerate, nullptr);
    return failed ? kErrOperation : kErrNone;
}

void TerrainCls::Unlink(VF_List<API_Element>& elements)
{
    ACAPI_Element_DeselectAll();
    for (long i = 0; i < elements.GetCount(); ++i) {
        UserData ud;
        if (!ud.UnlinkEntity(elements[i].header))
            break;
    }
    bool regenerate = false;
    ACAPI_Automate('RBLD', &regenerate, nullptr);
}

GSErrCode TerrainCls::MoveBackObject(API_Guid* guid, double x, double y)
{
    if (guid == nullptr)
        return APIERR_BADPARS;
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = *guid;
    GSErrCode err = ACAPI_Element_Get(&e);
    if (err != NoError)
        return err;
    return ACAPI_CallUndoableCommand("Move Terrain Object", [&]() -> GSErrCode {
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
        e.object.pos = {x, y};
        return ACAPI_Element_Change(&e, &mask, nullptr, 0, true);
    });
}

GSErrCode TerrainCls::MoveElement(API_Guid* guid, double dx, double dy)
{
    if (guid == nullptr)
        return APIERR_BADPARS;
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = *guid;
    GSErrCode err = ACAPI_Element_Get(&e);
    if (err != NoError)
        return err;
    ACAPI_Element_DeselectAll();
    VF_Selection::SelectPriv(e.header, false);
    API_SelectionInfo info;
    std::memset(&info, 0, sizeof info);
    GS::Array<API_Neig> neigs;
    err = ACAPI_Selection_Get(&info, &neigs, false);
    BMKillHandle(info.marquee);
    if (err != NoError)
        return err;
    err = ACAPI_CallUndoableCommand("Move Object", [&]() -> GSErrCode {
        API_EditPars pars;
        std::memset(&pars, 0, sizeof pars);
        pars.typeID = 'DRAG';
        pars.withDelete = true;
        pars.begC = {0, 0, 0};
        pars.endC = {dx, dy, 0};
        return ACAPI_Element_Edit(&neigs, pars);
    });
    ACAPI_Element_DeselectAll();
    return err;
}
