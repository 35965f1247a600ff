/*
 * Turns a script's text into a list of steps and runs them against the host as a user's actions.
 * Parse takes the text line by line: outside a dialog block, a first word found in the command
 * table picks a parser that checks the arguments and hands back a closure, while answer lines are
 * checked once and fed to the live queue at their turn. One bad line empties the list, so a faulty
 * script does none of its steps. Run calls the closures in script order, noting the line number
 * first so that ScriptError can name it, and drains the run loop after each. Anything that depends
 * on the host's state is looked up inside a closure, because at parse time no step has run yet.
 * Steps hand results on through the Session, such as the last drawn element that "select last"
 * needs.
 */
#include "host/script/Session.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/api/Menus.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/HitTest.hpp"
#include "host/model/ProjectStore.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/os/RunLoop.hpp"
#include "host/gsroot/TextEncoding.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Hooks.hpp"
#include "host/answers/Answers.hpp"
#include "host/script/SessionAnswers.hpp"
#include "host/script/SimHost.hpp"
#include "host/script/UserActions.hpp"

namespace HostSession {

namespace {

using Args = std::vector<std::string>;

// Reads a whole word as a finite number and leaves `out` alone on failure. The test of `end`
// refuses a word with anything after the number, so "5m" fails, and isfinite refuses "nan", "inf"
// and an overflow such as "1e999", which strtod returns as infinity.
bool Num(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Reads a whole word as an integer from min to max, both included, and leaves `out` alone on
// failure. Base 0 lets strtol take the base from the prefix: "0x10" is 16 and "010" is octal, so
// 8.
bool Int(const std::string& s, long min, long max, long& out)
{
    if (s.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an error left by an
    // earlier call would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v < min || v > max)
        return false;
    out = v;
    return true;
}

// All arguments from `from` as numbers; false when any is not one.
bool Nums(const Args& a, std::size_t from, std::vector<double>& out)
{
    // Cleared first, so after a failure `out` holds the numbers before the bad word; callers must
    // look at the result before they use the values.
    out.clear();
    for (std::size_t i = from; i < a.size(); ++i) {
        double v;
        if (!Num(a[i], v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Takes the numbers two by two as x and y: 0 0 10 5 gives (0, 0) and (10, 5). A last number
// without a partner is dropped silently, so the callers check for an even count first.
std::vector<API_Coord> Pairs(const std::vector<double>& v)
{
    std::vector<API_Coord> c;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        c.push_back({v[i], v[i + 1]});
    return c;
}

// The comma operator stores the text and then yields false, so that a parser can refuse a line in
// one return statement.
bool Fail(std::string& reason, const std::string& text) { return reason = text, false; }

std::string GuidText(const API_Guid& g)
{
    // The identifier's text is 36 characters, 32 hexadecimal digits and 4 hyphens, and the 37th
    // place holds the closing NUL.
    char buf[37];
    HostModel::ToGS(g).ConvertToString(buf);
    return buf;
}

// The result of a drawing step: remembered for "select last", a refusal is a
// script error.
// The error is taken by reference: the call that sets it is an argument too,
// and arguments are evaluated in no fixed order.
void Drawn(Session& s, const API_Guid& g, const GSErrCode& err, const char* what)
{
    // The null identifier is the sign of a refusal, and the error code serves the message alone.
    // After a refusal the last drawn element stays the earlier one, so a following "select last"
    // picks that.
    if (g == APINULLGuid)
        s.ScriptError(std::string("the host refused the ") + what + " (error " + std::to_string(err) + ")");
    else
        s.SetLastDrawn(GuidText(g));
}

// Turns a host error code into a script error on the current line. It does not stop the script:
// the steps after it still run.
void Check(Session& s, GSErrCode err, const std::string& what)
{
    if (err != NoError)
        s.ScriptError(what + " failed with error " + std::to_string(err));
}

// --- set --------------------------------------------------------------------------

bool ParseSet(const Args& a, Step& step, std::string& reason)
{
    // Each setting checks its value now but takes effect in its step, so it holds from its place
    // in the script onwards and the lines above it run without it.
    if (a.size() != 2)
        return Fail(reason, "set takes a setting and a value");
    const std::string& what = a[0];
    const std::string& v = a[1];
    long n;
    if (what == "language") {
        if (!Int(v, 0, 6, n))
            return Fail(reason, "the language is 0 to 6");
        step = [n](Session& s) {
            // The callback is optional; without one the step does nothing and reports no error.
            if (s.onLanguage)
                s.onLanguage(static_cast<int>(n));
        };
        return true;
    }
    if (what == "encoding") {
        static const std::pair<const char*, OS::TextEncoding> names[] = {
            {"macroman", OS::TextEncoding::MacRoman}, {"cp1252", OS::TextEncoding::CP1252},
            {"latin1", OS::TextEncoding::Latin1},     {"utf8", OS::TextEncoding::UTF8},
            {"ascii", OS::TextEncoding::ASCII}};
        for (const auto& [name, enc] : names)
            if (v == name) {
                // Copied to a plain variable because a structured binding cannot be captured by a
                // lambda before C++20.
                const OS::TextEncoding e = enc;
                step = [e](Session&) { OS::SetApplicationEncoding(e); };
                return true;
            }
        return Fail(reason, "the encoding is macroman, cp1252, latin1, utf8 or ascii");
    }
    if (what == "seed") {
        if (!Int(v, 0, 2147483647L, n))
            return Fail(reason, "the seed is a whole number from 0");
        // Both generators get the same number, the C library's rand and the one for identifiers;
        // seeding just one would leave the other's values out of the script's control.
        step = [n](Session&) {
            std::srand(static_cast<unsigned>(n));
            HostGuid::SetSeed(static_cast<std::uint64_t>(n));
        };
        return true;
    }
    if (what == "clock") {
        if (v == "fixed" || v == "real") {
            const bool real = v == "real";
            step = [real](Session&) { HostClock::UseRealClock(real); };
            return true;
        }
        if (!Int(v, 0, 2147483647L, n))
            return Fail(reason, "the clock is fixed, real or a time in milliseconds");
        // The real clock is turned off before the time is set, so that the host goes by the given
        // milliseconds. The plain word "fixed" also turns it off but sets no time.
        step = [n](Session&) {
            HostClock::UseRealClock(false);
            HostClock::SetMs(static_cast<std::uint64_t>(n));
        };
        return true;
    }
    if (what == "companion") {
        if (v != "on" && v != "off")
            return Fail(reason, "the companion is on or off");
        const bool on = v == "on";
        step = [on](Session&) { HostEnvironment::SetCompanionPresent(on); };
        return true;
    }
    return Fail(reason, "unknown setting " + what);
}

// --- project, library ----------------------------------------------------------------

bool ParseProject(const Args& a, Step& step, std::string& reason)
{
    if (a.empty())
        return Fail(reason, "project takes new, open, save, saveas or close");
    const std::string& verb = a[0];
    // The argument count is part of the match: "project new" and "project new reset" pass, while
    // "project new house" falls through to the usage text at the end.
    if (verb == "new" && (a.size() == 1 || (a.size() == 2 && a[1] == "reset"))) {
        const bool reset = a.size() == 2;
        step = [reset](Session& s) { s.Host().UserNewProject(reset); };
        return true;
    }
    if (verb == "close" && a.size() == 1) {
        step = [](Session& s) { s.Host().UserCloseProject(); };
        return true;
    }
    if ((verb == "open" || verb == "saveas") && a.size() == 2) {
        const std::string path = a[1];
        const bool open = verb == "open";
        // "project open <name>" opens a project saved under that name in the host home.
        std::string why;
        // A valid project name without a dot is taken as a saved project's name, anything else as
        // a path. So "project open house" looks in the host home, while "project open house.x" is
        // resolved against the script's folder. The argument of saveas is a path in either case.
        const bool byName = open && HostModel::ValidProjectName(path, why) && path.find('.') == std::string::npos;
        step = [path, open, byName](Session& s) {
            std::string error;
            const std::string file = byName ? HostModel::ProjectFilePath(path) : s.Resolve(path);
            const bool ok = open ? s.Host().UserOpenProject(file, error) : s.Host().UserSaveProjectAs(file, error);
            if (!ok)
                s.ScriptError(error);
        };
        return true;
    }
    if (verb == "save" && a.size() <= 2) {
        // An empty name stands for "no name given", which is unambiguous because the words of a
        // script line are never empty.
        const std::string name = a.size() == 2 ? a[1] : "";
        std::string why;
        if (!name.empty() && !HostModel::ValidProjectName(name, why))
            return Fail(reason, why);
        step = [name](Session& s) {
            std::string error;
            bool ok;
            // Looked up when the step runs, since an earlier step may have opened or saved a
            // project. With no name given, a project that has a path is saved there again, and one
            // without a path is saved as "Untitled"; a given name wins over the path.
            const std::u16string& path = s.Host().Project().projectPath;
            if (!name.empty() || path.empty())
                ok = s.Host().UserSaveProject(name.empty() ? "Untitled" : name, error);
            else
                ok = s.Host().UserSaveProjectAs(GS::UniString::FromUTF16(path).ToCStr(GS::CC_UTF8), error);
            if (!ok)
                s.ScriptError(error);
        };
        return true;
    }
    return Fail(reason, "project takes new [reset], open <file>, save [<name>], saveas <file> or close");
}

// A library folder of the session's own, to save parts into: <home>/libraries/<name>,
// made when missing. An existing folder that holds files is refused, so that
// a session never finds (or replaces) a part a user keeps there.
void NewLibrary(Session& s, const std::string& name)
{
    namespace fs = std::filesystem;
    // The error code overloads keep a file system problem from throwing out of the step. The
    // is_directory test also catches a path that exists but is something other than a folder.
    const fs::path folder = fs::path(HostHome::Path()) / "libraries" / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        s.ScriptError("library new " + name + ": cannot make " + folder.string());
        return;
    }
    // is_empty returns false when the folder cannot be read, so that case is refused here as well
    // and the folder is not added.
    if (!fs::is_empty(folder, ec)) {
        s.ScriptError("library new " + name + ": " + folder.string() + " holds files already");
        return;
    }
    Check(s, HostLibrary::AddActiveFolder(folder), "library new " + name);
    s.Host().EndAction();
}

// Both forms do their work in the step, so a folder is made or added at the line's turn and not
// while the script is being read.
bool ParseLibrary(const Args& a, Step& step, std::string& reason)
{
    if (a.size() == 2 && a[0] == "new") {
        const std::string name = a[1];
        // The name becomes one folder directly under "libraries". A separator or ".." would put it
        // somewhere else, and "." would mean the "libraries" folder itself.
        if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            return Fail(reason, "library new takes a folder name, not a path");
        step = [name](Session& s) { NewLibrary(s, name); };
        return true;
    }
    if (a.size() != 2 || a[0] != "add")
        return Fail(reason, "library takes add <folder> or new <name>");
    const std::string folder = a[1];
    step = [folder](Session& s) {
        Check(s, HostLibrary::AddActiveFolder(s.Resolve(folder)), "library add " + folder);
        s.Host().EndAction();
    };
    return true;
}

// --- menus and palettes ----------------------------------------------------------------

bool ParseMenu(const Args& a, Step& step, std::string& reason)
{
    long menu, item;
    // The upper bound is the largest short, which makes the narrowing casts in the step lossless.
    if (a.size() != 2 || !Int(a[0], 1, 32767, menu) || !Int(a[1], 1, 32767, item))
        return Fail(reason, "menu takes a menu resource and an item from 1");
    step = [menu, item](Session& s) {
        Check(s, HostUser::ChooseMenu(static_cast<short>(menu), static_cast<short>(item)),
              "menu " + std::to_string(menu) + " item " + std::to_string(item));
    };
    return true;
}

// What opens palette `d`, as the add-on declares it in the palette's
// resource, followed back through the palettes that open it to a menu; a
// palette of another edition of the host names the runner's option.
std::string PaletteOpeners(short d)
{
    std::string out;
    // Bounds the walk: two palettes that each name the other as opener would otherwise keep it
    // going for ever. After eight palettes the text gathered so far is returned.
    for (int depth = 0; depth < 8; ++depth) {
        const HostResources::DialogResource* def = HostResources::GetDialog(d);
        const std::string name = "palette " + std::to_string(d);
        if (def == nullptr)
            return out + "; the add-on has no " + name;
        if (!def->opener)
            return out + "; the add-on declares nothing that opens " + name;
        const HostResources::PaletteOpener& o = *def->opener;
        std::string by;
        if (o.menu > 0) {
            // The menu as the add-on registered it, in its language.
            short menu = static_cast<short>(o.menu + 1);
            // The add-on may have registered the menu at any of seven offsets, one per language.
            // If the opener says 200 and 203 is the first registered, the text says "menu 203"; if
            // none is registered, it falls back to 201.
            for (short l = 0; l < 7; ++l)
                if (HostMenus::IsRegistered(static_cast<short>(o.menu + l))) {
                    menu = static_cast<short>(o.menu + l);
                    break;
                }
            by = "menu " + std::to_string(menu) + " " + std::to_string(o.item);
        } else {
            by = "palette " + std::to_string(o.palette) + " click " + std::to_string(o.item);
        }
        // The text grows by one part per palette, written as the script line that would open it,
        // such as: palette 300 opens with "menu 203 4". The leading semicolon lets PaletteMiss
        // append the whole to its own sentence.
        out += "; " + name + " opens with \"" + by + "\"";
        if (!o.when.empty())
            out += " " + o.when;
        // An edition mismatch ends the walk at once, because going further back through the
        // openers would not help in a host of another edition.
        const std::string edition = HostEnvironment::LanguageCode();
        if (!o.edition.empty() && o.edition != edition)
            return out + " in edition " + o.edition + ", and this host is edition " + edition +
                   ": give the runner's --edition option " + o.edition;
        if (!o.edition.empty())
            out += " in edition " + o.edition;
        // A menu or a palette that is already open can be used right away, so the chain ends
        // there; otherwise the next turn explains how to open the palette just named.
        if (o.menu > 0 || HostDialogs::IsOpen(o.palette))
            return out;
        d = o.palette;
    }
    return out;
}

// Why a palette action found nothing to act on, and what there is instead: a
// palette that is not open is named with what opens it.
std::string PaletteMiss(short d, short item, const std::string& action)
{
    // The causes are tested from the outside in: palette not open, item missing, hidden, disabled.
    // Each test relies on the ones before it, since the item pointer is valid only once it has
    // been found. What remains is an item of a kind the action does not fit, so the last line
    // names the kind.
    const std::string what = "cannot " + action + " palette " + std::to_string(d) + " item " + std::to_string(item);
    const HostDialogs::Dialog* dialog = HostDialogs::Find(d);
    if (dialog == nullptr || !HostDialogs::IsOpen(d)) {
        std::string open;
        // Modal dialogs are left out of the list, because the palette actions are meant for
        // palettes.
        for (short id : HostDialogs::OpenDialogs())
            if (const HostDialogs::Dialog* o = HostDialogs::Find(id); o != nullptr && !o->modal)
                open += (open.empty() ? "" : ", ") + std::to_string(id);
        return what + ": the palette is not open (open palettes: " + (open.empty() ? "none" : open) + ")" +
               PaletteOpeners(d);
    }
    const HostDialogs::Item* it = HostDialogs::FindItem(d, item);
    if (it == nullptr)
        return what + ": the palette has no such item (its items: " + HostDialogs::ItemNumbers(d) + ")";
    if (!it->visible)
        return what + ": the item is hidden";
    if (!it->enabled || !dialog->enabled)
        return what + ": the item is disabled";
    return what + ": the item is a " + DGItemKindName(it->kind);
}

// Checks the words and the number ranges only. Whether the palette is open and has the item is
// found out in the step, as an earlier line may be the one that opens it; a miss is then explained
// by PaletteMiss.
bool ParsePalette(const Args& a, Step& step, std::string& reason)
{
    long dial, item;
    if (a.size() < 2 || !Int(a[0], 1, 32767, dial))
        return Fail(reason, "palette takes a dialog number and an action");
    const short d = static_cast<short>(dial);
    const std::string& verb = a[1];
    // Handled before the item number is read, since its third word is the kind of message and not
    // a number.
    if (verb == "message") {
        static const std::pair<const char*, API_PaletteMessageID> names[] = {
            {"close", APIPalMsg_Close},           {"hidebegin", APIPalMsg_HideBegin},
            {"hideend", APIPalMsg_HideEnd},       {"disablebegin", APIPalMsg_DisableBegin},
            {"disableend", APIPalMsg_DisableEnd}};
        for (const auto& [name, id] : names)
            if (a.size() == 3 && a[2] == name) {
                const API_PaletteMessageID m = id;
                step = [d, m](Session& s) { Check(s, HostUser::PaletteMessage(d, m), "palette message"); };
                return true;
            }
        return Fail(reason, "palette message takes close, hidebegin, hideend, disablebegin or disableend");
    }
    if (a.size() < 3 || !Int(a[2], 1, 32767, item))
        return Fail(reason, "palette " + verb + " takes an item number");
    const short it = static_cast<short>(item);
    if (verb == "click") {
        // Modifier words add up as bits, in any order, and a repeated word changes nothing. An
        // unknown word refuses the line rather than clicking without it.
        unsigned keys = 0;
        for (std::size_t i = 3; i < a.size(); ++i) {
            if (a[i] == "shift") keys |= OS::Key_Shift;
            else if (a[i] == "control") keys |= OS::Key_Control;
            else if (a[i] == "option") keys |= OS::Key_Option;
            else if (a[i] == "command") keys |= OS::Key_Command;
            else return Fail(reason, "unknown modifier " + a[i]);
        }
        step = [d, it, keys](Session& s) {
            if (!HostUser::PaletteClick(d, it, keys))
                s.ScriptError(PaletteMiss(d, it, "click"));
        };
        return true;
    }
    if (verb == "toggle" && a.size() == 3) {
        step = [d, it](Session& s) {
            if (!HostUser::PaletteToggle(d, it))
                s.ScriptError(PaletteMiss(d, it, "toggle"));
        };
        return true;
    }
    if (verb == "type") {
        // The words are joined with single spaces, so a run of spaces or tabs in the script
        // becomes one space. With no words after the item the text is empty, which is accepted.
        std::string text;
        for (std::size_t i = 3; i < a.size(); ++i)
            text += (i > 3 ? " " : "") + a[i];
        step = [d, it, text](Session& s) {
            if (!HostUser::PaletteType(d, it, text))
                s.ScriptError(PaletteMiss(d, it, "type into"));
        };
        return true;
    }
    double v;
    // A third argument that is not a number makes the condition false, so the line ends at the
    // usage text below; the same goes for "pick".
    if (verb == "real" && a.size() == 4 && Num(a[3], v)) {
        step = [d, it, v](Session& s) {
            if (!HostUser::PaletteTypeReal(d, it, v))
                s.ScriptError(PaletteMiss(d, it, "type into"));
        };
        return true;
    }
    long pick;
    if (verb == "pick" && a.size() == 4 && Int(a[3], -2147483647L, 2147483647L, pick)) {
        step = [d, it, pick](Session& s) {
            if (!HostUser::PalettePick(d, it, pick))
                s.ScriptError(PaletteMiss(d, it, "pick on"));
        };
        return true;
    }
    return Fail(reason, "palette actions: click <item> [mods], toggle <item>, type <item> <text>, real <item> <value>, "
                        "pick <item> <value>");
}

// --- selection ------------------------------------------------------------------------------

bool ParseSelect(const Args& a, Step& step, std::string& reason)
{
    if (a.size() == 1 && (a[0] == "all" || a[0] == "none" || a[0] == "last")) {
        const std::string how = a[0];
        step = [how](Session& s) {
            SimHost& h = s.Host();
            if (how == "none") {
                h.UserDeselectAll();
                return;
            }
            // The identifiers are gathered first and handed over in one call, so the loop over the
            // elements is finished before the selection changes.
            std::vector<API_Guid> guids;
            if (how == "last") {
                GS::Guid g;
                // The last drawn element is kept as text, empty until a step has drawn or copied
                // something, and is turned back into an identifier here.
                if (s.LastDrawn().empty() || !g.ConvertFromString(s.LastDrawn().c_str())) {
                    s.ScriptError("nothing drawn to select");
                    return;
                }
                guids.push_back(HostModel::ToAPI(g));
            } else {
                // Takes the elements readable in the current window. With a 3D window in front,
                // floor plan elements of a type without a model are left out as well.
                for (auto&& [order, rec] : h.Project().elements)
                    if (HostModel::ReadableIn(rec, h.Project().currentDb) &&
                        !(rec.db == HostModel::kFloorPlan && h.Project().currentDb.kind == API_WindowType_3D &&
                          !HostModel::InfoOf(rec.elem.header.typeID).model))
                        guids.push_back(rec.elem.header.guid);
            }
            h.UserSelect(guids);
        };
        return true;
    }
    long type;
    if (a.size() == 2 && a[0] == "type" && Int(a[1], 1, API_ElemType_Last, type)) {
        step = [type](Session& s) {
            std::vector<API_Guid> guids;
            for (auto&& [order, rec] : s.Host().Project().elements)
                if (rec.elem.header.typeID == type && HostModel::ReadableIn(rec, s.Host().Project().currentDb))
                    guids.push_back(rec.elem.header.guid);
            s.Host().UserSelect(guids);
        };
        return true;
    }
    // Picks, as the user clicks elements: what lies under each position
    // (hotspots first, then edges; the host's hit test) becomes the selection.
    std::vector<double> v;
    // The numbers must come in pairs: "select at 1 2 3" fails here and ends at the usage text.
    if (a.size() >= 3 && a[0] == "at" && Nums(a, 1, v) && v.size() % 2 == 0) {
        const std::vector<API_Coord> at = Pairs(v);
        step = [at](Session& s) {
            std::vector<API_Guid> guids;
            for (const API_Coord& c : at) {
                API_Neig neig{};
                // All positions are tested before the selection is touched. When one of them hits
                // nothing, the step ends with an error and the earlier selection stands.
                if (!HostModel::HitTest(API_Coord3D{c.x, c.y, 0}, neig)) {
                    s.ScriptError("nothing to select at " + std::to_string(c.x) + " " + std::to_string(c.y));
                    return;
                }
                guids.push_back(neig.guid);
            }
            s.Host().UserDeselectAll();
            s.Host().UserSelect(guids);
        };
        return true;
    }
    // The elements named by their identifiers, as a user picks exactly those.
    if (a.size() >= 2 && a[0] == "guid") {
        // The form of an identifier is checked while reading, but its element is looked up in the
        // step, because an earlier line may create it. The words are kept too, so that an error
        // shows the identifier as the script wrote it.
        std::vector<API_Guid> guids;
        for (std::size_t i = 1; i < a.size(); ++i) {
            GS::Guid g;
            if (!g.ConvertFromString(a[i].c_str()))
                return Fail(reason, "not an element identifier: " + a[i]);
            guids.push_back(HostModel::ToAPI(g));
        }
        std::vector<std::string> texts(a.begin() + 1, a.end());
        step = [guids, texts](Session& s) {
            for (std::size_t i = 0; i < guids.size(); ++i)
                if (s.Host().Project().Find(guids[i]) == nullptr)
                    s.ScriptError("no element " + texts[i] + " to select");
            s.Host().UserSelect(guids);
        };
        return true;
    }
    return Fail(reason, "select takes all, none, last, type <number>, at <x> <y> ... or guid <identifier> ...");
}

// --- the user's tools ---------------------------------------------------------------------

bool ParseUser(const Args& a, Step& step, std::string& reason)
{
    if (a.empty())
        return Fail(reason, "user takes an action");
    const std::string& verb = a[0];
    std::vector<double> v;
    // Tried once for all actions, and false for those with words, such as "text". `v` may then
    // hold just the leading numbers, so the branches that use it test `numeric` as well, directly
    // or through `need`.
    const bool numeric = Nums(a, 1, v);
    auto need = [&](std::size_t n) { return numeric && v.size() == n; };
    // Scripts give angles in degrees and the host calls take radians: 90 becomes 90 * pi / 180,
    // about 1.571.
    const double deg = M_PI / 180.0;
    if (verb == "hotspot" && need(2)) {
        step = [v](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawHotspot({v[0], v[1]}, &e), e, "hotspot");
        };
        return true;
    }
    if (verb == "line" && need(4)) {
        step = [v](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawLine({v[0], v[1]}, {v[2], v[3]}, &e), e, "line");
        };
        return true;
    }
    if (verb == "polyline" && numeric && v.size() >= 4 && v.size() % 2 == 0) {
        step = [v](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawPolyline(Pairs(v), &e), e, "polyline");
        };
        return true;
    }
    // The numbers are centre x and y, radius and two angles. "user arc 0 0 5 0 90" passes radius 5
    // and the angles 0 and about 1.571; a radius of zero or less is refused as wrong arguments.
    if (verb == "arc" && need(5) && v[2] > 0) {
        step = [v, deg](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawArc({v[0], v[1]}, v[2], v[3] * deg, v[4] * deg, &e), e, "arc");
        };
        return true;
    }
    if (verb == "circle" && need(3) && v[2] > 0) {
        step = [v](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawArc({v[0], v[1]}, v[2], 0, 2 * M_PI, &e), e, "circle");
        };
        return true;
    }
    // Needs at least one word after the position. The words are joined with single spaces, so
    // spacing inside the text is not kept.
    if (verb == "text" && a.size() >= 4) {
        double x, y;
        if (!Num(a[1], x) || !Num(a[2], y))
            return Fail(reason, "user text takes a position and words");
        std::string text;
        for (std::size_t i = 3; i < a.size(); ++i)
            text += (i > 3 ? " " : "") + a[i];
        step = [x, y, text](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawText({x, y}, text, &e), e, "text");
        };
        return true;
    }
    // Six numbers are three corners, the fewest that enclose an area.
    if ((verb == "hatch" || verb == "slab") && numeric && v.size() >= 6 && v.size() % 2 == 0) {
        const bool slab = verb == "slab";
        step = [v, slab](Session& s) {
            GSErrCode e = NoError;
            const API_Guid g = slab ? s.Host().UserDrawSlab(Pairs(v), &e) : s.Host().UserDrawHatch(Pairs(v), &e);
            Drawn(s, g, e, slab ? "slab" : "fill");
        };
        return true;
    }
    // Numbers come in threes, x, y and height, and are split into two lists of equal length that
    // belong together by index. Nine numbers make three points: 0 0 1 5 0 2 5 5 3 gives the
    // heights 1, 2 and 3.
    if (verb == "mesh" && numeric && v.size() >= 9 && v.size() % 3 == 0) {
        step = [v](Session& s) {
            std::vector<API_Coord> c;
            std::vector<double> z;
            for (std::size_t i = 0; i < v.size(); i += 3) {
                c.push_back({v[i], v[i + 1]});
                z.push_back(v[i + 2]);
            }
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserDrawMesh(c, z, &e), e, "mesh");
        };
        return true;
    }
    if (verb == "object" && numeric && (v.size() == 2 || v.size() == 3)) {
        long lib = 0;
        // Read again from the word, because the number in `v` is a double: "2.5" passes as a
        // number but is no index. Without a third argument the index goes on as 0, a value the
        // script itself cannot write.
        if (v.size() == 3 && !Int(a[3], 1, 2147483647L, lib))
            return Fail(reason, "the library index is a whole number from 1");
        step = [v, lib](Session& s) {
            GSErrCode e = NoError;
            Drawn(s, s.Host().UserPlaceObject({v[0], v[1]}, static_cast<std::int32_t>(lib), &e), e, "object");
        };
        return true;
    }
    if (verb == "copy" && need(2)) {
        step = [v](Session& s) {
            // The last copy becomes the last drawn element, as if it had just been drawn. When
            // nothing was copied, no error is raised and the last drawn element stays.
            const std::vector<API_Guid> copies = s.Host().UserCopySelection(v[0], v[1]);
            if (!copies.empty())
                s.SetLastDrawn(GuidText(copies.back()));
        };
        return true;
    }
    // Drag takes an optional third number, passed as 0 when left out; stretch takes exactly two.
    if ((verb == "drag" && (need(2) || need(3))) || (verb == "stretch" && need(2))) {
        const bool drag = verb == "drag";
        step = [v, drag](Session& s) {
            Check(s, drag ? s.Host().UserDragSelection(v[0], v[1], v.size() == 3 ? v[2] : 0.0)
                          : s.Host().UserStretchSelection(v[0], v[1]),
                  drag ? "drag" : "stretch");
        };
        return true;
    }
    if (verb == "elevate" && need(1)) {
        step = [v](Session& s) { Check(s, s.Host().UserElevateSelection(v[0]), "elevate"); };
        return true;
    }
    if (verb == "rotate" && need(3)) {
        step = [v, deg](Session& s) { Check(s, s.Host().UserRotateSelection({v[0], v[1]}, v[2] * deg), "rotate"); };
        return true;
    }
    // The two points span the mirror axis, so they must differ; a single point gives no direction.
    if (verb == "mirror" && need(4) && (v[0] != v[2] || v[1] != v[3])) {
        step = [v](Session& s) { Check(s, s.Host().UserMirrorSelection({v[0], v[1]}, {v[2], v[3]}), "mirror"); };
        return true;
    }
    if (verb == "resize" && need(3) && v[2] > 0) {
        step = [v](Session& s) { Check(s, s.Host().UserResizeSelection({v[0], v[1]}, v[2]), "resize"); };
        return true;
    }
    if (verb == "settings" && numeric && (v.size() == 1 || v.size() == 2)) {
        long layer, pen = 0;
        // The layer and pen are read again as whole numbers, so "1.5" is refused although it
        // passed as a number. A pen left out is passed on as 0, which the range from 1 keeps apart
        // from a written one.
        if (!Int(a[1], 1, 2147483647L, layer) || (v.size() == 2 && !Int(a[2], 1, 255, pen)))
            return Fail(reason, "user settings takes a layer index and optionally a pen from 1 to 255");
        step = [layer, pen](Session& s) {
            Check(s, s.Host().UserChangeSelectionSettings(layer, static_cast<std::int16_t>(pen)), "settings");
        };
        return true;
    }
    if (verb == "meshpoint" && need(3)) {
        step = [v](Session& s) { Check(s, s.Host().UserRaiseMeshPoint({v[0], v[1]}, v[2]), "meshpoint"); };
        return true;
    }
    if (verb == "delete" && a.size() == 1) {
        step = [](Session& s) { Check(s, s.Host().UserDeleteSelection(), "delete"); };
        return true;
    }
    if (verb == "units" && a.size() == 1) {
        step = [](Session& s) { s.Host().UserChangeUnits(); };
        return true;
    }
    if (verb == "idle" && a.size() == 1) {
        step = [](Session& s) { s.Host().EndAction(); };
        return true;
    }
    return Fail(reason, "not a user action (or wrong arguments): " + verb);
}

