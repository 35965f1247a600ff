// Calls every item kind takes: enabling, visibility, geometry, texts, values, check boxes, radios, pictures.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// Reads and writes the state of single dialog items: flags, rectangle, text, numbers, limits and
// picture. A call first goes through Req, or through Dlg when it concerns the whole dialog, which
// logs it and records a violation for a missing target or a wrong kind; a setter then changes
// nothing and a getter returns false, zero or an empty value. Text, integer value and real value
// are separate fields, and the kind lists decide which of them an item takes. In the enable calls
// item 0 stands for the dialog itself.
void DGSetItemEnable(short dialId, short item, bool enable)
{
    if (item == 0) {
        if (Dialog* d = Dlg("DGSetItemEnable", dialId))
            d->enabled = enable;
        return;
    }
    if (Item* it = Req("DGSetItemEnable", dialId, item))
        it->enabled = enable;
}

// Both shortcuts are logged under the name DGSetItemEnable, and item 0 addresses the dialog here
// too.
void DGEnableItem(short dialId, short item) { DGSetItemEnable(dialId, item, true); }
void DGDisableItem(short dialId, short item) { DGSetItemEnable(dialId, item, false); }

bool DGIsItemEnabled(short dialId, short item)
{
    // The dialog's flag and the items' flags are independent: an item can report enabled while its
    // dialog is disabled.
    if (item == 0) {
        Dialog* d = Dlg("DGIsItemEnabled", dialId);
        return d != nullptr && d->enabled;
    }
    Item* it = Req("DGIsItemEnabled", dialId, item);
    return it != nullptr && it->enabled;
}

void DGShowItem(short dialId, short item)
{
    if (Item* it = Req("DGShowItem", dialId, item))
        it->visible = true;
}

void DGHideItem(short dialId, short item)
{
    if (Item* it = Req("DGHideItem", dialId, item))
        it->visible = false;
}

bool DGIsItemVisible(short dialId, short item)
{
    Item* it = Req("DGIsItemVisible", dialId, item);
    // This is the item's own flag, so an item of a hidden dialog can still report visible.
    return it != nullptr && it->visible;
}

void DGSetItemFont(short dialId, short item, short fontCode)
{
    if (Item* it = Req("DGSetItemFont", dialId, item))
        it->font = fontCode;
}

void DGSetItemHelpIndex(short dialId, short item, short helpIndex)
{
    if (Item* it = Req("DGSetItemHelpIndex", dialId, item))
        it->helpIndex = helpIndex;
}

void DGRedrawItem(short dialId, short item)
{
    // Counts directly instead of through Touch, so the redraw is counted even while drawing is
    // suspended.
    if (Item* it = Req("DGRedrawItem", dialId, item))
        ++it->redraws;
}

DGRect DGGetItemRect(short dialId, short item)
{
    Item* it = Req("DGGetItemRect", dialId, item);
    return it ? it->rect : DGRect{0, 0, 0, 0};
}

void DGMoveItem(short dialId, short item, short dh, short dv)
{
    if (Item* it = Req("DGMoveItem", dialId, item)) {
        // Opposite edges move by the same amount, which keeps the size: left 10 and right 60 with
        // dh 5 become 15 and 65.
        it->rect.left = static_cast<short>(it->rect.left + dh);
        it->rect.right = static_cast<short>(it->rect.right + dh);
        it->rect.top = static_cast<short>(it->rect.top + dv);
        it->rect.bottom = static_cast<short>(it->rect.bottom + dv);
    }
}

void DGGrowItem(short dialId, short item, short dh, short dv)
{
    if (Item* it = Req("DGGrowItem", dialId, item)) {
        // The top left corner stays fixed: left 10 and right 60 with dh -20 become 10 and 40.
        it->rect.right = static_cast<short>(it->rect.right + dh);
        it->rect.bottom = static_cast<short>(it->rect.bottom + dv);
    }
}

void DGSetItemText(short dialId, short item, const GS::UniString& text)
{
    // Numeric edit fields are not among the text kinds, so a text call on one is a violation;
    // their content goes through the value calls.
    if (Item* it = Req("DGSetItemText", dialId, item, kTextKinds))
        it->text = text;
}

GS::UniString DGGetItemText(short dialId, short item)
{
    Item* it = Req("DGGetItemText", dialId, item, kTextKinds);
    return it ? it->text : GS::UniString();
}

