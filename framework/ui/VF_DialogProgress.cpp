/*
 * Shows progress in four kinds of window: a text, a bar, a modeless window with phases and a modal
 * one with phases that can be cancelled. The modeless windows are driven from outside: Open
 * creates them, the caller goes on working, and Close removes them, while a global pointer per
 * kind lets callbacks and palette handlers find the record. The modal window turns this round:
 * ShowDialog blocks, and its idle messages call the caller's procedure step by step until the work
 * ends, fails, is stopped or is cancelled. Both phase windows share the helpers for names,
 * counters, bar scaling and animation.
 */
#include "framework/ui/VF_DialogProgress.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/os/EventWait.hpp"

// These pointers refer to records owned elsewhere. Open sets them and Close clears them, so there
// is one current window of each kind, and a null pointer makes the handlers do nothing.
VF_Dialog_WaitText* sDlgWaitText = nullptr;
VF_Dialog_WaitBar* sDlgWaitBar = nullptr;
VF_Dialog_Prg* sDlgPrg = nullptr;

namespace {

constexpr long kBarMax = 32767;

// The phase lists may be shorter than the phase number says: a missing name
// is empty and a missing step count is 0, so nothing is read past the lists.
VF_String PhaseName(VF_List<VF_String> const& names, long phase)
{
    if (phase >= 1 && phase <= names.GetCount())
        return names[phase - 1];
    return VF_String("", VF_String::EncPlatform);
}

// Phases count from 1, list positions from 0. The 0 for a missing phase means no work, so the
// modal window passes over it.
long PhaseSteps(VF_List<long> const& steps, long phase)
{
    return phase >= 1 && phase <= steps.GetCount() ? steps[phase - 1] : 0;
}

// Bar positions never exceed 32767: a long phase is shown scaled.
long BarValue(long position, long steps)
{
    // Position 100000 of 200000 becomes 16383. The product, 3276700000, does not fit a 32-bit
    // long, hence the wider type; a phase under 32768 steps is never divided, so 0 steps do no
    // harm.
    return steps < 32768 ? position : static_cast<long>(static_cast<long long>(position) * kBarMax / steps);
}

void ShowPhase(short dialId, short nameItem, short counterItem, short barItem, VF_List<VF_String> const& names,
               VF_List<long> const& steps, long phase, long position)
{
    VF_String counter = VF_FrameworkString(15);
    counter += " ";
    counter += std::to_string(phase).c_str();
    counter += "/";
    // The total comes from the step list, not from the names, so the list of steps decides how
    // many phases there are: the second of three reads "2/3".
    counter += std::to_string(steps.GetCount()).c_str();
    DGSetItemText(dialId, nameItem, VF_ToUniString(PhaseName(names, phase)));
    DGSetItemText(dialId, counterItem, VF_ToUniString(counter));
    const long s = PhaseSteps(steps, phase);
    // The maximum is scaled by the same rule as the value, so a finished phase fills the bar
    // whatever its length.
    DGSetItemMaxLong(dialId, barItem, s < 32768 ? s : kBarMax);
    DGSetItemValLong(dialId, barItem, BarValue(position, s));
}

// Moves the picture on by one of four frames, at most once per interval. It runs only when called,
// so the animation stands still while the caller's work does not report.
void Animate(short dialId, short pictureItem, bool animate, short const frames[4], long& frame, std::uint32_t& lastTick,
             std::uint32_t interval)
{
    if (!animate)
        return;
    const std::uint32_t now = clockManager::GetTicks();
    // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 it
    // gives 16.
    if (static_cast<std::uint32_t>(now - lastTick) <= interval)
        return;
    frame = (frame + 1) % 4;
    DGSetItemPicture(dialId, pictureItem, ACAPI_GetOwnResModule(), frames[frame]);
    lastTick = now;
}

short OpenModeless(short resId, DGDialCallBack callback, DGUserData userData)
{
    return DGModelessInit(ACAPI_GetOwnResModule(), resId, ACAPI_GetOwnResModule(), callback, userData, 1);
}

// The palette messages of the host: close, hide, show.
GSErrCode PaletteAction(short dialId, std::int32_t referenceID, API_PaletteMessageID message)
{
    // Windows are registered under their dialog number, so a message with another reference is not
    // meant for this one, and 0 means that no window is open.
    if (dialId == 0 || referenceID != dialId)
        return NoError;
    switch (message) {
    // The record is not touched here; the dialog's own close message unregisters the window and
    // sets dialId to 0.
    case APIPalMsg_Close: DGModelessClose(dialId); break;
    case APIPalMsg_HideBegin: DGHideModelessDialog(dialId); break;
    case APIPalMsg_HideEnd: DGShowModelessDialog(dialId, 0); break;
    default: break;
    }
    return NoError;
}

GSErrCode WaitTextControl(std::int32_t ref, API_PaletteMessageID message, long long)
{
    return sDlgWaitText != nullptr ? PaletteAction(sDlgWaitText->dialId, ref, message) : NoError;
}

GSErrCode WaitBarControl(std::int32_t ref, API_PaletteMessageID message, long long)
{
    return sDlgWaitBar != nullptr ? PaletteAction(sDlgWaitBar->dialId, ref, message) : NoError;
}

GSErrCode PrgControl(std::int32_t ref, API_PaletteMessageID message, long long)
{
    return sDlgPrg != nullptr ? PaletteAction(sDlgPrg->dialId, ref, message) : NoError;
}

}  // namespace

