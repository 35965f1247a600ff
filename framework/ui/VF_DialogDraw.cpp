/*
 * Draws shapes into dialog items and list cells, and builds previews of pens, fills and line types
 * from them. Each drawing call opens a host context through WithContext, draws, and lets it go
 * again. Unless the caller gives a rectangle, a preview fills the item's own one moved to the
 * origin. The Dlg wrappers at the end make the drawing target from the host's update event and
 * forward to the previews. Line types take the most work: their definition is fetched, scaled to
 * pixels and repeated up to the right edge.
 */
#include "framework/ui/VF_DialogDraw.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/core/VF_Attribute.hpp"

const VF_Color gVF_Black_Color = {0, 0, 0};
const VF_Color gVF_White_Color = {255, 255, 255};

namespace {

Gfx::Color ToGfx(VF_Color const& c)
{
    // The host takes the low byte of each channel.
    return Gfx::Color(static_cast<std::uint8_t>(c.red & 0xFF), static_cast<std::uint8_t>(c.green & 0xFF),
                      static_cast<std::uint8_t>(c.blue & 0xFF), 255);
}

// Nearest integer, halves upwards.
short Round(double v) { return static_cast<short>(std::floor(v + 0.5)); }

}  // namespace

// The event is kept as a pointer, not copied, so it must outlive this object.
VF_Dialog_Draw::VF_Dialog_Draw(DG::ItemUpdateEventArg const* arg, VF_Rect const& rect, VF_Dialog_ItemType type)
    : fArg(arg), fRect(rect), fType(type)
{
}

VF_Rect VF_Dialog_Draw::OriginRect() const
{
    // VF_Rect lists top, left, bottom, right. Top 10, left 20, bottom 30, right 100 becomes 0, 0,
    // 20, 80.
    return VF_Rect{0, 0, static_cast<short>(fRect.bottom - fRect.top), static_cast<short>(fRect.right - fRect.left)};
}

// Runs draw on a context chosen by fType, so fType has to match the event behind fArg. Without an
// event nothing is drawn and draw isn't called. The callbacks take the context as NativeContext,
// which lets one lambda serve all three kinds.
template <class Draw>
void VF_Dialog_Draw::WithContext(Draw draw) const
{
    if (fArg == nullptr)
        return;
    // The context fits the item kind and is released before the call returns.
    switch (fType) {
    case VF_Dialog_ListBox: {
        NewDisplay::ListBoxUpdateEventContext context(*fArg);
        draw(context);
        break;
    }
    case VF_Dialog_ListView: {
        NewDisplay::ListViewUpdateEventContext context(*fArg);
        draw(context);
        break;
    }
    default: {
        NewDisplay::UserItemUpdateNativeContext context(*fArg);
        draw(context);
        break;
    }
    }
}

void VF_Dialog_Draw::Line(short x1, short y1, short x2, short y2, VF_Color const& colour, short width) const
{
    WithContext([&](NewDisplay::NativeContext& c) {
        // The pen position is saved here and put back at the end, so drawing a line doesn't move
        // the pen for whatever draws next.
        double px = 0, py = 0;
        c.GetPenPosition(px, py);
        c.SetForeColor(ToGfx(colour));
        c.SetLineWidth(width);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        c.MoveTo(px, py);
    });
}

void VF_Dialog_Draw::Arc(short cx, short cy, double radius, double begAngle, double endAngle, VF_Color const& colour,
                         short width) const
{
    WithContext([&](NewDisplay::NativeContext& c) {
        c.SetForeColor(ToGfx(colour));
        c.SetLineWidth(width);
        NewDisplay::DisplayArc arc;
        arc.centerX = cx;
        arc.centerY = cy;
        arc.radius = radius;
        arc.begAngle = begAngle;
        // The host wants a sweep rather than an end angle: from pi/2 to pi it is pi/2.
        arc.sweepAngle = endAngle - begAngle;
        c.DrawArc(arc);
    });
}

void VF_Dialog_Draw::Rect(short left, short top, short right, short bottom, VF_Color const& colour, short width) const
{
    WithContext([&](NewDisplay::NativeContext& c) {
        c.SetForeColor(ToGfx(colour));
        c.SetLineWidth(width);
        c.FrameRect(left, top, right, bottom);
    });
}

void VF_Dialog_Draw::FillRect(VF_Rect const& rect, VF_Color const& fore, VF_Color const& back,
                              unsigned char const* pattern) const
{
    WithContext([&](NewDisplay::NativeContext& c) { FillRectPriv(c, rect, fore, back, pattern); });
}

