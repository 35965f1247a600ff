/*
 * Provides the host's special folders and file moves, and manages the home folder they live under.
 * The home is chosen on first use: a folder set earlier, else the one named by the environment,
 * else a fresh temporary one. All HostHome functions share a single Home object, which remembers
 * separately which folder it made itself and must remove.
 */
#include "host/io/FileSystem.hpp"

#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace IO {

FileSystem fileSystem;

GSErrCode FileSystem::GetSpecialLocation(int id, Location* location) const
{
    const char* sub = id == SettingsFolderId ? "settings" : id == WorkFolderId ? "work" : nullptr;
    if (sub == nullptr)
        return APIERR_BADPARS;
    const std::string path = HostHome::Path() + "/" + sub;
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::SpecialLocation, path))
        return injected;
    std::error_code ec;
    // An existing folder is not an error, so repeated calls give the same location.
    std::filesystem::create_directories(path, ec);
    if (ec)
        return ErrorFromErrno(ec.value());
    if (location != nullptr)
        *location = Location(path.c_str());
    return NoError;
}

GSErrCode FileSystem::Move(const Location& from, const Location& to) const
{
    if (!from.IsValid() || !to.IsValid())
        return APIERR_BADPARS;
    const std::string source = HostIO::ResolvePath(from.ToUTF8());
    const std::string target = HostIO::ResolvePath(to.ToUTF8());
    if (GSErrCode injected = HostIO::TakeInjected(HostIO::Op::Move, target))
        return injected;
    std::error_code ec;
    // Rename replaces an existing target file, and it fails rather than copies when the two paths
    // are on different file systems.
    std::filesystem::rename(source, target, ec);
    return ec ? ErrorFromErrno(ec.value()) : NoError;
}

}  // namespace IO

namespace HostHome {

namespace {

struct Home {
    std::string path;
    std::string temporary;  // the temporary home we made, removed when replaced
    ~Home() { RemoveTemporary(); }
    void RemoveTemporary()
    {
        if (!temporary.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(temporary, ec);
            temporary.clear();
        }
    }
};

Home& TheHome()
{
    // Being static, the object is destroyed at normal program exit, which removes the last
    // temporary home.
    static Home home;
    return home;
}

}  // namespace

std::string Path()
{
    Home& h = TheHome();
    if (h.path.empty()) {
        const char* env = std::getenv("LANTOVA_HOST_HOME");
        // Set and MakeFresh fill the same object that h refers to, so h.path is ready for the
        // return. An empty variable counts as unset.
        if (env != nullptr && *env != 0)
            Set(env);
        else
            MakeFresh();
    }
    return h.path;
}

void Set(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = std::filesystem::absolute(folder, ec).lexically_normal().string();
    // Makes "/tmp/x/" into "/tmp/x", so callers can append "/" and a name. The size check keeps
    // the root "/" whole.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Leaves `temporary` alone, so a temporary home made earlier lasts until the next MakeFresh or
    // program exit.
    TheHome().path = path;
}

std::string MakeFresh()
{
    Home& h = TheHome();
    h.RemoveTemporary();
    std::string pattern = (std::filesystem::temp_directory_path() / "lantova-home-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so pattern then holds the real
    // folder name.
    if (::mkdtemp(pattern.data()) == nullptr)
        pattern = (std::filesystem::temp_directory_path() / "lantova-home").string();
    Set(pattern);
    // Taken after Set, so that it holds the absolute, normalised path.
    h.temporary = h.path;
    return h.path;
}

std::string OwnFile()
{
    const std::string folder = Path() + "/addons";
    const std::string file = folder + "/LantovaPlus.so";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An empty file is created only when none is there; existing content is kept.
    if (!std::filesystem::exists(file, ec))
        std::ofstream(file, std::ios::binary).flush();
    return file;
}

}  // namespace HostHome
