/*
 * Takes one run from the command line to an exit code. Main checks the options, the plug-in path
 * and the session script before it creates the SimHost, so a wrong command line installs nothing.
 * It then copies the package into the host home, loads that copy, plays the script and gathers
 * dialogs, violations and script errors into a report. Install, WriteLanguageSetting and the
 * loading step share the home folder, and clock, seeds, encoding, language and edition are set
 * before LoadAddon. Outputs are staged under temporary names because their final names depend on
 * the exit code.
 */
#include "host/dg/Hooks.hpp"
#include "host/app/Runner.hpp"

#include <dlfcn.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/api/Hooks.hpp"
#include "host/api/Progress.hpp"
#include "host/types/Report.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/FileSystem.hpp"
#include "host/model/ProjectStore.hpp"
#include "host/gsroot/TextEncoding.hpp"
#include "host/script/AddonLoader.hpp"
#include "host/script/PlanSvg.hpp"
#include "host/script/Session.hpp"
#include "host/script/SimHost.hpp"

#ifndef LANTOVA_HOST_VERSION
// A build may define its own value; it must be a string literal, because Main prints it with %s.
#define LANTOVA_HOST_VERSION "1.0"
#endif

namespace LantovaRunner {

namespace {

namespace fs = std::filesystem;

// Both the name looked for in a package folder and the name installed. A plug-in file given
// directly under another name is still copied to this one, so the loading step needs to know one
// path.
constexpr const char* kPluginFile = "LantovaPlus.so";
// The plug-in's one exported C symbol: it hands over its four entry points.
constexpr const char* kEntrySymbol = "LantovaPlus_EntryPoints";
using EntrySymbol = int (*)(HostAddon::EntryPoints* out, const char** addonVersion);

// The defaults stand for "not given" where Main must tell the difference: an empty string or
// language -1 leaves that setting untouched, while out, seed and the flags have working defaults.
struct Options {
    std::string addon;
    std::string home;
    std::string script;
    std::string out = "lantova-out";
    unsigned long seed = 1;
    int language = -1;
    std::string encoding;
    std::string edition;
    bool realClock = false;
    bool help = false;
    bool version = false;
};

// Answers the exit code itself, so a caller can print the message and leave with one return
// statement.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "lantova-host: %s\n\n%s", what.c_str(), Usage());
    return 2;
}

// The editions the runner plays: the add-on tells them apart by the host's
// language code.
constexpr const char* kEditions = "INT (international) or AUT (Austrian: its inputs palette has the grid import)";

bool KnownEdition(const std::string& code) { return code == "INT" || code == "AUT"; }

// This table serves both the check in ParseOptions and the switch in SetEncoding, so a name
// accepted on the command line has an encoding behind it. The names in the --encoding message and
// in Usage are written out by hand and must be kept in step.
const std::pair<const char*, OS::TextEncoding> kEncodings[] = {
    {"macroman", OS::TextEncoding::MacRoman}, {"cp1252", OS::TextEncoding::CP1252},
    {"latin1", OS::TextEncoding::Latin1},     {"utf8", OS::TextEncoding::UTF8},
    {"ascii", OS::TextEncoding::ASCII}};

bool KnownEncoding(const std::string& name)
{
    for (const auto& [n, e] : kEncodings)
        if (name == n)
            return true;
    return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Accepts a decimal number that fills the whole text and lies in min..max, bounds included. `out`
// is written on success alone, so the caller may leave it uninitialised until then.
bool ParseNumber(const char* s, long min, long max, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // errno catches a value too large for long, end == s a text without digits, and *end a tail:
    // "12x" parses as 12 but stops at the x and is refused.
    if (errno != 0 || end == s || *end != 0 || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Answers an exit code when the command line is wrong, else -1.
int ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Help and version are noted without ending the parse, so a wrong option further along
        // still gives the usage error.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        // An option that takes a value must be both in this list and in the chain below. Missing
        // here, it is refused as unknown; missing there, it would be swallowed together with its
        // value and have no effect.
        static const char* valued[] = {"--addon", "--home", "--script", "--out", "--seed", "--language", "--encoding", "--clock", "--edition"};
        bool known = false;
        for (const char* v : valued)
            known = known || a == v;
        if (!known)
            return UsageError("unknown option \"" + a + "\"");
        if (i + 1 >= argc)
            return UsageError(a + " needs a value");
        // Takes the next argument whatever it looks like and steps over it: in "--script --out x",
        // "--out" becomes the script path and "x" is then refused as an unknown option.
        const char* v = argv[++i];
        long n;
        // A bad value is named with the values the option takes.
        const std::string bad = ", not " + Quoted(v);
        if (a == "--addon") o.addon = v;
        else if (a == "--home") o.home = v;
        else if (a == "--script") o.script = v;
        else if (a == "--out") o.out = v;
        else if (a == "--seed") {
            if (!ParseNumber(v, 0, 2147483647L, n))
                return UsageError("--seed takes a whole number from 0 to 2147483647" + bad);
            o.seed = static_cast<unsigned long>(n);
        } else if (a == "--language") {
            if (!ParseNumber(v, 0, 6, n))
                return UsageError("--language takes 0 to 6 (0 ita, 1 int, 2 fra, 3 ger, 4 spa, 5 jap, 6 rus)" + bad);
            o.language = static_cast<int>(n);
        } else if (a == "--encoding") {
            if (!KnownEncoding(v))
                return UsageError("--encoding takes macroman, cp1252, latin1, utf8 or ascii" + bad);
            o.encoding = v;
        } else if (a == "--edition") {
            if (!KnownEdition(v))
                return UsageError(std::string("--edition takes ") + kEditions + bad);
            o.edition = v;
        } else if (a == "--clock") {
            if (std::strcmp(v, "fixed") != 0 && std::strcmp(v, "real") != 0)
                return UsageError("--clock takes fixed or real" + bad);
            o.realClock = std::strcmp(v, "real") == 0;
        }
    }
    return -1;
}

// A name that is not in the table changes nothing; ParseOptions has already refused such names.
// Main skips the call when no encoding was given.
void SetEncoding(const std::string& name)
{
    for (const auto& [n, e] : kEncodings)
        if (name == n)
            OS::SetApplicationEncoding(e);
}

// Reads in binary, so line ends and scrambled bytes arrive unchanged. `out` keeps its old value
// when the file cannot be opened. An empty file counts as read and gives an empty text, which lets
// ReadScript report it as empty and not as unreadable.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream b;
    b << in.rdbuf();
    out = b.str();
    return static_cast<bool>(in) || in.eof();
}

// Reads the session script; a folder, an unreadable file or one without a
// command is refused (the run would otherwise play nothing and call it clean).
bool ReadScript(const std::string& path, std::string& text, std::string& error)
{
    std::error_code ec;
    // fs::status follows symbolic links, so a link to a session file passes as a regular file.
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st))
        return error = "the session script " + path + " does not exist", false;
    if (fs::is_directory(st))
        return error = "the session script " + path + " is a folder; --script takes a session file", false;
    if (!fs::is_regular_file(st))
        return error = "the session script " + path + " is not a regular file", false;
    if (!ReadFile(path, text))
        return error = "cannot read the session script " + path, false;
    if (text.empty())
        return error = "the session script " + path + " is empty", false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Without a '#', find answers npos and substr keeps the whole line. "  # note" leaves two
        // blanks and does not count as a command. Runner lines start with '#' too, so a script
        // made of nothing else is refused.
        const std::string code = line.substr(0, line.find('#'));
        if (code.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return true;
    }
    return error = "the session script " + path + " holds only comments and blank lines: nothing to play", false;
}

