/*
 * Reads and writes files through the host and turns its errors into the small result codes. The
 * member functions work on the one IO::File that Open creates and the object owns, and report 1
 * while none is held. The static ones open a file of their own for a single job and leave no
 * handle behind. Sizes are checked against kMaxBlock or the bytes left before a buffer is
 * allocated, since a size may come from the file itself.
 */
#include "framework/core/VF_File.hpp"

#include "host/gsroot/Memory.hpp"
#include "host/io/Folder.hpp"
#include "host/io/IOErrors.hpp"

#include <new>

namespace {

constexpr int kAccessDeniedTreatment = 2;
// The host's reads and writes take 32-bit counts and its byte blocks 32-bit sizes.
constexpr unsigned long long kMaxBlock = 0x7FFFFFF0ull;

// A byte block in host memory, freed on every path.
class Block {
public:
    // An oversized request gives a null block instead of a size cut down by the cast, so callers
    // must test Get before use.
    explicit Block(unsigned long long size)
        : ptr(size <= kMaxBlock ? BMAllocatePtr(static_cast<GSSize>(size), 0, 0) : nullptr)
    {
    }
    ~Block()
    {
        if (ptr != nullptr)
            BMKillPtr(ptr);
    }
    Block(Block const&) = delete;
    Block& operator=(Block const&) = delete;
    char* Get() const { return ptr; }

private:
    char* ptr;
};

}  // namespace

// The cast lets the host's signed code be compared with the unsigned constants. Codes not listed
// become 6.
int VF_File::MapHostError(GSErrCode err)
{
    switch (static_cast<unsigned int>(err)) {
    case 0: return 0;
    case 0x81010102u: return 2;
    case 0x81010100u: return 3;
    case 0x81010103u: return 4;
    case 0x81000100u: return 5;
    default: return 6;
    }
}

VF_File::~VF_File()
{
    delete file;  // its destructor closes it
}

int VF_File::Open(VF_Location const& location, VF_File_OpenMode const& mode)
{
    // The previous file goes first, even if the new one then fails to open.
    delete file;
    // Mode 0 needs an existing file; modes 1 to 4 let the host create a missing one.
    const bool create = mode >= 1 && mode <= 4;
    file = new (std::nothrow) IO::File(static_cast<IO::Location>(location), create ? IO::File::Create : IO::File::Fail);
    if (file == nullptr)
        return 6;
    if (GSErrCode err = file->GetStatus())
        return MapHostError(err);
    if (mode < 0 || mode > 4)
        return 6;
    return MapHostError(file->Open(mode, kAccessDeniedTreatment));
}

int VF_File::BytesLeft(unsigned long long& left)
{
    if (file == nullptr)
        return 1;
    std::uint64_t length = 0, position = 0;
    if (GSErrCode err = file->GetDataLength(&length))
        return MapHostError(err);
    if (GSErrCode err = file->GetDataPosition(&position))
        return MapHostError(err);
    // The values are unsigned, so a position beyond the end would wrap round to a huge number
    // without this test.
    left = length > position ? length - position : 0;
    return 0;
}

int VF_File::ReadString(VF_String& str, VF_String::Encoding encoding)
{
    if (file == nullptr)
        return 1;
    unsigned char head[4];
    std::uint32_t read = 0;
    if (GSErrCode err = file->ReadBin(reinterpret_cast<char*>(head), 4, &read))
        return MapHostError(err);
    if (read < 4)
        return 6;
    // Bytes 00 00 01 02 give 258. The first byte is widened before its shift, because a value of
    // 80 hex or more moved up by 24 bits would not fit a signed int.
    const unsigned long long n = (static_cast<unsigned long long>(head[0]) << 24) | (head[1] << 16) |
                                 (head[2] << 8) | head[3];
    if (n == 0)
        return 0;
    // The count comes from the file: it must fit in what is left of it before
    // anything is allocated.
    unsigned long long left = 0;
    if (int code = BytesLeft(left))
        return code;
    if (n > left)
        return 6;
    Block buffer(n + 1);
    if (buffer.Get() == nullptr)
        return 6;
    if (GSErrCode err = file->ReadBin(buffer.Get(), static_cast<std::uint32_t>(n), &read))
        return MapHostError(err);
    // The host can succeed with fewer bytes than asked for, so the count is checked separately.
    if (read < n)
        return 6;
    str.Set(buffer.Get(), static_cast<unsigned int>(n), encoding);
    return 0;
}

