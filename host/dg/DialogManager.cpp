/*
 * Builds dialogs from their resources, keeps them while they are open and plays user actions on
 * them. An action finds its item through Target, writes the new state and then calls the dialog's
 * callback through Send, so the handler reads what the user just did. Send also closes the dialog
 * when the handler's answer or an abort request asks for it, so a Dialog or Item pointer taken
 * before a Send must be looked up again afterwards. The state is shared by the whole process until
 * Reset clears it.
 */
#include "host/dg/DialogManager.hpp"

#include <algorithm>
#include <cstdint>

#include "host/answers/Answers.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/dg/UserControls.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/os/ModifierKeys.hpp"

namespace HostDialogs {

namespace {

// Dialogs are held by pointer, so a Dialog keeps its address when the vector grows, as it does
// while Open adds tab pages. The modal stack holds ids with the innermost last; PushModal and
// PopModal maintain it, and Close does not touch it.
struct State {
    std::vector<std::unique_ptr<Dialog>> open;
    std::vector<short> modalStack;
    std::vector<SentMessage> messages;
    std::vector<ModalRun> runs;
};

State& S()
{
    static State state;
    return state;
}

// A closing dialog is still found: its close message reads the items.
Dialog* FindMutable(short dialId)
{
    for (auto& d : S().open)
        if (d->id == dialId)
            return d.get();
    return nullptr;
}

// A closing dialog no longer counts as open: it takes no user actions, Send gives it no messages,
// and it cannot be closed a second time.
Dialog* FindOpen(short dialId)
{
    Dialog* d = FindMutable(dialId);
    return d != nullptr && !d->closing ? d : nullptr;
}

std::string Where(short dialId, short item)
{
    return "dialog " + std::to_string(dialId) + " item " + std::to_string(item);
}

// An action a session script wrote is the script's mistake, said with its
// line, what it wrote and the items the dialog has; one of test code is a
// violation.
void ScriptError(const std::string& action, const std::string& reason, short dialId = 0)
{
    // Without a current action, or with one that has no line number, the call came from test code.
    const HostScript::DialogAction* a = HostScript::CurrentAction();
    if (a == nullptr || a->line <= 0) {
        HostLog::RecordViolation("script " + action, reason);
        return;
    }
    std::string what = "line " + std::to_string(a->line) + ": \"" + a->written + "\": " + reason;
    // Callers pass the dialog only when the item itself is the problem, where a list of valid
    // numbers helps. A wrong row or entry leaves it at 0.
    if (dialId != 0)
        what += " (its items: " + ItemNumbers(dialId) + ")";
    HostScript::RecordScriptError(what);
}

// The item a user action addresses; a missing, disabled or hidden item, or one
// of another kind, takes no input.
Item* Target(const char* action, short dialId, short item, std::initializer_list<DGItemKind> kinds,
             bool allowHidden = false)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr) {
        ScriptError(action, "dialog " + std::to_string(dialId) + " is not open");
        return nullptr;
    }
    Item* it = d->FindItem(item);
    if (it == nullptr) {
        ScriptError(action, Where(dialId, item) + " does not exist", dialId);
        return nullptr;
    }
    // An empty list of kinds accepts an item of any kind.
    if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end()) {
        ScriptError(action, Where(dialId, item) + " is a " + DGItemKindName(it->kind), dialId);
        return nullptr;
    }
    // allowHidden lifts the enabled checks as well as the visibility check, for the dialog and the
    // item alike.
    if (!allowHidden && (!it->enabled || !d->enabled || !it->visible)) {
        // An item that is both hidden and disabled is reported as hidden. A visible item in a
        // disabled dialog is reported as disabled itself.
        ScriptError(action, Where(dialId, item) + (it->visible ? " is disabled" : " is hidden"), dialId);
        return nullptr;
    }
    return it;
}

double Clamp(const Item& it, double v)
{
    // Limits of 5 and 0, for example, have 5 > 0, so a typed 3 stays 3 instead of being pushed to
    // one of them.
    if (it.hasMin && it.hasMax && it.min > it.max)
        return v;  // inconsistent limits: leave the value alone
    if (it.hasMin && v < it.min)
        v = it.min;
    if (it.hasMax && v > it.max)
        v = it.max;
    return v;
}

}  // namespace

