// Plain body helpers: bounds, normals, prisms, arc chords, the closedness check.
#include "host/model3d/Body.hpp"

#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace Model3D {

void FaceList::reserve(std::size_t faces, std::size_t indices)
{
    (void)faces;
    // Read before the reserve, which raises the capacity: only a buffer that grows here has its
    // unused tail prepared for writing.
    const bool fresh = indices > indices_.capacity();
    indices_.reserve(indices);
    // A large body's indices are written once, front to back, right away.
    if (fresh)
        HostMemory::PrepareForWrite(indices_.data() + indices_.size(),
                                    (indices_.capacity() - indices_.size()) * sizeof(std::uint32_t));
}

void Box3::Add(const Point3& p)
{
    // The first point sets both corners, so whatever the limits held while the box was empty never
    // enters the min and max below.
    if (empty) {
        xMin = xMax = p.x;
        yMin = yMax = p.y;
        zMin = zMax = p.z;
        empty = false;
        return;
    }
    xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
}

void Box3::Add(const Box3& b)
{
    // Without this, the unset corners of an empty box would be added as if they were real points.
    if (b.empty)
        return;
    Add(Point3{b.xMin, b.yMin, b.zMin});
    Add(Point3{b.xMax, b.yMax, b.zMax});
}

Box3 BoundingBox(const Body& body)
{
    Box3 box;
    for (const Point3& p : body.vertices)
        box.Add(p);
    return box;
}

// Sums one term per edge, so concave contours and collinear corners need no special case. The
// result is not normalised: its length is twice the enclosed area. The counter-clockwise unit
// square at z = 0 gives (0, 0, 2).
Point3 NewellNormal(const std::vector<Point3>& v, ContourView contour)
{
    Point3 n;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const Point3 &a = v[contour[i]], &b = v[contour[(i + 1) % contour.size()]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

namespace {

// Shoelace sum: positive for a counter-clockwise contour, negative for a clockwise one.
double SignedArea(const std::vector<Point2>& c)
{
    double a = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Point2 &p = c[i], &q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

}  // namespace

Body BuildPrism(const std::vector<std::vector<Point2>>& contours, double zBottom, double zTop)
{
    Body body;
    body.heightField = true;
    Face topFace, bottomFace;
    std::vector<Face> sides;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        std::vector<Point2> pts = contours[c];
        // Outline counter-clockwise from above, holes clockwise.
        const bool wantCCW = c == 0;
        if ((SignedArea(pts) > 0) != wantCCW)
            std::reverse(pts.begin(), pts.end());
        // Each contour adds 2n vertices: its top ring at base to base + n - 1, then its bottom
        // ring in the same order, so i and i + n are one above the other.
        const auto base = static_cast<std::uint32_t>(body.vertices.size());
        const auto n = static_cast<std::uint32_t>(pts.size());
        for (const Point2& p : pts)
            body.vertices.push_back({p.x, p.y, zTop});
        for (const Point2& p : pts)
            body.vertices.push_back({p.x, p.y, zBottom});
        std::vector<std::uint32_t> top, bottom;
        for (std::uint32_t i = 0; i < n; ++i) {
            top.push_back(base + i);
            // The bottom ring runs backwards so that its face looks down; with n = 4 and base = 0
            // it is 7, 6, 5, 4.
            bottom.push_back(base + n + (n - 1 - i));
            const std::uint32_t j = (i + 1) % n;
            Face side;
            // Runs along the bottom edge from i to j and back along the top edge, against the
            // direction both caps use there. CheckClosedBody relies on such opposite pairs.
            side.contours.push_back({base + n + i, base + n + j, base + j, base + i});
            sides.push_back(std::move(side));
        }
        topFace.contours.push_back(std::move(top));
        bottomFace.contours.push_back(std::move(bottom));
    }
    body.faces.push_back(topFace);
    for (const Face& side : sides)
        body.faces.push_back(side);
    body.faces.push_back(bottomFace);
    return body;
}

// Returns only the points strictly between a and b; the caller has the ends already. Coincident
// ends, a zero angle or a full turn or more give none.
std::vector<Point2> ArcChordPoints(Point2 a, Point2 b, double angle, double maxSagitta)
{
    std::vector<Point2> out;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double sweep = std::fabs(angle);
    if (chord <= 0 || sweep <= 0 || sweep >= 2 * std::numbers::pi)
        return out;
    const double r = chord / (2 * std::sin(sweep / 2));
    // Sagitta of a chord spanning angle t: r (1 - cos(t / 2)).
    int n = 3;
    if (maxSagitta > 0 && r > maxSagitta) {
        // The sagitta formula solved for t. With r = 1, maxSagitta = 0.01 and a half turn, t is
        // about 0.283 and n becomes 12, which yields 11 points.
        const double t = 2 * std::acos(1 - maxSagitta / r);
        n = std::max(3, static_cast<int>(std::ceil(sweep / t)));
    }
    n = std::min(n, 100000);
    // Centre: to the left of a->b for a positive (counter-clockwise) sweep.
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    // For a half turn the difference is zero, and rounding could make it negative; the clamp keeps
    // the root from becoming NaN.
    const double d = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    const double ux = -(b.y - a.y) / chord, uy = (b.x - a.x) / chord;
    // Past a half turn the centre moves to the other side of the chord, so the sign flips for
    // sweeps of pi or more.
    const double s = (angle > 0) == (sweep < std::numbers::pi) ? 1.0 : -1.0;
    const double cx = mx + s * d * ux, cy = my + s * d * uy;
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    for (int i = 1; i < n; ++i) {
        const double t = a0 + angle * i / n;
        out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return out;
}

// An empty string means closed: every directed edge occurs once and its reverse occurs too. A body
// without faces also passes.
std::string CheckClosedBody(const Body& body)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    const auto n = body.vertices.size();
    for (FaceView f : body.faces)
        for (ContourView c : f.contours) {
            if (c.size() < 3)
                return "a contour with fewer than three vertices";
            for (std::size_t i = 0; i < c.size(); ++i) {
                const std::uint32_t a = c[i], b = c[(i + 1) % c.size()];
                if (a >= n || b >= n)
                    return "a vertex index out of range";
                // Two contours running the same way along an edge are wound inconsistently, or
                // more than two meet there.
                if (++edges[{a, b}] > 1)
                    return "a directed edge used twice";
            }
        }
    for (const auto& [e, count] : edges)
        if (!edges.count({e.second, e.first}))
            return "an edge without its opposite (the body is open)";
    return {};
}

}  // namespace Model3D
