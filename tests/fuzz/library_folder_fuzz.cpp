// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// A library folder as the add-on takes it from the user and reads it: any
// bytes become a folder tree (records split at NUL bytes, each a path on its
// first line and the file's bytes after it; a path ending in "/" is a folder,
// one starting with "@" a link to the folder named after "->", which may lie
// above it), chosen in the folder dialog. The host walks it, and the add-on
// lists the libraries and looks up every part by its name, its location and
// its own ID, and reads each one's parameters.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "tests/fuzz/FuzzAddon.hpp"

namespace {

namespace fs = std::filesystem;

// A relative path of plain names only (at most 40 deep, names of at most 64
// bytes), so the tree stays inside the scratch folder; empty when it is not.
fs::path Inside(std::string_view text)
{
    fs::path out;
    int depth = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('/', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view name = text.substr(at, end - at);
        at = end + 1;
        if (name.empty())
            continue;
        if (name == "." || name == ".." || name.size() > 64 || name.find('\0') != std::string_view::npos ||
            ++depth > 40)
            return {};
        out /= std::string(name);
    }
    return out;
}

void Build(const fs::path& root, std::string_view bytes)
{
    std::error_code ec;
    int records = 0;
    for (std::size_t at = 0; at < bytes.size() && records < 64; ++records) {
        std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view record = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t eol = record.find('\n');
        const std::string_view path = record.substr(0, eol);
        const std::string_view body = eol == std::string_view::npos ? std::string_view() : record.substr(eol + 1);
        if (!path.empty() && path[0] == '@') {
            const std::size_t arrow = path.find("->");
            if (arrow == std::string_view::npos)
                continue;
            const fs::path link = Inside(path.substr(1, arrow - 1)), target = Inside(path.substr(arrow + 2));
            if (link.empty())
                continue;
            fs::create_directories((root / link).parent_path(), ec);
            fs::create_directory_symlink(root / target, root / link, ec);
            continue;
        }
        const fs::path p = Inside(path);
        if (p.empty())
            continue;
        if (path.back() == '/') {
            fs::create_directories(root / p, ec);
            continue;
        }
        fs::create_directories((root / p).parent_path(), ec);
        std::ofstream(root / p, std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::AddonHost h;
    const fs::path root = fs::path(h.Host().Home()) / "chosen";
    fs::create_directories(root);
    Build(root, std::string_view(reinterpret_cast<const char*>(data), size));

    SimHost::ExpectFolder(root.string());
    VF_Library::Ask(VF_String("Library", VF_String::EncPlatform), true);
    VF_List<VF_Location> libraries;
    VF_Library::Libraries(libraries);

    std::error_code ec;
    long seen = 0;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && seen < 256; it.increment(ec), ++seen) {
        if (it.depth() > 40) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string stem = it->path().stem().string();
        const VF_String name(stem.c_str(), VF_String::EncUTF8);
        const long index = VF_LibPart::Index(name, API_LibTypeObject);
        const VF_Location location(VF_String(it->path().c_str(), VF_String::EncUTF8));
        (void)VF_LibPart::Exist(location, API_LibTypeObject);
        if (index <= 0)
            continue;
        (void)VF_LibPart::OwnUnID(index);
        (void)VF_LibPart::DocuName(index);
        VF_Location at;
        (void)VF_LibPart::Location(index, at);
        API_AddParType** params = nullptr;
        double a = 0, b = 0;
        long count = 0;
        if (VF_LibPart::Params(index, &params, &a, &b, &count))
            ACAPI_DisposeAddParHdl(&params);
    }
    return 0;
}
