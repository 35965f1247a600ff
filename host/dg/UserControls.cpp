/*
 * Holds, per dialog item, the control installed on it and the observers attached to it, in two
 * maps keyed by dialog and item number. Install creates a control, the style and colour calls
 * change it, BeforePick checks a value and AfterPick tells the observers. Neither of the last two
 * stores the value: it lives in the dialog item, where DG::UserControl reads and writes it. Forget
 * removes one dialog's entries.
 */
#include "host/dg/UserControls.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "host/types/CallLog.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

using Key = std::pair<short, short>;

struct State {
    std::map<Key, HostUserControls::Control> controls;
    // Not owned. An observer takes itself out on destruction, which keeps a dead pointer from
    // being called.
    std::map<Key, std::vector<DG::UserControlObserver*>> observers;
    // May be empty, and then an index from 1 up passes unchecked.
    std::function<bool(std::int32_t, long)> checker;
};

State& S()
{
    static State state;
    return state;
}

std::string Where(short dialId, short item)
{
    return "dialog " + std::to_string(dialId) + " item " + std::to_string(item);
}

// A control the add-on styles or colours: the item must be one.
HostUserControls::Control* Styled(const char* call, short dialId, short item)
{
    HostCalls::Enter(call, std::to_string(dialId) + " " + std::to_string(item));
    auto it = S().controls.find({dialId, item});
    // An entry alone is not enough: the dialog must be open as well. Null tells the caller to
    // change nothing; the violation is already recorded here.
    if (it == S().controls.end() || !HostDialogs::IsOpen(dialId)) {
        HostLog::RecordViolation(call, Where(dialId, item) + " is no attribute control");
        return nullptr;
    }
    return &it->second;
}

// The callback's item list of a pop-up control: request 3 for the size, then
// request 4 into a buffer of that size. Answers false with a reason for a
// list the host cannot read.
bool AskList(HostUserControls::Control& c, std::string& reason)
{
    // Cleared first, so a refused answer leaves no entries from an earlier call.
    c.numbers.clear();
    c.texts.clear();
    if (c.callback == nullptr) {
        reason = "pop-up control without a callback";
        return false;
    }
    UC257CallBackRec rec{};
    rec.message = UC257_AllSize;
    c.callback(&rec);
    const std::int32_t size = rec.size;
    constexpr std::int32_t kMax = 1 << 20;
    // The size comes from the callback, so it is bounded before it becomes an allocation: at least
    // a header, at most 1 << 20 = 1048576 bytes. The cast keeps the comparison signed; otherwise a
    // negative size would turn into a large one.
    if (size < static_cast<std::int32_t>(sizeof(UC257HeaderType)) || size > kMax) {
        reason = "callback answered an item-list size of " + std::to_string(size);
        return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size), 0);
    rec = UC257CallBackRec{};
    rec.message = UC257_FillAll;
    rec.buffer = buffer.data();
    rec.size = size;
    c.callback(&rec);
    UC257HeaderType head;
    std::memcpy(&head, buffer.data(), sizeof head);
    const std::size_t room = (buffer.size() - sizeof head) / sizeof(UC257ItemType);
    // `room` is the number of whole items after the header. The negative test must come before the
    // cast, which would turn -1 into a huge count.
    if (head.kind != UC257_HeaderKind || head.count < 0 || static_cast<std::size_t>(head.count) > room) {
        reason = "callback filled a malformed item list";
        return false;
    }
    for (std::int32_t i = 0; i < head.count; ++i) {
        UC257ItemType rec1;
        std::memcpy(&rec1, buffer.data() + sizeof head + i * sizeof(UC257ItemType), sizeof rec1);
        // Ends the text inside the record even if the callback filled it to the last byte.
        rec1.text[sizeof rec1.text - 1] = '\0';
        c.numbers.push_back(rec1.number);
        c.texts.push_back(GS::UniString(rec1.text).ToCStr(GS::CC_UTF8));
    }
    return true;
}

}  // namespace

void UC257SetColor(short dialId, short item, short which, int red, int green, int blue)
{
    HostUserControls::Control* c = Styled("UC257SetColor", dialId, item);
    if (c == nullptr)
        return;
    if (which < 0 || which > 2) {
        HostLog::RecordViolation("UC257SetColor", "colour number " + std::to_string(which));
        return;
    }
    c->colours[which][0] = red;
    c->colours[which][1] = green;
    c->colours[which][2] = blue;
    c->coloured[which] = true;
}

void UC257SetStyle(short dialId, short item, short style)
{
    if (HostUserControls::Control* c = Styled("UC257SetStyle", dialId, item))
        c->style = style;
}

void UC261SetStyle(short dialId, short item, short style)
{
    if (HostUserControls::Control* c = Styled("UC261SetStyle", dialId, item))
        c->style = style;
}

