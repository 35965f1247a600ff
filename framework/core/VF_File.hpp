// A file opened through the host's file services, with small result codes:
//   0 success, 1 no file held, 2 access denied, 3 not found, 4 already open
//   for writing elsewhere, 5 input-output failure, 6 anything else (also an
//   open mode above 4 and a short read or write).
// Strings in files are a 32-bit big-endian byte count, then the bytes of the
// text without terminator.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/io/File.hpp"

using VF_File_OpenMode = int;  // 0 to 4, handed to the host unchanged

class VF_File {
public:
    VF_File() : file(nullptr) {}
    ~VF_File();
    VF_File(VF_File const&) = delete;
    VF_File& operator=(VF_File const&) = delete;

    int Open(VF_Location const& location, VF_File_OpenMode const& mode);
    int ReadString(VF_String& str, VF_String::Encoding encoding);
    int WriteString(VF_String const& str, VF_String::Encoding encoding);
    int ReadFullText(VF_String& str, bool guess, VF_String::Encoding encoding);
    // Bytes between the read position and the end of the open file.
    int BytesLeft(unsigned long long& left);

    // Reads `*count` bytes (0: the whole file) from `offset` into the buffer,
    // which must hold them. A missing file is no error: `*exists` is cleared.
    static int ReadBin(VF_Location const& location, char* buffer, unsigned long* count, bool* exists,
                       unsigned long const& offset);
    static int WriteBin(VF_Location const& location, char const* bytes, long count, bool truncate, bool create);
    static bool Delete(VF_Location const& location);
    // The size of a file, for callers that size their buffer before ReadBin.
    static int DataLength(VF_Location const& location, unsigned long long& length, bool* exists);

    // The file result code of a host error.
    static int MapHostError(GSErrCode err);

    IO::File* GetHostFile() const { return file; }

private:
    IO::File* file;
};