// ---- wait text -------------------------------------------------------------

void VF_Dialog_WaitText::Open(short list, short index, unsigned int flags)
{
    // The pointer and the string numbers have to be set before the window is created, because the
    // init message reads them. If creation fails the pointer is taken back.
    sDlgWaitText = this;
    listId = list;
    strIndex = index;
    windowFlags = flags;
    if (dialId != 0)
        return;
    dialId = OpenModeless(kVF_DlgWaitText, VF_Dialog_WaitText_CallBack, 0);
    if (dialId == 0)
        sDlgWaitText = nullptr;
}

void VF_Dialog_WaitText::Close()
{
    // The window is closed while sDlgWaitText is still set, as the callback ignores messages
    // without it and would not unregister the window.
    if (dialId != 0)
        DGModelessClose(dialId);
    dialId = 0;
    windowFlags = 0;
    sDlgWaitText = nullptr;
}

short VF_Dialog_WaitText_CallBack(short message, short dialId, short, DGUserData, DGMessageData)
{
    VF_Dialog_WaitText* rec = sDlgWaitText;
    if (rec == nullptr)
        return 0;
    if (message == DGMsg_Init) {
        ACAPI_RegisterModelessWindow(dialId, WaitTextControl, static_cast<std::int32_t>(rec->windowFlags),
                                     APINULLGuid);
        DGSetDialogTitle(dialId, VF_ToUniString(VF_Resource_GetString(rec->listId, rec->strIndex)));
        DGSetDialogClientSize(dialId, 200, 50, 0, true);
        DGSetFocus(dialId, -1);
    } else if (message == DGMsg_Close) {
        // The record gets its dialog number only when OpenModeless returns, so a close message
        // before that falls back on the number in the message.
        ACAPI_UnregisterModelessWindow(rec->dialId != 0 ? rec->dialId : dialId);
        rec->dialId = 0;
    }
    return 0;
}

// ---- wait bar --------------------------------------------------------------

void VF_Dialog_WaitBar::DoOpen(long max, unsigned int flags)
{
    // Common end of the Open variants, which store the title first since the init message shows
    // it. A window that is already open is kept and just gets the new maximum.
    sDlgWaitBar = this;
    value = 0;
    windowFlags = flags;
    if (dialId == 0)
        dialId = OpenModeless(kVF_DlgWaitBar, VF_Dialog_WaitBar_CallBack, 0);
    if (dialId == 0) {
        sDlgWaitBar = nullptr;
        return;
    }
    DGSetItemMaxLong(dialId, 1, max);
}

