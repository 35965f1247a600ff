#include "host/library/Library.hpp"

#include <algorithm>
#include "host/types/Report.hpp"
#include "host/library/Hooks.hpp"
#include "host/library/StandInModule.hpp"
#include <fstream>
#include <limits>
#include <map>
#include <system_error>

namespace HostLibrary {

namespace {

// Library folders are walked recursively; a deeper tree is almost certainly a
// link loop or a mistaken root, so stop there.
constexpr int kMaxFolderDepth = 32;

struct CachedFile {
    fs::file_time_type stamp;
    std::uintmax_t size = 0;
    bool ok = false;
    std::shared_ptr<const PartFile> data;  // shared with the listed part; null when not ok
    std::uint64_t revision = 0;  // new with every parse
};

struct State {
    fs::path embedded;
    std::vector<fs::path> active;
    fs::path builtIn;
    std::vector<Part> parts;                  // search order
    std::map<std::string, std::int32_t> indexOfPath;
    std::int32_t nextIndex = 1;
    std::map<std::string, CachedFile> cache;  // parsed part files by path
    std::vector<std::string> notes;
    std::vector<std::string> writeLog;
    std::vector<fs::path> modules;            // stand-in modules the listings named, search order
    // What the parts were at the last scan (index, revision of the parsed
    // file, in search order): the generation moves on only when it changes.
    std::vector<std::uint64_t> signature;
    bool scanned = false;
    int failWrites = 0;
    std::size_t failAfterBytes = 0;
};

State& S()
{
    static State s;
    return s;
}

// Counts for the process, not the run: a fresh run must not meet the
// generation a cache saw in an earlier one.
std::uint64_t& GenerationCounter()
{
    static std::uint64_t g = 0;
    return g;
}

fs::path Normal(const fs::path& p)
{
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec)
        abs = p;
    fs::path n = abs.lexically_normal();
    if (!n.empty() && !n.has_filename() && n != n.root_path())
        n = n.parent_path();  // drop a trailing separator
    return n;
}

std::string Key(const fs::path& p) { return Normal(p).string(); }

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsPictureExtension(const std::string& ext)
{
    static const char* kExt[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".pict", ".pct"};
    const std::string e = LowerAscii(ext);
    return std::any_of(std::begin(kExt), std::end(kExt), [&](const char* x) { return e == x; });
}

std::int32_t IndexOf(const fs::path& file)
{
    State& s = S();
    auto [it, inserted] = s.indexOfPath.emplace(Key(file), s.nextIndex);
    if (inserted)
        ++s.nextIndex;
    return it->second;
}

void Note(const std::string& line)
{
    S().notes.push_back(line);
    HostReport::Write(line, false);
}

// Parses an object part's text read from the file with that stamp and size;
// a part that does not parse counts as missing, and says why.
CachedFile Parsed(const fs::path& file, fs::file_time_type stamp, std::uintmax_t size, const std::string* text)
{
    CachedFile c;
    c.stamp = stamp;
    c.size = size;
    c.revision = ++GenerationCounter();
    std::string error;
    PartFile data;
    if (text == nullptr)
        error = "cannot read the file";
    else if (size > kMaxPartFileBytes)
        error = "file larger than the library-part limit";
    else
        c.ok = ParsePartFile(*text, data, error);
    if (c.ok)
        c.data = std::make_shared<const PartFile>(std::move(data));
    else
        Note("library part " + file.string() + ": " + error);
    return c;
}

// Reads and parses an object part, from the cache while the file is unchanged.
const CachedFile& LoadObject(const fs::path& file)
{
    State& s = S();
    std::error_code ec;
    const auto stamp = fs::last_write_time(file, ec);
    const std::uintmax_t size = fs::file_size(file, ec);
    const std::string key = Key(file);
    auto it = s.cache.find(key);
    if (it != s.cache.end() && it->second.stamp == stamp && it->second.size == size)
        return it->second;
    std::string text;
    bool read = !ec;
    if (read && size <= kMaxPartFileBytes) {
        std::ifstream in(file, std::ios::binary);
        text.assign(static_cast<std::size_t>(size), '\0');
        read = in && in.read(text.data(), static_cast<std::streamsize>(size));
    }
    return s.cache[key] = Parsed(file, stamp, size, read ? &text : nullptr);
}

void AddFile(const fs::path& file, Origin origin)
{
    const std::string ext = file.extension().string();
    Part p;
    p.file = file;
    p.origin = origin;
    if (LowerAscii(ext) == ".gsm") {
        p.type = kTypeObject;
        p.name = PathToUni(file.stem());
        const CachedFile& c = LoadObject(file);
        p.missing = !c.ok;
        p.revision = c.revision;
        p.contents = c.data;
    } else if (IsPictureExtension(ext)) {
        p.type = kTypePicture;
        p.name = PathToUni(file.filename());
    } else {
        // Shared libraries are taken from the listing only, by their exact
        // suffix; the project's embedded library travels with projects from
        // anywhere, so code in it is never run.
        if (ext == kModuleSuffix && origin != Origin::Embedded)
            S().modules.push_back(file);
        return;
    }
    p.index = IndexOf(file);
    S().parts.push_back(std::move(p));
}

void ScanFolder(const fs::path& folder, Origin origin, int depth)
{
    if (depth > kMaxFolderDepth)
        return;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    // Code-point order of the names, so the first match of a name is stable.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename().string() < b.path().filename().string();
              });
    for (const fs::directory_entry& e : entries) {
        std::error_code e1;
        if (e.is_symlink(e1) && e.is_directory(e1))
            continue;  // a linked folder may loop back
        if (e.is_directory(e1))
            ScanFolder(e.path(), origin, depth + 1);
        else if (e.is_regular_file(e1))
            AddFile(e.path(), origin);
    }
}

