/*
 * Edits locations as plain text, splitting and joining at "/" without looking at the disk, and
 * turns errno values into host errors. MoveLastLocalName and AppendToLocal mirror each other:
 * "/a/b" splits into "/a" and "b", and appending "b" restores it.
 */
#include "host/io/Location.hpp"

#include "host/io/IOErrors.hpp"

#include <cerrno>
#include <cstring>

namespace IO {

GSErrCode ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return NoError;
    case ENOENT:
    case ENOTDIR: return ErrNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrAccessDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return ErrBadName;
    // EEXIST, ENOTEMPTY and ENOSPC, among others, end here.
    default: return ErrInputOutput;
    }
}

namespace {

// Index of the last '/', or -1.
long LastSlash(const GS::UniString& s)
{
    // The signed index lets the loop run down past 0 and handles empty text, where it starts at
    // -1.
    for (long i = static_cast<long>(s.GetLength()) - 1; i >= 0; --i)
        if (s[static_cast<GS::USize>(i)] == u'/')
            return i;
    return -1;
}

}  // namespace

GSErrCode Location::ToPath(GS::UniString* path) const
{
    if (!IsValid())
        return ErrBadName;
    if (path != nullptr)
        *path = path_;
    return NoError;
}

GSErrCode Location::ToPath(CString<256>* path, GS::GSCharCode code) const
{
    if (!IsValid())
        return ErrBadName;
    const std::string text = path_.ToCStr(code);
    // A character the encoding lacks comes back as '?': that is no usable path.
    if (GS::UniString(text.c_str(), code) != path_ || text.size() + 1 > CString<256>::Capacity())
        return ErrBadName;
    if (path != nullptr)
        std::memcpy(path->Buffer(), text.c_str(), text.size() + 1);
    return NoError;
}

GSErrCode Location::GetLastLocalName(Name* lastName) const
{
    const long slash = LastSlash(path_);
    // Without a slash this is 0 and the whole text is the name. For "/a/" it equals the length, 3,
    // so there is no last name.
    const GS::USize from = static_cast<GS::USize>(slash + 1);
    if (from >= path_.GetLength())
        return ErrBadName;
    if (lastName != nullptr)
        *lastName = Name(path_.GetSubstring(from, path_.GetLength() - from));
    return NoError;
}

GSErrCode Location::MoveLastLocalName(Name* lastName)
{
    Name name;
    // On failure the location stays unchanged.
    if (GSErrCode err = GetLastLocalName(&name))
        return err;
    const long slash = LastSlash(path_);
    if (lastName != nullptr)
        *lastName = name;
    // The root keeps its "/" so that "/file" splits into "/" and "file".
    if (slash == 0)
        path_ = GS::UniString("/");
    else if (slash < 0)
        path_ = GS::UniString();
    else
        path_ = path_.GetSubstring(0, static_cast<GS::USize>(slash));
    return NoError;
}

GSErrCode Location::AppendToLocal(const Name& name)
{
    if (name.IsEmpty() || name.ToString().FindFirst(GS::UniString("/")) != GS::UniString::MaxUSize)
        return ErrBadName;
    // An empty location gets no slash, so appending "a" gives the relative "a", while "/" gives
    // "/a".
    if (!path_.IsEmpty() && path_[path_.GetLength() - 1] != u'/')
        path_ += "/";
    path_ += name.ToString();
    return NoError;
}

}  // namespace IO
