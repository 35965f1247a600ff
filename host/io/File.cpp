/*
 * Wraps a POSIX descriptor in a file object that reports host error codes. The constructor
 * resolves and probes the path and fixes the status; Open refuses to go on unless that status is
 * good, and reading, writing and positioning need an open descriptor. HostIO hooks can inject an
 * error before an operation or cap the bytes transferred, and they are told of each successful
 * open and the matching close.
 */
#include "host/io/File.hpp"

#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IO {

namespace {

GSErrCode ProbeRegularFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    // Only directories are refused; other kinds of file, such as devices, pass.
    return S_ISDIR(st.st_mode) ? ErrInputOutput : NoError;
}

}  // namespace

File::File(const Location& location, OnMissing onMissing) : location_(location)
{
    if (!location.IsValid()) {
        status_ = ErrBadName;
        return;
    }
    path_ = HostIO::ResolvePath(location.ToUTF8());
    status_ = ProbeRegularFile(path_);
    // Only a missing file is created; other probe errors stay in the status. The new file is
    // closed at once, and Open makes its own descriptor later.
    if (status_ == ErrNotFound && onMissing == Create) {
        if ((status_ = HostIO::TakeInjected(HostIO::Op::Create, path_)) != NoError)
            return;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        status_ = fd < 0 ? ErrorFromErrno(errno) : NoError;
        if (fd >= 0)
            ::close(fd);
    }
}

File::~File()
{
    if (IsOpen())
        Close();
}

GSErrCode File::GetLocation(Location* location) const
{
    if (location != nullptr)
        *location = location_;
    return NoError;
}

GSErrCode File::Open(int mode, int)
{
    // The status is set only in the constructor, so a file that was missing then stays unusable
    // through this object, even in a writing mode. O_CREAT below therefore matters only if the
    // file vanished after construction.
    if (status_ != NoError)
        return status_;
    // An earlier session ends before the mode is checked, so a failed reopen leaves the file
    // closed.
    if (IsOpen())
        Close();
    if (mode < 0 || mode > 4)
        return APIERR_BADPARS;
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Open, path_))
        return injected;
    if (HostIO::OpenForWritingByOther(this, path_))
        return ErrAlreadyOpen;
    int flags = O_CLOEXEC;
    switch (mode) {
    case ReadMode: flags |= O_RDONLY; break;
    case ReadWriteMode: flags |= O_RDWR | O_CREAT; break;
    case WriteMode: flags |= O_WRONLY | O_CREAT; break;
    case AppendMode: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case WriteEmptyMode: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    if (mode != ReadMode) {
        // A missing file is let through because O_CREAT will make it.
        if (GSErrCode err = ProbeRegularFile(path_); err != NoError && err != ErrNotFound)
            return err;
    }
    const int fd = ::open(path_.c_str(), flags, 0644);
    if (fd < 0)
        return ErrorFromErrno(errno);
    fd_ = fd;
    mode_ = mode;
    // Byte limits are counted per open session, so both totals restart here.
    bytesRead_ = bytesWritten_ = 0;
    HostIO::NoteOpen(this, mode, path_);
    return NoError;
}

GSErrCode File::Close()
{
    if (!IsOpen())
        return NoError;
    const int rc = ::close(fd_);
    // The descriptor is given up even when close reports an error, so it is never closed twice.
    fd_ = -1;
    HostIO::NoteClose(this, path_);
    return rc == 0 ? NoError : ErrInputOutput;
}

GSErrCode File::ReadBin(char* buffer, std::uint32_t count, std::uint32_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (!IsOpen() || mode_ == WriteMode || mode_ == AppendMode || mode_ == WriteEmptyMode)
        return ErrInputOutput;
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Read, path_))
        return injected;
    std::uint64_t limit = 0;
    GSErrCode limitError = NoError;
    bool limited = HostIO::ByteLimit(HostIO::Op::Read, path_, &limit, &limitError);
    std::uint32_t want = count;
    // The limit covers the whole session, not one call. With a limit of 100, 90 bytes already read
    // and 20 asked for, want becomes 10. The next call gets want 0 and returns limitError at once,
    // if there is one.
    if (limited && bytesRead_ + want > limit) {
        want = static_cast<std::uint32_t>(limit > bytesRead_ ? limit - bytesRead_ : 0);
        if (limitError != NoError && want == 0)
            return limitError;
    }
    std::uint32_t done = 0;
    while (done < want) {
        const ssize_t n = ::read(fd_, buffer + done, want - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrorFromErrno(errno) == ErrNotFound ? ErrInputOutput : ErrorFromErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    bytesRead_ += done;
    if (bytesRead != nullptr)
        *bytesRead = done;
    // Reports the limit only when the read reached it, after handing over the bytes that fit. If
    // the file ended sooner, done is below want and the short read is no error. A limit without an
    // error code acts like an early end of file.
    if (limited && limitError != NoError && done < count && done == want)
        return limitError;
    return NoError;
}

GSErrCode File::WriteBin(const char* buffer, std::uint32_t count, std::uint32_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (!IsOpen() || mode_ == ReadMode)
        return ErrInputOutput;
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Write, path_))
        return injected;
    std::uint64_t limit = 0;
    GSErrCode limitError = NoError;
    const bool limited = HostIO::ByteLimit(HostIO::Op::Write, path_, &limit, &limitError);
    std::uint32_t want = count;
    // The part below the limit is still written, so the file really holds a partial write when the
    // error is returned. With 90 of 100 bytes used, a 20-byte write stores 10, sets bytesWritten
    // to 10 and fails.
    if (limited && bytesWritten_ + want > limit)
        want = static_cast<std::uint32_t>(limit > bytesWritten_ ? limit - bytesWritten_ : 0);
    std::uint32_t done = 0;
    while (done < want) {
        const ssize_t n = ::write(fd_, buffer + done, want - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrInputOutput;
        }
        done += static_cast<std::uint32_t>(n);
    }
    bytesWritten_ += done;
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    if (done < count)
        return limitError != NoError ? limitError : ErrInputOutput;  // a short write is an error
    return NoError;
}

GSErrCode File::GetDataLength(std::uint64_t* length) const
{
    struct stat st;
    // An open file is measured through its descriptor, so the answer stays right even if the path
    // is renamed meanwhile.
    const int rc = IsOpen() ? ::fstat(fd_, &st) : ::stat(path_.c_str(), &st);
    if (status_ != NoError)
        return status_;
    if (rc != 0)
        return ErrorFromErrno(errno);
    if (length != nullptr)
        *length = static_cast<std::uint64_t>(st.st_size);
    return NoError;
}

// Seeking doesn't change the byte totals used for limits, which count bytes transferred rather
// than the position. In append mode, writes still go to the end, because of O_APPEND.
GSErrCode File::SetDataPosition(std::uint64_t position)
{
    if (!IsOpen())
        return ErrInputOutput;
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0 ? ErrInputOutput : NoError;
}

GSErrCode File::GetDataPosition(std::uint64_t* position) const
{
    if (!IsOpen())
        return ErrInputOutput;
    const off_t p = ::lseek(fd_, 0, SEEK_CUR);
    if (p < 0)
        return ErrInputOutput;
    if (position != nullptr)
        *position = static_cast<std::uint64_t>(p);
    return NoError;
}

GSErrCode File::GetTypeInfo(std::uint32_t* typeCode) const
{
    if (status_ != NoError)
        return status_;
    std::uint32_t code = 0x20202020u;  // four spaces: no type
    HostIO::TypeCode(path_, &code);
    if (typeCode != nullptr)
        *typeCode = code;
    return NoError;
}

}  // namespace IO
