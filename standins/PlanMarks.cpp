/*
 * Turns plan outlines and edges into lines and texts on a 2D sink. The functions keep no state
 * between calls: each walks the points it is given and sends its marks straight to the sink, and
 * those that divide by a spacing or an area test it first and draw nothing when it is unusable.
 * The tests are written as `!(x > 0)` so that a NaN fails them too. Slope ticks lean on a
 * nearest-point search, cross ticks on a lookup by distance along the line. Very long inputs get
 * coarser spacing, which bounds the number of marks.
 */
#include "standins/PlanMarks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace PlanMarks {

void Polyline(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, std::int32_t pen, bool closed)
{
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        sink.Line(line[i], line[i + 1], pen);
    // With two points the closing line would only retrace the first one.
    if (closed && line.size() > 2)
        sink.Line(line.back(), line.front(), pen);
}

void LevelAtCentre(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& outline, double level, double size,
                   std::int32_t pen)
{
    // Shoelace sums: `a` becomes twice the signed area, so the centroid is the sum over 3a. The
    // unit square from the origin gives a = 2 and cx = 3, hence 3 / 6 = 0.5. Either winding works,
    // as the signs cancel in the division.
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

// The line must not be empty. The last point is paired with itself, so a line of one point still
// yields that point; on a tie the earlier segment wins.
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
    // `along` is the length of the segments already passed and `next` the station of the coming
    // tick, both measured from the start of the top, so the spacing carries over corners. Two
    // segments of 3 m at spacing 2 get ticks at 1, 3 and 5: full, half, full.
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
            // Where top and foot meet there is no slope to show. The skipped tick still counts, so
            // long and short keep their turns.
            if (std::hypot(q.x - p.x, q.y - p.y) > 1e-3)
                sink.Line(p, {p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share}, pen);
        }
        along += l;
    }
}

namespace {

double Length(const std::vector<API_Coord>& line)
{
    double l = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        l += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    return l;
}

// The point `s` metres along a polyline.
API_Coord At(const std::vector<API_Coord>& line, double s)
{
    // Zero-length segments are passed over, which keeps the division by l valid; a distance beyond
    // the end gives the last point.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double l = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
        if (s <= l && l > 0)
            return {line[i].x + (line[i + 1].x - line[i].x) * s / l, line[i].y + (line[i + 1].y - line[i].y) * s / l};
        s -= l;
    }
    return line.back();
}

constexpr double kMostMarks = 4000;

}  // namespace

void Dashed(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& lineIn, double dash, double gap, std::int32_t pen,
            bool closed)
{
    std::vector<API_Coord> line = lineIn;
    if (closed && line.size() > 2)
        line.push_back(line.front());
    if (line.size() < 2 || !(dash > 0) || !(gap > 0) || !std::isfinite(dash + gap))
        return;
    const double length = Length(line);
    if (!std::isfinite(length))
        return;
    // Dash and gap grow by the same factor, so the pattern keeps its proportions: 60000 m at 3 + 2
    // would need 12000 pairs, so both are tripled to 9 + 6.
    const double grow = std::max(1.0, length / (dash + gap) / kMostMarks);
    dash *= grow;
    gap *= grow;
    // Segment by segment, so that a dash turns its corners with the line.
    double phase = 0;  // where in dash + gap the next stretch starts
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const API_Coord a = line[i], b = line[i + 1];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        double t = 0;
        while (t < l) {
            const bool inDash = phase < dash;
            // Each step ends at the nearer of the segment's end and the next change between dash
            // and gap. `phase` outlives the segment, so a dash cut by a corner goes on after it as
            // a second line.
            const double step = std::min(l - t, inDash ? dash - phase : dash + gap - phase);
            if (inDash && step > 0)
                sink.Line({a.x + (b.x - a.x) * t / l, a.y + (b.y - a.y) * t / l},
                          {a.x + (b.x - a.x) * (t + step) / l, a.y + (b.y - a.y) * (t + step) / l}, pen);
            t += step;
            phase += step;
            // The tolerance absorbs rounding in the summed steps, which could otherwise leave a
            // sliver of gap before the next dash.
            if (phase >= dash + gap - 1e-12)
                phase = 0;
            if (step <= 0)
                break;
        }
    }
}

