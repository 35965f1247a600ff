#include "host/script/PlanSvg.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "host/gsroot/UniString.hpp"
#include "host/library/Library.hpp"
#include "host/model/Project.hpp"
#include "host/model/ShapePrims.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/script/PlanContours.hpp"

namespace HostPlan {

namespace {

constexpr double kPi = std::numbers::pi;

// The sheet the drawing is fitted to: A3 landscape (420 × 297 mm) less its
// margins, and what is kept around the drawing and under it for the scale bar.
constexpr double kSheetWidthMm = 400.0;
constexpr double kSheetHeightMm = 260.0;
constexpr double kMarginMm = 10.0;
constexpr double kScaleBarRoomMm = 16.0;
// Area fills are tints: a solid site outline must not hide the survey under it.
constexpr double kFillOpacity = 0.2;
constexpr double kHotspotArmMm = 1.0;
constexpr double kDefaultPenWidthMm = 0.18;
constexpr double kScaleBarTextMm = 2.5;
// A terrain's contour lines: about this many over its height range, every
// fifth (an index contour) at its pen's width, the others at half of it.
constexpr double kContoursPerRange = 8.0;
constexpr double kContourTextMm = 1.8;
// Fill kinds of the attribute table: 1 draws parallel lines, 3 is solid.
constexpr std::int32_t kLineFillKind = 1;
constexpr std::int32_t kSolidFillKind = 3;

void Num(std::string& out, double v)
{
    if (!std::isfinite(v) || v == 0)
        v = 0;  // no "-0", no "nan"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Two numbers with a blank between: a point of path data, a dash and its gap.
void Num(std::string& out, double x, double y)
{
    Num(out, x);
    out += ' ';
    Num(out, y);
}

std::string Num(double v)
{
    std::string s;
    Num(s, v);
    return s;
}

// A number a reader sees on the sheet (the scale, the bar's length): in
// plain digits, as "1:200000" and "50000 m", where the shortest form of an
// attribute's number would write "2e+05".
std::string Label(double v)
{
    if (!std::isfinite(v) || v == 0)
        v = 0;
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : Num(v);
}

void Escape(std::string& out, const std::string& s)
{
    for (const char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters other than tab and line breaks are not XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += c;
        }
    }
}

std::string Utf8(const std::u16string& u) { return GS::UniString::FromUTF16(u).ToCStr(GS::CC_UTF8); }

bool FillOf(std::int32_t fillInd, API_FilltypeType& fill)
{
    const HostModel::AttrRec* rec = HostModel::TheProject().attributes.Get(API_AttrType_Filltype, fillInd);
    if (rec == nullptr || rec->deleted)
        return false;
    fill = rec->attr.filltype;
    return true;
}

struct Bounds {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void Add(API_Coord c) { Add(c.x, c.y); }
    bool Empty() const { return x0 > x1; }
};

API_Coord ArcPoint(const API_PrimArc& a, double t)
{
    const double x = a.r * std::cos(t), y = a.r * a.ratio * std::sin(t);
    const double c = std::cos(a.angle), s = std::sin(a.angle);
    return {a.origC.x + x * c - y * s, a.origC.y + x * s + y * c};
}

// A text's box on the sheet: its centre, the unit vector along its
// baseline and its half extents (metres of model), each character taken 0.6
// heights wide as ExtendText measures it.
struct Box {
    API_Coord c{0, 0};
    double ux = 1, uy = 0, hw = 0, hh = 0;
};

// The box of a text `lines` lines of `longest` characters anchored at `at`
// (its first baseline's start, or its middle when `centred`), `h` metres
// high, turned by `angle`; `lift` raises the baseline by that many heights.
Box TextBox(API_Coord at, double angle, double h, std::size_t longest, std::size_t lines, bool centred,
            double lift = 0)
{
    const double w = 0.6 * h * static_cast<double>(longest);
    const double below = 1.2 * h * static_cast<double>(lines - 1) + 0.25 * h;
    const double x0 = centred ? -w / 2 : 0, y0 = lift * h - below, y1 = lift * h + h;
    Box b;
    b.ux = std::isfinite(angle) ? std::cos(angle) : 1.0;
    b.uy = std::isfinite(angle) ? std::sin(angle) : 0.0;
    const double mx = x0 + w / 2, my = (y0 + y1) / 2;
    b.c = {at.x + mx * b.ux - my * b.uy, at.y + mx * b.uy + my * b.ux};
    b.hw = w / 2;
    b.hh = (y1 - y0) / 2;
    return b;
}

// The lines and the longest line's characters of a text.
std::pair<std::size_t, std::size_t> TextShape(const std::u16string& text)
{
    std::size_t lines = 1, longest = 0, run = 0;
    for (const char16_t c : text) {
        if (c == u'\n') {
            ++lines;
            run = 0;
        } else if ((c & 0xFC00) != 0xDC00) {  // a surrogate pair counts once
            longest = std::max(longest, ++run);
        }
    }
    return {lines, longest};
}

// Two turned boxes overlap unless one of their four axes separates them.
bool Overlap(const Box& a, const Box& b)
{
    const double dx = b.c.x - a.c.x, dy = b.c.y - a.c.y;
    for (const Box* s : {&a, &b})
        for (const auto& [ax, ay] : {std::pair{s->ux, s->uy}, std::pair{-s->uy, s->ux}}) {
            const double reachA = a.hw * std::fabs(a.ux * ax + a.uy * ay) + a.hh * std::fabs(-a.uy * ax + a.ux * ay);
            const double reachB = b.hw * std::fabs(b.ux * ax + b.uy * ay) + b.hh * std::fabs(-b.uy * ax + b.ux * ay);
            if (std::fabs(dx * ax + dy * ay) >= reachA + reachB)
                return false;
        }
    return true;
}

// The texts written so far, in square cells of the sheet for a quick look-up:
// a label that would cover one of them is left out, as a map is lettered.
class Labels {
public:
    explicit Labels(double cell) : cell_(cell > 0 && std::isfinite(cell) ? cell : 1.0) {}

    bool Free(const Box& b) const
    {
        bool free = true;
        Cells(b, [&](std::int64_t key) {
            const auto it = cells_.find(key);
            if (it != cells_.end())
                for (const std::size_t i : it->second)
                    if (free && Overlap(boxes_[i], b))
                        free = false;
        });
        return free;
    }

    void Take(const Box& b)
    {
        const std::size_t i = boxes_.size();
        boxes_.push_back(b);
        Cells(b, [&](std::int64_t key) { cells_[key].push_back(i); });
    }

    // Takes the box when it is free; false when it is not.
    bool TakeIfFree(const Box& b)
    {
        if (!Free(b))
            return false;
        Take(b);
        return true;
    }

private:
    template <typename F>
    void Cells(const Box& b, F&& f) const
    {
        const double r = std::hypot(b.hw, b.hh);
        if (!std::isfinite(r) || !std::isfinite(b.c.x) || !std::isfinite(b.c.y))
            return;
        const auto cell = [this](double v) {
            return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -1e9, 1e9)));
        };
        const std::int64_t x0 = cell(b.c.x - r), x1 = cell(b.c.x + r), y0 = cell(b.c.y - r), y1 = cell(b.c.y + r);
        for (std::int64_t x = x0; x <= x1 && x - x0 < 64; ++x)
            for (std::int64_t y = y0; y <= y1 && y - y0 < 64; ++y)
                f(x * 4000000007LL + y);
    }

    double cell_;
    std::vector<Box> boxes_;
    std::map<std::int64_t, std::vector<std::size_t>> cells_;
};

