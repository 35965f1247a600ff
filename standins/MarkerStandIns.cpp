#include "standins/MarkerStandIns.hpp"
#include "standins/StoredWhole.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A grid value that has no height: drawn as nothing.
constexpr double kNoLevel = -9999999999.0;

GS::UniString Utf8(const std::string& s) { return GS::UniString(s.c_str(), GS::CC_UTF8); }

std::string Fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::int32_t Pen(const HostStandIn::Context& ctx, const char* name) { return StoredWhole::Param(ctx, name, 1); }

constexpr double kShaftMm = 0.35;
constexpr double kSlopeTextMm = 2.5;

// An arrow from the part's origin along its direction (at least 1 m long,
// as long as the picked distance), its head at the far end, and the slope
// written beside its middle.
void Arrow2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const double dx = ctx.Number("zr_direction_X", 1.0), dy = ctx.Number("zr_direction_Y", 0.0);
    const double len = std::hypot(dx, dy);
    if (!(len > 0) || !std::isfinite(len))
        return;
    const double ux = dx / len, uy = dy / len;
    const double shown = std::max(1.0, len);
    const API_Coord tip{ux * shown, uy * shown};
    const std::int32_t pen = Pen(ctx, "zr_line_color");
    // Read at the plan's scale: a shaft heavier than the ground's lines, a
    // head of two millimetres on paper (half a metre at least, a third of
    // the arrow at most), the slope written at least 2.5 mm high beside it.
    const double mm = ctx.DrawingScale() / 1000.0;
    sink.WeightedLine({0, 0}, tip, pen, kShaftMm);
    const double head = std::min(std::max(0.5, 2.0 * mm), shown / 3);
    const double c = std::cos(0.4), s = std::sin(0.4);
    sink.Line(tip, {tip.x - head * (ux * c - uy * s), tip.y - head * (uy * c + ux * s)}, pen);
    sink.Line(tip, {tip.x - head * (ux * c + uy * s), tip.y - head * (uy * c - ux * s)}, pen);
    sink.Hotspot({0, 0});
    sink.Hotspot(tip);
    const double slope = ctx.Number("zr_slope", 0.0);
    const bool percent = ctx.Number("zr_text_formatUnit", 0) != 0;
    const std::string text = percent ? Fixed(slope, 2) + "%" : Fixed(slope, 2) + "\xC2\xB0";
    const double size = std::max(ctx.Number("zr_font_size", 10) / 4.0, kSlopeTextMm);
    const double off = std::max(0.3, 0.5 * mm);
    sink.Text({tip.x / 2 - uy * off, tip.y / 2 + ux * off}, Utf8(text), size, std::atan2(uy, ux),
              Pen(ctx, "zr_text_color"));
}

// A marker symbol of size s at p: a cross in a square.
void Mark(HostStandIn::Sink2D& sink, API_Coord p, double s, std::int32_t pen)
{
    const double h = s / 2;
    sink.Line({p.x - h, p.y}, {p.x + h, p.y}, pen);
    sink.Line({p.x, p.y - h}, {p.x, p.y + h}, pen);
    sink.Line({p.x - h, p.y - h}, {p.x + h, p.y - h}, pen);
    sink.Line({p.x + h, p.y - h}, {p.x + h, p.y + h}, pen);
    sink.Line({p.x + h, p.y + h}, {p.x - h, p.y + h}, pen);
    sink.Line({p.x - h, p.y + h}, {p.x - h, p.y - h}, pen);
    sink.Hotspot(p);
}

struct Style {
    double size;
    double textSize;
    double angle;
    std::int32_t markerPen;
    std::int32_t textPen;
};

Style StyleOf(const HostStandIn::Context& ctx)
{
    return {ctx.Number("marker_size", 0.5), ctx.Number("size", 2.0), ctx.Number("angolo_testo", 0.0),
            Pen(ctx, "penna_marker"), Pen(ctx, "penna_testo")};
}