// Shared by two commands. The table's parsers have no place for the flag, so two small lambdas
// there supply it.
bool ParseUndoRedo(const Args& a, Step& step, std::string& reason, bool undo)
{
    if (!a.empty())
        return Fail(reason, "takes nothing");
    step = [undo](Session& s) { Check(s, undo ? s.Host().Undo() : s.Host().Redo(), undo ? "undo" : "redo"); };
    return true;
}

// Plan and 3d stand alone, while section and worksheet take a number from 1 that counts the
// windows of that kind in the project's order. Without a number the first is meant.
bool ParseWindow(const Args& a, Step& step, std::string& reason)
{
    long n = 1;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !Int(a[1], 1, 10000, n)))
        return Fail(reason, "window takes plan, 3d, section [n] or worksheet [n]");
    API_WindowTypeID kind;
    if (a[0] == "plan" && a.size() == 1) kind = API_WindowType_FloorPlan;
    else if (a[0] == "3d" && a.size() == 1) kind = API_WindowType_3D;
    else if (a[0] == "section") kind = API_WindowType_Section;
    else if (a[0] == "worksheet") kind = API_WindowType_Worksheet;
    else return Fail(reason, "window takes plan, 3d, section [n] or worksheet [n]");
    step = [kind, n](Session& s) {
        API_Guid id = APINULLGuid;
        if (kind == API_WindowType_Section || kind == API_WindowType_Worksheet) {
            long seen = 0;
            // Runs to the end even after a match, so that `seen` is the full count of the kind
            // whenever no window was found.
            for (const HostModel::Database& d : s.Host().Project().databases)
                if (d.key.kind == kind && ++seen == n)
                    id = d.key.id;
            // Only the next free number makes a new window. With two sections in the project,
            // "window section 3" adds one, while "window section 4" is an error and the current
            // window stays.
            if (id == APINULLGuid) {
                // The user opens a new one from the host's own menu.
                if (seen + 1 != n) {
                    s.ScriptError("there is no such window");
                    return;
                }
                const std::string name = (kind == API_WindowType_Section ? "S-" : "W-") + std::to_string(n);
                id = kind == API_WindowType_Section ? s.Host().AddSectionDatabase().databaseUnId
                                                    : s.Host().AddWorksheet(name.c_str(), name.c_str()).databaseUnId;
            }
        }
        Check(s, s.Host().UserSwitchWindow(kind, id), "window");
    };
    return true;
}