// A text's box about its anchor: its lines 1.2 heights apart below the
// first baseline, each character taken 0.6 heights wide (a sans-serif
// average), turned by the text's angle.
void ExtendText(const HostShapePrims::Prim& p, double metresPerMm, Bounds& b)
{
    const API_PrimText& t = p.elem.text;
    const double h = (t.size > 0 && std::isfinite(t.size) ? t.size : 2.5) * metresPerMm;
    const auto [lines, longest] = TextShape(p.text);
    const double w = 0.6 * h * static_cast<double>(longest);
    const double below = 1.2 * h * static_cast<double>(lines - 1) + 0.25 * h;
    const double c = std::isfinite(t.angle) ? std::cos(t.angle) : 1.0, s = std::isfinite(t.angle) ? std::sin(t.angle) : 0.0;
    for (const API_Coord q : {API_Coord{0, -below}, API_Coord{w, -below}, API_Coord{w, h}, API_Coord{0, h}})
        b.Add(t.loc.x + q.x * c - q.y * s, t.loc.y + q.x * s + q.y * c);
}

// The extent of a primitive; texts by their boxes at the drawing's scale.
void Extend(const HostShapePrims::Prim& p, double metresPerMm, Bounds& b)
{
    const API_PrimElement& e = p.elem;
    switch (e.header.typeID) {
    case API_PrimPointID: b.Add(e.point.loc); break;
    case API_PrimLineID:
        b.Add(e.line.c1);
        b.Add(e.line.c2);
        break;
    case API_PrimArcID: {
        const double r = e.arc.r * std::max(1.0, std::fabs(e.arc.ratio));
        b.Add(e.arc.origC.x - r, e.arc.origC.y - r);
        b.Add(e.arc.origC.x + r, e.arc.origC.y + r);
        break;
    }
    case API_PrimTextID: ExtendText(p, metresPerMm, b); break;
    case API_PrimTriID:
        for (const API_Coord& c : e.tri.c)
            b.Add(c);
        break;
    case API_PrimPLineID:
    case API_PrimPolyID:
        for (std::size_t i = 1; i < p.coords.size(); ++i)
            b.Add(p.coords[i]);
        break;
    default: break;
    }
}

// Where an element's primitives go inside its layer's group.
struct Out {
    std::string fills;    // hatch areas, under everything
    std::string hatch;    // hatch fill lines and borders, over every area and under every line
    std::string strokes;  // lines, arcs, borders
    std::string marks;    // hotspots and texts, on top
};

// Turns primitives into SVG shapes at one plot scale.
class Writer {
public:
    Writer(double scale, Labels& labels) : k_(scale / 1000.0), labels_(labels)
    {
        const HostModel::Attributes& attrs = HostModel::TheProject().attributes;
        for (std::size_t i = 0; i < pens_.size(); ++i) {
            const HostModel::AttrRec* rec = i == 0 ? nullptr : attrs.Get(API_AttrType_Pen, static_cast<std::int32_t>(i));
            API_RGBColor rgb{0, 0, 0};
            double width = kDefaultPenWidthMm;
            if (rec != nullptr && !rec->deleted) {
                rgb = rec->attr.pen.rgb;
                if (rec->attr.pen.width > 0 && std::isfinite(rec->attr.pen.width))
                    width = rec->attr.pen.width;
            }
            pens_[i].colour = Colour(rgb);
            pens_[i].width = width;
            pens_[i].stroke = " stroke=\"" + pens_[i].colour + "\" stroke-width=\"" + Num(width * k_) + "\"";
        }
        const API_AttributeIndex ltypes = attrs.Count(API_AttrType_Linetype);
        for (API_AttributeIndex i = 1; i <= ltypes; ++i) {
            const HostModel::AttrRec* rec = attrs.Get(API_AttrType_Linetype, i);
            if (rec == nullptr || rec->deleted || rec->attr.linetype.type != API_LtypDashed || rec->dashItems.empty())
                continue;
            // Dash and gap lengths are lengths on paper, in metres.
            std::string dash = " stroke-dasharray=\"";
            bool any = false;
            for (const API_DashItems& d : rec->dashItems) {
                if (!(d.dash >= 0) || !(d.gap >= 0) || !std::isfinite(d.dash + d.gap))
                    continue;
                Num(dash, d.dash * 1000 * k_, d.gap * 1000 * k_);
                dash += ' ';
                any = any || d.dash + d.gap > 0;
            }
            dash.back() = '"';
            if (any)
                dashes_[i] = dash;
        }
    }

    double MetresPerMm() const { return k_; }

    const std::string& PenColour(std::int32_t pen) const { return Pen(pen).colour; }

    // Stroke attributes of a pen at `share` of its width.
    std::string PenStroke(std::int32_t pen, double share) const
    {
        const PenStyle& p = Pen(pen);
        return " stroke=\"" + p.colour + "\" stroke-width=\"" + Num(p.width * share * k_) + "\"";
    }

    // The places of a kept element's texts, in their order: labels the
    // user placed one by one are moved off the texts before them, never
    // left out.
    using Places = std::vector<std::optional<API_Coord>>;

    // `kept` places the element's texts it holds a place for; any other
    // text that would cover one already written is left out.
    void Element(const HostShapePrims::PrimList& prims, Out& out, const Places* kept = nullptr) const
    {
        const API_PrimHatchBorder* border = nullptr;
        bool inBorder = false, inLines = false, patterned = false;
        std::string pendingBorder;  // drawn after the fill lines, over them
        std::size_t text = 0;
        for (const HostShapePrims::Prim& p : prims) {
            switch (p.elem.header.typeID) {
            case API_PrimCtrl_HatchBorderBeginID:
                border = p.hasBorder ? &p.border : nullptr;
                inBorder = true;
                break;
            case API_PrimCtrl_HatchBorderEndID: inBorder = false; break;
            case API_PrimCtrl_HatchLinesBeginID: inLines = true; break;
            case API_PrimCtrl_HatchLinesEndID:
                out.hatch += pendingBorder;
                pendingBorder.clear();
                border = nullptr;
                inLines = patterned = false;
                break;
            case API_PrimPolyID:
                if (inBorder) {
                    patterned = Area(p, border, out.fills);
                    if (border == nullptr || border->contourDrawn)
                        Shape(p, pendingBorder);
                } else {
                    Shape(p, inLines ? out.hatch : out.strokes);
                }
                break;
            case API_PrimPointID: Shape(p, out.marks); break;
            case API_PrimTextID:
                if (kept != nullptr && text < kept->size() && (*kept)[text].has_value()) {
                    HostShapePrims::Prim moved = p;
                    moved.elem.text.loc = *(*kept)[text++];
                    Text(moved, out.marks);
                } else {
                    ++text;
                    if (labels_.TakeIfFree(BoxOf(p)))
                        Text(p, out.marks);
                }
                break;
            default:
                // A line fill's lines are its area's pattern.
                if (!(inLines && patterned))
                    Shape(p, inLines ? out.hatch : out.strokes);
                break;
            }
        }
        out.hatch += pendingBorder;
    }

    // A text primitive's box on the sheet.
    Box BoxOf(const HostShapePrims::Prim& p) const
    {
        const API_PrimText& t = p.elem.text;
        const double h = (t.size > 0 && std::isfinite(t.size) ? t.size : 2.5) * k_;
        const auto [lines, longest] = TextShape(p.text);
        return TextBox(t.loc, t.angle, h, longest, lines, false);
    }

