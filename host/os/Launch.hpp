// The system's URL launcher and document opener. Both only record what they
// are given: nothing is opened, and no program or shell is ever run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"

// URL launcher: start an instance, launch URLs through it, stop it.
using ICInstance = void*;
GSErrCode ICStart(ICInstance* instance, std::uint32_t creator);
// Launches the bytes data[*selStart, *selEnd) of a text of `length` bytes.
GSErrCode ICLaunchURL(ICInstance instance, const unsigned char* hint, const char* data, long length,
                      long* selStart, long* selEnd);
GSErrCode ICStop(ICInstance instance);

namespace OS {

// Opens a document or folder with the system's default application. The
// path is one argument, whatever characters it holds.
GSErrCode OpenDocument(const char* path);

}  // namespace OS

