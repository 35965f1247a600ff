// A list box of a dialog turned into a small parameter editor: one row per
// parameter (length, pen, material, whole number, angle, fill type, line
// type), the value as text, previews of colours, fills and line types, and
// the dialog's edit field or attribute picker of the selected row's kind
// shown over the row.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/dg/NewDisplay.hpp"

class VF_Dialog_ParsListBox {
public:
    enum Kind : short { Length = 1, Pen = 2, Material = 3, Integer = 4, Angle = 5, FillType = 6, LineType = 7 };

    struct ParsListItem {
        short kind = 0;
        VF_String label;
        double realValue = 0.0;
        long intValue = 0;
        VF_String attrName;
        double color[3] = {0, 0, 0};
        int attrIndex = 0;
    };

    VF_List<ParsListItem> items;  // row n at position n - 1
    short dialId = 0;
    short listItem = 0;
    short lengthItem = 0;
    short materialItem = 0;
    short penItem = 0;
    short intItem = 0;
    short angleItem = 0;
    short fillItem = 0;
    short lineItem = 0;

    bool InitEvent(short dialog, short list, short length, short material, short pen, short integer, short angle,
                   short fill, short line);
    // Answers the selected row (0 when none).
    short ChangeEvent(short item);
    void UpdateEvent(short item, DG::ListBoxUpdateEventArg* arg);

    bool SetItemLength(short row, double value);
    bool SetItemInt(short row, long value);
    bool SetItemAngle(short row, double value);
    bool SetItemPen(short row, long index);
    bool SetItemMaterial(short row, long index);
    bool SetItemPolyFill(short row, long index);
    bool SetItemLine(short row, long index);

private:
    ParsListItem* Row(short row, short kind);
    bool SetNamedAttribute(short row, short kind, long index, short tab);
};