    // Where a kept text goes: its own place when that is free, else the
    // nearest free one of a few steps above, below and beside it (its own
    // place when none is).
    API_Coord Place(const HostShapePrims::Prim& p) const
    {
        const Box at = BoxOf(p);
        const double up = 2 * at.hh + 0.2 * at.hh, side = 2 * at.hw + at.hh;
        for (int ring = 0; ring <= 6; ++ring)
            for (const auto& [along, across] : {std::pair{0, ring}, std::pair{0, -ring}, std::pair{ring, 0},
                                                std::pair{-ring, 0}, std::pair{ring, ring}, std::pair{-ring, -ring}}) {
                const double dx = along * side * at.ux - across * up * at.uy;
                const double dy = along * side * at.uy + across * up * at.ux;
                Box b = at;
                b.c = {at.c.x + dx, at.c.y + dy};
                if (labels_.TakeIfFree(b))
                    return {p.elem.text.loc.x + dx, p.elem.text.loc.y + dy};
                if (ring == 0)
                    break;
            }
        labels_.Take(at);
        return p.elem.text.loc;
    }

    // The patterns the areas used, as SVG definitions.
    std::string Patterns() const
    {
        std::string out;
        for (const auto& [id, def] : patterns_)
            out += def;
        return out.empty() ? out : "<defs>\n" + out + "</defs>\n";
    }

    Labels& LabelIndex() const { return labels_; }

private:
    struct PenStyle {
        std::string colour;
        std::string stroke;  // stroke and stroke-width attributes
        double width = kDefaultPenWidthMm;
    };

    static std::string Colour(const API_RGBColor& c)
    {
        auto byte = [](double v) {
            if (!(v > 0))
                return 0;
            return v >= 1 ? 255 : static_cast<int>(std::lround(v * 255));
        };
        static const char* hex = "0123456789abcdef";
        std::string s = "#";
        for (const int v : {byte(c.f_red), byte(c.f_green), byte(c.f_blue)}) {
            s += hex[v >> 4];
            s += hex[v & 15];
        }
        return s;
    }

    const PenStyle& Pen(std::int32_t pen) const
    {
        return pens_[pen >= 1 && pen < static_cast<std::int32_t>(pens_.size()) ? pen : 0];
    }

    void Stroke(const API_Prim_Head& h, double lineWidth, std::string& out) const
    {
        const PenStyle& pen = Pen(h.pen);
        if (lineWidth > 0 && std::isfinite(lineWidth)) {
            out += " stroke=\"" + pen.colour + "\" stroke-width=\"";
            Num(out, lineWidth * k_);
            out += '"';
        } else {
            out += pen.stroke;
        }
        if (!dashes_.empty()) {
            const auto it = dashes_.find(h.ltypeInd);
            if (it != dashes_.end())
                out += it->second;
        }
    }

    // The area of a hatch: solid fills in the fill pen's colour; a background
    // pen colours the area of the other fills; a line fill's lines are a
    // pattern of thin lines in its fill pen laid over it (one area, not a
    // line for each stroke), none when they take the background's pen; any
    // other pattern is a tint of the fill pen.
    // True when the area carries the line fill's pattern.
    bool Area(const HostShapePrims::Prim& p, const API_PrimHatchBorder* border, std::string& out) const
    {
        if (border == nullptr)
            return false;
        API_FilltypeType fill{};
        const bool known = FillOf(border->fillInd, fill);
        const bool lines = known && fill.kind == kLineFillKind;
        std::int32_t pen = 0;
        if (known && fill.kind == kSolidFillKind)
            pen = border->fillPen;
        else if (border->fillBGPen > 0)
            pen = border->fillBGPen;
        else if (!lines)
            pen = border->fillPen;
        if (pen > 0) {
            out += "<path fill-rule=\"evenodd\" fill=\"" + Pen(pen).colour + "\" d=\"";
            PathData(p, out);
            out += "\"/>\n";
        }
        if (!lines || border->fillPen <= 0)
            return false;
        // Lines in the colour of their background read as that colour alone,
        // as a plan window shows them: a tint, not stripes over it.
        if (border->fillPen == border->fillBGPen)
            return true;
        out += "<path class=\"line-fill\" fill-rule=\"evenodd\" fill=\"url(#" + Pattern(fill, border->fillPen) + ")\" d=\"";
        PathData(p, out);
        out += "\"/>\n";
        return true;
    }

    // The pattern of a line fill in a pen: its lines at the fill's spacing
    // (metres of model; never closer than a millimetre on paper, where they
    // would merge into a blot) and angle, drawn a fifth of a millimetre wide.
    std::string Pattern(const API_FilltypeType& fill, std::int32_t pen) const
    {
        double spacing = fill.hatchSpacing > 0 && std::isfinite(fill.hatchSpacing) ? fill.hatchSpacing
                                                                                   : HostShapePrims::kDefaultFillSpacing;
        spacing = std::max(spacing, k_);
        const double angle = std::isfinite(fill.hatchAngle) ? fill.hatchAngle * 180 / kPi : 0.0;
        std::string id = "hatch-" + std::to_string(pen) + "-" +
                         Num(spacing) + "-" + Num(angle);
        for (char& c : id)
            if (c == '.' || c == '+')
                c = '_';
        if (patterns_.count(id) == 0) {
            std::string d = "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"";
            Num(d, spacing);
            d += "\" height=\"";
            Num(d, spacing);
            d += "\" patternTransform=\"rotate(";
            Num(d, angle);
            d += ")\"><line x1=\"0\" y1=\"";
            Num(d, spacing / 2);
            d += "\" x2=\"";
            Num(d, spacing);
            d += "\" y2=\"";
            Num(d, spacing / 2);
            d += "\" stroke=\"" + Pen(pen).colour + "\" stroke-width=\"";
            Num(d, 0.2 * k_);
            d += "\"/></pattern>\n";
            patterns_[id] = d;
        }
        return id;
    }

    // Contours as path data: each contour repeats its first vertex at its
    // end; an arc record turns the edge after its begin vertex.
    static void PathData(const HostShapePrims::Prim& p, std::string& out)
    {
        const std::int32_t n = static_cast<std::int32_t>(p.coords.size());
        for (std::size_t c = 1; c < p.ends.size(); ++c) {
            const std::int32_t from = p.ends[c - 1] + 1, to = std::min(p.ends[c], n - 1);
            if (from < 1 || from > to)
                continue;
            out += c > 1 ? " M" : "M";
            Num(out, p.coords[from].x, p.coords[from].y);
            for (std::int32_t i = from + 1; i <= to; ++i) {
                const API_Coord& a = p.coords[i - 1];
                const API_Coord& b = p.coords[i];
                const API_PolyArc* arc = nullptr;
                for (const API_PolyArc& r : p.arcs)
                    if (r.begIndex == i - 1) {
                        arc = &r;
                        break;
                    }
                const double sweep = arc != nullptr ? arc->arcAngle : 0.0;
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                if (arc != nullptr && std::isfinite(sweep) && std::fabs(sweep) > 1e-9 && chord > 0) {
                    const double r = chord / (2.0 * std::fabs(std::sin(sweep / 2.0)));
                    out += " A";
                    Num(out, r, r);
                    out += std::fabs(sweep) > kPi ? " 0 1 " : " 0 0 ";
                    out += sweep > 0 ? "1 " : "0 ";
                } else {
                    out += " L";
                }
                Num(out, b.x, b.y);
            }
            out += " Z";
        }
    }