Item* Dialog::FindItem(short number)
{
    for (Item& it : items)
        if (it.number == number)
            return &it;
    return nullptr;
}

const Dialog* Find(short dialId) { return FindMutable(dialId); }

std::string ItemNumbers(short dialId)
{
    std::vector<short> numbers;
    if (const Dialog* d = Find(dialId))
        for (const Item& i : d->items)
            numbers.push_back(i.number);
    std::sort(numbers.begin(), numbers.end());
    std::string out;
    // Joins neighbouring numbers into ranges: e runs on to the last consecutive number, and k then
    // jumps past it. Items 1, 2, 3, 5, 7 and 8 give "1-3, 5, 7-8". Sorting first is what puts
    // neighbours side by side.
    for (std::size_t k = 0; k < numbers.size();) {
        std::size_t e = k;
        while (e + 1 < numbers.size() && numbers[e + 1] == numbers[e] + 1)
            ++e;
        out += (out.empty() ? "" : ", ") + std::to_string(numbers[k]) +
               (e > k ? "-" + std::to_string(numbers[e]) : std::string());
        k = e + 1;
    }
    return out.empty() ? "none" : out;
}
bool IsOpen(short dialId) { return FindOpen(dialId) != nullptr; }

// Still answers for a closing dialog, so a handler can read the items during its close message.
const Item* FindItem(short dialId, short item)
{
    Dialog* d = FindMutable(dialId);
    return d ? d->FindItem(item) : nullptr;
}

std::vector<short> OpenDialogs()
{
    // The ids are copied out, so a caller may close dialogs while walking the list, as can happen
    // in IdleModeless.
    std::vector<short> ids;
    for (auto& d : S().open)
        if (!d->closing)
            ids.push_back(d->id);
    return ids;
}

// 0 stands for no modal dialog.
short CurrentModal() { return S().modalStack.empty() ? 0 : S().modalStack.back(); }
const std::vector<SentMessage>& Messages() { return S().messages; }
void ClearMessages() { S().messages.clear(); }
const std::vector<ModalRun>& ModalRuns() { return S().runs; }
void MarkModalRun(short resource, short result) { S().runs.push_back({resource, result}); }
void PushModal(short dialId) { S().modalStack.push_back(dialId); }
void PopModal()
{
    // Popping an empty vector is undefined behaviour, so a pop without a matching push does
    // nothing.
    if (!S().modalStack.empty())
        S().modalStack.pop_back();
}

namespace {

std::vector<short> PageNumbers(const HostResources::DialogItem& item)
{
    std::vector<short> pages;
    auto it = item.extra.find("pages");
    if (it == item.extra.end())
        return pages;
    long n = 0;
    bool inNumber = false;
    // The added comma ends the last number, which otherwise would not be stored. Any character but
    // a digit separates, so "201,202" and "201 202" both give 201 and 202, and empty places
    // between separators add nothing.
    for (char c : it->second + ",") {
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            inNumber = true;
            // Tested after each digit, so n cannot overflow and fits a short when stored. One
            // number that is too large drops the whole list, not just itself.
            if (n > 32767)
                return {};  // not a dialog number
        } else {
            if (inNumber)
                pages.push_back(static_cast<short>(n));
            n = 0;
            inNumber = false;
        }
    }
    return pages;
}

}  // namespace

