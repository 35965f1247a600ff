/*
 * Keeps file-system paths as text and converts them to the host's location type when a host call
 * needs one. The name setters cut and join the text around the last "/" and the last ".", and
 * leave a null location null. Folder listings open the folder, then hand one EnumData record
 * through the host's walk, where EnumEntry filters the entries and appends them to the caller's
 * list. IsFolder and MakeFolder work from the parent folder instead, so they split the path first.
 */
#include "framework/core/VF_Location.hpp"

#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/io/Folder.hpp"

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;

VF_String Slash() { return VF_String("/", kPlatform); }

// Splits a path at its last "/" into the parent text and the last name; a
// path without "/" has the empty parent.
void SplitLast(VF_String const& path, VF_String& parent, VF_String& last)
{
    const int slash = path.LastIndexOf('/');
    if (slash < 0) {
        parent = VF_String("", kPlatform);
        last = path;
        return;
    }
    parent = path.Substring(0, static_cast<unsigned int>(slash));
    last = path.Substring(static_cast<unsigned int>(slash) + 1);
    if (last.IsNull())
        last = VF_String("", kPlatform);
}

// The enumeration record handed through the host's folder walk.
struct EnumData {
    bool recursive;
    VF_List<VF_Location>* out;
    // Null takes files whatever their extension; the texts in the list are compared without a
    // leading dot.
    VF_List<VF_String>* extensions;
    bool folders;
};

bool EnumEntry(IO::Folder const& folder, IO::Name const& name, bool isFolder, void* user)
{
    EnumData* data = static_cast<EnumData*>(user);
    IO::Location folderLoc;
    folder.GetLocation(&folderLoc);
    IO::Location entryLoc = folderLoc;
    entryLoc.AppendToLocal(name);
    VF_Location entry;
    entry.Set(entryLoc);
    // A folder is added before its contents are walked, and the same record goes down to the next
    // level, so the results of a recursive walk land in one list. If a sub-folder fails, the
    // entries added before it stay in that list.
    if (isFolder) {
        if (data->folders)
            data->out->AddData(entry, -1);
        if (data->recursive) {
            IO::Folder sub(entryLoc, IO::Folder::Fail);
            if (sub.GetStatus() != NoError)
                return false;
            if (sub.Enumerate(EnumEntry, data) != NoError)
                return false;
        }
        return true;
    }
    if (data->folders)
        return true;
    if (data->extensions == nullptr) {
        data->out->AddData(entry, -1);
        return true;
    }
    const int dot = entry.LastIndexOf('.');
    const int slash = entry.LastIndexOf('/');
    // "a.tar.gz" has the extension "gz". A dot before the last "/" belongs to a folder name, and a
    // name that ends in a dot has no extension.
    if (dot < 0 || dot < slash || static_cast<unsigned int>(dot) + 1 >= entry.GetLength())
        return true;
    const VF_String ext = entry.Substring(static_cast<unsigned int>(dot) + 1);
    for (long i = 0; i < data->extensions->GetCount(); ++i) {
        VF_String const& wanted = (*data->extensions)[i];
        // The lengths must agree too, so "tif" does not take "tiff" files. The break after a match
        // keeps an extension listed twice from adding the file twice.
        if (ext.GetLength() == wanted.GetLength() && VF_String::CompareIgnoreCase(ext, 0, wanted, 0, 0) == 0) {
            data->out->AddData(entry, -1);
            break;
        }
    }
    return true;
}

bool Enumerate(VF_Location const& folder, EnumData& data)
{
    IO::Folder host(static_cast<IO::Location>(folder), IO::Folder::Fail);
    if (host.GetStatus() != NoError)
        return false;
    return host.Enumerate(EnumEntry, &data) == NoError;
}

}  // namespace

void VF_Location::Set(VF_String const& path)
{
    if (path.IsNull()) {
        SetToNullString();
        return;
    }
    VF_String text = path;
    if (text.GetLength() > 0 && text.UCharAt(text.GetLength() - 1) == u'/')
        text = text.Substring(0, text.GetLength() - 1);
    VF_String::operator=(text);
}

