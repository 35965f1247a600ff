// List boxes: tab fields, rows, cells, selection, drawing suspension.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- list boxes ---------------------------------------------------------------

namespace {

// Keeps the tab fields and rows of list boxes and counts their redraws. A call goes through List
// for the item and then Row or Field for the part it addresses; these pass a null on silently, so
// a failed lookup is recorded once. Callers count rows and fields from 1, the vectors from 0.
// FitRow keeps the cells and icons of a row as many as the tab fields, and the cell calls index by
// that rule. Inserting, deleting and cell changes go through Touch, so DGDisableDraw and
// DGEnableDraw can gather them into one redraw.
Item* List(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::ListBox}); }

// The result points into the item's tab vector, so it must not be kept across a change of the
// field count.
HostDialogs::TabField* Field(const char* call, Item* it, short dialId, short field)
{
    if (it == nullptr)
        return nullptr;
    if (field < 1 || field > static_cast<short>(it->tabs.size())) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " list " + std::to_string(it->number) +
                                           " has no tab field " + std::to_string(field));
        return nullptr;
    }
    return &it->tabs[field - 1];
}

void FitRow(Item* it, HostDialogs::ListRow& row)
{
    // Without tab fields a row still has one cell for the implicit field. Shrinking drops the last
    // cells with their content: going from three fields to two and back leaves the third cell
    // empty.
    row.cells.resize(std::max<std::size_t>(it->tabs.size(), 1));
    row.icons.resize(std::max<std::size_t>(it->tabs.size(), 1), 0);
}

}  // namespace

void DGListSetTabFieldCount(short dialId, short item, short count)
{
    Item* it = List("DGListSetTabFieldCount", dialId, item);
    if (it == nullptr)
        return;
    // Must come before the cast below, where -1 would turn into a huge unsigned size.
    if (count < 0) {
        HostLog::RecordViolation("DGListSetTabFieldCount", "negative field count");
        return;
    }
    // Remaining fields keep their settings. The rows are refitted at once, because a row with
    // fewer cells than there are fields would be indexed past its end.
    it->tabs.resize(static_cast<std::size_t>(count));
    for (auto& row : it->rows)
        FitRow(it, row);
}

short DGListGetTabFieldCount(short dialId, short item)
{
    Item* it = List("DGListGetTabFieldCount", dialId, item);
    return it ? static_cast<short>(it->tabs.size()) : 0;
}

void DGListSetTabFieldData(short dialId, short item, short field, short begPos, short endPos, short justification,
                           short truncation, bool separator, bool enabled)
{
    // List runs first, as an argument, so the item is checked and logged before the field number
    // is.
    HostDialogs::TabField* f = Field("DGListSetTabFieldData", List("DGListSetTabFieldData", dialId, item), dialId, field);
    if (f == nullptr)
        return;
    f->begPos = begPos;
    f->endPos = endPos;
    f->justification = justification;
    f->truncation = truncation;
    f->separator = separator;
    f->enabled = enabled;
}

void DGListGetTabFieldBounds(short dialId, short item, short field, short* begPos, short* endPos)
{
    HostDialogs::TabField* f =
        Field("DGListGetTabFieldBounds", List("DGListGetTabFieldBounds", dialId, item), dialId, field);
    // Either pointer may be null, and a failed lookup yields 0 in the other rather than leaving it
    // unset.
    if (begPos) *begPos = f ? f->begPos : 0;
    if (endPos) *endPos = f ? f->endPos : 0;
}

void DGListSetTabFieldOwnerDrawFlag(short dialId, short item, short field, bool ownerDraw)
{
    HostDialogs::TabField* f =
        Field("DGListSetTabFieldOwnerDrawFlag", List("DGListSetTabFieldOwnerDrawFlag", dialId, item), dialId, field);
    if (f != nullptr)
        f->ownerDraw = ownerDraw;
}

void DGListSetItemHeight(short dialId, short item, short height)
{
    if (Item* it = List("DGListSetItemHeight", dialId, item))
        it->rowHeight = height;
}