void VF_Dialog_Draw::FillRectPriv(NewDisplay::NativeContext& c, VF_Rect const& r, VF_Color const& fore,
                                  VF_Color const& back, unsigned char const* pattern)
{
    // Without a pattern this is a plain fill in the fore colour, and back plays no part.
    if (pattern == nullptr) {
        c.SetForeColor(ToGfx(fore));
        c.FillRect(r.left, r.top, r.right, r.bottom);
        return;
    }
    c.SetBackColor(ToGfx(back));
    c.SetForeColor(ToGfx(fore));
    c.SetFillPattern(pattern);
    // The first corner is repeated as the fifth point to close the outline.
    c.FillPolygon({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}});
}

// ---- previews --------------------------------------------------------------

namespace {

VF_Rect RectOf(VF_Dialog_Draw const& target, VF_Rect const* rect)
{
    return rect != nullptr ? *rect : target.OriginRect();
}

// Pixels per line-type unit.
double LineTypeScale(API_LinetypeType const& lt)
{
    // The two branches meet at 2.822, since 7.963684 is 2.822 squared. Above it the drawn height
    // stays near 8 pixels however tall the definition is: height 5 gives a scale of about 1.593,
    // and 5 times that is 7.96.
    auto base = [](double h) { return h <= 2.822 ? 2.822 : 7.963684 / h; };
    // A scale-independent line type is drawn at its defined scale; a define
    // scale of 0 (or nonsense) gives no such scale, so it is drawn as any
    // other line type rather than divided by 0.
    if ((lt.head.flags & APILine_ScaleIndependent) != 0 && lt.defineScale > 0.0 && std::isfinite(lt.defineScale)) {
        // The height is converted first and the factor applied again to the result. A define scale
        // of 100 gives f = 10, so height 0.5 counts as 5, base answers about 1.593 and the scale
        // is 15.93, again 7.96 pixels high.
        const double f = 1000.0 / lt.defineScale;
        return f * base(lt.height * f);
    }
    return base(lt.height);
}

// Draws the items of one repetition, shifted right by x0 and centred on yMid. Clipping is done at
// the right edge xEnd only. It holds a reference to the target and must not outlive it.
struct LinePass {
    VF_Dialog_Draw const& target;
    VF_Color colour;
    short xEnd;
    short yMid;

    void Segment(double x1, double y1, double x2, double y2, double s, double x0) const
    {
        const short X1 = Round(x1 * s + x0);
        const short X2 = Round(x2 * s + x0);
        const double Y1 = y1 * s + yMid;
        const double Y2 = y2 * s + yMid;
        if (X1 <= xEnd && X2 <= xEnd) {
            target.Line(X1, Round(Y1), X2, Round(Y2), colour, 1);
            return;
        }
        if (X1 > xEnd && X2 > xEnd)
            return;
        // X1 != X2 here: one lies on each side of xEnd.
        const double Yc = (xEnd * (Y2 - Y1) + X2 * Y1 - X1 * Y2) / static_cast<double>(X2 - X1);
        if (X1 <= xEnd)
            target.Line(X1, Round(Y1), xEnd, Round(Yc), colour, 1);
        else
            target.Line(xEnd, Round(Yc), X2, Round(Y2), colour, 1);
    }

    void ArcItem(API_LineItems const& it, double s, double x0) const
    {
        // An arc isn't cut at the edge but left out whole. The test takes the full circle, so
        // centre 95 and radius 10 fail against an edge at 100 even if the arc itself lies on the
        // left side.
        if (Round(it.itemRadius * s + it.itemBegPos.x * s + x0) > xEnd)
            return;
        const short dx = Round((it.itemBegPos.x + it.itemRadius * std::cos(it.itemBegAngle)) * s + x0);
        const short dy = Round((it.itemBegPos.y + it.itemRadius * std::sin(it.itemBegAngle)) * s + yMid);
        target.Line(dx, dy, dx, dy, colour, 1);
        target.Arc(Round(it.itemBegPos.x * s + x0), Round(it.itemBegPos.y * s + yMid), it.itemRadius * s,
                   it.itemBegAngle, it.itemEndAngle, colour, 1);
    }
};

// Brings a symbol item into its line (kind 7) or arc (kind 9) form; false for
// a kind that draws nothing.
bool Normalize(API_LineItems& it, double s)
{
    const double p = it.itemCenterOffs;
    auto line = [&it](double x1, double y1, double x2, double y2) {
        it.itemType = API_LtypItem_Line;
        it.itemBegPos = {x1, y1};
        it.itemEndPos = {x2, y2};
    };
    switch (it.itemType) {
    // Dividing by s cancels the scaling done later in Segment, so the separator reaches 4 pixels
    // to either side of the middle at any scale.
    case API_LtypItem_Separator: line(p, 4.0 / s, p, -4.0 / s); return true;
    case API_LtypItem_CenterDot: line(p, 0, p, 0); return true;
    case API_LtypItem_CenterLine: line(p, 0, p + it.itemLength, 0); return true;
    case API_LtypItem_Dot: line(it.itemBegPos.x, it.itemBegPos.y, it.itemBegPos.x, it.itemBegPos.y); return true;
    case API_LtypItem_RightAngle:
    case API_LtypItem_Parallel:
        line(it.itemBegPos.x, it.itemBegPos.y, it.itemBegPos.x + it.itemLength, it.itemBegPos.y);
        return true;
    case API_LtypItem_Line: return true;
    case API_LtypItem_Circle:
        it.itemType = API_LtypItem_Arc;
        it.itemBegAngle = 0.0;
        it.itemEndAngle = 2.0 * M_PI;
        return true;
    case API_LtypItem_Arc: return true;
    default: return false;
    }
}

// Bounds the repetition loops, which would never reach the right edge if a pattern had no length.
// It also limits a preview to 100 repetitions.
constexpr int kMaxPasses = 100;

}  // namespace