int VF_File::WriteString(VF_String const& str, VF_String::Encoding encoding)
{
    // Only the terminator is left out: a UTF-16 or UTF-32 text may end in
    // zero bytes of its own ('A' is 41 00).
    VF_CString bytes;
    if (!str.IsNull())
        str.ToCStr(bytes, encoding);
    const unsigned int term = VF_String::TerminatorSize(encoding);
    // With a 2-byte terminator, 4 converted bytes give a count of 2. A null string leaves `bytes`
    // unfilled and is written as a count of 0, just like an empty one.
    const unsigned int n = bytes.Get() != nullptr && bytes.GetLength() >= term ? bytes.GetLength() - term : 0;
    if (file == nullptr)
        return 1;
    const unsigned char head[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                   static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    std::uint32_t written = 0;
    if (GSErrCode err = file->WriteBin(reinterpret_cast<char const*>(head), 4, &written))
        return MapHostError(err);
    if (written < 4)
        return 6;
    if (n == 0)
        return 0;
    if (file->WriteBin(bytes.Get(), n, &written) != NoError || written < n)
        return 6;
    return 0;
}

int VF_File::ReadFullText(VF_String& str, bool guess, VF_String::Encoding encoding)
{
    if (file == nullptr)
        return 1;
    std::uint64_t length = 0;
    if (GSErrCode err = file->GetDataLength(&length))
        return MapHostError(err);
    if (length > kMaxBlock)
        return 6;
    // The extra byte means that an empty file still asks for a block of 1 byte.
    Block buffer(length + 1);
    if (buffer.Get() == nullptr)
        return 6;
    std::uint32_t read = 0;
    if (GSErrCode err = file->ReadBin(buffer.Get(), static_cast<std::uint32_t>(length), &read))
        return MapHostError(err);
    // Passes on the number of bytes really read, so a short read gives a shorter text and not the
    // unfilled rest of the buffer.
    VF_String::TextToString(str, buffer.Get(), read, guess, encoding);
    return 0;
}

int VF_File::DataLength(VF_Location const& location, unsigned long long& length, bool* exists)
{
    IO::File probe(static_cast<IO::Location>(location), IO::File::Fail);
    if (exists != nullptr)
        *exists = probe.GetStatus() == NoError;
    if (probe.GetStatus() != NoError) {
        length = 0;
        // A missing file is a success with length 0, so callers tell it from an empty file by
        // `exists`.
        return probe.GetStatus() == IO::ErrNotFound ? 0 : MapHostError(probe.GetStatus());
    }
    std::uint64_t n = 0;
    if (GSErrCode err = probe.GetDataLength(&n))
        return MapHostError(err);
    length = n;
    return 0;
}

int VF_File::ReadBin(VF_Location const& location, char* buffer, unsigned long* count, bool* exists,
                     unsigned long const& offset)
{
    IO::File probe(static_cast<IO::Location>(location), IO::File::Fail);
    if (probe.GetStatus() != NoError) {
        if (exists != nullptr)
            *exists = false;
        // `*count` keeps its old value here, so callers must look at `exists` before they trust
        // it.
        return 0;
    }
    if (exists != nullptr)
        *exists = true;
    if (GSErrCode err = probe.Open(0, kAccessDeniedTreatment))
        return MapHostError(err);
    // Each step runs only if the ones before it succeeded, which brings both outcomes to the
    // single Close below. A failed step outranks an error from closing, and `*count` is updated
    // only when the steps succeeded.
    GSErrCode failure = NoError;
    unsigned long long n = count != nullptr ? *count : 0;
    if (n == 0) {
        std::uint64_t length = 0;
        failure = probe.GetDataLength(&length);
        n = length;
    }
    if (failure == NoError && n > kMaxBlock)
        failure = IO::ErrInputOutput;
    if (failure == NoError)
        failure = probe.SetDataPosition(offset);
    std::uint32_t read = 0;
    if (failure == NoError)
        failure = probe.ReadBin(buffer, static_cast<std::uint32_t>(n), &read);
    const GSErrCode closed = probe.Close();
    if (failure != NoError)
        return MapHostError(failure);
    if (count != nullptr)
        *count = read;
    return MapHostError(closed);
}

int VF_File::WriteBin(VF_Location const& location, char const* bytes, long count, bool truncate, bool create)
{
    const IO::Location loc = static_cast<IO::Location>(location);
    // The file object further down is made with the Create option, so a missing file has to be
    // turned away here.
    if (!create) {
        IO::File probe(loc, IO::File::Fail);
        if (probe.GetStatus() != NoError)
            return 6;
    }
    // Checked before that object is made, so a bad count cannot create or truncate a file.
    if (count < 0 || static_cast<unsigned long long>(count) > kMaxBlock)
        return 6;
    IO::File out(loc, IO::File::Create);
    if (GSErrCode err = out.GetStatus())
        return MapHostError(err);
    if (GSErrCode err = out.Open(truncate ? 4 : 2, kAccessDeniedTreatment))
        return MapHostError(err);
    const GSErrCode err = out.WriteBin(bytes, static_cast<std::uint32_t>(count));
    out.Close();
    return MapHostError(err);
}

bool VF_File::Delete(VF_Location const& location)
{
    IO::Location folderLoc = static_cast<IO::Location>(location);
    IO::Name name;
    // Splits the location in two: for a file b.txt in folder a, `name` becomes b.txt and the
    // location is left at a, the folder asked to delete it.
    if (folderLoc.MoveLastLocalName(&name) != NoError)
        return false;
    IO::Folder folder(folderLoc, IO::Folder::Fail);
    if (folder.GetStatus() != NoError)
        return false;
    return folder.Delete(name, 0, kAccessDeniedTreatment) == NoError;
}
