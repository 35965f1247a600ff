/*
 * Draws the feedback for point and line input: shapes stretched from a stored start point to the
 * cursor, and small figures placed around it. The callbacks take the cursor from the host's record
 * and thicknesses and anchor points from the shared gRubberData, which must be filled before input
 * starts and is not written here. Shapes reach the host through DrawLine, directly or by way of
 * DrawChain. Figures bind cursor, scale and offset into a Glyph, whose strokes also end in
 * DrawLine; the arc figure sends a single arc record instead.
 */
#include "framework/ui/VF_Rubber.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/geometry/VF_Line2D.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "framework/ui/VF_Window.hpp"
#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"

namespace {

void DrawLine(API_Coord3D const& a, API_Coord3D const& b, int thick)
{
    API_RubberLineType line;
    // Zeroed first, so that fields not set below reach the host as 0 and not as stack garbage.
    std::memset(&line, 0, sizeof line);
    line.c1 = a;
    line.c2 = b;
    line.lineThick = thick;
    ACAPI_Interface('DRLI', &line);
}

API_Coord3D Flat(double x, double y) { return API_Coord3D{x, y, 0.0}; }

// A closed or open chain of plan points joined by lines at height 0.
void DrawChain(std::vector<API_Coord> const& points, int thick)
{
    // Starts at the second point, so n points give n - 1 lines and an empty or one-point chain
    // draws nothing. A closed outline must repeat its first point at the end.
    for (std::size_t i = 1; i < points.size(); ++i)
        DrawLine(Flat(points[i - 1].x, points[i - 1].y), Flat(points[i].x, points[i].y), thick);
}

// ---- glyphs ----

struct Glyph {
    API_Coord3D p;  // the cursor
    double s;       // window scale
    double ox, oy;  // the glyph's offset

    // The offset is added before scaling, so it counts in glyph units like gx and gy. With scale 2
    // and ox 0.5, gx 1 lands 3 model units right of the cursor.
    API_Coord3D At(double gx, double gy) const { return Flat(p.x + (gx + ox) * s, p.y + (gy + oy) * s); }
    void Seg(double x1, double y1, double x2, double y2, int thick) const { DrawLine(At(x1, y1), At(x2, y2), thick); }
    void Chain(std::vector<API_Coord> const& pts, int thick) const
    {
        for (std::size_t i = 1; i < pts.size(); ++i)
            Seg(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, thick);
    }
    // An arc drawn as chords from `start` (the circle's point at the start
    // angle unless given) in `n` steps of `step` radians.
    void Chords(double cx, double cy, double r, double start, double step, int n, API_Coord const* first,
                int thick) const
    {
        // `first` replaces just the starting point of the first chord; the later points still come
        // from `start` plus whole steps, so it should lie at the circle's point for `start` to
        // avoid a kink.
        API_Coord prev = first != nullptr ? *first : API_Coord{cx + r * std::cos(start), cy + r * std::sin(start)};
        double a = start;
        for (int i = 0; i < n; ++i) {
            a += step;
            const API_Coord next{cx + r * std::cos(a), cy + r * std::sin(a)};
            Seg(prev.x, prev.y, next.x, next.y, thick);
            prev = next;
        }
    }
};

Glyph MakeGlyph(API_RubberLineInfo const* info, double ox, double oy)
{
    // The scale is read anew for each callback, so a zoom during input takes effect at the next
    // redraw.
    return Glyph{info->actCoord, VF_Window::GetScale(), ox, oy};
}

// The line across the direction of `along` through P.
VF_Line2D Across(VF_Line2D const& along, API_Coord const& p)
{
    // For a (nearly) horizontal line the perpendicular is the vertical x = p.x; taking it here
    // also avoids dividing by an `a` close to 0.
    if (std::fabs(along.a) < 0.0001)
        return VF_Line2D{1.0, 0.0, -p.x};
    // A line ax + by + c = 0 has slope -a/b, so its perpendicular has slope b/a. For x - y = 0 and
    // P (2, 3), k is -1 and the result is -x - y + 5 = 0, which passes through P.
    const double k = along.b / along.a;
    return VF_Line2D{k, -1.0, p.y - p.x * k};
}

}  // namespace

