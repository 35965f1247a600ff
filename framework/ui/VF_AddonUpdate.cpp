// The update check: starting it, hearing the download, comparing the versions,
// the result dialog and the automatic-check setting with its menu check mark.
//
// Once the user cancels (item 2 of the result dialog), the download is stopped
// at its next message and nothing more is shown. An automatic check that finds
// the add-on up to date closes its dialog without showing it.
#include "framework/ui/VF_AddonUpdate.hpp"

#include <cstring>
#include <string>

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_File.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Menus.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/io/FileSystem.hpp"

char const* gVF_AddonUpdate_Server = "http://updates.lantova.invalid";
char const* gVF_AddonUpdate_HomePage = "http://www.lantova.invalid/";

namespace {

constexpr long kCheckInterval = 1209600;  // 14 days in seconds

// Shared by the call that starts a check, the download callback and the dialog handler. These run
// as separate calls, and the download is given null user data, so what they pass on to each other
// lies here.
struct UpdateState {
    VF_String versionLine;
    VF_String libraryName;
    bool hasLibrary = false;
    bool askedByUser = false;
    bool cancelled = false;
    short status = 0;         // 1 checking, 2 up to date, 3 update available
    short libraryStatus = 0;
    short dialId = 0;
};

UpdateState& State()
{
    static UpdateState s;
    return s;
}

VF_String Text(const char* s) { return VF_String(s, VF_String::EncUTF8); }

// A null C string becomes an empty one, because std::string must not be built from a null pointer.
std::string U8(VF_String const& s)
{
    const VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() != nullptr ? std::string(c.Get()) : std::string();
}

// The list number is the base plus the language index, so language 2 reads list 32712.
VF_String Str(long index) { return VF_Resource_GetString(kVF_AddonUpdate_Strings + gVF_Language, index); }

// For release 25 the key is "LastUpdateCheck_250", so the time of the last check is kept
// separately for each release.
VF_String LastCheckKey() { return Text(("LastUpdateCheck_" + std::to_string(kVF_AddonUpdate_Release) + "0").c_str()); }

bool TempPath(VF_Location& path)
{
    IO::Location special;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &special) != NoError)
        return false;
    path.Set(special);
    // VF_AddonUpdate_ReadVersionsFile builds the same path with the same literal name; a change
    // here has to be made there too.
    path.SetLastName("__updvf__.tmp");
    return true;
}

void FailureAlert() { VF_Dialog::ShowAlert(-1, Text(""), Str(33), Text("")); }

void CloseDialog()
{
    // The id is cleared before the window is closed, so a close message handled meanwhile finds no
    // current dialog and a repeated call does nothing.
    if (State().dialId != 0) {
        const short id = State().dialId;
        State().dialId = 0;
        DGModelessClose(id);
    }
}

// Name, major version and education flag of an add-on line, by one rule for
// the own line and the file's lines: "Edu" anywhere from the fifth token on.
struct LineKey {
    std::string name, major, release, date;
    bool edu = false;
};

LineKey KeyOf(VF_List<VF_String>& tokens)
{
    LineKey k;
    k.name = U8(tokens[0]);
    const std::string version = U8(tokens[1]);
    k.major = version.substr(0, version.find('.'));
    k.release = U8(tokens[2]);
    VF_String date = tokens[3];
    VF_AddonUpdate_FormatDate(date);
    k.date = U8(date);
    for (long i = 4; i < tokens.GetCount(); ++i)
        if (U8(tokens[i]) == "Edu")
            k.edu = true;
    return k;
}