// A session names the runner options it needs on lines "# runner: <options>"
// (a host edition, say). A run without them would fail far from the cause
// ("palette 32575 has no item 5"), so it is refused up front, naming the
// option to give.
bool CheckDeclaredOptions(const std::string& script, const std::string& text, const Options& o, std::string& error)
{
    // What this run really has, option by option, with the defaults filled in, so a session that
    // asks for a default passes when the option was not given. These defaults must match the ones
    // in Usage. The language has no default here: empty means none was chosen.
    const std::string effective[][2] = {
        {"--edition", o.edition.empty() ? "INT" : o.edition},
        {"--language", o.language >= 0 ? std::to_string(o.language) : ""},
        {"--encoding", o.encoding.empty() ? "macroman" : o.encoding},
        {"--clock", o.realClock ? "real" : "fixed"},
        {"--seed", std::to_string(o.seed)},
    };
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        // The marker must start the line; an indented one is an ordinary comment.
        if (line.rfind("# runner:", 0) != 0)
            continue;
        // A script with CR LF line ends leaves the CR on the line; it is dropped so that it does
        // not end up inside the quoted line of the message.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The marker "# runner:" is nine characters long; the rest splits at white space into
        // option and value pairs.
        std::istringstream words(line.substr(9));
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        const std::string where = script + " line " + std::to_string(n) + " (" + Quoted(line) + ")";
        for (std::size_t i = 0; i < w.size(); i += 2) {
            const std::string* now = nullptr;
            for (const auto& e : effective)
                if (w[i] == e[0])
                    now = &e[1];
            // Refuses an unknown option and also a last option without its value. The second test
            // must come before w[i + 1] is read below.
            if (now == nullptr || i + 1 >= w.size())
                return error = where + ": a runner line names --edition, --language, --encoding, --clock or --seed, "
                                       "each with its value",
                       false;
            // Values are compared as text, so "--seed 01" does not match a run with seed 1. For
            // example, "# runner: --edition AUT" in a run without --edition compares "AUT" with
            // "INT", and the message says to run it with --edition AUT.
            if (w[i + 1] != *now)
                return error = "the session needs " + w[i] + " " + w[i + 1] + " (" + where + "); this run has " +
                               (now->empty() ? "no " + w[i] : w[i] + " " + *now) + ": run it with " + w[i] + " " +
                               w[i + 1],
                       false;
        }
    }
    return true;
}

