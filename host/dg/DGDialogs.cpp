// Dialogs: modal runs driven by the scripted user, modeless windows, titles, sizes, focus.
#include "host/dg/DG.hpp"

#include <optional>

#include "host/answers/Answers.hpp"
#include "host/dg/DGCalls.hpp"
#include "host/dg/Resources.hpp"
#include "host/os/ModifierKeys.hpp"

using namespace HostDGCalls;

namespace {

// Runs a modal dialog from opening to result inside one call by playing the scripted user's
// actions on it, and serves the calls that open, close, show, size and focus dialogs.
// DGModalDialog takes an answer, opens and initialises the dialog, hands each action to
// PerformAction, lets idle messages run on, and closes what is still open. A modeless dialog gets
// just its init message here and stays open after the call. Dialog state is kept behind
// HostDialogs and looked up again by id between steps, because a callback can close the dialog at
// any of them.
void PerformAction(short dialId, const HostScript::DialogAction& a)
{
    using Kind = HostScript::DialogAction::Kind;
    // A dialog the action opens does its own actions in between.
    struct Doing {
        // This initializer runs before the constructor body, so outer holds the previous action
        // before the new one replaces it. When a nested dialog's action ends, the destructor makes
        // the outer action current again.
        const HostScript::DialogAction* outer = HostScript::CurrentAction();
        explicit Doing(const HostScript::DialogAction& a) { HostScript::SetCurrentAction(&a); }
        ~Doing() { HostScript::SetCurrentAction(outer); }
    } doing(a);
    switch (a.kind) {
    case Kind::Click: HostDialogs::Click(dialId, a.item); break;
    case Kind::HostClick: HostDialogs::HostClick(dialId, a.item); break;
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
    // The keys stay down for the following actions, until another such action changes them or
    // DGModalDialog puts back the earlier state.
    case Kind::Modifiers: OS::SetModifierKeys(static_cast<unsigned>(a.integer)); break;
    case Kind::Run:
        if (a.run)
            a.run(dialId);
        break;
    }
}

// A closed dialog counts as not enabled, so the idle loop in DGModalDialog ends both when the
// callback turns idle off and when it closes the dialog.
bool IdleEnabled(short dialId)
{
    const Dialog* d = HostDialogs::Find(dialId);
    return d != nullptr && d->idleEnabled;
}

// A dialog working on idle messages gets them until it closes.
constexpr int kMaxIdle = 1000000;

}  // namespace

short DGModalDialog(GSResModule, short resId, GSResModule, DGDialCallBack callback, DGUserData userData)
{
    HostCalls::Enter("DGModalDialog", std::to_string(resId));
    const HostResources::DialogResource* def = HostResources::GetDialog(resId);
    if (def == nullptr) {
        HostLog::RecordViolation("DGModalDialog", "no dialog resource " + std::to_string(resId));
        return 0;
    }
    // The resource id doubles as the dialog id, so a second copy of the same resource could not be
    // told from the first.
    if (HostDialogs::IsOpen(resId)) {
        HostLog::RecordViolation("DGModalDialog", "dialog " + std::to_string(resId) + " is already open");
        return 0;
    }
    // Taken after both checks, so a refused call takes no scripted answer.
    std::optional<HostScript::Answer> answer =
        HostScript::Take({HostScript::Answer::Kind::Dialog}, "modal dialog " + std::to_string(resId), resId);
    // Keys the script holds down inside the dialog are released when it ends.
    const unsigned keysBefore = OS::ModifierKeys();
    // The order matters: the init handler may open another modal dialog, whose push must land
    // above this one and whose pop must come off first.
    HostDialogs::Open(*def, true, callback, userData);
    HostDialogs::PushModal(resId);
    HostDialogs::Send(resId, DGMsg_Init, 0, 0);
    if (answer) {
        // Counts from 1 for the violation text: if the first of three actions closes the dialog,
        // the next pass reports action 2 and ends the loop.
        std::size_t n = 0;
        for (const HostScript::DialogAction& a : answer->actions) {
            ++n;
            if (!HostDialogs::IsOpen(resId)) {
                HostLog::RecordViolation("scripted user", "dialog " + std::to_string(resId) + " closed before action " +
                                                              std::to_string(n) + " of its script");
                break;
            }
            // The action may close the dialog or switch idle off, so idle is checked again
            // afterwards and sent at most once per action.
            PerformAction(resId, a);
            if (IdleEnabled(resId))
                HostDialogs::Send(resId, DGMsg_Idle, 0, 0);
        }
        // Lets idle work finish after the last action. The bound keeps a callback that neither
        // closes nor disables idle from looping forever; such a dialog falls through to the cancel
        // below.
        for (int i = 0; i < kMaxIdle && IdleEnabled(resId); ++i)
            HostDialogs::Send(resId, DGMsg_Idle, 0, 0);
        // An answer with autoCancel set may leave the dialog open without a violation.
        if (HostDialogs::IsOpen(resId) && !answer->autoCancel)
            HostLog::RecordViolation("scripted user",
                                     "dialog " + std::to_string(resId) + " still open when its script ended");
    }
    // An unanswered dialog, or one left open, is answered by cancel.
    if (HostDialogs::IsOpen(resId))
        HostDialogs::Close(resId, 2);
    // Matches the push above also when the dialog closed itself during the script.
    HostDialogs::PopModal();
    OS::SetModifierKeys(keysBefore);
    const auto& runs = HostDialogs::ModalRuns();
    // Searched from the back so that the last entry of this resource wins: with entries 128 giving
    // 2, 130 giving 1 and 128 giving 1, a run of 128 returns 1.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (it->resource == resId)
            return it->result;
    return 0;
}

