// The answer rows of the host's file, folder and settings dialogs in session
// scripts. Script text is outside input: paths are taken as text (never run
// or opened here), numbers are range checked, and a malformed row is an
// error naming it.
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "host/types/ApiErrors.hpp"
#include "host/script/SessionAnswers.hpp"

namespace HostScript {

namespace {

// Held in a function so that it exists at first use, whatever order the files' statics are
// initialised in.
std::string& ScriptFolder()
{
    static std::string folder;
    return folder;
}

// Runs while a row is being parsed, so SetScriptFolder has to come before that. With the folder
// "/s/run", "../a.png" becomes "/s/a.png"; an absolute path comes back as written, not normalised.
std::string Resolve(const std::string& path)
{
    const std::filesystem::path p = std::filesystem::u8path(path);
    if (p.is_absolute() || ScriptFolder().empty())
        return path;
    // lexically_normal works on the text alone and does not look at the disk. The result is made
    // of char8_t, which std::string does not take directly, hence the copy through iterators.
    const std::u8string joined = (std::filesystem::u8path(ScriptFolder()) / p).lexically_normal().u8string();
    return std::string(joined.begin(), joined.end());
}

// Follows the rules of ToLong in SessionAnswers.cpp, which is local to that file: base 0, the
// whole word used up, errno cleared first.
bool Number(const std::string& s, long min, long max, long& out)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v < min || v > max)
        return false;
    out = v;
    return true;
}

}  // namespace

void SetScriptFolder(const std::string& utf8Folder) { ScriptFolder() = utf8Folder; }

// Expects at least one word. An answer is queued after its whole row has passed, so a malformed
// row leaves the queue as it was.
AnswerRow ParseDialogAnswer(const std::vector<std::string>& w, std::string& reason)
{
    const std::string& verb = w[0];
    // True for the exact two-word form; a file really called cancel can be written "./cancel".
    const bool cancel = w.size() == 2 && w[1] == "cancel";
    if (verb == "file") {
        if (cancel) {
            ExpectFilesCancel();
            return AnswerRow::Queued;
        }
        std::vector<std::string> paths;
        long filter = 0;
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "filter") {
                // filter and its number have to be the last two words: "file a.png filter 2" has 4
                // words with filter at 2, and 2 + 2 matches. The limit of 1000 also fits the cast
                // to short below.
                if (i + 2 != w.size() || !Number(w[i + 1], 0, 1000, filter)) {
                    reason = "filter takes one number from 0 at the end";
                    return AnswerRow::Malformed;
                }
                break;
            }
            paths.push_back(Resolve(w[i]));
        }
        if (paths.empty()) {
            reason = "file takes at least one path, or cancel";
            return AnswerRow::Malformed;
        }
        ExpectFiles(std::move(paths), static_cast<short>(filter));
        return AnswerRow::Queued;
    }
    if (verb == "folder") {
        if (cancel) {
            ExpectFolderCancel();
            return AnswerRow::Queued;
        }
        if (w.size() != 2) {
            reason = "folder takes one path, or cancel";
            return AnswerRow::Malformed;
        }
        ExpectFolder(Resolve(w[1]));
        return AnswerRow::Queued;
    }
    if (verb == "objects") {
        if (cancel) {
            ExpectSettingsCancel();
            return AnswerRow::Queued;
        }
        long code = 0;
        if (w.size() >= 2 && w[1] == "error") {
            if (w.size() != 3 || !Number(w[2], -2147483648L, 4294967295L, code)) {
                reason = "objects error takes an error code";
                return AnswerRow::Malformed;
            }
            ExpectSettingsCancel(static_cast<std::int32_t>(static_cast<std::uint32_t>(code)));
            return AnswerRow::Queued;
        }
        // A part by its library index, or by its name (which stays put when
        // parts are added to the library).
        long index = 0;
        std::string partName;
        if (w.size() < 2) {
            reason = "objects takes a library index from 1 or a part name, then name=value edits";
            return AnswerRow::Malformed;
        }
        // A word of digits is an index, another word a name: "12" is index 12, "Chair" a name. A
        // word with "=" goes to Number and fails there, so an edit written without its part is not
        // mistaken for a name. index stays 0 when a name is used.
        if (w[1].find_first_not_of("0123456789") != std::string::npos && w[1].find('=') == std::string::npos)
            partName = w[1];
        else if (!Number(w[1], 1, 2147483647L, index)) {
            reason = "objects takes a library index from 1 or a part name, then name=value edits";
            return AnswerRow::Malformed;
        }
        std::vector<std::pair<std::string, std::string>> edits;
        for (std::size_t i = 2; i < w.size(); ++i) {
            const std::size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                reason = "\"" + w[i] + "\" is no name=value edit";
                return AnswerRow::Malformed;
            }
            // The split is at the first "=", so "a=b=c" sets a to "b=c", and "a=" gives an empty
            // value.
            edits.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        }
        ExpectObjectSettings(index, std::move(edits), {}, partName);
        return AnswerRow::Queued;
    }
    if (verb == "tools") {
        // Queues the same cancel as "objects cancel" does.
        if (cancel)
            ExpectSettingsCancel();
        else if (w.size() == 1)
            ExpectToolSettings();
        else {
            reason = "tools takes nothing, or cancel";
            return AnswerRow::Malformed;
        }
        return AnswerRow::Queued;
    }
    // reason is left untouched; the caller words the error for a verb nobody knows.
    return AnswerRow::NotMine;
}

}  // namespace HostScript