void Label(HostStandIn::Sink2D& sink, const Style& st, API_Coord p, const std::string& text)
{
    if (!text.empty())
        sink.Text({p.x + st.size * 0.6, p.y + st.size * 0.6}, Utf8(text), st.textSize, st.angle, st.textPen);
}

// A level mark at p: a solid triangle standing on its tip at the point
// under a bar, at least 3 mm tall on paper, so that a level the user set
// stands out from the survey's point marks around it.
void LevelMark(HostStandIn::Sink2D& sink, API_Coord p, double s, std::int32_t pen)
{
    const double h = s / 2;
    HostStandIn::FillAttributes solid;
    solid.fillIndex = 1;
    solid.fillPen = pen;
    solid.backgroundPen = pen;
    solid.contourPen = pen;
    sink.Polygon({{{p.x, p.y}, {p.x + h, p.y + s}, {p.x - h, p.y + s}}}, solid);
    sink.Line({p.x - s, p.y + s}, {p.x + s, p.y + s}, pen);
    sink.Hotspot(p);
}

// A single marker at the origin with its level, or a net of them: every grid
// point that has a height, the grid laid from the origin by the two steps.
void Level2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    Style st = StyleOf(ctx);
    st.size = std::max(st.size, 3.0 * ctx.DrawingScale() / 1000.0);
    if (ctx.Number("matrice", 0) == 0) {
        LevelMark(sink, {0, 0}, st.size, st.markerPen);
        Label(sink, st, {0, 0}, Fixed(ctx.Number("livello_singolo", 0.0), 3));
        return;
    }
    const double sx = ctx.Number("passo_X", 0), sy = ctx.Number("passo_Y", 0);
    const std::int32_t rows = ctx.Dim1("livello"), cols = ctx.Dim2("livello");
    const std::vector<double> levels = ctx.Numbers("livello");
    if (!(sx > 0) || !(sy > 0) || rows <= 0 || cols <= 0 ||
        levels.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        return;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c) {
            const double z = levels[static_cast<std::size_t>(r) * cols + c];
            if (z == kNoLevel)
                continue;
            const API_Coord p{c * sx, r * sy};
            LevelMark(sink, p, st.size, st.markerPen);
            Label(sink, st, p, Fixed(z, 3));
        }
}

// Every survey point the marker carries, with what it is set to show.
void Point2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const Style st = StyleOf(ctx);
    const std::vector<double> xyz = ctx.Numbers("coordinates");
    if (ctx.Dim2("coordinates") != 3)
        return;
    const std::vector<GS::UniString> codes = ctx.Texts("codice");
    const std::vector<GS::UniString> comments = ctx.Texts("commenti");
    const bool level = ctx.Number("show_level", 1) == 1, code = ctx.Number("show_code", 0) == 1,
               comment = ctx.Number("show_comment", 0) == 1;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const API_Coord p{xyz[i], xyz[i + 1]};
        Mark(sink, p, st.size, st.markerPen);
        std::string text;
        auto add = [&](const std::string& part) {
            if (part.empty())
                return;
            if (!text.empty())
                text += " ";
            text += part;
        };
        const std::size_t k = i / 3;
        if (level)
            add(Fixed(xyz[i + 2], 3));
        if (code && k < codes.size())
            add(codes[k].ToCStr(GS::CC_UTF8));
        if (comment && k < comments.size())
            add(comments[k].ToCStr(GS::CC_UTF8));
        Label(sink, st, p, text);
    }
}

}  // namespace

void RegisterMarkerStandIns()
{
    HostStandIn::Register(GS::UniString("ZR_slope_marker"), Arrow2D, nullptr);
    HostStandIn::Register(GS::UniString("ZR_LEVEL_MARKER"), Level2D, nullptr);
    HostStandIn::Register(GS::UniString("ZR_POINT_MARKER"), Point2D, nullptr);
}
