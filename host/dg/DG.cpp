/*
 * Implements the DG dialog calls on dialogs and items held in memory, with a script playing the
 * part of the user. A call typically enters itself in the call log, finds its dialog and item
 * through Dlg or Req, checks kind and position, and then reads or changes the HostDialogs state
 * that all these functions share. A failed check records a violation, and the call returns a
 * neutral value such as 0 or an empty string. DGModalDialog or DGModelessInit must open a dialog
 * before other calls can address it. Positions count from 1, and a selection of 0 means none.
 */
#include "host/dg/DG.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/api/types/CallLog.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/answers/Answers.hpp"

using HostDialogs::Dialog;
using HostDialogs::Item;

namespace {

using K = DGItemKind;

// These lists live as long as the program, and so do the arrays behind them, which lets Req take
// them by value. One list serves both the setter and the getter of a value, so a kind added here
// is admitted to both.
const std::initializer_list<K> kTextKinds = {K::Button, K::StaticText, K::GroupBox, K::CheckBox, K::Radio, K::TextEdit};
// DGSetItemValLong has branches of its own for radios, check boxes and pop-ups; another kind added
// here lands in its last branch and stores the number unchanged.
const std::initializer_list<K> kLongKinds = {K::CheckBox, K::Radio, K::IntEdit, K::ProgressBar, K::UserControl, K::PopUp};
// The three kinds share the realValue field, and no unit is converted on the way in or out.
const std::initializer_list<K> kRealKinds = {K::RealEdit, K::LengthEdit, K::AngleEdit};

// Joins both numbers into the detail text of the call log: item 5 of dialog 200 reads "200 5".
std::string Detail(short dialId, short item)
{
    return std::to_string(dialId) + " " + std::to_string(item);
}

// Looks up the dialog for calls that address a whole dialog. A null result has already been
// reported as a violation, so callers just fall back to their default and must not report it
// again.
Dialog* Dlg(const char* call, short dialId)
{
    HostCalls::Enter(call, std::to_string(dialId));
    // Find gives a const pointer, while the setters write through the result, hence the cast.
    Dialog* d = const_cast<Dialog*>(HostDialogs::Find(dialId));
    if (d == nullptr)
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " is not open");
    return d;
}

// The item a call addresses: a violation when the dialog lacks it or its kind
// does not take the call. An empty kind list admits every kind.
Item* Req(const char* call, short dialId, short item, std::initializer_list<K> kinds = {})
{
    // The call is entered before any check, so a refused call appears in the log as well as in the
    // violations.
    HostCalls::Enter(call, Detail(dialId, item));
    Dialog* d = const_cast<Dialog*>(HostDialogs::Find(dialId));
    if (d == nullptr) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " is not open");
        return nullptr;
    }
    // From here the dialog is known to be open. Callers rely on this: after a non-null result they
    // look the dialog up again without testing for null.
    Item* it = d->FindItem(item);
    if (it == nullptr) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " has no item " + std::to_string(item));
        return nullptr;
    }
    // The size test comes first because an empty list would otherwise match no kind and refuse
    // every item.
    if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end()) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " item " + std::to_string(item) +
                                           " is a " + DGItemKindName(it->kind));
        return nullptr;
    }
    return it;
}

// Turns a row number counted from 1 into a pointer into the list's rows. A null item passes
// through silently, since the lookup that produced it has already recorded the violation; this
// lets callers nest List inside Row. The pointer must not be used after rows are inserted or
// erased.
HostDialogs::ListRow* Row(const char* call, Item* it, short dialId, short row)
{
    if (it == nullptr)
        return nullptr;
    // With 3 rows, 1 to 3 pass while 0 and 4 are violations. Callers that accept DG_LIST_END or
    // DG_ALL_ROWS must handle those before coming here.
    if (row < 1 || row > static_cast<short>(it->rows.size())) {
        HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " list " + std::to_string(it->number) +
                                           " has no row " + std::to_string(row));
        return nullptr;
    }
    return &it->rows[row - 1];
}

// Counts a redraw after a change to a list, list view or tree. While drawing is suspended it only
// remembers that something changed, and DGEnableDraw turns that into a single redraw: 100 inserted
// rows between DGDisableDraw and DGEnableDraw add 1 to redraws instead of 100.
void Touch(Item* it)
{
    if (it->drawSuspended)
        it->changedWhileSuspended = true;
    else
        ++it->redraws;
}

std::string UTF8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }

