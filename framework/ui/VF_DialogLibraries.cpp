/*
 * Lets the user save into one of the loaded libraries, and builds and shows the folder tree from
 * which library parts or pictures are picked. The save dialog's callback fills its pop-ups on
 * start, then joins library folder, typed name and type extension into a path that the caller
 * receives only after the dialog is accepted. The tree scan walks folders depth first into a flat
 * list whose records refer to their parent by index, and notes a matching entry in shared
 * selection variables. One record of that list then fills a list view.
 */
#include "framework/ui/VF_DialogLibraries.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/dg/Resources.hpp"
#include "host/io/File.hpp"

VF_List<VF_Dialog_TreeFolderData> sDlgTreeFolders;
// Tree record and entry position of the match the scan found, both counted from 0, with -1 as the
// starting value for no match. They are set together and are meaningful only as a pair.
long sDlgSelTree = -1;
long sDlgSelList = -1;
VF_Dialog_SelectData sDlgSelectData;
// The order must match the numbers returned by FormatOfCode and FormatOfExtension: 1 is GIF in
// both, and 5 is PNG.
char const* const sDlgImagesFormats[6] = {" MS-Windows bitmap (BMP)",          " Graphics Interchange Format (GIF)",
                                           " JPEG File Interchange Format (JPEG)", " Macintosh Picture Format (PICT)",
                                           " Tag Image File Format (TIFF)",       " Portable Network Graphics (PNG)"};

