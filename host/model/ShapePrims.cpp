// Generation of the drawing primitives of elements, and their delivery.
#include "host/model/ShapePrims.hpp"

#include "host/model/Project.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "host/geometry/Spline.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/library/Library.hpp"
#include "host/library/Script.hpp"
#include "host/library/StandIn.hpp"
#include "host/library/Symbol.hpp"
#include "host/model/Hooks.hpp"
#include "host/model/Project.hpp"

namespace HostShapePrims {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Entries of a memo member; 0 for a null handle.
template <typename T>
std::size_t Count(T** handle)
{
    if (handle == nullptr)
        return 0;
    return static_cast<std::size_t>(BMGetHandleSize(reinterpret_cast<GSHandle>(handle))) / sizeof(T);
}

template <typename T>
std::vector<T> Entries(T** handle, std::size_t n)
{
    n = std::min(n, Count(handle));
    return n == 0 ? std::vector<T>{} : std::vector<T>(*handle, *handle + n);
}

Prim Make(API_PrimTypeID type, std::int32_t pen, std::int32_t ltype, std::int32_t layer)
{
    Prim p;
    p.elem.header.typeID = type;
    p.elem.header.pen = static_cast<std::int16_t>(pen);
    p.elem.header.ltypeInd = ltype;
    p.elem.header.layer = layer;
    return p;
}

// Centre and start angle of the arc that turns the edge p -> q by `sweep`
// (positive: counter-clockwise).
void ArcOfEdge(API_Coord p, API_Coord q, double sweep, API_Coord& centre, double& radius, double& startAngle)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double d = std::hypot(dx, dy);
    const double h = 0.5 / std::tan(sweep / 2.0);  // signed distance of the centre from the chord, in chords
    centre = {(p.x + q.x) / 2.0 - h * dy, (p.y + q.y) / 2.0 + h * dx};
    radius = d / (2.0 * std::fabs(std::sin(sweep / 2.0)));
    startAngle = std::atan2(p.y - centre.y, p.x - centre.x);
}

const API_PolyArc* ArcAt(const std::vector<API_PolyArc>& arcs, std::int32_t begIndex)
{
    for (const API_PolyArc& a : arcs)
        if (a.begIndex == begIndex)
            return &a;
    return nullptr;
}

// One edge as a line or an arc primitive.
Prim EdgePrim(API_Coord p, API_Coord q, const API_PolyArc* arc, std::int32_t pen, std::int32_t ltype,
              std::int32_t layer)
{
    if (arc == nullptr) {
        Prim l = Make(API_PrimLineID, pen, ltype, layer);
        l.elem.line.c1 = p;
        l.elem.line.c2 = q;
        return l;
    }
    Prim a = Make(API_PrimArcID, pen, ltype, layer);
    double start = 0.0;
    ArcOfEdge(p, q, arc->arcAngle, a.elem.arc.origC, a.elem.arc.r, start);
    a.elem.arc.ratio = 1.0;
    // Counter-clockwise: a clockwise edge runs from q's angle back to p's.
    if (arc->arcAngle > 0.0) {
        a.elem.arc.begAng = start;
    } else {
        a.elem.arc.begAng = std::atan2(q.y - a.elem.arc.origC.y, q.x - a.elem.arc.origC.x);
    }
    a.elem.arc.endAng = a.elem.arc.begAng + std::fabs(arc->arcAngle);
    return a;
}

// A polygon primitive over memo-style data (coordinates 0 … n, ends 0 … c, arcs).
Prim PolyPrim(std::vector<API_Coord> coords, std::vector<std::int32_t> ends, std::vector<API_PolyArc> arcs,
              std::int32_t pen, std::int32_t ltype, std::int32_t layer)
{
    Prim p = Make(API_PrimPolyID, pen, ltype, layer);
    p.elem.poly.nCoords = static_cast<std::int32_t>(coords.empty() ? 0 : coords.size() - 1);
    p.elem.poly.nSubPolys = static_cast<std::int32_t>(ends.empty() ? 0 : ends.size() - 1);
    p.elem.poly.nArcs = static_cast<std::int32_t>(arcs.size());
    p.coords = std::move(coords);
    p.ends = std::move(ends);
    p.arcs = std::move(arcs);
    return p;
}