// Carries out one scripted user action by forwarding it to the HostDialogs function for its kind.
// Each kind reads only the fields of the action it needs. The action may close the dialog, so the
// caller has to look again before it goes on.
void PerformAction(short dialId, const HostScript::DialogAction& a)
{
    using Kind = HostScript::DialogAction::Kind;
    switch (a.kind) {
    case Kind::Click: HostDialogs::Click(dialId, a.item); break;
    case Kind::HostClick: HostDialogs::HostClick(dialId, a.item); break;
    // Script text is held as UTF-8 and has to be decoded as such to keep characters outside ASCII.
    case Kind::TypeText: HostDialogs::TypeText(dialId, a.item, GS::UniString(a.text.c_str(), GS::CC_UTF8)); break;
    case Kind::TypeReal: HostDialogs::TypeReal(dialId, a.item, a.real); break;
    case Kind::TypeLong: HostDialogs::TypeLong(dialId, a.item, a.integer); break;
    case Kind::Toggle: HostDialogs::Toggle(dialId, a.item); break;
    case Kind::Choose: HostDialogs::ChooseRadio(dialId, a.item); break;
    case Kind::ChoosePopup: HostDialogs::ChoosePopup(dialId, a.item, a.row); break;
    case Kind::Pick: HostDialogs::Pick(dialId, a.item, a.integer); break;
    case Kind::ListSelect: HostDialogs::ListSelect(dialId, a.item, a.row); break;
    case Kind::ListClickCell: HostDialogs::ListClickCell(dialId, a.item, a.row, a.field); break;
    case Kind::ListDoubleClick: HostDialogs::ListDoubleClick(dialId, a.item, a.row); break;
    case Kind::ClickUserItem: HostDialogs::ClickUserItem(dialId, a.item); break;
    case Kind::Resize: HostDialogs::Resize(dialId, a.dx, a.dy); break;
    case Kind::Redraw: HostDialogs::Redraw(dialId, a.item); break;
    case Kind::Idle: HostDialogs::Idle(dialId, static_cast<int>(a.integer)); break;
    // This changes the key state of the whole host, not of one dialog, which is why DGModalDialog
    // saves and restores it.
    case Kind::Modifiers: OS::SetModifierKeys(static_cast<unsigned>(a.integer)); break;
    // Lets a script run its own code between two actions, with the dialog id as argument; an
    // action without a function does nothing.
    case Kind::Run:
        if (a.run)
            a.run(dialId);
        break;
    }
}

// Looks the dialog up afresh each time, because an action or an idle message may just have closed
// it. A closed dialog counts as not enabled, and that is what ends the idle loop in DGModalDialog.
bool IdleEnabled(short dialId)
{
    const Dialog* d = HostDialogs::Find(dialId);
    return d != nullptr && d->idleEnabled;
}

// A dialog working on idle messages gets them until it closes.
constexpr int kMaxIdle = 1000000;

}  // namespace

// ---- dialogs ------------------------------------------------------------------

short DGModalDialog(GSResModule, short resId, GSResModule, DGDialCallBack callback, DGUserData userData)
{
    // Runs the whole life of a modal dialog inside this one call: open, initialise, play the
    // script, close, and return the result. The resource id also serves as the dialog id, so the
    // same resource cannot be open twice.
    HostCalls::Enter("DGModalDialog", std::to_string(resId));
    const HostResources::DialogResource* def = HostResources::GetDialog(resId);
    if (def == nullptr) {
        HostLog::RecordViolation("DGModalDialog", "no dialog resource " + std::to_string(resId));
        return 0;
    }
    if (HostDialogs::IsOpen(resId)) {
        HostLog::RecordViolation("DGModalDialog", "dialog " + std::to_string(resId) + " is already open");
        return 0;
    }
    // The answer is fetched before the dialog opens, but its actions run only after DGMsg_Init,
    // when the callback has had the chance to fill the items.
    std::optional<HostScript::Answer> answer =
        HostScript::Take({HostScript::Answer::Kind::Dialog}, "modal dialog " + std::to_string(resId), resId);
    // Keys the script holds down inside the dialog are released when it ends.
    const unsigned keysBefore = OS::ModifierKeys();
    HostDialogs::Open(*def, true, callback, userData);
    // Paired with PopModal below. Nothing between the two returns early, and a new early return
    // would leave this dialog on the modal stack.
    HostDialogs::PushModal(resId);
    HostDialogs::Send(resId, DGMsg_Init, 0, 0);
    if (answer) {
        // Counts actions from 1 for the message below. If the first of three actions closes the
        // dialog, the violation names action 2 and the remaining actions are dropped.
        std::size_t n = 0;
        for (const HostScript::DialogAction& a : answer->actions) {
            ++n;
            // Tested before each action, since the init message, an earlier action or an idle
            // message can have closed the dialog.
            if (!HostDialogs::IsOpen(resId)) {
                HostLog::RecordViolation("scripted user", "dialog " + std::to_string(resId) + " closed before action " +
                                                              std::to_string(n) + " of its script");
                break;
            }
            PerformAction(resId, a);
            // One idle message follows each action while the dialog wants them, so idle work can
            // advance between two user steps.
            if (IdleEnabled(resId))
                HostDialogs::Send(resId, DGMsg_Idle, 0, 0);
        }
        // After the last action the dialog may still be working on idle messages. The loop ends
        // when it closes or switches them off, and the limit stops a dialog that does neither.
        for (int i = 0; i < kMaxIdle && IdleEnabled(resId); ++i)
            HostDialogs::Send(resId, DGMsg_Idle, 0, 0);
        // A script is expected to close its dialog; one that leaves it open on purpose sets
        // autoCancel and so avoids the violation.
        if (HostDialogs::IsOpen(resId) && !answer->autoCancel)
            HostLog::RecordViolation("scripted user",
                                     "dialog " + std::to_string(resId) + " still open when its script ended");
    }
    // An unanswered dialog, or one left open, is answered by cancel.
    if (HostDialogs::IsOpen(resId))
        HostDialogs::Close(resId, 2);
    HostDialogs::PopModal();
    // Restored only after the dialog has closed, so messages sent during closing still see the
    // keys the script held down.
    OS::SetModifierKeys(keysBefore);
    // The result is read from the record of modal runs, because the dialog itself is closed by
    // now. The search goes from the back, so the latest run counts when the same resource has been
    // shown several times.
    const auto& runs = HostDialogs::ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (it->resource == resId)
            return it->result;
    return 0;
}