void VF_Attribute::PreviewPen(VF_Dialog_Draw const& target, API_RGBColor const& pen, VF_Rect const* rect)
{
    const VF_Rect r = RectOf(target, rect);
    // Channels are expected as fractions from 0 to 1 and the product is cut, not rounded: 0.5
    // gives 127 and 1.0 gives 255.
    const VF_Color c = {static_cast<unsigned short>(pen.f_red * 255.0), static_cast<unsigned short>(pen.f_green * 255.0),
                        static_cast<unsigned short>(pen.f_blue * 255.0)};
    target.FillRect(r, c, c, nullptr);
    target.Rect(r.left, r.top, r.right, r.bottom, gVF_Black_Color, 1);
}

void VF_Attribute::PreviewFillType(VF_Dialog_Draw const& target, unsigned char const* pattern, VF_Color const& frame,
                                   VF_Color const& fore, VF_Color const& back, VF_Rect const* rect)
{
    const VF_Rect r = RectOf(target, rect);
    target.FillRect(r, fore, back, pattern);
    // The frame comes after the fill, which would otherwise cover it.
    target.Rect(r.left, r.top, r.right, r.bottom, frame, 1);
}

GSErrCode VF_Attribute::PreviewLineType(VF_Dialog_Draw const& target, API_LinetypeType const& lt,
                                        VF_Color const& colour, VF_Rect const* rect)
{
    const VF_Rect r = RectOf(target, rect);
    const short left = r.left;
    const short yMid = static_cast<short>((r.top + r.bottom) / 2);
    // Taking the absolute width keeps xEnd to the right of left even when the rectangle's sides
    // are swapped.
    const short xEnd = static_cast<short>(left + std::abs(r.right - r.left));

    API_AttributeDef defs;
    // Zeroed first so that a handle the host doesn't fill stays null, which the tests on the dash
    // and symbol items depend on.
    std::memset(&defs, 0, sizeof defs);
    // The dashes and symbol items are read from the handles in defs, not from lt. From here on
    // both exits must dispose of them.
    const GSErrCode err = ACAPI_Attribute_GetDef(API_AttrType_Linetype, lt.head.index, &defs);
    if (err != NoError) {
        ACAPI_DisposeAttrDefsHdls(&defs);
        return err;
    }
    const double s = LineTypeScale(lt);
    const LinePass pass{target, colour, xEnd, yMid};

    if (lt.type == API_LtypSolid) {
        target.Line(left, yMid, xEnd, yMid, colour, 1);
    } else if (lt.type == API_LtypDashed && defs.ltype_dashItems != nullptr) {
        // The handle carries no count, so it follows from the size in bytes divided by the size of
        // one record.
        const GSSize n = BMGetHandleSize(reinterpret_cast<GSHandle>(defs.ltype_dashItems)) / sizeof(API_DashItems);
        const API_DashItems* items = *defs.ltype_dashItems;
        // x keeps its fraction and is rounded only for drawing, so rounding errors don't add up
        // over many dashes. With left 0, edge 10, dash 4 and gap 2 pixels, the dashes run 0 to 4
        // and 6 to 10, and the second one ends the loop.
        double x = left;
        short start = left;
        // An empty list draws nothing and never enters the loop.
        bool done = n == 0;
        for (int p = 0; p < kMaxPasses && !done; ++p) {
            for (GSSize i = 0; i < n && !done; ++i) {
                x = std::min(x + items[i].dash * s, static_cast<double>(xEnd));
                const short rx = Round(x);
                // A dash shorter than half a pixel still shows one pixel.
                target.Line(start, yMid, rx == start ? static_cast<short>(start + 1) : rx, yMid, colour, 1);
                if (x >= xEnd) {
                    done = true;
                    break;
                }
                x += items[i].gap * s;
                // A gap that reaches the edge ends the line here; otherwise the next dash would
                // start there and show a stray pixel.
                if (x >= xEnd) {
                    done = true;
                    break;
                }
                start = Round(x);
            }
        }
    } else if (lt.type == API_LtypSymbol && defs.ltype_lineItems != nullptr) {
        const GSSize n = BMGetHandleSize(reinterpret_cast<GSHandle>(defs.ltype_lineItems)) / sizeof(API_LineItems);
        // Normalize alters these records directly. They belong to the definition fetched above, so
        // the caller's lt stays as it was.
        API_LineItems* items = *defs.ltype_lineItems;
        double x0 = left;
        int passes = 0;
        if (n > 0) {
            // The first repetition is drawn before the edge is tested. A period of 8 pixels over a
            // width of 100 takes 13 passes, the last starting at 96.
            do {
                for (GSSize i = 0; i < n; ++i) {
                    API_LineItems& it = items[i];
                    if (!Normalize(it, s))
                        continue;
                    if (it.itemType == API_LtypItem_Line)
                        pass.Segment(it.itemBegPos.x, it.itemBegPos.y, it.itemEndPos.x, it.itemEndPos.y, s, x0);
                    else
                        pass.ArcItem(it, s, x0);
                }
                x0 += lt.period * s;
                ++passes;
            } while (x0 < xEnd && passes < kMaxPasses);
        }
    }
    // A type that matched no branch, or one whose items are absent, also ends here with NoError
    // and nothing drawn.
    ACAPI_DisposeAttrDefsHdls(&defs);
    return NoError;
}