// A fill line as a primitive of its own.
API_PrimElement FillLine(const API_Prim_Head& head, const API_Coord& a, const API_Coord& b)
{
    API_PrimElement e{};
    e.header = head;
    e.line.c1 = a;
    e.line.c2 = b;
    return e;
}

// A filled polygon as the host draws it: the border, then the fill lines,
// each a primitive or (`hold`) all held in the lines' begin.
void AppendFilled(PrimList& out, Prim poly, const API_PrimHatchBorder& border, FillLookup fillOf, bool hold)
{
    Prim begin = Make(API_PrimCtrl_HatchBorderBeginID, 0, 0, poly.elem.header.layer);
    begin.border = border;
    begin.hasBorder = true;
    const std::int32_t layer = poly.elem.header.layer;
    const std::int32_t pen = border.fillPen;
    std::vector<std::pair<API_Coord, API_Coord>> lines;
    API_FilltypeType fill{};
    if (fillOf != nullptr && fillOf(border.fillInd, fill) && fill.kind == kLineFillKind) {
        const double spacing = fill.hatchSpacing > 0.0 ? fill.hatchSpacing : kDefaultFillSpacing;
        lines = FillLines(poly.coords, poly.ends, poly.arcs, fill.hatchAngle, spacing);
    }
    // Room for the whole fill at once, still growing geometrically over many
    // fills: a list grown one line at a time moves every primitive over again.
    const std::size_t need = out.size() + (hold ? 0 : lines.size()) + 5;
    if (out.capacity() < need)
        out.reserve(std::max(need, 2 * out.capacity()));
    out.push_back(std::move(begin));
    out.push_back(std::move(poly));
    out.push_back(Make(API_PrimCtrl_HatchBorderEndID, 0, 0, layer));
    Prim& linesBegin = out.emplace_back(Make(API_PrimCtrl_HatchLinesBeginID, 0, 0, layer));
    if (hold) {
        linesBegin.linePen = pen;
        linesBegin.heldLines.reserve(2 * lines.size());
        for (const auto& [a, b] : lines) {
            linesBegin.heldLines.push_back(a);
            linesBegin.heldLines.push_back(b);
        }
    } else {
        // Each line made in its place in the list, not made and then moved there.
        const API_Prim_Head head = Make(API_PrimLineID, pen, 1, layer).elem.header;
        for (const auto& [a, b] : lines)
            out.emplace_back().elem = FillLine(head, a, b);
    }
    out.push_back(Make(API_PrimCtrl_HatchLinesEndID, 0, 0, layer));
}

// The polygon of a polygon element, trimmed to the counts of its record.
void PolygonOf(const API_Polygon& poly, const API_ElementMemo& memo, std::vector<API_Coord>& coords,
               std::vector<std::int32_t>& ends, std::vector<API_PolyArc>& arcs)
{
    coords = Entries(memo.coords, static_cast<std::size_t>(std::max(poly.nCoords, 0)) + 1);
    ends = Entries(memo.pends, static_cast<std::size_t>(std::max(poly.nSubPolys, 0)) + 1);
    arcs = Entries(memo.parcs, static_cast<std::size_t>(std::max(poly.nArcs, 0)));
}

// --- per element type ---

void Hotspot(const API_Element& e, PrimList& out)
{
    Prim p = Make(API_PrimPointID, e.hotspot.pen, 0, e.header.layer);
    p.elem.point.loc = e.hotspot.pos;
    out.push_back(std::move(p));
}

void Line(const API_Element& e, PrimList& out)
{
    Prim p = Make(API_PrimLineID, e.line.pen, e.line.ltypeInd, e.header.layer);
    p.elem.line.c1 = e.line.begC;
    p.elem.line.c2 = e.line.endC;
    out.push_back(std::move(p));
}

void ArcOrCircle(const API_Element& e, PrimList& out)
{
    const API_ArcType& a = e.arc;
    Prim p = Make(API_PrimArcID, a.pen, a.ltypeInd, e.header.layer);
    p.elem.arc.origC = a.origC;
    p.elem.arc.r = a.r;
    p.elem.arc.angle = a.angle;
    p.elem.arc.ratio = a.ratio;
    const bool whole = a.whole || e.header.typeID == API_ElemType_Circle;
    const double beg = whole ? 0.0 : a.begAng;
    const double end = whole ? kTwoPi : a.endAng;
    // A reflected arc comes with its angles exchanged and the swap byte set.
    p.elem.arc.swapBegEnd = a.reflected;
    p.elem.arc.begAng = a.reflected ? end : beg;
    p.elem.arc.endAng = a.reflected ? beg : end;
    out.push_back(std::move(p));
}

