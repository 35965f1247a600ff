#include "addon/2_sites/base/PartWrites.hpp"

#include "framework/core/VF_String.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace SiteSteps {

namespace {

namespace fs = std::filesystem;

struct Former {
    fs::path file;
    bool existed = false;
    // The bytes it held; none when it existed but could not be read (it is
    // then left as it is: guessing could only destroy it).
    std::optional<std::string> bytes;
};

// What the open guards recorded, oldest first; each guard owns the records
// from its `from_` on.
std::vector<Former> gRecorded;
std::vector<std::size_t> gOpen;

fs::path PathOf(const VF_Location& location)
{
    const VF_CString utf8 = location.ToCStr(VF_String::EncUTF8);
    if (utf8.Get() == nullptr)
        return {};
    return fs::path(utf8.Get()).lexically_normal();
}

std::optional<std::string> ReadAll(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // Read in one piece at its size: a terrain's part is a hundred megabytes,
    // which a character at a time, the string growing as it goes, took
    // seconds to read before each part write.
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    if (in.gcount() != size)
        return std::nullopt;
    return bytes;
}

// Puts one part back; false when the disk refused.
bool PutBack(const Former& f)
{
    std::error_code ec;
    if (!f.existed) {
        fs::remove(f.file, ec);
        return !ec;
    }
    if (!f.bytes)
        return true;
    const auto written = fs::last_write_time(f.file, ec);
    {
        std::ofstream out(f.file, std::ios::binary | std::ios::trunc);
        out.write(f.bytes->data(), static_cast<std::streamsize>(f.bytes->size()));
        out.flush();
        if (!out)
            return false;
    }
    // The host knows a file it read by its time and size: content of the
    // same size written within the same tick as the part it replaces must
    // still read as changed.
    std::error_code stamp;
    if (!ec && fs::last_write_time(f.file, stamp) == written && !stamp)
        fs::last_write_time(f.file, written + std::chrono::seconds(1), stamp);
    return true;
}

// Has the host read its libraries again: the same list set anew.
void ReadLibrariesAgain()
{
    GS::Array<API_LibraryInfo> libraries;
    std::int32_t embedded = -1;
    if (ACAPI_Environment('GLIB', &libraries, &embedded) != NoError ||
        ACAPI_Environment('SLIB', &libraries) != NoError)
        ACAPI_WriteReport("The libraries could not be read again after parts were put back as they were.", false);
}

}  // namespace

PartWrites::PartWrites() : from_(gRecorded.size()) { gOpen.push_back(from_); }

PartWrites::~PartWrites()
{
    gOpen.pop_back();
    if (kept_) {
        // An outer guard still decides about them.
        if (gOpen.empty())
            gRecorded.clear();
        return;
    }
    if (gRecorded.size() <= from_)
        return;
    for (std::size_t i = gRecorded.size(); i-- > from_;)
        if (!PutBack(gRecorded[i])) {
            const std::string name = gRecorded[i].file.string();
            ACAPI_WriteReport("The library part %s could not be put back as it was.", false, name.c_str());
        }
    gRecorded.resize(from_);
    ReadLibrariesAgain();
}

void WillWritePart(const VF_Location& file)
{
    if (gOpen.empty())
        return;
    const fs::path path = PathOf(file);
    if (path.empty())
        return;
    // Recorded once by the innermost guard: its first record holds what the
    // part was before the guard's step.
    for (std::size_t i = gOpen.back(); i < gRecorded.size(); ++i)
        if (gRecorded[i].file == path)
            return;
    Former f;
    f.file = path;
    std::error_code ec;
    f.existed = fs::exists(path, ec) || ec;
    if (f.existed)
        f.bytes = ReadAll(path);
    gRecorded.push_back(std::move(f));
}

}  // namespace SiteSteps