bool IsFolder(const fs::path& p)
{
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

bool Inside(const fs::path& path, const fs::path& folder)
{
    if (folder.empty())
        return false;
    const fs::path p = Normal(path), f = Normal(folder);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi)
            return false;
    return true;
}

// Takes the parts' indices and revisions as the libraries' state: the
// generation moves on only when they changed.
void Sign()
{
    State& s = S();
    std::vector<std::uint64_t> signature;
    signature.reserve(2 * s.parts.size());
    for (const Part& p : s.parts)
        signature.insert(signature.end(), {std::uint64_t(p.index), p.revision});
    if (signature != s.signature || !s.scanned) {
        s.signature = std::move(signature);
        s.scanned = true;
        ++GenerationCounter();
    }
}

// Whether a scan of `root` reaches `file`, and the file's path below it: no
// linked folder on the way and no deeper than a scan goes.
bool ScanReaches(const fs::path& root, const fs::path& file, fs::path& below)
{
    if (root.empty() || !Inside(file, root))
        return false;
    below = file.lexically_relative(root);
    if (below.empty() || below == ".")
        return false;
    int depth = 0;
    fs::path folder = root;
    for (auto it = below.begin(); std::next(it) != below.end(); ++it) {
        folder /= *it;
        std::error_code ec;
        if (++depth > kMaxFolderDepth || fs::is_symlink(folder, ec) || ec)
            return false;
    }
    return true;
}

// A scan's order of two paths below the same folder: name by name, each
// folder's entries in code-point order of their names.
bool ScanOrder(const fs::path& a, const fs::path& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const fs::path& x, const fs::path& y) { return x.string() < y.string(); });
}