void PolyLine(const API_Element& e, const API_ElementMemo& memo, PrimList& out)
{
    std::vector<API_Coord> coords;
    std::vector<std::int32_t> ends;
    std::vector<API_PolyArc> arcs;
    PolygonOf(e.polyLine.poly, memo, coords, ends, arcs);
    const std::int32_t n = static_cast<std::int32_t>(coords.size()) - 1;
    if (ends.size() < 2)
        ends = {0, n};
    for (std::size_t c = 1; c < ends.size(); ++c)
        for (std::int32_t j = ends[c - 1] + 1; j < ends[c] && j + 1 <= n; ++j)
            out.push_back(EdgePrim(coords[j], coords[j + 1], ArcAt(arcs, j), e.polyLine.pen, e.polyLine.ltypeInd,
                                   e.header.layer));
}

void Spline(const API_Element& e, const API_ElementMemo& memo, PrimList& out)
{
    const std::size_t n = std::min(Count(memo.coords), Count(memo.bezierDirs));
    if (n < 2)
        return;
    std::vector<Geometry::DirType> dirs(n);
    for (std::size_t i = 0; i < n; ++i)
        dirs[i] = {(*memo.bezierDirs)[i].lenPrev, (*memo.bezierDirs)[i].lenNext, (*memo.bezierDirs)[i].dirAng};
    const Geometry::BezierDetails details(static_cast<std::int32_t>(n), *memo.coords, dirs.data(), e.spline.closed);
    const std::int32_t steps = details.SegmentCount() * kSplineSteps;
    Prim p = Make(API_PrimPLineID, e.spline.pen, e.spline.ltypeInd, e.header.layer);
    p.coords.push_back({0.0, 0.0});  // entry 0 is unused
    for (std::int32_t k = 0; k <= steps; ++k)
        p.coords.push_back(Geometry::GetSplineVal(details, static_cast<double>(k) / kSplineSteps));
    p.elem.pline.nCoords = steps + 1;
    out.push_back(std::move(p));
}

void Text(const API_Element& e, const API_ElementMemo& memo, PrimList& out)
{
    const API_TextType& t = e.text;
    Prim p = Make(API_PrimTextID, t.pen, 0, e.header.layer);
    p.elem.text.loc = t.loc;
    p.elem.text.size = t.size;
    p.elem.text.angle = t.angle;
    p.elem.text.font = t.font;
    p.elem.text.nLines = t.nLine;
    const std::size_t bytes = Count(memo.textContent);
    if (bytes > 0) {
        const std::string utf8(*memo.textContent, strnlen(*memo.textContent, bytes));
        const GS::UniString text(utf8.c_str(), static_cast<GS::USize>(utf8.size()), GS::CC_UTF8);
        p.text.assign(reinterpret_cast<const char16_t*>(text.ToUStr()), text.GetLength());
        p.hasText = true;
    }
    out.push_back(std::move(p));
}

void Hatch(const API_Element& e, const API_ElementMemo& memo, FillLookup fillOf, bool hold, PrimList& out)
{
    const API_HatchType& h = e.hatch;
    std::vector<API_Coord> coords;
    std::vector<std::int32_t> ends;
    std::vector<API_PolyArc> arcs;
    PolygonOf(h.poly, memo, coords, ends, arcs);
    API_PrimHatchBorder border{};
    border.contourDrawn = h.contPen != 0;
    border.fillInd = h.fillInd;
    border.fillPen = h.fillPen;
    border.fillBGPen = h.fillBGPen;
    border.contPen = h.contPen;
    border.contLtype = h.contLtype;
    AppendFilled(out, PolyPrim(std::move(coords), std::move(ends), std::move(arcs), h.contPen, h.contLtype, e.header.layer),
                 border, fillOf, hold);
}