short DGModelessInit(GSResModule, short resId, GSResModule, DGDialCallBack callback, DGUserData userData, short)
{
    // Opens a modeless dialog, sends it DGMsg_Init and returns at once. No script is taken here;
    // later calls address the dialog by the returned id, which is the resource id.
    HostCalls::Enter("DGModelessInit", std::to_string(resId));
    const HostResources::DialogResource* def = HostResources::GetDialog(resId);
    if (def == nullptr) {
        HostLog::RecordViolation("DGModelessInit", "no dialog resource " + std::to_string(resId));
        return 0;
    }
    // Unlike in DGModalDialog, asking for a dialog that is already open is no violation. The open
    // dialog keeps its state and callback, and the caller gets 0.
    if (HostDialogs::IsOpen(resId))
        return 0;
    HostDialogs::Open(*def, false, callback, userData);
    HostDialogs::Send(resId, DGMsg_Init, 0, 0);
    // The callback can close the dialog while it handles the init message, so the id is returned
    // only if the dialog is still there.
    return HostDialogs::IsOpen(resId) ? resId : 0;
}

void DGModelessClose(short dialId)
{
    if (Dlg("DGModelessClose", dialId) != nullptr)
        HostDialogs::Close(dialId, 0);
}

void DGShowModelessDialog(short dialId, short)
{
    if (Dialog* d = Dlg("DGShowModelessDialog", dialId))
        d->visible = true;
}

void DGHideModelessDialog(short dialId)
{
    if (Dialog* d = Dlg("DGHideModelessDialog", dialId))
        d->visible = false;
}

bool DGIsModelessDialogVisible(short dialId)
{
    Dialog* d = Dlg("DGIsModelessDialogVisible", dialId);
    // A dialog that is not open counts as not visible, but asking about it is still a violation.
    return d != nullptr && d->visible;
}

void DGAbortModalDialog(short dialId)
{
    Dialog* d = Dlg("DGAbortModalDialog", dialId);
    if (d == nullptr)
        return;
    // Modeless dialogs are refused here; they end through DGModelessClose.
    if (!d->modal) {
        HostLog::RecordViolation("DGAbortModalDialog", "dialog " + std::to_string(dialId) + " is not modal");
        return;
    }
    // Only leaves a request on the dialog. The dialog is still open when this call returns, so the
    // callback can go on using its items.
    d->abortRequested = true;
}

void DGEnableMessage(short dialId, short, short message, short flag)
{
    // Idle is the one message whose switch is kept, and IdleEnabled reads it. Other message codes
    // are accepted without effect, and the item argument is ignored.
    Dialog* d = Dlg("DGEnableMessage", dialId);
    if (d != nullptr && message == DGMsg_Idle)
        d->idleEnabled = flag != 0;
}

void DGSetDialogTitle(short dialId, const GS::UniString& title)
{
    if (Dialog* d = Dlg("DGSetDialogTitle", dialId))
        d->title = title;
}

GS::UniString DGGetDialogTitle(short dialId)
{
    Dialog* d = Dlg("DGGetDialogTitle", dialId);
    return d ? d->title : GS::UniString();
}

void DGSetDialogClientSize(short dialId, short width, short height, short, bool)
{
    // Sets the stored size only; the callback gets no message from here and the items stay where
    // they are.
    if (Dialog* d = Dlg("DGSetDialogClientSize", dialId)) {
        d->width = width;
        d->height = height;
    }
}

void DGGetDialogClientSize(short dialId, short* width, short* height)
{
    // Either pointer may be null when the caller wants one value only. If the dialog is not open,
    // the outputs are set to 0 rather than left as they were.
    Dialog* d = Dlg("DGGetDialogClientSize", dialId);
    if (width) *width = d ? d->width : 0;
    if (height) *height = d ? d->height : 0;
}

void DGSetDialogClientPosition(short dialId, short h, short v)
{
    if (Dialog* d = Dlg("DGSetDialogClientPosition", dialId)) {
        d->h = h;
        d->v = v;
    }
}

void DGGetDialogClientPosition(short dialId, short* h, short* v)
{
    // Follows the same pattern as DGGetDialogClientSize: null outputs are skipped, and a dialog
    // that is not open gives 0 for both.
    Dialog* d = Dlg("DGGetDialogClientPosition", dialId);
    if (h) *h = d ? d->h : 0;
    if (v) *v = d ? d->v : 0;
}

void DGSetDialogFramePosition(short dialId, short h, short v)
{
    // The frame has no border here: the client starts where the frame does.
    if (Dialog* d = Dlg("DGSetDialogFramePosition", dialId)) {
        d->h = h;
        d->v = v;
    }
}

void DGRedrawDialog(short dialId)
{
    // Counts on the dialog's own counter; the redraw counters of its items do not move.
    if (Dialog* d = Dlg("DGRedrawDialog", dialId))
        ++d->redraws;
}

// Changes no state; the lookup is made so that the call is logged and a dialog that is not open is
// reported.
void DGResetDialogRectangles(short dialId) { Dlg("DGResetDialogRectangles", dialId); }
void DGResetDialogRectangles() { HostCalls::Enter("DGResetDialogRectangles", "all"); }

void DGSetFocus(short dialId, short item)
{
    // The value -1 takes the focus away from all items, so it has to be handled before Req, which
    // would look for an item with that number.
    if (item == -1) {
        if (Dialog* d = Dlg("DGSetFocus", dialId))
            d->focus = -1;
        return;
    }
    // Any kind of item is accepted. A refused item leaves the earlier focus in place.
    if (Req("DGSetFocus", dialId, item) != nullptr)
        const_cast<Dialog*>(HostDialogs::Find(dialId))->focus = item;
}