void DGListInsertItem(short dialId, short item, short row)
{
    Item* it = List("DGListInsertItem", dialId, item);
    if (it == nullptr)
        return;
    const short count = static_cast<short>(it->rows.size());
    // One past the last row is allowed: with 3 rows, 1 to 4 are valid, and 4 appends just as
    // DG_LIST_END does.
    if (row != DG_LIST_END && (row < 1 || row > count + 1)) {
        HostLog::RecordViolation("DGListInsertItem", "row " + std::to_string(row) + " outside the list");
        return;
    }
    HostDialogs::ListRow r;
    // Fitted before it goes in, so the new row can take text and icons in each field right away.
    FitRow(it, r);
    // The new row goes in front of the one that had this number: inserting at 2 uses offset 1, and
    // the old row 2 becomes row 3. Selection and user data are stored in the rows and move with
    // them.
    const std::size_t at = row == DG_LIST_END ? it->rows.size() : static_cast<std::size_t>(row - 1);
    it->rows.insert(it->rows.begin() + static_cast<long>(at), r);
    Touch(it);
}

void DGListDeleteItem(short dialId, short item, short row)
{
    Item* it = List("DGListDeleteItem", dialId, item);
    if (it == nullptr)
        return;
    // Tested before Row, whose range check is meant for single row numbers.
    if (row == DG_ALL_ROWS)
        it->rows.clear();
    else if (Row("DGListDeleteItem", it, dialId, row) != nullptr)
        it->rows.erase(it->rows.begin() + (row - 1));
    Touch(it);
}

short DGListGetItemCount(short dialId, short item)
{
    Item* it = List("DGListGetItemCount", dialId, item);
    return it ? static_cast<short>(it->rows.size()) : 0;
}

void DGListSetTabItemText(short dialId, short item, short row, short field, const GS::UniString& text)
{
    Item* it = List("DGListSetTabItemText", dialId, item);
    // Row returns null for a null item, so a row found here also proves that the item exists for
    // the lines below.
    HostDialogs::ListRow* r = Row("DGListSetTabItemText", it, dialId, row);
    if (r == nullptr)
        return;
    // A list without tab fields has one implicit field.
    if (!(it->tabs.empty() && field == 1) && Field("DGListSetTabItemText", it, dialId, field) == nullptr)
        return;
    // In range by now: either Field accepted the number, and the row has a cell per field, or the
    // list has no fields and the number is 1.
    r->cells[field - 1] = text;
    Touch(it);
}

GS::UniString DGListGetTabItemText(short dialId, short item, short row, short field)
{
    Item* it = List("DGListGetTabItemText", dialId, item);
    HostDialogs::ListRow* r = Row("DGListGetTabItemText", it, dialId, row);
    if (r == nullptr)
        return GS::UniString();
    // As in the setter, a list without tab fields accepts field 1, while field 2 reaches Field and
    // is recorded as a violation.
    if (!(it->tabs.empty() && field == 1) && Field("DGListGetTabItemText", it, dialId, field) == nullptr)
        return GS::UniString();
    return r->cells[field - 1];
}

void DGListSetTabItemIcon(short dialId, short item, short row, short field, GSResModule, short iconId)
{
    Item* it = List("DGListSetTabItemIcon", dialId, item);
    HostDialogs::ListRow* r = Row("DGListSetTabItemIcon", it, dialId, row);
    if (r == nullptr)
        return;
    if (!(it->tabs.empty() && field == 1) && Field("DGListSetTabItemIcon", it, dialId, field) == nullptr)
        return;
    // Icons run parallel to the cells and start at 0, so a cell can carry a text and an icon
    // together.
    r->icons[field - 1] = iconId;
    Touch(it);
}

short DGListGetTabItemIcon(short dialId, short item, short row, short field)
{
    Item* it = List("DGListGetTabItemIcon", dialId, item);
    HostDialogs::ListRow* r = Row("DGListGetTabItemIcon", it, dialId, row);
    if (r == nullptr)
        return 0;
    if (!(it->tabs.empty() && field == 1) && Field("DGListGetTabItemIcon", it, dialId, field) == nullptr)
        return 0;
    // A 0 can mean that no icon was set or that the lookup failed; only the recorded violation
    // tells them apart.
    return r->icons[field - 1];
}

void DGListSetItemUserData(short dialId, short item, short row, long long value)
{
    if (HostDialogs::ListRow* r = Row("DGListSetItemUserData", List("DGListSetItemUserData", dialId, item), dialId, row))
        r->userData = value;
}