void SlabOrMesh(const API_Element& e, const API_ElementMemo& memo, PrimList& out)
{
    const bool mesh = e.header.typeID == API_ElemType_Mesh;
    std::vector<API_Coord> coords;
    std::vector<std::int32_t> ends;
    std::vector<API_PolyArc> arcs;
    PolygonOf(mesh ? e.mesh.poly : e.slab.poly, memo, coords, ends, arcs);
    const std::int32_t pen = mesh ? e.mesh.contPen : e.slab.pen;
    const std::int32_t ltype = mesh ? e.mesh.ltypeInd : 1;
    out.push_back(PolyPrim(std::move(coords), std::move(ends), std::move(arcs), pen, ltype, e.header.layer));
    if (!mesh)
        return;
    // Level lines: one line per stretch; a one-point line (a level point) draws nothing.
    const std::size_t nLines = static_cast<std::size_t>(std::max(e.mesh.levelLines.nSubLines, 0));
    const std::vector<std::int32_t> lineEnds = Entries(memo.meshLevelEnds, nLines + 1);
    const std::vector<API_MeshLevelCoord> pts =
        Entries(memo.meshLevelCoords, static_cast<std::size_t>(std::max(e.mesh.levelLines.nCoords, 0)));
    for (std::size_t l = 1; l < lineEnds.size(); ++l) {
        for (std::int32_t i = lineEnds[l - 1]; i + 1 < lineEnds[l] && i + 1 < static_cast<std::int32_t>(pts.size()); ++i) {
            if (i < 0)
                continue;
            Prim p = Make(API_PrimLineID, e.mesh.levelPen, e.mesh.ltypeInd, e.header.layer);
            p.elem.line.c1 = {pts[i].c.x, pts[i].c.y};
            p.elem.line.c2 = {pts[i + 1].c.x, pts[i + 1].c.y};
            out.push_back(std::move(p));
        }
    }
}

// --- placed library parts: the stand-in's symbol in plan coordinates ---

// A line of a symbol is at most this wide on paper, whatever its stand-in asks.
constexpr double kWidestLineMm = 5.0;

class PlacedSink : public HostStandIn::Sink2D {
public:
    PlacedSink(const API_ObjectType& o, std::int32_t layer, FillLookup fillOf, bool hold, PrimList& out)
        : o_(o), layer_(layer), fillOf_(fillOf), hold_(hold), out_(out), cos_(std::cos(o.angle)), sin_(std::sin(o.angle))
    {
    }

    void Line(API_Coord from, API_Coord to, std::int32_t pen) override
    {
        Prim p = Make(API_PrimLineID, Pen(pen), 1, layer_);
        p.elem.line.c1 = Place(from);
        p.elem.line.c2 = Place(to);
        out_.push_back(std::move(p));
    }

    void WeightedLine(API_Coord from, API_Coord to, std::int32_t pen, double widthMm) override
    {
        Line(from, to, pen);
        if (widthMm > 0 && std::isfinite(widthMm))
            out_.back().elem.line.lineWidth = std::min(widthMm, kWidestLineMm);
    }

    void Expect(std::size_t count) override
    {
        // A hint is no promise: room for a million primitives at most, so
        // that a wrong one cannot take the machine's memory.
        constexpr std::size_t kMostExpected = std::size_t{1} << 20;
        const std::size_t size = out_.size();
        out_.reserve(size + std::min(count, kMostExpected));
        // A contour map's list is tens of megabytes, mapped at once rather
        // than a page fault at a time as it fills.
        HostMemory::PrepareForWrite(out_.data() + size, (out_.capacity() - size) * sizeof(Prim));
    }

    void Arc(API_Coord centre, double radius, double begAngle, double endAngle, std::int32_t pen) override
    {
        Prim p = Make(API_PrimArcID, Pen(pen), 1, layer_);
        p.elem.arc.origC = Place(centre);
        p.elem.arc.r = radius;
        p.elem.arc.ratio = 1.0;
        if (o_.reflected) {  // a mirror image turns the other way round
            const double b = std::numbers::pi - endAngle, en = std::numbers::pi - begAngle;
            begAngle = b;
            endAngle = en;
        }
        p.elem.arc.begAng = begAngle + o_.angle;
        p.elem.arc.endAng = endAngle + o_.angle;
        out_.push_back(std::move(p));
    }

