// The compact triangulation: Bowyer-Watson insertion from a walk, constraints
// by retriangulating the triangles a segment crosses, then flips. Predicates
// are the filtered exact ones of the general triangulation, with its symbolic
// perturbation for points on one circle.
#include "host/model3d/PlanTriangulation.hpp"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Model3D {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};
constexpr std::uint8_t kInHole = 0x80;

// The Hilbert curve four levels at a time: for the curve's state (a swap of
// the axes, bit 0, and a reflection of both, bit 1) and four bits of x and of
// y, the curve's eight bits and the state after them. One level: reflected and
// swapped as the state says, the quadrant (rx, ry) is the curve's digit
// (3 rx) ^ ry; the lower quadrants swap the axes, and the lower right one
// reflects them too (reflection and swap commute, so states compose by xor).
struct HilbertTable {
    std::uint16_t step[4 * 256] = {};
    constexpr HilbertTable()
    {
        for (unsigned state = 0; state < 4; ++state)
            for (unsigned x = 0; x < 16; ++x)
                for (unsigned y = 0; y < 16; ++y) {
                    unsigned s = state, digits = 0;
                    for (int b = 3; b >= 0; --b) {
                        unsigned rx = x >> b & 1, ry = y >> b & 1;
                        if (s & 2) {
                            rx ^= 1;
                            ry ^= 1;
                        }
                        if (s & 1) {
                            const unsigned t = rx;
                            rx = ry;
                            ry = t;
                        }
                        digits = digits << 2 | ((3 * rx) ^ ry);
                        if (ry == 0)
                            s ^= rx == 1 ? 3 : 1;
                    }
                    step[state << 8 | x << 4 | y] = static_cast<std::uint16_t>(s << 8 | digits);
                }
    }
};
constexpr HilbertTable kHilbert;

// The index along the curve of the cell (x, y), 16 bits each.
inline std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t d = 0, s = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const std::uint16_t e = kHilbert.step[s << 8 | (x >> shift & 15) << 4 | (y >> shift & 15)];
        d = d << 8 | (e & 0xFF);
        s = e >> 8;
    }
    return d;
}

}  // namespace

void PlanTriangulation::SpatialOrder(const double* xy, std::size_t stride, std::size_t n,
                                     std::vector<std::uint32_t>& order)
{
    order.resize(n);
    if (n == 0)
        return;
    double x0 = xy[0], y0 = xy[1], x1 = x0, y1 = y0;
    for (std::size_t k = 1; k < n; ++k) {
        const double x = xy[k * stride], y = xy[k * stride + 1];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // One scale for both axes keeps the cells square; a set of one point or
    // of points not all finite is left in its order.
    const double span = std::max(x1 - x0, y1 - y0);
    const double scale = span > 0 && std::isfinite(span) ? 65535.0 / span : 0.0;
    auto cell = [scale](double v) {
        const double c = v * scale;
        return c >= 0 && c <= 65535.0 ? static_cast<std::uint32_t>(c) : 0u;
    };
    // (curve index, point) pairs sorted by the index in three stable passes
    // of 11, 11 and 10 bits: the points of one cell stay in their order.
    // Left uninitialised: every entry is written before it is read.
    const std::unique_ptr<std::uint64_t[]> pairs(new std::uint64_t[2 * n]);
    HostMemory::PrepareForWrite(pairs.get(), 2 * n * sizeof(std::uint64_t));
    std::uint64_t *a = pairs.get(), *b = a + n;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t d = HilbertIndex(cell(xy[k * stride] - x0), cell(xy[k * stride + 1] - y0));
        a[k] = static_cast<std::uint64_t>(d) << 32 | k;
    }
    constexpr int kShift[3] = {32, 43, 54};
    constexpr std::uint32_t kMask[3] = {0x7FF, 0x7FF, 0x3FF};
    std::vector<std::uint32_t> count(2048);
    for (int pass = 0; pass < 3; ++pass) {
        std::fill(count.begin(), count.end(), 0u);
        for (std::size_t k = 0; k < n; ++k)
            ++count[a[k] >> kShift[pass] & kMask[pass]];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t k = 0; k < n; ++k)
            b[count[a[k] >> kShift[pass] & kMask[pass]]++] = a[k];
        std::swap(a, b);
    }
    for (std::size_t k = 0; k < n; ++k)
        order[k] = static_cast<std::uint32_t>(a[k]);
}