short DGGetFocus(short dialId)
{
    Dialog* d = Dlg("DGGetFocus", dialId);
    // Gives -1 after the focus was taken away, and 0 when the dialog is not open.
    return d ? d->focus : 0;
}

// ---- every item ---------------------------------------------------------------

void DGSetItemEnable(short dialId, short item, bool enable)
{
    // Item 0 stands for the dialog itself and switches its own flag. The flags of the items are
    // left alone, so each item keeps its state when the dialog is enabled again.
    if (item == 0) {
        if (Dialog* d = Dlg("DGSetItemEnable", dialId))
            d->enabled = enable;
        return;
    }
    if (Item* it = Req("DGSetItemEnable", dialId, item))
        it->enabled = enable;
}

// The call log shows this as DGSetItemEnable, since that is where the call is entered.
void DGEnableItem(short dialId, short item) { DGSetItemEnable(dialId, item, true); }
void DGDisableItem(short dialId, short item) { DGSetItemEnable(dialId, item, false); }

bool DGIsItemEnabled(short dialId, short item)
{
    // Mirrors DGSetItemEnable for item 0. For an item only its own flag is reported, even while
    // the whole dialog is disabled.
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
    // Raises the counter directly and not through Touch, so an explicit redraw is counted at once
    // even while drawing is suspended.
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
    // Shifts all four edges by the same amounts, which keeps width and height: left 10 and right
    // 60 moved by dh 5 become 15 and 65. Negative amounts move left or up.
    if (Item* it = Req("DGMoveItem", dialId, item)) {
        // The sum is computed as int, so the cast back to short is explicit.
        it->rect.left = static_cast<short>(it->rect.left + dh);
        it->rect.right = static_cast<short>(it->rect.right + dh);
        it->rect.top = static_cast<short>(it->rect.top + dv);
        it->rect.bottom = static_cast<short>(it->rect.bottom + dv);
    }
}

void DGGrowItem(short dialId, short item, short dh, short dv)
{
    // Moves the right and bottom edges only, so the top left corner stays fixed. Left 10 and right
    // 60 grown by dh 5 give 10 and 65, and negative amounts shrink the item.
    if (Item* it = Req("DGGrowItem", dialId, item)) {
        it->rect.right = static_cast<short>(it->rect.right + dh);
        it->rect.bottom = static_cast<short>(it->rect.bottom + dv);
    }
}

void DGSetItemText(short dialId, short item, const GS::UniString& text)
{
    // Stores the text without sending the callback a message. Rich edits are not in this list and
    // go through DGRichEditSetText.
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
    // One call covers several kinds, and the branches below keep the value valid for each: 0 or 1
    // for radios and check boxes, 0 up to the entry count for pop-ups, and the plain number for
    // the rest.
    Item* it = Req("DGSetItemValLong", dialId, item, kLongKinds);
    if (it == nullptr)
        return;
    // Clearing the group comes before setting this radio, because the loop also visits the radio
    // itself; in the other order it would end up unchecked. A value of 0 unchecks only this one
    // and can leave its group with none checked.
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
        // With 4 entries the values 0 to 4 are accepted, 0 meaning that nothing is selected. A
        // refused value leaves the selection as it was.
        if (value < 0 || value > static_cast<long>(it->entries.size()))
            HostLog::RecordViolation("DGSetItemValLong", "pop-up " + std::to_string(item) + " has no entry " +
                                                             std::to_string(value));
        else
            it->value = value;
    } else {
        // Integer edits, progress bars and user controls take the number as it is; it is not
        // compared with the limits set by DGSetItemMinLong and DGSetItemMaxLong.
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
    // The limit is stored as a double in the same field that the real edits use. hasMin tells a
    // limit of 0 from no limit at all. The present value is not adjusted.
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
    // Shares min and hasMin with the integer version; the kind lists of the two calls do not
    // overlap, so one item takes its limits through one of them only.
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
    // Walks the items for the first checked radio of the group and returns its item number, not
    // its place within the group. A result of 0 means that none is checked.
    Dialog* d = Dlg("DGGetCheckedRadio", dialId);
    if (d == nullptr)
        return 0;
    // Tells an existing group with nothing checked, which is a normal answer, from a group number
    // that no radio carries, which is a violation.
    bool groupExists = false;
    for (const Item& it : d->items)
        if (it.kind == K::Radio && it.radioGroup == group) {
            groupExists = true;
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
    // Buttons take both a picture and a text, so they are listed here as well as in kTextKinds.
    if (Item* it = Req("DGSetItemPicture", dialId, item, {K::Picture, K::Icon, K::Button}))
        it->picture = pictureId;
}

short DGGetItemPicture(short dialId, short item)
{
    Item* it = Req("DGGetItemPicture", dialId, item, {K::Picture, K::Icon, K::Button});
    return it ? it->picture : 0;
}

// ---- pop-ups ------------------------------------------------------------------

namespace {

Item* Popup(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::PopUp}); }

// Checks an entry position and reports a bad one. With allowEnd the position just past the end and
// DG_LIST_END pass too, which only inserting can use: for 3 entries an insert may name 1 to 4,
// other calls 1 to 3.
bool EntryIndex(const char* call, Item* it, short dialId, short pos, bool allowEnd)
{
    const short count = static_cast<short>(it->entries.size());
    if ((allowEnd && (pos == DG_LIST_END || pos == count + 1)) || (pos >= 1 && pos <= count))
        return true;
    HostLog::RecordViolation(call, "dialog " + std::to_string(dialId) + " pop-up " + std::to_string(it->number) +
                                       " has no entry " + std::to_string(pos));
    return false;
}

