#include "addon/2_sites/base/BandBody.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Slopes flatter than this would reach absurdly far.
constexpr double kFlattest = 0.05;
constexpr double kSame = 1e-9;

bool Finite(const API_Coord3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The nodes without consecutive repeats, which would make faces of no area.
std::vector<API_Coord3D> Distinct(const std::vector<API_Coord3D>& nodes)
{
    std::vector<API_Coord3D> out;
    for (const API_Coord3D& p : nodes)
        if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > kSame ||
            std::fabs(p.z - out.back().z) > kSame)
            out.push_back(p);
    return out;
}

// Where each node lies along its list, from 0 at the first to 1 at the last.
std::vector<double> Fractions(const std::vector<API_Coord3D>& p)
{
    std::vector<double> f(p.size(), 0.0);
    for (std::size_t i = 1; i < p.size(); ++i)
        f[i] = f[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    const double total = f.back();
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = total > 0.0 ? f[i] / total : static_cast<double>(i) / static_cast<double>(f.size() - 1);
    return f;
}

// The horizontal direction away from the band at each node of one edge.
std::vector<API_Coord> Outwards(const std::vector<API_Coord3D>& edge, const std::vector<double>& fe,
                                const std::vector<API_Coord3D>& other, const std::vector<double>& fo)
{
    std::vector<API_Coord> out(edge.size());
    for (std::size_t i = 0; i < edge.size(); ++i) {
        const API_Coord3D& a = edge[i == 0 ? 0 : i - 1];
        const API_Coord3D& b = edge[i + 1 == edge.size() ? i : i + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        const double l = std::hypot(dx, dy);
        dx = l > 0.0 ? dx / l : 1.0;
        dy = l > 0.0 ? dy / l : 0.0;
        API_Coord n{-dy, dx};
        // The other edge's node nearest along the band tells which side is inside.
        std::size_t k = 0;
        for (std::size_t j = 1; j < other.size(); ++j)
            if (std::fabs(fo[j] - fe[i]) < std::fabs(fo[k] - fe[i]))
                k = j;
        if (n.x * (edge[i].x - other[k].x) + n.y * (edge[i].y - other[k].y) < 0.0)
            n = {-n.x, -n.y};
        out[i] = n;
    }
    return out;
}

void Triangle(BandBody& b, std::int32_t p, std::int32_t q, std::int32_t r) { b.faces.push_back({p, q, r}); }

// The triangles between two node lists, advancing along whichever lags.
void Zip(BandBody& b, const std::vector<std::int32_t>& p, const std::vector<double>& fp,
         const std::vector<std::int32_t>& q, const std::vector<double>& fq, bool flip)
{
    std::size_t i = 0, j = 0;
    const std::size_t n = p.size(), m = q.size();
    while (i + 1 < n || j + 1 < m) {
        const bool alongP = j + 1 == m || (i + 1 < n && fp[i + 1] <= fq[j + 1]);
        std::int32_t t[3];
        if (alongP) {
            t[0] = p[i], t[1] = p[i + 1], t[2] = q[j];
            ++i;
        } else {
            t[0] = p[i], t[1] = q[j + 1], t[2] = q[j];
            ++j;
        }
        if (flip)
            std::swap(t[1], t[2]);
        Triangle(b, t[0], t[1], t[2]);
    }
}

}  // namespace

double BandBodyVolume(const BandBody& body)
{
    double six = 0.0;
    for (const auto& f : body.faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k) {
            const API_Coord3D& a = body.vertices[static_cast<std::size_t>(f[0])];
            const API_Coord3D& b = body.vertices[static_cast<std::size_t>(f[k])];
            const API_Coord3D& c = body.vertices[static_cast<std::size_t>(f[k + 1])];
            six += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        }
    return six / 6.0;
}

bool MakeBandBody(const std::vector<API_Coord3D>& leftIn, const std::vector<API_Coord3D>& rightIn,
                  const BandShape& shape, BandBody& out)
{
    out = BandBody{};
    const std::vector<API_Coord3D> left = Distinct(leftIn), right = Distinct(rightIn);
    if (left.size() < 2 || right.size() < 2)
        return false;
    for (const auto* side : {&left, &right})
        for (const API_Coord3D& p : *side) {
            if (!Finite(p))
                return false;
            if (shape.role == BandRole::Cut && !(shape.outerLevel > p.z))
                return false;
            if (shape.role == BandRole::Fill && !(shape.outerLevel < p.z))
                return false;
        }
    if (!std::isfinite(shape.outerLevel) || !(shape.thickness > 0.0) || !std::isfinite(shape.thickness))
        return false;

    const std::vector<double> fl = Fractions(left), fr = Fractions(right);
    const std::vector<API_Coord> nl = Outwards(left, fl, right, fr), nr = Outwards(right, fr, left, fl);
    auto reach = [&shape](double z, double angle) {
        if (shape.role == BandRole::Result)
            return 0.0;
        const double a = std::clamp(std::isfinite(angle) ? angle : kHalfPi / 2.0, kFlattest, kHalfPi);
        return a >= kHalfPi - 1e-12 ? 0.0 : std::fabs(shape.outerLevel - z) / std::tan(a);
    };
    auto outer = [&shape](double z) { return shape.role == BandRole::Result ? z - shape.thickness : shape.outerLevel; };

    // Vertices: the left edge, its outer nodes, the right edge, its outer nodes.
    std::vector<std::int32_t> p, po, q, qo;
    auto add = [&out](API_Coord3D v) {
        out.vertices.push_back(v);
        return static_cast<std::int32_t>(out.vertices.size() - 1);
    };
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double d = reach(left[i].z, shape.leftAngle);
        p.push_back(add(left[i]));
        po.push_back(add({left[i].x + d * nl[i].x, left[i].y + d * nl[i].y, outer(left[i].z)}));
    }
    for (std::size_t i = 0; i < right.size(); ++i) {
        const double d = reach(right[i].z, shape.rightAngle);
        q.push_back(add(right[i]));
        qo.push_back(add({right[i].x + d * nr[i].x, right[i].y + d * nr[i].y, outer(right[i].z)}));
    }

    // Written for a body whose outer face lies above the surface with the left
    // edge on the left; any other case is the mirror image and is turned
    // round whole below.
    const std::size_t n = p.size(), m = q.size();
    Zip(out, p, fl, q, fr, false);
    Zip(out, po, fl, qo, fr, true);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Triangle(out, p[i], po[i], po[i + 1]);
        Triangle(out, p[i], po[i + 1], p[i + 1]);
    }
    for (std::size_t j = 0; j + 1 < m; ++j) {
        Triangle(out, q[j], q[j + 1], qo[j + 1]);
        Triangle(out, q[j], qo[j + 1], qo[j]);
    }
    Triangle(out, p[0], q[0], qo[0]);
    Triangle(out, p[0], qo[0], po[0]);
    Triangle(out, q[m - 1], p[n - 1], po[n - 1]);
    Triangle(out, q[m - 1], po[n - 1], qo[m - 1]);
    if (BandBodyVolume(out) < 0.0)
        for (auto& f : out.faces)
            std::reverse(f.begin(), f.end());
    return true;
}