// ---- rubber shapes -----------------------------------------------------------

void VF_Rubber_Line(API_RubberLineInfo const* info)
{
    // Both ends keep their own heights here, unlike the shapes built with Flat. The chained user
    // callback runs after the line, so its drawing is added to it.
    DrawLine(gRubberData.startPoint, info->actCoord, gRubberData.lineThick);
    if (gRubberData.userProc != nullptr)
        gRubberData.userProc(info);
}

void VF_Rubber_Lines(API_RubberLineInfo const* info)
{
    DrawLine(gRubberData.startPoint, info->actCoord, gRubberData.lineThick);
    DrawLine(gRubberData.secondStartPoint, info->actCoord, gRubberData.secondLineThick);
}

void VF_Rubber_Line_Horizontal(API_RubberLineInfo const* info)
{
    DrawLine(gRubberData.startPoint, Flat(info->actCoord.x, gRubberData.startPoint.y), gRubberData.lineThick);
}

void VF_Rubber_Line_Vertical(API_RubberLineInfo const* info)
{
    DrawLine(gRubberData.startPoint, Flat(gRubberData.startPoint.x, info->actCoord.y), gRubberData.lineThick);
}

void VF_Rubber_Line_Horz_Vert(API_RubberLineInfo const* info)
{
    const API_Coord3D& s = gRubberData.startPoint;
    const double dx = s.x - info->actCoord.x;
    const double dy = s.y - info->actCoord.y;
    // The longer axis wins and a tie goes to the horizontal. From (0, 0) with the cursor at (3,
    // -2) the line ends at (3, 0); with the cursor at (2, -3) it ends at (0, -3).
    if (std::fabs(dx) >= std::fabs(dy))
        DrawLine(s, Flat(info->actCoord.x, s.y), gRubberData.lineThick);
    else
        DrawLine(s, Flat(s.x, info->actCoord.y), gRubberData.lineThick);
}

void VF_Rubber_Right_Triangle_Small_Legs(API_RubberLineInfo const* info)
{
    const API_Coord3D& s = gRubberData.startPoint;
    const API_Coord3D& p = info->actCoord;
    // The two legs meet at (s.x, p.y): the vertical one takes the first thickness, the horizontal
    // one the second. The hypotenuse is not drawn.
    DrawLine(Flat(s.x, s.y), Flat(s.x, p.y), gRubberData.lineThick);
    DrawLine(Flat(p.x, p.y), Flat(s.x, p.y), gRubberData.secondLineThick);
}

void VF_Rubber_Rectangle(API_RubberLineInfo const* info)
{
    const API_Coord3D& s = gRubberData.startPoint;
    const API_Coord3D& p = info->actCoord;
    DrawChain({{s.x, s.y}, {p.x, s.y}, {p.x, p.y}, {s.x, p.y}, {s.x, s.y}}, gRubberData.lineThick);
}

void VF_Rubber_Rectangle_Translate(API_RubberLineInfo const* info)
{
    // The box moves by the cursor's distance from the start point, and the stored corners stay as
    // they are, so the shift does not build up between callbacks. Start (1, 1) and cursor (4, 3)
    // move corner (0, 0) to (3, 2).
    const double dx = info->actCoord.x - gRubberData.startPoint.x;
    const double dy = info->actCoord.y - gRubberData.startPoint.y;
    const API_Coord c1{gRubberData.boxCorner1.x + dx, gRubberData.boxCorner1.y + dy};
    const API_Coord c2{gRubberData.boxCorner2.x + dx, gRubberData.boxCorner2.y + dy};
    DrawChain({{c1.x, c1.y}, {c2.x, c1.y}, {c2.x, c2.y}, {c1.x, c2.y}, {c1.x, c1.y}}, gRubberData.lineThick);
}

