#include "standins/PlanMarks.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace PlanMarks {

void Polyline(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, std::int32_t pen, bool closed)
{
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        sink.Line(line[i], line[i + 1], pen);
    if (closed && line.size() > 2)
        sink.Line(line.back(), line.front(), pen);
}

void LevelAtCentre(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& outline, double level, double size,
                   std::int32_t pen)
{
    double cx = 0, cy = 0, a = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const API_Coord& p = outline[i];
        const API_Coord& q = outline[(i + 1) % outline.size()];
        const double w = p.x * q.y - q.x * p.y;
        a += w;
        cx += (p.x + q.x) * w;
        cy += (p.y + q.y) * w;
    }
    if (!(std::fabs(a) > 1e-12) || !std::isfinite(level))
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%+.2f", level);
    sink.Text({cx / (3 * a), cy / (3 * a)}, GS::UniString(text), size, 0.0, pen);
}

namespace {

API_Coord Nearest(const std::vector<API_Coord>& line, API_Coord p)
{
    API_Coord best = line.front();
    double bestD = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const API_Coord a = line[i], b = i + 1 < line.size() ? line[i + 1] : line[i];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const API_Coord q{a.x + t * dx, a.y + t * dy};
        const double d = std::hypot(q.x - p.x, q.y - p.y);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

}  // namespace

void SlopeTicks(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& top, const std::vector<API_Coord>& foot,
                double spacing, std::int32_t pen)
{
    if (top.size() < 2 || foot.empty() || !(spacing > 0) || !std::isfinite(spacing))
        return;
    // A tick on each spacing, at most a few thousand of them.
    double length = 0;
    for (std::size_t i = 0; i + 1 < top.size(); ++i)
        length += std::hypot(top[i + 1].x - top[i].x, top[i + 1].y - top[i].y);
    spacing = std::max(spacing, length / 4000);
    double along = 0, next = spacing / 2;
    int count = 0;
    for (std::size_t i = 0; i + 1 < top.size(); ++i) {
        const API_Coord a = top[i], b = top[i + 1];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        for (; l > 0 && next <= along + l; next += spacing, ++count) {
            const double t = (next - along) / l;
            const API_Coord p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            const API_Coord q = Nearest(foot, p);
            const double share = count % 2 == 0 ? 1.0 : 0.5;
            if (std::hypot(q.x - p.x, q.y - p.y) > 1e-3)
                sink.Line(p, {p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share}, pen);
        }
        along += l;
    }
}

}  // namespace PlanMarks
