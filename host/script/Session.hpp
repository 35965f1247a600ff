// Session scripts: a line-based text file of what the user does, read whole
// before anything runs. "#" starts a comment. Commands (one a line):
//   set language <0-6> | encoding <name> | seed <n> | clock fixed|real|<ms> | companion on|off
//   project new [reset] | open <file or saved name> | save [<name>] | saveas <file> | close
//   library add <folder> | new <name>   (new: an empty folder <home>/libraries/<name>, made
//                                        and loaded, to save parts into)
//   menu <resource> <item>
//   palette <dialog> click <item> [shift|control|option|command ...]
//   palette <dialog> type <item> <text ...> | real <item> <value> | pick <item> <value>
//   palette <dialog> toggle <item>                    (a check box of the palette)
//   palette <dialog> message close|hidebegin|hideend|disablebegin|disableend
//   select all | none | last | type <type number> | guid <identifier> ...
//          | at <x> <y> [<x> <y> ...]   (picks: what lies under each position, as a click finds it)
//   user hotspot <x> <y> | line <x1> <y1> <x2> <y2> | polyline <x> <y> <x> <y> ...
//   user arc <cx> <cy> <r> <begin°> <end°> | circle <cx> <cy> <r> | text <x> <y> <words ...>
//   user hatch|slab <x> <y> <x> <y> <x> <y> ... | mesh <x> <y> <z> <x> <y> <z> ...
//   user object <x> <y> [<library index>]
//   user copy|drag|stretch <dx> <dy> | elevate <dz> | rotate <ox> <oy> <degrees>
//   user mirror <ax> <ay> <bx> <by> | resize <ox> <oy> <ratio> | delete | units | idle
//   user settings <layer> [<pen>]                     (the selection's settings, confirmed)
//   user meshpoint <x> <y> <dz>                       (the selected meshes' points at x, y raised)
//   undo | redo
//   window plan | 3d | section [<n>] | worksheet [<n>]   (n-th of its kind, from 1)
//   story <index>
//   watch <dialog> <item> ... | off   (the items' texts are read at every scripted
//                                     cursor position: the session's readings)
// and the answers of the scripted user (see SessionAnswers.hpp), queued in
// the order written and consumed by the next command. Paths are relative to
// the script's folder. A line that does not parse is named and nothing runs;
// a command that fails while running is a script error and the run goes on.
// Either names the line, what was read and what was expected (a first word
// nobody knows gets the nearest known one). A comment line
// "# runner: <options>" names runner options the session needs (the host
// edition, say); the runner refuses to play it without them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/script/SessionAnswers.hpp"

class SimHost;

namespace HostSession {

class Session;
using Step = std::function<void(Session&)>;

// One row of the command table: its verb, its usage, and the parser that
// turns the words after the verb into a step (false with a reason).
struct Command {
    const char* verb;
    const char* usage;
    bool (*parse)(const std::vector<std::string>& args, Step& step, std::string& reason);
};
const std::vector<Command>& Commands();

class Session {
public:
    Session(SimHost& host, std::string scriptFolder);

    // Reads a whole script; false with one error per bad line ("line N: ...").
    bool Parse(const std::string& text, std::vector<std::string>& errors);
    // Runs the parsed steps in order.
    void Run();

    SimHost& Host() { return host_; }
    std::string Resolve(const std::string& path) const;
    void ScriptError(const std::string& what);
    const std::vector<std::string>& ScriptErrors() const { return errors_; }
    int Line() const { return line_; }
    const std::string& LastDrawn() const { return lastDrawn_; }
    // One line per scripted cursor position while items are watched:
    // "cursor <x> <y> <z>: <dialog>/<item> \"<text>\" ...".
    const std::vector<std::string>& Readings() const { return readings_; }
    void Watch(short dialId, std::vector<short> items);
    void SetLastDrawn(const std::string& guidText) { lastDrawn_ = guidText; }

    // What the runner adds: the interface language is written where the
    // add-on reads it (set language).
    std::function<void(int language)> onLanguage;

private:
    struct Entry {
        int line;
        Step step;
    };
    SimHost& host_;
    std::string folder_;
    std::vector<Entry> steps_;
    std::vector<std::string> errors_;
    int line_ = 0;
    std::string lastDrawn_;
    short watchedDialog_ = 0;
    std::vector<short> watchedItems_;
    std::vector<std::string> readings_;

public:
    // The live parser of answer lines (queues as it reads).
    HostScript::AnswerParser answers_;
};

}  // namespace HostSession