void VF_Rubber_Rectangle_Rotate(API_RubberLineInfo const* info)
{
    const API_Coord s{gRubberData.startPoint.x, gRubberData.startPoint.y};
    const API_Coord p{info->actCoord.x, info->actCoord.y};
    const API_Coord u{std::cos(gRubberData.angle), std::sin(gRubberData.angle)};
    // `u` has length 1, so the second point is 2 units away from the first and the pair always
    // defines a line.
    const VF_Line2D alongS = VF_Line2D::Through(s, API_Coord{s.x + 2 * u.x, s.y + 2 * u.y});
    const VF_Line2D alongP = VF_Line2D::Through(p, API_Coord{p.x + 2 * u.x, p.y + 2 * u.y});
    // Start and cursor are opposite corners; the other two lie where the side through one meets
    // the perpendicular through the other. With angle 0, s (0, 0) and p (4, 3), k1 is (4, 0) and
    // k2 is (0, 3).
    const API_Coord3D k1 = alongS.Intersect3D(Across(alongP, p), 0.0001);
    const API_Coord3D k2 = alongP.Intersect3D(Across(alongS, s), 0.0001);
    DrawChain({s, {k1.x, k1.y}, p, {k2.x, k2.y}, s}, gRubberData.lineThick);
}

// ---- cursor glyphs -----------------------------------------------------------

void VF_Cursor_Plus(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, 0, 0);
    g.Seg(0.55, 1, 1.05, 1, gRubberData.lineThick);
    g.Seg(0.8, 0.75, 0.8, 1.25, gRubberData.lineThick);
}

void VF_Cursor_DoublePlus(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, 0, 0);
    const int t = gRubberData.lineThick;
    g.Seg(0.6, 1, 1.1, 1, t);
    g.Seg(0.85, 0.75, 0.85, 1.25, t);
    g.Seg(1.6, 0.82, 1.1, 0.82, t);
    g.Seg(1.35, 0.57, 1.35, 1.07, t);
}

void VF_Cursor_Minus(API_RubberLineInfo const* info)
{
    MakeGlyph(info, 0, 0).Seg(0.55, 1, 1.05, 1, gRubberData.lineThick);
}

void VF_Cursor_Cross(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, 0, 0);
    // The strokes reach half a unit to each side of the cursor, so this figure is centred on it
    // rather than set beside it.
    g.Seg(-0.5, 0, 0.5, 0, gRubberData.lineThick);
    g.Seg(0, -0.5, 0, 0.5, gRubberData.lineThick);
}

void VF_Cursor_Parallel(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, 0.5, 0.5);
    g.Seg(0, 0.77, 0.77, 0, gRubberData.lineThick);
    // The first stroke moved by (0.2, 0.2), drawn in the second thickness so that the two lines
    // can be told apart.
    g.Seg(0.2, 0.97, 0.97, 0.2, gRubberData.secondLineThick);
}

void VF_Cursor_LinesConvergent(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, 0.6, 0.5);
    g.Seg(0, 0, 0.5, 0.4, gRubberData.lineThick);
    g.Seg(0.5, 0.4, 1, 0, gRubberData.lineThick);
}

void VF_Cursor_ArrowUp(API_RubberLineInfo const* info)
{
    MakeGlyph(info, -0.5, 0)
        .Chain({{-0.6, 0}, {-0.2, 0}, {-0.2, 0.6}, {0, 0.6}, {-0.4, 1}, {-0.8, 0.6}, {-0.6, 0.6}, {-0.6, 0}},
               gRubberData.lineThick);
}

void VF_Cursor_ArrowDown(API_RubberLineInfo const* info)
{
    // The up arrow's outline mirrored top to bottom, with the same offset, so both take up the
    // same place left of the cursor.
    MakeGlyph(info, -0.5, 0)
        .Chain({{-0.4, 0}, {0, 0.4}, {-0.2, 0.4}, {-0.2, 1}, {-0.6, 1}, {-0.6, 0.4}, {-0.8, 0.4}, {-0.4, 0}},
               gRubberData.lineThick);
}

void VF_Cursor_NumberOne(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, -1, 0.5);
    const int t = gRubberData.lineThick;
    g.Chain({{0.24, 0.8}, {0.24, 0.71}, {0.48, 0.71}, {0.48, 0}, {0.61, 0}, {0.61, 0.99}, {0.51, 0.99}}, t);
    const API_Coord r1First{0.24471069327848113, 0.8001003806491052};
    // Three chords close the gap the chain leaves open, running from its first point near (0.24,
    // 0.8) to its last near (0.51, 0.99). Changing either end of the chain means recomputing this
    // arc.
    g.Chords(0.267141, 1.04857, 0.24948, 4.622359172886876, 0.47652476730447396, 3, &r1First, t);
}

