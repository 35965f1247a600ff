// Drawing into dialog items. The add-on makes a drawing context on the
// update argument of a user item, a list-box cell or a list-view item and
// draws lines, frames, fills, pattern fills, polygons and arcs in item
// pixels. Headless: every call is recorded in a display list per (dialog,
// item, row, tab field), which tests read back. The same recorder keeps the
// rubber lines and arcs the add-on draws during graphic input ('DRLI',
// 'DRAR'), grouped by rubber-callback invocation.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "host/dg/DG.hpp"

namespace Gfx {

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    Color() = default;
    Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const Color&) const = default;
};

}  // namespace Gfx

namespace DG {

// The update argument of one item (or list cell) being drawn. Made for the
// duration of the drawing; the host gives it the item's rectangle.
class ItemUpdateEventArg {
public:
    ItemUpdateEventArg(short dialId, short item, short row, short tabField, const DGRect& rect)
        : dialId_(dialId), item_(item), row_(row), tabField_(tabField), rect_(rect)
    {
    }
    short GetDialogId() const { return dialId_; }
    short GetItemId() const { return item_; }
    short GetRow() const { return row_; }
    short GetTabField() const { return tabField_; }
    const DGRect& GetRect() const { return rect_; }
    short GetWidth() const { return static_cast<short>(rect_.right - rect_.left); }
    short GetHeight() const { return static_cast<short>(rect_.bottom - rect_.top); }
    double GetResolutionFactor() const { return 1.0; }

private:
    short dialId_, item_, row_, tabField_;
    DGRect rect_;
};

// A user item's update: the item's rectangle as the update message gives it.
class UserItemUpdateEventArg : public ItemUpdateEventArg {
public:
    UserItemUpdateEventArg(short dialId, short item, const DGUpdateData& data)
        : ItemUpdateEventArg(dialId, item, 0, 0, data.rect)
    {
    }
};

// A list-box cell's update: row and tab field from 1, the cell's rectangle.
class ListBoxUpdateEventArg : public ItemUpdateEventArg {
public:
    ListBoxUpdateEventArg(short dialId, short item, const DGUpdateData& data)
        : ItemUpdateEventArg(dialId, item, data.row, data.tabField, data.rect)
    {
    }
    short GetListItem() const { return GetRow(); }
    short GetTabFieldIndex() const { return GetTabField(); }
};

class ListViewUpdateEventArg : public ItemUpdateEventArg {
public:
    ListViewUpdateEventArg(short dialId, short item, short pos, const DGRect& rect)
        : ItemUpdateEventArg(dialId, item, pos, 0, rect)
    {
    }
};

}  // namespace DG

namespace NewDisplay {

struct DisplayArc {
    double centerX = 0, centerY = 0;
    double radius = 0;
    double begAngle = 0;    // radians
    double sweepAngle = 0;  // radians, counter-clockwise when positive
};

// One context on one update argument; every call goes to that item's list.
class NativeContext {
public:
    explicit NativeContext(const DG::ItemUpdateEventArg& arg);
    virtual ~NativeContext();
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    void SetForeColor(const Gfx::Color& c);
    void SetBackColor(const Gfx::Color& c);
    void SetLineWidth(double width);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void GetPenPosition(double& x, double& y) const;
    void FrameRect(double left, double top, double right, double bottom);
    void FillRect(double left, double top, double right, double bottom);
    // The 8 x 8 pattern of the next pattern fills: one byte per row.
    void SetFillPattern(const std::uint8_t pattern[8]);
    void FillPolygon(const std::vector<std::pair<double, double>>& points);
    void DrawArc(const DisplayArc& arc);
    // (dialog, item, row, tab field) of the item this context draws into:
    // pictures drawn through the context are recorded under it too.
    const std::tuple<short, short, short, short>& GetKey() const { return key_; }

private:
    std::tuple<short, short, short, short> key_;
    double penX_ = 0, penY_ = 0;
    Gfx::Color fore_{0, 0, 0};
    Gfx::Color back_{255, 255, 255};
    double width_ = 1.0;
    std::uint8_t pattern_[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    bool patterned_ = false;
};

class UserItemUpdateNativeContext : public NativeContext {
public:
    explicit UserItemUpdateNativeContext(const DG::ItemUpdateEventArg& arg) : NativeContext(arg) {}
};

class ListBoxUpdateEventContext : public NativeContext {
public:
    explicit ListBoxUpdateEventContext(const DG::ItemUpdateEventArg& arg) : NativeContext(arg) {}
};

class ListViewUpdateEventContext : public NativeContext {
public:
    explicit ListViewUpdateEventContext(const DG::ItemUpdateEventArg& arg) : NativeContext(arg) {}
};

}  // namespace NewDisplay

namespace HostDrawing {

struct DrawOp {
    enum class Kind { Line, FrameRect, FillRect, FillPolygon, Arc };
    Kind kind = Kind::Line;
    Gfx::Color fore;
    Gfx::Color back;
    double width = 1.0;
    bool patterned = false;  // fills: with the 8 x 8 pattern and both colours
    std::uint8_t pattern[8] = {};
    // Line: x1 y1 x2 y2; rectangles: left top right bottom; polygon: x y ...;
    // arc: centre x, centre y, radius, begin angle, sweep angle.
    std::vector<double> v;
};

// (dialog, item, row, tab field): row and field 0 for a user item.
using DisplayKey = std::tuple<short, short, short, short>;

const std::vector<DrawOp>& DisplayList(short dialId, short item, short row = 0, short tabField = 0);
const std::map<DisplayKey, std::vector<DrawOp>>& DisplayLists();
void ClearDisplayLists();
// Contexts alive now (each must be released before its drawing call returns).
int OpenContexts();

// ---- rubber drawing during graphic input ----
struct API_RubberLine {
    double x1, y1, z1, x2, y2, z2;
    std::int32_t lineThick;
};
struct API_RubberArc {
    double cx, cy, cz, r, angle, ratio, begAng, endAng;
    std::int32_t lineThick;
};
struct RubberInvocation {
    std::vector<API_RubberLine> lines;
    std::vector<API_RubberArc> arcs;
};

// The host starts one invocation before each call of a rubber callback;
// drawings outside any invocation go into a fresh one.
void BeginRubberInvocation();
void EndRubberInvocation();
void RecordRubberLine(const API_RubberLine& line);
void RecordRubberArc(const API_RubberArc& arc);
const std::vector<RubberInvocation>& RubberInvocations();

void Reset();

}  // namespace HostDrawing
