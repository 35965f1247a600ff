/*
 * Records what an add-on does with the progress window and plays a scripted cancel. Opening starts
 * a fresh record, phases are appended to it, and values go to the newest phase. The cancel test
 * compares that record with the phase and value set by the script.
 */
#include "host/api/Progress.hpp"

#include "host/api/Selectors.hpp"
#include "host/gsroot/UniString.hpp"

namespace {

struct State {
    HostProgress::Window window;
    // Kept outside the window record, so it goes on counting when Open replaces that record.
    int opened = 0;
    // Counts from 1; with 0 or less 'PCAN' does not cancel.
    int cancelPhase = 0;
    int cancelValue = 0;
};

State& S()
{
    static State state;
    return state;
}

std::string Text(void* p)
{
    return p ? static_cast<const GS::UniString*>(p)->ToCStr(GS::CC_UTF8) : std::string();
}

// par1: short* phase count; par2: GS::UniString* title
GSErrCode Open(void* p1, void* p2, void*)
{
    State& s = S();
    s.window = HostProgress::Window{};
    s.window.title = Text(p2);
    s.window.phaseCount = p1 ? *static_cast<const short*>(p1) : 0;
    s.window.open = true;
    ++s.opened;
    return NoError;
}

// par1: int* step count; par2: GS::UniString* phase name
GSErrCode NextPhase(void* p1, void* p2, void*)
{
    State& s = S();
    if (!s.window.open)
        return APIERR_GENERAL;
    HostProgress::Phase phase;
    phase.name = Text(p2);
    phase.steps = p1 ? *static_cast<const int*>(p1) : 0;
    s.window.phases.push_back(phase);
    return NoError;
}

// par1: int* value
GSErrCode SetValue(void* p1, void*, void*)
{
    State& s = S();
    // A closed window is reported ahead of a missing value pointer.
    if (!s.window.open || p1 == nullptr)
        return s.window.open ? APIERR_BADPARS : APIERR_GENERAL;
    // A value sent before any phase gets an unnamed phase, which then counts as phase 1.
    if (s.window.phases.empty())
        s.window.phases.push_back({});
    s.window.phases.back().values.push_back(*static_cast<const int*>(p1));
    return NoError;
}

// With a cancel set at phase 2, value 50, a latest value of 49 in phase 2 goes on and 50 cancels.
// Once phase 3 has begun it cancels whatever phase 2 reached.
GSErrCode Cancelled(void*, void*, void*)
{
    const State& s = S();
    if (!s.window.open || s.cancelPhase <= 0 || static_cast<int>(s.window.phases.size()) < s.cancelPhase)
        return NoError;
    const auto& values = s.window.phases[s.cancelPhase - 1].values;
    if (static_cast<int>(s.window.phases.size()) > s.cancelPhase)
        return APIERR_CANCEL;
    return (!values.empty() && values.back() >= s.cancelValue) ? APIERR_CANCEL : NoError;
}

GSErrCode Close(void*, void*, void*)
{
    S().window.open = false;  // closing a closed window does nothing
    return NoError;
}

}  // namespace

namespace HostProgress {

const Window& Current() { return S().window; }
int TimesOpened() { return S().opened; }

void SetCancelAt(int phase, int value)
{
    S().cancelPhase = phase;
    S().cancelValue = value;
}

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'IPWD', Open);
    RegisterSelector(SelectorFamily::Interface, 'SPRP', NextPhase);
    RegisterSelector(SelectorFamily::Interface, 'SPRV', SetValue);
    RegisterSelector(SelectorFamily::Interface, 'PCAN', Cancelled);
    RegisterSelector(SelectorFamily::Interface, 'CPWD', Close);
}

// Also clears the opening count and the scripted cancel point.
void Reset() { S() = State{}; }

}  // namespace HostProgress