void VF_Cursor_NumberTwo(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, -1, 0.5);
    const int t = gRubberData.lineThick;
    const API_Coord P[10] = {{0.32, 0.35}, {0.59, 0.53}, {0.14, 0},    {0.81, 0},    {0.81, 0.12},
                             {0.29, 0.69}, {0.18, 0.69}, {0.65, 0.43}, {0.38, 0.26}, {0.27, 0.12}};
    // Index pairs into P for the straight strokes; the arcs below join the remaining ends, so P
    // and the arc constants must be changed together.
    const int pairs[6][2] = {{0, 1}, {2, 3}, {3, 4}, {5, 6}, {7, 8}, {4, 9}};
    for (const auto& pr : pairs)
        g.Seg(P[pr[0]].x, P[pr[0]].y, P[pr[1]].x, P[pr[1]].y, t);
    // The upper bow's inner edge: it starts near P[1] and its four steps end at angle 3 pi, which
    // is (0.29, 0.69), P[5]. The next arc does the same for the outer edge, from P[7] to P[6].
    g.Chords(0.486572, 0.690894, 0.196504, 5.279703070117568, 1.0362687226629528, 4, nullptr, t);
    g.Chords(0.486572, 0.690894, 0.309107, 5.279703070117568, 0.8290149781303622, 5, nullptr, t);
    // The lower curve's two edges: the larger radius runs from P[0] to P[2], the smaller from P[8]
    // to P[9].
    g.Chords(0.525138, 0.02386, 0.386762, 2.138110416527775, 0.355070574241654, 3, nullptr, t);
    g.Chords(0.525138, 0.02386, 0.274159, 2.138110416527775, 0.21370560689444096, 3, nullptr, t);
}

void VF_Cursor_PolyClose(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, -1.5, 0);
    const int t = gRubberData.lineThick;
    g.Chain({{0.53, 0.12}, {0, 0.12}, {0, 0.63}, {0.3, 0.63}, {0.3, 1}, {0.66, 1}, {0.66, 0.25}}, t);
    g.Chain({{0.53, 0}, {0.53, 0.25}, {0.78, 0.25}, {0.78, 0}, {0.53, 0}}, t);
    // The last three strokes form an arrow, with its tip at (1, 0.47) and its tail at the corner
    // of the small square.
    g.Seg(0.78, 0.25, 1, 0.47, t);
    g.Seg(1, 0.47, 0.8, 0.47, t);
    g.Seg(1, 0.47, 1, 0.27, t);
}

void VF_Cursor_PolyOpen(API_RubberLineInfo const* info)
{
    const Glyph g = MakeGlyph(info, -1.5, 0);
    const int t = gRubberData.lineThick;
    g.Chain({{0, 0.23}, {0, 0.43}, {0.2, 0.43}, {0.2, 0.23}, {0, 0.23}}, t);
    // Starts halfway up the right side of the square drawn above, so the line seems to grow out of
    // it.
    g.Chain({{0.2, 0.33}, {0.5, 0.33}, {0.5, 0}, {0.78, 0}, {0.78, 0.5}}, t);
    g.Seg(0.78, 0.5, 1, 0.72, t);
    g.Seg(1, 0.72, 1, 0.52, t);
    g.Seg(1, 0.72, 0.81, 0.72, t);
}

void VF_Cursor_Arc(API_RubberLineInfo const* info)
{
    const double s = VF_Window::GetScale();
    API_RubberArcType arc;
    std::memset(&arc, 0, sizeof arc);
    arc.origC = Flat(info->actCoord.x + 1.1 * s, info->actCoord.y + 0.3875 * s);
    arc.r = 0.5125;  // not scaled: the arc keeps its radius at every zoom
    arc.angle = 0.0;
    arc.ratio = 1.0;
    // The two angles, in radians, add up to pi, so the arc is symmetrical about the vertical
    // through its centre.
    arc.begAng = 0.22131473046988898;
    arc.endAng = 2.9202779231199045;
    arc.lineThick = gRubberData.lineThick;
    ACAPI_Interface('DRAR', &arc);
}