// The object part just written to `file` (`bytes` long) from `part`, taken
// into the parts as a scan of the libraries would find it, without reading
// them again: a write costs what the part's size does, not what the
// libraries' does. The part is taken as it stands where its text reads back
// as the same part, otherwise the file is read as a scan reads it. False
// where only a scan can tell (a file outside exactly one library folder, or
// not an object part).
bool Register(const fs::path& file, std::shared_ptr<const PartFile> part, std::uint64_t bytes)
{
    State& s = S();
    if (!s.scanned || LowerAscii(file.extension().string()) != ".gsm")
        return false;
    const fs::path normal = Normal(file);
    struct Root {
        const fs::path* folder;
        Origin origin;
    };
    std::vector<Root> roots;
    if (IsFolder(s.embedded))
        roots.push_back({&s.embedded, Origin::Embedded});
    for (const fs::path& f : s.active)
        roots.push_back({&f, Origin::Active});
    if (IsFolder(s.builtIn))
        roots.push_back({&s.builtIn, Origin::BuiltIn});
    // A folder inside another is scanned twice: its parts are not one run.
    for (const Root& a : roots)
        for (const Root& b : roots)
            if (&a != &b && Inside(*a.folder, *b.folder))
                return false;
    const Root* home = nullptr;
    fs::path below;
    for (const Root& r : roots) {
        fs::path b;
        if (!ScanReaches(*r.folder, normal, b))
            continue;
        if (home != nullptr)
            return false;  // listed once for every folder that holds it
        home = &r;
        below = b;
    }
    if (home == nullptr)
        return false;
    std::error_code ec;
    const auto stamp = fs::last_write_time(normal, ec);
    const std::uintmax_t size = fs::file_size(normal, ec);
    if (ec)
        return false;
    const std::string key = Key(normal);
    const CachedFile* cached = nullptr;
    if (size == bytes && bytes <= kMaxPartFileBytes && ReadsBackWhole(*part)) {
        CachedFile& fresh = s.cache[key];
        fresh.stamp = stamp;
        fresh.size = size;
        fresh.ok = true;
        fresh.data = std::move(part);
        fresh.revision = ++GenerationCounter();
        cached = &fresh;
    } else {
        cached = &LoadObject(normal);
    }
    const CachedFile& c = *cached;

    // Where a scan lists it: in place of its older self, or among its
    // folder's parts by name.
    auto at = s.parts.end();
    const auto known = s.indexOfPath.find(key);
    if (known != s.indexOfPath.end())
        at = std::find_if(s.parts.begin(), s.parts.end(), [&](const Part& p) { return p.index == known->second; });
    if (at == s.parts.end()) {
        at = s.parts.begin();
        const fs::path& root = *home->folder;
        // The folder's parts follow those of the folders before it.
        while (at != s.parts.end() && !Inside(at->file, root))
            ++at;
        while (at != s.parts.end() && Inside(at->file, root) && ScanOrder(at->file.lexically_relative(root), below))
            ++at;
        Part p;
        p.file = root / below;
        p.origin = home->origin;
        p.type = kTypeObject;
        p.name = PathToUni(normal.stem());
        p.index = IndexOf(normal);
        at = s.parts.insert(at, std::move(p));
    }
    at->missing = !c.ok;
    at->revision = c.revision;
    at->contents = c.data;
    Sign();
    return true;
}

}  // namespace

const PartFile& Part::Data() const
{
    static const PartFile kEmpty;
    return contents ? *contents : kEmpty;
}

GS::UniString PathToUni(const fs::path& p)
{
    const std::string u8 = p.string();
    return GS::UniString(u8.c_str(), static_cast<GS::USize>(u8.size()), GS::CC_UTF8);
}

fs::path UniToPath(const GS::UniString& s) { return fs::path(s.ToCStr(GS::CC_UTF8)); }

void Reset()
{
    UnloadModules();
    S() = State();
}

void SetEmbeddedFolder(const fs::path& folder)
{
    S().embedded = folder.empty() ? fs::path() : Normal(folder);
    Rescan();
}

const fs::path& EmbeddedFolder() { return S().embedded; }
const std::vector<fs::path>& ActiveFolders() { return S().active; }

GSErrCode AddActiveFolder(const fs::path& folder)
{
    if (!IsFolder(folder))
        return APIERR_BADPARS;
    const fs::path n = Normal(folder);
    State& s = S();
    if (n == s.embedded || std::find(s.active.begin(), s.active.end(), n) != s.active.end())
        return NoError;  // already loaded
    s.active.push_back(n);
    Rescan();
    return NoError;
}

GSErrCode SetActiveFolders(const std::vector<fs::path>& folders)
{
    std::vector<fs::path> list;
    for (const fs::path& f : folders) {
        if (!IsFolder(f))
            return APIERR_BADPARS;
        const fs::path n = Normal(f);
        if (n != S().embedded && std::find(list.begin(), list.end(), n) == list.end())
            list.push_back(n);
    }
    S().active = std::move(list);
    Rescan();
    return NoError;
}

void SetBuiltInFolder(const fs::path& folder)
{
    S().builtIn = folder.empty() ? fs::path() : Normal(folder);
    Rescan();
}

const fs::path& BuiltInFolder() { return S().builtIn; }

void NoteOnce(const std::string& line)
{
    const auto& notes = S().notes;
    if (std::find(notes.begin(), notes.end(), line) == notes.end())
        Note(line);
}