// Shared by the item and separator calls, which differ in one flag. Separators sit in the same
// vector as ordinary entries, so they take up a position and are included in the count.
void InsertEntry(const char* call, short dialId, short item, short pos, bool separator)
{
    Item* it = Popup(call, dialId, item);
    if (it == nullptr || !EntryIndex(call, it, dialId, pos, true))
        return;
    HostDialogs::PopupEntry e;
    e.separator = separator;
    // Converts to an index from 0. Both DG_LIST_END and count + 1 give the index just past the
    // last entry, which appends.
    const std::size_t at = pos == DG_LIST_END ? it->entries.size() : static_cast<std::size_t>(pos - 1);
    it->entries.insert(it->entries.begin() + static_cast<long>(at), e);
    // Keeps the same entry selected when the new one lands at or before it. With entry 2 selected,
    // an insert at position 2 gives at = 1, and since 2 >= 2 the selection becomes 3; an insert at
    // position 3 leaves it at 2.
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
    // Handled before EntryIndex, which only passes real positions here. With no entries left the
    // selection has to go back to 0.
    if (pos == DG_ALL_ROWS) {
        it->entries.clear();
        it->value = 0;
        return;
    }
    if (!EntryIndex("DGPopUpDeleteItem", it, dialId, pos, false))
        return;
    it->entries.erase(it->entries.begin() + (pos - 1));
    // Deleting the selected entry moves the selection to the first entry, or to none if the pop-up
    // is now empty. Deleting an earlier one shifts it down: with 4 selected, deleting 2 gives 3,
    // which is still the same entry.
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
    // Position 0 clears the selection and skips the check, which would report it as a missing
    // entry.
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
    // Status 2 disables the entry and any other status enables it.
    if (it != nullptr && EntryIndex("DGPopUpSetItemStatus", it, dialId, pos, false))
        it->entries[pos - 1].disabled = status == 2;
}

// ---- list boxes ---------------------------------------------------------------

namespace {

Item* List(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::ListBox}); }

// Works like Row, but for the columns: field numbers count from 1, and a null item passes through
// without a second violation. The pointer must not be used after the field count changes.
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

// Gives a row exactly one cell and one icon for each tab field, and at least one of both when the
// list has no fields. The text and icon calls index cells and icons by field - 1 and depend on
// this, so it must run for each new row and after each change of the field count.
void FitRow(Item* it, HostDialogs::ListRow& row)
{
    row.cells.resize(std::max<std::size_t>(it->tabs.size(), 1));
    row.icons.resize(std::max<std::size_t>(it->tabs.size(), 1), 0);
}

}  // namespace

void DGListSetTabFieldCount(short dialId, short item, short count)
{
    Item* it = List("DGListSetTabFieldCount", dialId, item);
    if (it == nullptr)
        return;
    if (count < 0) {
        HostLog::RecordViolation("DGListSetTabFieldCount", "negative field count");
        return;
    }
    // Fields and rows have to be resized together. Going from 4 fields to 2 drops the text and
    // icons of fields 3 and 4 in each row, and growing again brings back empty cells.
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
    // A missing list or a wrong kind gives a null item, which Field hands on as null, so one test
    // below covers both lookups.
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
    // The outputs are written even after a failed lookup, so the caller reads 0 instead of an old
    // value.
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
    // With 3 rows, positions 1 to 4 are accepted; 4 and DG_LIST_END both append.
    if (row != DG_LIST_END && (row < 1 || row > count + 1)) {
        HostLog::RecordViolation("DGListInsertItem", "row " + std::to_string(row) + " outside the list");
        return;
    }
    HostDialogs::ListRow r;
    // Fitted before the insert, so the list never holds a row with fewer cells than it has fields.
    FitRow(it, r);
    const std::size_t at = row == DG_LIST_END ? it->rows.size() : static_cast<std::size_t>(row - 1);
    it->rows.insert(it->rows.begin() + static_cast<long>(at), r);
    Touch(it);
}

void DGListDeleteItem(short dialId, short item, short row)
{
    Item* it = List("DGListDeleteItem", dialId, item);
    if (it == nullptr)
        return;
    // DG_ALL_ROWS empties the list but leaves the tab fields in place. Row is called only for its
    // range check. The selected flag is part of each row, so the remaining rows keep their
    // selection as they move up.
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
    // The row is checked before the field, so a call with both wrong reports the row only.
    Item* it = List("DGListSetTabItemText", dialId, item);
    HostDialogs::ListRow* r = Row("DGListSetTabItemText", it, dialId, row);
    if (r == nullptr)
        return;
    // A list without tab fields has one implicit field.
    if (!(it->tabs.empty() && field == 1) && Field("DGListSetTabItemText", it, dialId, field) == nullptr)
        return;
    // The index is in range because FitRow gives each row a cell for each field, and one cell when
    // there are none.
    r->cells[field - 1] = text;
    Touch(it);
}

GS::UniString DGListGetTabItemText(short dialId, short item, short row, short field)
{
    Item* it = List("DGListGetTabItemText", dialId, item);
    HostDialogs::ListRow* r = Row("DGListGetTabItemText", it, dialId, row);
    if (r == nullptr)
        return GS::UniString();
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
    // Icon ids are kept beside the texts under the same field numbers; 0 is what a new cell starts
    // with.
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
    return r->icons[field - 1];
}