    void Shape(const HostShapePrims::Prim& p, std::string& out) const
    {
        const API_PrimElement& e = p.elem;
        switch (e.header.typeID) {
        case API_PrimPointID: {
            // A small cross, its arms a millimetre long on paper.
            const double a = kHotspotArmMm * k_;
            out += "<path class=\"hotspot\" d=\"M";
            Num(out, e.point.loc.x - a, e.point.loc.y);
            out += " h";
            Num(out, 2 * a);
            out += " M";
            Num(out, e.point.loc.x, e.point.loc.y - a);
            out += " v";
            Num(out, 2 * a);
            out += '"';
            out += Pen(e.header.pen).stroke;
            out += "/>\n";
            break;
        }
        case API_PrimLineID:
            out += "<line x1=\"";
            Num(out, e.line.c1.x);
            out += "\" y1=\"";
            Num(out, e.line.c1.y);
            out += "\" x2=\"";
            Num(out, e.line.c2.x);
            out += "\" y2=\"";
            Num(out, e.line.c2.y);
            out += '"';
            Stroke(e.header, e.line.lineWidth, out);
            out += "/>\n";
            break;
        case API_PrimArcID: Arc(e, out); break;
        case API_PrimTextID: Text(p, out); break;
        case API_PrimPLineID:
            out += "<polyline points=\"";
            for (std::size_t i = 1; i < p.coords.size(); ++i) {
                if (i > 1)
                    out += ' ';
                Num(out, p.coords[i].x);
                out += ',';
                Num(out, p.coords[i].y);
            }
            out += '"';
            Stroke(e.header, 0, out);
            out += "/>\n";
            break;
        case API_PrimTriID:
            out += "<polygon points=\"";
            for (int i = 0; i < 3; ++i) {
                if (i > 0)
                    out += ' ';
                Num(out, e.tri.c[i].x);
                out += ',';
                Num(out, e.tri.c[i].y);
            }
            out += '"';
            Stroke(e.header, 0, out);
            out += "/>\n";
            break;
        case API_PrimPolyID:
            out += "<path fill-rule=\"evenodd\" d=\"";
            PathData(p, out);
            out += '"';
            Stroke(e.header, e.poly.lineWidth, out);
            out += "/>\n";
            break;
        default: break;  // hatch and fill controls carry no drawing of their own
        }
    }

    void Arc(const API_PrimElement& e, std::string& out) const
    {
        const API_PrimArc& a = e.arc;
        double beg = a.begAng, end = a.endAng;
        if (a.swapBegEnd)
            std::swap(beg, end);
        double sweep = end - beg;
        if (!std::isfinite(sweep))
            return;
        const bool whole = std::fabs(sweep) >= 2 * kPi - 1e-12;
        sweep = std::fmod(sweep, 2 * kPi);
        if (sweep <= 0)
            sweep += 2 * kPi;
        if (whole) {
            out += "<ellipse cx=\"";
            Num(out, a.origC.x);
            out += "\" cy=\"";
            Num(out, a.origC.y);
            out += "\" rx=\"";
            Num(out, a.r);
            out += "\" ry=\"";
            Num(out, a.r * a.ratio);
            out += '"';
            if (a.angle != 0) {
                out += " transform=\"rotate(";
                Num(out, a.angle * 180 / kPi);
                out += ' ';
                Num(out, a.origC.x, a.origC.y);
                out += ")\"";
            }
        } else {
            const API_Coord p0 = ArcPoint(a, beg), p1 = ArcPoint(a, beg + sweep);
            out += "<path d=\"M";
            Num(out, p0.x, p0.y);
            out += " A";
            Num(out, a.r, a.r * a.ratio);
            out += ' ';
            Num(out, a.angle * 180 / kPi);
            out += sweep > kPi ? " 1 1 " : " 0 1 ";
            Num(out, p1.x, p1.y);
            out += '"';
        }
        Stroke(e.header, a.lineWidth, out);
        out += "/>\n";
    }

    // Texts stand upright in the flipped plan: each is turned back at its
    // anchor, then by its own angle. Lines of a text follow one another down.
    void Text(const HostShapePrims::Prim& p, std::string& out) const
    {
        const API_PrimText& t = p.elem.text;
        const double size = (t.size > 0 && std::isfinite(t.size) ? t.size : 2.5) * k_;
        out += "<text transform=\"translate(";
        Num(out, t.loc.x, t.loc.y);
        out += ") scale(1 -1)";
        if (t.angle != 0) {
            out += " rotate(";
            Num(out, -t.angle * 180 / kPi);
            out += ')';
        }
        out += "\" font-size=\"";
        Num(out, size);
        out += "\" fill=\"" + Pen(p.elem.header.pen).colour + "\" stroke=\"none\"";
        if (t.font == 2)
            out += " font-family=\"serif\"";
        else if (t.font == 3)
            out += " font-family=\"monospace\"";
        out += '>';
        const std::string text = Utf8(p.text);
        if (text.find('\n') == std::string::npos) {
            Escape(out, text);
        } else {
            std::size_t start = 0;
            bool first = true;
            while (start <= text.size()) {
                const std::size_t eol = std::min(text.find('\n', start), text.size());
                out += first ? "<tspan x=\"0\">" : "<tspan x=\"0\" dy=\"1.2em\">";
                Escape(out, text.substr(start, eol - start));
                out += "</tspan>";
                first = false;
                start = eol + 1;
            }
        }
        out += "</text>\n";
    }

    double k_;  // metres of model per millimetre of paper
    Labels& labels_;
    mutable std::map<std::string, std::string> patterns_;  // by id
    std::array<PenStyle, 256> pens_;
    std::map<std::int32_t, std::string> dashes_;
};

// A camera: a small circle where it stands and a short stroke towards its
// target, both of a fixed size on paper.
void CameraMark(const API_CameraType& cam, double k, std::string& out)
{
    const double r = 1.2 * k, reach = 4.0 * k;
    const double dx = cam.target.x - cam.pos.x, dy = cam.target.y - cam.pos.y;
    const double d = std::hypot(dx, dy);
    out += "<g class=\"camera\" stroke=\"#c00000\" stroke-width=\"";
    Num(out, 0.25 * k);
    out += "\" data-x=\"";
    Num(out, cam.pos.x);
    out += "\" data-y=\"";
    Num(out, cam.pos.y);
    out += "\" data-z=\"";
    Num(out, cam.cameraZ);
    out += "\">\n<circle cx=\"";
    Num(out, cam.pos.x);
    out += "\" cy=\"";
    Num(out, cam.pos.y);
    out += "\" r=\"";
    Num(out, r);
    out += "\"/>\n";
    if (d > 1e-9 && std::isfinite(d)) {
        out += "<line x1=\"";
        Num(out, cam.pos.x);
        out += "\" y1=\"";
        Num(out, cam.pos.y);
        out += "\" x2=\"";
        Num(out, cam.pos.x + dx / d * reach);
        out += "\" y2=\"";
        Num(out, cam.pos.y + dy / d * reach);
        out += "\"/>\n";
    }
    out += "</g>\n";
}

