// Test hooks of the file layer: failure injection per path and operation, byte
// limits that make a read or a write come up short or fail part-way, the
// files' type codes, and the record of open files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"

namespace HostIO {

enum class Op { Open, Read, Write, Create, Delete, Enumerate, SpecialLocation, Move };

// Calls of `op` on `path` (the resolved UTF-8 path; empty = any path) fail
// with `error`: `skip` matching calls pass first, then `count` fail (< 0: all).
void InjectFailure(Op op, const std::string& path, GSErrCode error, int skip = 0, int count = 1);
// After `bytes` bytes read (Op::Read) or written (Op::Write) through one open
// file object on `path`, further transfer stops: short when `error` is 0,
// failing with `error` otherwise.
void InjectByteLimit(Op op, const std::string& path, std::uint64_t bytes, GSErrCode error = NoError);

// Four-character type code of a file ("BMP ", "JPEG" ...).
void SetTypeCode(const std::string& path, std::uint32_t code);

// Paths of the files open right now, in order of opening.
std::vector<std::string> OpenFiles();
// Every open and close so far: "open <mode> <path>", "close <path>".
const std::vector<std::string>& OpenCloseRecord();

void ResetHooks();

// Used by the file layer itself.
GSErrCode TakeInjected(Op op, const std::string& path);
bool ByteLimit(Op op, const std::string& path, std::uint64_t* bytes, GSErrCode* error);
bool TypeCode(const std::string& path, std::uint32_t* code);
void NoteOpen(const void* file, int mode, const std::string& path);
void NoteClose(const void* file, const std::string& path);
// True when a file object other than `file` holds `path` open for writing.
bool OpenForWritingByOther(const void* file, const std::string& path);

// The on-disk path a name resolves to: the exact path when it exists, else the
// first entry of the same folder whose last name matches ignoring case, else
// the exact path.
std::string ResolvePath(const std::string& utf8Path);

}  // namespace HostIO

namespace HostHome {

// Makes `folder` (created when missing) the home folder.
void Set(const std::string& folder);
// Makes a fresh, empty temporary home folder and returns it. Temporary homes
// are removed when the next one is made and at exit.
std::string MakeFresh();

}  // namespace HostHome