    void Polygon(const HostStandIn::Contours& contours, const HostStandIn::FillAttributes& fill) override
    {
        std::vector<API_Coord> coords{{0.0, 0.0}};
        std::vector<std::int32_t> ends{0};
        for (const auto& contour : contours) {
            if (contour.size() < 3)
                continue;
            for (const API_Coord& c : contour)
                coords.push_back(Place(c));
            coords.push_back(Place(contour.front()));
            ends.push_back(static_cast<std::int32_t>(coords.size()) - 1);
        }
        if (ends.size() < 2)
            return;
        API_PrimHatchBorder border{};
        border.contourDrawn = fill.contourPen != 0;
        border.fillInd = fill.fillIndex;
        border.fillPen = static_cast<std::int16_t>(fill.fillPen > 0 ? fill.fillPen : 0);
        border.fillBGPen = static_cast<std::int16_t>(fill.backgroundPen > 0 ? fill.backgroundPen : 0);
        border.contPen = static_cast<std::int16_t>(fill.contourPen > 0 ? fill.contourPen : 0);
        border.contLtype = 1;
        AppendFilled(out_, PolyPrim(std::move(coords), std::move(ends), {}, border.contPen, 1, layer_), border,
                     fillOf_, hold_);
    }

    void Hotspot(API_Coord at) override
    {
        Prim p = Make(API_PrimPointID, Pen(0), 0, layer_);
        p.elem.point.loc = Place(at);
        out_.push_back(std::move(p));
    }

    void Text(API_Coord at, const GS::UniString& text, double size, double angle, std::int32_t pen) override
    {
        Prim p = Make(API_PrimTextID, Pen(pen), 0, layer_);
        p.elem.text.loc = Place(at);
        p.elem.text.size = size;
        // A mirrored part reads its texts the other way round, still upright.
        p.elem.text.angle = o_.angle + (o_.reflected ? -angle : angle);
        p.elem.text.nLines = 1;
        p.text.assign(reinterpret_cast<const char16_t*>(text.ToUStr()), text.GetLength());
        p.hasText = true;
        out_.push_back(std::move(p));
    }

private:
    // Pen 0 is the part's own pen; a part without one draws in pen 1.
    std::int32_t Pen(std::int32_t pen) const
    {
        if (pen > 0 && pen <= 255)
            return pen;
        return o_.pen > 0 && o_.pen <= 255 ? o_.pen : 1;
    }

    // Mirror about the local y axis, turn by the angle, move to the position.
    API_Coord Place(API_Coord c) const
    {
        const double x = o_.reflected ? -c.x : c.x;
        return {o_.pos.x + x * cos_ - c.y * sin_, o_.pos.y + x * sin_ + c.y * cos_};
    }

    const API_ObjectType& o_;
    std::int32_t layer_;
    FillLookup fillOf_;
    bool hold_;
    PrimList& out_;
    double cos_, sin_;
};

// A placed part's symbol: its stand-in's when one is registered for its
// name; else its symbol section; else its 2D script when that keeps to the
// script subset. A part with none of them draws nothing, and the host's
// notes say so once.
void PlacedPart(const API_Element& e, const API_ElementMemo& memo, FillLookup fillOf, bool hold, PrimList& out)
{
    const HostLibrary::Part* part = HostLibrary::Get(e.object.libInd);
    if (part == nullptr || part->missing || part->type != HostLibrary::kTypeObject)
        return;
    const HostStandIn::Entry* standIn = HostStandIn::Find(part->name);
    const HostStandIn::Context probe(memo.params, e.object.xRatio, e.object.yRatio, 0.0, e.object.libInd);
    HostStandIn::Context context(memo.params, e.object.xRatio, e.object.yRatio, probe.Number("ZZYZX"),
                                 e.object.libInd);
    context.SetDrawingScale(HostModel::TheProject().drawingScale);
    PlacedSink sink(e.object, e.header.layer, fillOf, hold, out);
    if (standIn != nullptr) {
        if (standIn->draw2D != nullptr)
            standIn->draw2D(context, sink);
        return;
    }
    const std::string file = part->file.filename().string();
    std::string error;
    if (const HostLibrary::Section* symbol = part->Data().FindFirst(HostLibrary::kSectSymbol)) {
        if (!HostLibrary::DrawSymbol(symbol->bytes, context, sink, error))
            HostLibrary::NoteOnce(file + ": " + error);
        return;
    }
    if (part->Data().FindFirst(HostLibrary::kSect2D) == nullptr) {
        HostLibrary::NoteOnce(file + ": no stand-in, no symbol and no 2D script; the part is not drawn");
        return;
    }
    // The faces of a projection in the part's own pen, their areas a tint of it.
    const std::int32_t pen = e.object.pen > 0 && e.object.pen <= 255 ? e.object.pen : 1;
    HostStandIn::FillAttributes faces;
    faces.fillPen = pen;
    faces.contourPen = pen;
    if (!HostLibrary::ScriptDraw2D(part->Data(), context, faces, sink, error))
        HostLibrary::NoteOnce(file + ": " + error + "; the part is not drawn");
}

