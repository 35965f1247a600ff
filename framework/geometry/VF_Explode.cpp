// Explosion of host elements into typed lists of drawing primitives.
#include "framework/geometry/VF_Explode.hpp"

#include <cmath>
#include <cstring>

#include "framework/core/quendra.hpp"
#include "framework/geometry/VF_Arc.hpp"

// The host's callback is a free function without a context argument, so it finds its exploder
// here. This is the head of a chain linked through previous; null means no exploder exists.
VF_Explode* gVFExplode = nullptr;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The angle of p around c in [0, 2π); 0 for a point on the centre.
double AngleAround(API_Coord const& c, API_Coord const& p)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    // Unlike VF_Arc::PointAngle, this measures the distance to the centre and not each axis
    // separately.
    if (std::hypot(dx, dy) < 1e-5)
        return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

// A primitive made from a polygon's edge: only the type, the shared header
// fields and the line width come from the polygon; everything else is zero.
API_PrimElement SubPrim(API_PrimPoly const& poly, API_PrimTypeID type)
{
    API_PrimElement out;
    std::memset(&out, 0, sizeof out);
    out.header = poly.head;
    // Set after the header is copied, because that header still carries the polygon's own type.
    out.header.typeID = type;
    if (type == API_PrimArcID)
        out.arc.lineWidth = poly.lineWidth;
    else
        out.line.lineWidth = poly.lineWidth;
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

VF_Explode_Text::VF_Explode_Text() : elemType(API_ElemType_None), belong(VF_Prim_Belong_None), type(VF_Prim_Type_None)
{
    std::memset(&prim, 0, sizeof prim);
}

VF_Explode_Text::VF_Explode_Text(API_ElemTypeID const& elemType_, VF_Prim_Belong const& belong_,
                                 VF_Prim_Type const& type_, API_PrimText const& prim_, VF_String const& text_)
    : elemType(elemType_), belong(belong_), type(type_), prim(prim_), text(text_)
{
}

// ---------------------------------------------------------------------------
// Life cycle

VF_Explode::VF_Explode() : VF_Explode(false) {}

VF_Explode::VF_Explode(bool split) : previous(gVFExplode)
{
    // Reset has to precede the next assignment, since it switches splitting off.
    Reset();
    splitPolys = split;
    // From here the chain holds this object's address, so the exploder must not move while it
    // lives.
    gVFExplode = this;
}

VF_Explode::~VF_Explode()
{
    // Give the callback back to the exploder that was current before this one.
    // When this one is not current (destroyed out of order), it is only taken
    // out of the chain, so the current exploder keeps working.
    if (gVFExplode == this) {
        gVFExplode = previous;
    } else {
        // With A, B and C created in that order, destroying B finds C and links it to A.
        for (VF_Explode* e = gVFExplode; e != nullptr; e = e->previous) {
            if (e->previous == this) {
                e->previous = previous;
                break;
            }
        }
    }
}

void VF_Explode::ClearContext()
{
    // Drops flags that an unmatched begin marker may have left set. The record lists are not
    // touched, so successive explosions add to them until Reset is called.
    elemType = API_ElemType_None;
    inHatchBorder = inHatchLines = inSection = inSection2 = 0;
    std::memset(&hatchBorder, 0, sizeof hatchBorder);
}

void VF_Explode::Reset()
{
    ClearContext();
    hotspots.Reset();
    points.Reset();
    lines.Reset();
    arcs.Reset();
    texts.Reset();
    plines.Reset();
    polys.Reset();
    polyCoords.Reset();
    polyEnds.Reset();
    polyArcs.Reset();
    plineCoords.Reset();
    // Options return to their defaults as well: splitting off and all kinds of primitive
    // collected. Choices made before a Reset have to be made again.
    splitPolys = false;
    getHotspots = getPoints = getLines = getArcs = getTexts = getPLines = getTriangles = getPolys = true;
}

// ---------------------------------------------------------------------------
// Exploding

GSErrCode VF_Explode::Explode(API_Elem_Head const& head)
{
    // The host calls back through the global: make sure it reaches this
    // exploder for the length of the call, whichever one is current.
    VF_Explode* const current = gVFExplode;
    gVFExplode = this;
    // Must be set before the host call, because the record makers stamp this type on what they
    // store during it.
    elemType = quendra::ElementHelpers::GetTypeId(head);
    const GSErrCode err = ACAPI_Element_ShapePrims(head, VF_Explode_Element);
    elemType = API_ElemType_None;
    // Restored on failure too, so an exploder that was not current does not stay in charge of the
    // callback.
    gVFExplode = current;
    return err;
}

GSErrCode VF_Explode::SingleElement(API_Elem_Head const& head)
{
    ClearContext();
    return Explode(head);
}

GSErrCode VF_Explode::SingleElement(API_Element const& element) { return SingleElement(element.header); }

GSErrCode VF_Explode::MoreElements(VF_List<API_Elem_Head>& heads)
{
    ClearContext();
    GSErrCode err = NoError;
    // A failing element does not stop the rest. The code returned is that of the last element, and
    // NoError for an empty list.
    for (long i = 0; i < heads.GetCount(); ++i)
        err = Explode(heads[i]);
    return err;
}

GSErrCode VF_Explode::MoreElements(VF_List<API_Element>& elements)
{
    ClearContext();
    GSErrCode err = NoError;
    for (long i = 0; i < elements.GetCount(); ++i)
        err = Explode(elements[i].header);
    return err;
}

VF_Prim_Type VF_Explode::CurrentType() const
{
    // The order of the tests is a priority: a hatch border drawn inside a section is reported as a
    // hatch border, and the second section marker wins over the first.
    if (inHatchBorder)
        return VF_Prim_Type_HatchBorder;
    if (inHatchLines)
        return VF_Prim_Type_HatchLines;
    if (inSection2)
        return VF_Prim_Type_Section2;
    if (inSection)
        return VF_Prim_Type_Section;
    return VF_Prim_Type_None;
}

void VF_Explode::Element(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3)
{
    if (prim == nullptr)
        return;
    // The meaning of the extra pointers depends on the type: characters for a text, nodes for a
    // polyline, and nodes, contour ends and arcs for a polygon. The get switches suppress records
    // only; the control markers below are handled regardless, so the context stays right when some
    // kinds are not collected.
    switch (prim->header.typeID) {
        case API_PrimPointID:
            if (getPoints)
                Point(prim);
            break;
        case API_PrimLineID:
            if (getLines)
                Line(prim, VF_Prim_Belong_Line, true);
            break;
        case API_PrimArcID:
            if (getArcs)
                Arc(prim, VF_Prim_Belong_Arc, true);
            break;
        case API_PrimTextID:
            if (getTexts)
                Text(prim, par1);
            break;
        case API_PrimPLineID:
            if (getPLines) {
                // The start index is read before the nodes are appended, so it points at this
                // polyline's first one.
                VF_Explode_PLine rec{elemType, VF_Prim_Belong_PLine, CurrentType(), prim->pline, true,
                                     plineCoords.GetCount()};
                plines.AddData(rec, -1);
                auto const* coords = static_cast<API_Coord const*>(par1);
                // Slot 0 is skipped, so the first node sits exactly at the stored start index.
                // Polygons differ: they keep their slot 0.
                for (long i = 1; coords != nullptr && i <= prim->pline.nCoords; ++i)
                    plineCoords.AddData(coords[i], -1);
            }
            break;
        case API_PrimTriID:
            if (getTriangles) {
                // The modulo closes the triangle: edges 0-1, 1-2 and 2-0. They go to the line list
                // under getTriangles, without asking getLines.
                for (int k = 0; k < 3; ++k) {
                    API_PrimElement edge;
                    std::memset(&edge, 0, sizeof edge);
                    edge.header = prim->tri.head;
                    edge.header.typeID = API_PrimLineID;
                    edge.line.c1 = prim->tri.c[k];
                    edge.line.c2 = prim->tri.c[(k + 1) % 3];
                    Line(&edge, VF_Prim_Belong_TriangleEdge, true);
                }
            }
            break;
        case API_PrimPolyID:
            if (getPolys)
                Poly(prim, par1, par2, par3);
            break;
        case API_PrimCtrl_HatchBorderBeginID:
            // Kept as a copy until the end marker, because each polygon record in between stores
            // it and PolySubPrims reads contourDrawn from it. Without data it is zeroed, so an
            // earlier border's values cannot linger.
            if (par1 != nullptr)
                std::memcpy(&hatchBorder, par1, sizeof hatchBorder);
            else
                std::memset(&hatchBorder, 0, sizeof hatchBorder);
            inHatchBorder = 1;
            break;
        case API_PrimCtrl_HatchBorderEndID:
            std::memset(&hatchBorder, 0, sizeof hatchBorder);
            inHatchBorder = 0;
            break;
        // These flags are plain switches, not counters, so one end marker clears the state however
        // many begin markers came before.
        case API_PrimCtrl_HatchLinesBeginID: inHatchLines = 1; break;
        case API_PrimCtrl_HatchLinesEndID: inHatchLines = 0; break;
        case API_PrimCtrl_SectionBeginID: inSection = 1; break;
        case API_PrimCtrl_SectionEndID: inSection = 0; break;
        case API_PrimCtrl_Section2BeginID: inSection2 = 1; break;
        case API_PrimCtrl_Section2EndID: inSection2 = 0; break;
        // A reference starts another host call from within this callback; its primitives arrive
        // here again before RefID returns.
        case API_PrimCtrl_ElemRefID: RefID(static_cast<API_PrimElemRef const*>(par1)); break;
        default: break;
    }
}

GSErrCode VF_Explode_Element(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3)
{
    // Without an exploder the primitive is dropped and the host still gets NoError.
    if (gVFExplode != nullptr)
        gVFExplode->Element(prim, par1, par2, par3);
    return NoError;
}

// ---------------------------------------------------------------------------
// Record makers

void VF_Explode::Point(API_PrimElement const* prim)
{
    VF_Explode_Point rec{elemType, VF_Prim_Belong_Point, CurrentType(), prim->point};
    points.AddData(rec, -1);
}

void VF_Explode::Line(API_PrimElement const* prim, VF_Prim_Belong belong, bool flag)
{
    // The flag is true for primitives the host sent directly; edges cut from polygons carry the
    // border's contourDrawn value instead.
    VF_Explode_Line rec{elemType, belong, CurrentType(), prim->line, flag};
    lines.AddData(rec, -1);
}

void VF_Explode::Arc(API_PrimElement const* prim, VF_Prim_Belong belong, bool flag)
{
    VF_Explode_Arc rec{elemType, belong, CurrentType(), prim->arc, flag};
    if (rec.prim.swapBegEnd) {
        // The record holds the arc counter-clockwise; with the angles put back
        // the swap byte no longer applies.
        const double a = rec.prim.begAng;
        rec.prim.begAng = rec.prim.endAng;
        rec.prim.endAng = a;
        rec.prim.swapBegEnd = false;
    }
    arcs.AddData(rec, -1);
}

void VF_Explode::Text(API_PrimElement const* prim, void const* par1)
{
    auto const* units = static_cast<GS::UniChar const*>(par1);
    // A missing or empty text is stored as the word ERROR, so the record is never blank.
    const VF_String content = (units != nullptr && units[0] != 0) ? VF_String(units) : VF_String("ERROR", VF_String::EncASCII);
    texts.AddData(VF_Explode_Text(elemType, VF_Prim_Belong_Text, CurrentType(), prim->text, content), -1);
}

void VF_Explode::Poly(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3)
{
    // The three start indexes are taken before anything is appended, so they mark where this
    // polygon's data begins in the shared lists.
    VF_Explode_Poly rec{elemType, VF_Prim_Belong_Poly, CurrentType(), prim->poly, hatchBorder,
                        polyCoords.GetCount(), polyEnds.GetCount(), polyArcs.GetCount()};
    auto const* coords = static_cast<API_Coord const*>(par1);
    auto const* ends = static_cast<std::int32_t const*>(par2);
    auto const* parcs = static_cast<API_PolyArc const*>(par3);
    // Data the host did not pass count as none, so that the record's counts
    // never point past what the lists hold.
    if (coords == nullptr || prim->poly.nCoords < 0)
        rec.prim.nCoords = 0;
    if (ends == nullptr || prim->poly.nSubPolys < 0)
        rec.prim.nSubPolys = 0;
    if (parcs == nullptr || prim->poly.nArcs < 0)
        rec.prim.nArcs = 0;
    // Inclusive bound: slot 0 is copied too, so the host's numbering from 1 still works and node j
    // is found at firstCoord + j.
    for (long i = 0; coords != nullptr && i <= rec.prim.nCoords; ++i)
        polyCoords.AddData(coords[i], -1);
    // The leading end is kept as well; contour c needs the ends at c - 1 and c.
    for (long i = 0; ends != nullptr && i <= rec.prim.nSubPolys; ++i)
        polyEnds.AddData(static_cast<long>(ends[i]), -1);
    // Arcs are numbered from 0 and need no extra slot. A null pointer has already set the count to
    // 0, so it is not read.
    for (long i = 0; i < rec.prim.nArcs; ++i)
        polyArcs.AddData(parcs[i], -1);
    polys.AddData(rec, -1);
    // The record must be in the list first, since the split works from its stored indexes. The
    // polygon itself stays, and its edges are added beside it.
    if (splitPolys)
        PolySubPrims(prim, polys.Last());
}

void VF_Explode::PolySubPrims(API_PrimElement const* prim, VF_Explode_Poly& poly)
{
    // Copies: adding records below may not move these lists, but keep the
    // polygon's own numbers apart from the list it lives in.
    const API_PrimPoly head = prim->poly;
    const long fc = poly.firstCoord, fe = poly.firstEnd, fa = poly.firstArc;
    const long nCoords = poly.prim.nCoords, nContours = poly.prim.nSubPolys, nArcs = poly.prim.nArcs;
    const bool flag = hatchBorder.contourDrawn;
    for (long c = 1; c <= nContours; ++c) {
        // With ends 0, 4, 8 the second contour runs from node 5 to node 8 and gives the edges 5-6,
        // 6-7 and 7-8.
        const long from = polyEnds[fe + c - 1] + 1;
        const long to = polyEnds[fe + c];
        for (long j = from; j < to; ++j) {
            if (j < 1 || j + 1 > nCoords)
                continue;  // an end index past the coordinates: nothing to cut
            const API_Coord p = polyCoords[fc + j];
            const API_Coord q = polyCoords[fc + j + 1];
            long arc = -1;
            // The begIndex values count nodes within this polygon, so they are compared with j and
            // not with the position in the shared list.
            for (long k = 0; k < nArcs && arc < 0; ++k)
                if (polyArcs[fa + k].begIndex == j)
                    arc = k;
            if (arc >= 0) {
                const double sweep = polyArcs[fa + arc].arcAngle;
                VF_Arc geo;
                geo.Set(p, q, sweep);
                API_PrimElement out = SubPrim(head, API_PrimArcID);
                out.arc.origC = geo.centre;
                out.arc.r = geo.radius;
                out.arc.ratio = 1.0;
                // The record runs counter-clockwise, so a negative sweep swaps the ends: from π/2
                // to 0 with sweep -π/2 is stored as 0 to π/2. The zeroed swap byte makes Arc keep
                // these angles as they are.
                out.arc.begAng = AngleAround(geo.centre, sweep > 0.0 ? p : q);
                out.arc.endAng = AngleAround(geo.centre, sweep > 0.0 ? q : p);
                // Called directly and not through Element, so getArcs does not filter these edges;
                // getLines likewise has no effect on the straight ones.
                Arc(&out, VF_Prim_Belong_Poly, flag);
            } else {
                API_PrimElement out = SubPrim(head, API_PrimLineID);
                out.line.c1 = p;
                out.line.c2 = q;
                Line(&out, VF_Prim_Belong_Poly, flag);
            }
        }
    }
}

GSErrCode VF_Explode::RefID(API_PrimElemRef const* ref)
{
    if (ref == nullptr)
        return APIERR_BADPARS;
    // Saved because the referenced element's primitives must carry its own type, while those that
    // follow belong to the outer element again.
    const API_ElemTypeID saved = elemType;
    elemType = quendra::ElementHelpers::GetTypeId(*ref);
    API_Elem_Head head;
    // The host call gets just the guid and the type; the other header fields are zero.
    std::memset(&head, 0, sizeof head);
    head.guid = ref->guid;
    quendra::ElementHelpers::SetTypeId(head, quendra::ElementHelpers::GetTypeId(*ref));
    // Called without going through ClearContext, so the hatch and section flags in force at the
    // reference also apply to the primitives it brings.
    const GSErrCode err = ACAPI_Element_ShapePrims(head, VF_Explode_Element);
    elemType = saved;
    return err;
}