// Runs when the download has ended: it reads the file, compares its lines with the own version
// line and then either closes or fills the dialog that CheckForUpdate opened.
void Finished()
{
    VF_Location path;
    VF_File file;
    VF_String text;
    unsigned long long size = 0;
    bool exists = false;
    // The order of the conditions matters: existence and size are tested before the file is
    // opened, so one above the limit is not loaded into memory.
    const bool read = TempPath(path) && VF_File::DataLength(path, size, &exists) == 0 && exists &&
                      size <= kVF_AddonUpdate_MaxVersionsFile && file.Open(path, 0) == 0 &&
                      file.ReadFullText(text, true, VF_String::EncPlatform) == 0;
    if (!read) {
            CloseDialog();
        FailureAlert();
        return;
    }
    VF_File::Delete(path);
    VF_List<VF_String> own;
    VF_AddonUpdate_Tokens(State().versionLine, own);
    if (VF_AddonUpdate_CheckVersionFormat(own) != 1) {
        CloseDialog();
        FailureAlert();
        return;
    }
    const LineKey mine = KeyOf(own);
    VF_List<VF_String> lines;
    text.SplitLines(lines, true, true);
    bool newer = false;
    VF_List<VF_String> tokens;
    // Name, release, major version and Edu flag must match, and then the date alone decides. The
    // dates are YYYYMMDD text, so comparing strings compares days: "20210317" is newer than
    // "20210305". A line with another major version is not reported.
    for (long i = 0; i < lines.GetCount(); ++i) {
        VF_AddonUpdate_Tokens(lines[i], tokens);
        if (tokens.GetCount() == 0 || VF_AddonUpdate_CheckVersionFormat(tokens) != 1)
            continue;
        const LineKey k = KeyOf(tokens);
        if (k.name == mine.name && k.release == mine.release && k.edu == mine.edu && k.major == mine.major &&
            k.date > mine.date)
            newer = true;
    }
    if (!newer && !State().askedByUser) {
        CloseDialog();  // an automatic check that finds nothing new shows nothing
        return;
    }
    // The status has to be set before the dialog is filled again: at DGMsg_Init it was still 1 and
    // the result items were hidden, while 2 or 3 makes the same function show them.
    State().status = newer ? 3 : 2;
    State().libraryStatus = 1;
    VF_AddonUpdate_ResultUpdateInit(State().dialId);
    DGShowModelessDialog(State().dialId, 0);
}

VF_String UpdatesPage(bool withLibrary)
{
    std::string url = std::string(gVF_AddonUpdate_Server) + "/update_plugins/updates.htm?acver=" +
                      std::to_string(kVF_AddonUpdate_Release) + "&lang=" + std::to_string(gVF_Language) +
                      "&addon=" + sett_ADDON_NAME;
    if (withLibrary)
        url += "&lib=Unknown";
    return Text(url.c_str());
}

// Walks seven consecutive menu numbers, one for each language; a menu whose flags can't be read is
// skipped. A value other than 0 or 1 leaves the mark as it was.
void SetChecked(short menu, short item, int value)
{
    for (short m = menu; m < menu + 7; ++m) {
        API_MenuItemRef ref{m, item};
        std::int32_t flags = 0;
        if (ACAPI_Interface('GMIF', &ref, &flags) != NoError)
            continue;
        if (value == 0)
            flags &= ~API_MenuItemChecked;
        else if (value == 1)
            flags |= API_MenuItemChecked;
        ACAPI_Interface('SMIF', &ref, &flags);
    }
}

}  // namespace

// Without a stored setting this switches the automatic check on for later calls but does not check
// yet. A stored value other than 1 means off. Both cases return true, as nothing has failed.
bool VF_AddonUpdate_AutoUpdate(long unused, VF_String const& versionLine, VF_String const& libraryName)
{
    VF_String value;
    const bool found = VF_AddonSettings_Get(VF_AddonSettings_Own, Text("AutoUpdate"), &value, true);
    if (!found || value.IsEmpty()) {
        VF_AddonSettings_LoadSetSave(VF_AddonSettings_Own, Text("AutoUpdate"), Text("1"), true);
        return true;
    }
    if (VF_String::ToLong(U8(value).c_str()) != 1)
        return true;
    return VF_AddonUpdate_CheckForUpdate(unused, false, versionLine, libraryName);
}