namespace {

std::string U8(VF_String const& s)
{
    VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() != nullptr ? std::string(c.Get()) : std::string();
}

VF_String FromU8(std::string const& s) { return VF_String(s.c_str(), VF_String::EncUTF8); }

std::string Lower(std::string s)
{
    // The cast to unsigned char is required, since std::tolower is undefined for the negative
    // values that bytes of UTF-8 text can have as plain char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text after the last "/" (the whole text without one).
std::string LastComponent(std::string const& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text after the last "." when that "." comes after the last "/".
std::string Extension(std::string const& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot in a folder name is no extension: in "/a.b/c" the dot at 2 lies before the slash at 4,
    // so the result is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// The text between the last "/" and the last "." (to the end without a ".").
std::string EntryName(std::string const& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path.substr(from);
    if (dot < from)
        return {};
    // For "/lib/Door.gsm" the name starts at 5 and the dot is at 9, so four characters are taken:
    // "Door".
    return path.substr(from, dot - from);
}

// Gives the path the type's extension unless it has it already (case ignored).
std::string WithExtension(std::string const& path, VF_String const& extension)
{
    const std::string ext = U8(extension);
    const std::string own = Extension(path);
    // The path comes back unchanged on a match, so "Door.GSM" keeps its capitals when the type's
    // extension is "gsm".
    if (!own.empty() && Lower(own) == Lower(ext))
        return path;
    VF_Location l(FromU8(path));
    l.SetLastNameExtension(extension);
    return U8(l);
}

// A typed name must stay a name inside the chosen library.
bool SafeFileName(std::string const& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool FileExists(std::string const& path)
{
    // Opening with Fail makes a missing file show up as an error status. The local object releases
    // the file on return.
    IO::File file(IO::Location(GS::UniString(path.c_str(), GS::CC_UTF8)), IO::File::Fail);
    return file.GetStatus() == NoError;
}

// The libraries the dialog's pop-up offers, built with the program like the
// framework's other lists.
VF_List<VF_Location> gDialogLibraries;

// The list has to outlive a single callback call: DGMsg_Init fills it, and a later click looks up
// the chosen library in it by position.
VF_List<VF_Location>& DialogLibraries()
{
    return gDialogLibraries;
}

// Picture formats by Mac type code and by extension.
int FormatOfCode(std::uint32_t code)
{
    // Both bitmap codes lead to format 0, and an unknown code gives -1, which makes the scan try
    // the extension instead.
    switch (code) {
    case 'BMP ':
    case 'BMPf': return 0;
    case 'GIFf': return 1;
    case 'JPEG': return 2;
    case 'PICT': return 3;
    case 'TIFF': return 4;
    case 'PNG ': return 5;
    default: return -1;
    }
}

// Format 3 is never returned here, so a PICT file is recognised by its type code alone.
int FormatOfExtension(std::string const& ext)
{
    const std::string e = Lower(ext);
    if (e == "bmp")
        return 0;
    if (e == "gif")
        return 1;
    if (e == "jpg")
        return 2;
    if (e == "tif")
        return 4;
    if (e == "png")
        return 5;
    return -1;
}

long PictureIndex(std::string const& fileName)
{
    API_LibPart part;
    std::memset(&part, 0, sizeof part);
    part.typeID = API_LibTypePicture;
    const GS::UniString name(fileName.c_str(), GS::CC_UTF8);
    // At most API_UniLongNameLen - 1 characters are copied, so the zero left by memset always ends
    // the name.
    const GS::USize n = std::min<GS::USize>(name.GetLength(), API_UniLongNameLen - 1);
    for (GS::USize i = 0; i < n; ++i)
        part.docuName[i] = name.GetChar(i);
    const GSErrCode err = ACAPI_LibPart_Search(&part, false);
    delete part.location;  // the caller owns it after a search
    // A part that the search finds but whose definition is missing counts as not found.
    return err == NoError && !part.missingDef ? part.index : -1;
}

}  // namespace

void VF_Dialog_SaveOnActiveLibrariesData::Reset()
{
    types = nullptr;
    number = 0;
    path = VF_String("", VF_String::EncPlatform);
}

bool VF_Dialog::SaveOnActiveLibraries(VF_Location& location, VF_List<VF_Dialog_SaveOnActiveLibrariesType>& types,
                                      VF_Location const* proposed)
{
    VF_Dialog_SaveOnActiveLibrariesData data;
    data.Reset();
    data.types = &types;
    if (proposed != nullptr)
        data.path = *proposed;
    // The address of the local data travels through the dialog as user data. That works because
    // the call is modal and returns before data goes out of scope.
    const short result = DGModalDialog(ACAPI_GetOwnResModule(), kVF_DlgSaveOnActiveLibraries,
                                       ACAPI_GetOwnResModule(), VF_Dialog_SaveOnActiveLibrariesCallBack,
                                       reinterpret_cast<DGUserData>(&data));
    if (result != 1)
        return false;
    location.Set(data.path);
    return true;
}

// Handles the save dialog's messages. Returning 0 keeps the dialog open, while an item number
// closes it and becomes the result of DGModalDialog, where only 1 counts as accepted.
short VF_Dialog_SaveOnActiveLibrariesCallBack(short message, short dialId, short item, DGUserData userData,
                                              DGMessageData)
{
    auto* data = reinterpret_cast<VF_Dialog_SaveOnActiveLibrariesData*>(userData);
    if (data == nullptr)
        return 0;
    VF_List<VF_Location>& libraries = DialogLibraries();
    switch (message) {
    case DGMsg_Init: {
        DGSetDialogTitle(dialId, VF_ToUniString(VF_FrameworkString(52)));
        // Each pair is a dialog item and the number of the framework string it shows.
        const std::pair<short, long> texts[] = {{1, 54}, {2, 5}, {3, 3}, {5, 53}, {9, 56}, {8, 55}};
        for (const auto& [it, s] : texts)
            DGSetItemText(dialId, it, VF_ToUniString(VF_FrameworkString(s)));
        libraries.Reset();
        VF_Library::Libraries(libraries);
        // Runs backwards because deleting an entry shifts those after it; going forwards would
        // skip the neighbour of a deleted library.
        for (long i = libraries.GetCount() - 1; i >= 0; --i)
            if (VF_LibPart::IsEmbedded(libraries[i]))
                libraries.DeleteData(i);
        // Pop-up entry i + 1 stands for libraries[i], and the click handler relies on this order.
        // The first entry shows a fixed framework string instead of its folder name.
        for (long i = 0; i < libraries.GetCount(); ++i) {
            DGPopUpInsertItem(dialId, 6, DG_LIST_END);
            const VF_String label =
                i == 0 ? VF_FrameworkString(57) : FromU8(LastComponent(U8(libraries[i].GetPOSIXPath())));
            DGPopUpSetItemText(dialId, 6, static_cast<short>(i + 1), VF_ToUniString(label));
        }
        // Only the last part of the proposed path is offered, since the folder comes from the
        // library pop-up.
        DGSetItemText(dialId, 4, VF_ToUniString(FromU8(LastComponent(U8(data->path)))));
        if (data->types != nullptr)
            for (long i = 0; i < data->types->GetCount(); ++i) {
                const auto& t = (*data->types)[i];
                DGPopUpInsertItem(dialId, 10, DG_LIST_END);
                // A type named "Object" with extension "gsm" is listed as "Object (*.gsm)".
                const std::string label = U8(t.name) + " (*." + U8(t.extension) + ")";
                DGPopUpSetItemText(dialId, 10, static_cast<short>(i + 1), GS::UniString(label.c_str(), GS::CC_UTF8));
            }
        // A pop-up with entries shows one.
        if (DGPopUpGetItemCount(dialId, 6) > 0)
            DGPopUpSelectItem(dialId, 6, 1);
        if (DGPopUpGetItemCount(dialId, 10) > 0)
            DGPopUpSelectItem(dialId, 10, 1);
        return 0;
    }
    case DGMsg_Click: {
        // Either value closes the dialog with a result other than 1, so SaveOnActiveLibraries
        // returns false and leaves the location alone.
        if (item == 2 || item == -1)
            return item;
        if (item != 1)
            return 0;
        const std::string name = DGGetItemText(dialId, 4).ToCStr(GS::CC_UTF8);
        const short lib = DGPopUpGetSelected(dialId, 6);
        const short type = DGPopUpGetSelected(dialId, 10);
        // With no name, library or type chosen the click is ignored and the dialog stays open. The
        // range check also protects the index lib - 1 below.
        if (name.empty() || lib < 1 || lib > libraries.GetCount() || type < 1)
            return 0;
        // The name is joined to the library's folder: a slash or a dot
        // name would leave the library, so it is refused.
        if (!SafeFileName(name)) {
            VF_Dialog::ShowAlert(-1, VF_FrameworkString(52), VF_FrameworkString(87), VF_String("", VF_String::EncPlatform));
            return 0;
        }
        std::string path = U8(libraries[lib - 1].GetPOSIXPath()) + "/" + name;
        // The extension is settled before the existence check, so the question about replacing
        // concerns the file name that is really returned.
        if (data->types != nullptr && data->types->GetCount() > 0 && type <= data->types->GetCount())
            path = WithExtension(path, (*data->types)[type - 1].extension);
        // Never replace a file without asking.
        if (FileExists(path) &&
            VF_Dialog::ShowCondition(-2, VF_FrameworkString(52), VF_FrameworkString(86),
                                     VF_String("", VF_String::EncPlatform), VF_FrameworkString(64),
                                     VF_FrameworkString(5), VF_String("", VF_String::EncPlatform)) != 1)
            return 0;
        // The path is stored only once every check has passed; a refused click leaves the earlier
        // one in place.
        data->path = FromU8(path);
        return 1;
    }
    case DGMsg_Change:
        // Choosing another type adapts the extension of the typed name at once, so the field shows
        // the name that will be used.
        if (item == 10 && data->types != nullptr && data->types->GetCount() > 0) {
            const short type = DGPopUpGetSelected(dialId, 10);
            if (type >= 1 && type <= data->types->GetCount()) {
                const std::string name = DGGetItemText(dialId, 4).ToCStr(GS::CC_UTF8);
                const std::string changed = WithExtension(name, (*data->types)[type - 1].extension);
                DGSetItemText(dialId, 4, GS::UniString(LastComponent(changed).c_str(), GS::CC_UTF8));
            }
        }
        return 0;
    default: return 0;
    }
}

// ---- the library folder tree ---------------------------------------------------

void VF_Dialog_ScanTreeFolder(VF_List<VF_Dialog_TreeFolderData>& folders, VF_Location* folder, long parent,
                              bool& found, VF_String const& name, long index, char* subtype)
{
    // Scans one folder and then its sub-folders. The found argument reports whether anything
    // usable turned up in the whole branch, but the early exits leave it unwritten, so callers
    // must set it to false first.
    if (folder == nullptr)
        return;
    VF_List<VF_Location> files;
    if (!folder->GetFilesInFolder(nullptr, false, &files))
        return;
    // This is the index the folder's own record will get. It holds because nothing is added to
    // folders until the files have been read.
    const long record = folders.GetCount();
    VF_Dialog_TreeFolderData data;
    const VF_Dialog_SelectData& req = sDlgSelectData;
    for (long i = 0; i < files.GetCount(); ++i) {
        const std::string path = U8(files[i].GetPOSIXPath());
        VF_Dialog_TreeElementData entry;
        entry.name = FromU8(EntryName(path));
        if (!req.imageMode) {
            if (subtype != nullptr) {
                bool is = false;
                // With a subtype given, an entry stays only if the check succeeds and confirms it;
                // a failed check drops the entry as well.
                if (!VF_LibPart::IsSuccessor(subtype, entry.name, is, !req.followAncestry) || !is)
                    continue;
            }
            entry.index = VF_LibPart::Index(entry.name, API_LibTypeObject);
        } else {
            // Four spaces match no known type code, so a file whose type cannot be read is judged
            // by its extension.
            std::uint32_t code = '    ';
            IO::File file(static_cast<IO::Location>(files[i]), IO::File::Fail);
            if (file.GetStatus() != NoError || file.GetTypeInfo(&code) != NoError)
                code = '    ';
            int format = FormatOfCode(code);
            // A format other than the requested one is discarded here to give the extension a
            // chance. With imageKind 5, a file coded 'JPEG' but named "x.png" goes from 2 to -1
            // and is then accepted as 5. A negative imageKind admits every known format.
            if (format >= 0 && req.imageKind >= 0 && format != req.imageKind)
                format = -1;
            if (format < 0) {
                format = FormatOfExtension(Extension(path));
                if (format >= 0 && req.imageKind >= 0 && format != req.imageKind)
                    format = -1;
            }
            if (format < 0)
                continue;
            entry.kind = format;
            // The host names picture parts with their extension, which the
            // framework's lookup by name drops: search by the file name.
            entry.index = PictureIndex(LastComponent(path));
        }
        if (entry.index == -1 || entry.index == 0)
            continue;
        data.entries.AddData(entry, -1);
        // A positive index decides alone; otherwise the name is compared without regard to case,
        // and an empty name matches nothing. If several entries match, the last one scanned stays
        // selected.
        const bool wanted = index > 0 ? entry.index == index
                                      : VF_String::CompareIgnoreCase(entry.name, 0, name, 0, 0) == 0 && !name.IsEmpty();
        if (wanted) {
            sDlgSelTree = record;
            sDlgSelList = data.entries.GetCount() - 1;
        }
    }
    const std::string path = U8(folder->GetPOSIXPath());
    std::string shown = LastComponent(path);
    bool recorded = true;
    if (shown == "rfs") {
        // The embedded library shows under the name of the folder holding it.
        if (path.size() < 5)
            recorded = false;
        else
            shown = LastComponent(path.substr(0, path.size() - 4));
    }
    if (recorded) {
        data.name = FromU8(shown);
        data.parent = parent;
        // The record is added before the sub-folders are scanned, so a parent always precedes its
        // children and its index is known to them.
        folders.AddData(data, -1);
    }
    found = data.entries.GetCount() > 0;
    VF_List<VF_Location> subFolders;
    if (!folder->GetSubFolders(false, &subFolders))
        return;
    // Sub-folders of a folder without a record hang under its parent, never
    // under an index that is not theirs.
    const long subParent = recorded ? record : parent;
    for (long i = 0; i < subFolders.GetCount(); ++i) {
        if (req.imageMode) {
            const std::string last = Lower(LastComponent(U8(subFolders[i].GetPOSIXPath())));
            // In picture mode folders whose names start with either prefix are skipped along with
            // everything below them. The name was lowered first, so case does not matter.
            if (last.rfind("[uimg]", 0) == 0 || last.rfind("[bimg]", 0) == 0)
                continue;
        }
        // A fresh flag for each sub-folder keeps one sibling's result from counting for the next
        // when the call returns early.
        bool sub = false;
        VF_Dialog_ScanTreeFolder(folders, &subFolders[i], subParent, sub, name, index, subtype);
        found = found || sub;
    }
    // A branch without entries leaves no trace in the tree. Records are removed from the end down
    // to this folder's own index, so the indices of earlier records, which serve as parent links,
    // stay valid.
    if (!found)
        while (folders.GetCount() > record)
            folders.DeleteLast();
}

void VF_Dialog_SetListView(VF_List<VF_Dialog_TreeFolderData>& folders, short dialId, short item, long record)
{
    // Drawing is off while the rows are rebuilt, so both ways out must switch it on again and
    // redraw the item.
    DGListViewDisableDraw(dialId, item);
    DGListViewDeleteItem(dialId, item, DG_ALL_ROWS);
    // A record outside the list, such as -1 for no selection, leaves the view empty.
    if (record < 0 || record >= folders.GetCount()) {
        DGListViewEnableDraw(dialId, item);
        DGRedrawItem(dialId, item);
        return;
    }
    DGListViewSetItemSize(dialId, item, 90, 90);
    DGListViewSetImageSize(dialId, item, 60, 60);
    const VF_Dialog_TreeFolderData& f = folders[record];
    for (long i = 0; i < f.entries.GetCount(); ++i) {
        // List-view positions count from 1, the entries from 0.
        const short pos = static_cast<short>(i + 1);
        DGListViewInsertItem(dialId, item, DG_LIST_END);
        DGListViewSetItemText(dialId, item, pos, VF_ToUniString(f.entries[i].name));
        // The library index is kept with the row, so a row can be traced to its part without the
        // folder list.
        DGListViewSetItemUserData(dialId, item, pos, f.entries[i].index);
        DGListViewSetItemOwnerDrawFlag(dialId, item, pos, true);
    }
    DGListViewEnableDraw(dialId, item);
    DGRedrawItem(dialId, item);
}
