/*
 * Holds a first-in, first-out script of user answers and the records made while it is played. The
 * Act functions build single dialog actions, the Expect functions wrap them or other data into an
 * Answer and append it through Push, and Take hands the front entry to whoever asks a matching
 * question. CheckDrained reports and drops what is left over. All state sits in function-local
 * statics reached through small accessors, so it is shared by the whole program and lasts between
 * actions until it is cleared.
 */
#include "host/answers/Answers.hpp"

#include <algorithm>
#include <deque>

#include "host/gsroot/Violations.hpp"

namespace HostScript {

namespace {

// The static inside the function is built at the first call, so code that runs during the start-up
// of other source files can already use the queue.
std::deque<Answer>& Queue()
{
    static std::deque<Answer> queue;
    return queue;
}

std::vector<AlertRecord>& AlertLog()
{
    static std::vector<AlertRecord> log;
    return log;
}

// Names an entry for violation texts. Only a dialog adds its resource number, as in "dialog 100";
// an alert is just "alert".
std::string Describe(const Answer& a)
{
    std::string s = AnswerKindName(a.kind);
    if (a.kind == Answer::Kind::Dialog)
        s += " " + std::to_string(a.resource);
    return s;
}

}  // namespace

const char* AnswerKindName(Answer::Kind kind)
{
    switch (kind) {
    case Answer::Kind::Dialog: return "dialog";
    case Answer::Kind::Alert: return "alert";
    case Answer::Kind::Point: return "point";
    case Answer::Kind::Line: return "line";
    case Answer::Kind::Polygon: return "polygon";
    case Answer::Kind::InputCancel: return "input cancel";
    case Answer::Kind::InputError: return "input error";
    case Answer::Kind::Colour: return "colour";
    case Answer::Kind::ColourCancel: return "colour cancel";
    case Answer::Kind::Files: return "files";
    case Answer::Kind::FilesCancel: return "files cancel";
    case Answer::Kind::Folder: return "folder";
    case Answer::Kind::FolderCancel: return "folder cancel";
    case Answer::Kind::ObjectSettings: return "object settings";
    case Answer::Kind::ToolSettings: return "tool settings";
    case Answer::Kind::SettingsCancel: return "settings cancel";
    }
    // Reached only by a value outside the enumeration. Leaving default out of the switch lets
    // compilers warn when a new kind has no name here.
    return "?";
}

namespace Act {

namespace {
// Sets only what every action has; the other fields keep the defaults of DialogAction, and the
// builders below fill in what their kind needs.
DialogAction Make(DialogAction::Kind kind, short item)
{
    DialogAction a;
    a.kind = kind;
    a.item = item;
    return a;
}
}  // namespace

DialogAction Click(short item) { return Make(DialogAction::Kind::Click, item); }
DialogAction HostClick(short item) { return Make(DialogAction::Kind::HostClick, item); }
DialogAction Type(short item, const std::string& utf8)
{
    DialogAction a = Make(DialogAction::Kind::TypeText, item);
    a.text = utf8;
    return a;
}
DialogAction TypeReal(short item, double value)
{
    DialogAction a = Make(DialogAction::Kind::TypeReal, item);
    a.real = value;
    return a;
}
DialogAction TypeLong(short item, long value)
{
    DialogAction a = Make(DialogAction::Kind::TypeLong, item);
    a.integer = value;
    return a;
}
DialogAction Toggle(short item) { return Make(DialogAction::Kind::Toggle, item); }
DialogAction Choose(short radioItem) { return Make(DialogAction::Kind::Choose, radioItem); }
// The entry travels in row, the field the list actions use for their row.
DialogAction ChoosePopup(short item, short entry)
{
    DialogAction a = Make(DialogAction::Kind::ChoosePopup, item);
    a.row = entry;
    return a;
}
// The value travels in integer, as for TypeLong, so only the kind tells the two apart.
DialogAction Pick(short item, long value)
{
    DialogAction a = Make(DialogAction::Kind::Pick, item);
    a.integer = value;
    return a;
}
DialogAction ListSelect(short item, short row)
{
    DialogAction a = Make(DialogAction::Kind::ListSelect, item);
    a.row = row;
    return a;
}
DialogAction ListClickCell(short item, short row, short field)
{
    DialogAction a = Make(DialogAction::Kind::ListClickCell, item);
    a.row = row;
    a.field = field;
    return a;
}
DialogAction ListDoubleClick(short item, short row)
{
    DialogAction a = Make(DialogAction::Kind::ListDoubleClick, item);
    a.row = row;
    return a;
}
DialogAction ClickUserItem(short item) { return Make(DialogAction::Kind::ClickUserItem, item); }
// Concerns the whole dialog, so the item is 0; Idle, Modifiers and Run do the same.
DialogAction Resize(short dx, short dy)
{
    DialogAction a = Make(DialogAction::Kind::Resize, 0);
    a.dx = dx;
    a.dy = dy;
    return a;
}
DialogAction Redraw(short item) { return Make(DialogAction::Kind::Redraw, item); }
DialogAction Idle(int count)
{
    DialogAction a = Make(DialogAction::Kind::Idle, 0);
    a.integer = count;
    return a;
}
DialogAction Modifiers(unsigned keys)
{
    DialogAction a = Make(DialogAction::Kind::Modifiers, 0);
    // The key bits are stored as a signed long, so a reader has to convert them back to unsigned
    // before testing bits.
    a.integer = static_cast<long>(keys);
    return a;
}
DialogAction Run(std::function<void(short dialId)> code)
{
    DialogAction a = Make(DialogAction::Kind::Run, 0);
    a.run = std::move(code);
    return a;
}

}  // namespace Act

// The one place where entries join the queue; each Expect function ends here, so the order of the
// calls is the order of the answers.
void Push(Answer answer) { Queue().push_back(std::move(answer)); }

void ExpectDialog(short resource, std::vector<DialogAction> actions, bool autoCancel)
{
    Answer a;
    a.kind = Answer::Kind::Dialog;
    a.resource = resource;
    a.actions = std::move(actions);
    a.autoCancel = autoCancel;
    Push(std::move(a));
}

// One click on item 2 and autoCancel left false: the dialog is closed by the click itself, not by
// the fallback.
void ExpectDialogCancel(short resource) { ExpectDialog(resource, {Act::Click(2)}); }

// Leaving kind or largeText out stores nullopt, which is different from expecting an empty text.
void ExpectAlert(short button, std::optional<short> kind, std::optional<std::string> largeText)
{
    Answer a;
    a.kind = Answer::Kind::Alert;
    a.button = button;
    a.alertKind = kind;
    a.largeText = std::move(largeText);
    Push(std::move(a));
}

namespace {
// Shared start of the positional inputs. z is 0 and hasZ stays false, so a plain point can be told
// from a 3D point whose height happens to be 0.
Answer InputAnswer(Answer::Kind kind, double x, double y, std::vector<API_Coord3D> cursor)
{
    Answer a;
    a.kind = kind;
    a.position = {x, y, 0.0};
    a.cursor = std::move(cursor);
    return a;
}
}  // namespace

void ExpectPoint(double x, double y, std::vector<API_Coord3D> cursor)
{
    Push(InputAnswer(Answer::Kind::Point, x, y, std::move(cursor)));
}

void ExpectPointDuring(double x, double y, std::function<void()> during, std::vector<API_Coord3D> cursor)
{
    Answer a = InputAnswer(Answer::Kind::Point, x, y, std::move(cursor));
    a.during = std::move(during);
    Push(std::move(a));
}

void ExpectPoint3D(double x, double y, double z, std::vector<API_Coord3D> cursor)
{
    Answer a = InputAnswer(Answer::Kind::Point, x, y, std::move(cursor));
    a.position.z = z;
    // Must be set along with z, since a z of 0 alone says nothing about whether a height was
    // given.
    a.hasZ = true;
    Push(std::move(a));
}

void ExpectPointOn(double x, double y, const API_Neig& neig, std::vector<API_Coord3D> cursor)
{
    Answer a = InputAnswer(Answer::Kind::Point, x, y, std::move(cursor));
    a.neig = neig;
    Push(std::move(a));
}

void ExpectLine(double x, double y, std::vector<API_Coord3D> cursor)
{
    Push(InputAnswer(Answer::Kind::Line, x, y, std::move(cursor)));
}

void ExpectPolygon(std::vector<Answer::PolyStep> steps, std::vector<API_Coord3D> cursor)
{
    // The position is only a filler here; the vertices are in polySteps.
    Answer a = InputAnswer(Answer::Kind::Polygon, 0, 0, std::move(cursor));
    a.polySteps = std::move(steps);
    Push(std::move(a));
}

void ExpectCancel(std::vector<API_Coord3D> cursor)
{
    Push(InputAnswer(Answer::Kind::InputCancel, 0, 0, std::move(cursor)));
}

void ExpectInputError(std::int32_t code)
{
    Answer a;
    a.kind = Answer::Kind::InputError;
    a.error = code;
    Push(std::move(a));
}

void ExpectColour(unsigned short red, unsigned short green, unsigned short blue)
{
    Answer a;
    a.kind = Answer::Kind::Colour;
    a.red = red;
    a.green = green;
    a.blue = blue;
    Push(std::move(a));
}

void ExpectColourCancel()
{
    Answer a;
    a.kind = Answer::Kind::ColourCancel;
    Push(std::move(a));
}

// Looks at the front entry without removing it and takes it only if it fits. On a mismatch the
// entry stays, so a later question can still use it, and CheckDrained reports it if none does.
// Entries further back are not searched.
std::optional<Answer> Take(std::initializer_list<Answer::Kind> kinds, const std::string& question, short resource)
{
    if (Queue().empty()) {
        HostLog::RecordViolation("scripted user", "unanswered " + question);
        return std::nullopt;
    }
    const Answer& next = Queue().front();
    const bool kindFits = std::find(kinds.begin(), kinds.end(), next.kind) != kinds.end();
    // The resource counts for dialogs alone. With dialog 100 in front, asking for dialog 200 is
    // refused, while an alert fits whatever resource is passed.
    if (!kindFits || (next.kind == Answer::Kind::Dialog && next.resource != resource)) {
        HostLog::RecordViolation("scripted user", "asked " + question + " but the next answer is " + Describe(next));
        return std::nullopt;
    }
    // Moved out before the pop, which destroys the front entry and leaves the reference next
    // dangling.
    Answer a = std::move(Queue().front());
    Queue().pop_front();
    return a;
}

std::size_t Pending() { return Queue().size(); }

// Counts through the whole queue, so a result above 0 does not mean that such an entry is next.
std::size_t Pending(Answer::Kind kind)
{
    return static_cast<std::size_t>(
        std::count_if(Queue().begin(), Queue().end(), [kind](const Answer& a) { return a.kind == kind; }));
}

namespace {
Answer Of(Answer::Kind kind)
{
    Answer a;
    a.kind = kind;
    return a;
}
}  // namespace

void ExpectFiles(std::vector<std::string> utf8Paths, short filter, std::vector<DialogAction> panelActions)
{
    Answer a = Of(Answer::Kind::Files);
    // Panel actions share the field that holds a modal dialog's actions.
    a.actions = std::move(panelActions);
    a.paths = std::move(utf8Paths);
    a.filter = filter;
    Push(std::move(a));
}

void ExpectFilesCancel() { Push(Of(Answer::Kind::FilesCancel)); }

void ExpectFolder(const std::string& utf8Path)
{
    Answer a = Of(Answer::Kind::Folder);
    // A folder is stored as a list of one path, in the same field as chosen files.
    a.paths = {utf8Path};
    Push(std::move(a));
}

void ExpectFolderCancel() { Push(Of(Answer::Kind::FolderCancel)); }

void ExpectObjectSettings(long libIndex, std::vector<std::pair<std::string, std::string>> parameterEdits,
                          std::function<void(API_Element&)> elementEdit, std::string partName)
{
    Answer a = Of(Answer::Kind::ObjectSettings);
    a.libIndex = libIndex;
    a.libName = std::move(partName);
    a.parameterEdits = std::move(parameterEdits);
    a.elementEdit = std::move(elementEdit);
    Push(std::move(a));
}

void ExpectToolSettings(std::function<void(API_Element&)> elementEdit)
{
    Answer a = Of(Answer::Kind::ToolSettings);
    a.elementEdit = std::move(elementEdit);
    Push(std::move(a));
}

void ExpectSettingsCancel(std::int32_t error)
{
    Answer a = Of(Answer::Kind::SettingsCancel);
    a.error = error;
    Push(std::move(a));
}

// Joins the leftovers into one violation, for example "point, dialog 100", in the order they were
// queued.
void CheckDrained(const std::string& context)
{
    if (Queue().empty())
        return;
    std::string left;
    for (const Answer& a : Queue())
        left += (left.empty() ? "" : ", ") + Describe(a);
    HostLog::RecordViolation("scripted user", context + ": answers left unused: " + left);
    // Without this, leftovers would answer the first questions of the next action and be reported
    // again.
    Queue().clear();
}

namespace {
std::vector<std::string>& ScriptErrorLog()
{
    static std::vector<std::string> errors;
    return errors;
}
}  // namespace

// Empties the queue, the alert record and the script errors. The cursor watch and the current
// action keep their values.
void Reset()
{
    Queue().clear();
    AlertLog().clear();
    ScriptErrorLog().clear();
}

namespace {
std::function<void(const API_Coord3D&)>& Watch()
{
    static std::function<void(const API_Coord3D&)> watch;
    return watch;
}
}  // namespace

void SetCursorWatch(std::function<void(const API_Coord3D&)> watch) { Watch() = std::move(watch); }
// May answer an empty function, which throws when called, so test it first.
const std::function<void(const API_Coord3D&)>& CursorWatch() { return Watch(); }

const std::vector<AlertRecord>& Alerts() { return AlertLog(); }
// The same list that Alerts shows read-only; a reference to one of its elements may become invalid
// when a record is added.
std::vector<AlertRecord>& MutableAlerts() { return AlertLog(); }

namespace {
// Returns a reference to the pointer itself, which lets SetCurrentAction assign through it.
const DialogAction*& Current()
{
    static const DialogAction* current = nullptr;
    return current;
}
}  // namespace

// Only the address is kept, so the action must outlive this setting; pass nullptr before it is
// destroyed.
void SetCurrentAction(const DialogAction* action) { Current() = action; }
const DialogAction* CurrentAction() { return Current(); }

void RecordScriptError(const std::string& what) { ScriptErrorLog().push_back(what); }

std::vector<std::string> TakeScriptErrors()
{
    std::vector<std::string> out;
    // The swap takes the messages and empties the log in one step, so each message is handed out
    // once and a second call straight after answers an empty list.
    out.swap(ScriptErrorLog());
    return out;
}

}  // namespace HostScript
