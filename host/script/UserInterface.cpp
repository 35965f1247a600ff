/*
 * Returns the simulated user interface to its starting state and looks for what a run left behind.
 * CheckClean and Problems look at the same three things, but the first records violations while
 * the second appends texts to the caller's list.
 */
#include "host/script/UserInterface.hpp"

#include "host/api/GraphicInput.hpp"
#include "host/api/Menus.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/api/Progress.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/answers/Answers.hpp"

namespace HostUserInterface {

void Reset()
{
    HostDialogs::Reset();
    HostScript::Reset();
    HostMenus::Reset();
    HostPalettes::Reset();
    HostInput::Reset();
    HostProgress::Reset();
    OS::SetModifierKeys(0);
}

void CheckClean(const std::string& context)
{
    HostScript::CheckDrained(context);
    if (HostProgress::Current().open)
        HostLog::RecordViolation("progress window", context + ": left open");
    // An id of 0 means no modal dialog is running.
    if (HostDialogs::CurrentModal() != 0)
        HostLog::RecordViolation("dialog manager", context + ": a modal dialog is still running");
}

}  // namespace HostUserInterface

namespace HostUserInterface {

// Entries already in the list are kept, so several checks can share one vector.
void Problems(std::vector<std::string>& problems)
{
    if (HostScript::Pending() != 0)
        problems.push_back(std::to_string(HostScript::Pending()) + " scripted answer(s) left unused");
    if (HostProgress::Current().open)
        problems.push_back("the progress window is still open");
    if (HostDialogs::CurrentModal() != 0)
        problems.push_back("modal dialog " + std::to_string(HostDialogs::CurrentModal()) + " is still running");
}

}  // namespace HostUserInterface