// Returns false only when the version line is empty or the temporary path can't be built. A check
// that is not yet due and a download that can't start both return true.
bool VF_AddonUpdate_CheckForUpdate(long, bool askedByUser, VF_String const& versionLine, VF_String const& libraryName)
{
    UpdateState& s = State();
    s.askedByUser = askedByUser;
    s.hasLibrary = !libraryName.IsNull();
    s.libraryName = libraryName;
    VF_AddonSettings_Load(VF_AddonSettings_Own, true);
    if (!askedByUser) {
        long last = 0;
        VF_AddonSettings_GetLong(VF_AddonSettings_Own, LastCheckKey(), &last, false);
        // A last time of 0 means no check was recorded. After 13 days, 1123200 seconds, an
        // automatic check is still skipped; one asked for by the user does not come through here.
        if (last != 0 && HostClock::SecondsSince1970() - last < kCheckInterval)
            return true;
    }
    s.versionLine = versionLine;
    if (versionLine.IsEmpty())
        return false;
    VF_Location path;
    if (!TempPath(path))
        return false;
    const VF_String url = Text((std::string(gVF_AddonUpdate_Server) + "/update_plugins/versions_plus.txt").c_str());
    // The callback stops at its next message while this flag is set, so a cancel left from an
    // earlier check must be cleared before the new download starts.
    s.cancelled = false;
    if (!VF_General::URLDownload(url, path, VF_AddonUpdate_UpdateCallBack, nullptr)) {
        FailureAlert();
        return true;
    }
    // Set before the dialog is created, because its DGMsg_Init handler chooses the visible items
    // by this status.
    s.status = 1;
    CloseDialog();  // an older check's dialog gives way to this one
    s.dialId = DGModelessInit(ACAPI_GetOwnResModule(), kVF_AddonUpdate_Dialog, ACAPI_GetOwnResModule(),
                              VF_AddonUpdate_ResultUpdate_Handler, 0, 1);
    // The time is stored once the download has started. A failed start is therefore tried again at
    // the next call, while a download that breaks off later still counts as a check.
    VF_AddonSettings_SetLong(VF_AddonSettings_Own, LastCheckKey(), static_cast<long>(HostClock::SecondsSince1970()), true);
    VF_AddonSettings_Save(VF_AddonSettings_Own);
    return true;
}

bool VF_AddonUpdate_CheckForBoxUpdates(bool) { return true; }

// The return value steers the download: 1 stops it, 0 lets it go on. Messages other than error and
// finished change nothing.
int VF_AddonUpdate_UpdateCallBack(VF_URL_Message message, double, void*)
{
    if (State().cancelled)
        return 1;  // stop: the user closed the dialog, nothing more is shown
    switch (message) {
    case VF_URL_Error:
        CloseDialog();
        FailureAlert();
        break;
    case VF_URL_Finished: Finished(); break;
    default: break;
    }
    return State().cancelled ? 1 : 0;
}

