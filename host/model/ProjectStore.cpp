#include "host/model/ProjectStore.hpp"

#include <filesystem>

#include "host/types/ApiNotify.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Project.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/model/Undo.hpp"

namespace HostModel {

void WireLibrary();

namespace {

namespace fs = std::filesystem;

// The embedded library of a titled project sits beside its file.
void UseEmbeddedFolderOf(const std::string& projectFile)
{
    std::error_code ec;
    const fs::path rfs = fs::path(projectFile).parent_path() / "rfs";
    fs::create_directories(rfs, ec);
    if (!ec)
        HostLibrary::SetEmbeddedFolder(rfs);
}

// A project opened from outside the host's home works on a copy of its
// embedded library under the home: the host writes its generated parts there,
// never beside a file it did not save (an example's data, another user's
// project), so two runs of the same project start from the same library.
void UseEmbeddedFolderOfOpened(const std::string& projectFile)
{
    std::error_code ec;
    const fs::path file = fs::absolute(projectFile, ec).lexically_normal();
    const fs::path home = fs::absolute(HostHome::Path(), ec).lexically_normal();
    const auto rel = file.lexically_relative(home);
    if (!rel.empty() && *rel.begin() != "..") {
        UseEmbeddedFolderOf(projectFile);
        return;
    }
    // Apart from the home's own projects, so no saved project's library is touched.
    const fs::path rfs = home / "opened" / file.stem() / "rfs";
    fs::remove_all(rfs, ec);
    fs::create_directories(rfs, ec);
    if (ec)
        return;
    const fs::path beside = file.parent_path() / "rfs";
    if (fs::is_directory(beside, ec))
        for (const auto& entry : fs::directory_iterator(beside, ec))
            if (entry.is_regular_file(ec))
                fs::copy_file(entry.path(), rfs / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    HostLibrary::SetEmbeddedFolder(rfs);
}

// The project's embedded library goes with it when it is saved under another
// name: the parts the add-on generated into it (a terrain's body, say) are
// named by the project's elements, which would otherwise find nothing.
bool CarryEmbeddedFolderTo(const std::string& projectFile, std::string& error)
{
    const fs::path from = HostLibrary::EmbeddedFolder();
    std::error_code ec;
    if (from.empty() || !fs::is_directory(from, ec))
        return true;
    const fs::path to = fs::path(projectFile).parent_path() / "rfs";
    fs::create_directories(to, ec);
    if (!ec && fs::equivalent(from, to, ec))
        return true;
    if (!ec)
        fs::copy(from, to,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
                 ec);
    if (ec) {
        error = "the project was written, but its embedded library could not be copied to " + to.string() + ": " +
                ec.message();
        return false;
    }
    return true;
}

std::u16string ToU16(const std::string& utf8) { return GS::UniString(utf8.c_str(), GS::CC_UTF8).ToUTF16(); }

}  // namespace

bool ValidProjectName(const std::string& name, std::string& reason)
{
    if (name.empty())
        return reason = "a project name cannot be empty", false;
    if (name == "." || name == "..")
        return reason = "\"" + name + "\" is not a project name", false;
    for (const char c : name) {
        if (c == '/' || c == '\\')
            return reason = "a project name cannot hold a path separator: \"" + name + "\"", false;
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return reason = "a project name cannot hold a control character", false;
    }
    if (name.size() > 200)
        return reason = "a project name is at most 200 bytes", false;
    return true;
}

std::string ProjectFilePath(const std::string& name)
{
    return (fs::path(HostHome::Path()) / "projects" / name / (name + ".json")).string();
}

void NewProjectWithEvents(bool reset)
{
    Notify::SendProjectEvent(APINotify_Close);
    NewProject();
    Notify::SendProjectEvent(reset ? APINotify_NewAndReset : APINotify_New);
}

bool OpenProject(const std::string& path, std::string& error)
{
    Project loaded;
    loaded.engines = TheProject().engines;
    ProjectFileInfo info;
    if (!ReadProjectFile(path, loaded, error, &info))
        return false;
    Notify::SendProjectEvent(APINotify_Close);
    NewProject();  // resets undo, pending events and the library wiring
    loaded.untitled = false;
    loaded.projectPath = ToU16(fs::absolute(path).lexically_normal().generic_string());
    TheProject() = std::move(loaded);
    UseEmbeddedFolderOfOpened(path);
    std::vector<fs::path> libs;
    for (const std::string& l : info.libraries)
        libs.emplace_back(l);
    if (!libs.empty())
        HostLibrary::SetActiveFolders(libs);
    Notify::SendProjectEvent(APINotify_Open);
    if (info.oldProject)
        Notify::SendProjectEvent(APINotify_ConvertUnId);
    return true;
}

bool SaveProject(const std::string& path, std::string& error)
{
    Notify::SendProjectEvent(APINotify_PreSave);
    Project& p = TheProject();
    // The saved document says titled; the project becomes so only when the write succeeds.
    const bool wasUntitled = p.untitled;
    p.untitled = false;
    const bool ok = WriteProjectFile(p, path, error);
    if (!ok) {
        p.untitled = wasUntitled;
        return false;
    }
    p.projectPath = ToU16(fs::absolute(path).lexically_normal().generic_string());
    return true;
}

bool SaveProjectNamed(const std::string& name, std::string& error)
{
    if (!ValidProjectName(name, error))
        return false;
    const std::string path = ProjectFilePath(name);
    if (!SaveProject(path, error) || !CarryEmbeddedFolderTo(path, error))
        return false;
    UseEmbeddedFolderOf(path);
    return true;
}

void CloseProject()
{
    Notify::SendProjectEvent(APINotify_Close);
    NewProject();
}

}  // namespace HostModel
