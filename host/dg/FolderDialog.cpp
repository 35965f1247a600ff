#include "host/dg/FolderDialog.hpp"

#include <deque>

#include "host/api/types/CallLog.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

struct Answer {
    bool ok = false;
    std::string path;
};

struct State {
    std::deque<Answer> queue;
    std::vector<GS::UniString> shown;
};

State& S()
{
    static State s;
    return s;
}

}  // namespace

namespace DG {

bool FolderDialog::Invoke()
{
    HostCalls::Enter("DG::FolderDialog::Invoke", title_.ToCStr(GS::CC_UTF8));
    S().shown.push_back(title_);
    if (S().queue.empty()) {
        HostLog::RecordViolation("DG::FolderDialog::Invoke",
                                 "no answer queued for the folder dialog \"" + title_.ToCStr(GS::CC_UTF8) + "\"");
        return false;
    }
    Answer a = S().queue.front();
    S().queue.pop_front();
    if (!a.ok)
        return false;
    folder_ = IO::Location(a.path.c_str());
    return true;
}

}  // namespace DG

namespace HostFolderDialog {

void ExpectFolder(const std::string& utf8Path) { S().queue.push_back({true, utf8Path}); }
void ExpectCancel() { S().queue.push_back({false, {}}); }
std::size_t Pending() { return S().queue.size(); }
const std::vector<GS::UniString>& Shown() { return S().shown; }
void Reset() { S() = State(); }

}  // namespace HostFolderDialog