// Copies the package into <home>/addons: the plug-in, its resources and
// library, TRB_Library and Documentation when the package has them.
bool Install(const fs::path& package, const fs::path& plugin, std::string& error)
{
    // The home folder comes from HostHome::Path(), so Main creates the SimHost with the chosen
    // home before it calls this.
    const fs::path addons = fs::path(HostHome::Path()) / "addons";
    std::error_code ec;
    fs::create_directories(addons, ec);
    // A folder that could not be created shows up here as a failed copy, since this call sets `ec`
    // anew. Overwriting lets a home that is used again take a newer plug-in.
    fs::copy_file(plugin, addons / kPluginFile, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return error = "cannot install the plug-in: " + ec.message(), false;
    for (const char* folder : {"resources", "library", "TRB_Library", "Documentation"}) {
        const fs::path from = package / folder;
        // The four folders are optional; one the package lacks is passed over without an error.
        if (!fs::is_directory(from))
            continue;
        // The old copy goes first, because copying over it would leave behind files that the new
        // package no longer has.
        fs::remove_all(addons / folder, ec);
        fs::copy(from, addons / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec)
            return error = std::string("cannot install ") + folder + ": " + ec.message(), false;
    }
    if (fs::is_directory(addons / "resources"))
        HostResources::LoadFolder((addons / "resources").string());
    if (fs::is_directory(addons / "library"))
        HostLibPartApi::SetPackageLibraryFolder(GS::UniString((addons / "library").string().c_str(), GS::CC_UTF8));
    return true;
}

// Writes by length and not as a format string, so a '%' or a NUL in report text goes out as it is.
void Print(FILE* f, const std::string& s) { std::fwrite(s.data(), 1, s.size(), f); }

bool WriteWhole(const fs::path& path, const std::string& text, std::string& error)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing before the test flushes the buffer, so an error that appears on the last write, such
    // as a full disk, is still seen.
    f.close();
    if (!f)
        return error = "cannot write " + path.string(), false;
    return true;
}

// One output of the run: written to `temp`, moved to `final` at the end. An
// output that was not written leaves no temporary file behind.
struct Staged {
    // Lies in the same folder as `final`, which keeps the move a plain rename within one file
    // system. `final` stays empty until Main knows the exit code and can choose between the plain
    // and the .failed name.
    fs::path temp;
    fs::path final;
    bool written = false;

    // Not having been written is no error here: the caller has already recorded that failure.
    // After a failed rename the temporary file is removed as well, so in neither case is a
    // .writing file meant to stay.
    bool MoveIntoPlace(std::string& error) const
    {
        std::error_code ec;
        if (!written) {
            fs::remove(temp, ec);
            return true;
        }
        // On POSIX, rename replaces an existing file in one step, so a reader finds either the
        // earlier output or the new one whole.
        fs::rename(temp, final, ec);
        if (ec) {
            fs::remove(temp, ec);
            return error = "cannot move " + temp.string() + " to " + final.string(), false;
        }
        return true;
    }
};

}  // namespace