bool IsModelElement(API_ElemTypeID type)
{
    switch (type) {
    case API_ElemType_Wall:
    case API_ElemType_Slab:
    case API_ElemType_Mesh:
    case API_ElemType_Roof:
    case API_ElemType_Object:
    case API_ElemType_Lamp:
    case API_ElemType_Zone: return true;
    default: return false;
    }
}

// The scale bar under the drawing: four alternate black and white fields of
// a round length, its ends and the scale written under it. Drawn outside the
// flipped plan, so y grows downwards here.
void ScaleBar(double scale, double x, double yTop, double drawingWidth, std::string& out)
{
    const double k = scale / 1000.0;
    const double length = RoundLength(std::max(drawingWidth / 4, 4 * k));
    const double h = 1.5 * k, stroke = 0.15 * k, textSize = kScaleBarTextMm * k;
    out += "<g id=\"scale-bar\" class=\"scale-bar\" data-scale=\"";
    Num(out, scale);
    out += "\" data-length=\"";
    Num(out, length);
    out += "\" stroke=\"#000000\" stroke-width=\"";
    Num(out, stroke);
    out += "\">\n";
    for (int i = 0; i < 4; ++i) {
        out += "<rect x=\"";
        Num(out, x + i * length / 4);
        out += "\" y=\"";
        Num(out, yTop);
        out += "\" width=\"";
        Num(out, length / 4);
        out += "\" height=\"";
        Num(out, h);
        out += i % 2 == 0 ? "\" fill=\"#000000\"/>\n" : "\" fill=\"#ffffff\"/>\n";
    }
    auto label = [&](double at, const std::string& text, const char* anchor) {
        out += "<text x=\"";
        Num(out, at);
        out += "\" y=\"";
        Num(out, yTop + h + 1.2 * textSize);
        out += "\" font-size=\"";
        Num(out, textSize);
        out += "\" text-anchor=\"";
        out += anchor;
        out += "\" fill=\"#000000\" stroke=\"none\">" + text + "</text>\n";
    };
    label(x, "0", "middle");
    label(x + length, Label(length) + " m", "middle");
    out += "<text x=\"";
    Num(out, x + length + 6 * k);
    out += "\" y=\"";
    Num(out, yTop + h);
    out += "\" font-size=\"";
    Num(out, textSize);
    out += "\" fill=\"#000000\" stroke=\"none\">1:" + Label(scale) + "</text>\n</g>\n";
}

// A write of the drawing's file that did not go through.
struct WriteFailure {};

// What a file is handed at a time, and what a part of a layer's group may
// hold in memory before it waits in a file of its own.
constexpr std::size_t kChunk = 1u << 20;
// What a long run of text (a contour level's path) is handed on in.
constexpr std::size_t kPiece = 1u << 16;
// The most path data one element holds, about: a parser with the usual
// limits (libxml2's, and so librsvg's) refused a contour level of 8 MB.
constexpr std::size_t kElementData = 1u << 16;

// Where the drawing goes: a text that keeps all of it, or a file that is
// handed the text in chunks as it grows, so that the drawing of a large
// survey never sits in memory whole.
struct Output {
    std::string text;
    std::FILE* file = nullptr;

    void Put(const char* data, std::size_t n) const
    {
        if (n > 0 && std::fwrite(data, 1, n, file) != n)
            throw WriteFailure{};
    }
    // Hands the text to the file once it is a chunk (all of it with `all`).
    void Pass(bool all = false)
    {
        if (file != nullptr && (all || text.size() >= kChunk)) {
            Put(text.data(), text.size());
            text.clear();
        }
    }
};

// One part of a layer's group (its fills, its lines, its marks …): written
// while the layer's elements are drawn, handed on in its place once the layer
// is done. Going to a file, a part that grows large waits in an unnamed
// temporary file instead of in memory.
class Spool {
public:
    explicit Spool(Output& out) : out_(out) {}
    ~Spool()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    bool Empty() const { return text_.empty() && !spilled_; }

    // Takes the text, leaving `s` empty for the next element.
    void Add(std::string& s)
    {
        Append(s);
        s.clear();
    }

    // Appends everything held to the output.
    void Drain()
    {
        HandOver([this](std::string_view s) {
            out_.text += s;
            out_.Pass();
        });
    }

    // Appends everything held to another spool.
    void MoveTo(Spool& to)
    {
        HandOver([&to](std::string_view s) { to.Append(s); });
    }

private:
    void Append(std::string_view s)
    {
        text_ += s;
        if (out_.file != nullptr && text_.size() >= kChunk)
            Spill();
    }

    // Hands everything held to `put` in order and forgets it.
    template <typename Put>
    void HandOver(Put&& put)
    {
        if (file_ == nullptr) {
            put(std::string_view(text_));
            std::string().swap(text_);
            return;
        }
        Spill();
        std::rewind(file_);
        std::vector<char> buffer(1u << 16);
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0;)
            put(std::string_view(buffer.data(), n));
        const bool failed = std::ferror(file_) != 0;
        std::fclose(file_);
        file_ = nullptr;
        spilled_ = false;
        if (failed)
            throw WriteFailure{};
    }

    void Spill()
    {
        if (file_ == nullptr && (file_ = std::tmpfile()) == nullptr)
            throw WriteFailure{};
        if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size())
            throw WriteFailure{};
        text_.clear();
        spilled_ = true;
    }

    Output& out_;
    std::string text_;
    std::FILE* file_ = nullptr;
    bool spilled_ = false;
};

// A terrain's outline in plan (its contours, arcs by their chords), to keep
// its contour lines on it: the body a terrain's solid links give it may reach
// past its outline (a fill part that carries no outline of the terrain, or
// one moved since), and what lies there is no ground of the terrain.
class PlanOutline {
public:
    explicit PlanOutline(const HostShapePrims::PrimList& prims)
    {
        for (const HostShapePrims::Prim& p : prims) {
            if (p.elem.header.typeID != API_PrimPolyID)
                continue;
            const std::int32_t n = static_cast<std::int32_t>(p.coords.size());
            for (std::size_t c = 1; c < p.ends.size(); ++c) {
                const std::int32_t from = p.ends[c - 1] + 1, to = std::min(p.ends[c], n - 1);
                for (std::int32_t i = from; i >= 1 && i < to; ++i)
                    Add(p.coords[static_cast<std::size_t>(i)], p.coords[static_cast<std::size_t>(i) + 1]);
                // A contour not closed by repeating its first vertex is closed here.
                if (from >= 1 && from < to && (p.coords[from].x != p.coords[to].x || p.coords[from].y != p.coords[to].y))
                    Add(p.coords[to], p.coords[from]);
            }
            break;  // the element's own polygon comes first
        }
    }

    bool Empty() const { return edges_.size() < 3; }

