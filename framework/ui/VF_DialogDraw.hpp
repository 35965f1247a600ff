// Drawing into dialog items: one target that hides whether the item is a user
// item, a list-box cell or a list-view item and draws lines, arcs, frames and
// fills in item pixels, and the attribute previews drawn with it (pen swatch,
// fill swatch, line-type sample).
#pragma once

#include <cstdint>

#include "framework/ui/VF_Color.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/dg/NewDisplay.hpp"

struct VF_Rect {
    short top;
    short left;
    short bottom;
    short right;
};

enum VF_Dialog_ItemType : short {
    VF_Dialog_UserItem = 0,
    VF_Dialog_ListBox = 1,
    VF_Dialog_ListView = 2,
};

class VF_Dialog_Draw {
public:
    // A null argument makes every drawing call do nothing.
    VF_Dialog_Draw(DG::ItemUpdateEventArg const* arg, VF_Rect const& rect, VF_Dialog_ItemType type);

    void Line(short x1, short y1, short x2, short y2, VF_Color const& colour, short width) const;
    // Angles in radians; the arc sweeps from the begin to the end angle.
    void Arc(short cx, short cy, double radius, double begAngle, double endAngle, VF_Color const& colour,
             short width) const;
    // A frame of (left, top, right, bottom).
    void Rect(short left, short top, short right, short bottom, VF_Color const& colour, short width) const;
    // A solid fill in the foreground colour, or, with a pattern, the 8 x 8
    // pattern in foreground over background.
    void FillRect(VF_Rect const& rect, VF_Color const& fore, VF_Color const& back, unsigned char const* pattern) const;
    static void FillRectPriv(NewDisplay::NativeContext& context, VF_Rect const& rect, VF_Color const& fore,
                             VF_Color const& back, unsigned char const* pattern);

    VF_Rect const& GetRect() const { return fRect; }
    // The target's own rectangle moved to the origin.
    VF_Rect OriginRect() const;

private:
    template <class Draw>
    void WithContext(Draw draw) const;

    DG::ItemUpdateEventArg const* fArg;
    VF_Rect fRect;
    VF_Dialog_ItemType fType;
};
