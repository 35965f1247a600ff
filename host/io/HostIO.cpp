/*
 * Holds the test hooks' state in one object and answers the file layer's questions about it:
 * whether a call should fail, how many bytes may pass, and who has a file open. Paths are compared
 * as exact text, so a hook takes effect only if it was set with the same resolved path the file
 * layer passes in. ResolvePath, which produces such paths, reads the disk and uses none of this
 * state.
 */
#include "host/io/Hooks.hpp"

#include "host/gsroot/UniString.hpp"

#include <algorithm>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace HostIO {

namespace {

// skip and count are live counters that TakeInjected lowers. A count that is not positive is never
// lowered, so that entry keeps failing calls until ResetHooks.
struct Injection {
    Op op;
    std::string path;
    GSErrCode error;
    int skip;
    int count;
};

struct Limit {
    Op op;
    std::string path;
    std::uint64_t bytes;
    GSErrCode error;
};

// The file pointer serves only as an identity and is never dereferenced.
struct OpenFile {
    const void* file;
    int mode;
    std::string path;
};

struct State {
    std::vector<Injection> injections;
    std::vector<Limit> limits;
    std::map<std::string, std::uint32_t> types;
    std::vector<OpenFile> open;
    std::vector<std::string> record;
};

State& S()
{
    // Built on the first call, so hooks also work from static initialisers in other source files.
    static State state;
    return state;
}

}  // namespace

void InjectFailure(Op op, const std::string& path, GSErrCode error, int skip, int count)
{
    S().injections.push_back({op, path, error, skip, count});
}

void InjectByteLimit(Op op, const std::string& path, std::uint64_t bytes, GSErrCode error)
{
    S().limits.push_back({op, path, bytes, error});
}

void SetTypeCode(const std::string& path, std::uint32_t code) { S().types[path] = code; }

std::vector<std::string> OpenFiles()
{
    std::vector<std::string> out;
    for (const OpenFile& f : S().open)
        out.push_back(f.path);
    return out;
}

const std::vector<std::string>& OpenCloseRecord() { return S().record; }

void ResetHooks()
{
    // The list of open files is kept: it mirrors file objects still in use, and without it
    // OpenForWritingByOther would miss their writers.
    S().injections.clear();
    S().limits.clear();
    S().types.clear();
    S().record.clear();
}

GSErrCode TakeInjected(Op op, const std::string& path)
{
    auto& list = S().injections;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->op != op || (!it->path.empty() && it->path != path))
            continue;
        // A skipped entry does not end the search, so a later entry can still fail this call.
        // Alone, an entry with skip 2 and count 1 lets two calls pass, fails the third and is
        // removed.
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Copied first, because erasing the entry invalidates the iterator.
        const GSErrCode error = it->error;
        if (it->count > 0 && --it->count == 0)
            list.erase(it);
        return error;
    }
    return NoError;
}

bool ByteLimit(Op op, const std::string& path, std::uint64_t* bytes, GSErrCode* error)
{
    // The first match in order of insertion wins, so an early limit for any path hides later ones.
    // Without a match the outputs stay untouched.
    for (const Limit& l : S().limits) {
        if (l.op == op && (l.path.empty() || l.path == path)) {
            *bytes = l.bytes;
            *error = l.error;
            return true;
        }
    }
    return false;
}

bool TypeCode(const std::string& path, std::uint32_t* code)
{
    auto it = S().types.find(path);
    if (it == S().types.end())
        return false;
    *code = it->second;
    return true;
}

void NoteOpen(const void* file, int mode, const std::string& path)
{
    S().open.push_back({file, mode, path});
    S().record.push_back("open " + std::to_string(mode) + " " + path);
}

void NoteClose(const void* file, const std::string& path)
{
    auto& open = S().open;
    open.erase(std::remove_if(open.begin(), open.end(), [file](const OpenFile& f) { return f.file == file; }),
               open.end());
    S().record.push_back("close " + path);
}

bool OpenForWritingByOther(const void* file, const std::string& path)
{
    for (const OpenFile& f : S().open)
        if (f.file != file && f.path == path && f.mode != 0)
            return true;
    return false;
}

std::string ResolvePath(const std::string& utf8Path)
{
    struct stat st;
    // lstat lets a link whose target is missing count as an existing name.
    if (utf8Path.empty() || ::lstat(utf8Path.c_str(), &st) == 0)
        return utf8Path;
    const std::size_t slash = utf8Path.rfind('/');
    // The parent of "a/b" is "a", of "/b" it is "/", and of "b" it is the current folder.
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : utf8Path.substr(0, slash));
    const std::string last = slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1);
    // A path ending in a slash has no last name to match and comes back unchanged.
    if (last.empty())
        return utf8Path;
    DIR* dir = ::opendir(parent.c_str());
    if (dir == nullptr)
        return utf8Path;
    // The first match in enumeration order (code-point order of the names).
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    // readdir promises no order, so sorting makes the choice repeatable: with "DATA" and "Data" on
    // disk, "data" resolves to "DATA". Only the last name is matched this way; the parent must
    // exist as spelled.
    std::sort(names.begin(), names.end());
    const GS::UniString wanted(last.c_str(), GS::CC_UTF8);
    for (const std::string& n : names) {
        if (n == "." || n == "..")
            continue;
        if (GS::UniString(n.c_str(), GS::CC_UTF8).IsEqual(wanted, true))
            return (slash == std::string::npos ? std::string() : utf8Path.substr(0, slash + 1)) + n;
    }
    return utf8Path;
}

}  // namespace HostIO