    // The parts of a segment inside the outline (even-odd, holes left out),
    // each handed to `keep(a, b)`; the whole segment when there is no outline.
    template <typename Keep>
    void Clip(const API_Coord& a, const API_Coord& b, Keep&& keep) const
    {
        if (Empty()) {
            keep(a, b);
            return;
        }
        const double dx = b.x - a.x, dy = b.y - a.y;
        cuts_.assign({0.0, 1.0});
        for (const auto& [p, q] : edges_) {
            if (std::max(p.x, q.x) < std::min(a.x, b.x) || std::min(p.x, q.x) > std::max(a.x, b.x) ||
                std::max(p.y, q.y) < std::min(a.y, b.y) || std::min(p.y, q.y) > std::max(a.y, b.y))
                continue;
            const double ex = q.x - p.x, ey = q.y - p.y;
            const double den = dx * ey - dy * ex;
            if (den == 0)
                continue;
            const double t = ((p.x - a.x) * ey - (p.y - a.y) * ex) / den;
            const double u = ((p.x - a.x) * dy - (p.y - a.y) * dx) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1)
                cuts_.push_back(t);
        }
        std::sort(cuts_.begin(), cuts_.end());
        for (std::size_t i = 0; i + 1 < cuts_.size(); ++i) {
            const double t0 = cuts_[i], t1 = cuts_[i + 1];
            if (t1 - t0 < 1e-12)
                continue;
            const double tm = (t0 + t1) / 2;
            if (Inside({a.x + tm * dx, a.y + tm * dy}))
                keep(API_Coord{a.x + t0 * dx, a.y + t0 * dy}, API_Coord{a.x + t1 * dx, a.y + t1 * dy});
        }
    }

private:
    void Add(const API_Coord& p, const API_Coord& q)
    {
        if (p.x != q.x || p.y != q.y)
            edges_.push_back({p, q});
    }

    // Even-odd, a point on an edge counting as inside.
    bool Inside(const API_Coord& c) const
    {
        bool in = false;
        for (const auto& [p, q] : edges_) {
            const double ex = q.x - p.x, ey = q.y - p.y;
            const double len2 = ex * ex + ey * ey;
            const double t = std::clamp(((c.x - p.x) * ex + (c.y - p.y) * ey) / len2, 0.0, 1.0);
            if (std::hypot(p.x + t * ex - c.x, p.y + t * ey - c.y) < 1e-9)
                return true;
            if ((p.y > c.y) != (q.y > c.y) && c.x < p.x + (c.y - p.y) * ex / ey)
                in = !in;
        }
        return in;
    }

    std::vector<std::pair<API_Coord, API_Coord>> edges_;
    mutable std::vector<double> cuts_;
};

// A terrain's contour lines, from its body after its solid links: paths in
// the terrain's level pen, each level labelled with its height once, on its
// longest piece, reading left to right. The pieces are written as they are
// traced, each level's into a spool of its own (a large terrain's lines are
// many megabytes), and the levels handed on in order when all are done. A
// level's path ends and the next begins every kElementData bytes: common
// readers of the format refuse an attribute of megabytes.
void Contours(const API_Guid& mesh, const PlanOutline& outline, std::int32_t pen, const Writer& writer, Output& output,
              Spool& spool)
{
    std::int32_t first = 0, last = -1;
    if (!Model3D::BodyRange(mesh, first, last) || first > last)
        return;
    const Model3D::ComponentBody* view = Model3D::BodyAt(first);
    if (view == nullptr || !view->body)
        return;
    const std::string thin = writer.PenStroke(pen, 0.5), full = writer.PenStroke(pen, 1.0);
    std::vector<TracedLevel> levels;
    double interval = 0;
    int decimals = 0;
    // A level's height as its paths and label read it.
    const auto height = [&](const TracedLevel& level) {
        char z[64];
        std::snprintf(z, sizeof z, "%.*f", decimals, level.z);
        return std::string(z);
    };
    const auto head = [&](const TracedLevel& level) {
        return "<path class=\"contour\" data-z=\"" + height(level) + "\" d=\"";
    };
    const auto tail = [&](const TracedLevel& level) { return '"' + (level.index ? full : thin) + "/>\n"; };
    std::vector<std::string> paths;             // by level: path data not yet spooled
    std::vector<std::size_t> inPath;            // by level: the bytes of its last path's data so far
    std::vector<std::unique_ptr<Spool>> spools;  // by level, once it has a piece
    std::vector<std::pair<API_Coord, API_Coord>> longest;  // by level: the longest piece kept
    const auto length = [](const std::pair<API_Coord, API_Coord>& l) {
        return std::hypot(l.second.x - l.first.x, l.second.y - l.first.y);
    };
    const auto kept = [&](std::size_t at, const API_Coord& a, const API_Coord& b) {
        if (spools.empty()) {
            decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(interval) - 1e-9)));
            paths.resize(levels.size());
            inPath.resize(levels.size());
            spools.resize(levels.size());
            longest.assign(levels.size(), {});
        }
        if (!spools[at])
            spools[at] = std::make_unique<Spool>(output);
        if (length({a, b}) > length(longest[at]))
            longest[at] = {a, b};
        std::string& path = paths[at];
        const std::size_t before = path.size();
        if (inPath[at] >= kElementData) {
            path += tail(levels[at]);
            path += head(levels[at]);
            inPath[at] = 0;
        }
        path += inPath[at] == 0 ? "M" : " M";
        Num(path, a.x, a.y);
        path += " L";
        Num(path, b.x, b.y);
        inPath[at] += path.size() - before;
        if (path.size() >= kPiece)
            spools[at]->Add(path);
    };
    TraceContours(*view->body, kContoursPerRange, levels, interval, [&](std::size_t at, const API_Coord& a, const API_Coord& b) {
        outline.Clip(a, b, [&](const API_Coord& p, const API_Coord& q) { kept(at, p, q); });
    });
    if (spools.empty())
        return;
    std::string out = "<g class=\"contours\" data-interval=\"";
    Num(out, interval);
    out += "\">\n";
    const std::string colour = writer.PenColour(pen);
    const double size = kContourTextMm * writer.MetresPerMm();
    for (std::size_t at = 0; at < levels.size(); ++at) {
        const TracedLevel& level = levels[at];
        if (!spools[at])
            continue;  // none of its pieces on the terrain
        out += head(level);
        spool.Add(out);
        spools[at]->Add(paths[at]);
        spools[at]->MoveTo(spool);
        spools[at].reset();
        out += tail(level);
        const auto& [a, b] = longest[at];
        if (std::hypot(b.x - a.x, b.y - a.y) < 4 * size)
            continue;  // no room for a label
        double angle = std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi;
        if (angle > 90)
            angle -= 180;
        else if (angle <= -90)
            angle += 180;
        const std::string z = height(level);
        const API_Coord mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        if (!writer.LabelIndex().TakeIfFree(TextBox(mid, angle * kPi / 180, size, z.size(), 1, true, 0.2)))
            continue;  // it would cover another text
        out += "<text class=\"contour-label\" transform=\"translate(";
        Num(out, (a.x + b.x) / 2, (a.y + b.y) / 2);
        out += ") scale(1 -1) rotate(";
        Num(out, -angle);
        out += ")\" font-size=\"";
        Num(out, size);
        out += "\" text-anchor=\"middle\" dy=\"-0.2em\" fill=\"" + colour + "\" stroke=\"none\">";
        out += z;
        out += "</text>\n";
    }
    out += "</g>\n";
    spool.Add(out);
}

// Hatch areas as tints, without outlines of their own.
constexpr const char* kFillGroupHead = "<g class=\"fills\" stroke=\"none\" fill-opacity=\"";

std::string FillGroup(const std::string& fills)
{
    return kFillGroupHead + Num(kFillOpacity) + "\">\n" + fills + "</g>\n";
}

}  // namespace

double PlotScale(double width, double height)
{
    const double need = std::max(width / kSheetWidthMm, height / kSheetHeightMm) * 1000.0;
    if (!(need > 1) || !std::isfinite(need))
        return 1;
    double p = std::pow(10.0, std::floor(std::log10(need)));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0})
            if (m * p >= need * (1 - 1e-12))
                return m * p;
        p *= 10;
    }
}

