/*
 * Plays a system file dialog from a script. Invoke opens the registered panels in the dialog
 * model, tells their observers, takes one scripted answer, runs its actions on a panel, then
 * checks the answer and turns its paths into the selection. Title, folder, filters and panels are
 * read during Invoke, so they must be set before it. Dialog and panels point at each other without
 * owning; whichever is destroyed first unlinks itself from the other.
 */
#include "host/dg/FileDialog.hpp"

#include <algorithm>

#include "host/types/CallLog.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/answers/Answers.hpp"

namespace {

std::vector<HostFileDialogs::Shown>& Log()
{
    // Built on first use, so a caller running during static initialization still finds a
    // constructed log.
    static std::vector<HostFileDialogs::Shown> log;
    return log;
}

std::string U8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }
std::string PathOf(const IO::Location& l)
{
    GS::UniString path;
    // A location that yields no path is logged as an empty string.
    return l.ToPath(&path) == NoError ? U8(path) : std::string();
}

// The driver actions a panel takes: the ones that make sense on a panel's
// items (a pick in its user control, a click, a pop-up choice, test code).
void Perform(short dialId, const HostScript::DialogAction& a)
{
    using Kind = HostScript::DialogAction::Kind;
    switch (a.kind) {
    case Kind::Pick: HostDialogs::Pick(dialId, a.item, a.integer); break;
    case Kind::Click: HostDialogs::Click(dialId, a.item); break;
    case Kind::ChoosePopup: HostDialogs::ChoosePopup(dialId, a.item, a.row); break;
    case Kind::Toggle: HostDialogs::Toggle(dialId, a.item); break;
    case Kind::Run:
        if (a.run)
            a.run(dialId);
        break;
    default:
        // The refused action is skipped; the answer's remaining actions still run.
        HostLog::RecordViolation("scripted user", "a file dialog's panel takes no action of kind " +
                                                      std::to_string(static_cast<int>(a.kind)));
        break;
    }
}

}  // namespace

