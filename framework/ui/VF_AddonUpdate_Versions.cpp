// The versions file of the update check: comments, messages, add-on lines and
// library lines, each followed by its "#" text lines. Lines that fit no form
// are skipped; no line can make the parser read outside its text.
#include "framework/ui/VF_AddonUpdate.hpp"

#include <string>

#include "framework/core/VF_File.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/io/FileSystem.hpp"

namespace {

std::string U8(VF_String const& s)
{
    const VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() != nullptr ? std::string(c.Get()) : std::string();
}

VF_String FromU8(std::string const& s) { return VF_String(s.c_str(), VF_String::EncUTF8); }

// Tests the half-open range from `from` to `to`. A position past the end fails, but an empty range
// passes, so the empty part in "3..1.0" counts as digits and Number later reads it as 0.
bool Digits(std::string const& s, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// DD-MM-YYYY or DD/MM/YYYY, checked on its first ten characters.
bool DateLike(std::string const& s)
{
    // The length is tested first, which keeps the reads of s[2] and s[5] inside the string.
    return s.size() >= 10 && (s[2] == '-' || s[2] == '/') && (s[5] == '-' || s[5] == '/') && Digits(s, 0, 2) &&
           Digits(s, 3, 5) && Digits(s, 6, 10);
}

std::vector<std::string> SplitAt(std::string const& s, char c)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == c) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Reads the leading digits and stops at the first other character, so "25)" gives 25. Values above
// 65535 are held at 65535 before the sum can overflow.
unsigned short Number(std::string const& s)
{
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + static_cast<unsigned long>(c - '0');
        if (v > 65535)
            return 65535;
    }
    return static_cast<unsigned short>(v);
}

// The position in this table is the language index stored in an add-on's `languages`, so the order
// must not change.
const char* const kLanguageSuffixes[] = {"ita", "int", "fra", "ger", "spa", "jap", "rus"};

bool EqualsIgnoreCase(std::string a, std::string const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

VF_AddonUpdate_Addon::VF_AddonUpdate_Addon()
    : v1(0), v2(0), v3(0), v4(0), release(0), edu(false), se(false), suite(true)
{
}

// The list is emptied first, so callers can reuse one list for line after line; a blank line
// leaves it empty.
void VF_AddonUpdate_Tokens(VF_String const& line, VF_List<VF_String>& tokens)
{
    tokens.Reset();
    const std::string s = U8(line);
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i)
            tokens.AddData(FromU8(s.substr(i, j - i)), -1);
        i = j;
    }
}

// "05-03-2021" becomes "20210305", which sorts by day when compared as text. Text shorter than ten
// characters becomes empty. Digits and separators are not checked here.
void VF_AddonUpdate_FormatDate(VF_String& date)
{
    const std::string s = U8(date);
    if (s.size() < 10) {
        date = FromU8("");
        return;
    }
    date = FromU8(s.substr(6, 4) + s.substr(3, 2) + s.substr(0, 2));
}

// Returns 2 for a library line, 1 for an add-on line and 0 for neither. The library form is tested
// first because two tokens are enough for it, while an add-on line needs four.
short VF_AddonUpdate_CheckVersionFormat(VF_List<VF_String>& tokens)
{
    const long n = tokens.GetCount();
    if (n >= 2) {
        const std::string t2 = U8(tokens[1]);
        // DateLike looks at the first ten characters only, so the exact length is required here as
        // well.
        if (t2.size() == 10 && DateLike(t2))
            return 2;
    }
    if (n < 4)
        return 0;
    const std::vector<std::string> parts = SplitAt(U8(tokens[1]), '.');
    if (parts.size() < 4)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (!Digits(parts[i], 0, parts[i].size()))
            return 0;
    // In "(AC25)" the digits tested are those at positions 3 and 4. The minimum length of 4 keeps
    // the range before the closing bracket from running backwards.
    const std::string rel = U8(tokens[2]);
    if (rel.size() < 4 || rel.compare(0, 3, "(AC") != 0 || rel.back() != ')' || !Digits(rel, 3, rel.size() - 1))
        return 0;
    return DateLike(U8(tokens[3])) ? 1 : 0;
}

void VF_AddonUpdate_SplitAddonVersion(VF_String line, VF_AddonUpdate_Addon& a)
{
    // Resetting first means a short line leaves defaults, not values of an earlier line. The
    // format is not checked here; fields are filled as far as tokens exist.
    a = VF_AddonUpdate_Addon();
    VF_List<VF_String> tokens;
    VF_AddonUpdate_Tokens(line, tokens);
    if (tokens.GetCount() == 0)
        return;
    a.name = tokens[0];
    a.se = true;
    a.suite = true;
    if (tokens.GetCount() >= 2) {
        a.version = tokens[1];
        const std::vector<std::string> parts = SplitAt(U8(tokens[1]), '.');
        unsigned short* v[] = {&a.v1, &a.v2, &a.v3, &a.v4};
        for (std::size_t i = 0; i < 4 && i < parts.size(); ++i)
            *v[i] = Number(parts[i]);
    }
    if (tokens.GetCount() >= 3) {
        const std::string rel = U8(tokens[2]);
        if (rel.size() >= 4 && rel.compare(0, 3, "(AC") == 0 && rel.back() == ')')
            a.release = Number(rel.substr(3));
    }
    if (tokens.GetCount() >= 4) {
        a.dateWritten = tokens[3];
        a.date = tokens[3];
        VF_AddonUpdate_FormatDate(a.date);
    }
    // From the fifth token on the order is free and unknown words are ignored: "NoSE GER Edu"
    // clears se, adds language 3 and sets edu.
    for (long i = 4; i < tokens.GetCount(); ++i) {
        const std::string t = U8(tokens[i]);
        if (t == "Edu")
            a.edu = true;
        else if (t == "NoSE")
            a.se = false;
        else if (t == "NoSuite")
            a.suite = false;
        else
            for (short l = 0; l < 7; ++l)
                if (EqualsIgnoreCase(t, kLanguageSuffixes[l]))
                    a.languages.AddData(l, -1);
    }
}