void DGListSetItemUserData(short dialId, short item, short row, long long value)
{
    // The value is kept with the row, so it follows the row when others are inserted or deleted
    // before it.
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
    // Adds to the selection: rows selected earlier stay selected until DGListDeselectItem clears
    // them.
    if (HostDialogs::ListRow* r = Row("DGListSelectItem", List("DGListSelectItem", dialId, item), dialId, row))
        r->selected = true;
}

void DGListDeselectItem(short dialId, short item, short row)
{
    Item* it = List("DGListDeselectItem", dialId, item);
    if (it == nullptr)
        return;
    // Clears all rows at once, and must come before Row, which takes real row numbers only. On an
    // empty list it does nothing and reports nothing.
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
    // Returns the first selected row at or after startRow, and a start below 1 is treated as 1. To
    // walk a multiple selection, continue from the last result plus 1: with rows 2 and 5 selected,
    // starts of 1, 3 and 6 give 2, 5 and 0.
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
    // The linked item has to exist in the same dialog when the link is made. Zero stands for no
    // item and is stored without a lookup.
    if (dialItem != 0 && Req("DGListSetDialItemOnTabField", dialId, dialItem) == nullptr)
        return;
    f->dialItem = dialItem;
}

void DGListRedrawItem(short dialId, short item, short row)
{
    Item* it = List("DGListRedrawItem", dialId, item);
    // Rows have no redraw counter of their own, so one row and all rows both count as one redraw
    // of the list. Unlike DGRedrawItem this goes through Touch and is held back while drawing is
    // suspended.
    if (it != nullptr && (row == DG_ALL_ROWS || Row("DGListRedrawItem", it, dialId, row) != nullptr))
        Touch(it);
}

void DGDisableDraw(short dialId, short item)
{
    // Takes the three kinds whose changes are counted through Touch. The state is a flag and not a
    // counter, so a second call changes nothing and a single DGEnableDraw ends the suspension.
    if (Item* it = Req("DGDisableDraw", dialId, item, {K::ListBox, K::ListView, K::TreeView}))
        it->drawSuspended = true;
}

void DGEnableDraw(short dialId, short item)
{
    Item* it = Req("DGEnableDraw", dialId, item, {K::ListBox, K::ListView, K::TreeView});
    if (it == nullptr)
        return;
    it->drawSuspended = false;
    // The one redraw for everything changed in between. The mark is cleared here, so a later
    // suspension without changes adds no redraw.
    if (it->changedWhileSuspended) {
        it->changedWhileSuspended = false;
        ++it->redraws;
    }
}

// ---- list views ---------------------------------------------------------------

namespace {

Item* View(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::ListView}); }

// The list view counterpart of Row, with positions from 1, null passed through, and a pointer that
// must not be used after entries are inserted or erased.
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
    if (pos != DG_LIST_END && (pos < 1 || pos > count + 1)) {
        HostLog::RecordViolation("DGListViewInsertItem", "position " + std::to_string(pos) + " outside the list view");
        return;
    }
    // Position 1 gives index 0, the front; DG_LIST_END and count + 1 append.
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
        it->viewSelected = 0;
    } else if (ViewEntry("DGListViewDeleteItem", it, dialId, pos) != nullptr) {
        it->viewItems.erase(it->viewItems.begin() + (pos - 1));
        // The selection is a position and has to follow the entries. With 5 selected, deleting 2
        // makes it 4, while deleting 5 itself leaves nothing selected; a pop-up would move to its
        // first entry instead.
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
    // The result 0 can be a stored value or the sign of a failed lookup; only the recorded
    // violation tells them apart.
    auto* e = ViewEntry("DGListViewGetItemUserData", View("DGListViewGetItemUserData", dialId, item), dialId, pos);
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
    // Position 0 clears the selection. A list view holds one selected position, so a new choice
    // replaces the old one.
    if (it != nullptr && (pos == 0 || ViewEntry("DGListViewSelectItem", it, dialId, pos) != nullptr))
        it->viewSelected = pos;
}

short DGListViewGetSelected(short dialId, short item)
{
    Item* it = View("DGListViewGetSelected", dialId, item);
    return it ? it->viewSelected : 0;
}

void DGListViewEnableDraw(short dialId, short item)
{
    // DGEnableDraw would also accept list boxes and trees, so the kind is narrowed to list views
    // first. Both calls end up in the log.
    if (View("DGListViewEnableDraw", dialId, item) != nullptr)
        DGEnableDraw(dialId, item);
}

void DGListViewDisableDraw(short dialId, short item)
{
    if (View("DGListViewDisableDraw", dialId, item) != nullptr)
        DGDisableDraw(dialId, item);
}

// ---- tree views ---------------------------------------------------------------

namespace {
Item* Tree(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::TreeView}); }

// Finds a node by id with a linear search. Nodes are kept flat in insertion order and refer to
// their parent by id, so an id is not an index into the vector. Callers report a missing node
// themselves.
const HostDialogs::TreeNode* Node(const Item* it, int id)
{
    for (const auto& n : it->nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}
}  // namespace