// The returned dialog is owned by the open list, so the pointer holds only until the dialog is
// closed or Reset runs. Opening sends no message to the callback. Tab pages are opened by a
// recursive call, so a page may have tab controls of its own.
Dialog* Open(const HostResources::DialogResource& def, bool modal, DGDialCallBack callback, DGUserData userData)
{
    auto d = std::make_unique<Dialog>();
    d->id = def.number;
    d->modal = modal;
    d->callback = callback;
    d->userData = userData;
    d->title = def.title;
    d->width = def.width;
    d->height = def.height;
    d->resizable = def.resizable;
    for (const HostResources::DialogItem& idef : def.items) {
        Item it;
        if (!DGItemKindFromResource(idef.kind, it.kind)) {
            HostLog::RecordViolation("dialog resource " + std::to_string(def.number),
                                     "item " + std::to_string(idef.number) + " has the unknown kind " + idef.kind);
            // Only this item is left out; the dialog still opens with the others.
            continue;
        }
        it.number = idef.number;
        it.radioGroup = static_cast<short>(idef.radioGroup);
        it.text = idef.text;
        // The resource has a single number for both fields. A value of 2.5 is stored as 2 here,
        // while realValue keeps 2.5.
        it.value = static_cast<long>(idef.value);
        it.realValue = idef.value;
        // A resource gives limits by naming either of them.
        it.hasMin = it.hasMax = idef.minimum != 0.0 || idef.maximum != 0.0;
        it.min = idef.minimum;
        it.max = idef.maximum;
        it.enabled = idef.enabled;
        it.visible = idef.visible;
        it.font = idef.font;
        it.picture = idef.picture;
        // The resource gives a position and a size, the rectangle holds edges: x 10 with width 80
        // gives a right edge of 90.
        it.rect = {idef.x, idef.y, static_cast<short>(idef.x + idef.width), static_cast<short>(idef.y + idef.height)};
        for (const GS::UniString& e : idef.popupEntries) {
            PopupEntry entry;
            // An entry that is just "-" becomes a separator with no text, and ChoosePopup refuses
            // it.
            entry.separator = e == GS::UniString("-");
            if (!entry.separator)
                entry.text = e;
            it.entries.push_back(entry);
        }
        // A pop-up with entries starts on the first one when the resource selects none, so 0 is
        // left for an empty pop-up.
        if (it.kind == DGItemKind::PopUp && it.value == 0 && !it.entries.empty())
            it.value = 1;
        if (it.kind == DGItemKind::TabControl)
            it.tabPages = PageNumbers(idef);
        d->items.push_back(std::move(it));
    }
    Dialog* raw = d.get();
    S().open.push_back(std::move(d));
    // Tab pages open with their dialog: each is a dialog of its own, with the
    // page resource's number as its id and the dialog's callback, so the
    // messages of page items carry the page id.
    std::vector<short> pages;
    // The page numbers are gathered before any page is opened.
    for (const Item& it : raw->items)
        pages.insert(pages.end(), it.tabPages.begin(), it.tabPages.end());
    const short parent = raw->id;
    for (short page : pages) {
        const HostResources::DialogResource* pageDef = HostResources::GetDialog(page);
        // Looking among the open dialogs also ends the recursion: a page that names its own parent
        // as a page finds it already open and is skipped. A page listed twice is opened once and
        // reported the second time.
        if (pageDef == nullptr || FindMutable(page) != nullptr) {
            HostLog::RecordViolation("dialog resource " + std::to_string(parent),
                                     "tab page " + std::to_string(page) + (pageDef ? " is already open" : " does not exist"));
            continue;
        }
        Dialog* p = Open(*pageDef, false, callback, userData);
        // This link is how Close finds the pages that go with the dialog.
        p->parent = parent;
    }
    return FindMutable(parent);
}

short Send(short dialId, short message, short item, DGMessageData data)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr || d->callback == nullptr)
        return 0;
    // Recorded before the callback runs, so messages caused by the handler come after this one. A
    // dialog without a callback returns earlier and records nothing.
    S().messages.push_back({dialId, message, item});
    // Copied out of the dialog first, since the dialog may be gone by the time the callback
    // returns.
    const DGDialCallBack cb = d->callback;
    const DGUserData ud = d->userData;
    const short answer = cb(message, dialId, item, ud, data);
    // The handler may have closed the dialog: look it up again.
    d = FindOpen(dialId);
    if (d == nullptr)
        return answer;
    // An abort request wins over the answer and closes with item 0, whatever the message was.
    // Otherwise a non-zero answer closes the dialog only for a click or idle message, and the
    // answer becomes the item of the close message: a click answered with 1 closes with item 1,
    // while a change answered with 1 leaves the dialog open.
    if (d->abortRequested) {
        d->abortRequested = false;
        Close(dialId, 0);
    } else if ((message == DGMsg_Click || message == DGMsg_Idle) && answer != 0) {
        Close(dialId, answer);
    }
    return answer;
}

