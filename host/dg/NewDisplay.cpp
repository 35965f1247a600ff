/*
 * Records drawing instead of showing it. A context takes its key from the update argument, holds
 * pen, colours and pattern, and appends each shape with the settings of that moment to the list
 * under its key; images go to a separate recorder. Rubber lines and arcs are grouped by invocation
 * in the same shared state, which the query functions hand out by reference.
 */
#include "host/dg/NewDisplay.hpp"

#include <cstring>
#include <string>

#include "host/types/CallLog.hpp"

namespace {

struct State {
    std::map<HostDrawing::DisplayKey, std::vector<HostDrawing::DrawOp>> lists;
    std::vector<HostDrawing::RubberInvocation> rubber;
    // While true, the last element of rubber is the group that receives drawings.
    bool rubberOpen = false;
    int contexts = 0;
};

State& S()
{
    static State state;
    return state;
}

}  // namespace

namespace NewDisplay {

NativeContext::NativeContext(const DG::ItemUpdateEventArg& arg)
    : key_(arg.GetDialogId(), arg.GetItemId(), arg.GetRow(), arg.GetTabField())
{
    ++S().contexts;
}

NativeContext::~NativeContext() { --S().contexts; }

void NativeContext::SetForeColor(const Gfx::Color& c) { fore_ = c; }
void NativeContext::SetBackColor(const Gfx::Color& c) { back_ = c; }
void NativeContext::SetLineWidth(double width) { width_ = width; }

void NativeContext::MoveTo(double x, double y)
{
    penX_ = x;
    penY_ = y;
}

void NativeContext::LineTo(double x, double y)
{
    HostDrawing::DrawOp op;
    op.kind = HostDrawing::DrawOp::Kind::Line;
    op.fore = fore_;
    op.back = back_;
    op.width = width_;
    // The line starts at the pen, which then moves to its end: MoveTo(0, 0), LineTo(10, 0),
    // LineTo(10, 5) records 0 0 10 0 and then 10 0 10 5.
    op.v = {penX_, penY_, x, y};
    S().lists[key_].push_back(op);
    penX_ = x;
    penY_ = y;
}

void NativeContext::GetPenPosition(double& x, double& y) const
{
    x = penX_;
    y = penY_;
}

void NativeContext::FrameRect(double left, double top, double right, double bottom)
{
    HostDrawing::DrawOp op;
    op.kind = HostDrawing::DrawOp::Kind::FrameRect;
    op.fore = fore_;
    op.back = back_;
    op.width = width_;
    op.v = {left, top, right, bottom};
    S().lists[key_].push_back(op);
}

void NativeContext::FillRect(double left, double top, double right, double bottom)
{
    HostDrawing::DrawOp op;
    op.kind = HostDrawing::DrawOp::Kind::FillRect;
    op.fore = fore_;
    op.back = back_;
    op.width = width_;
    op.v = {left, top, right, bottom};
    S().lists[key_].push_back(op);
}

void NativeContext::SetFillPattern(const std::uint8_t pattern[8])
{
    // Copied, so the caller's array may go away. The pattern then applies to every later
    // FillPolygon of this context; FillRect does not use it.
    std::memcpy(pattern_, pattern, 8);
    patterned_ = true;
}

void NativeContext::FillPolygon(const std::vector<std::pair<double, double>>& points)
{
    HostDrawing::DrawOp op;
    op.kind = HostDrawing::DrawOp::Kind::FillPolygon;
    op.fore = fore_;
    op.back = back_;
    op.width = width_;
    op.patterned = patterned_;
    std::memcpy(op.pattern, pattern_, 8);
    // Points are flattened in pairs, so a triangle gives six numbers.
    for (const auto& p : points) {
        op.v.push_back(p.first);
        op.v.push_back(p.second);
    }
    S().lists[key_].push_back(op);
}

void NativeContext::DrawArc(const DisplayArc& arc)
{
    HostDrawing::DrawOp op;
    op.kind = HostDrawing::DrawOp::Kind::Arc;
    op.fore = fore_;
    op.back = back_;
    op.width = width_;
    op.v = {arc.centerX, arc.centerY, arc.radius, arc.begAngle, arc.sweepAngle};
    S().lists[key_].push_back(op);
}

void NativeContext::DrawImage(const NativeImage& image, double scaleX, double scaleY, double angle, double x, double y,
                              bool, double opacity, std::int32_t filtering)
{
    // The display list gets no entry for an image; the key's four parts are copied into the record
    // instead.
    HostDrawnImage d;
    d.dialId = std::get<0>(key_);
    d.item = std::get<1>(key_);
    d.row = std::get<2>(key_);
    d.tabField = std::get<3>(key_);
    d.width = image.GetWidth();
    d.height = image.GetHeight();
    d.scaleX = scaleX, d.scaleY = scaleY, d.angle = angle, d.x = x, d.y = y;
    d.opacity = opacity, d.filtering = filtering;
    RecordDrawImage(d);
}

}  // namespace NewDisplay

namespace HostDrawing {

const std::vector<DrawOp>& DisplayList(short dialId, short item, short row, short tabField)
{
    static const std::vector<DrawOp> kNone;
    // Looked up with find because indexing would add an empty list for an item that was never
    // drawn. The static empty list keeps the returned reference valid.
    auto it = S().lists.find({dialId, item, row, tabField});
    return it != S().lists.end() ? it->second : kNone;
}

const std::map<DisplayKey, std::vector<DrawOp>>& DisplayLists() { return S().lists; }
void ClearDisplayLists() { S().lists.clear(); }
int OpenContexts() { return S().contexts; }

void BeginRubberInvocation()
{
    // Starts a new group even if one is open; a callback that draws nothing leaves an empty group.
    S().rubber.emplace_back();
    S().rubberOpen = true;
}

void EndRubberInvocation() { S().rubberOpen = false; }

void RecordRubberLine(const API_RubberLine& line)
{
    // The group opened here stays open, so a stray line followed by a stray arc share one group
    // until the next begin or end.
    if (!S().rubberOpen)
        BeginRubberInvocation();
    S().rubber.back().lines.push_back(line);
}

void RecordRubberArc(const API_RubberArc& arc)
{
    if (!S().rubberOpen)
        BeginRubberInvocation();
    S().rubber.back().arcs.push_back(arc);
}

const std::vector<RubberInvocation>& RubberInvocations() { return S().rubber; }

void Reset()
{
    // With two contexts alive, a count reset to 0 would fall to -2 as they are destroyed.
    const int contexts = S().contexts;
    S() = State();
    S().contexts = contexts;  // live context objects keep counting down
}

}  // namespace HostDrawing
