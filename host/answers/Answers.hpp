// The scripted user's answer queue: every question the host asks (a modal
// dialog, an alert, a point or a line in the plan, a colour) takes the next
// entry, first in first out. A question whose next entry is of another kind
// or names another dialog, and a question with an empty queue, is a violation
// naming what was asked; the host then answers it by cancelling so the run
// can go on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"

namespace HostScript {

// One user action inside a modal dialog.
struct DialogAction {
    enum class Kind {
        Click,
        HostClick,
        TypeText,
        TypeReal,
        TypeLong,
        Toggle,
        Choose,
        ChoosePopup,
        Pick,
        ListSelect,
        ListClickCell,
        ListDoubleClick,
        ClickUserItem,
        Resize,
        Redraw,
        Idle,
        Modifiers,  // sets the modifier keys for the following actions
        Run,        // runs test code with the dialog id (observations)
    };
    Kind kind = Kind::Click;
    short item = 0;
    std::string text;  // UTF-8
    double real = 0.0;
    long integer = 0;
    short row = 0;
    short field = 0;
    short dx = 0;
    short dy = 0;
    std::function<void(short dialId)> run;
    // Where a session script wrote it: its line number and text. 0 and empty
    // for an action test code queued. A scripted action that cannot be done
    // is a mistake of the script, said with its line; one of test code is a
    // violation.
    long line = 0;
    std::string written;
};

namespace Act {
DialogAction Click(short item);
DialogAction HostClick(short item);
DialogAction Type(short item, const std::string& utf8);
DialogAction TypeReal(short item, double value);
DialogAction TypeLong(short item, long value);
DialogAction Toggle(short item);
DialogAction Choose(short radioItem);
DialogAction ChoosePopup(short item, short entry);
DialogAction Pick(short item, long value);
DialogAction ListSelect(short item, short row);
DialogAction ListClickCell(short item, short row, short field);
DialogAction ListDoubleClick(short item, short row);
DialogAction ClickUserItem(short item);
DialogAction Resize(short dx, short dy);
DialogAction Redraw(short item);
DialogAction Idle(int count);
// Modifier keys as OS::ModifierKey bits.
DialogAction Modifiers(unsigned keys);
DialogAction Run(std::function<void(short dialId)> code);
}  // namespace Act

struct Answer {
    enum class Kind {
        Dialog,
        Alert,
        Point,
        Line,
        Polygon,         // a polygon or rectangle input: its steps
        InputCancel,
        InputError,
        Colour,
        ColourCancel,
        Files,           // a file dialog's chosen files
        FilesCancel,
        Folder,          // a folder dialog's chosen folder
        FolderCancel,
        ObjectSettings,  // OK in the host's object-settings dialog
        ToolSettings,    // OK in the host's tool-settings dialog
        SettingsCancel,  // a host settings dialog answered with `error` (cancel by default)
    };
    Kind kind = Kind::Dialog;
    // dialogs
    short resource = 0;
    std::vector<DialogAction> actions;
    bool autoCancel = false;  // close with item 2 when the actions leave it open
    // alerts
    short button = 1;
    std::optional<short> alertKind;
    std::optional<std::string> largeText;  // UTF-8, checked when given
    // input
    API_Coord3D position{0, 0, 0};
    bool hasZ = false;
    std::optional<API_Neig> neig;
    std::vector<API_Coord3D> cursor;  // positions the rubber callback sees first
    // polygon input: each step clicks a vertex (the cursor passes it first)
    // or removes the last vertex clicked
    struct PolyStep {
        bool remove = false;
        API_Coord3D at{0, 0, 0};
    };
    std::vector<PolyStep> polySteps;
    // A user action while the input runs, after the cursor moved (a click on
    // a palette); an action that cancels the input makes it answer cancel.
    std::function<void()> during;
    std::int32_t error = 0;
    // colours: 16-bit components
    unsigned short red = 0, green = 0, blue = 0;
    // file and folder dialogs: UTF-8 paths in order, and the chosen filter
    // (from 0, in the order the dialog added them)
    std::vector<std::string> paths;
    short filter = 0;
    // host settings dialogs: the chosen library part, parameter edits
    // (name, value text: a number or a text) and element edits
    long libIndex = 0;
    // The part by its name, when the answer names one (libIndex then unused):
    // library indices move whenever a part is added.
    std::string libName;
    std::vector<std::pair<std::string, std::string>> parameterEdits;
    std::function<void(API_Element& element)> elementEdit;
};

const char* AnswerKindName(Answer::Kind kind);

void ExpectDialog(short resource, std::vector<DialogAction> actions, bool autoCancel = false);
// The user presses the cancelling item 2.
void ExpectDialogCancel(short resource);
void ExpectAlert(short button, std::optional<short> kind = std::nullopt,
                 std::optional<std::string> largeText = std::nullopt);
// A point pick; `cursor` holds the positions the cursor passes first.
void ExpectPoint(double x, double y, std::vector<API_Coord3D> cursor = {});
void ExpectPoint3D(double x, double y, double z, std::vector<API_Coord3D> cursor = {});
void ExpectPointOn(double x, double y, const API_Neig& neig, std::vector<API_Coord3D> cursor = {});
// A point pick during which the user also does something else.
void ExpectPointDuring(double x, double y, std::function<void()> during, std::vector<API_Coord3D> cursor = {});
// The end point of a line input.
void ExpectLine(double x, double y, std::vector<API_Coord3D> cursor = {});
// The vertices of a polygon input after its start point (for a rectangle,
// the opposite corner), with removals of the last vertex among them.
void ExpectPolygon(std::vector<Answer::PolyStep> steps, std::vector<API_Coord3D> cursor = {});
// The user cancels a point, line or polygon input.
void ExpectCancel(std::vector<API_Coord3D> cursor = {});
void ExpectInputError(std::int32_t code);
void ExpectColour(unsigned short red, unsigned short green, unsigned short blue);
void ExpectColourCancel();
// `panelActions` act on the dialog's panel first (its first one).
void ExpectFiles(std::vector<std::string> utf8Paths, short filter = 0, std::vector<DialogAction> panelActions = {});
void ExpectFilesCancel();
void ExpectFolder(const std::string& utf8Path);
void ExpectFolderCancel();
// The part is the one of `libIndex`, or the object part named `partName` when that is given.
void ExpectObjectSettings(long libIndex, std::vector<std::pair<std::string, std::string>> parameterEdits = {},
                          std::function<void(API_Element&)> elementEdit = {}, std::string partName = {});
void ExpectToolSettings(std::function<void(API_Element&)> elementEdit = {});
// A host settings dialog answered with an error: cancel by default.
void ExpectSettingsCancel(std::int32_t error = APIERR_CANCEL);
// The answers of `kind` waiting in the queue.
std::size_t Pending(Answer::Kind kind);

void Push(Answer answer);
// Takes the next entry when it is of one of `kinds` (and, for dialogs, names
// `resource`); otherwise records a violation naming `question` and the entry
// found, leaves the queue as it is and answers nullopt.
std::optional<Answer> Take(std::initializer_list<Answer::Kind> kinds, const std::string& question,
                           short resource = 0);
std::size_t Pending();
// Entries left when a top-level action ends are a violation; the queue is
// emptied.
void CheckDrained(const std::string& context);
void Reset();

// Called after the rubber callback at each scripted cursor position, with
// that position (a session's watched items are read there); none by default.
void SetCursorWatch(std::function<void(const API_Coord3D&)> watch);
const std::function<void(const API_Coord3D&)>& CursorWatch();

// Alerts shown so far, with their texts (UTF-8) and the answer given.
struct AlertRecord {
    short kind;
    std::string title, large, small, button1, button2, button3;
    short answer;
};
const std::vector<AlertRecord>& Alerts();
// The host's side of the alert record.
std::vector<AlertRecord>& MutableAlerts();

// The dialog action being done, while it is (nullptr otherwise).
void SetCurrentAction(const DialogAction* action);
const DialogAction* CurrentAction();
// The mistakes of a session script found while its answers are played (an
// item the dialog lacks, ...), each with its line: the session takes them
// into its script errors.
void RecordScriptError(const std::string& what);
std::vector<std::string> TakeScriptErrors();

}  // namespace HostScript