std::map<GS::Guid, PrimList>& Scripted()
{
    static std::map<GS::Guid, PrimList> lists;
    return lists;
}

// The primitives of an element, fill lines held (`hold`) or each its own.
PrimList ElementPrims(const API_Element& element, const API_ElementMemo& memo, FillLookup fillOf, bool hold)
{
    PrimList out;
    switch (element.header.typeID) {
        case API_ElemType_Hotspot: Hotspot(element, out); break;
        case API_ElemType_Line: Line(element, out); break;
        case API_ElemType_Arc:
        case API_ElemType_Circle: ArcOrCircle(element, out); break;
        case API_ElemType_PolyLine: PolyLine(element, memo, out); break;
        case API_ElemType_Spline: Spline(element, memo, out); break;
        case API_ElemType_Text: Text(element, memo, out); break;
        case API_ElemType_Hatch: Hatch(element, memo, fillOf, hold, out); break;
        case API_ElemType_Slab:
        case API_ElemType_Mesh: SlabOrMesh(element, memo, out); break;
        case API_ElemType_Object:
        case API_ElemType_Lamp: PlacedPart(element, memo, fillOf, hold, out); break;
        default: break;
    }
    return out;
}

}  // namespace

PrimList Generate(const API_Element& element, const API_ElementMemo& memo, FillLookup fillOf)
{
    return ElementPrims(element, memo, fillOf, false);
}

// --- fill lines ---