void VF_AddonUpdate_SplitLibVersion(VF_String line, VF_AddonUpdate_Library& lib)
{
    lib = VF_AddonUpdate_Library();
    VF_List<VF_String> tokens;
    VF_AddonUpdate_Tokens(line, tokens);
    if (tokens.GetCount() == 0)
        return;
    lib.name = tokens[0];
    if (tokens.GetCount() >= 2) {
        lib.dateWritten = tokens[1];
        lib.date = tokens[1];
        VF_AddonUpdate_FormatDate(lib.date);
    }
    for (long i = 2; i < tokens.GetCount(); ++i)
        if (U8(tokens[i]) == "NoSuite")
            lib.suite = false;
}

// On entry `index` is the heading line; on return it is the last line that was used, because the
// caller's loop adds one itself. With the heading at 4 and "#" lines at 5 and 6, it returns with
// 6.
VF_String VF_AddonUpdate_ReadText(long& index, VF_List<VF_String>& lines)
{
    std::string text;
    ++index;
    while (index < lines.GetCount()) {
        const std::string line = U8(lines[index]);
        if (line.empty() || line[0] != '#') {
            --index;
            break;
        }
        // The line break is added only once there is text, so bare "#" lines at the start vanish,
        // while later ones become blank lines.
        if (!text.empty())
            text += "\n";
        // Drops the "#" and the character after it, normally a space; a shorter line adds no text.
        if (line.size() > 2)
            text += line.substr(2);
        ++index;
    }
    // Text that runs to the last line leaves `index` one past the end; it is set back so that it
    // still names a line.
    if (index >= lines.GetCount())
        index = lines.GetCount() - 1;
    return FromU8(text);
}

// Results are added to the three lists without emptying them, so the caller passes empty lists for
// a fresh result.
void VF_AddonUpdate_ParseVersions(VF_String const& text, VF_List<VF_AddonUpdate_Message>& messages,
                                  VF_List<VF_AddonUpdate_Addon>& addons, VF_List<VF_AddonUpdate_Library>& libraries)
{
    VF_List<VF_String> lines;
    text.SplitLines(lines, true, true);
    VF_List<VF_String> tokens;
    for (long i = 0; i < lines.GetCount(); ++i) {
        const std::string line = U8(lines[i]);
        if (!line.empty() && line[0] == '*')
            continue;
        VF_AddonUpdate_Tokens(lines[i], tokens);
        if (tokens.GetCount() == 0)
            continue;
        // The word may stand anywhere in the first token and is tested before the other forms, so
        // such a line is never read as an add-on or a library.
        if (U8(tokens[0]).find("MESSAGE") != std::string::npos) {
            VF_AddonUpdate_Message m;
            if (tokens.GetCount() >= 2) {
                m.firstDate = tokens[1];
                VF_AddonUpdate_FormatDate(m.firstDate);
            }
            if (tokens.GetCount() >= 3) {
                m.lastDate = tokens[2];
                VF_AddonUpdate_FormatDate(m.lastDate);
            }
            const std::string body = U8(VF_AddonUpdate_ReadText(i, lines));
            // The body is cut at the first link prefix: what stands before it is the text, and the
            // rest up to the end of the body is the link.
            const std::size_t at = body.find("http://");
            m.text = FromU8(at == std::string::npos ? body : body.substr(0, at));
            m.link = FromU8(at == std::string::npos ? "" : body.substr(at));
            messages.AddData(m, -1);
            continue;
        }
        switch (VF_AddonUpdate_CheckVersionFormat(tokens)) {
        case 1: {
            VF_AddonUpdate_Addon a;
            // The line must be split before its text is read, since VF_AddonUpdate_ReadText moves
            // i on.
            VF_AddonUpdate_SplitAddonVersion(lines[i], a);
            a.text = VF_AddonUpdate_ReadText(i, lines);
            addons.AddData(a, -1);
            break;
        }
        case 2: {
            VF_AddonUpdate_Library lib;
            VF_AddonUpdate_SplitLibVersion(lines[i], lib);
            lib.text = VF_AddonUpdate_ReadText(i, lines);
            libraries.AddData(lib, -1);
            break;
        }
        default: break;
        }
    }
}

// Returns false when the file is missing, too large or unreadable, and leaves the lists untouched
// then.
bool VF_AddonUpdate_ReadVersionsFile(VF_List<VF_AddonUpdate_Message>& messages, VF_List<VF_AddonUpdate_Addon>& addons,
                                     VF_List<VF_AddonUpdate_Library>& libraries)
{
    IO::Location special;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &special) != NoError)
        return false;
    VF_Location path;
    path.Set(special);
    path.SetLastName("__updvf__.tmp");
    unsigned long long size = 0;
    bool exists = false;
    if (VF_File::DataLength(path, size, &exists) != 0 || !exists || size > kVF_AddonUpdate_MaxVersionsFile)
        return false;
    VF_File file;
    VF_String text;
    if (file.Open(path, 0) != 0 || file.ReadFullText(text, false, VF_String::EncUTF8) != 0)
        return false;
    VF_AddonUpdate_ParseVersions(text, messages, addons, libraries);
    return true;
}