void Close(short dialId, short item)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr)
        return;
    // Set before the callback, so a Close or Send for this dialog from inside its close handler
    // does nothing instead of starting over.
    d->closing = true;
    S().messages.push_back({dialId, DGMsg_Close, item});
    // Called directly, because Send refuses a closing dialog. The answer is ignored, so the
    // handler cannot keep the dialog open.
    if (d->callback != nullptr)
        d->callback(DGMsg_Close, dialId, item, d->userData, 0);
    // The run is recorded after the handler has returned but before the erase below, which
    // destroys the dialog that d points to.
    if (d->modal)
        MarkModalRun(dialId, item);
    HostUserControls::Forget(dialId);
    auto& open = S().open;
    // Pages go with their dialog, without messages of their own.
    open.erase(std::remove_if(open.begin(), open.end(),
                              [d, dialId](const std::unique_ptr<Dialog>& p) { return p.get() == d || p->parent == dialId; }),
               open.end());
}

bool Click(short dialId, short item)
{
    if (Target("click", dialId, item, {DGItemKind::Button, DGItemKind::UserItem, DGItemKind::Picture,
                                       DGItemKind::Icon}) == nullptr)
        return false;
    // The result of the action tells that the input was accepted, not what the handler answered or
    // whether the dialog is still open.
    Send(dialId, DGMsg_Click, item, 0);
    return true;
}

bool HostClick(short dialId, short item)
{
    // Unlike Click, this takes buttons only, and it reaches them even when they are hidden or
    // disabled.
    if (Target("hostClick", dialId, item, {DGItemKind::Button}, true) == nullptr)
        return false;
    Send(dialId, DGMsg_Click, item, 0);
    return true;
}

