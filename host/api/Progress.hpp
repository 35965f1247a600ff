// The host's progress window as a recorder: 'IPWD' {phase count, title}
// opens it, 'SPRP' {step count, phase name} starts the next phase, 'SPRV'
// {value} sets the value, 'PCAN' answers APIERR_CANCEL once the scripted
// cancel condition holds, 'CPWD' closes it.
#pragma once

#include <string>
#include <vector>

namespace HostProgress {

struct Phase {
    std::string name;  // UTF-8
    int steps = 0;
    std::vector<int> values;
};

struct Window {
    std::string title;  // UTF-8
    short phaseCount = 0;
    bool open = false;
    std::vector<Phase> phases;
};

// The current (or last) window; opening again restarts it.
const Window& Current();
int TimesOpened();
// 'PCAN' answers cancel once phase `phase` (from 1) has reached `value`.
void SetCancelAt(int phase, int value);
void RegisterSelectors();
void Reset();

}  // namespace HostProgress