// Shown on standard output for --help and on standard error after a usage error.
const char* Usage()
{
    return "Usage: lantova-host --addon <package> [--home <folder>] [--script <session>] [--out <folder>]\n"
           "                    [--seed <n>] [--language <0-6>] [--encoding <name>] [--clock fixed|real]\n"
           "                    [--edition <code>]\n"
           "       lantova-host --help | --version\n"
           "\n"
           "  --addon     the add-on package: a folder holding LantovaPlus.so (and resources/, library/,\n"
           "              TRB_Library/, Documentation/ when it has them), or the plug-in file itself\n"
           "  --home      the host home folder (default: LANTOVA_HOST_HOME, else a fresh temporary folder)\n"
           "  --script    a session script to play (default: none, the add-on is only loaded); a line\n"
           "              \"# runner: <options>\" in it names options the session needs\n"
           "  --out       where project.json, plan.svg and report.txt go (default: lantova-out); a run\n"
           "              with problems writes project.failed.json, plan.failed.svg and\n"
           "              report.failed.txt instead and leaves the earlier run's outputs whole\n"
           "  --seed      seeds the random numbers and element GUIDs (default 1)\n"
           "  --language  the interface language, written where the add-on reads it\n"
           "              (0 ita, 1 int, 2 fra, 3 ger, 4 spa, 5 jap, 6 rus)\n"
           "  --encoding  the application text encoding: macroman (default), cp1252, latin1, utf8, ascii\n"
           "  --clock     fixed (default: the virtual clock starts at 0) or real\n"
           "  --edition   the host's edition: INT (default) or AUT (its inputs palette has the grid import)\n"
           "\n"
           "Exit: 0 a clean session; 1 violations or script errors; 2 the add-on cannot be loaded,\n"
           "the command line is wrong or the session script cannot be played (a folder, unreadable,\n"
           "empty, or needing options this run lacks).\n";
}

// Rewrites the shared settings file with the new language record and keeps the other well-formed
// records. Called by Main for --language before the plug-in is loaded, and by the session when a
// script changes the language.
bool WriteLanguageSetting(int language, std::string& error)
{
    // The index is the language code, so the order must match the --language numbers in Usage. The
    // range check below also covers codes that come from a session, which ParseOptions has not
    // seen.
    static const char* suffixes[] = {"ita", "int", "fra", "ger", "spa", "jap", "rus"};
    if (language < 0 || language > 6)
        return error = "no such language", false;
    const fs::path folder = fs::path(HostHome::Path()) / "settings";
    const fs::path file = folder / "KorvaPlugins.cfg";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The file is scrambled (each byte's halves swapped); its records are
    // "$key: value" lines, a value's further lines starting with "#". The
    // other add-ons' records are kept.
    auto swap = [](std::string& s) {
        // Swapping the halves twice gives the byte back, so the same function reads and writes:
        // '$' is 0x24 and becomes 0x42, and 0x42 becomes 0x24 again. The inner cast cuts off the
        // bits that the left shift pushes above the byte.
        for (char& c : s) {
            const auto b = static_cast<unsigned char>(c);
            c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
        }
    };
    std::string text;
    // Without a readable file the text stays empty, the loop below does nothing, and the new file
    // holds the language record alone.
    if (ReadFile(file.string(), text))
        swap(text);
    // The add-on reads a file with a damaged line as no file at all, so the
    // file written holds well-formed records only: "$", a key without a NUL,
    // ": ", the value, and its further lines starting with "#". The language
    // record goes first; lines break at LF, CR LF or a lone CR, as the add-on
    // reads them. Lines of no record (damage, or "#" lines before the first
    // record, which would read as more of the language's value) go, and
    // standard error says so.
    std::string kept = std::string("$Language_str: ") + suffixes[language] + "\n";
    enum { kNone, kKept, kLanguage, kDamaged } last = kNone;  // what the lines so far belong to
    std::size_t dropped = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end;
        // CR LF must count as one break. In "$A: 1\r\n$B: 2" the first line ends at 5 and the next
        // starts at 7; stepping by one would yield an empty line, which counts as damage and cuts
        // a record off from its "#" lines.
        if (at < text.size())
            at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        // A "#" line shares the fate of the record above it: kept after a kept record, and dropped
        // without being counted after a language record, whose old value is being replaced. After
        // damage, or before the first record, it is dropped and counted.
        if (!line.empty() && line[0] == '#') {
            if (last == kKept)
                kept += line + "\n";
            else if (last != kLanguage)
                ++dropped;
            continue;
        }
        const std::size_t colon = line.find(':');
        // colon > 1 demands at least one key character, so "$: x" fails. find('\0') answers npos,
        // which is greater than any colon position, when there is no NUL; a NUL after the colon
        // belongs to the value and is allowed.
        const bool record = !line.empty() && line[0] == '$' && colon != std::string::npos && colon > 1 &&
                            line.find('\0') > colon && colon + 1 < line.size() && line[colon + 1] == ' ';
        if (!record) {
            last = kDamaged;
            ++dropped;
        } else if (line.rfind("$Language_str:", 0) == 0 || line.rfind("$Language:", 0) == 0) {
            last = kLanguage;
        } else {
            last = kKept;
            kept += line + "\n";
        }
    }
    if (dropped > 0)
        std::fprintf(stderr, "lantova-host: %s: %zu damaged line(s) left out\n", file.string().c_str(), dropped);
    swap(kept);
    // The new text is written beside the old file and then renamed over it, so the other add-ons'
    // records are not lost if the writing fails halfway.
    const fs::path temp = folder / "KorvaPlugins.cfg.writing";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
        if (!out)
            return error = "cannot write " + temp.string(), false;
    }
    fs::rename(temp, file, ec);
    if (ec)
        return error = "cannot write " + file.string(), false;
    return true;
}

