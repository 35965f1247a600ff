// The answer lines of a session script, turned into entries of the scripted
// user's queue:
//   dialog <resource> [autocancel]     then one driver action per line, up to
//   end                                "end" (see below)
//   alert <button> [<kind>]
//   point <x> <y> [<z>]
//   line <x> <y>
//   cursor <x> <y> [<z>]               the cursor passes there during the next
//                                      point, line, polygon or cancel answer
//   cancel                             a cancelled point, line or polygon input
//   inputerror <code>                  decimal or 0x hex
//   colour <r> <g> <b>                 16-bit components; "colour cancel"
//   file <path> ... [filter <n>]       a file dialog's chosen files; "file cancel"
//   folder <path>                      a folder dialog's folder; "folder cancel"
//   objects <index> [<name>=<value> ...]  OK in the object-settings dialog with
//                                      that library part and parameter values;
//                                      "objects cancel", "objects error <code>"
//   tools                              OK in the tool-settings dialog; "tools cancel"
// Driver actions: click, hostclick, toggle, choose, clickuser, redraw <item>;
// type <item> <text ...>; real <item> <value>; integer <item> <value>;
// popup <item> <entry>; pick <item> <value>; select <item> <row>;
// cell <item> <row> <field>; doubleclick <item> <row>; resize <dx> <dy>;
// idle <n>; keys [shift] [control] [option] [command] [capslock].
// "#" starts a comment. Script text is outside input: every number is range
// checked and a malformed line is an error naming it, never a crash.
#pragma once

#include <string>
#include <vector>

#include "host/answers/Answers.hpp"

namespace HostScript {

// Relative paths of file and folder answers are taken from this folder (the
// script's own); empty: as written.
void SetScriptFolder(const std::string& utf8Folder);

// The first words of answer lines, and of the driver actions of a dialog
// block ("end" closes the block), for naming what a script may write.
const std::vector<std::string>& AnswerVerbs();
const std::vector<std::string>& DialogActionVerbs();
// The word of `known` a typo of `word` most likely meant (at most a third of
// its letters, and at least one, changed, added, left out or swapped), or
// empty.
std::string Nearest(const std::string& word, const std::vector<std::string>& known);
// "a, b, c"
std::string JoinWords(const std::vector<std::string>& words);

enum class AnswerRow { NotMine, Queued, Malformed };
// The file, folder and host-settings answer rows (split into words).
AnswerRow ParseDialogAnswer(const std::vector<std::string>& words, std::string& reason);

class AnswerParser {
public:
    // Takes one line; false with a reason when it is malformed. A complete
    // answer is queued as soon as it is read. A dialog's actions carry the
    // line's number and text, so that one the dialog cannot take is told
    // with them.
    bool Line(const std::string& line, std::string* error, long number = 0);
    // False when a dialog block is still open.
    bool Finish(std::string* error);

private:
    bool inDialog_ = false;
    short resource_ = 0;
    bool autoCancel_ = false;
    std::vector<DialogAction> actions_;
    std::vector<API_Coord3D> cursor_;  // positions waiting for their input answer
};

}  // namespace HostScript