int DGTreeViewInsertItem(short dialId, short item, int parent, const GS::UniString& text, short iconId)
{
    Item* it = Tree("DGTreeViewInsertItem", dialId, item);
    if (it == nullptr)
        return 0;
    // DG_TREE_ROOT is accepted without a lookup, since the root is not stored as a node. Any other
    // parent must already exist, so a tree is built from the top down.
    if (parent != DG_TREE_ROOT && Node(it, parent) == nullptr) {
        HostLog::RecordViolation("DGTreeViewInsertItem", "no parent node " + std::to_string(parent));
        return 0;
    }
    HostDialogs::TreeNode n;
    // Ids come from a counter on the item that DGTreeViewDeleteAll does not reset. An id kept from
    // before the tree was emptied therefore matches no new node.
    n.id = it->nextNode++;
    n.parent = parent;
    n.text = text;
    n.icon = iconId;
    it->nodes.push_back(n);
    Touch(it);
    return n.id;
}

void DGTreeViewDeleteAll(short dialId, short item)
{
    if (Item* it = Tree("DGTreeViewDeleteAll", dialId, item)) {
        it->nodes.clear();
        // The selected node is gone, so its id must not stay behind as the selection.
        it->treeSelected = 0;
        Touch(it);
    }
}

short DGTreeViewGetItemCount(short dialId, short item)
{
    Item* it = Tree("DGTreeViewGetItemCount", dialId, item);
    // Counts the nodes of all levels, not just those directly under the root.
    return it ? static_cast<short>(it->nodes.size()) : 0;
}

void DGTreeViewSelectItem(short dialId, short item, int node)
{
    Item* it = Tree("DGTreeViewSelectItem", dialId, item);
    if (it == nullptr)
        return;
    // Node 0 clears the selection without a lookup. An unknown id is reported and leaves the
    // selection unchanged.
    if (node != 0 && Node(it, node) == nullptr) {
        HostLog::RecordViolation("DGTreeViewSelectItem", "no node " + std::to_string(node));
        return;
    }
    it->treeSelected = node;
}

int DGTreeViewGetSelected(short dialId, short item)
{
    Item* it = Tree("DGTreeViewGetSelected", dialId, item);
    return it ? it->treeSelected : 0;
}

GS::UniString DGTreeViewGetItemText(short dialId, short item, int node)
{
    Item* it = Tree("DGTreeViewGetItemText", dialId, item);
    if (it == nullptr)
        return GS::UniString();
    const HostDialogs::TreeNode* n = Node(it, node);
    if (n == nullptr) {
        HostLog::RecordViolation("DGTreeViewGetItemText", "no node " + std::to_string(node));
        return GS::UniString();
    }
    return n->text;
}

// ---- rich edits and tab controls ----------------------------------------------

void DGRichEditSetText(short dialId, short item, const GS::UniString& text)
{
    if (Item* it = Req("DGRichEditSetText", dialId, item, {K::RichEdit}))
        it->text = text;
}

void DGRichEditSetFont(short dialId, short item, const GS::UniString& family, short size)
{
    // Family and size apply to the whole item; the call takes no text range.
    if (Item* it = Req("DGRichEditSetFont", dialId, item, {K::RichEdit})) {
        it->fontFamily = family;
        it->fontSize = size;
    }
}

short DGTabControlGetTabPageId(short dialId, short item, short tab)
{
    Item* it = Req("DGTabControlGetTabPageId", dialId, item, {K::TabControl});
    if (it == nullptr)
        return 0;
    // Tabs count from 1, so a control with 2 pages accepts 1 and 2.
    if (tab < 1 || tab > static_cast<short>(it->tabPages.size())) {
        HostLog::RecordViolation("DGTabControlGetTabPageId", "no tab " + std::to_string(tab));
        return 0;
    }
    return it->tabPages[tab - 1];
}

// ---- alerts, colours, mouse ---------------------------------------------------

short DGAlert(short kind, const GS::UniString& title, const GS::UniString& large, const GS::UniString& small,
              const GS::UniString& button1, const GS::UniString& button2, const GS::UniString& button3)
{
    // Answers an alert from the script, keeps a record of what was shown and which button was
    // pressed, and returns that button as 1, 2 or 3.
    HostCalls::Enter("DGAlert", std::to_string(kind));
    // The final 0 is the answer field, which is filled in once the pressed button is known.
    HostScript::AlertRecord record{kind,          UTF8(title),   UTF8(large),   UTF8(small),
                                   UTF8(button1), UTF8(button2), UTF8(button3), 0};
    const std::string question = "alert \"" + record.large + "\" / \"" + record.small + "\"";
    std::optional<HostScript::Answer> answer = HostScript::Take({HostScript::Answer::Kind::Alert}, question);
    const GS::UniString* buttons[] = {&button1, &button2, &button3};
    short pressed = 0;
    if (answer) {
        // A kind or text that differs from what the script expected is recorded, but the scripted
        // button is still used, so the calling code goes on as planned.
        if (answer->alertKind && *answer->alertKind != kind)
            HostLog::RecordViolation("scripted user", question + " has kind " + std::to_string(kind) +
                                                          ", expected " + std::to_string(*answer->alertKind));
        if (answer->largeText && *answer->largeText != record.large)
            HostLog::RecordViolation("scripted user", question + ": expected the text \"" + *answer->largeText + "\"");
        // An empty caption is no button: the first one is always there.
        const short b = answer->button;
        // The range is tested before the caption, because b is also the index into buttons. With
        // captions "OK", "Cancel" and an empty third, 1 and 2 are accepted; 3 is a violation and
        // falls through to the default below, which gives 2.
        if (b == 1 || (b >= 2 && b <= 3 && !buttons[b - 1]->IsEmpty()))
            pressed = b;
        else
            HostLog::RecordViolation("scripted user", question + " has no button " + std::to_string(b));
    }
    if (pressed == 0)  // unanswered: cancel, the last button shown
        pressed = !button3.IsEmpty() ? 3 : !button2.IsEmpty() ? 2 : 1;
    record.answer = pressed;
    // Recorded only now, when the answer is final, so the list also holds alerts that no script
    // answered.
    HostScript::MutableAlerts().push_back(record);
    return pressed;
}

