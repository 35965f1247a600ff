/*
 * Works on one directory through system calls, with the outcome of opening it kept in status_. The
 * constructor resolves the path, probes it and creates it if asked; enumeration and the entry
 * operations return a failed status_ before touching the disk. Entry operations then check the
 * name and build the full path with EntryPath. Creating, deleting and enumerating ask TakeInjected
 * first, so an injected failure leaves the disk unchanged.
 */
#include "host/io/Folder.hpp"

#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace IO {

namespace {

GSErrCode ProbeFolder(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    // Something that exists but is no folder also counts as not found. With Create, the
    // constructor then tries mkdir, which fails with EEXIST and leaves ErrInputOutput in status_.
    return S_ISDIR(st.st_mode) ? NoError : ErrNotFound;
}

// An entry name must be one component below the folder; a slash, "." or ".." would lead elsewhere
// or back to the folder itself.
bool ValidLocalName(const Name& name)
{
    const GS::UniString& s = name.ToString();
    return !s.IsEmpty() && s.FindFirst(GS::UniString("/")) == GS::UniString::MaxUSize && s != GS::UniString(".") &&
           s != GS::UniString("..");
}

}  // namespace

Folder::Folder(const Location& location, OnMissing onMissing) : location_(location)
{
    if (!location.IsValid()) {
        status_ = ErrBadName;
        return;
    }
    // A folder differing only in case is found here, so Create does not make a second one beside
    // it.
    path_ = HostIO::ResolvePath(location.ToUTF8());
    status_ = ProbeFolder(path_);
    if (status_ == ErrNotFound && onMissing == Create) {
        if ((status_ = HostIO::TakeInjected(HostIO::Op::Create, path_)) != NoError)
            return;
        // Makes one level only: a missing parent gives ENOENT, and so ErrNotFound.
        status_ = ::mkdir(path_.c_str(), 0755) == 0 ? NoError : ErrorFromErrno(errno);
    }
}

GSErrCode Folder::GetLocation(Location* location) const
{
    // Hands back the location as given, not the resolved path, and does so even when status_ is an
    // error.
    if (location != nullptr)
        *location = location_;
    return NoError;
}

std::string Folder::EntryPath(const Name& name) const
{
    std::string p = path_;
    if (p.empty() || p.back() != '/')
        p += '/';
    // Resolving applies to new names too: with "Data" present, CreateFolder of "data" reaches
    // "Data" and fails.
    return HostIO::ResolvePath(p + name.ToString().ToCStr(GS::CC_UTF8));
}

GSErrCode Folder::Enumerate(EnumCallback callback, void* userData) const
{
    if (status_ != NoError)
        return status_;
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Enumerate, path_))
        return injected;
    DIR* dir = ::opendir(path_.c_str());
    if (dir == nullptr)
        return ErrorFromErrno(errno);
    // All names are gathered and the directory closed before the first callback, which may
    // therefore add or delete entries without disturbing the walk.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code-point order
    for (const std::string& n : names) {
        struct stat st;
        const std::string full = (path_.back() == '/' ? path_ : path_ + "/") + n;
        // An entry that vanished since the listing, or a link to nothing, is reported as a file.
        const bool isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!callback(*this, Name(GS::UniString(n.c_str(), GS::CC_UTF8)), isFolder, userData))
            break;
    }
    return NoError;
}

GSErrCode Folder::GetType(const Name& name, int* type) const
{
    if (status_ != NoError)
        return status_;
    if (!ValidLocalName(name))
        return ErrBadName;
    struct stat st;
    if (::stat(EntryPath(name).c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    if (type != nullptr)
        *type = S_ISDIR(st.st_mode) ? FolderEntry : FileEntry;
    return NoError;
}

GSErrCode Folder::CreateFolder(const Name& name, int)
{
    if (status_ != NoError)
        return status_;
    if (!ValidLocalName(name))
        return ErrBadName;
    const std::string path = EntryPath(name);
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Create, path))
        return injected;
    return ::mkdir(path.c_str(), 0755) == 0 ? NoError : ErrorFromErrno(errno);
}

GSErrCode Folder::Delete(const Name& name, int, int)
{
    if (status_ != NoError)
        return status_;
    if (!ValidLocalName(name))
        return ErrBadName;
    const std::string path = EntryPath(name);
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Delete, path))
        return injected;
    struct stat st;
    // lstat does not follow links, so a link to a folder goes to unlink and its target stays.
    if (::lstat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    return rc == 0 ? NoError : ErrorFromErrno(errno);
}

}  // namespace IO