namespace {

bool IsPart(API_ElemTypeID type) { return type == API_ElemType_Object || type == API_ElemType_Lamp; }

// An element's primitives drawn at `scale`; none when its memo cannot be
// read. The project's drawing scale is the part's only when it draws.
HostShapePrims::PrimList Prims(HostModel::Project& p, const HostModel::ElementRec& rec, double scale)
{
    API_ElementMemo memo{};
    if (HostModel::MemoToApi(rec.memo, rec.elem.header.typeID, APIMemoMask_All, memo) != NoError)
        return {};
    const double userScale = p.drawingScale;
    p.drawingScale = scale;
    HostShapePrims::PrimList prims = HostShapePrims::Generate(rec.elem, memo, FillOf);
    p.drawingScale = userScale;
    HostModel::DisposeMemo(memo);
    return prims;
}

// What the drawing shows and how far it reaches. Elements are measured
// again at each scale the plot tries only when their extent changes with it:
// placed parts draw their symbols for the scale, texts are sized by it. The
// extent of everything else is measured once, and no element's primitives
// are kept: they are drawn again when the drawing is written.
struct Layout {
    std::map<std::int32_t, std::vector<API_CameraType>> cameras;  // by layer
    // By layer: elements of a fixed extent that draw something, and those of
    // the others that do at the scale last measured. A layer with neither
    // (and no camera) is left out.
    std::map<std::int32_t, std::size_t> fixedDrawn, scaledDrawn;
    std::vector<std::pair<const HostModel::ElementRec*, std::int32_t>> scaled;  // with their layers
    Bounds fixed;  // the extent of the others and the cameras
    Bounds b;      // the whole extent at the scale last measured

    // The layers drawn, in their order.
    std::set<std::int32_t> Shown() const
    {
        std::set<std::int32_t> shown;
        for (const auto* m : {&fixedDrawn, &scaledDrawn})
            for (const auto& [layer, count] : *m)
                shown.insert(layer);
        for (const auto& [layer, list] : cameras)
            shown.insert(layer);
        return shown;
    }
};

bool HasText(const HostShapePrims::PrimList& prims)
{
    for (const HostShapePrims::Prim& prim : prims)
        if (prim.elem.header.typeID == API_PrimTextID)
            return true;
    return false;
}

// The extent of the elements whose extent changes with the scale, at the
// project's current drawing scale, with the rest's; a drawing of nothing
// reaches over a metre square.
void MeasureScaled(HostModel::Project& p, Layout& l)
{
    l.b = l.fixed;
    l.scaledDrawn.clear();
    for (const auto& [rec, layer] : l.scaled) {
        const HostShapePrims::PrimList prims = Prims(p, *rec, p.drawingScale);
        if (prims.empty())
            continue;
        ++l.scaledDrawn[layer];
        for (const HostShapePrims::Prim& prim : prims)
            Extend(prim, p.drawingScale / 1000.0, l.b);
    }
    if (l.b.Empty()) {
        l.b.x0 = l.b.y0 = 0;
        l.b.x1 = l.b.y1 = 1;
    }
}

// Every floor-plan element on a visible layer, measured at the project's
// current drawing scale.
Layout Measure(HostModel::Project& p)
{
    Layout l;
    for (auto&& [order, rec] : p.elements) {
        if (!(rec.db == HostModel::kFloorPlan))
            continue;
        const std::int32_t layer = rec.elem.header.layer;
        if (!p.attributes.LayerExists(layer) || p.attributes.LayerHidden(layer))
            continue;
        const API_ElemTypeID type = rec.elem.header.typeID;
        if (type == API_ElemType_Camera) {
            // A camera has no symbol of its own: the plan marks where it
            // stands and which way it looks.
            l.cameras[layer].push_back(rec.elem.camera);
            l.fixed.Add(rec.elem.camera.pos);
            continue;
        }
        API_ElementMemo memo{};
        if (HostModel::MemoToApi(rec.memo, type, APIMemoMask_All, memo) != NoError)
            continue;
        const HostShapePrims::PrimList prims = HostShapePrims::Generate(rec.elem, memo, FillOf);
        HostModel::DisposeMemo(memo);
        // A part that draws nothing at this scale may draw at another.
        if (prims.empty() && !IsPart(type))
            continue;
        if (IsPart(type) || HasText(prims)) {
            l.scaled.push_back({&rec, layer});
            continue;
        }
        ++l.fixedDrawn[layer];
        for (const HostShapePrims::Prim& prim : prims)
            Extend(prim, p.drawingScale / 1000.0, l.fixed);
    }
    MeasureScaled(p, l);
    return l;
}

// What the drawing settles before any element is drawn: the places of the
// texts the user placed one by one (level and slope markers, the heights of
// basins and buildings, the volume table of a contour object), so that the
// labels written after them give way and not they; and where contour
// objects draw their own level lines, so that a terrain under one does not
// draw its own as well (a height written twice in two colours).
struct Kept {
    std::map<const HostModel::ElementRec*, Writer::Places> places;
    std::vector<Bounds> contourObjects;

