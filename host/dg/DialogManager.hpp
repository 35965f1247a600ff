// The headless dialog manager: the model of every open dialog, the message
// dispatch, and the driver side -- the user actions a scripted user performs,
// each sending the messages a person's action would. Tests read every field
// of the model and the order of the messages sent.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dg/DG.hpp"
#include "host/dg/ItemKinds.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/UniString.hpp"

namespace HostDialogs {

struct PopupEntry {
    GS::UniString text;
    bool separator = false;
    bool disabled = false;
};

struct TabField {
    short begPos = 0;
    short endPos = 0;
    short justification = 0;
    short truncation = 0;
    bool separator = false;
    bool enabled = true;
    bool ownerDraw = false;
    short dialItem = 0;  // item shown over this field of the selected row
};

struct ListRow {
    std::vector<GS::UniString> cells;  // one per tab field
    std::vector<short> icons;
    long long userData = 0;
    DGColor16 textColour{0, 0, 0};
    DGColor16 background{0xFFFF, 0xFFFF, 0xFFFF};
    short style = 0;
    bool selected = false;
};

struct ListViewEntry {
    GS::UniString text;
    long long userData = 0;
    bool ownerDraw = false;
};

struct TreeNode {
    int id = 0;
    int parent = 0;
    GS::UniString text;
    short icon = 0;
};

struct Item {
    short number = 0;
    DGItemKind kind = DGItemKind::StaticText;
    short radioGroup = 0;
    GS::UniString text;
    long value = 0;
    double realValue = 0.0;
    bool hasMin = false;
    bool hasMax = false;
    double min = 0.0;
    double max = 0.0;
    bool enabled = true;
    bool visible = true;
    short font = 0;
    short helpIndex = 0;
    short picture = 0;
    DGRect rect{0, 0, 0, 0};
    int redraws = 0;
    // pop-ups
    std::vector<PopupEntry> entries;
    // list boxes
    std::vector<TabField> tabs;
    std::vector<ListRow> rows;
    short rowHeight = 0;
    bool drawSuspended = false;
    bool changedWhileSuspended = false;
    // list views
    std::vector<ListViewEntry> viewItems;
    short imageWidth = 0, imageHeight = 0, viewItemWidth = 0, viewItemHeight = 0, viewMode = 0;
    short viewSelected = 0;
    // tree views
    std::vector<TreeNode> nodes;
    int nextNode = 1;
    int treeSelected = 0;
    // rich edits
    GS::UniString fontFamily;
    short fontSize = 0;
    // tab controls
    std::vector<short> tabPages;
};

struct Dialog {
    short id = 0;  // the resource number
    bool modal = false;
    DGDialCallBack callback = nullptr;
    DGUserData userData = 0;
    GS::UniString title;
    short width = 0;
    short height = 0;
    bool resizable = false;
    short h = 0, v = 0;  // client position
    short focus = 0;  // 0: not set; -1: the dialog itself
    bool idleEnabled = false;
    bool visible = true;
    bool enabled = true;  // item 0: every item
    bool abortRequested = false;
    bool closing = false;
    short parent = 0;  // a tab page: the dialog whose tab control holds it
    int redraws = 0;
    std::vector<Item> items;

    Item* FindItem(short number);
};

struct SentMessage {
    short dialId;
    short message;
    short item;
};

// ---- observation -----------------------------------------------------------
const Dialog* Find(short dialId);
// "1-12, 15": the item numbers of a dialog, runs joined ("none" without).
std::string ItemNumbers(short dialId);
bool IsOpen(short dialId);
const Item* FindItem(short dialId, short item);
// Ids of the open dialogs, in opening order.
std::vector<short> OpenDialogs();
// The modal dialog currently running (innermost), 0 when none.
short CurrentModal();
const std::vector<SentMessage>& Messages();
void ClearMessages();
// Every modal dialog run so far: resource and result.
struct ModalRun {
    short resource;
    short result;
};
const std::vector<ModalRun>& ModalRuns();

// ---- driver: user actions ----------------------------------------------------
// Each sends the messages the action would and answers false (with a
// violation naming the mistake) when the item is missing, of the wrong kind,
// disabled or hidden.
bool Click(short dialId, short item);
// The host's own press of a default button, even when it is hidden.
bool HostClick(short dialId, short item);
bool TypeText(short dialId, short item, const GS::UniString& text);
bool TypeReal(short dialId, short item, double value);
bool TypeLong(short dialId, short item, long value);
bool Toggle(short dialId, short item);
bool ChooseRadio(short dialId, short item);
bool ChoosePopup(short dialId, short item, short entry);
// Attribute and user controls: sets the value and sends track then change.
bool Pick(short dialId, short item, long value);
bool ListSelect(short dialId, short item, short row);
bool ListClickCell(short dialId, short item, short row, short field);
bool ListDoubleClick(short dialId, short item, short row);
bool ListViewSelect(short dialId, short item, short pos);
bool ListViewDoubleClick(short dialId, short item, short pos);
bool TreeSelect(short dialId, short item, int node);
bool ClickUserItem(short dialId, short item);
bool Resize(short dialId, short dx, short dy);
bool Redraw(short dialId, short item);
// Sends n idle messages (stops when the dialog closes).
bool Idle(short dialId, int n);
// One idle message to every open modeless dialog that enabled them; the
// host sends these after each top-level action.
void IdleModeless();
// A top-status change of a modeless dialog.
bool TopStatus(short dialId, long long data);

// Sends a message through a dialog's callback and applies the host's reaction
// (a non-zero click or idle answer closes the dialog with it). Internal to the
// host, exposed for the scripted user.
short Send(short dialId, short message, short item, DGMessageData data);
// Closes a dialog: sends the close message with `item` and removes it.
void Close(short dialId, short item);

// Test switches of number formatting.
void SetDecimalComma(bool on);
void SetThousandsGrouping(bool on);
bool DecimalComma();
bool ThousandsGrouping();

// Closes every dialog without messages and resets logs and switches.
void Reset();

// Internal: opening a dialog from its definition.
// Opens a dialog built from its resource; a resource item of a kind the
// dialog manager does not know is a violation and left out.
Dialog* Open(const HostResources::DialogResource& def, bool modal, DGDialCallBack callback, DGUserData userData);
void MarkModalRun(short resource, short result);
void PushModal(short dialId);
void PopModal();

}  // namespace HostDialogs