void VF_Dialog_WaitBar::Open(long max, short list, short index, unsigned int flags)
{
    listId = list;
    strIndex = index;
    // An empty title makes the init message fetch the string by list and index; the variant with a
    // text does the reverse and sets both numbers to 0.
    title = VF_String("", VF_String::EncPlatform);
    DoOpen(max, flags);
}

void VF_Dialog_WaitBar::Open(long max, VF_String const& text, unsigned int flags)
{
    listId = 0;
    strIndex = 0;
    title = text;
    DoOpen(max, flags);
}

void VF_Dialog_WaitBar::Open(VF_String const& text, unsigned int flags) { Open(0L, text, flags); }

void VF_Dialog_WaitBar::Open(short list, short index, unsigned int flags) { Open(0L, list, index, flags); }

void VF_Dialog_WaitBar::Close()
{
    // As with the wait text, closing comes before the record is cleared, so that the close message
    // can still unregister the window.
    if (dialId != 0)
        DGModelessClose(dialId);
    dialId = 0;
    value = 0;
    windowFlags = 0;
    title = VF_String("", VF_String::EncPlatform);
    text = VF_String("", VF_String::EncPlatform);
    sDlgWaitBar = nullptr;
}

short VF_Dialog_WaitBar_CallBack(short message, short dialId, short, DGUserData, DGMessageData)
{
    VF_Dialog_WaitBar* rec = sDlgWaitBar;
    if (rec == nullptr)
        return 0;
    if (message == DGMsg_Init) {
        ACAPI_RegisterModelessWindow(dialId, WaitBarControl, static_cast<std::int32_t>(rec->windowFlags),
                                     APINULLGuid);
        const VF_String t = !rec->title.IsEmpty() ? rec->title : VF_Resource_GetString(rec->listId, rec->strIndex);
        DGSetDialogTitle(dialId, VF_ToUniString(t));
        DGSetFocus(dialId, -1);
        DGSetDialogClientSize(dialId, 231, 60, 0, true);
        DGSetItemText(dialId, 2, VF_ToUniString(rec->text));
    } else if (message == DGMsg_Close) {
        ACAPI_UnregisterModelessWindow(rec->dialId != 0 ? rec->dialId : dialId);
        rec->dialId = 0;
    }
    return 0;
}

// ---- phases, modeless --------------------------------------------------------

VF_Dialog_Prg::VF_Dialog_Prg() : interval(clockManager::GetTicksPerSecond()) {}

// Unlike the other modeless windows, this one hands its record to the callback as user data. The
// global pointer is still needed for the palette handler, which gets no such data.
void VF_Dialog_Prg::Open(bool anim, bool lay)
{
    sDlgPrg = this;
    animate = anim;
    layout = lay;
    if (dialId != 0)
        return;
    // The returned number is used only to detect failure; dialId is set in the init message, since
    // PhaseUpd already draws into the window there.
    const short id = OpenModeless(layout ? kVF_DlgPrg : kVF_DlgPrg2, VF_Dialog_Prg_CallBack,
                                  reinterpret_cast<DGUserData>(this));
    if (id == 0) {
        dialId = 0;
        sDlgPrg = nullptr;
    }
}

// Names and steps are added to those already held, not put in their place, so phases given before
// Open stay in front.
void VF_Dialog_Prg::Open(VF_List<VF_String> const& names, VF_List<long> const& steps, bool anim, bool lay)
{
    for (long i = 0; i < names.GetCount(); ++i)
        phaseNames.AddData(names[i], -1);
    for (long i = 0; i < steps.GetCount(); ++i)
        phaseSteps.AddData(steps[i], -1);
    Open(anim, lay);
}

void VF_Dialog_Prg::Open(VF_String const& name, long steps, bool anim, bool lay)
{
    phaseNames.AddData(name, -1);
    phaseSteps.AddData(steps, -1);
    Open(anim, lay);
}

