// List views: entries with texts, user data, sizes and selection.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- list views ---------------------------------------------------------------

namespace {

// Keeps the entries of list views and the position of the selected one. View finds the item and
// ViewEntry the entry, counted from 1; ViewEntry passes a null item on silently, since its
// violation is already recorded. The selection is one number in the item rather than a flag in
// each entry, so deleting entries has to correct it. Inserting and deleting go through Touch, and
// suspending the drawing is left to the calls shared with list boxes.
Item* View(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::ListView}); }

// The result points into the entry vector, so inserting or deleting an entry makes it invalid.
HostDialogs::ListViewEntry* ViewEntry(const char* call, Item* it, short dialId, short pos)
{
    if (it == nullptr)
        return nullptr;
    if (pos < 1 || pos > static_cast<short>(it->viewItems.size())) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " list view " + std::to_string(it->number) +
                                           " has no entry " + std::to_string(pos));
        return nullptr;
    }
    return &it->viewItems[pos - 1];
}

}  // namespace

void DGListViewInsertItem(short dialId, short item, short pos)
{
    Item* it = View("DGListViewInsertItem", dialId, item);
    if (it == nullptr)
        return;
    const short count = static_cast<short>(it->viewItems.size());
    // With 2 entries, positions 1 to 3 are valid, and 3 appends like DG_LIST_END.
    if (pos != DG_LIST_END && (pos < 1 || pos > count + 1)) {
        HostLog::RecordViolation("DGListViewInsertItem", "position " + std::to_string(pos) + " outside the list view");
        return;
    }
    const std::size_t at = pos == DG_LIST_END ? it->viewItems.size() : static_cast<std::size_t>(pos - 1);
    it->viewItems.insert(it->viewItems.begin() + static_cast<long>(at), HostDialogs::ListViewEntry{});
    Touch(it);
}

void DGListViewDeleteItem(short dialId, short item, short pos)
{
    Item* it = View("DGListViewDeleteItem", dialId, item);
    if (it == nullptr)
        return;
    if (pos == DG_ALL_ROWS) {
        it->viewItems.clear();
        // With no entries left, an old position would refer to nothing.
        it->viewSelected = 0;
    } else if (ViewEntry("DGListViewDeleteItem", it, dialId, pos) != nullptr) {
        it->viewItems.erase(it->viewItems.begin() + (pos - 1));
        // Keeps the selection on the same entry: with 4 selected, deleting 2 moves it to 3,
        // deleting 4 clears it to 0, and deleting 5 leaves it at 4.
        if (it->viewSelected == pos)
            it->viewSelected = 0;
        else if (it->viewSelected > pos)
            --it->viewSelected;
    }
    Touch(it);
}

short DGListViewGetItemCount(short dialId, short item)
{
    Item* it = View("DGListViewGetItemCount", dialId, item);
    return it ? static_cast<short>(it->viewItems.size()) : 0;
}

void DGListViewSetItemText(short dialId, short item, short pos, const GS::UniString& text)
{
    // Set without Touch, so the redraw count stays as it is.
    if (auto* e = ViewEntry("DGListViewSetItemText", View("DGListViewSetItemText", dialId, item), dialId, pos))
        e->text = text;
}

void DGListViewSetItemUserData(short dialId, short item, short pos, long long value)
{
    if (auto* e = ViewEntry("DGListViewSetItemUserData", View("DGListViewSetItemUserData", dialId, item), dialId, pos))
        e->userData = value;
}

long long DGListViewGetItemUserData(short dialId, short item, short pos)
{
    auto* e = ViewEntry("DGListViewGetItemUserData", View("DGListViewGetItemUserData", dialId, item), dialId, pos);
    // A 0 is either the stored value or a failed lookup, which has then been recorded as a
    // violation.
    return e ? e->userData : 0;
}

void DGListViewSetItemOwnerDrawFlag(short dialId, short item, short pos, bool ownerDraw)
{
    if (auto* e = ViewEntry("DGListViewSetItemOwnerDrawFlag", View("DGListViewSetItemOwnerDrawFlag", dialId, item),
                            dialId, pos))
        e->ownerDraw = ownerDraw;
}

void DGListViewSetImageSize(short dialId, short item, short width, short height)
{
    if (Item* it = View("DGListViewSetImageSize", dialId, item)) {
        // The image size and the entry size are separate pairs; setting one does not adjust the
        // other.
        it->imageWidth = width;
        it->imageHeight = height;
    }
}

void DGListViewSetItemSize(short dialId, short item, short width, short height)
{
    if (Item* it = View("DGListViewSetItemSize", dialId, item)) {
        it->viewItemWidth = width;
        it->viewItemHeight = height;
    }
}

void DGListViewSetViewMode(short dialId, short item, short mode)
{
    if (Item* it = View("DGListViewSetViewMode", dialId, item))
        it->viewMode = mode;
}

void DGListViewSelectItem(short dialId, short item, short pos)
{
    Item* it = View("DGListViewSelectItem", dialId, item);
    // Position 0 clears the selection and has to bypass ViewEntry, which accepts nothing below 1.
    // A new position replaces the old one, and a bad one leaves it unchanged.
    if (it != nullptr && (pos == 0 || ViewEntry("DGListViewSelectItem", it, dialId, pos) != nullptr))
        it->viewSelected = pos;
}

short DGListViewGetSelected(short dialId, short item)
{
    Item* it = View("DGListViewGetSelected", dialId, item);
    // Returns 0 both when nothing is selected and when the list view was not found.
    return it ? it->viewSelected : 0;
}

void DGListViewEnableDraw(short dialId, short item)
{
    // DGEnableDraw also takes list boxes and tree views, so View narrows the call to list views
    // first. A call that passes is logged under both names.
    if (View("DGListViewEnableDraw", dialId, item) != nullptr)
        DGEnableDraw(dialId, item);
}

void DGListViewDisableDraw(short dialId, short item)
{
    // A wrong kind stops here, so its violation is recorded once, under this call's name.
    if (View("DGListViewDisableDraw", dialId, item) != nullptr)
        DGDisableDraw(dialId, item);
}