namespace {

struct Crossings {
    double v;
    std::vector<double> us;
};

// Adds where the straight piece a -> b (turned frame) crosses the scan line;
// half-open in v so that a vertex shared by two pieces counts once.
void CrossSegment(API_Coord a, API_Coord b, Crossings& x)
{
    if ((a.y <= x.v) == (b.y <= x.v))
        return;
    x.us.push_back(a.x + (x.v - a.y) * (b.x - a.x) / (b.y - a.y));
}

// The same for an arc piece whose v is monotone (it stays on one side of the
// centre's vertical): its ends a, b and the side (+1 right, -1 left).
void CrossArcPiece(API_Coord a, API_Coord b, API_Coord centre, double radius, double side, Crossings& x)
{
    if ((a.y <= x.v) == (b.y <= x.v))
        return;
    const double dv = x.v - centre.y;
    x.us.push_back(centre.x + side * std::sqrt(std::max(0.0, radius * radius - dv * dv)));
}

API_Coord Turn(API_Coord p, double c, double s) { return {p.x * c + p.y * s, -p.x * s + p.y * c}; }
API_Coord TurnBack(API_Coord p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

struct Piece {
    bool arc;
    API_Coord a, b;
    API_Coord centre;
    double radius;
    double side;
};

// The polygon's edges in the turned frame, arcs cut where v turns.
std::vector<Piece> Pieces(const std::vector<API_Coord>& coords, const std::vector<std::int32_t>& ends,
                          const std::vector<API_PolyArc>& arcs, double c, double s)
{
    std::vector<Piece> pieces;
    const std::int32_t n = static_cast<std::int32_t>(coords.size()) - 1;
    for (std::size_t k = 1; k < ends.size(); ++k) {
        for (std::int32_t j = ends[k - 1] + 1; j < ends[k] && j >= 1 && j + 1 <= n; ++j) {
            const API_Coord p = Turn(coords[j], c, s), q = Turn(coords[j + 1], c, s);
            const API_PolyArc* arc = ArcAt(arcs, j);
            if (arc == nullptr) {
                pieces.push_back({false, p, q, {}, 0.0, 0.0});
                continue;
            }
            API_Coord centre;
            double radius = 0.0, a0 = 0.0;
            ArcOfEdge(p, q, arc->arcAngle, centre, radius, a0);
            // Cut at the angles π/2 + mπ, where v is extreme; pieces in between
            // keep to one side of the centre.
            const double sweep = arc->arcAngle, dir = sweep > 0.0 ? 1.0 : -1.0;
            std::vector<double> cuts{0.0};
            const double first = dir > 0.0 ? std::ceil((a0 - std::numbers::pi / 2) / std::numbers::pi) : std::floor((a0 - std::numbers::pi / 2) / std::numbers::pi);
            for (double m = first;; m += dir) {
                const double t = (std::numbers::pi / 2 + m * std::numbers::pi - a0) * dir;
                if (t <= 1e-12)
                    continue;
                if (t >= std::fabs(sweep) - 1e-12)
                    break;
                cuts.push_back(t);
            }
            cuts.push_back(std::fabs(sweep));
            for (std::size_t i = 1; i < cuts.size(); ++i) {
                const double t0 = cuts[i - 1], t1 = cuts[i];
                const API_Coord e0 = i == 1 ? p : API_Coord{centre.x + radius * std::cos(a0 + dir * t0),
                                                            centre.y + radius * std::sin(a0 + dir * t0)};
                const API_Coord e1 = i + 1 == cuts.size() ? q : API_Coord{centre.x + radius * std::cos(a0 + dir * t1),
                                                                          centre.y + radius * std::sin(a0 + dir * t1)};
                const double mid = a0 + dir * (t0 + t1) / 2.0;
                pieces.push_back({true, e0, e1, centre, radius, std::cos(mid) >= 0.0 ? 1.0 : -1.0});
            }
        }
    }
    return pieces;
}

}  // namespace

std::vector<std::pair<API_Coord, API_Coord>> FillLines(const std::vector<API_Coord>& coords,
                                                       const std::vector<std::int32_t>& ends,
                                                       const std::vector<API_PolyArc>& arcs, double angle,
                                                       double spacing)
{
    std::vector<std::pair<API_Coord, API_Coord>> lines;
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(angle))
        return lines;
    const double c = std::cos(angle), s = std::sin(angle);
    const std::vector<Piece> pieces = Pieces(coords, ends, arcs, c, s);
    if (pieces.empty())
        return lines;
    double vMin = pieces.front().a.y, vMax = vMin;
    for (const Piece& p : pieces) {
        for (const API_Coord& e : {p.a, p.b}) {
            vMin = std::min(vMin, e.y);
            vMax = std::max(vMax, e.y);
        }
        if (p.arc) {  // a piece's extreme v lies at its ends, but cover the circle to be safe
            vMin = std::min(vMin, std::max(p.centre.y - p.radius, std::min(p.a.y, p.b.y)));
            vMax = std::max(vMax, std::min(p.centre.y + p.radius, std::max(p.a.y, p.b.y)));
        }
    }
    if (!std::isfinite(vMin) || !std::isfinite(vMax))
        return lines;
    while ((vMax - vMin) / spacing > static_cast<double>(kMaxFillLines))
        spacing *= 2.0;
    // Lines on a grid through the origin, so that neighbouring hatches of one
    // fill line up. A piece crosses the line v where exactly one of its ends
    // lies at or below v: a sweep upwards keeps only the pieces that span the
    // current line, so a long outline is not scanned whole for every line. A
    // piece with a coordinate that is not a number is scanned at every line.
    std::vector<std::size_t> byLow, active;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double lo = std::min(pieces[i].a.y, pieces[i].b.y), hi = std::max(pieces[i].a.y, pieces[i].b.y);
        if (!(lo <= hi))
            active.push_back(i);
        else if (lo < hi)
            byLow.push_back(i);
    }
    auto low = [&](std::size_t i) { return std::min(pieces[i].a.y, pieces[i].b.y); };
    std::sort(byLow.begin(), byLow.end(), [&](std::size_t l, std::size_t r) { return low(l) < low(r); });
    std::size_t next = 0;
    for (double k = std::ceil(vMin / spacing); k * spacing <= vMax; k += 1.0) {
        Crossings x{k * spacing, {}};
        for (; next < byLow.size() && low(byLow[next]) <= x.v; ++next)
            active.push_back(byLow[next]);
        std::size_t kept = 0;
        for (std::size_t i : active) {
            const Piece& p = pieces[i];
            const std::size_t before = x.us.size();
            if (p.arc)
                CrossArcPiece(p.a, p.b, p.centre, p.radius, p.side, x);
            else
                CrossSegment(p.a, p.b, x);
            // A finite piece that did not cross lies wholly below the line
            // now, as every later line lies higher.
            const bool finite = std::min(p.a.y, p.b.y) <= std::max(p.a.y, p.b.y);
            if (x.us.size() > before || !finite)
                active[kept++] = i;
        }
        active.resize(kept);
        std::sort(x.us.begin(), x.us.end());
        for (std::size_t i = 0; i + 1 < x.us.size(); i += 2) {
            if (x.us[i + 1] - x.us[i] <= 1e-9)
                continue;
            lines.emplace_back(TurnBack({x.us[i], x.v}, c, s), TurnBack({x.us[i + 1], x.v}, c, s));
        }
    }
    return lines;
}