// The bounds are those of a 16-bit story index, so the cast loses nothing. Whether the story
// exists is for the host to say when the step runs.
bool ParseStory(const Args& a, Step& step, std::string& reason)
{
    long n;
    if (a.size() != 1 || !Int(a[0], -32768, 32767, n))
        return Fail(reason, "story takes a story index");
    step = [n](Session& s) { Check(s, s.Host().UserChangeStory(static_cast<std::int16_t>(n)), "story"); };
    return true;
}

// An empty item list is what turns the readings off, so the form with a dialog number demands at
// least one item. The limit of 17 words is the dialog plus 16 items.
bool ParseWatch(const Args& a, Step& step, std::string& reason)
{
    if (a.size() == 1 && a[0] == "off") {
        step = [](Session& s) { s.Watch(0, {}); };
        return true;
    }
    long dial;
    if (a.size() < 2 || a.size() > 17 || !Int(a[0], 1, 32767, dial))
        return Fail(reason, "watch takes a dialog number and up to 16 item numbers, or off");
    std::vector<short> items;
    for (std::size_t i = 1; i < a.size(); ++i) {
        long item;
        if (!Int(a[i], 1, 32767, item))
            return Fail(reason, "watch takes item numbers from 1");
        items.push_back(static_cast<short>(item));
    }
    const short d = static_cast<short>(dial);
    step = [d, items](Session& s) { s.Watch(d, items); };
    return true;
}

}  // namespace

