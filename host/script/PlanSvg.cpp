#include "host/script/PlanSvg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "host/gsroot/UniString.hpp"
#include "host/model/Project.hpp"
#include "host/model/ShapePrims.hpp"

namespace HostPlan {

namespace {

std::string Num(double v)
{
    if (!std::isfinite(v))
        v = 0;
    if (v == 0)
        v = 0;  // no "-0"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Escape(const std::string& s)
{
    std::string out;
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
    return out;
}

std::string Utf8(const std::u16string& u)
{
    return GS::UniString::FromUTF16(u).ToCStr(GS::CC_UTF8);
}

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
};

API_Coord ArcPoint(const API_PrimArc& a, double t)
{
    const double x = a.r * std::cos(t), y = a.r * a.ratio * std::sin(t);
    const double c = std::cos(a.angle), s = std::sin(a.angle);
    return {a.origC.x + x * c - y * s, a.origC.y + x * s + y * c};
}

void Prim(const HostShapePrims::Prim& p, std::string& out, Bounds& b)
{
    const API_PrimElement& e = p.elem;
    switch (e.header.typeID) {
    case API_PrimPointID:
        b.Add(e.point.loc.x, e.point.loc.y);
        out += "<circle class=\"point\" cx=\"" + Num(e.point.loc.x) + "\" cy=\"" + Num(e.point.loc.y) + "\" r=\"0.05\"/>";
        break;
    case API_PrimLineID:
        b.Add(e.line.c1.x, e.line.c1.y);
        b.Add(e.line.c2.x, e.line.c2.y);
        out += "<line x1=\"" + Num(e.line.c1.x) + "\" y1=\"" + Num(e.line.c1.y) + "\" x2=\"" + Num(e.line.c2.x) +
               "\" y2=\"" + Num(e.line.c2.y) + "\"/>";
        break;
    case API_PrimArcID: {
        const API_PrimArc& a = e.arc;
        double beg = a.begAng, end = a.endAng;
        if (a.swapBegEnd)
            std::swap(beg, end);
        b.Add(a.origC.x - a.r, a.origC.y - a.r);
        b.Add(a.origC.x + a.r, a.origC.y + a.r);
        double sweep = end - beg;
        while (sweep <= 0)
            sweep += 2 * M_PI;
        if (sweep >= 2 * M_PI - 1e-12 || std::fabs(end - beg) >= 2 * M_PI) {
            out += "<ellipse cx=\"" + Num(a.origC.x) + "\" cy=\"" + Num(a.origC.y) + "\" rx=\"" + Num(a.r) +
                   "\" ry=\"" + Num(a.r * a.ratio) + "\" transform=\"rotate(" + Num(a.angle * 180 / M_PI) + " " +
                   Num(a.origC.x) + " " + Num(a.origC.y) + ")\"/>";
            break;
        }
        const API_Coord p0 = ArcPoint(a, beg), p1 = ArcPoint(a, beg + sweep);
        out += "<path d=\"M" + Num(p0.x) + " " + Num(p0.y) + " A" + Num(a.r) + " " + Num(a.r * a.ratio) + " " +
               Num(a.angle * 180 / M_PI) + " " + (sweep > M_PI ? "1" : "0") + " 1 " + Num(p1.x) + " " + Num(p1.y) +
               "\"/>";
        break;
    }
    case API_PrimTextID:
        b.Add(e.text.loc.x, e.text.loc.y);
        out += "<text transform=\"translate(" + Num(e.text.loc.x) + " " + Num(e.text.loc.y) + ") scale(1 -1) rotate(" +
               Num(-e.text.angle * 180 / M_PI) + ")\" font-size=\"" + Num(e.text.size / 1000 * 100) + "\">" +
               Escape(Utf8(p.text)) + "</text>";
        break;
    case API_PrimPLineID: {
        out += "<polyline points=\"";
        for (std::size_t i = 1; i < p.coords.size(); ++i) {
            b.Add(p.coords[i].x, p.coords[i].y);
            out += (i > 1 ? " " : "") + Num(p.coords[i].x) + "," + Num(p.coords[i].y);
        }
        out += "\"/>";
        break;
    }
    case API_PrimTriID:
        out += "<polygon points=\"";
        for (int i = 0; i < 3; ++i) {
            b.Add(e.tri.c[i].x, e.tri.c[i].y);
            out += (i > 0 ? " " : "") + Num(e.tri.c[i].x) + "," + Num(e.tri.c[i].y);
        }
        out += "\"/>";
        break;
    case API_PrimPolyID: {
        // Contour ends count the coordinates from 1; each contour repeats its first vertex.
        out += "<path fill-rule=\"evenodd\" d=\"";
        for (std::size_t c = 1; c < p.ends.size(); ++c) {
            const std::int32_t from = p.ends[c - 1] + 1, to = p.ends[c];
            for (std::int32_t i = from; i <= to && i < static_cast<std::int32_t>(p.coords.size()); ++i) {
                b.Add(p.coords[i].x, p.coords[i].y);
                out += (i == from ? (c > 1 ? " M" : "M") : " L") + Num(p.coords[i].x) + " " + Num(p.coords[i].y);
            }
            out += " Z";
        }
        out += "\"/>";
        break;
    }
    default:
        return;  // hatch and fill controls carry no drawing of their own
    }
    out += "\n";
}

}  // namespace

std::string PlanSvg()
{
    const HostModel::Project& p = HostModel::TheProject();
    std::map<std::int32_t, std::string> groups;  // by layer index
    Bounds b;
    for (const auto& [order, rec] : p.elements) {
        if (!(rec.db == HostModel::kFloorPlan))
            continue;
        const std::int32_t layer = rec.elem.header.layer;
        if (!p.attributes.LayerExists(layer) || p.attributes.LayerHidden(layer))
            continue;
        API_ElementMemo memo{};
        if (HostModel::MemoToApi(rec.memo, rec.elem.header.typeID, APIMemoMask_All, memo) != NoError)
            continue;
        const HostShapePrims::PrimList prims = HostShapePrims::Generate(rec.elem, memo, FillOf);
        HostModel::DisposeMemo(memo);
        std::string& g = groups[layer];
        for (const HostShapePrims::Prim& prim : prims)
            Prim(prim, g, b);
    }
    if (b.x0 > b.x1) {
        b.x0 = b.y0 = 0;
        b.x1 = b.y1 = 1;
    }
    const double margin = std::max({1.0, (b.x1 - b.x0) * 0.05, (b.y1 - b.y0) * 0.05});
    const double x = b.x0 - margin, w = b.x1 - b.x0 + 2 * margin;
    const double y = -(b.y1 + margin), h = b.y1 - b.y0 + 2 * margin;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(x) + " " + Num(y) + " " + Num(w) + " " +
           Num(h) + "\">\n";
    out += "<g id=\"plan\" transform=\"scale(1 -1)\" fill=\"none\" stroke=\"black\" stroke-width=\"" +
           Num(std::max(w, h) / 1000) + "\">\n";
    for (const auto& [layer, body] : groups) {
        const HostModel::AttrRec* rec = p.attributes.Get(API_AttrType_Layer, layer);
        out += "<g id=\"layer-" + std::to_string(layer) + "\" class=\"layer\" data-name=\"" +
               Escape(rec != nullptr ? Utf8(rec->name) : std::string()) + "\">\n" + body + "</g>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

bool WritePlanSvg(const std::string& path, std::string& error)
{
    const std::string text = PlanSvg();
    const std::string temp = path + ".writing";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!f) {
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace HostPlan