short DGGetColor(const GS::UniString& title, DGColor16* colour)
{
    // The starting colour is part of the log: tests read what the add-on handed over.
    HostCalls::Enter("DGGetColor", colour ? std::to_string(colour->red) + " " + std::to_string(colour->green) + " " +
                                                std::to_string(colour->blue)
                                          : std::string("no colour"));
    // Both kinds are offered because cancelling the picker is a scripted answer too.
    std::optional<HostScript::Answer> answer = HostScript::Take(
        {HostScript::Answer::Kind::Colour, HostScript::Answer::Kind::ColourCancel}, "colour picker \"" + UTF8(title) + "\"");
    // Returns 0 for no answer, a cancel or a null pointer, and leaves the caller's colour as it
    // was; 1 means that a new colour has been written.
    if (!answer || answer->kind != HostScript::Answer::Kind::Colour || colour == nullptr)
        return 0;
    colour->red = answer->red;
    colour->green = answer->green;
    colour->blue = answer->blue;
    return 1;
}

void DGGetMousePosition(short dialId, DGMousePosData* pos)
{
    // Reports the modifier keys only: the position stays 0, and the dialog is not checked for
    // being open.
    HostCalls::Enter("DGGetMousePosition", std::to_string(dialId));
    if (pos == nullptr)
        return;
    *pos = DGMousePosData{dialId, 0, 0, 0, 0};
    const unsigned keys = OS::ModifierKeys();
    // The host's key bits are translated one by one into DG bits, on top of the modifiers that the
    // assignment above set to 0.
    if (keys & OS::Key_Control) pos->modifiers |= DGMod_Control;
    if (keys & OS::Key_Option) pos->modifiers |= DGMod_Alternate;
    if (keys & OS::Key_Shift) pos->modifiers |= DGMod_Shift;
}

// ---- number formatting --------------------------------------------------------

namespace {

// Applies the test switches: decimal comma and thousands grouping.
GS::UniString Localise(std::string text)
{
    const bool comma = HostDialogs::DecimalComma();
    std::size_t point = text.find('.');
    // The decimal point is replaced before any group separator goes in, because with a decimal
    // comma the separator is itself a point.
    if (comma && point != std::string::npos)
        text[point] = ',';
    if (HostDialogs::ThousandsGrouping()) {
        const char group = comma ? '.' : ',';
        // Only the digits before the decimal point are grouped; a whole number is grouped up to
        // its end. A leading minus is skipped, so -123 does not become "-,123".
        std::size_t end = point == std::string::npos ? text.size() : point;
        const std::size_t begin = (!text.empty() && text[0] == '-') ? 1 : 0;
        // Works from right to left, so an insert never shifts the places still to come. For
        // "1234567.500" end is 7: a separator goes in at 4 and then at 1, giving "1,234,567.500",
        // and the loop stops at i = 1.
        for (std::size_t i = end; i > begin + 3; i -= 3)
            text.insert(i - 3, 1, group);
    }
    return GS::UniString(text.c_str(), GS::CC_ASCII);
}

std::string Fixed(double value, int decimals)
{
    // The words for infinite and undefined values are written out here so that they do not depend
    // on the C library's own spelling. They are short enough to pass through Localise without a
    // separator.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Removes the minus from a value that rounds to zero: -0.0001 with 3 decimals prints as
    // "-0.000" and becomes "0.000". The digits are checked first, because "-0.050" also starts
    // with "-0." and has to keep its sign.
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        bool allZero = std::all_of(s.begin() + 1, s.end(), [](char c) { return c == '0' || c == '.'; });
        if (allZero)
            s.erase(0, 1);
    }
    return s;
}

}  // namespace

GS::UniString DGLongToString(long value, short format)
{
    // The format goes into the log and has no influence on the text.
    HostCalls::Enter("DGLongToString", std::to_string(format));
    return Localise(std::to_string(value));
}

GS::UniString DGDoubleToString(double value, short format)
{
    HostCalls::Enter("DGDoubleToString", std::to_string(format));
    // Format 6 gives four decimals and the others three, so 2.5 reads "2.5000" or "2.500" before
    // the separators are applied.
    return Localise(Fixed(value, format == 6 ? 4 : 3));
}

GS::UniString DGDoubleToStringUnit(const DGUnitData*, double value, short format)
{
    // The unit data is ignored: the text is the same as DGDoubleToString gives for the same value
    // and format, and only the name in the log differs.
    HostCalls::Enter("DGDoubleToStringUnit", std::to_string(format));
    return Localise(Fixed(value, format == 6 ? 4 : 3));
}

void DGGetUnit(DGUnitData* unit)
{
    // Reports the separators that Localise uses, so code that parses or builds numbers itself
    // agrees with the formatted text. With a decimal comma and grouping on they are ',' and '.';
    // with grouping off the second one is the null character. The two must be changed together.
    HostCalls::Enter("DGGetUnit");
    if (unit == nullptr)
        return;
    *unit = DGUnitData{0, 3, 0, 2, HostDialogs::DecimalComma() ? ',' : '.',
                       HostDialogs::ThousandsGrouping() ? (HostDialogs::DecimalComma() ? '.' : ',') : '\0'};
}
