// A host file object over a real file. Construction probes the file (or creates
// it when asked); its status holds the error. Open modes:
//   0 read (the file must exist)    1 read and write from the start, kept
//   2 write from the start without truncating (a longer old tail stays)
//   3 append                        4 write into an emptied file
#pragma once

#include <cstdint>
#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/io/Location.hpp"

namespace IO {

class File {
public:
    enum OnMissing { Fail, Create };
    enum OpenMode { ReadMode = 0, ReadWriteMode = 1, WriteMode = 2, AppendMode = 3, WriteEmptyMode = 4 };

    File(const Location& location, OnMissing onMissing = Fail);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    GSErrCode GetStatus() const { return status_; }
    GSErrCode GetLocation(Location* location) const;

    // The access-denied treatment is accepted and ignored: the host never asks.
    GSErrCode Open(int mode, int accessDeniedTreatment = 0);
    GSErrCode Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to `count` bytes; a short read at the end of the file is no
    // error. `bytesRead` receives the number read.
    GSErrCode ReadBin(char* buffer, std::uint32_t count, std::uint32_t* bytesRead = nullptr);
    // Writes `count` bytes; a short write is an error.
    GSErrCode WriteBin(const char* buffer, std::uint32_t count, std::uint32_t* bytesWritten = nullptr);
    GSErrCode GetDataLength(std::uint64_t* length) const;
    GSErrCode SetDataPosition(std::uint64_t position);
    GSErrCode GetDataPosition(std::uint64_t* position) const;
    // Four-character type code ("JPEG"); four spaces when the file has none.
    GSErrCode GetTypeInfo(std::uint32_t* typeCode) const;

private:
    Location location_;
    std::string path_;  // resolved UTF-8 path
    GSErrCode status_ = NoError;
    int fd_ = -1;
    int mode_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesWritten_ = 0;
};

}  // namespace IO
