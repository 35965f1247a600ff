// Pop-up items: entries, separators, selection.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- pop-ups ------------------------------------------------------------------

namespace {

Item* Popup(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::PopUp}); }

// Positions count from 1. With allowEnd the place after the last entry is valid too, given as
// DG_LIST_END or count + 1, which only an insertion can use. A failed check records a violation,
// and the callers then leave the entries alone.
bool EntryIndex(const char* call, Item* it, short dialId, short pos, bool allowEnd)
{
    const short count = static_cast<short>(it->entries.size());
    if ((allowEnd && (pos == DG_LIST_END || pos == count + 1)) || (pos >= 1 && pos <= count))
        return true;
    HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " pop-up " + std::to_string(it->number) +
                                       " has no entry " + std::to_string(pos));
    return false;
}

void InsertEntry(const char* call, short dialId, short item, short pos, bool separator)
{
    Item* it = Popup(call, dialId, item);
    if (it == nullptr || !EntryIndex(call, it, dialId, pos, true))
        return;
    HostDialogs::PopupEntry e;
    e.separator = separator;
    // Turns the position into an offset from 0. In a pop-up of 3 entries both DG_LIST_END and 4
    // give 3, which appends.
    const std::size_t at = pos == DG_LIST_END ? it->entries.size() : static_cast<std::size_t>(pos - 1);
    it->entries.insert(it->entries.begin() + static_cast<long>(at), e);
    // Keeps the same entry selected when one is put at or before it. With entry 2 selected,
    // inserting at 2 gives at = 1, and 2 >= 2 moves the selection to 3; inserting at 3 leaves it.
    // A value of 0 means no selection and stays 0.
    if (it->value >= static_cast<long>(at + 1) && it->value != 0)
        ++it->value;
}

}  // namespace

void DGPopUpInsertItem(short dialId, short item, short pos) { InsertEntry("DGPopUpInsertItem", dialId, item, pos, false); }
void DGPopUpInsertSeparator(short dialId, short item, short pos)
{
    InsertEntry("DGPopUpInsertSeparator", dialId, item, pos, true);
}

void DGPopUpDeleteItem(short dialId, short item, short pos)
{
    Item* it = Popup("DGPopUpDeleteItem", dialId, item);
    if (it == nullptr)
        return;
    // Handled before the index check, so emptying a pop-up that has no entries is no violation.
    if (pos == DG_ALL_ROWS) {
        it->entries.clear();
        it->value = 0;
        return;
    }
    if (!EntryIndex("DGPopUpDeleteItem", it, dialId, pos, false))
        return;
    it->entries.erase(it->entries.begin() + (pos - 1));
    // Losing the selected entry selects the first one left, or 0 when none is. Deleting an earlier
    // entry moves the number down with its entry: with 3 selected, deleting 1 leaves 2.
    if (it->value == pos)
        it->value = it->entries.empty() ? 0 : 1;
    else if (it->value > pos)
        --it->value;
}

short DGPopUpGetItemCount(short dialId, short item)
{
    Item* it = Popup("DGPopUpGetItemCount", dialId, item);
    return it ? static_cast<short>(it->entries.size()) : 0;
}

void DGPopUpSetItemText(short dialId, short item, short pos, const GS::UniString& text)
{
    Item* it = Popup("DGPopUpSetItemText", dialId, item);
    if (it != nullptr && EntryIndex("DGPopUpSetItemText", it, dialId, pos, false))
        it->entries[pos - 1].text = text;
}

GS::UniString DGPopUpGetItemText(short dialId, short item, short pos)
{
    Item* it = Popup("DGPopUpGetItemText", dialId, item);
    if (it != nullptr && EntryIndex("DGPopUpGetItemText", it, dialId, pos, false))
        return it->entries[pos - 1].text;
    return GS::UniString();
}

void DGPopUpSelectItem(short dialId, short item, short pos)
{
    Item* it = Popup("DGPopUpSelectItem", dialId, item);
    if (it == nullptr)
        return;
    // 0 clears the selection and needs no entry. Only the value is set here; the change message
    // belongs to ChoosePopup, which plays the user's choice.
    if (pos == 0 || EntryIndex("DGPopUpSelectItem", it, dialId, pos, false))
        it->value = pos;
}

short DGPopUpGetSelected(short dialId, short item)
{
    Item* it = Popup("DGPopUpGetSelected", dialId, item);
    return it ? static_cast<short>(it->value) : 0;
}

void DGPopUpSetItemStatus(short dialId, short item, short pos, short status)
{
    Item* it = Popup("DGPopUpSetItemStatus", dialId, item);
    // Status 2 disables the entry and other values enable it again. ChoosePopup refuses a disabled
    // entry.
    if (it != nullptr && EntryIndex("DGPopUpSetItemStatus", it, dialId, pos, false))
        it->entries[pos - 1].disabled = status == 2;
}
