// The host's attribute controls and pop-up user controls. A user item of a
// dialog becomes one through 'SUCC': an attribute control (pens, fills,
// materials, layers, line types, profiles) whose value is the attribute
// index, or a pop-up user control (kind 5) whose entries the add-on's
// callback describes on request. The scripted user picks in both; observers
// attached to a control hear of the change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/gsroot/UniString.hpp"

// The 'SUCC' record: 8 bytes.
struct API_UCCallbackType {
    std::int32_t type;  // control kind
    std::int16_t dialogID;
    std::int16_t itemID;
};
static_assert(sizeof(API_UCCallbackType) == 8);

// Control kinds of 'SUCC'.
enum API_UCType : std::int32_t {
    APIUserControlType_Pen = 0,
    APIUserControlType_PenWithNull = 1,
    APIUserControlType_Fill = 2,
    APIUserControlType_PopUp = 5,
    APIUserControlType_Material = 17,
    APIUserControlType_Layer = 18,
    APIUserControlType_LineTypeWithoutSymbol = 20,
    APIUserControlType_LineType = 21,
    APIUserControlType_Profile = 26,
};

// Requests the host sends to a pop-up user control's callback.
enum UC257Request : std::int32_t {
    UC257_ItemSize = 1,  // size of the item the record names
    UC257_FillItem = 2,  // fill that item into the buffer
    UC257_AllSize = 3,   // size of all items
    UC257_FillAll = 4,   // fill all items into the buffer
};

struct UC257CallBackRec {
    std::int32_t message;     // UC257Request
    std::int32_t itemNumber;  // requests 1 and 2: the item; 0 otherwise
    void* buffer;             // requests 2 and 4: where to write
    std::int32_t size;        // requests 1 and 3: set by the callback; 2 and 4: the buffer's size
    std::int32_t reserved;
};

constexpr std::int32_t UC257_HeaderKind = 128;
constexpr std::uint32_t UC257_ItemFlags = 0x80010000u;

// The list a callback fills: one header, then one record per item. Texts are
// C texts in the application encoding.
struct UC257HeaderType {
    std::int32_t kind;   // UC257_HeaderKind
    std::int32_t count;  // item records following
    char name[32];
};

struct UC257ItemType {
    std::int32_t number;
    std::int32_t number2;  // the number again
    std::uint32_t flags;   // UC257_ItemFlags
    std::int32_t reserved;
    char text[256];
    char text2[32];
    char text3[32];
};

using UC257CallBackProc = void (*)(UC257CallBackRec* rec);

// Colours and styles of attribute controls, recorded for tests.
void UC257SetColor(short dialId, short item, short which, int red, int green, int blue);
void UC257SetStyle(short dialId, short item, short style);
void UC261SetStyle(short dialId, short item, short style);

namespace DG {

class UserControl;

// Hears of picks in a user control it is attached to.
class UserControlObserver {
public:
    virtual ~UserControlObserver();
    virtual void UserControlChanged(const UserControl& source);
    virtual void UserControlTrackExited(const UserControl& source);
};

// A user control of a dialog or panel, by dialog id and item.
class UserControl {
public:
    UserControl(short dialId, short item) : dialId_(dialId), item_(item) {}
    short GetPanelId() const { return dialId_; }
    short GetId() const { return item_; }
    long GetValue() const;
    void SetValue(long value);
    void Attach(UserControlObserver& observer);
    void Detach(UserControlObserver& observer);

private:
    short dialId_;
    short item_;
};

}  // namespace DG

namespace HostUserControls {

struct Control {
    short dialId = 0;
    short item = 0;
    std::int32_t kind = -1;
    short style = 0;         // UC257SetStyle / UC261SetStyle / pop-up style
    int colours[3][3] = {};  // UC257SetColor: colour 0..2, red green blue
    bool coloured[3] = {false, false, false};
    UC257CallBackProc callback = nullptr;
    // Pop-up controls: the entries the callback gave at the last pick.
    std::vector<std::int32_t> numbers;
    std::vector<std::string> texts;  // UTF-8
};

// Makes a dialog's item a control ('SUCC'); false (with a violation) when the
// dialog or item is missing, the item is no user item, or the kind unknown.
bool Install(std::int32_t kind, short dialId, short item, UC257CallBackProc callback, short style);
const Control* Find(short dialId, short item);
// The host's reaction to a scripted pick, before the value is set: an index
// the attribute table lacks, or an entry the pop-up's list lacks, is refused.
bool BeforePick(short dialId, short item, long value, std::string& reason);
// After the pick's messages: the attached observers hear of it.
void AfterPick(short dialId, short item);
// A dialog closed: its controls go.
void Forget(short dialId);
// The attribute table check: does attribute `type` have `index`? Installed by
// the project side; without it every index is accepted.
void SetAttributeChecker(std::function<bool(std::int32_t attrType, long index)> checker);
// The attribute type a control kind shows, 0 for pop-ups and unknown kinds.
std::int32_t AttributeTypeOf(std::int32_t kind);
void Reset();

}  // namespace HostUserControls