namespace DG {

FileDialog::FileDialog(Type type) : type_(type) {}

FileDialog::~FileDialog()
{
    // A panel may outlive its dialog; the null tells its destructor not to touch the freed panel
    // list.
    for (SystemDialogPanel* p : panels_)
        p->dialog_ = nullptr;
}

bool FileDialog::AddFilter(FTM::GeneralID id, int)
{
    HostCalls::Enter("DG::FileDialog::AddFilter", std::to_string(id));
    // Invoke dereferences the type of each stored id without a null check, so unknown ids must be
    // stopped here.
    if (FTM::GetType(id) == nullptr) {
        HostLog::RecordViolation("DG::FileDialog::AddFilter", "unknown file type " + std::to_string(id));
        return false;
    }
    filters_.push_back(id);
    return true;
}

void FileDialog::SelectFile(const IO::Location& file, bool) { proposed_ = file; }

bool FileDialog::Invoke()
{
    const std::string title = U8(title_);
    HostCalls::Enter("DG::FileDialog::Invoke", std::to_string(type_) + " " + title);
    HostFileDialogs::Shown shown;
    shown.type = type_;
    shown.title = title;
    for (FTM::GeneralID id : filters_)
        shown.filters.push_back(FTM::GetType(id)->description);
    shown.folder = PathOf(folder_);
    shown.proposed = PathOf(proposed_);
    // Cleared before the answer is known, so a cancelled or refused run never shows files of an
    // earlier one.
    selection_.clear();

    // The panels open with the dialog: their items join the model and their
    // observers hear of it.
    std::vector<short> opened;
    for (SystemDialogPanel* p : panels_) {
        const HostResources::DialogResource* def = HostResources::GetDialog(p->GetId());
        // A skipped panel is not added to opened, so the closing loop below leaves a dialog that
        // someone else opened alone.
        if (def == nullptr || HostDialogs::IsOpen(p->GetId())) {
            HostLog::RecordViolation("DG::FileDialog::Invoke", "panel " + std::to_string(p->GetId()) +
                                                                   (def ? " is already open" : " has no resource"));
            continue;
        }
        HostDialogs::Open(*def, false, nullptr, 0);
        opened.push_back(p->GetId());
        shown.panels.push_back(p->GetId());
        // An observer may attach or detach others while it is called, which would invalidate
        // iterators into the live list. The copy keeps the loop valid, and the lookup skips
        // observers detached meanwhile.
        const std::vector<PanelObserver*> observers = p->observers_;
        for (PanelObserver* o : observers)
            if (std::find(p->observers_.begin(), p->observers_.end(), o) != p->observers_.end())
                o->PanelOpened(PanelOpenEvent{p->GetId()});
    }

    std::optional<HostScript::Answer> a =
        HostScript::Take({HostScript::Answer::Kind::Files, HostScript::Answer::Kind::FilesCancel},
                         "file dialog \"" + title + "\"");
    // Actions go to the first panel that really opened, and run for a cancel answer too. Without
    // an open panel they are dropped.
    if (a && !opened.empty())
        for (const HostScript::DialogAction& act : a->actions)
            Perform(opened.front(), act);
    bool ok = a && a->kind == HostScript::Answer::Kind::Files;
    if (ok) {
        // Only OpenMultiFile takes several paths: two paths for OpenFile are refused, as is an
        // empty list for either type.
        if (a->paths.empty() || (type_ != OpenMultiFile && a->paths.size() != 1)) {
            HostLog::RecordViolation("scripted user", "file dialog \"" + title + "\" of type " +
                                                          std::to_string(type_) + " answered with " +
                                                          std::to_string(a->paths.size()) + " files");
            ok = false;
        } else if (a->filter < 0 || (a->filter > 0 && a->filter >= static_cast<short>(filters_.size()))) {
            // Filter 0 passes even when no filter was added. With two filters, 0 and 1 pass and 2
            // ends up here.
            HostLog::RecordViolation("scripted user", "file dialog \"" + title + "\" has no filter " +
                                                          std::to_string(a->filter));
            ok = false;
        } else {
            for (const std::string& path : a->paths)
                selection_.push_back(IO::Location(GS::UniString(path.c_str(), GS::CC_UTF8)));
            selectedFilter_ = a->filter;
        }
    }
    // Closing waits until the checks have settled ok, because a refused answer must close the
    // panels with 2, like a cancel.
    for (short id : opened)
        HostDialogs::Close(id, ok ? 1 : 2);
    // Read a second time because test code run as a panel action can have called SetFolder.
    shown.folderAtEnd = PathOf(folder_);
    shown.confirmed = ok;
    Log().push_back(shown);
    return ok;
}

PanelObserver::~PanelObserver() = default;
void PanelObserver::PanelOpened(const PanelOpenEvent&) {}
void PanelObserver::PanelResized(const PanelResizeEvent&) {}

SystemDialogPanel::SystemDialogPanel(FileDialog& dialog, GSResModule, short resourceId)
    : dialog_(&dialog), resourceId_(resourceId)
{
    // Registration order is the order in which Invoke opens the panels.
    dialog.panels_.push_back(this);
}

SystemDialogPanel::~SystemDialogPanel()
{
    if (dialog_ != nullptr) {
        auto& panels = dialog_->panels_;
        panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    }
}

void SystemDialogPanel::Attach(PanelObserver& observer)
{
    // Attaching twice has no effect, so an observer is called once per opening. The pointer is not
    // owned: an observer must be detached before it dies.
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
        observers_.push_back(&observer);
}

void SystemDialogPanel::Detach(PanelObserver& observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

}  // namespace DG

namespace HostFileDialogs {

const std::vector<Shown>& Dialogs() { return Log(); }
void Reset() { Log().clear(); }

}  // namespace HostFileDialogs
