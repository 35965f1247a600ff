// The host's file errors. The framework maps exactly these to its own small
// file result codes, so every failure of the file layer answers one of them.
#pragma once

#include "host/types/ApiErrors.hpp"

namespace IO {

constexpr GSErrCode ErrNotFound = static_cast<GSErrCode>(0x81010100u);      // file or folder does not exist
constexpr GSErrCode ErrBadName = static_cast<GSErrCode>(0x81010101u);       // the name is not valid
constexpr GSErrCode ErrAccessDenied = static_cast<GSErrCode>(0x81010102u);  // permissions, read-only
constexpr GSErrCode ErrAlreadyOpen = static_cast<GSErrCode>(0x81010103u);   // open for writing by another file object
constexpr GSErrCode ErrInputOutput = static_cast<GSErrCode>(0x81000100u);   // system read/write error, disk full, folder for file

// The host error of a C library errno value.
GSErrCode ErrorFromErrno(int err);

}  // namespace IO