namespace DG {

// An observer may be attached to several controls and nothing records which, so the lists are all
// searched.
UserControlObserver::~UserControlObserver()
{
    // An observer that goes away without detaching is never called again.
    for (auto& [key, list] : S().observers)
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
void UserControlObserver::UserControlChanged(const UserControl&) {}
void UserControlObserver::UserControlTrackExited(const UserControl&) {}

long UserControl::GetValue() const
{
    const HostDialogs::Item* it = HostDialogs::FindItem(dialId_, item_);
    return it != nullptr ? it->value : 0;
}

void UserControl::SetValue(long value)
{
    // FindItem gives a const pointer. The write goes straight to the item, without BeforePick's
    // check or a call to the observers.
    auto* it = const_cast<HostDialogs::Item*>(HostDialogs::FindItem(dialId_, item_));
    if (it == nullptr) {
        HostLog::RecordViolation("DG::UserControl::SetValue", Where(dialId_, item_) + " does not exist");
        return;
    }
    it->value = value;
}

void UserControl::Attach(UserControlObserver& observer)
{
    auto& list = S().observers[{dialId_, item_}];
    if (std::find(list.begin(), list.end(), &observer) == list.end())
        list.push_back(&observer);
}

void UserControl::Detach(UserControlObserver& observer)
{
    auto& list = S().observers[{dialId_, item_}];
    list.erase(std::remove(list.begin(), list.end(), &observer), list.end());
}

}  // namespace DG

namespace HostUserControls {

std::int32_t AttributeTypeOf(std::int32_t kind)
{
    // Answers 0 for a kind without an attribute table. The pop-up is among these, which is why
    // Install tests for it apart.
    switch (kind) {
    case APIUserControlType_Pen:
    case APIUserControlType_PenWithNull: return 1;
    case APIUserControlType_Fill: return 4;
    case APIUserControlType_Material: return 6;
    case APIUserControlType_Layer: return 2;
    case APIUserControlType_LineTypeWithoutSymbol:
    case APIUserControlType_LineType: return 3;
    case APIUserControlType_Profile: return 9;
    default: return 0;
    }
}

bool Install(std::int32_t kind, short dialId, short item, UC257CallBackProc callback, short style)
{
    const char* call = "ACAPI_Interface 'SUCC'";
    const HostDialogs::Item* it = HostDialogs::FindItem(dialId, item);
    if (it == nullptr) {
        HostLog::RecordViolation(call, Where(dialId, item) + " does not exist");
        return false;
    }
    // An item that is already a user control passes, so installing again is allowed.
    if (it->kind != DGItemKind::UserItem && it->kind != DGItemKind::UserControl) {
        HostLog::RecordViolation(call, Where(dialId, item) + " is a " + DGItemKindName(it->kind));
        return false;
    }
    if (kind != APIUserControlType_PopUp && AttributeTypeOf(kind) == 0) {
        HostLog::RecordViolation(call, "unknown control kind " + std::to_string(kind));
        return false;
    }
    if (kind == APIUserControlType_PopUp && callback == nullptr) {
        HostLog::RecordViolation(call, "pop-up control without a callback");
        return false;
    }
    // Changed after the last check, so a refused install leaves the item as it was.
    const_cast<HostDialogs::Item*>(it)->kind = DGItemKind::UserControl;
    Control c;
    c.dialId = dialId;
    c.item = item;
    c.kind = kind;
    c.callback = callback;
    c.style = style;
    // Replaces an earlier control whole, its style and colours included; the observers sit in
    // another map and stay.
    S().controls[{dialId, item}] = c;
    return true;
}

const Control* Find(short dialId, short item)
{
    auto it = S().controls.find({dialId, item});
    return it != S().controls.end() ? &it->second : nullptr;
}

bool BeforePick(short dialId, short item, long value, std::string& reason)
{
    auto it = S().controls.find({dialId, item});
    if (it == S().controls.end())
        return true;  // a resource user control without 'SUCC': the value alone
    Control& c = it->second;
    if (c.kind == APIUserControlType_PopUp) {
        // Asked anew for each pick, since the callback's answer may have changed.
        if (!AskList(c, reason))
            return false;
        // 0 passes without being in the list.
        if (value != 0 && std::find(c.numbers.begin(), c.numbers.end(), value) == c.numbers.end()) {
            reason = "the pop-up has no entry " + std::to_string(value);
            return false;
        }
        return true;
    }
    // Pens with the null entry take index 0 as well.
    if (value == 0 && c.kind == APIUserControlType_PenWithNull)
        return true;
    // Values below 1 are refused before the checker sees them. Layer index 5 asks checker(2, 5).
    if (value < 1 || (S().checker && !S().checker(AttributeTypeOf(c.kind), value))) {
        reason = "the attribute table has no index " + std::to_string(value) + " for control kind " +
                 std::to_string(c.kind);
        return false;
    }
    return true;
}

void AfterPick(short dialId, short item)
{
    auto found = S().observers.find({dialId, item});
    if (found == S().observers.end())
        return;
    const DG::UserControl source(dialId, item);
    // An observer may detach itself while it is told: walk a copy and skip the
    // ones gone meanwhile.
    const std::vector<DG::UserControlObserver*> copy = found->second;
    // Two rounds: the whole copy hears of the change before the first is told that tracking ended.
    // An observer attached meanwhile is not in the copy and waits for the next pick.
    for (DG::UserControlObserver* o : copy) {
        // Looked up again for each observer, because a callback may have led to Forget, which
        // would leave a kept reference dangling.
        const auto& now = S().observers[{dialId, item}];
        if (std::find(now.begin(), now.end(), o) != now.end())
            o->UserControlChanged(source);
    }
    for (DG::UserControlObserver* o : copy) {
        const auto& now = S().observers[{dialId, item}];
        if (std::find(now.begin(), now.end(), o) != now.end())
            o->UserControlTrackExited(source);
    }
}

void Forget(short dialId)
{
    // erase answers the next entry; stepping on from an erased iterator would be invalid.
    for (auto it = S().controls.begin(); it != S().controls.end();)
        it = it->first.first == dialId ? S().controls.erase(it) : std::next(it);
    for (auto it = S().observers.begin(); it != S().observers.end();)
        it = it->first.first == dialId ? S().observers.erase(it) : std::next(it);
}

void SetAttributeChecker(std::function<bool(std::int32_t, long)> checker) { S().checker = std::move(checker); }

void Reset()
{
    // Kept aside because the new State has an empty checker.
    auto checker = S().checker;
    S() = State();
    S().checker = std::move(checker);
}

}  // namespace HostUserControls