int Main(int argc, char** argv)
{
    // Wall time and peak memory of the whole run, for the summary: what a
    // user sizing a large survey wants to know.
    const auto started = std::chrono::steady_clock::now();
    Options o;
    // ParseOptions answers -1 to go on; a code of 0 or more ends the run.
    if (int code = ParseOptions(argc, argv, o); code >= 0)
        return code;
    if (o.help) {
        Print(stdout, Usage());
        return 0;
    }
    // With --addon given, the run goes on through installing and loading, because the add-on's
    // version can be had only from the loaded plug-in; it ends after the second version line.
    if (o.version) {
        std::printf("lantova-host %s (simulated host, interface release 25)\n", LANTOVA_HOST_VERSION);
        // The add-on's version comes from the plug-in when one is named.
        if (o.addon.empty())
            return 0;
    }
    if (o.addon.empty())
        return UsageError("no add-on package (--addon)");
    fs::path plugin = o.addon;
    fs::path package = plugin;
    // For a plug-in file, the package is the folder it lies in. A bare file name has an empty
    // parent path, and the package folders are then looked for in the current directory.
    if (fs::is_directory(package))
        plugin = package / kPluginFile;
    else
        package = plugin.parent_path();
    if (!fs::is_regular_file(plugin))
        return UsageError("no plug-in at " + plugin.string());
    std::string scriptText;
    std::string scriptError;
    // The order matters: CheckDeclaredOptions works on the text that ReadScript has filled in, and
    // the || skips it when reading failed. Both leave their message in scriptError.
    if (!o.script.empty() && (!ReadScript(o.script, scriptText, scriptError) ||
                              !CheckDeclaredOptions(o.script, scriptText, o, scriptError))) {
        std::fprintf(stderr, "lantova-host: %s\n", scriptError.c_str());
        return 2;
    }
    if (!o.encoding.empty())
        SetEncoding(o.encoding);

    // --home wins over the environment variable; with neither, an empty path goes to SimHost.
    std::string home = o.home;
    if (home.empty() && std::getenv("LANTOVA_HOST_HOME") != nullptr)
        home = std::getenv("LANTOVA_HOST_HOME");
    SimHost host(home);
    // Clock and seeds are set before the plug-in is loaded, so code that runs during loading
    // already sees them.
    HostClock::UseRealClock(o.realClock);
    std::srand(static_cast<unsigned>(o.seed));
    HostGuid::SetSeed(o.seed);

    std::string error;
    if (!Install(package, plugin, error)) {
        std::fprintf(stderr, "lantova-host: %s\n", error.c_str());
        return 2;
    }
    // Written before dlopen, so the setting is in place whenever the add-on first reads it. The
    // host's own resources switch after the file was written.
    if (o.language >= 0) {
        if (!WriteLanguageSetting(o.language, error)) {
            std::fprintf(stderr, "lantova-host: %s\n", error.c_str());
            return 2;
        }
        HostResources::SetLanguage(o.language);
    }

    const std::string installed = (fs::path(HostHome::Path()) / "addons" / kPluginFile).string();
    // The path contains a slash, so dlopen takes exactly this file and does not search the library
    // folders. RTLD_NOW resolves the functions at once: a missing symbol fails here with exit code
    // 2 and not in the middle of a session. RTLD_LOCAL keeps the plug-in's symbols from serving
    // libraries loaded later.
    void* module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "lantova-host: cannot load the plug-in: %s\n", dlerror());
        return 2;
    }
    auto entrySymbol = reinterpret_cast<EntrySymbol>(dlsym(module, kEntrySymbol));
    HostAddon::EntryPoints entry;
    const char* addonVersion = "?";
    // The symbol answers 0 on success and fills in both outputs. The null test comes first, so a
    // plug-in without the symbol is not called.
    if (entrySymbol == nullptr || entrySymbol(&entry, &addonVersion) != 0) {
        std::fprintf(stderr, "lantova-host: the plug-in has no entry points (%s)\n", kEntrySymbol);
        dlclose(module);
        return 2;
    }
    if (o.version) {
        // The text may lie inside the plug-in, so it is printed before dlclose unmaps it. The
        // plug-in may also have set the pointer to null.
        std::printf("add-on %s\n", addonVersion != nullptr ? addonVersion : "?");
        dlclose(module);
        return 0;
    }

    // Set before LoadAddon, so the add-on meets the chosen edition from its first entry point on.
    if (!o.edition.empty())
        HostEnvironment::SetLanguageCode(o.edition);
    std::printf("== loading the add-on\n");
    const HostAddon::LoadResult load = host.LoadAddon(entry);
    if (!load.loaded) {
        std::fprintf(stderr, "lantova-host: the add-on was not loaded: %s\n", load.problem.c_str());
        // Must come before dlclose: after that, the add-on's code is no longer mapped and cannot
        // be called.
        host.UnloadAddon();
        dlclose(module);
        return 2;
    }
    std::printf("loaded \"%s\" (%s)\n", load.name.c_str(), load.description.c_str());
    // An error from Initialize is printed and the run goes on; by itself it does not change the
    // exit code.
    if (load.initializeError != NoError)
        std::printf("Initialize answered error %d\n", static_cast<int>(load.initializeError));

    host.UserNewProject();

    std::vector<std::string> scriptErrors;
    std::vector<std::string> readings;
    if (!o.script.empty()) {
        HostSession::Session session(host, fs::path(o.script).parent_path().string());
        // The resources follow only when the file was written, so the host and the add-on's
        // settings do not end up with different languages.
        session.onLanguage = [](int language) {
            std::string e;
            if (WriteLanguageSetting(language, e))
                HostResources::SetLanguage(language);
        };
        std::printf("== session %s\n", o.script.c_str());
        // Errors that Parse reports stay in scriptErrors and make the run fail. After a run they
        // are replaced by the session's own list.
        if (session.Parse(scriptText, scriptErrors)) {
            session.Run();
            scriptErrors = session.ScriptErrors();
            readings = session.Readings();
        } else {
            std::printf("the script does not parse; nothing was run\n");
        }
    }
    host.EndAction();

    // The outputs are written under temporary names and moved into place when
    // the run is over: a failed run leaves an earlier run's outputs whole and
    // puts its own beside them, named as from a failed run.
    const fs::path out = o.out;
    std::error_code ec;
    fs::create_directories(out, ec);
    // `final` is left empty here and filled in below, once the exit code is known.
    Staged project{out / "project.json.writing", {}};
    Staged plan{out / "plan.svg.writing", {}};
    Staged reportFile{out / "report.txt.writing", {}};
    std::string saveError;
    const bool saved = HostModel::SaveProject(project.temp.string(), saveError);
    project.written = saved;
    host.EndAction();
    // The drawing goes to its file as it is drawn: a large survey's plan
    // never sits in memory whole.
    std::string svgError;
    const bool drawn = HostPlan::WritePlanSvgFile(plan.temp.string(), svgError);
    plan.written = drawn;


    // What the user would see on the screen at the end of the session.
    std::string screen = "== dialogs\n";
    for (const HostDialogs::ModalRun& run : HostDialogs::ModalRuns())
        screen += "modal " + std::to_string(run.resource) + " closed with item " + std::to_string(run.result) + "\n";
    for (short id : HostDialogs::OpenDialogs())
        if (const HostDialogs::Dialog* d = HostDialogs::Find(id))
            screen += std::string(d->modal ? "modal " : "palette ") + std::to_string(id) + " \"" +
                      d->title.ToCStr(GS::CC_UTF8) + "\" " + (d->visible ? "shown" : "hidden") + "\n";

    host.UnloadAddon();

    // The report: progress, report window, violations, script errors, summary.
    std::string report;
    const HostProgress::Window& progress = HostProgress::Current();
    if (HostProgress::TimesOpened() > 0) {
        report += "== progress \"" + progress.title + "\" (opened " + std::to_string(HostProgress::TimesOpened()) +
                  " time(s))\n";
        // A phase shows the last value it reached, or 0 when it reported none: values 1, 2, 3 of
        // 10 steps read as "3 of 10".
        for (const HostProgress::Phase& ph : progress.phases)
            report += "phase \"" + ph.name + "\": " + std::to_string(ph.values.empty() ? 0 : ph.values.back()) + " of " +
                      std::to_string(ph.steps) + "\n";
    }
    report += screen;
    if (!readings.empty()) {
        report += "== readings (" + std::to_string(readings.size()) + ")\n";
        for (const std::string& r : readings)
            report += r + "\n";
    }
    report += "== report window\n";
    for (const HostReport::Line& l : HostReport::Lines())
        report += l.text + "\n";
    // Read after UnloadAddon, so violations logged while the add-on shuts down count as well.
    const std::vector<HostLog::Violation> violations = HostLog::Violations();
    report += "== violations (" + std::to_string(violations.size()) + ")\n";
    for (const HostLog::Violation& v : violations)
        report += v.call + ": " + v.reason + "\n";
    report += "== script errors (" + std::to_string(scriptErrors.size()) + ")\n";
    for (const std::string& e : scriptErrors)
        report += e + "\n";
    int elements = 0;
    // Elements in other databases than the floor plan are not counted.
    for (auto&& [order, rec] : host.Project().elements)
        elements += rec.db == HostModel::kFloorPlan ? 1 : 0;
    // Decided before the report is finished, since its summary and the output names both depend on
    // it. A failed save or drawing counts as a problem just like a violation or script error.
    int code = violations.empty() && scriptErrors.empty() && saved && drawn ? 0 : 1;
    const char* tag = code == 0 ? "" : ".failed";
    project.final = out / (std::string("project") + tag + ".json");
    plan.final = out / (std::string("plan") + tag + ".svg");
    reportFile.final = out / (std::string("report") + tag + ".txt");
    report += "== summary\n";
    report += "elements on the floor plan: " + std::to_string(elements) + "\n";
    report += "project: " + (saved ? project.final.string() : "not saved: " + saveError) + "\n";
    report += "plan: " + (drawn ? plan.final.string() : "not drawn: " + svgError) + "\n";
    report += "result: " + std::string(code == 0 ? "clean" : "problems") + "\n";
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        char line[96];
        // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200 MB.
        std::snprintf(line, sizeof line, "time: %.1f s\npeak memory: %ld MB\n", seconds, usage.ru_maxrss / 1024);
        report += line;
    }
    if (code != 0)
        report += "The outputs of this failed run are named *.failed.*; those of an earlier run in " + out.string() +
                  " are left as they were.\n";
    Print(stdout, report);
    std::string reportError;
    reportFile.written = WriteWhole(reportFile.temp, report, reportError);
    if (!reportFile.written)
        std::fprintf(stderr, "lantova-host: %s\n", reportError.c_str());
    // The loop goes on after a failure, so one output that cannot be moved does not hold back the
    // others.
    for (Staged* s : {&project, &plan, &reportFile}) {
        std::string moveError;
        if (!s->MoveIntoPlace(moveError)) {
            std::fprintf(stderr, "lantova-host: %s\n", moveError.c_str());
            code = 1;
        }
    }

    // The module stays mapped until the process ends: its static objects
    // are destroyed at exit, and the leak check (in sanitizer builds) still
    // sees what they hold.
    (void)module;
    return code;
}

}  // namespace LantovaRunner
