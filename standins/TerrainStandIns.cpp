#include "standins/TerrainStandIns.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace TerrainStandIns {

namespace {

using HostStandIn::Contours;
using HostStandIn::FillAttributes;

// Rows of a table lie this many text heights apart; a character is taken
// this many text heights wide (a sans-serif digit's advance, a little over).
constexpr double kRowSpacing = 1.5;
constexpr double kCharWidth = 0.65;
// Contour lines' weights on paper.
constexpr double kMainLineMm = 0.35;
constexpr double kLineMm = 0.13;

std::int32_t Pen(const HostStandIn::Context& ctx, const char* name, std::int32_t fallback)
{
    const double v = ctx.Number(name, fallback);
    return std::isfinite(v) && v >= 1 && v <= 255 ? static_cast<std::int32_t>(v) : fallback;
}

double Cross2(const API_Coord3D& o, const API_Coord3D& a, const API_Coord3D& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool InTriangle(const API_Coord3D& p, const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of one counter-clockwise plan polygon (indices into the
// vertices); a polygon that has no ear left (self-touching) keeps the
// triangles found so far, and so does one that has used up `budget`, the
// corners the drawing may still test against an ear: a face of thousands of
// corners can cost their cube (a spiral of 16,000 took half a minute), and a
// part's body comes from anywhere.
void EarClip(const std::vector<API_Coord3D>& vs, std::vector<std::uint32_t> poly, std::vector<std::uint32_t>& out,
             std::size_t& budget)
{
    std::size_t guard = poly.size() * poly.size() + 8;
    std::size_t i = 0;
    while (poly.size() > 3 && guard-- > 0 && budget > 0) {
        const std::size_t n = poly.size();
        const std::uint32_t a = poly[(i + n - 1) % n], b = poly[i % n], c = poly[(i + 1) % n];
        bool ear = Cross2(vs[a], vs[b], vs[c]) > 0;
        budget -= std::min(budget, ear ? n : std::size_t{1});
        for (std::size_t k = 0; ear && k < n; ++k) {
            const std::uint32_t q = poly[k];
            if (q != a && q != b && q != c && InTriangle(vs[q], vs[a], vs[b], vs[c]))
                ear = false;
        }
        if (ear) {
            out.insert(out.end(), {a, b, c});
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (poly.size() == 3)
        out.insert(out.end(), {poly[0], poly[1], poly[2]});
}

// The part of a triangle between two levels, as one convex polygon.
std::vector<API_Coord> ClipBand(const API_Coord3D (&t)[3], double lo, double hi)
{
    std::vector<API_Coord3D> poly(t, t + 3), next;
    for (int pass = 0; pass < 2; ++pass) {
        next.clear();
        const double level = pass == 0 ? lo : hi;
        auto inside = [&](const API_Coord3D& p) { return pass == 0 ? p.z >= level : p.z <= level; };
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const API_Coord3D& p = poly[i];
            const API_Coord3D& q = poly[(i + 1) % poly.size()];
            if (inside(p))
                next.push_back(p);
            if (inside(p) != inside(q)) {
                const double s = (level - p.z) / (q.z - p.z);
                next.push_back({p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), level});
            }
        }
        poly.swap(next);
        if (poly.size() < 3)
            return {};
    }
    std::vector<API_Coord> out;
    for (const API_Coord3D& p : poly)
        out.push_back({p.x, p.y});
    return out;
}

// Plan angle of a face's steepest slope, from its three vertices.
double FaceSlope(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return std::atan2(std::hypot(nx, ny), std::fabs(nz));
}

// A map's face or band in a class's pen: the pen's colour under its fill's
// lines, and no border, so that the faces of a class read as one area and
// what lies under them shows through.
FillAttributes Tint(std::int32_t pen)
{
    FillAttributes fill;
    fill.fillIndex = 1;
    fill.fillPen = pen;
    fill.backgroundPen = pen;
    return fill;
}

void Label(HostStandIn::Sink2D& sink, const ContourTrace::Line& line, double level, std::int32_t pen)
{
    const std::size_t n = line.points.size();
    if (n < 2)
        return;
    const std::size_t k = (n - 1) / 2;
    const API_Coord a = line.points[k], b = line.points[k + 1];
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    // Read from below or from the right, never upside down.
    if (angle > M_PI / 2)
        angle -= M_PI;
    else if (angle < -M_PI / 2)
        angle += M_PI;
    sink.Text({(a.x + b.x) / 2, (a.y + b.y) / 2}, GS::UniString(LevelText(level).c_str()), 2.0, angle, pen);
}

// Characters of a UTF-8 text (its continuation bytes not counted).
std::size_t Characters(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The works' volumes as a table beside the map: a header row, then one row
// per work (name, cut, fill, net). Texts are millimetres high on paper, so
// rows and columns are spaced for the drawing's scale: rows 1.5 text heights
// apart, each column as wide as its widest text plus a gap.
// `x` is the map's right edge, `y` its top.
void VolumeTable(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink, double x, double y, std::int32_t pen)
{
    if (ctx.Dim2("quantita") != 2)
        return;
    const std::vector<double> q = ctx.Numbers("quantita");
    const std::vector<GS::UniString> names = ctx.Texts("identificatori");
    const std::size_t rows = std::min<std::size_t>(q.size() / 2, 500);
    if (rows == 0)
        return;
    constexpr double kTextMm = 2.5;
    const double height = kTextMm * ctx.DrawingScale() / 1000.0;  // metres in the plan
    const double line = kRowSpacing * height;
    const double charWidth = kCharWidth * height, gap = 2.0 * charWidth;

    std::vector<std::array<std::string, 4>> table;
    table.push_back({"Object", "cut m3", "fill m3", "net m3"});
    for (std::size_t r = 0; r < rows; ++r) {
        const double cut = q[2 * r], fill = q[2 * r + 1];
        std::string name = 2 * r < names.size() ? names[2 * r].ToCStr(GS::CC_UTF8) : "";
        if (name.empty())
            name = "-";
        if (Characters(name) > 40) {  // cut after the 40th character, never inside one
            std::size_t n = 0, i = 0;
            for (; i < name.size(); ++i)
                if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++n > 40)
                    break;
            name.resize(i);
        }
        std::array<std::string, 4> row{name, "", "", ""};
        const double values[3] = {cut, fill, cut + fill};
        for (int c = 0; c < 3; ++c) {
            char text[64];
            std::snprintf(text, sizeof text, "%.3f", values[c]);
            row[static_cast<std::size_t>(c) + 1] = text;
        }
        table.push_back(std::move(row));
    }
    double columnX[4] = {x + 2.0 * gap, 0, 0, 0};
    for (std::size_t c = 1; c < 4; ++c) {
        std::size_t widest = 0;
        for (const auto& row : table)
            widest = std::max(widest, Characters(row[c - 1]));
        columnX[c] = columnX[c - 1] + static_cast<double>(widest) * charWidth + gap;
    }
    // Beside the map, right of it: the header level with its top, the
    // works' rows below it.
    for (std::size_t r = 0; r < table.size(); ++r) {
        const double rowY = y - height - static_cast<double>(r) * line;
        for (std::size_t c = 0; c < 4; ++c)
            sink.Text({columnX[c], rowY}, GS::UniString(table[r][c].c_str(), GS::CC_UTF8), kTextMm, 0.0, pen);
    }
}

}  // namespace

namespace {

// The corners ear clipping may test in one drawing: a share for every
// corner of the bodies (many small faces) and some millions besides (a few
// faces of a thousand corners or two), far beyond what a terrain's faces,
// all triangles, ask for.
std::size_t EarTests(std::size_t corners)
{
    constexpr std::size_t kFixed = std::size_t{1} << 22;
    constexpr std::size_t kPerCorner = 16;
    return kFixed + kPerCorner * std::min(corners, HostLibrary::kMaxScriptCorners);
}

// Whether the face of `n` corners (vertex numbers `face`, the vertices at
// `vs`) looks up by Newell's normal.
bool LooksUp(const API_Coord3D* vs, const std::uint32_t* face, std::size_t n)
{
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord3D& p = vs[face[i]];
        const API_Coord3D& q = vs[face[i + 1 == n ? 0 : i + 1]];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    return nz > 1e-9 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

// Calls `face(begin, n)` for the outline of every face of `body` of three
// corners or more, all of them vertices of the body (fewer than `count`);
// holes do not occur in terrain bodies.
template <class Face>
void ForEachOutline(const HostLibrary::ScriptBody& body, std::size_t count, Face&& face)
{
    const std::uint32_t* indices = body.indices.data();
    const std::size_t corners = body.indices.size();
    std::uint32_t contour = 0;
    for (const std::uint32_t faceEnd : body.faceEnds) {
        if (contour >= body.contourEnds.size())
            break;
        const std::uint32_t begin = contour == 0 ? 0 : body.contourEnds[contour - 1];
        const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::size_t>(body.contourEnds[contour], corners));
        contour = faceEnd;
        if (end < begin + 3)
            continue;
        bool valid = true;
        for (std::uint32_t i = begin; i < end; ++i)
            valid = valid && indices[i] < count;
        if (valid && !face(begin, static_cast<std::size_t>(end - begin)))
            return;
    }
}

// The upward faces of `body` as triangles, its vertices already at
// out.vertices[base] onwards (`count` of them). Newell's normal decides
// which faces look up; a face of three corners is that triangle, a larger
// one is cut into ears.
void UpwardFaces(const HostLibrary::ScriptBody& body, std::uint32_t base, std::size_t count,
                 ContourTrace::Surface& out, std::vector<std::uint32_t>& poly, std::size_t& budget)
{
    const std::uint32_t* indices = body.indices.data();
    ForEachOutline(body, count, [&](std::uint32_t begin, std::size_t n) {
        if (!LooksUp(out.vertices.data() + base, indices + begin, n))
            return true;
        if (n == 3) {
            out.triangles.push_back(base + indices[begin]);
            out.triangles.push_back(base + indices[begin + 1]);
            out.triangles.push_back(base + indices[begin + 2]);
        } else {
            poly.clear();
            for (std::size_t i = 0; i < n; ++i)
                poly.push_back(base + indices[begin + i]);
            EarClip(out.vertices, poly, out.triangles, budget);
        }
        return true;
    });
}

// The upward faces of a body, its vertices being all of out's, when every
// upward face is a triangle: kept in the body's own index list, moved to its
// front (a face is never shorter than the triangle it leaves) and the rest
// cut off. The same triangles in the same order as UpwardFaces makes,
// without a second list of millions of indices.
bool UpwardTrianglesInPlace(HostLibrary::ScriptBody& body, ContourTrace::Surface& out)
{
    if (!out.triangles.empty())
        return false;
    const std::size_t count = out.vertices.size();
    const API_Coord3D* vs = out.vertices.data();
    std::uint32_t* indices = body.indices.data();
    // The faces must also follow one another in the list, or a triangle
    // moved forward could overwrite a face still to be read.
    bool triangles = true;
    std::size_t read = 0;
    ForEachOutline(body, count, [&](std::uint32_t begin, std::size_t n) {
        triangles = begin >= read && (n == 3 || !LooksUp(vs, indices + begin, n));
        read = begin + n;
        return triangles;
    });
    if (!triangles)
        return false;
    std::size_t kept = 0;
    ForEachOutline(body, count, [&](std::uint32_t begin, std::size_t n) {
        if (n == 3 && LooksUp(vs, indices + begin, 3)) {
            const std::uint32_t a = indices[begin], b = indices[begin + 1], c = indices[begin + 2];
            indices[kept++] = a;
            indices[kept++] = b;
            indices[kept++] = c;
        }
        return true;
    });
    body.indices.resize(kept);
    out.triangles = std::move(body.indices);
    return true;
}

}  // namespace

void UpwardTriangles(const std::vector<HostLibrary::ScriptBody>& bodies, double dx, double dy,
                     ContourTrace::Surface& out)
{
    // Sized once: a terrain body is mostly triangles, each face's indices
    // one triangle, and one face's outline buffer serves every face.
    std::size_t vertices = out.vertices.size(), indices = out.triangles.size();
    for (const HostLibrary::ScriptBody& body : bodies) {
        vertices += body.vertices.size();
        indices += body.indices.size();
    }
    out.vertices.reserve(vertices);
    out.triangles.reserve(indices);
    std::vector<std::uint32_t> poly;
    std::size_t budget = EarTests(indices);
    for (const HostLibrary::ScriptBody& body : bodies) {
        const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
        for (const API_Coord3D& v : body.vertices)
            out.vertices.push_back({v.x + dx, v.y + dy, v.z});
        UpwardFaces(body, base, body.vertices.size(), out, poly, budget);
    }
}

void UpwardTriangles(std::vector<HostLibrary::ScriptBody>&& bodies, double dx, double dy, ContourTrace::Surface& out)
{
    // A terrain's part is one body: its vertices become the surface's where
    // they lie, rather than a second copy of millions of them.
    if (bodies.size() != 1 || !out.vertices.empty()) {
        UpwardTriangles(std::as_const(bodies), dx, dy, out);
        return;
    }
    HostLibrary::ScriptBody& body = bodies.front();
    out.vertices = std::move(body.vertices);
    for (API_Coord3D& v : out.vertices)
        v = {v.x + dx, v.y + dy, v.z};
    if (UpwardTrianglesInPlace(body, out))
        return;
    out.triangles.reserve(out.triangles.size() + body.indices.size());
    std::vector<std::uint32_t> poly;
    std::size_t budget = EarTests(body.indices.size());
    UpwardFaces(body, 0, out.vertices.size(), out, poly, budget);
}

int SlopeClass(double angle, const std::int16_t (&limits)[6])
{
    const double percent = std::tan(std::fabs(angle)) * 100.0;
    int k = 0;
    while (k < 6 && percent >= limits[k])
        ++k;
    return k;
}

std::string LevelText(double level)
{
    char text[64];
    for (int decimals = 0; decimals <= 3; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, level);
        if (std::fabs(std::atof(text) - level) < 5e-4)
            break;
    }
    return text;
}

void DrawContours(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    if (ctx.Number("flag_2d", 1) == 0)
        return;
    const std::vector<double> box = ctx.Numbers("BB_coor");
    const double dx = box.size() >= 4 && std::isfinite(box[0]) ? box[0] : 0.0;
    const double dy = box.size() >= 4 && std::isfinite(box[1]) ? box[1] : 0.0;
    const double right = box.size() >= 4 && std::isfinite(box[2]) ? box[2] : dx + ctx.A();
    const double top = box.size() >= 4 && std::isfinite(box[3]) ? box[3] : ctx.B();
    const std::int32_t pen = Pen(ctx, "penna_2", 1);
    VolumeTable(ctx, sink, right, top, pen);

    std::vector<HostLibrary::ScriptBody> bodies;
    std::string error;
    if (!HostStandIn::NamedPartBodies(ctx.Text("macro_name"), bodies, error))
        return;
    ContourTrace::Surface surface;
    UpwardTriangles(std::move(bodies), dx, dy, surface);
    ContourTrace::Weld(surface);
    DrawSurface(ctx, surface, sink);
}

void DrawSurface(const HostStandIn::Context& ctx, const ContourTrace::Surface& surface, HostStandIn::Sink2D& sink)
{
    const std::int32_t pen = Pen(ctx, "penna_2", 1);
    const std::vector<API_Coord3D>& vs = surface.vertices;
    const std::size_t nt = surface.triangles.size() / 3;
    auto triangle = [&](std::size_t t, API_Coord3D (&out)[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = vs[surface.triangles[3 * t + static_cast<std::size_t>(k)]];
    };

    // Height bands: between the depth levels, each in its own pen.
    if (ctx.Number("gradiente", 0) != 0) {
        std::vector<double> bounds = {ctx.Number("quota_min_depth", NAN)};
        if (ctx.Number("usa_quota_media", 0) != 0)
            bounds.push_back(ctx.Number("quota_media", NAN));
        if (ctx.Number("usa_quota_media_2", 0) != 0)
            bounds.push_back(ctx.Number("quota_media_2", NAN));
        bounds.push_back(ctx.Number("quota_max_depth", NAN));
        const char* pens[] = {"colore_1", "colore_2", "colore_3", "colore_4"};
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const double lo = bounds[k], hi = bounds[k + 1];
            if (!std::isfinite(lo) || !std::isfinite(hi) || lo >= hi)
                continue;
            const FillAttributes fill = Tint(Pen(ctx, pens[k], static_cast<std::int32_t>(k) + 2));
            for (std::size_t t = 0; t < nt; ++t) {
                API_Coord3D tri[3];
                triangle(t, tri);
                std::vector<API_Coord> part = ClipBand(tri, lo, hi);
                if (!part.empty())
                    sink.Polygon(Contours{part}, fill);
            }
        }
    }
    // Slopes: every face in the pen of its class (under 10, 20, 30 % and steeper).
    if (ctx.Number("scarpate", 0) == 1) {
        const std::int16_t limits[6] = {10, 20, 30, 32767, 32767, 32767};
        const char* pens[] = {"colore_1", "colore_2", "colore_3", "colore_4"};
        for (std::size_t t = 0; t < nt; ++t) {
            API_Coord3D tri[3];
            triangle(t, tri);
            const int k = std::min(SlopeClass(FaceSlope(tri[0], tri[1], tri[2]), limits), 3);
            const FillAttributes fill = Tint(Pen(ctx, pens[k], k + 2));
            sink.Polygon(Contours{{{tri[0].x, tri[0].y}, {tri[1].x, tri[1].y}, {tri[2].x, tri[2].y}}}, fill);
        }
    }
    // The contour lines, main lines in their own pen, labelled.
    if (ctx.Number("contour_line", 1) != 1)
        return;
    ContourTrace::Levels levels;
    if (ContourTrace::MakeLevels(ctx.Number("quota_minima", 0), ctx.Number("quota_massima", 0),
                                 ctx.Number("passo", 0), levels) != ContourTrace::LevelsResult::Ok)
        return;
    const bool mains = ctx.Number("main_secondary", 0) != 0;
    const double every = ctx.Number("passo_main", 0);
    const std::int64_t mainEvery = std::isfinite(every) && every >= 1 && every <= 1e6 ? static_cast<std::int64_t>(every) : 0;
    const std::int32_t mainPen = Pen(ctx, "penna_1", pen);
    // The lines weigh what a reader looks for, whatever the widths of the
    // pens that give them their colours: thin, so that the works drawn on
    // the terrain stay readable, the main ones heavy.
    auto draw = [&](API_Coord a, API_Coord b, std::int32_t p, bool main) {
        sink.WeightedLine(a, b, p, main ? kMainLineMm : kLineMm);
    };
    const std::vector<ContourTrace::Line> lines = ContourTrace::Trace(surface, levels);
    std::size_t segments = 0;  // and a label each at most
    for (const ContourTrace::Line& line : lines)
        segments += line.points.size() + (line.closed ? 1 : 0);
    sink.Expect(segments);
    for (const ContourTrace::Line& line : lines) {
        const std::int64_t multiple = levels.first + line.levelIndex;
        const bool main = mains && mainEvery > 0 && multiple % mainEvery == 0;
        const std::int32_t p = main ? mainPen : pen;
        const std::size_t n = line.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i)
            draw(line.points[i], line.points[i + 1], p, main);
        if (line.closed && n > 2)
            draw(line.points[n - 1], line.points[0], p, main);
        if (main || !mains)
            Label(sink, line, levels.Level(line.levelIndex), p);
    }
}

void DrawSlopeRange(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    if (ctx.Number("mostra_2D", 1) == 0)
        return;
    std::int16_t limits[6];
    for (int k = 0; k < 6; ++k) {
        const std::string name = "P_range_" + std::to_string(k + 1);
        const double v = ctx.Number(name.c_str(), 5.0 * (k + 1));
        limits[k] = static_cast<std::int16_t>(std::isfinite(v) ? std::clamp(v, -32768.0, 32767.0) : 0.0);
    }
    std::int32_t pens[7];
    for (int k = 0; k < 7; ++k) {
        const std::string name = "color_" + std::to_string(k + 1);
        pens[k] = Pen(ctx, name.c_str(), k + 2);
    }
    const std::int32_t cols = ctx.Dim2("XYZ_mask");
    const std::vector<double> xyz = ctx.Numbers("XYZ_mask");
    const std::vector<double> slopes = ctx.Numbers("slopes");
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    if (cols >= 3 && cols % 3 == 0) {
        const std::size_t polys = static_cast<std::size_t>(cols) / 3;
        const std::size_t rows = xyz.size() / static_cast<std::size_t>(cols);
        for (std::size_t k = 0; k < polys && k < slopes.size(); ++k) {
            std::vector<API_Coord> poly;
            for (std::size_t i = 0; i < rows; ++i) {
                const double* v = &xyz[i * static_cast<std::size_t>(cols) + 3 * k];
                // Shorter faces are padded with zeros to the longest one's rows.
                if (i >= 3 && v[0] == 0 && v[1] == 0 && v[2] == 0)
                    break;
                if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
                    break;
                poly.push_back({v[0], v[1]});
                x0 = std::min(x0, v[0]);
                y0 = std::min(y0, v[1]);
                x1 = std::max(x1, v[0]);
                y1 = std::max(y1, v[1]);
            }
            if (poly.size() < 3 || !std::isfinite(slopes[k]))
                continue;
            sink.Polygon(Contours{poly}, Tint(pens[SlopeClass(slopes[k], limits)]));
        }
    }
    if (x0 > x1)
        return;
    // The legend beside the map: the three texts, then one swatch per class.
    const double size = std::clamp(ctx.Number("size", 2.5), 0.5, 50.0);
    const std::int32_t textPen = Pen(ctx, "penna_testo", 1);
    const double step = std::max((y1 - y0) / 12.0, 0.5);
    double y = y1;
    const double x = x1 + step;
    for (const char* name : {"text_A", "text_B", "text_C"}) {
        const GS::UniString text = ctx.Text(name);
        if (!text.IsEmpty())
            sink.Text({x, y}, text, size, 0.0, textPen);
        y -= step;
    }
    for (int k = 0; k < 7; ++k) {
        // The swatch framed, as its class's faces are not.
        FillAttributes fill = Tint(pens[k]);
        fill.contourPen = pens[k];
        sink.Polygon(Contours{{{x, y}, {x + step, y}, {x + step, y + step * 0.8}, {x, y + step * 0.8}}}, fill);
        std::string range = k == 0   ? "< " + std::to_string(limits[0]) + " %"
                            : k == 6 ? ">= " + std::to_string(limits[5]) + " %"
                                     : std::to_string(limits[k - 1]) + " - " + std::to_string(limits[k]) + " %";
        sink.Text({x + step * 1.5, y}, GS::UniString(range.c_str()), size, 0.0, textPen);
        y -= step;
    }
}

}  // namespace TerrainStandIns

void RegisterTerrainStandIns()
{
    HostStandIn::Register(GS::UniString("ZR_CONTOURLINES"), TerrainStandIns::DrawContours, nullptr);
    HostStandIn::Register(GS::UniString("ZR_SLOPE_RANGE"), TerrainStandIns::DrawSlopeRange, nullptr);
}