// Resets the whole record after closing, with title, phases and animation settings, so these have
// to be given again before the next Open.
void VF_Dialog_Prg::Close()
{
    if (dialId != 0)
        DGModelessClose(dialId);
    *this = VF_Dialog_Prg();
    phaseSteps.SetSize(0, false);
    sDlgPrg = nullptr;
}

// Goes to the next phase and shows it with an empty bar. The number is counted up here, so a
// caller must not raise it as well.
void VF_Dialog_Prg::PhaseUpd()
{
    ++phase;
    stepsDone = 0;
    ShowPhase(dialId, 1, 2, 3, phaseNames, phaseSteps, phase, 0);
    Animate(dialId, 4, animate, frames, frame, lastTick, interval);
}

short VF_Dialog_Prg_CallBack(short message, short dialId, short, DGUserData userData, DGMessageData)
{
    auto* rec = reinterpret_cast<VF_Dialog_Prg*>(userData);
    if (rec == nullptr)
        return 0;
    if (message == DGMsg_Init) {
        ACAPI_RegisterModelessWindow(dialId, PrgControl, rec->windowFlags, APINULLGuid);
        rec->dialId = dialId;
        DGSetDialogTitle(dialId, VF_ToUniString(rec->title));
        // Phase 0 is the state before the first one; the PhaseUpd call below raises it to 1.
        rec->phase = 0;
        rec->stepsDone = 0;
        rec->frame = 0;
        rec->lastTick = clockManager::GetTicks();
        rec->PhaseUpd();
        DGSetDialogClientSize(dialId, 246, 70, 0, true);
    } else if (message == DGMsg_Close) {
        ACAPI_UnregisterModelessWindow(rec->dialId != 0 ? rec->dialId : dialId);
        rec->dialId = 0;
    }
    return 0;
}

// ---- phases, modal -------------------------------------------------------------

VF_Dialog_PrgCncl::VF_Dialog_PrgCncl() : interval(clockManager::GetTicksPerSecond()) {}

// Blocks until the dialog ends. The answer is the status stored by the step function or the cancel
// button, not the dialog's own result.
short VF_Dialog_PrgCncl::ShowDialog(bool anim, bool lay)
{
    animate = anim;
    layout = lay;
    DGModalDialog(ACAPI_GetOwnResModule(), layout ? kVF_DlgPrgCncl : kVF_DlgPrgCncl2, ACAPI_GetOwnResModule(),
                  VF_Dialog_PrgCncl_CallBack, reinterpret_cast<DGUserData>(this));
    return status;
}

// The procedure and its user pointer must stay valid until this returns, as they are used from the
// idle messages meanwhile.
short VF_Dialog_PrgCncl::ShowDialog(VF_List<VF_String> const& names, VF_List<long> const& steps,
                                    VF_Dialog_PrgCncl_Proc proc, void* user, bool anim, bool lay)
{
    for (long i = 0; i < names.GetCount(); ++i)
        phaseNames.AddData(names[i], -1);
    for (long i = 0; i < steps.GetCount(); ++i)
        phaseSteps.AddData(steps[i], -1);
    callBack = proc;
    userData = user;
    return ShowDialog(anim, lay);
}

short VF_Dialog_PrgCncl::ShowDialog(VF_String const& name, long steps, VF_Dialog_PrgCncl_Proc proc, void* user,
                                    bool anim, bool lay)
{
    phaseNames.AddData(name, -1);
    phaseSteps.AddData(steps, -1);
    callBack = proc;
    userData = user;
    return ShowDialog(anim, lay);
}

// Shows the current phase from its start. In contrast to the modeless window it does not count up;
// PrgCnclStep raises the number before calling it.
void VF_Dialog_PrgCncl::PhaseUpd()
{
    barPos = 0;
    stepsDone = 0;
    ShowPhase(dialId, 3, 4, 5, phaseNames, phaseSteps, phase, 0);
    Animate(dialId, 6, animate, frames, frame, lastTick, interval);
}

