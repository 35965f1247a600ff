/*
 * Runs the framework's open and save file dialogs and adds a library pop-up to two of them. The
 * public calls create a host dialog and pass it to one common routine, which sets it up, invokes
 * it and copies the selection out after the user accepts. The library variants also publish an
 * observer through a global pointer while the dialog runs, because the pop-up's callback receives
 * just a request record and finds the library list through that pointer. The callback describes
 * the libraries as numbered items, and a chosen number moves the dialog to that library's folder.
 */
#include "framework/ui/VF_DialogFiles.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/Resources.hpp"

VF_Dialog_SaveFileLibsObserver* sDlgSaveFileLibsObserver = nullptr;

namespace {

// Decides which output RunFileDialog writes: OpenMany needs a non-null files list, while Open and
// Save need a non-null file.
enum class Kind { Open, OpenMany, Save };

// The common sequence of every file dialog of the framework.
bool RunFileDialog(DG::FileDialog& dialog, Kind kind, VF_Location const* folder, VF_Location const* proposed,
                   VF_String const& title, VF_List<FTM::GeneralID>* types, long* typeIndex,
                   VF_List<VF_Location>* files, VF_Location* file)
{
    // Filters, title, folder and proposed file must all be set before Invoke, which runs the
    // dialog. Null pointers and an empty title leave the dialog's own defaults in place.
    if (types != nullptr)
        for (long i = 0; i < types->GetCount(); ++i)
            dialog.AddFilter((*types)[i], 0);
    if (!title.IsEmpty())
        dialog.SetTitle(VF_ToUniString(title));
    if (folder != nullptr)
        dialog.SetFolder(static_cast<IO::Location>(*folder));
    if (kind == Kind::Save && proposed != nullptr)
        dialog.SelectFile(static_cast<IO::Location>(*proposed), true);
    // On cancel the function leaves here, before any output is written, so the caller's file, list
    // and type index keep their old values.
    if (!dialog.Invoke())
        return false;
    if (kind == Kind::OpenMany) {
        // The list is emptied only after the user has accepted, so the new selection replaces its
        // former contents instead of being added to them.
        files->Reset();
        for (std::size_t i = 0; i < dialog.GetSelectionCount(); ++i) {
            VF_Location l;
            l.Set(dialog.GetSelectedFile(i));
            files->AddData(l, -1);
        }
    } else if (dialog.GetSelectionCount() > 0) {
        // With an empty selection the file keeps its value although the result is still true.
        file->Set(dialog.GetSelectedFile(0));
    }
    if (typeIndex != nullptr)
        *typeIndex = dialog.GetSelectedFilter();
    return true;
}

// One file type made for a dialog that offers just it.
FTM::GeneralID MakeType(char const* description, char const* extension, long typeCode)
{
    FTM::FileTypeManager manager("Module");
    FTM::FileType type(description, extension, 'GSAC', static_cast<std::uint32_t>(typeCode), 145, nullptr, nullptr,
                       true);
    return manager.AddType(type, FTM::RootGroup);
}

std::string PlatformText(VF_String const& s)
{
    // The text is copied into a std::string because the converted buffer belongs to the local c. A
    // null conversion becomes an empty string, which callers can search and cut without a check.
    VF_CString c = s.ToCStr(VF_String::EncPlatform);
    return c.Get() != nullptr ? std::string(c.Get()) : std::string();
}

bool RunLibsDialog(DG::FileDialog::Type type, VF_Location& file, VF_Location const* proposed,
                   VF_Location const* folder, VF_String const& title, VF_List<FTM::GeneralID>* types)
{
    // The declaration order matters: locals are destroyed in reverse, so the observer detaches
    // itself while the page and the dialog still exist.
    DG::FileDialog dialog(type);
    VF_Dialog_SaveFileLibsPage page(dialog);
    VF_Dialog_SaveFileLibsObserver observer(page, dialog);
    // The previous observer is kept and put back afterwards, so a library dialog started while
    // another is running does not leave the outer one without its observer. After the outermost
    // dialog the pointer is null again and the callback ignores requests.
    VF_Dialog_SaveFileLibsObserver* before = sDlgSaveFileLibsObserver;
    sDlgSaveFileLibsObserver = &observer;
    const bool ok = RunFileDialog(dialog, type == DG::FileDialog::Save ? Kind::Save : Kind::Open, folder, proposed,
                                  title, types, nullptr, nullptr, &file);
    sDlgSaveFileLibsObserver = before;
    return ok;
}

// The text after the last "/" of a library's path.
std::string LastName(VF_Location const& location)
{
    const std::string path = PlatformText(location.GetPOSIXPath());
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool VF_Dialog::OpenFile(VF_Location& file, VF_Location const* folder, VF_String const& title,
                         VF_List<FTM::GeneralID>* types, long* typeIndex)
{
    DG::FileDialog dialog(DG::FileDialog::OpenFile);
    return RunFileDialog(dialog, Kind::Open, folder, nullptr, title, types, typeIndex, nullptr, &file);
}

bool VF_Dialog::OpenFile(VF_Location& file, char const* description, char const* extension, long typeCode,
                         VF_String const& title, VF_Location const* folder)
{
    VF_List<FTM::GeneralID> types;
    // The list holds just this one type and lives until the dialog has returned, since the other
    // overload takes it by pointer.
    types.AddData(MakeType(description, extension, typeCode), -1);
    return OpenFile(file, folder, title, &types, nullptr);
}

bool VF_Dialog::OpenFiles(VF_List<VF_Location>& files, VF_Location const* folder, VF_String const& title,
                          VF_List<FTM::GeneralID>* types, long* typeIndex)
{
    DG::FileDialog dialog(DG::FileDialog::OpenMultiFile);
    return RunFileDialog(dialog, Kind::OpenMany, folder, nullptr, title, types, typeIndex, &files, nullptr);
}

bool VF_Dialog::SaveFile(VF_Location& file, VF_Location const* proposed, VF_Location const* folder,
                         VF_String const& title, VF_List<FTM::GeneralID>* types, long* typeIndex)
{
    DG::FileDialog dialog(DG::FileDialog::Save);
    return RunFileDialog(dialog, Kind::Save, folder, proposed, title, types, typeIndex, nullptr, &file);
}

bool VF_Dialog::SaveFile(VF_Location& file, VF_String const& description, VF_String const& extension, long typeCode,
                         VF_String const& title, VF_String const& defaultPath)
{
    VF_List<FTM::GeneralID> types;
    types.AddData(MakeType(PlatformText(description).c_str(), PlatformText(extension).c_str(), typeCode), -1);
    if (defaultPath.IsEmpty())
        return SaveFile(file, nullptr, nullptr, title, &types, nullptr);
    // The proposed file is what follows the last "/" (always passed, even
    // when empty); the start folder what precedes it, when there is one.
    std::string path = PlatformText(defaultPath);
    // One trailing slash is dropped so that the last folder name becomes the proposed name:
    // "/a/b/" turns into "/a/b", giving name "b" and folder "/a". A lone "/" is kept, which gives
    // an empty name and no folder.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    VF_Location proposed(VF_String(name.c_str(), VF_String::EncPlatform));
    // A path without a slash, or with its only slash in front such as "/b.txt", has no folder
    // part, so no start folder is passed.
    if (dir.empty())
        return SaveFile(file, &proposed, nullptr, title, &types, nullptr);
    VF_Location folder(VF_String(dir.c_str(), VF_String::EncPlatform));
    return SaveFile(file, &proposed, &folder, title, &types, nullptr);
}

bool VF_Dialog::SaveFileLibs(VF_Location& file, VF_Location const* proposed, VF_Location const* folder,
                             VF_String const& title, VF_List<FTM::GeneralID>* types)
{
    return RunLibsDialog(DG::FileDialog::Save, file, proposed, folder, title, types);
}

bool VF_Dialog::OpenFileLibs(VF_Location& file, VF_Location const* folder, VF_String const& title,
                             VF_List<FTM::GeneralID>* types)
{
    return RunLibsDialog(DG::FileDialog::OpenFile, file, nullptr, folder, title, types);
}

// ---- the library panel ---------------------------------------------------------

VF_Dialog_SaveFileLibsPage::VF_Dialog_SaveFileLibsPage(DG::FileDialog& dialog)
    : DG::SystemDialogPanel(dialog, ACAPI_GetOwnResModule(), kVF_DlgSaveFileLibsPanel),
      icon(*this, 1),
      libraries(kVF_DlgSaveFileLibsPanel, 2)
{
}

VF_Dialog_SaveFileLibsObserver::VF_Dialog_SaveFileLibsObserver(VF_Dialog_SaveFileLibsPage& p, DG::FileDialog& d)
    : page(p), dialog(d)
{
    page.Attach(*this);
    page.libraries.Attach(*this);
    VF_List<VF_Location> all;
    if (!VF_Library::Libraries(all))
        return;
    for (long i = 0; i < all.GetCount(); ++i)
        if (!VF_LibPart::IsEmbedded(all[i]))
            libraries.AddData(all[i], -1);
}

VF_Dialog_SaveFileLibsObserver::~VF_Dialog_SaveFileLibsObserver()
{
    libraries.Reset();
    page.libraries.Detach(*this);
    page.Detach(*this);
}

void VF_Dialog_SaveFileLibsObserver::PanelOpened(DG::PanelOpenEvent const&)
{
    if (libraries.GetCount() == 0) {
        // Nothing to offer: the panel stays inert.
        page.Detach(*this);
        page.libraries.Detach(*this);
        return;
    }
    // The record is cleared first so that the fields not set here are zero. The dialog and item
    // numbers must match those the page gives its pop-up, 2 being the item number there, or the
    // callback would be registered for a different control.
    API_UCCallbackType uc;
    std::memset(&uc, 0, sizeof uc);
    uc.type = APIUserControlType_PopUp;
    uc.dialogID = kVF_DlgSaveFileLibsPanel;
    uc.itemID = 2;
    ACAPI_Interface('SUCC', &uc, reinterpret_cast<void*>(&VF_Dialog_SaveFileLibs_CallBack),
                    reinterpret_cast<void*>(std::intptr_t{2}));
}

void VF_Dialog_SaveFileLibsObserver::PanelResized(DG::PanelResizeEvent const&) {}
void VF_Dialog_SaveFileLibsObserver::UserControlChanged(DG::UserControl const&) { UpdateFolder(); }
void VF_Dialog_SaveFileLibsObserver::UserControlTrackExited(DG::UserControl const&) { UpdateFolder(); }

// Moves the dialog to the library chosen in the pop-up. Values count from 1, so 3 means
// libraries[2], and zero or less means that nothing is chosen. A value beyond the list moves
// nothing but is still cleared.
void VF_Dialog_SaveFileLibsObserver::UpdateFolder()
{
    const long v = page.libraries.GetValue();
    if (v <= 0)
        return;
    if (v <= libraries.GetCount())
        dialog.SetFolder(static_cast<IO::Location>(libraries[v - 1]));
    // Clearing the value makes a following notification stop at the check above, so one choice
    // reported both as a change and as the end of tracking moves the folder once.
    page.libraries.SetValue(0);
}

void VF_Dialog_SaveFileLibs_NeededLib(short* count, GSHandle* handle)
{
    if (handle == nullptr || count == nullptr)
        return;
    // Without an active observer n is 0, yet a handle with one short is still allocated. The
    // caller must therefore free any handle it gets, even when the count is 0.
    const long n = sDlgSaveFileLibsObserver != nullptr ? sDlgSaveFileLibsObserver->libraries.GetCount() : 0;
    *handle = BMAllocateHandle(static_cast<GSSize>((n + 1) * sizeof(short)), ALLCLEAR, 0);
    if (*handle == nullptr)
        return;
    auto* items = reinterpret_cast<short*>(**handle);
    // Item numbers start at 1 and the spare last short stays zero from ALLCLEAR: three libraries
    // give 1, 2, 3, 0.
    for (long i = 0; i < n; ++i)
        items[i] = static_cast<short>(i + 1);
    *count = static_cast<short>(n < 1 ? 0 : n);
}

// Answers the pop-up's requests in two steps: the size messages report how many bytes are needed,
// and the fill messages write a header and the items into the caller's buffer. Both steps derive
// the item numbers and the size in the same way, so the reported size fits what is later written
// as long as the library list does not change between them.
void VF_Dialog_SaveFileLibs_CallBack(UC257CallBackRec* rec)
{
    if (rec == nullptr || sDlgSaveFileLibsObserver == nullptr)
        return;
    if (rec->message < UC257_ItemSize || rec->message > UC257_FillAll)
        return;
    // The item numbers the request names.
    std::vector<short> numbers;
    const bool all = rec->message == UC257_AllSize || rec->message == UC257_FillAll;
    if (!all) {
        if (rec->itemNumber > 0)
            numbers.push_back(static_cast<short>(rec->itemNumber));
    } else {
        // The count starts at 0 because a failed allocation returns without setting it, and
        // numbers then stays empty.
        short count = 0;
        GSHandle handle = nullptr;
        VF_Dialog_SaveFileLibs_NeededLib(&count, &handle);
        if (handle != nullptr) {
            const short* items = reinterpret_cast<const short*>(*handle);
            numbers.assign(items, items + count);
            // The handle belongs to this function once it is returned, and its numbers have been
            // copied by now.
            BMKillHandle(handle);
        }
    }
    const std::int32_t size =
        static_cast<std::int32_t>(sizeof(UC257HeaderType) + numbers.size() * sizeof(UC257ItemType));
    if (rec->message == UC257_ItemSize || rec->message == UC257_AllSize) {
        rec->size = size;
        return;
    }
    // A fill needs the whole block: a buffer smaller than the computed size is left untouched
    // instead of being filled in part.
    if (rec->buffer == nullptr || rec->size < size)
        return;
    auto* head = static_cast<UC257HeaderType*>(rec->buffer);
    std::memset(head, 0, static_cast<std::size_t>(size));
    head->kind = UC257_HeaderKind;
    head->count = static_cast<std::int32_t>(numbers.size());
    // The items follow directly after the header, in line with the size computed above.
    auto* items = reinterpret_cast<UC257ItemType*>(head + 1);
    const VF_List<VF_Location>& libs = sDlgSaveFileLibsObserver->libraries;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const short k = numbers[i];
        if (k == 0)
            continue;  // counted, but left empty
        items[i].number = items[i].number2 = k;
        items[i].flags = UC257_ItemFlags;
        // A number beyond the list still gets its number and flags, but its text stays empty.
        if (k >= 1 && k <= libs.GetCount()) {
            const std::string name = LastName(libs[k - 1]);
            // At most one byte less than the field is copied. The cleared buffer supplies the
            // terminating zero, so a longer name is cut off.
            std::strncpy(items[i].text, name.c_str(), sizeof items[i].text - 1);
        }
    }
}