// A sign from the plain double computation where its error bound allows,
// else from the exact predicates (the bounds are the classic ones for these
// determinants, for any finite input without overflow).
inline int PlanTriangulation::Orient(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
{
    const double ax = X(a), ay = Y(a), bx = X(b), by = Y(b), cx = X(c), cy = Y(c);
    const double l = (bx - ax) * (cy - ay), r = (by - ay) * (cx - ax), det = l - r;
    const double bound = 3.3306690738754716e-16 * (std::fabs(l) + std::fabs(r));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return OrientExactly(a, b, c);
}

int PlanTriangulation::OrientExactly(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
{
    return static_cast<int>(K::Orientation_2()(P2(X(a), Y(a)), P2(X(b), Y(b)), P2(X(c), Y(c))));
}

// > 0 when d lies inside the circle through the counter-clockwise a, b, c.
// On the circle, the points are perturbed symbolically in the order of their
// coordinates (x, then y): the outcome does not depend on which triangle asks,
// so the triangulation does not depend on the order of insertion.
inline int PlanTriangulation::InCircle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const
{
    const double adx = X(a) - X(d), ady = Y(a) - Y(d), bdx = X(b) - X(d), bdy = Y(b) - Y(d);
    const double cdx = X(c) - X(d), cdy = Y(c) - Y(d);
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy, blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady, clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = 1.1102230246251577e-15 * permanent;
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    return InCircleExactly(a, b, c, d);
}

namespace {

// Whether a - b, a + b and a * b came out of the double computation without
// rounding: the error terms of the classic error-free transformations are
// zero (false for a result that is not finite).
inline bool ExactDiff(double a, double b, double d)
{
    const double bv = a - d, av = d + bv;
    return (a - av) + (bv - b) == 0;
}
inline bool ExactSum(double a, double b, double s)
{
    const double bv = s - a, av = s - bv;
    return (a - av) + (b - bv) == 0;
}

// The in-circle determinant of InCircle, computed as it does, when every
// difference, product and sum in it is exact: then the value is the true
// determinant and its sign needs no exact arithmetic. Points on a grid
// whose coordinates are short binary fractions (whole metres, half metres,
// at any offset) take this path, and there four points on one circle are
// the rule, which the filter can never decide. The products' errors come
// from fused multiply-adds, so the check runs only where the processor has
// them.
[[gnu::target("fma")]] bool ExactInCircleFma(const double* p, double& det)
{
    const auto prod = [](double x, double y, double& r) {
        r = x * y;
        return __builtin_fma(x, y, -r) == 0;
    };
    const double adx = p[0] - p[6], ady = p[1] - p[7], bdx = p[2] - p[6], bdy = p[3] - p[7];
    const double cdx = p[4] - p[6], cdy = p[5] - p[7];
    if (!ExactDiff(p[0], p[6], adx) || !ExactDiff(p[1], p[7], ady) || !ExactDiff(p[2], p[6], bdx) ||
        !ExactDiff(p[3], p[7], bdy) || !ExactDiff(p[4], p[6], cdx) || !ExactDiff(p[5], p[7], cdy))
        return false;
    double bdxcdy, cdxbdy, cdxady, adxcdy, adxbdy, bdxady, ax2, ay2, bx2, by2, cx2, cy2;
    if (!prod(bdx, cdy, bdxcdy) || !prod(cdx, bdy, cdxbdy) || !prod(cdx, ady, cdxady) || !prod(adx, cdy, adxcdy) ||
        !prod(adx, bdy, adxbdy) || !prod(bdx, ady, bdxady) || !prod(adx, adx, ax2) || !prod(ady, ady, ay2) ||
        !prod(bdx, bdx, bx2) || !prod(bdy, bdy, by2) || !prod(cdx, cdx, cx2) || !prod(cdy, cdy, cy2))
        return false;
    const double alift = ax2 + ay2, blift = bx2 + by2, clift = cx2 + cy2;
    if (!ExactSum(ax2, ay2, alift) || !ExactSum(bx2, by2, blift) || !ExactSum(cx2, cy2, clift))
        return false;
    const double ta = bdxcdy - cdxbdy, tb = cdxady - adxcdy, tc = adxbdy - bdxady;
    if (!ExactDiff(bdxcdy, cdxbdy, ta) || !ExactDiff(cdxady, adxcdy, tb) || !ExactDiff(adxbdy, bdxady, tc))
        return false;
    double ua, ub, uc;
    if (!prod(alift, ta, ua) || !prod(blift, tb, ub) || !prod(clift, tc, uc))
        return false;
    const double uab = ua + ub;
    det = uab + uc;
    return ExactSum(ua, ub, uab) && ExactSum(uab, uc, det);
}

bool ExactInCircle(const double* p, double& det)
{
    static const bool fma = __builtin_cpu_supports("fma");
    return fma && ExactInCircleFma(p, det);
}

}  // namespace

int PlanTriangulation::InCircleExactly(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const
{
    const double p[8] = {X(a), Y(a), X(b), Y(b), X(c), Y(c), X(d), Y(d)};
    double det = 0;
    const int s = ExactInCircle(p, det)
                      ? (det > 0) - (det < 0)
                      : static_cast<int>(K::Side_of_oriented_circle_2()(P2(p[0], p[1]), P2(p[2], p[3]),
                                                                        P2(p[4], p[5]), P2(p[6], p[7])));
    if (s != 0)
        return s;
    std::uint32_t pts[4] = {a, b, c, d};
    std::sort(pts, pts + 4, [&](std::uint32_t u, std::uint32_t v) {
        return X(u) < X(v) || (X(u) == X(v) && Y(u) < Y(v));
    });
    for (int i = 3; i > 0; --i) {
        int o = 0;
        if (pts[i] == d)
            return -1;
        if (pts[i] == c && (o = Orient(a, b, d)) != 0)
            return o;
        if (pts[i] == b && (o = Orient(a, d, c)) != 0)
            return o;
        if (pts[i] == a && (o = Orient(d, b, c)) != 0)
            return o;
    }
    return -1;
}

// p strictly between a and b, the three on one line.
bool PlanTriangulation::Between(std::uint32_t a, std::uint32_t p, std::uint32_t b) const
{
    if (X(a) != X(b))
        return (X(a) < X(p) && X(p) < X(b)) || (X(b) < X(p) && X(p) < X(a));
    return (Y(a) < Y(p) && Y(p) < Y(b)) || (Y(b) < Y(p) && Y(p) < Y(a));
}

// A ghost triangle is in conflict with a point beyond its hull edge, or on
// that edge between its ends.
inline bool PlanTriangulation::Conflicts(std::uint32_t t, std::uint32_t p) const
{
    const std::uint32_t* v = &tri_[3 * t];
    for (int g = 0; g < 3; ++g)
        if (v[g] == ghost_) {
            const std::uint32_t a = v[kNext[g]], b = v[kPrev[g]];
            const int o = Orient(a, b, p);
            return o > 0 || (o == 0 && Between(a, p, b));
        }
    return InCircle(v[0], v[1], v[2], p) > 0;
}

void PlanTriangulation::Clear()
{
    std::vector<std::uint32_t>().swap(tri_);
    std::vector<std::uint32_t>().swap(adj_);
    std::vector<std::uint8_t>().swap(flags_);
    std::vector<std::uint8_t>().swap(mark_);
    std::vector<std::uint32_t>().swap(vtri_);
    std::vector<std::uint32_t>().swap(cavity_);
    std::vector<std::uint32_t>().swap(boundary_);
    std::vector<std::uint32_t>().swap(stack_);
    xy_ = nullptr;
    ghost_ = 0;
    last_ = 0;
}

bool PlanTriangulation::Build(const double* xy, std::size_t stride, std::size_t n,
                              std::vector<std::pair<std::uint32_t, std::uint32_t>>* same)
{
    Clear();
    // Half-edges are numbered 3 * triangle + edge in 32 bits.
    if (n < 3 || n > 0x20000000u)
        return false;
    xy_ = xy;
    stride_ = stride;
    ghost_ = static_cast<std::uint32_t>(n);
    // A triangulation of n points has 2n - 2 triangles, ghosts counted:
    // sized once, and their pages mapped in one request each rather than a
    // fault at a time as the insertion reaches them.
    tri_.reserve(3 * (2 * n));
    adj_.reserve(3 * (2 * n));
    flags_.reserve(2 * n);
    mark_.reserve(2 * n);
    vtri_.reserve(n + 1);
    HostMemory::PrepareForWrite(tri_.data(), tri_.capacity() * sizeof(std::uint32_t));
    HostMemory::PrepareForWrite(adj_.data(), adj_.capacity() * sizeof(std::uint32_t));
    HostMemory::PrepareForWrite(vtri_.data(), vtri_.capacity() * sizeof(std::uint32_t));
    vtri_.assign(n + 1, 0);
    // The first triangle: point 0, the first point elsewhere (a spatial
    // order puts points at one position side by side), and the first point
    // off their line. The points passed over are inserted after it.
    std::size_t j = 1;
    while (j < n && X(static_cast<std::uint32_t>(j)) == X(0) && Y(static_cast<std::uint32_t>(j)) == Y(0))
        ++j;
    std::size_t k = j + 1;
    while (k < n && Orient(0, static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(k)) == 0)
        ++k;
    if (k >= n)
        return false;
    std::uint32_t a = 0, b = static_cast<std::uint32_t>(j), c = static_cast<std::uint32_t>(k);
    if (Orient(a, b, c) < 0)
        std::swap(b, c);
    const std::uint32_t g = ghost_;
    // The first triangle and a ghost across each of its edges.
    tri_ = {a, b, c, c, b, g, a, c, g, b, a, g};
    adj_.assign(12, 0);
    flags_.assign(4, 0);
    mark_.assign(4, 0);
    Link(0, 3 + 2);
    Link(1, 6 + 2);
    Link(2, 9 + 2);
    Link(3 + 0, 9 + 1);
    Link(3 + 1, 6 + 0);
    Link(6 + 1, 9 + 0);
    vtri_[a] = vtri_[b] = vtri_[c] = 0;
    vtri_[g] = 1;
    last_ = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (i == j || i == k)
            continue;
        std::uint32_t at = ghost_;
        if (Insert(static_cast<std::uint32_t>(i), at))
            continue;
        if (at == ghost_ || same == nullptr)
            return false;
        same->emplace_back(static_cast<std::uint32_t>(i), at);
    }
    return true;
}

// The triangle holding p (a finite one), or a ghost whose hull edge p lies
// strictly beyond. False when p is a vertex already (that vertex in `same`)
// or the walk goes astray.
bool PlanTriangulation::Locate(std::uint32_t p, std::uint32_t& t, std::uint32_t& same) const
{
    t = last_;
    for (std::size_t steps = 0; steps <= TriangleCount(); ++steps) {
        const std::uint32_t* v = &tri_[3 * t];
        int i = 0;
        while (i < 3 && Orient(v[kNext[i]], v[kPrev[i]], p) >= 0)
            ++i;
        if (i == 3) {
            for (int j = 0; j < 3; ++j)
                if (X(v[j]) == X(p) && Y(v[j]) == Y(p)) {
                    same = v[j];
                    return false;
                }
            return true;
        }
        t = adj_[3 * t + i] / 3;
        if (IsGhost(t))
            return true;
    }
    return false;
}

bool PlanTriangulation::Insert(std::uint32_t p, std::uint32_t& same)
{
    std::uint32_t t = 0;
    if (!Locate(p, t, same))
        return false;
    // The cavity: every triangle whose circle holds p, found from the one
    // holding it; its boundary edges as half-edges inside it.
    cavity_.clear();
    boundary_.clear();
    stack_.clear();
    flags_[t] |= kInHole;
    cavity_.push_back(t);
    stack_.push_back(t);
    while (!stack_.empty()) {
        const std::uint32_t c = stack_.back();
        stack_.pop_back();
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t n = adj_[3 * c + i] / 3;
            if (flags_[n] & kInHole)
                continue;
            if (Conflicts(n, p)) {
                flags_[n] |= kInHole;
                cavity_.push_back(n);
                stack_.push_back(n);
            } else {
                boundary_.push_back(3 * c + i);
            }
        }
    }
    // Each boundary edge a -> b with its outer twin becomes the triangle
    // (a, b, p). Read them all before the cavity's slots are reused.
    const std::size_t m = boundary_.size();
    // New triangles go at the arrays' ends, into memory not touched since it
    // was mapped: ask for the lines a few insertions ahead (the room is
    // reserved, so the addresses are the arrays' own).
    constexpr std::size_t kAhead = 512;
    if (tri_.size() + kAhead < tri_.capacity()) {
        __builtin_prefetch(tri_.data() + tri_.size() + kAhead, 1);
        __builtin_prefetch(adj_.data() + adj_.size() + kAhead, 1);
        __builtin_prefetch(flags_.data() + flags_.size() + kAhead / 3, 1);
        __builtin_prefetch(mark_.data() + mark_.size() + kAhead / 3, 1);
    }
    stack_.resize(3 * m);
    for (std::size_t j = 0; j < m; ++j) {
        const std::uint32_t h = boundary_[j], c = h / 3, i = h % 3;
        stack_[3 * j] = tri_[3 * c + kNext[i]];
        stack_[3 * j + 1] = tri_[3 * c + kPrev[i]];
        stack_[3 * j + 2] = adj_[h];
    }
    for (std::size_t j = 0; j < m; ++j) {
        std::uint32_t s = 0;
        if (j < cavity_.size()) {
            s = cavity_[j];
        } else {
            s = static_cast<std::uint32_t>(TriangleCount());
            tri_.resize(tri_.size() + 3);
            adj_.resize(adj_.size() + 3);
            flags_.push_back(0);
            mark_.push_back(0);
        }
        const std::uint32_t a = stack_[3 * j], b = stack_[3 * j + 1], o = stack_[3 * j + 2];
        tri_[3 * s] = a;
        tri_[3 * s + 1] = b;
        tri_[3 * s + 2] = p;
        Link(3 * s + 2, o);
        flags_[s] = static_cast<std::uint8_t>((flags_[o / 3] >> (o % 3) & 1) << 2);
        mark_[s] = mark_[o / 3];
        boundary_[j] = s;
        // The triangle that starts at a: the fan's neighbours find each other by it.
        vtri_[a] = s;
        if (a != ghost_ && b != ghost_)
            last_ = s;
    }
    for (std::size_t j = 0; j < m; ++j) {
        const std::uint32_t s = boundary_[j], b = tri_[3 * s + 1];
        Link(3 * s, 3 * vtri_[b] + 1);
    }
    vtri_[p] = boundary_[0];
    return true;
}

bool PlanTriangulation::Flippable(std::uint32_t h) const
{
    const std::uint32_t t = h / 3, i = h % 3;
    if (flags_[t] >> i & 1)
        return false;
    const std::uint32_t n = adj_[h] / 3;
    if (IsGhost(t) || IsGhost(n))
        return false;
    return InCircle(tri_[3 * n], tri_[3 * n + 1], tri_[3 * n + 2], tri_[h]) > 0;
}

// Turns the edge h of the quadrilateral of its two triangles into the other
// diagonal; the four outer edges go on the stack to be checked.
void PlanTriangulation::Flip(std::uint32_t h)
{
    const std::uint32_t t = h / 3, i = h % 3, g = adj_[h], n = g / 3, j = g % 3;
    const std::uint32_t ni = kNext[i], pi = kPrev[i], nj = kNext[j], pj = kPrev[j];
    const std::uint32_t p = tri_[3 * t + i], q = tri_[3 * t + ni], r = tri_[3 * t + pi], s = tri_[3 * n + j];
    const std::uint32_t A = adj_[3 * t + ni], C = adj_[3 * n + nj];
    const std::uint8_t ft = flags_[t], fn = flags_[n];
    const std::uint8_t fA = ft >> ni & 1, fB = ft >> pi & 1, fC = fn >> nj & 1, fD = fn >> pj & 1;
    tri_[3 * t + pi] = s;  // t: p, q, s
    tri_[3 * n + pj] = p;  // n: s, r, p
    Link(3 * t + i, C);
    Link(3 * n + j, A);
    Link(3 * t + ni, 3 * n + nj);
    flags_[t] = static_cast<std::uint8_t>(fC << i | fB << pi);
    flags_[n] = static_cast<std::uint8_t>(fA << j | fD << pj);
    vtri_[q] = t;
    vtri_[r] = n;
    stack_.push_back(3 * t + i);
    stack_.push_back(3 * t + pi);
    stack_.push_back(3 * n + j);
    stack_.push_back(3 * n + pj);
}

void PlanTriangulation::Legalize()
{
    while (!stack_.empty()) {
        const std::uint32_t h = stack_.back();
        stack_.pop_back();
        if (Flippable(h))
            Flip(h);
    }
}

bool PlanTriangulation::Constrain(std::uint32_t a, std::uint32_t b, std::uint32_t* through)
{
    if (through != nullptr)
        *through = kNoVertex;
    if (a == b || a >= ghost_ || b >= ghost_ || xy_ == nullptr)
        return false;
    // Around a: the edge a-b itself, or the triangle the segment leaves a by.
    const std::uint32_t t0 = vtri_[a];
    std::uint32_t t = t0, first = 0, e = 0;
    bool found = false;
    std::size_t guard = 0;
    do {
        const std::uint32_t* v = &tri_[3 * t];
        const int i = v[0] == a ? 0 : v[1] == a ? 1 : 2;
        const std::uint32_t x = v[kNext[i]], y = v[kPrev[i]];
        if (x == b || y == b) {
            const int k = x == b ? kPrev[i] : kNext[i];
            flags_[t] |= static_cast<std::uint8_t>(1u << k);
            const std::uint32_t o = adj_[3 * t + k];
            flags_[o / 3] |= static_cast<std::uint8_t>(1u << (o % 3));
            return true;
        }
        // x may lie on the segment in a ghost triangle too: along the hull.
        if (x != ghost_ && !found) {
            const int sx = Orient(a, b, x);
            if (sx == 0) {
                // x on the line a-b: on the segment's side of a means on the segment.
                const bool ahead = X(a) != X(b) ? (X(x) > X(a)) == (X(b) > X(a)) : (Y(x) > Y(a)) == (Y(b) > Y(a));
                if (ahead) {
                    if (through != nullptr)
                        *through = x;
                    return false;
                }
            } else if (sx < 0 && y != ghost_ && Orient(a, b, y) > 0) {
                found = true;
                first = t;
                e = static_cast<std::uint32_t>(i);
            }
        }
        t = adj_[3 * t + kNext[i]] / 3;
    } while (t != t0 && ++guard <= TriangleCount());
    if (!found)
        return false;
    // Walk the triangles the segment crosses; the vertices beside it form a
    // chain on each side, in order from a to b.
    std::vector<std::uint32_t>& crossed = cavity_;
    std::vector<std::uint32_t>& left = boundary_;
    std::vector<std::uint32_t> right;
    crossed.assign(1, first);
    left.assign(1, tri_[3 * first + kPrev[e]]);
    right.assign(1, tri_[3 * first + kNext[e]]);
    const std::uint8_t mark = mark_[first];
    std::uint32_t cur = first;
    for (;;) {
        if (flags_[cur] >> e & 1)
            return false;  // across a constraint
        const std::uint32_t h = adj_[3 * cur + e], n = h / 3, j = h % 3, c = tri_[h];
        if (mark_[n] != mark || crossed.size() > TriangleCount())
            return false;
        crossed.push_back(n);
        if (c == b)
            break;
        if (c == ghost_)
            return false;
        const int oc = Orient(a, b, c);
        if (oc == 0) {  // through a vertex
            if (through != nullptr)
                *through = c;
            return false;
        }
        // The crossed edge runs n[j+1] -> n[j+2], from its left end to its
        // right end; the next one joins c to the end on c's other side.
        if (oc > 0) {
            left.push_back(c);
            e = static_cast<std::uint32_t>(kNext[j]);  // c to the right end, opposite the left one
        } else {
            right.push_back(c);
            e = static_cast<std::uint32_t>(kPrev[j]);  // the left end to c, opposite the right one
        }
        cur = n;
    }
    // The outer edges of the region, keyed by their ends.
    struct Side {
        std::uint64_t key;
        std::uint32_t half;
        bool outer;
        bool operator<(const Side& o) const { return key < o.key || (key == o.key && outer < o.outer); }
    };
    auto key = [](std::uint32_t u, std::uint32_t v) {
        return u < v ? static_cast<std::uint64_t>(u) << 32 | v : static_cast<std::uint64_t>(v) << 32 | u;
    };
    for (std::uint32_t c : crossed)
        flags_[c] |= kInHole;
    std::vector<Side> sides;
    sides.reserve(4 * crossed.size() + 2);
    for (std::uint32_t c : crossed)
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t o = adj_[3 * c + i];
            if (!(flags_[o / 3] & kInHole))
                sides.push_back({key(tri_[3 * c + kNext[i]], tri_[3 * c + kPrev[i]]), o, true});
        }
    // Each side's pseudo-polygon, split at the chain vertex whose circle with
    // the base holds no other, into the crossed triangles' slots.
    std::reverse(right.begin(), right.end());
    struct Span {
        std::uint32_t u, w;
        std::size_t lo, hi;  // chain[lo, hi)
    };
    std::vector<Span> todo;
    std::size_t slot = 0;
    for (int side = 0; side < 2; ++side) {
        const std::vector<std::uint32_t>& chain = side == 0 ? left : right;
        todo.push_back(side == 0 ? Span{a, b, 0, chain.size()} : Span{b, a, 0, chain.size()});
        while (!todo.empty()) {
            const Span sp = todo.back();
            todo.pop_back();
            if (sp.lo >= sp.hi)
                continue;
            std::size_t ci = sp.lo;
            for (std::size_t k = sp.lo + 1; k < sp.hi; ++k)
                if (InCircle(sp.u, sp.w, chain[ci], chain[k]) > 0)
                    ci = k;
            const std::uint32_t s = crossed[slot++], c = chain[ci];
            tri_[3 * s] = sp.u;
            tri_[3 * s + 1] = sp.w;
            tri_[3 * s + 2] = c;
            flags_[s] = 0;
            mark_[s] = mark;
            for (int i = 0; i < 3; ++i) {
                sides.push_back({key(tri_[3 * s + kNext[i]], tri_[3 * s + kPrev[i]]), 3 * s + i, false});
                vtri_[tri_[3 * s + i]] = s;
            }
            todo.push_back({sp.u, c, sp.lo, ci});
            todo.push_back({c, sp.w, ci + 1, sp.hi});
        }
    }
    // Equal keys come in pairs: an inner edge, the new constraint, or a new
    // triangle against the region's outside.
    std::sort(sides.begin(), sides.end());
    stack_.clear();
    const std::uint64_t ab = key(a, b);
    for (std::size_t k = 0; k + 1 < sides.size(); k += 2) {
        const Side &s0 = sides[k], &s1 = sides[k + 1];
        Link(s0.half, s1.half);
        if (s1.outer) {
            if (flags_[s1.half / 3] >> (s1.half % 3) & 1)
                flags_[s0.half / 3] |= static_cast<std::uint8_t>(1u << (s0.half % 3));
        } else if (s0.key == ab) {
            flags_[s0.half / 3] |= static_cast<std::uint8_t>(1u << (s0.half % 3));
            flags_[s1.half / 3] |= static_cast<std::uint8_t>(1u << (s1.half % 3));
        } else {
            stack_.push_back(s0.half);
        }
    }
    Legalize();
    return true;
}

}  // namespace Model3D
