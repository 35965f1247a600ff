// The host's progress window as the add-on drives it: a window of named
// phases, each with its step count, whose value moves step by step and whose
// cancel button long operations ask about. The terrain passes and the
// importers share it.
#pragma once

#include "framework/core/VF_String.hpp"

// Opens the window titled "LantovaPlus" for that many phases.
void InitPrg(short& phases);
// Starts the next phase with its name and step count.
void SetPrgPhase(VF_String& name, int& steps);
// The current phase's value (a step number).
void SetPrgValue(long value);
// True once the user has pressed the window's cancel button.
bool PrgCancelled();
void ClosePrg();

// Moves the value along a phase of many steps without asking the host at
// every one: the value is set (and the cancel button asked) every `stride`
// steps and at the last step.
class PrgStepper {
public:
    explicit PrgStepper(long steps);
    // False when the user cancelled at this step.
    bool Step(long done);

private:
    long steps_;
    long stride_;
};
