// The answer lines of a session script, turned into entries of the scripted
// user's queue:
//   dialog <resource> [autocancel]     then one driver action per line, up to
//   end                                "end" (see below)
//   alert <button> [<kind>]
//   point <x> <y> [<z>]
//   line <x> <y>
//   cancel                             a cancelled point, line or polygon input
//   inputerror <code>                  decimal or 0x hex
//   colour <r> <g> <b>                 16-bit components; "colour cancel"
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

class AnswerParser {
public:
    // Takes one line; false with a reason when it is malformed. A complete
    // answer is queued as soon as it is read.
    bool Line(const std::string& line, std::string* error);
    // False when a dialog block is still open.
    bool Finish(std::string* error);

private:
    bool inDialog_ = false;
    short resource_ = 0;
    bool autoCancel_ = false;
    std::vector<DialogAction> actions_;
};

}  // namespace HostScript