namespace {

// One step of the modal window's work: 0 go on, 1 or 2 end the dialog.
short PrgCnclStep(VF_Dialog_PrgCncl& rec)
{
    // With steps 2 and 1, the first two idle messages work on phase 1, the third moves to phase 2,
    // the fourth works and the fifth finishes. With an empty step list the first message finishes
    // at once, without calling the procedure.
    const long s = PhaseSteps(rec.phaseSteps, rec.phase);
    if (rec.stepsDone < s) {
        if (rec.callBack == nullptr) {
            rec.status = VF_PrgCncl_NoCallBack;
            rec.error = 0;
            return 2;
        }
        short result = 0;
        // Any error other than 0 ends the dialog as failed and stays in the record for the caller.
        // The step is still counted and shown before the result is returned.
        rec.error = rec.callBack(rec.userData, &rec);
        if (rec.error != 0) {
            rec.status = VF_PrgCncl_Failed;
            result = 2;
        }
        ++rec.barPos;
        ++rec.stepsDone;
        DGSetItemValLong(rec.dialId, 5, BarValue(rec.barPos, s));
        std::uint32_t flags = 0;
        MPWaitForEvent(nullptr, &flags, 1);
        Animate(rec.dialId, 6, rec.animate, rec.frames, rec.frame, rec.lastTick, rec.interval);
        return result;
    }
    if (rec.phase < rec.phaseSteps.GetCount()) {
        if (rec.callBack == nullptr) {
            rec.status = VF_PrgCncl_NoCallBack;
            rec.error = 0;
            return 2;
        }
        // The flag tells the procedure that this call marks a change of phase and is no work step.
        // phase still names the one just done, and the returned error is not looked at: goOn alone
        // decides whether to continue.
        rec.betweenPhases = true;
        rec.callBack(rec.userData, &rec);
        if (!rec.goOn) {
            rec.status = VF_PrgCncl_Stopped;
            rec.error = 0;
            return 2;
        }
        // Cleared before the next idle message, whose call is an ordinary step again.
        rec.betweenPhases = false;
        ++rec.phase;
        rec.PhaseUpd();
        return 0;
    }
    rec.status = VF_PrgCncl_Finished;
    rec.error = 0;
    return 1;
}

}  // namespace

short VF_Dialog_PrgCncl_CallBack(short message, short dialId, short item, DGUserData userData, DGMessageData)
{
    auto* rec = reinterpret_cast<VF_Dialog_PrgCncl*>(userData);
    // The dialog number is compared with the resource of the chosen layout, so layout has to be
    // set before the dialog starts, as ShowDialog does.
    if (rec == nullptr || dialId != (rec->layout ? kVF_DlgPrgCncl : kVF_DlgPrgCncl2))
        return 0;
    switch (message) {
    case DGMsg_Init:
        rec->dialId = dialId;
        DGHideItem(dialId, 1);
        DGEnableMessage(dialId, 0, DGMsg_Idle, 1);  // the work runs in idle messages
        DGSetDialogTitle(dialId, VF_ToUniString(rec->title));
        DGSetItemText(dialId, 2, VF_ToUniString(VF_FrameworkString(5)));
        // Starts at 1, not 0, because this window's PhaseUpd leaves the number as it is.
        rec->phase = 1;
        rec->frame = 0;
        rec->lastTick = clockManager::GetTicks();
        rec->PhaseUpd();
        DGSetDialogClientSize(dialId, 356, 70, 0, true);
        return 0;
    case DGMsg_Close: rec->dialId = 0; return item;
    // Item 2 is the cancel button. Work runs inside idle messages, so a click is handled between
    // two steps and never interrupts one.
    case DGMsg_Click:
        if (item == 2) {
            rec->status = VF_PrgCncl_Cancelled;
            rec->error = 0;
            return 1;
        }
        return 0;
    // Each idle message does one step; an answer other than 0 ends the dialog, with the reason
    // already in status.
    case DGMsg_Idle: return PrgCnclStep(*rec);
    default: return 0;
    }
}