void WaterLines(HostStandIn::Sink2D& sink, const HostStandIn::Contours& area, double spacing, double dash,
                std::int32_t pen)
{
    // An area without points leaves y1 - y0 infinite, and the check below returns.
    double y0 = std::numeric_limits<double>::infinity(), y1 = -y0;
    for (const auto& c : area)
        for (const API_Coord& p : c) {
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    if (!(spacing > 0) || !(dash > 0) || !std::isfinite(y1 - y0) || !std::isfinite(spacing + dash))
        return;
    spacing = std::max(spacing, (y1 - y0) / 400);
    std::vector<double> xs;
    int row = 0;
    for (double y = y0 + spacing / 2; y < y1; y += spacing, ++row) {
        // Where the row crosses the contours, paired off into the spans inside.
        xs.clear();
        for (const auto& c : area)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const API_Coord& p = c[i];
                const API_Coord& q = c[(i + 1) % c.size()];
                // A vertex lying on the row counts as not above it, so each closed contour is
                // crossed an even number of times and the pairing holds. Level edges never pass,
                // so q.y - p.y is not zero in the division.
                if ((p.y > y) != (q.y > y))
                    xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
            }
        std::sort(xs.begin(), xs.end());
        const double shift = row % 2 == 0 ? 0.0 : dash;
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Dashes stay half a dash clear of the contour, so a span narrower than two dashes
            // gets none.
            const double from = xs[i] + dash / 2, to = xs[i + 1] - dash / 2;
            if (to - from < dash)
                continue;
            // The first place at or after `from` on a grid of period 2 * dash shared by all spans,
            // which lines up dashes on both sides of a hole. The second fmod is needed because
            // fmod keeps the sign: dash 1, shift 0, from 5.5 gives -1.5, then 0.5, so x starts at
            // 6.
            const double first = from + std::fmod(std::fmod(shift - from, 2 * dash) + 2 * dash, 2 * dash);
            for (double x = first; x + dash <= to && (x - first) / (2 * dash) < kMostMarks; x += 2 * dash)
                sink.Line({x, y}, {x + dash, y}, pen);
        }
    }
}

void CrossTicks(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, API_Coord towards, double spacing,
                double length, std::int32_t pen)
{
    const double total = Length(line);
    if (line.size() < 2 || !(spacing > 0) || !(length > 0) || !std::isfinite(total + spacing + length) || !(total > 0))
        return;
    spacing = std::max(spacing, total / kMostMarks);
    // The side: where `towards` lies from the line's first segment.
    const API_Coord a = line[0], b = line[1];
    // The sign of the cross product, positive to the left of a to b. For (0,0) to (10,0) and
    // `towards` (5,-3) it is -30, so the ticks point to negative y. Zero counts as left, and this
    // one side serves the whole line.
    const double side = (b.x - a.x) * (towards.y - a.y) - (b.y - a.y) * (towards.x - a.x) >= 0 ? 1.0 : -1.0;
    for (double s = spacing / 2; s <= total; s += spacing) {
        const API_Coord p = At(line, s);
        // The direction comes from points a hundredth of the spacing ahead and behind, held within
        // the line's ends, so a tick at a corner takes a direction between its two segments. Where
        // the line doubles back the two can coincide, and that tick is dropped.
        const API_Coord q = At(line, std::min(total, s + std::min(spacing, total) / 100));
        const API_Coord o = At(line, std::max(0.0, s - std::min(spacing, total) / 100));
        const double dx = q.x - o.x, dy = q.y - o.y, l = std::hypot(dx, dy);
        if (!(l > 0))
            continue;
        sink.Line(p, {p.x - dy / l * length * side, p.y + dx / l * length * side}, pen);
    }
}

}  // namespace PlanMarks