bool TypeText(short dialId, short item, const GS::UniString& text)
{
    Item* it = Target("type", dialId, item, {DGItemKind::TextEdit, DGItemKind::RichEdit});
    if (it == nullptr)
        return false;
    it->text = text;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool TypeReal(short dialId, short item, double value)
{
    Item* it = Target("type", dialId, item, {DGItemKind::RealEdit, DGItemKind::LengthEdit, DGItemKind::AngleEdit});
    if (it == nullptr)
        return false;
    // Limited before the message goes out, so the handler reads the final value: with limits 0 and
    // 10, typing 12 stores 10.
    it->realValue = Clamp(*it, value);
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool TypeLong(short dialId, short item, long value)
{
    Item* it = Target("type", dialId, item, {DGItemKind::IntEdit});
    if (it == nullptr)
        return false;
    // The limits are doubles, so the result is cut back to a whole number: with a maximum of 7.5,
    // typing 9 stores 7.
    it->value = static_cast<long>(Clamp(*it, static_cast<double>(value)));
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool Toggle(short dialId, short item)
{
    Item* it = Target("toggle", dialId, item, {DGItemKind::CheckBox});
    if (it == nullptr)
        return false;
    // Any non-zero state counts as checked and turns to 0.
    it->value = it->value ? 0 : 1;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool ChooseRadio(short dialId, short item)
{
    Item* it = Target("choose", dialId, item, {DGItemKind::Radio});
    if (it == nullptr)
        return false;
    if (it->value == 1)
        return true;  // already checked: nothing changes
    const short group = it->radioGroup;
    // Clears the whole group before setting the chosen one, so one radio of the group is checked
    // when the handler runs. Only this dialog is searched; a tab page is a dialog of its own, so
    // its radios are not touched even with the same group number.
    for (Item& other : FindMutable(dialId)->items)
        if (other.kind == DGItemKind::Radio && other.radioGroup == group)
            other.value = 0;
    FindMutable(dialId)->FindItem(item)->value = 1;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

// A pop-up placed over a tab field of a visible, enabled list shows in the
// list's selected row, whatever its own visibility.
bool ShownInList(short dialId, short item)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr)
        return false;
    for (const Item& list : d->items)
        if (list.visible && list.enabled)
            for (const TabField& f : list.tabs)
                if (f.dialItem == item)
                    return true;
    return false;
}

bool ChoosePopup(short dialId, short item, short entry)
{
    // A pop-up shown in a list row is reached through the list, so its own hidden or disabled
    // state does not count then.
    Item* it = Target("choosePopup", dialId, item, {DGItemKind::PopUp}, ShownInList(dialId, item));
    if (it == nullptr)
        return false;
    // Entries count from 1. 0 is refused here, although DGPopUpSelectItem takes it to clear the
    // selection.
    if (entry < 1 || entry > static_cast<short>(it->entries.size())) {
        ScriptError("choosePopup", Where(dialId, item) + " has no entry " + std::to_string(entry));
        return false;
    }
    const PopupEntry& e = it->entries[entry - 1];
    if (e.separator || e.disabled) {
        ScriptError("choosePopup", Where(dialId, item) + " entry " + std::to_string(entry) + " cannot be chosen");
        return false;
    }
    it->value = entry;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool Pick(short dialId, short item, long value)
{
    if (Target("pick", dialId, item, {DGItemKind::UserControl}) == nullptr)
        return false;
    std::string reason;
    // Runs before the value is stored and may refuse the pick. The refusal's reason goes into the
    // script error, and the item keeps its old value.
    if (!HostUserControls::BeforePick(dialId, item, value, reason)) {
        ScriptError("pick", Where(dialId, item) + ": " + reason);
        return false;
    }
    // The control's own callback may have closed the dialog.
    Item* it = Target("pick", dialId, item, {DGItemKind::UserControl});
    if (it == nullptr)
        return false;
    it->value = value;
    // Two messages go out for one pick, tracking first. If the handler closes the dialog on the
    // first, the second Send finds nothing open and does nothing.
    Send(dialId, DGMsg_Track, item, 0);
    Send(dialId, DGMsg_Change, item, 0);
    HostUserControls::AfterPick(dialId, item);
    return true;
}

namespace {

Item* ListRowTarget(const char* action, short dialId, short item, short row)
{
    Item* it = Target(action, dialId, item, {DGItemKind::ListBox});
    if (it == nullptr)
        return nullptr;
    // Rows count from 1, so an empty list refuses each row number.
    if (row < 1 || row > static_cast<short>(it->rows.size())) {
        ScriptError(action, Where(dialId, item) + " has no row " + std::to_string(row));
        return nullptr;
    }
    return it;
}

// Selects one row; true when the selection changed.
bool SelectOnly(Item& it, short row)
{
    bool changed = false;
    for (std::size_t i = 0; i < it.rows.size(); ++i) {
        // Rows count from 1 and the vector from 0, so row 2 wants only index 1 selected. The
        // others are cleared in the same pass.
        const bool want = static_cast<short>(i + 1) == row;
        if (it.rows[i].selected != want) {
            it.rows[i].selected = want;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool ListSelect(short dialId, short item, short row)
{
    Item* it = ListRowTarget("listSelect", dialId, item, row);
    if (it == nullptr)
        return false;
    SelectOnly(*it, row);
    // Sent even when the row was already selected, unlike in ListDoubleClick.
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool ListClickCell(short dialId, short item, short row, short field)
{
    Item* it = ListRowTarget("listClickCell", dialId, item, row);
    if (it == nullptr)
        return false;
    // The click message carries the address of this local, so it is valid only while the handler
    // runs. Field 0 leaves x at 0; another field gives the left edge of its tab field.
    DGListClickData data{row, 0};
    if (field >= 1 && field <= static_cast<short>(it->tabs.size()))
        data.x = it->tabs[field - 1].begPos;
    else if (field != 0) {
        // Reported before the row is selected, so a wrong field leaves the selection as it was and
        // sends no message.
        ScriptError("listClickCell", Where(dialId, item) + " has no tab field " + std::to_string(field));
        return false;
    }
    SelectOnly(*it, row);
    Send(dialId, DGMsg_Change, item, 0);
    // The change handler may have closed the dialog, and then no click follows.
    if (IsOpen(dialId))
        Send(dialId, DGMsg_Click, item, reinterpret_cast<DGMessageData>(&data));
    return true;
}

bool ListDoubleClick(short dialId, short item, short row)
{
    Item* it = ListRowTarget("listDoubleClick", dialId, item, row);
    if (it == nullptr)
        return false;
    // Double-clicking the row that is already the only selected one sends just the double-click;
    // otherwise the change comes first.
    if (SelectOnly(*it, row))
        Send(dialId, DGMsg_Change, item, 0);
    if (IsOpen(dialId))
        Send(dialId, DGMsg_DoubleClick, item, row);
    return true;
}

bool ListViewSelect(short dialId, short item, short pos)
{
    Item* it = Target("listViewSelect", dialId, item, {DGItemKind::ListView});
    if (it == nullptr)
        return false;
    // Entries count from 1, so 0 cannot be used to clear the selection.
    if (pos < 1 || pos > static_cast<short>(it->viewItems.size())) {
        ScriptError("listViewSelect", Where(dialId, item) + " has no entry " + std::to_string(pos));
        return false;
    }
    it->viewSelected = pos;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool ListViewDoubleClick(short dialId, short item, short pos)
{
    // Goes through the single selection first, so a change message precedes the double-click even
    // when the entry was already selected.
    if (!ListViewSelect(dialId, item, pos))
        return false;
    if (IsOpen(dialId))
        Send(dialId, DGMsg_DoubleClick, item, pos);
    return true;
}

bool TreeSelect(short dialId, short item, int node)
{
    Item* it = Target("treeSelect", dialId, item, {DGItemKind::TreeView});
    if (it == nullptr)
        return false;
    // The id must belong to an existing node. 0 gets no special treatment here, unlike in
    // DGTreeViewSelectItem, where it clears the selection.
    if (std::none_of(it->nodes.begin(), it->nodes.end(), [node](const TreeNode& n) { return n.id == node; })) {
        ScriptError("treeSelect", Where(dialId, item) + " has no node " + std::to_string(node));
        return false;
    }
    it->treeSelected = node;
    Send(dialId, DGMsg_Change, item, 0);
    return true;
}

bool ClickUserItem(short dialId, short item)
{
    if (Target("clickUserItem", dialId, item, {DGItemKind::UserItem}) == nullptr)
        return false;
    Send(dialId, DGMsg_Click, item, 0);
    return true;
}

bool Resize(short dialId, short dx, short dy)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr || !d->resizable) {
        ScriptError("resize", "dialog " + std::to_string(dialId) + (d ? " is not resizable" : " is not open"));
        return false;
    }
    // dx and dy are differences, not the new size: a width of 300 with dx -20 becomes 280. The
    // size is stored first, so the handler already finds the new one.
    d->width = static_cast<short>(d->width + dx);
    d->height = static_cast<short>(d->height + dy);
    DGResizeData data{2, 0, dx, dy};
    Send(dialId, DGMsg_Resize, 0, reinterpret_cast<DGMessageData>(&data));
    return true;
}

bool Redraw(short dialId, short item)
{
    // Drawing is not user input, so hidden and disabled items are accepted.
    Item* it = Target("redraw", dialId, item, {DGItemKind::UserItem, DGItemKind::ListBox, DGItemKind::ListView}, true);
    if (it == nullptr)
        return false;
    if (it->kind == DGItemKind::UserItem) {
        DGUpdateData data{it->rect, 0, 0, false};
        Send(dialId, DGMsg_Update, item, reinterpret_cast<DGMessageData>(&data));
        return true;
    }
    if (it->kind == DGItemKind::ListView) {
        // Owner-drawn list-view items each get an update over their image
        // (row: the item's position from 1).
        const short imageWidth = it->imageWidth, imageHeight = it->imageHeight;
        // The count is fixed before the first update, so entries that a handler adds are left out
        // of this pass.
        const short count = static_cast<short>(it->viewItems.size());
        for (short pos = 1; pos <= count && IsOpen(dialId); ++pos) {
            // Looked up again for each entry, because the handler of the last update may have
            // changed or removed the entries. A position that no longer exists is skipped.
            const Item* now = FindItem(dialId, item);
            if (now == nullptr || pos > static_cast<short>(now->viewItems.size()) || !now->viewItems[pos - 1].ownerDraw)
                continue;
            DGUpdateData data{{0, 0, imageWidth, imageHeight}, pos, 0, false};
            Send(dialId, DGMsg_Update, item, reinterpret_cast<DGMessageData>(&data));
        }
        return true;
    }
    // Owner-drawn list cells each get an update.
    const std::vector<TabField> tabs = it->tabs;
    const short rows = static_cast<short>(it->rows.size());
    for (short r = 1; r <= rows && IsOpen(dialId); ++r)
        for (short f = 1; f <= static_cast<short>(tabs.size()); ++f) {
            if (!tabs[f - 1].ownerDraw)
                continue;
            const short h = it->rowHeight;
            // The field gives the left and right edges, and the row gives the top and bottom: with
            // a row height of 18, row 2 spans 18 to 36.
            DGUpdateData data{{tabs[f - 1].begPos, static_cast<short>((r - 1) * h), tabs[f - 1].endPos,
                               static_cast<short>(r * h)},
                              r, f, tabs[f - 1].separator};
            Send(dialId, DGMsg_Update, item, reinterpret_cast<DGMessageData>(&data));
        }
    return true;
}

bool Idle(short dialId, int n)
{
    Dialog* d = FindOpen(dialId);
    if (d == nullptr) {
        ScriptError("idle", "dialog " + std::to_string(dialId) + " is not open");
        return false;
    }
    // Checked before each message, so a handler that closes the dialog or turns idle messages off
    // stops the rest, and the result is still true. IsOpen must come first, because FindMutable
    // returns null once the dialog is gone.
    for (int i = 0; i < n && IsOpen(dialId) && FindMutable(dialId)->idleEnabled; ++i)
        Send(dialId, DGMsg_Idle, 0, 0);
    return true;
}

void IdleModeless()
{
    for (short id : OpenDialogs()) {
        // An earlier handler in this loop may have closed this dialog, so each id is looked up
        // again. Tab pages are opened as modeless, so they get idle messages too when theirs are
        // enabled.
        const Dialog* d = FindMutable(id);
        if (d != nullptr && !d->modal && d->idleEnabled)
            Send(id, DGMsg_Idle, 0, 0);
    }
}

bool TopStatus(short dialId, long long data)
{
    Dialog* d = FindOpen(dialId);
    // Only modeless dialogs get this message; a modal one is refused with the same error as one
    // that is not open.
    if (d == nullptr || d->modal) {
        ScriptError("topStatus", "dialog " + std::to_string(dialId) + " is not an open modeless dialog");
        return false;
    }
    Send(dialId, DGMsg_TopStatus, 0, data);
    return true;
}

namespace {
// These two switches are read by the number formatting. With both on, 1234.5 with three decimals
// reads 1.234,500; with only grouping on it reads 1,234.500.
bool gDecimalComma = false;
bool gGrouping = false;
}  // namespace

void SetDecimalComma(bool on) { gDecimalComma = on; }
void SetThousandsGrouping(bool on) { gGrouping = on; }
bool DecimalComma() { return gDecimalComma; }
bool ThousandsGrouping() { return gGrouping; }

void Reset()
{
    // Drops the dialogs without close messages and without recording modal runs. Pointers from
    // Open or Find are invalid afterwards.
    S().open.clear();
    S().modalStack.clear();
    S().messages.clear();
    S().runs.clear();
    HostUserControls::Reset();
    HostDrawing::Reset();
    // The switches are process-wide, so leaving them on would change the number texts of whatever
    // runs next.
    gDecimalComma = false;
    gGrouping = false;
    OS::SetModifierKeys(0);
}

}  // namespace HostDialogs