// ---- item wrappers ---------------------------------------------------------

namespace {

VF_Rect CellRect(DG::ListBoxUpdateEventArg const& arg)
{
    // The last row and column are size minus one: a cell 20 high and 100 wide gives 0, 0, 19, 99.
    return VF_Rect{0, 0, static_cast<short>(arg.GetHeight() - 1), static_cast<short>(arg.GetWidth() - 1)};
}

VF_Rect ItemRect(DG::UserItemUpdateEventArg const& arg)
{
    const DGRect& r = arg.GetRect();
    // This rectangle keeps the item's position in the dialog; OriginRect moves it to 0, 0 when a
    // preview gets no rectangle of its own.
    return VF_Rect{r.top, r.left, r.bottom, r.right};
}

}  // namespace

void VF_Attribute::DlgPenPreview(DG::ListBoxUpdateEventArg const& arg, API_RGBColor const& pen, VF_Rect const* rect)
{
    // The temporary target lasts until the preview call returns, which is as long as its pointer
    // to arg is needed.
    PreviewPen(VF_Dialog_Draw(&arg, CellRect(arg), VF_Dialog_ListBox), pen, rect);
}

void VF_Attribute::DlgPenPreview(DG::UserItemUpdateEventArg const& arg, API_RGBColor const& pen, VF_Rect const* rect)
{
    PreviewPen(VF_Dialog_Draw(&arg, ItemRect(arg), VF_Dialog_UserItem), pen, rect);
}

void VF_Attribute::DlgFillTypePreview(DG::ListBoxUpdateEventArg const& arg, API_FilltypeType const& fill,
                                      VF_Rect const* rect)
{
    // The pattern bits are shown in black on white inside a black frame, whatever pens the fill
    // itself would use.
    PreviewFillType(VF_Dialog_Draw(&arg, CellRect(arg), VF_Dialog_ListBox), fill.bitPat, gVF_Black_Color,
                    gVF_Black_Color, gVF_White_Color, rect);
}

GSErrCode VF_Attribute::DlgLineTypePreview(DG::ListBoxUpdateEventArg const& arg, API_LinetypeType const& lt,
                                           VF_Rect const* rect)
{
    // Unlike the pen and fill wrappers this one has an error to pass on, as the preview must first
    // fetch the definition from the host.
    return PreviewLineType(VF_Dialog_Draw(&arg, CellRect(arg), VF_Dialog_ListBox), lt, gVF_Black_Color, rect);
}