// Built on the first call and unchanged afterwards, so Parse can keep a pointer to an entry. The
// usage text is appended to the error of a refused line. A new command needs a row here and a
// parser that fills the step when it returns true.
const std::vector<Command>& Commands()
{
    static const std::vector<Command> table = {
        {"set", "set language|encoding|seed|clock|companion <value>", ParseSet},
        {"project", "project new [reset] | open <file> | save [<name>] | saveas <file> | close", ParseProject},
        {"library", "library add <folder> | new <name>", ParseLibrary},
        {"menu", "menu <resource> <item>", ParseMenu},
        {"palette", "palette <dialog> click|toggle|type|real|pick <item> ... | message <kind>", ParsePalette},
        {"select", "select all | none | last | type <number> | at <x> <y> ... | guid <identifier> ...", ParseSelect},
        {"user", "user <action> ...", ParseUser},
        {"undo", "undo", [](const Args& a, Step& s, std::string& r) { return ParseUndoRedo(a, s, r, true); }},
        {"redo", "redo", [](const Args& a, Step& s, std::string& r) { return ParseUndoRedo(a, s, r, false); }},
        {"window", "window plan | 3d | section [n] | worksheet [n]", ParseWindow},
        {"story", "story <index>", ParseStory},
        {"watch", "watch <dialog> <item> ... | off", ParseWatch},
    };
    return table;
}