long long DGListGetItemUserData(short dialId, short item, short row)
{
    HostDialogs::ListRow* r = Row("DGListGetItemUserData", List("DGListGetItemUserData", dialId, item), dialId, row);
    return r ? r->userData : 0;
}

void DGListSetItemColor(short dialId, short item, short row, DGColor16 text)
{
    // Colour, background, style and selection are set without Touch, so they do not move the
    // redraw count; DGListRedrawItem does.
    if (HostDialogs::ListRow* r = Row("DGListSetItemColor", List("DGListSetItemColor", dialId, item), dialId, row))
        r->textColour = text;
}

void DGListSetItemBackground(short dialId, short item, short row, DGColor16 background)
{
    if (HostDialogs::ListRow* r =
            Row("DGListSetItemBackground", List("DGListSetItemBackground", dialId, item), dialId, row))
        r->background = background;
}

void DGListSetItemStyle(short dialId, short item, short row, short style)
{
    if (HostDialogs::ListRow* r = Row("DGListSetItemStyle", List("DGListSetItemStyle", dialId, item), dialId, row))
        r->style = style;
}

void DGListSelectItem(short dialId, short item, short row)
{
    // Adds to the selection and leaves other rows selected. To end up with this row alone,
    // deselect DG_ALL_ROWS first.
    if (HostDialogs::ListRow* r = Row("DGListSelectItem", List("DGListSelectItem", dialId, item), dialId, row))
        r->selected = true;
}

void DGListDeselectItem(short dialId, short item, short row)
{
    Item* it = List("DGListDeselectItem", dialId, item);
    if (it == nullptr)
        return;
    if (row == DG_ALL_ROWS) {
        for (auto& r : it->rows)
            r.selected = false;
        return;
    }
    if (HostDialogs::ListRow* r = Row("DGListDeselectItem", it, dialId, row))
        r->selected = false;
}

short DGListGetSelected(short dialId, short item, short startRow)
{
    Item* it = List("DGListGetSelected", dialId, item);
    if (it == nullptr)
        return 0;
    // The start row itself is included, so a walk over several selected rows continues from the
    // last result plus 1. With rows 2 and 5 selected, start 0 gives 2, start 3 gives 5 and start 6
    // gives 0.
    for (short r = std::max<short>(startRow, 1); r <= static_cast<short>(it->rows.size()); ++r)
        if (it->rows[r - 1].selected)
            return r;
    return 0;
}

void DGListSetDialItemOnTabField(short dialId, short item, short field, short dialItem)
{
    Item* it = List("DGListSetDialItemOnTabField", dialId, item);
    HostDialogs::TabField* f = Field("DGListSetDialItemOnTabField", it, dialId, field);
    if (f == nullptr)
        return;
    // A 0 unlinks the field and needs no lookup. Another number must be an item of the same
    // dialog, of whatever kind; if it is missing, the old link stays.
    if (dialItem != 0 && Req("DGListSetDialItemOnTabField", dialId, dialItem) == nullptr)
        return;
    f->dialItem = dialItem;
}

void DGListRedrawItem(short dialId, short item, short row)
{
    Item* it = List("DGListRedrawItem", dialId, item);
    // Redraws are counted for the list as a whole, so one row and all rows both add one, or just
    // mark the list as changed while drawing is suspended.
    if (it != nullptr && (row == DG_ALL_ROWS || Row("DGListRedrawItem", it, dialId, row) != nullptr))
        Touch(it);
}

void DGDisableDraw(short dialId, short item)
{
    // This is a flag and not a counter: after two calls, a single DGEnableDraw resumes drawing.
    if (Item* it = Req("DGDisableDraw", dialId, item, {K::ListBox, K::ListView, K::TreeView}))
        it->drawSuspended = true;
}

void DGEnableDraw(short dialId, short item)
{
    Item* it = Req("DGEnableDraw", dialId, item, {K::ListBox, K::ListView, K::TreeView});
    if (it == nullptr)
        return;
    it->drawSuspended = false;
    // Three rows inserted while suspended count as one redraw, and a suspension without changes
    // counts none. Clearing the mark lets the next suspension start afresh.
    if (it->changedWhileSuspended) {
        it->changedWhileSuspended = false;
        ++it->redraws;
    }
}