// Runs at DGMsg_Init with status 1 and again from Finished with the result, so it sets the texts
// and visibility anew on both passes and must not rely on what the first one left.
void VF_AddonUpdate_ResultUpdateInit(short dialId)
{
    const UpdateState& s = State();
    DGSetDialogClientSize(dialId, 655, 172, 0, true);
    DGSetDialogTitle(dialId, VF_ToUniString(Text(sett_ADDON_NAME)));
    DGSetItemText(dialId, 2, VF_ToUniString(Str(5)));
    DGSetItemText(dialId, 1, VF_ToUniString(Str(37)));
    DGSetItemText(dialId, 5, VF_ToUniString(Str(79)));
    DGSetItemText(dialId, 7, VF_ToUniString(Str(79)));
    if (s.status != 2 && s.status != 3) {
        for (short item : {1, 4, 5, 6, 7})
            DGHideItem(dialId, item);
        DGRedrawDialog(dialId);
        return;
    }
    for (short item : {1, 4, 5, 6})
        DGShowItem(dialId, item);
    // The button that opens the updates page can be pressed only when a newer version was found.
    DGSetItemEnable(dialId, 5, s.status == 3);
    auto replaced = [](VF_String text, const char* what, VF_String const& with) {
        std::string t = U8(text);
        const std::string w = U8(with);
        // The search goes on behind the inserted text, so a name that itself contains the
        // placeholder can't make the loop run for ever.
        for (std::size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + w.size()))
            t.replace(at, std::strlen(what), w);
        return Text(t.c_str());
    };
    // With a library, item 3 carries the result line and item 4 the sentence with the add-on's
    // name. Without one, the result line moves to item 4 and items 3, 6 and 7 are hidden.
    if (s.hasLibrary) {
        DGShowItem(dialId, 7);
        DGSetItemText(dialId, 7, VF_ToUniString(Str(84)));
        DGSetItemText(dialId, 3, VF_ToUniString(Str(s.status == 2 ? 35 : 34)));
        DGSetItemText(dialId, 4, VF_ToUniString(replaced(Str(s.status == 2 ? 80 : 81), "ADDONNAME", Text(sett_ADDON_NAME))));
        DGSetItemText(dialId, 6, VF_ToUniString(replaced(Str(82), "ADDONLIBNAME", s.libraryName)));
    } else {
        for (short item : {7, 6, 3})
            DGHideItem(dialId, item);
        DGSetItemText(dialId, 4, VF_ToUniString(Str(s.status == 2 ? 35 : 34)));
    }
    DGRedrawDialog(dialId);
}

short VF_AddonUpdate_ResultUpdate_Handler(short message, short dialId, short item, long long, long long)
{
    switch (message) {
    case DGMsg_Init:
        ACAPI_RegisterModelessWindow(dialId, nullptr, 7, API_Guid{});
        VF_AddonUpdate_ResultUpdateInit(dialId);
        return 0;
    case DGMsg_Close:
        ACAPI_UnregisterModelessWindow(dialId);
        // Only the current dialog's id is cleared, so a close message for an older dialog leaves a
        // newer one's id in place.
        if (State().dialId == dialId)
            State().dialId = 0;
        return 1;
    case DGMsg_Click:
        switch (item) {
        case 1: VF_General::LaunchURLByPath(Text(gVF_AddonUpdate_HomePage)); return item;
        case 2: State().cancelled = true; return item;
        case 5: VF_General::LaunchURLByPath(UpdatesPage(false)); return item;
        case 7: VF_General::LaunchURLByPath(UpdatesPage(true)); return item;
        case -1: return item;
        default: return 0;
        }
    default: return 0;
    }
}

// Each readable menu is flipped from its own mark and the setting is written each time, so the
// last readable menu decides what stays stored. The result is consistent as long as the menus show
// the same mark.
bool VF_AddonUpdate_SwitchAutoUpdateValue(short menu, short item)
{
    for (short m = menu; m < menu + 7; ++m) {
        API_MenuItemRef ref{m, item};
        std::int32_t flags = 0;
        if (ACAPI_Interface('GMIF', &ref, &flags) != NoError)
            continue;
        const bool checked = (flags & API_MenuItemChecked) != 0;
        VF_AddonSettings_LoadSetSave(VF_AddonSettings_Own, Text("AutoUpdate"), Text(checked ? "0" : "1"), true);
        flags = checked ? (flags & ~API_MenuItemChecked) : (flags | API_MenuItemChecked);
        ACAPI_Interface('SMIF', &ref, &flags);
    }
    return true;
}

bool VF_AddonUpdate_SetMenuUpdateCheck(short menu, short item)
{
    VF_String value;
    // A missing or empty setting shows as checked, in line with AutoUpdate, which stores "1" in
    // that case.
    long n = 1;
    if (VF_AddonSettings_Get(VF_AddonSettings_Own, Text("AutoUpdate"), &value, true) && !value.IsEmpty())
        n = VF_String::ToLong(U8(value).c_str());
    SetChecked(menu, item, static_cast<int>(n));
    return true;
}

void VF_AddonUpdate_Reset() { State() = UpdateState{}; }