// The body must use folder_, since the parameter has been moved from by then.
Session::Session(SimHost& host, std::string scriptFolder) : host_(host), folder_(std::move(scriptFolder))
{
    // File and folder answers are relative to the script too.
    HostScript::SetScriptFolder(folder_);
}

// Makes a script's path independent of the current directory. With the folder /a/b, "../c" becomes
// /a/c; this is done on the text alone, without asking the disk or following links. An absolute
// path, or a session without a folder, leaves the path as written.
std::string Session::Resolve(const std::string& path) const
{
    const std::filesystem::path p(path);
    if (p.is_absolute() || folder_.empty())
        return p.string();
    return (std::filesystem::path(folder_) / p).lexically_normal().string();
}

// Uses the line number Run stored last, so it fits errors raised while steps run; Parse writes its
// own numbers.
void Session::ScriptError(const std::string& what) { errors_.push_back("line " + std::to_string(line_) + ": " + what); }

bool Session::Parse(const std::string& text, std::vector<std::string>& errors)
{
    // File and folder answers are relative to the script, like its other paths.
    HostScript::SetScriptFolder(folder_);
    // Steps of an earlier script go, while the caller's error list is kept and added to. Success
    // is therefore judged by whether the list has grown since `before`, not by whether it is
    // empty.
    steps_.clear();
    const std::size_t before = errors.size();
    // Answer lines are checked here with a parser whose queue is discarded,
    // and fed again to the live queue when their turn comes. A script is
    // read before anything is queued, so the queue is empty here.
    if (HostScript::Pending() != 0)
        errors.push_back("answers are waiting in the queue before the script is read");
    HostScript::AnswerParser check;
    bool inDialog = false;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        // getline splits at the line feed only, so a file with Windows line ends leaves a carriage
        // return to remove here.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // The number and identifier readers work on C strings, which end at a NUL: "5", a NUL and
        // "x" would otherwise pass as 5.
        if (raw.find('\0') != std::string::npos) {
            errors.push_back("line " + std::to_string(n) + ": holds a NUL byte");
            continue;
        }
        // A # starts a comment anywhere in a line, even inside a text: "user text 0 0 room #3"
        // draws "room". The answer parser below gets the raw line instead and deals with it
        // itself.
        std::istringstream words(raw.substr(0, raw.find('#')));
        Args w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty())
            continue;
        const Command* cmd = nullptr;
        // Inside a dialog block no line is looked up as a command, so a word that is also a
        // command's name still reaches the answer parser.
        if (!inDialog)
            for (const Command& c : Commands())
                if (w[0] == c.verb)
                    cmd = &c;
        if (cmd != nullptr) {
            Step step;
            std::string reason;
            if (!cmd->parse(Args(w.begin() + 1, w.end()), step, reason))
                errors.push_back("line " + std::to_string(n) + ": \"" + raw + "\": " + reason + " (usage: " +
                                 cmd->usage + ")");
            else
                steps_.push_back({n, std::move(step)});
            // Reading goes on after a bad line, so one pass reports the errors of the whole
            // script.
            continue;
        }
        // A first word that is neither a command nor an answer is most
        // likely a typo: named with the nearest word and everything known.
        const std::vector<std::string>& answers = HostScript::AnswerVerbs();
        if (!inDialog && std::find(answers.begin(), answers.end(), w[0]) == answers.end()) {
            std::vector<std::string> verbs;
            for (const Command& c : Commands())
                verbs.push_back(c.verb);
            std::vector<std::string> known = verbs;
            known.insert(known.end(), answers.begin(), answers.end());
            // The nearest word is sought among commands and answers together. A stray "end" gets
            // its own message and no suggestion, since the word is right and just its place is
            // wrong.
            const std::string near = HostScript::Nearest(w[0], known);
            const std::string what = w[0] == "end" ? "\"end\" closes a dialog block, and none is open"
                                                   : "\"" + w[0] + "\" is not a command or an answer";
            errors.push_back("line " + std::to_string(n) + ": \"" + raw + "\": " + what +
                             (near.empty() || w[0] == "end" ? std::string() : "; did you mean \"" + near + "\"?") +
                             " (commands: " + HostScript::JoinWords(verbs) +
                             "; answers: " + HostScript::JoinWords(answers) + ")");
            continue;
        }
        std::string reason;
        // The checking parser must see the answer lines in order and without gaps, because it
        // follows dialog blocks across lines. A refused line does not change inDialog.
        if (!check.Line(raw, &reason)) {
            errors.push_back("line " + std::to_string(n) + ": " + reason);
            continue;
        }
        if (w[0] == "dialog")
            inDialog = true;
        else if (w[0] == "end" && w.size() == 1)
            inDialog = false;
        // The line is copied into the closure, as `raw` is overwritten by the next getline. The
        // live parser gets it when the step runs, so an answer is queued only once the steps above
        // it are done.
        steps_.push_back({n, [raw, n](Session& s) {
                              std::string error;
                              if (!s.answers_.Line(raw, &error, static_cast<long>(n)))
                                  s.ScriptError(error);
                          }});
    }
    std::string reason;
    if (!check.Finish(&reason))
        errors.push_back("end of script: " + reason);
    // Only the checking parser's entries go; the alerts shown so far stay.
    const std::vector<HostScript::AlertRecord> alerts = HostScript::Alerts();
    HostScript::Reset();
    HostScript::MutableAlerts() = alerts;
    // Dropping the steps makes a Run after a failed Parse perform none of them.
    if (errors.size() != before) {
        steps_.clear();
        return false;
    }
    return true;
}