// --- delivery and scripted lists ---

GSErrCode Deliver(const PrimList& prims, ShapePrimsProc* proc)
{
    std::int32_t index = 0;
    for (const Prim& p : prims) {
        if (p.elem.header.typeID == API_PrimCtrl_HatchLinesBeginID && !p.heldLines.empty()) {
            API_PrimElement begin = p.elem;
            begin.header.drawIndex = ++index;
            if (const GSErrCode answer = proc(&begin, nullptr, nullptr, nullptr))
                return answer;
            const API_Prim_Head head = Make(API_PrimLineID, p.linePen, 1, p.elem.header.layer).elem.header;
            for (std::size_t k = 0; k + 1 < p.heldLines.size(); k += 2) {
                API_PrimElement line = FillLine(head, p.heldLines[k], p.heldLines[k + 1]);
                line.header.drawIndex = ++index;
                if (const GSErrCode answer = proc(&line, nullptr, nullptr, nullptr))
                    return answer;
            }
            continue;
        }
        API_PrimElement elem = p.elem;
        elem.header.drawIndex = ++index;
        const void* par1 = nullptr;
        const void* par2 = nullptr;
        const void* par3 = nullptr;
        switch (elem.header.typeID) {
            case API_PrimTextID:
                par1 = p.hasText ? static_cast<const void*>(p.text.c_str()) : nullptr;
                break;
            case API_PrimPLineID:
                par1 = p.coords.empty() ? nullptr : p.coords.data();
                break;
            case API_PrimPolyID:
                par1 = p.coords.empty() ? nullptr : p.coords.data();
                par2 = p.ends.empty() ? nullptr : p.ends.data();
                par3 = p.arcs.empty() ? nullptr : p.arcs.data();
                break;
            case API_PrimCtrl_HatchBorderBeginID:
                par1 = p.hasBorder ? &p.border : nullptr;
                break;
            case API_PrimCtrl_ElemRefID:
                par1 = &p.ref;
                break;
            default: break;
        }
        if (const GSErrCode answer = proc(&elem, par1, par2, par3))
            return answer;
    }
    return NoError;
}

void SetScripted(const API_Guid& guid, PrimList prims) { Scripted()[APIGuid2GSGuid(guid)] = std::move(prims); }

const PrimList* FindScripted(const API_Guid& guid)
{
    const auto it = Scripted().find(APIGuid2GSGuid(guid));
    return it == Scripted().end() ? nullptr : &it->second;
}

void ClearScripted() { Scripted().clear(); }

PrimList Generate(const HostModel::RecElem& element, const API_ElementMemo& memo, FillLookup fillOf)
{
    return Generate(HostModel::ElemOf(element), memo, fillOf);
}

PrimList GenerateForDelivery(const HostModel::RecElem& element, const API_ElementMemo& memo, FillLookup fillOf)
{
    return ElementPrims(HostModel::ElemOf(element), memo, fillOf, true);
}

}  // namespace HostShapePrims