    bool Covered(const HostShapePrims::PrimList& prims, const Writer& writer) const
    {
        Bounds b;
        for (const HostShapePrims::Prim& prim : prims)
            Extend(prim, writer.MetresPerMm(), b);
        for (const Bounds& c : contourObjects)
            if (!b.Empty() && b.x0 < c.x1 && c.x0 < b.x1 && b.y0 < c.y1 && c.y0 < b.y1)
                return true;
        return false;
    }
};

// The parts whose texts are kept, and which of their texts: a contour
// object keeps its volume table (written larger than its level labels).
constexpr double kContourLabelMm = 2.0;

bool KeptText(const std::string& part, const API_PrimText& t)
{
    static const std::set<std::string> whole = {"ZR_LEVEL_MARKER", "ZR_slope_marker", "ZR_BASIN", "ZR_BUILDING"};
    if (whole.count(part) != 0)
        return true;
    return part == "ZR_CONTOURLINES" && t.size > kContourLabelMm;
}

std::string PartName(const HostModel::ElementRec& rec)
{
    const HostLibrary::Part* part = IsPart(rec.elem.header.typeID) ? HostLibrary::Get(rec.elem.object.libInd) : nullptr;
    return part != nullptr ? std::string(part->name.ToCStr(GS::CC_UTF8)) : std::string();
}

Kept Settle(HostModel::Project& p, const std::set<std::int32_t>& shown, double gatherScale, const Writer& writer)
{
    Kept kept;
    for (auto&& [order, rec] : p.elements) {
        if (!(rec.db == HostModel::kFloorPlan) || shown.count(rec.elem.header.layer) == 0 ||
            !IsPart(rec.elem.header.typeID))
            continue;
        const std::string name = PartName(rec);
        if (name != "ZR_CONTOURLINES" && !KeptText(name, API_PrimText{}))
            continue;
        const HostShapePrims::PrimList prims = Prims(p, rec, gatherScale);
        Writer::Places places;
        Bounds lines;
        bool inFill = false;  // a fill's own lines are no level lines
        for (const HostShapePrims::Prim& prim : prims) {
            if (prim.elem.header.typeID == API_PrimCtrl_HatchLinesBeginID)
                inFill = true;
            else if (prim.elem.header.typeID == API_PrimCtrl_HatchLinesEndID)
                inFill = false;
            else if (prim.elem.header.typeID == API_PrimLineID && !inFill)
                Extend(prim, writer.MetresPerMm(), lines);
            if (prim.elem.header.typeID != API_PrimTextID)
                continue;
            if (KeptText(name, prim.elem.text))
                places.push_back(writer.Place(prim));
            else
                places.emplace_back();
        }
        if (name == "ZR_CONTOURLINES" && !lines.Empty())
            kept.contourObjects.push_back(lines);
        if (!places.empty())
            kept.places[&rec] = std::move(places);
    }
    return kept;
}

// Draws a layer's elements into its group. Inside it the fills of every
// element come first with their hatch lines, then every line and text, so
// that no part's fill covers another's lines. The layer's elements are found
// in the project again rather than listed while measuring: a list of a large
// survey's points would be tens of megabytes, and drawings have few layers.
void DrawLayer(HostModel::Project& p, std::int32_t layer, const std::vector<API_CameraType>* cameras,
               double gatherScale, const Writer& writer, const Kept& kept, Output& out)
{
    const HostModel::AttrRec* attr = p.attributes.Get(API_AttrType_Layer, layer);
    out.text += "<g id=\"layer-" + std::to_string(layer) + "\" class=\"layer\" data-name=\"";
    Escape(out.text, attr != nullptr ? Utf8(attr->name) : std::string());
    out.text += "\">\n";
    // Model elements' fills and hatch lines go before the drafting
    // elements'; every element's marks go on top in creation order.
    Spool modelFills(out), draftingFills(out), partFills(out), modelHatch(out), draftingHatch(out), model(out),
        draftingStrokes(out), marks(out);
    std::string scratch;
    for (auto&& [order, element] : p.elements) {
        const HostModel::ElementRec* rec = &element;
        if (!(rec->db == HostModel::kFloorPlan) || rec->elem.header.layer != layer ||
            rec->elem.header.typeID == API_ElemType_Camera)
            continue;
        const HostShapePrims::PrimList prims = Prims(p, *rec, gatherScale);
        if (prims.empty())
            continue;
        const API_ElemTypeID type = rec->elem.header.typeID;
        Out o;
        const auto places = kept.places.find(rec);
        writer.Element(prims, o, places != kept.places.end() ? &places->second : nullptr);
        if (IsPart(type)) {
            const std::string name = PartName(*rec);
            if (!o.fills.empty() || !o.hatch.empty()) {
                scratch += "<g class=\"part-fills\" data-name=\"";
                Escape(scratch, name);
                scratch += "\">\n";
                if (!o.fills.empty())
                    scratch += FillGroup(o.fills);
                scratch += o.hatch + "</g>\n";
                partFills.Add(scratch);
            }
            scratch += "<g class=\"part\" data-name=\"";
            Escape(scratch, name);
            scratch += "\">\n" + o.strokes + o.marks + "</g>\n";
            model.Add(scratch);
        } else if (IsModelElement(type)) {
            modelFills.Add(o.fills);
            modelHatch.Add(o.hatch);
            if (type == API_ElemType_Mesh && rec->elem.header.guid != APINULLGuid && !kept.Covered(prims, writer))
                Contours(rec->elem.header.guid, PlanOutline(prims), rec->elem.mesh.levelPen, writer, out, model);
            model.Add(o.strokes);
            marks.Add(o.marks);
        } else {
            draftingFills.Add(o.fills);
            draftingHatch.Add(o.hatch);
            draftingStrokes.Add(o.strokes);
            marks.Add(o.marks);
        }
    }
    if (!modelFills.Empty() || !draftingFills.Empty()) {
        out.text += kFillGroupHead;
        Num(out.text, kFillOpacity);
        out.text += "\">\n";
        modelFills.Drain();
        draftingFills.Drain();
        out.text += "</g>\n";
    }
    for (Spool* s : {&partFills, &modelHatch, &draftingHatch, &model, &draftingStrokes, &marks})
        s->Drain();
    if (cameras != nullptr)
        for (const API_CameraType& cam : *cameras)
            CameraMark(cam, writer.MetresPerMm(), out.text);
    out.text += "</g>\n";
    out.Pass();
}

// The whole drawing, to the output.
void Draw(Output& out)
{
    HostModel::Project& p = HostModel::TheProject();
    // Parts lay out their texts for the scale they are drawn at, and what they
    // draw decides the extent and so the plot's scale: draw at the project's
    // scale, then again at the plot's until the two agree. Symbols grow with
    // the scale, so the scales move one way and settle in a few passes.
    const double userScale = p.drawingScale;
    Layout l = Measure(p);
    double gatherScale = userScale;  // the scale the extent was last measured at
    double scale = PlotScale(l.b.x1 - l.b.x0, l.b.y1 - l.b.y0);
    for (int pass = 0; pass < 6 && scale != p.drawingScale; ++pass) {
        p.drawingScale = gatherScale = scale;
        MeasureScaled(p, l);
        scale = std::max(scale, PlotScale(l.b.x1 - l.b.x0, l.b.y1 - l.b.y0));
    }
    p.drawingScale = userScale;
    const Bounds& b = l.b;
    const double k = scale / 1000.0;
    const double margin = kMarginMm * k;
    const double x = b.x0 - margin, w = b.x1 - b.x0 + 2 * margin;
    const double y = -(b.y1 + margin), h = b.y1 - b.y0 + 2 * margin + kScaleBarRoomMm * k;
    // Labels are looked up in cells of a centimetre on paper.
    Labels labels(10 * k);
    const Writer writer(scale, labels);
    const std::set<std::int32_t> shown = l.Shown();
    const Kept kept = Settle(p, shown, gatherScale, writer);

    std::string& text = out.text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    Num(text, w / k);
    text += "mm\" height=\"";
    Num(text, h / k);
    text += "mm\" viewBox=\"";
    Num(text, x, y);
    text += ' ';
    Num(text, w, h);
    text += "\" font-family=\"sans-serif\">\n<rect class=\"page\" x=\"";
    Num(text, x);
    text += "\" y=\"";
    Num(text, y);
    text += "\" width=\"";
    Num(text, w);
    text += "\" height=\"";
    Num(text, h);
    text += "\" fill=\"#ffffff\"/>\n";
    text += "<g id=\"plan\" transform=\"scale(1 -1)\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const std::int32_t layer : shown) {
        const auto cameras = l.cameras.find(layer);
        DrawLayer(p, layer, cameras != l.cameras.end() ? &cameras->second : nullptr, gatherScale, writer, kept, out);
    }
    out.text += "</g>\n";
    out.text += writer.Patterns();
    ScaleBar(scale, b.x0, -b.y0 + margin / 2, b.x1 - b.x0, out.text);
    out.text += "</svg>\n";
    out.Pass(true);
}

}  // namespace

std::string PlanSvg()
{
    Output out;
    out.text.reserve(256 + 160 * HostModel::TheProject().elements.size());
    Draw(out);
    return std::move(out.text);
}

bool WritePlanSvgFile(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = true;
    try {
        Output out;
        out.file = file;
        out.text.reserve(kChunk + kChunk / 2);
        Draw(out);
    } catch (const WriteFailure&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        error = "cannot write " + path;
    return ok;
}

bool WritePlanSvg(const std::string& path, std::string& error)
{
    const std::string temp = path + ".writing";
    std::error_code ec;
    if (!WritePlanSvgFile(temp, error)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace HostPlan