// Replaces the earlier watch rather than adding to it, so one dialog is watched at a time.
// Readings already taken are kept.
void Session::Watch(short dialId, std::vector<short> items)
{
    watchedDialog_ = dialId;
    watchedItems_ = std::move(items);
}

// Goes through the steps once, in script order, and on past errors, which gather in errors_ for
// the caller. Each step is followed by the run loop and then by the collection of answer errors;
// collecting sooner would miss what the delivered events cause.
void Session::Run()
{
    // Readings are taken only while this session runs.
    struct WatchScope {
        explicit WatchScope(Session& s)
        {
            // The callback holds a reference to the session, so it must not outlive it. The
            // destructor takes it away when Run ends, also when a step throws.
            HostScript::SetCursorWatch([&s](const API_Coord3D& c) {
                if (s.watchedItems_.empty())
                    return;
                char head[128];
                std::snprintf(head, sizeof head, "cursor %.6g %.6g %.6g:", c.x, c.y, c.z);
                std::string line = head;
                for (short item : s.watchedItems_) {
                    // Looked up anew for each reading, since the dialog may have closed or its
                    // text changed. With items 4 and 5 of dialog 300 watched, item 4 showing 12
                    // and item 5 missing, the cursor at (1.5, 2, 0) gives: cursor 1.5 2 0: 300/4
                    // "12" 300/5 (none)
                    const HostDialogs::Item* it = HostDialogs::FindItem(s.watchedDialog_, item);
                    line += " " + std::to_string(s.watchedDialog_) + "/" + std::to_string(item) + " " +
                            (it != nullptr ? "\"" + std::string(it->text.ToCStr(GS::CC_UTF8)) + "\"" : "(none)");
                }
                s.readings_.push_back(line);
            });
        }
        ~WatchScope() { HostScript::SetCursorWatch({}); }
    } scope(*this);
    for (Entry& e : steps_) {
        // Set before the step runs, because ScriptError takes the number from here.
        line_ = e.line;
        e.step(*this);
        // Between two user actions the host's event loop runs: what the
        // step scheduled (a download's events, its time-out) is delivered
        // before the next one.
        HostRunLoop::RunUntilIdle();
        // What the host found wrong with the step's dialog answers, each
        // with the line that wrote it.
        for (std::string& error : HostScript::TakeScriptErrors())
            errors_.push_back(std::move(error));
    }
    std::string reason;
    // Asks the live parser for what it finds wrong at the end of the answers. line_ still holds
    // the last step's line, so that is the line the error names.
    if (!answers_.Finish(&reason))
        ScriptError(reason);
}

}  // namespace HostSession