void DGSetItemValLong(short dialId, short item, long value)
{
    Item* it = Req("DGSetItemValLong", dialId, item, kLongKinds);
    if (it == nullptr)
        return;
    // Checking clears the whole group, this radio included, so its own value must be set after the
    // loop. Unchecking leaves the others alone and can leave the group with none checked.
    if (it->kind == K::Radio) {
        // Checking a radio clears the rest of its group.
        if (value != 0)
            for (Item& other : const_cast<Dialog*>(HostDialogs::Find(dialId))->items)
                if (other.kind == K::Radio && other.radioGroup == it->radioGroup)
                    other.value = 0;
        it->value = value != 0 ? 1 : 0;
    } else if (it->kind == K::CheckBox) {
        it->value = value != 0 ? 1 : 0;
    } else if (it->kind == K::PopUp) {
        // With three entries, 0 to 3 are accepted; 4 or -1 records a violation and keeps the old
        // value.
        if (value < 0 || value > static_cast<long>(it->entries.size()))
            HostLog::RecordViolation("DGSetItemValLong", "pop-up " + std::to_string(item) + " has no entry " +
                                                             std::to_string(value));
        else
            it->value = value;
    } else {
        // Integer fields, progress bars and user controls store the value as given; min and max
        // are not consulted here.
        it->value = value;
    }
}

long DGGetItemValLong(short dialId, short item)
{
    Item* it = Req("DGGetItemValLong", dialId, item, kLongKinds);
    return it ? it->value : 0;
}

void DGSetItemMinLong(short dialId, short item, long value)
{
    // The limit shares its field with the real-valued calls, hence the double. hasMin tells a
    // limit of 0 from no limit.
    if (Item* it = Req("DGSetItemMinLong", dialId, item, {K::IntEdit, K::ProgressBar})) {
        it->hasMin = true;
        it->min = static_cast<double>(value);
    }
}

void DGSetItemMaxLong(short dialId, short item, long value)
{
    if (Item* it = Req("DGSetItemMaxLong", dialId, item, {K::IntEdit, K::ProgressBar})) {
        it->hasMax = true;
        it->max = static_cast<double>(value);
    }
}

void DGSetItemValDouble(short dialId, short item, double value)
{
    if (Item* it = Req("DGSetItemValDouble", dialId, item, kRealKinds))
        it->realValue = value;
}

double DGGetItemValDouble(short dialId, short item)
{
    Item* it = Req("DGGetItemValDouble", dialId, item, kRealKinds);
    return it ? it->realValue : 0.0;
}

void DGSetItemMinDouble(short dialId, short item, double value)
{
    if (Item* it = Req("DGSetItemMinDouble", dialId, item, kRealKinds)) {
        it->hasMin = true;
        it->min = value;
    }
}

void DGSetItemMaxDouble(short dialId, short item, double value)
{
    if (Item* it = Req("DGSetItemMaxDouble", dialId, item, kRealKinds)) {
        it->hasMax = true;
        it->max = value;
    }
}

void DGSetCheckBoxState(short dialId, short item, bool checked)
{
    // Radios are refused here; they go through DGSetItemValLong, which also clears their group.
    if (Item* it = Req("DGSetCheckBoxState", dialId, item, {K::CheckBox}))
        it->value = checked ? 1 : 0;
}

bool DGGetCheckBoxState(short dialId, short item)
{
    Item* it = Req("DGGetCheckBoxState", dialId, item, {K::CheckBox});
    return it != nullptr && it->value != 0;
}

short DGGetCheckedRadio(short dialId, short group)
{
    Dialog* d = Dlg("DGGetCheckedRadio", dialId);
    if (d == nullptr)
        return 0;
    // Separates two cases that both return 0: a group with nothing checked is normal, a group
    // without radios is a violation.
    bool groupExists = false;
    for (const Item& it : d->items)
        if (it.kind == K::Radio && it.radioGroup == group) {
            groupExists = true;
            // The result is the item number, not the place in the group: radios 5, 6 and 7 with 6
            // checked give 6.
            if (it.value != 0)
                return it.number;
        }
    if (!groupExists)
        HostLog::RecordViolation("DGGetCheckedRadio",
                                 "dialog " + std::to_string(dialId) + " has no radio group " + std::to_string(group));
    return 0;
}

void DGSetItemPicture(short dialId, short item, GSResModule, short pictureId)
{
    // A button can hold a picture and a text at once, since the two are separate fields.
    if (Item* it = Req("DGSetItemPicture", dialId, item, {K::Picture, K::Icon, K::Button}))
        it->picture = pictureId;
}

short DGGetItemPicture(short dialId, short item)
{
    Item* it = Req("DGGetItemPicture", dialId, item, {K::Picture, K::Icon, K::Button});
    return it ? it->picture : 0;
}