short DGModelessInit(GSResModule, short resId, GSResModule, DGDialCallBack callback, DGUserData userData, short)
{
    HostCalls::Enter("DGModelessInit", std::to_string(resId));
    const HostResources::DialogResource* def = HostResources::GetDialog(resId);
    if (def == nullptr) {
        HostLog::RecordViolation("DGModelessInit", "no dialog resource " + std::to_string(resId));
        return 0;
    }
    // Unlike the modal call, opening a dialog twice is no violation here; the caller just gets 0.
    if (HostDialogs::IsOpen(resId))
        return 0;
    HostDialogs::Open(*def, false, callback, userData);
    HostDialogs::Send(resId, DGMsg_Init, 0, 0);
    // The init handler may already have closed the dialog; the caller then gets 0 instead of a
    // dead id.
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
    return d != nullptr && d->visible;
}

void DGAbortModalDialog(short dialId)
{
    Dialog* d = Dlg("DGAbortModalDialog", dialId);
    if (d == nullptr)
        return;
    if (!d->modal) {
        HostLog::RecordViolation("DGAbortModalDialog", "dialog " + std::to_string(dialId) + " is not modal");
        return;
    }
    // Only a flag is set, so the dialog is still open when this call returns.
    d->abortRequested = true;
}

void DGEnableMessage(short dialId, short, short message, short flag)
{
    Dialog* d = Dlg("DGEnableMessage", dialId);
    // Only the idle message has a switch. Other messages are logged and change nothing, and the
    // item argument plays no part.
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
    if (Dialog* d = Dlg("DGSetDialogClientSize", dialId)) {
        d->width = width;
        d->height = height;
    }
}

void DGGetDialogClientSize(short dialId, short* width, short* height)
{
    Dialog* d = Dlg("DGGetDialogClientSize", dialId);
    // Either pointer may be null. For a dialog that is not open the outputs become 0 rather than
    // staying unset.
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
    Dialog* d = Dlg("DGGetDialogClientPosition", dialId);
    if (h) *h = d ? d->h : 0;
    if (v) *v = d ? d->v : 0;
}

void DGSetDialogFramePosition(short dialId, short h, short v)
{
    // The frame has no border here: the client starts where the frame does.
    if (Dialog* d = Dlg("DGSetDialogFramePosition", dialId)) {
        // Shares h and v with the client calls: after a frame position of 40, 60,
        // DGGetDialogClientPosition returns 40, 60.
        d->h = h;
        d->v = v;
    }
}

void DGRedrawDialog(short dialId)
{
    if (Dialog* d = Dlg("DGRedrawDialog", dialId))
        ++d->redraws;
}

void DGResetDialogRectangles(short dialId) { Dlg("DGResetDialogRectangles", dialId); }
void DGResetDialogRectangles() { HostCalls::Enter("DGResetDialogRectangles", "all"); }

void DGSetFocus(short dialId, short item)
{
    // The value -1 is a focus state, not an item number, so it must be caught before Req, which
    // would look for an item -1.
    if (item == -1) {
        if (Dialog* d = Dlg("DGSetFocus", dialId))
            d->focus = -1;
        return;
    }
    // Req returns the item and not the dialog, so the dialog is looked up again; Req has just
    // found it under the same id.
    if (Req("DGSetFocus", dialId, item) != nullptr)
        const_cast<Dialog*>(HostDialogs::Find(dialId))->focus = item;
}

short DGGetFocus(short dialId)
{
    Dialog* d = Dlg("DGGetFocus", dialId);
    // Returns 0 for a dialog that is not open, which differs from the -1 that DGSetFocus can
    // store.
    return d ? d->focus : 0;
}