void Rescan()
{
    State& s = S();
    s.parts.clear();
    s.modules.clear();
    if (IsFolder(s.embedded))
        ScanFolder(s.embedded, Origin::Embedded, 0);
    for (const fs::path& f : s.active)
        ScanFolder(f, Origin::Active, 0);
    if (IsFolder(s.builtIn))
        ScanFolder(s.builtIn, Origin::BuiltIn, 0);
    Sign();
    LoadModules(s.modules);
}

std::uint64_t Generation() { return GenerationCounter(); }

const Part* FindByName(const GS::UniString& name, std::int32_t type)
{
    GS::UniString objectName = name;
    const GS::USize n = name.GetLength();
    if (n > 4 && name.GetSubstring(n - 4, 4).IsEqual(GS::UniString(".gsm"), true))
        objectName = name.GetSubstring(0, n - 4);
    for (const Part& p : S().parts) {
        if (type != kTypeAny && p.type != type)
            continue;
        const GS::UniString& key = p.type == kTypeObject ? objectName : name;
        if (p.name.IsEqual(key, true))
            return &p;
    }
    return nullptr;
}

const Part* FindByOwnId(const std::string& uniqueId)
{
    std::string main, rev;
    if (!SplitUniqueId(uniqueId, main, rev))
        return nullptr;
    for (const Part& p : S().parts) {
        std::string m, r;
        if (!p.missing && SplitUniqueId(p.Data().ownId, m, r) && m == main)
            return &p;
    }
    return nullptr;
}

const Part* Get(std::int32_t index)
{
    for (const Part& p : S().parts)
        if (p.index == index)
            return &p;
    return nullptr;
}

std::int32_t MaxIndex() { return S().nextIndex - 1; }
const std::vector<Part>& Parts() { return S().parts; }

bool InsideWritableLibrary(const fs::path& path)
{
    if (Inside(path, S().embedded))
        return true;
    for (const fs::path& f : S().active)
        if (Inside(path, f))
            return true;
    return false;
}

bool DefaultParams(const Part& part, std::vector<ParamDef>& params, double& a, double& b)
{
    params.clear();
    a = b = 0;
    const Section* s = part.missing ? nullptr : part.Data().FindFirst(kSectParams);
    std::string error;
    if (s == nullptr || !ParseParamSection(s->bytes, params, error))
        return false;
    for (const ParamDef& p : params) {
        if (p.dim1 != 0 || p.numbers.empty())
            continue;
        if (p.name == "A")
            a = p.numbers[0];
        else if (p.name == "B")
            b = p.numbers[0];
    }
    return true;
}

GSErrCode WritePartFile(const fs::path& file, PartFile part, std::string& error)
{
    State& s = S();
    const fs::path temp = file.parent_path() / (file.filename().string() + ".writing");
    std::uint64_t written = 0;
    bool ok = true;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp.string();
            return APIERR_GENERAL;
        }
        // A write made to fail breaks off after the bytes it was given.
        std::uint64_t allowed = std::numeric_limits<std::uint64_t>::max();
        if (s.failWrites > 0) {
            --s.failWrites;
            allowed = s.failAfterBytes;
            ok = false;
        }
        // The text goes to the file piece by piece as it is made: a large
        // part is never held whole a second time.
        const bool whole = HostLibrary::WritePartFile(part, [&](std::string_view piece) {
            const std::uint64_t n = std::min<std::uint64_t>(piece.size(), allowed - std::min(allowed, written));
            out.write(piece.data(), static_cast<std::streamsize>(n));
            written += n;
            return n == piece.size() && out.good();
        });
        out.flush();
        ok = ok && whole && out.good();
    }
    std::error_code ec;
    if (ok)
        fs::rename(temp, file, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        error = "writing " + file.string() + " failed; the part was left as it was";
        return APIERR_GENERAL;
    }
    // A rewrite of the same size within the file system's time step keeps the
    // file's stamp: the cached parse must not outlive the host's own write.
    s.cache.erase(Key(file));
    if (!Register(file, std::make_shared<const PartFile>(std::move(part)), written))
        Rescan();
    return NoError;
}

void FailWrites(int count, std::size_t afterBytes)
{
    S().failWrites = count;
    S().failAfterBytes = afterBytes;
}

const std::vector<std::string>& Notes() { return S().notes; }

std::vector<std::string> TakeNotes()
{
    std::vector<std::string> out;
    out.swap(S().notes);
    return out;
}

const std::vector<std::string>& WriteLog() { return S().writeLog; }
void LogWrite(const std::string& line) { S().writeLog.push_back(line); }

}  // namespace HostLibrary
