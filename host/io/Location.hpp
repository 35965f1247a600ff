// Host locations: "/"-separated paths held as UTF-16 text. On disk the path is
// UTF-8. A location made from the empty text is invalid.
#pragma once

#include <cstddef>
#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"

namespace IO {

// A fixed C-text buffer the host renders paths into (always terminated).
template <std::size_t N>
class CString {
public:
    CString() { text_[0] = 0; }
    const char* Get() const { return text_; }
    char* Buffer() { return text_; }
    static constexpr std::size_t Capacity() { return N; }

private:
    char text_[N];
};

// One local name (the last component of a path).
class Name {
public:
    Name() = default;
    Name(const GS::UniString& text) : text_(text) {}
    Name(const char* utf8) : text_(utf8, GS::CC_UTF8) {}
    const GS::UniString& ToString() const { return text_; }
    bool IsEmpty() const { return text_.IsEmpty(); }

private:
    GS::UniString text_;
};

class Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path) : path_(path) {}
    explicit Location(const char* utf8Path) : path_(utf8Path, GS::CC_UTF8) {}

    bool IsValid() const { return !path_.IsEmpty(); }

    // The path text; an invalid location is an error.
    GSErrCode ToPath(GS::UniString* path) const;
    // The path as C text of a character code (0: application encoding); a path
    // that does not fit, or that the encoding cannot hold, is an error.
    GSErrCode ToPath(CString<256>* path, GS::GSCharCode code = GS::CC_Default) const;

    // Splits off the last name; fails (ErrBadName) on a location without one.
    GSErrCode MoveLastLocalName(Name* lastName = nullptr);
    GSErrCode GetLastLocalName(Name* lastName) const;
    GSErrCode AppendToLocal(const Name& name);

    // Host-side helpers (not part of the add-on's view).
    std::string ToUTF8() const { return path_.ToCStr(GS::CC_UTF8); }

private:
    GS::UniString path_;
};

}  // namespace IO
