/*
 * Answers a folder dialog from the scripted user's queue: Invoke logs the title, takes the next
 * folder or cancel answer and keeps the first path as the chosen folder.
 */
#include "host/dg/FolderDialog.hpp"

#include "host/answers/Answers.hpp"
#include "host/types/CallLog.hpp"

namespace {

std::vector<GS::UniString>& Titles()
{
    static std::vector<GS::UniString> titles;
    return titles;
}

}  // namespace

namespace DG {

bool FolderDialog::Invoke()
{
    const std::string title = title_.ToCStr(GS::CC_UTF8);
    HostCalls::Enter("DG::FolderDialog::Invoke", title);
    // Logged before the answer is taken, so cancelled dialogs are listed too.
    Titles().push_back(title_);
    // The one answer queue of the scripted user; an unanswered dialog is a
    // violation there and answered by cancel here.
    std::optional<HostScript::Answer> a =
        HostScript::Take({HostScript::Answer::Kind::Folder, HostScript::Answer::Kind::FolderCancel},
                         "folder dialog \"" + title + "\"");
    // A folder answer without paths counts as cancel. On this return folder_ keeps its previous
    // value.
    if (!a || a->kind != HostScript::Answer::Kind::Folder || a->paths.empty())
        return false;
    folder_ = IO::Location(GS::UniString(a->paths.front().c_str(), GS::CC_UTF8));
    return true;
}

}  // namespace DG

namespace HostFolderDialog {

void ExpectFolder(const std::string& utf8Path) { HostScript::ExpectFolder(utf8Path); }
void ExpectCancel() { HostScript::ExpectFolderCancel(); }
std::size_t Pending()
{
    // Both kinds answer the same dialog, so the number still waiting is their sum.
    return HostScript::Pending(HostScript::Answer::Kind::Folder) +
           HostScript::Pending(HostScript::Answer::Kind::FolderCancel);
}
const std::vector<GS::UniString>& Shown() { return Titles(); }
void Reset() { Titles().clear(); }

}  // namespace HostFolderDialog