void VF_Location::Set(IO::Location const& location)
{
    GS::UniString path;
    if (location.ToPath(&path) != NoError) {
        SetToNullString();
        return;
    }
    Set(VF_FromUniString(path));
}

VF_Location::operator IO::Location() const { return IO::Location(VF_ToUniString(*this)); }

VF_String VF_Location::GetPOSIXPath() const
{
    IO::CString<256> text;
    if (static_cast<IO::Location>(*this).ToPath(&text, GS::CC_Default) != NoError)
        return VF_String();
    return VF_String(text.Get(), kPlatform);
}

// "/a/b.txt" with the name "c.txt" becomes "/a/c.txt"; a path without "/" is replaced whole.
void VF_Location::SetLastName(VF_String const& name)
{
    if (IsNull())
        return;
    const int slash = LastIndexOf('/');
    if (slash < 0) {
        VF_String::operator=(name);
        return;
    }
    VF_String::operator=(Substring(0, static_cast<unsigned int>(slash) + 1) + name);
}

void VF_Location::SetLastName(char const* name) { SetLastName(VF_String(name, kPlatform)); }

void VF_Location::SetLastNameExtension(VF_String const& extension)
{
    if (IsNull())
        return;
    const int dot = LastIndexOf('.');
    const int slash = LastIndexOf('/');
    // A dot starts an extension if it comes after the last "/": "/a.b/c" with "txt" becomes
    // "/a.b/c.txt", while "/a/b.txt" with "pdf" becomes "/a/b.pdf".
    VF_String stem = dot >= 0 && dot > slash ? Substring(0, static_cast<unsigned int>(dot)) : VF_String(*this);
    VF_String::operator=(stem + "." + extension);
}

void VF_Location::AddOnLocation(bool folder)
{
    IO::Location own;
    if (ACAPI_GetOwnLocation(&own) != NoError) {
        SetToNullString();
        return;
    }
    Set(own);
    if (folder && !IsNull()) {
        const int slash = LastIndexOf('/');
        VF_String::operator=(slash < 0 ? VF_String("", kPlatform) : Substring(0, static_cast<unsigned int>(slash)));
    }
}

// The parent is opened and asked for the type of the last name. A path without "/" has no parent
// to ask and gives false; "/tmp" has its slash at 0, so the root is asked for "tmp".
bool VF_Location::IsFolder() const
{
    if (IsNull())
        return false;
    VF_String parent, last;
    SplitLast(*this, parent, last);
    if (parent.IsEmpty() && LastIndexOf('/') != 0)
        return false;
    if (parent.IsEmpty())
        parent = Slash();  // a name right below the root
    IO::Folder folder(IO::Location(VF_ToUniString(parent)), IO::Folder::Fail);
    if (folder.GetStatus() != NoError)
        return false;
    int type = -1;
    return folder.GetType(IO::Name(VF_ToUniString(last)), &type) == NoError && type == IO::Folder::FolderEntry;
}

// A folder that exists already counts as success. Otherwise the parent has to open, or its error
// is returned, and just the last name is created in it.
GSErrCode VF_Location::MakeFolder(VF_String const& path)
{
    VF_Location loc(path);
    if (loc.IsFolder())
        return NoError;
    VF_String parent, last;
    SplitLast(loc, parent, last);
    if (parent.IsEmpty() && loc.LastIndexOf('/') == 0)
        parent = Slash();
    IO::Folder folder(IO::Location(VF_ToUniString(parent)), IO::Folder::Fail);
    if (GSErrCode err = folder.GetStatus())
        return err;
    return folder.CreateFolder(IO::Name(VF_ToUniString(last)), 2);
}

bool VF_Location::GetFilesInFolder(VF_List<VF_String>* extensions, bool recursive, VF_List<VF_Location>* out)
{
    EnumData data = {recursive, out, extensions, false};
    return out != nullptr && Enumerate(*this, data);
}

bool VF_Location::GetSubFolders(bool recursive, VF_List<VF_Location>* out)
{
    EnumData data = {recursive, out, nullptr, true};
    return out != nullptr && Enumerate(*this, data);
}
