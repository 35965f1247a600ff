/*
 * Turns the answer lines of a session script into entries of the scripted user's queue.
 * AnswerParser::Line splits a line into words, tries the verbs it handles itself and hands the
 * rest to ParseDialogAnswer; a complete answer goes straight to an Expect function. Two things
 * outlive a line: an open dialog block, whose actions gather until its "end", and cursor
 * positions, which wait for the next point, line, polygon or cancel. Finish therefore has to be
 * called after the last line, to report what is left over. The number helpers return false on bad
 * input and then leave their output as it was.
 */
#include "host/script/SessionAnswers.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/dg/Resources.hpp"
#include "host/os/ModifierKeys.hpp"

namespace HostScript {

namespace {

// Cuts the line at the first "#", even one inside a word, and splits the rest on white space, so
// no returned word is empty: "click 5#ok" gives "click" and "5". A blank or comment line gives an
// empty list.
std::vector<std::string> Words(const std::string& line)
{
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Base 0 lets strtol read hex and octal as well as decimal: "0x10" is 16 and "010" is 8. The whole
// word has to be used up, so "12a" fails.
bool ToLong(const std::string& s, long min, long max, long& out)
{
    if (s.empty())
        return false;
    // strtol marks overflow in errno but does not clear it on success, so an error left from an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Goes through ToLong with the limits of a 16-bit short, so the cast cannot change the value.
bool ToShort(const std::string& s, short& out)
{
    long v;
    if (!ToLong(s, -32768, 32767, v))
        return false;
    out = static_cast<short>(v);
    return true;
}

bool ToDouble(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // isfinite turns down "inf" and "nan", which strtod accepts, and also "1e999", which overflows
    // to infinity. That is why errno is not needed here.
    if (end == s.c_str() || *end != 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The result is false in each case, so that a caller can report and leave in one statement; with a
// null error the text is dropped.
bool Fail(std::string* error, const std::string& line, const std::string& reason)
{
    if (error != nullptr)
        *error = "\"" + line + "\": " + reason;
    return false;
}

// "<what> is not <kind>; did you mean <nearest>? (<kind>s: ...)"
std::string UnknownWord(const std::string& word, const char* kind, const std::vector<std::string>& known)
{
    std::string text = "\"" + word + "\" is not " + kind;
    // Nearest gives an empty word when nothing is close enough; the question is then left out and
    // the list of known words stands alone.
    const std::string near = Nearest(word, known);
    if (!near.empty())
        text += "; did you mean \"" + near + "\"?";
    return text + " (known: " + JoinWords(known) + ")";
}

// One driver action inside a dialog block.
bool Action(const std::vector<std::string>& w, DialogAction& a, std::string& reason)
{
    // Line has already returned for an empty list, so w[0] exists here; argc counts the words
    // after the verb.
    const std::string& verb = w[0];
    const auto argc = w.size() - 1;
    // Checks the position before reading it, so a line that is too short fails in the same way as
    // a bad number.
    auto item = [&](std::size_t i, short& out) { return i < w.size() && ToShort(w[i], out); };
    if (verb == "click" || verb == "hostclick" || verb == "toggle" || verb == "choose" || verb == "clickuser" ||
        verb == "redraw") {
        short n;
        // The comma operator stores the reason first and then returns false; the other verbs use
        // the same form.
        if (argc != 1 || !item(1, n))
            return reason = verb + " takes one item number", false;
        a = verb == "click"       ? Act::Click(n)
            : verb == "hostclick" ? Act::HostClick(n)
            : verb == "toggle"    ? Act::Toggle(n)
            : verb == "choose"    ? Act::Choose(n)
            : verb == "clickuser" ? Act::ClickUserItem(n)
                                  : Act::Redraw(n);
        return true;
    }
    if (verb == "type") {
        short n;
        if (argc < 1 || !item(1, n))
            return reason = "type takes an item and a text", false;
        // The text is put together again from the split words, so a run of blanks shrinks to one:
        // "type 5 a   b" gives "a b". With no word after the item the text is empty.
        std::string text;
        for (std::size_t i = 2; i < w.size(); ++i)
            text += (i > 2 ? " " : "") + w[i];
        a = Act::Type(n, text);
        return true;
    }
    if (verb == "real") {
        short n;
        double v;
        if (argc != 2 || !item(1, n) || !ToDouble(w[2], v))
            return reason = "real takes an item and a finite number", false;
        a = Act::TypeReal(n, v);
        return true;
    }
    if (verb == "integer" || verb == "pick") {
        short n;
        long v;
        if (argc != 2 || !item(1, n) || !ToLong(w[2], -2147483647L, 2147483647L, v))
            return reason = verb + " takes an item and a whole number", false;
        a = verb == "integer" ? Act::TypeLong(n, v) : Act::Pick(n, v);
        return true;
    }
    if (verb == "popup" || verb == "select" || verb == "doubleclick") {
        short n, r;
        if (argc != 2 || !item(1, n) || !item(2, r))
            return reason = verb + " takes an item and a position", false;
        a = verb == "popup" ? Act::ChoosePopup(n, r) : verb == "select" ? Act::ListSelect(n, r) : Act::ListDoubleClick(n, r);
        return true;
    }
    if (verb == "cell") {
        short n, r, f;
        if (argc != 3 || !item(1, n) || !item(2, r) || !item(3, f))
            return reason = "cell takes an item, a row and a field", false;
        a = Act::ListClickCell(n, r, f);
        return true;
    }
    if (verb == "resize") {
        short dx, dy;
        if (argc != 2 || !item(1, dx) || !item(2, dy))
            return reason = "resize takes two sizes", false;
        a = Act::Resize(dx, dy);
        return true;
    }
    if (verb == "idle") {
        long n;
        if (argc != 1 || !ToLong(w[1], 1, 1000000, n))
            return reason = "idle takes a count from 1 to 1000000", false;
        a = Act::Idle(static_cast<int>(n));
        return true;
    }
    if (verb == "keys") {
        // Each name sets its own bit, so order and repeats make no difference, and "keys" with
        // nothing after it gives a mask of 0.
        unsigned keys = 0;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::string& k = w[i];
            if (k == "shift") keys |= OS::Key_Shift;
            else if (k == "control") keys |= OS::Key_Control;
            else if (k == "option") keys |= OS::Key_Option;
            else if (k == "command") keys |= OS::Key_Command;
            else if (k == "capslock") keys |= OS::Key_CapsLock;
            else return reason = "unknown key " + k, false;
        }
        a = Act::Modifiers(keys);
        return true;
    }
    return reason = UnknownWord(verb, "a dialog action", DialogActionVerbs()) + "; a dialog block ends with \"end\"",
           false;
}

}  // namespace

// Kept by hand in step with the verbs tested in AnswerParser::Line and ParseDialogAnswer. The list
// feeds the error for an unknown answer, so a verb added to a parser but not here would work and
// yet be missing from that error and its suggestion.
const std::vector<std::string>& AnswerVerbs()
{
    static const std::vector<std::string> verbs = {"dialog", "alert",      "point",  "line",   "cursor",
                                                   "polygon", "cancel",    "inputerror", "colour", "file",
                                                   "folder", "objects",    "tools"};
    return verbs;
}

// The same pairing by hand holds between this list and the verbs tested in Action.
const std::vector<std::string>& DialogActionVerbs()
{
    static const std::vector<std::string> verbs = {"click", "hostclick", "toggle", "choose",      "clickuser", "redraw",
                                                   "type",  "real",      "integer", "popup",      "pick",      "select",
                                                   "cell",  "doubleclick", "resize", "idle",      "keys"};
    return verbs;
}

std::string Nearest(const std::string& word, const std::vector<std::string>& known)
{
    // Optimal string alignment distance: a swap of two neighbours is one edit.
    auto distance = [](const std::string& a, const std::string& b) {
        // d[i][j] is the cost of turning the first i letters of a into the first j letters of b.
        // Row 0 and column 0 stand for an empty side, where the cost is the length of the other
        // side.
        std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
        for (std::size_t i = 0; i <= a.size(); ++i)
            d[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j)
            d[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
                // Looks two letters back, hence the test that i and j are above 1. "clikc" against
                // "click" costs 1 by this swap, where two replacements would cost 2.
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        return d[a.size()][b.size()];
    };
    // Words longer than any command are no typo of one; the table stays small.
    if (word.size() > 40)
        return {};
    std::string best;
    // One more than the edits allowed, because the comparison below is strict: 5 letters give a
    // limit of 2 and so allow 1 edit, 9 letters give 4 and allow 3. Words under 3 letters still
    // get 1 edit.
    std::size_t bestDistance = std::max<std::size_t>(1, word.size() / 3) + 1;
    for (const std::string& k : known) {
        const std::size_t d = distance(word, k);
        // Strictly smaller, so of two equally near words the one earlier in the list wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

namespace {
std::string JoinSpaced(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}
}  // namespace

std::string JoinWords(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

// A false return queues nothing. It also leaves an open dialog block open, so the lines after a
// bad action are still read as actions and get errors of their own.
bool AnswerParser::Line(const std::string& line, std::string* error, long number)
{
    const std::vector<std::string> w = Words(line);
    if (w.empty())
        return true;
    if (inDialog_) {
        // "end" closes the block only when it stands alone; "end x" goes on to Action and is
        // refused there. The dialog is queued at this point, with its actions complete.
        if (w[0] == "end" && w.size() == 1) {
            ExpectDialog(resource_, std::move(actions_), autoCancel_);
            // A moved-from vector is valid but its content is unspecified, so it is cleared before
            // the next block fills it. cursor_ is cleared after its moves for the same reason.
            actions_.clear();
            inDialog_ = false;
            return true;
        }
        DialogAction a;
        std::string reason;
        if (!Action(w, a, reason))
            return Fail(error, line, reason);
        a.line = number;
        // The written form is rebuilt from the words, without the comment and with single blanks.
        a.written = JoinSpaced(w);
        actions_.push_back(std::move(a));
        return true;
    }
    const std::string& verb = w[0];
    if (verb == "dialog") {
        // A number outside 1 to 32767 gets a message of its own: 40000 does not fit a short, and
        // the check below would blame the form of the line instead. A word that is no number falls
        // through to that check.
        long dialNumber = 0;
        if (w.size() >= 2 && ToLong(w[1], LONG_MIN, LONG_MAX, dialNumber) && (dialNumber < 1 || dialNumber > 32767))
            return Fail(error, line, "no dialog has the number " + w[1] + ": dialog numbers run from 1 to 32767");
        if (w.size() < 2 || w.size() > 3 || !ToShort(w[1], resource_) || (w.size() == 3 && w[2] != "autocancel"))
            return Fail(error, line, "dialog takes a resource number and optionally autocancel");
        // An answer for a dialog that does not exist would wait unused until
        // the end of the run: the script is told where it wrote it.
        if (HostResources::GetDialog(resource_) == nullptr)
            return Fail(error, line, "no dialog has the number " + std::to_string(resource_));
        autoCancel_ = w.size() == 3;
        inDialog_ = true;
        actions_.clear();
        return true;
    }
    if (verb == "alert") {
        short button, kind = 0;
        if (w.size() < 2 || w.size() > 3 || !ToShort(w[1], button) || button < 1 || button > 3 ||
            (w.size() == 3 && !ToShort(w[2], kind)))
            return Fail(error, line, "alert takes a button from 1 to 3 and optionally a kind");
        // A kind that was left out is passed as nullopt, which keeps it apart from a written kind
        // of 0.
        ExpectAlert(button, w.size() == 3 ? std::optional<short>(kind) : std::nullopt);
        return true;
    }
    if (verb == "cursor") {
        API_Coord3D c{0.0, 0.0, 0.0};
        if ((w.size() != 3 && w.size() != 4) || !ToDouble(w[1], c.x) || !ToDouble(w[2], c.y) ||
            (w.size() == 4 && !ToDouble(w[3], c.z)))
            return Fail(error, line, "cursor takes finite coordinates");
        // Nothing is queued yet; several cursor lines add up in their order until an input answer
        // takes them.
        cursor_.push_back(c);
        return true;
    }
    if (verb == "point" || verb == "line") {
        double x, y, z = 0.0;
        const bool hasZ = w.size() == 4;
        if ((w.size() != 3 && !(verb == "point" && hasZ)) || !ToDouble(w[1], x) || !ToDouble(w[2], y) ||
            (hasZ && !ToDouble(w[3], z)))
            return Fail(error, line, verb + " takes finite coordinates");
        if (verb == "line")
            ExpectLine(x, y, std::move(cursor_));
        else if (hasZ)
            ExpectPoint3D(x, y, z, std::move(cursor_));
        else
            ExpectPoint(x, y, std::move(cursor_));
        cursor_.clear();
        return true;
    }
    if (verb == "polygon") {
        // polygon <x> <y> [<x> <y> | del] ...: the vertices after the start
        // point, "del" removing the last one
        std::vector<Answer::PolyStep> steps;
        // k moves on by one word for "del" and by two for a pair: "polygon 1 2 del 3 4" becomes
        // add (1, 2), remove, add (3, 4). A single number at the end fails, because k + 1 is then
        // past the last word.
        for (std::size_t k = 1; k < w.size();) {
            Answer::PolyStep step;
            if (w[k] == "del") {
                step.remove = true;
                ++k;
            } else if (k + 1 < w.size() && ToDouble(w[k], step.at.x) && ToDouble(w[k + 1], step.at.y)) {
                k += 2;
            } else {
                return Fail(error, line, "polygon takes pairs of finite coordinates and \"del\"");
            }
            steps.push_back(step);
        }
        if (steps.empty())
            return Fail(error, line, "polygon takes at least one vertex");
        ExpectPolygon(std::move(steps), std::move(cursor_));
        cursor_.clear();
        return true;
    }
    if (verb == "cancel" && w.size() == 1) {
        ExpectCancel(std::move(cursor_));
        cursor_.clear();
        return true;
    }
    if (verb == "inputerror") {
        long code;
        if (w.size() != 2 || !ToLong(w[1], -2147483648L, 4294967295L, code))
            return Fail(error, line, "inputerror takes an error code");
        // The range above admits signed and unsigned spellings of a 32-bit code; through the
        // unsigned cast both -1 and 0xFFFFFFFF become -1.
        ExpectInputError(static_cast<std::int32_t>(static_cast<std::uint32_t>(code)));
        return true;
    }
    if (verb == "colour") {
        if (w.size() == 2 && w[1] == "cancel") {
            ExpectColourCancel();
            return true;
        }
        long r, g, b;
        if (w.size() != 4 || !ToLong(w[1], 0, 65535, r) || !ToLong(w[2], 0, 65535, g) || !ToLong(w[3], 0, 65535, b))
            return Fail(error, line, "colour takes three components from 0 to 65535, or cancel");
        ExpectColour(static_cast<unsigned short>(r), static_cast<unsigned short>(g), static_cast<unsigned short>(b));
        return true;
    }
    std::string reason;
    // reason is filled for Malformed alone; NotMine leaves the switch for the unknown-word message
    // below.
    switch (ParseDialogAnswer(w, reason)) {
    case AnswerRow::Queued: return true;
    case AnswerRow::Malformed: return Fail(error, line, reason);
    case AnswerRow::NotMine: break;
    }
    return Fail(error, line, UnknownWord(verb, "an answer", AnswerVerbs()));
}

bool AnswerParser::Finish(std::string* error)
{
    // The positions are dropped once reported, so they cannot attach themselves to an answer
    // parsed later.
    if (!cursor_.empty()) {
        cursor_.clear();
        if (error != nullptr)
            *error = "a cursor line has no point, line, polygon or cancel after it";
        return false;
    }
    if (!inDialog_)
        return true;
    // The unfinished block is thrown away, not queued.
    inDialog_ = false;
    actions_.clear();
    if (error != nullptr)
        *error = "dialog " + std::to_string(resource_) + " has no \"end\"";
    return false;
}

}  // namespace HostScript
