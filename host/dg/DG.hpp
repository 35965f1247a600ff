// The dialog manager as the add-on sees it: modal and modeless dialogs built
// from dialog resources, their items, alerts, the colour picker, the mouse
// state and number formatting. Every call only changes the headless model in
// DialogManager; user actions come from the scripted user. A call on an item
// the dialog lacks, or one its kind does not take, is a violation.
#pragma once

#include <cstdint>

#include "host/gsroot/UniString.hpp"

using GSResModule = std::int32_t;

using DGUserData = long long;
using DGMessageData = long long;
// (message, dialog id, item, user data, message data) -> answer
using DGDialCallBack = short (*)(short message, short dialId, short item, DGUserData userData,
                                 DGMessageData msgData);

// Message numbers of dialog callbacks.
enum DGMessage : short {
    DGMsg_Idle = 0,
    DGMsg_Init = 1,
    DGMsg_Close = 3,
    DGMsg_Click = 4,
    DGMsg_DoubleClick = 5,
    DGMsg_Change = 6,
    DGMsg_Track = 7,
    DGMsg_Resize = 13,
    DGMsg_TopStatus = 15,
    DGMsg_Update = 16,
};

// Message data of a list click: the row (from 1) and x in list coordinates.
struct DGListClickData {
    short row;
    short x;
};

// Message data of a resize: sub-message 2 ends a resize.
struct DGResizeData {
    short subMessage;
    short flag;
    short dx;
    short dy;
};

struct DGRect {
    short left;
    short top;
    short right;
    short bottom;
};

// Message data of an update: a user item's rectangle, or one list cell.
struct DGUpdateData {
    DGRect rect;
    short row;       // list cells: row from 1; 0 for a user item
    short tabField;  // list cells: field from 1
    bool separator;
};

// Modifier flags reported with the mouse position.
enum DGModifierFlag : short {
    DGMod_Control = 1,
    DGMod_Alternate = 2,
    DGMod_Shift = 4,
};

struct DGMousePosData {
    short dialog;
    short item;
    short h;
    short v;
    short modifiers;
};

struct DGColor16 {
    unsigned short red;
    unsigned short green;
    unsigned short blue;
};

struct DGUnitData {
    short lengthUnit;      // 0 metres
    short lengthDecimals;  // 3
    short angleUnit;       // 0 decimal degrees
    short angleDecimals;   // 2
    char decimalSeparator;
    char groupSeparator;  // 0: no grouping
};

constexpr short DG_ALL_ROWS = 0;   // list deletion of every row
constexpr short DG_LIST_END = -1;  // append position of lists and pop-ups

// ---- dialogs -------------------------------------------------------------
// Runs a modal dialog to its end; answers the closing item (0 when aborted or
// when the resource is missing).
short DGModalDialog(GSResModule dialModule, short resId, GSResModule iconModule, DGDialCallBack callback,
                    DGUserData userData);
// Opens a modeless dialog (its init message is sent before this returns);
// answers its id, 0 when the resource is missing or already open.
short DGModelessInit(GSResModule dialModule, short resId, GSResModule iconModule, DGDialCallBack callback,
                     DGUserData userData, short flag);
void DGModelessClose(short dialId);
void DGShowModelessDialog(short dialId, short behind);
void DGHideModelessDialog(short dialId);
bool DGIsModelessDialogVisible(short dialId);
// Closes the running modal dialog with item 0 once its handler returns.
void DGAbortModalDialog(short dialId);
// Idle messages (message 0) on or off for a dialog.
void DGEnableMessage(short dialId, short item, short message, short flag);

void DGSetDialogTitle(short dialId, const GS::UniString& title);
GS::UniString DGGetDialogTitle(short dialId);
void DGSetDialogClientSize(short dialId, short width, short height, short anchor, bool keepPosition);
void DGGetDialogClientSize(short dialId, short* width, short* height);
void DGSetDialogClientPosition(short dialId, short h, short v);
void DGGetDialogClientPosition(short dialId, short* h, short* v);
void DGSetDialogFramePosition(short dialId, short h, short v);
void DGRedrawDialog(short dialId);
void DGResetDialogRectangles(short dialId);
// Forgets the remembered rectangles of every dialog (recorded only).
void DGResetDialogRectangles();
// Item -1 gives the focus to the dialog itself.
void DGSetFocus(short dialId, short item);
short DGGetFocus(short dialId);

// ---- every item ----------------------------------------------------------
// Item 0 stands for every item of the dialog.
void DGSetItemEnable(short dialId, short item, bool enable);
void DGEnableItem(short dialId, short item);
void DGDisableItem(short dialId, short item);
bool DGIsItemEnabled(short dialId, short item);
void DGShowItem(short dialId, short item);
void DGHideItem(short dialId, short item);
bool DGIsItemVisible(short dialId, short item);
void DGSetItemFont(short dialId, short item, short fontCode);
void DGSetItemHelpIndex(short dialId, short item, short helpIndex);
void DGRedrawItem(short dialId, short item);
DGRect DGGetItemRect(short dialId, short item);
void DGMoveItem(short dialId, short item, short dh, short dv);
void DGGrowItem(short dialId, short item, short dh, short dv);

// Texts: buttons, static texts, group boxes, check boxes, radios, text edits.
void DGSetItemText(short dialId, short item, const GS::UniString& text);
GS::UniString DGGetItemText(short dialId, short item);

// Whole numbers: check boxes, radios, integer edits, progress bars, attribute
// controls, pop-ups (the selected entry).
void DGSetItemValLong(short dialId, short item, long value);
long DGGetItemValLong(short dialId, short item);
void DGSetItemMinLong(short dialId, short item, long value);
void DGSetItemMaxLong(short dialId, short item, long value);
// Reals: real, length and angle edits.
void DGSetItemValDouble(short dialId, short item, double value);
double DGGetItemValDouble(short dialId, short item);
void DGSetItemMinDouble(short dialId, short item, double value);
void DGSetItemMaxDouble(short dialId, short item, double value);

void DGSetCheckBoxState(short dialId, short item, bool checked);
bool DGGetCheckBoxState(short dialId, short item);
// The checked radio item of a group, 0 when none.
short DGGetCheckedRadio(short dialId, short group);

// Pictures and icons: a picture or icon resource number.
void DGSetItemPicture(short dialId, short item, GSResModule module, short pictureId);
short DGGetItemPicture(short dialId, short item);

// ---- pop-ups -------------------------------------------------------------
// Inserts an empty entry before `pos` (DG_LIST_END appends).
void DGPopUpInsertItem(short dialId, short item, short pos);
void DGPopUpInsertSeparator(short dialId, short item, short pos);
void DGPopUpDeleteItem(short dialId, short item, short pos);  // DG_ALL_ROWS deletes all
short DGPopUpGetItemCount(short dialId, short item);
void DGPopUpSetItemText(short dialId, short item, short pos, const GS::UniString& text);
GS::UniString DGPopUpGetItemText(short dialId, short item, short pos);
void DGPopUpSelectItem(short dialId, short item, short pos);
short DGPopUpGetSelected(short dialId, short item);
// Status 2 disables the entry.
void DGPopUpSetItemStatus(short dialId, short item, short pos, short status);

// ---- list boxes ----------------------------------------------------------
enum DGTabJustification : short { DGTab_Left = 0, DGTab_Center = 256 };
enum DGTabTruncation : short { DGTab_NoTruncate = 0, DGTab_EndTruncate = 4096 };

void DGListSetTabFieldCount(short dialId, short item, short count);
short DGListGetTabFieldCount(short dialId, short item);
void DGListSetTabFieldData(short dialId, short item, short field, short begPos, short endPos, short justification,
                           short truncation, bool separator, bool enabled);
void DGListGetTabFieldBounds(short dialId, short item, short field, short* begPos, short* endPos);
void DGListSetTabFieldOwnerDrawFlag(short dialId, short item, short field, bool ownerDraw);
void DGListSetItemHeight(short dialId, short item, short height);
void DGListInsertItem(short dialId, short item, short row);  // DG_LIST_END appends
void DGListDeleteItem(short dialId, short item, short row);  // DG_ALL_ROWS deletes every row
short DGListGetItemCount(short dialId, short item);
void DGListSetTabItemText(short dialId, short item, short row, short field, const GS::UniString& text);
GS::UniString DGListGetTabItemText(short dialId, short item, short row, short field);
void DGListSetTabItemIcon(short dialId, short item, short row, short field, GSResModule module, short iconId);
short DGListGetTabItemIcon(short dialId, short item, short row, short field);
void DGListSetItemUserData(short dialId, short item, short row, long long value);
long long DGListGetItemUserData(short dialId, short item, short row);
void DGListSetItemColor(short dialId, short item, short row, DGColor16 text);
void DGListSetItemBackground(short dialId, short item, short row, DGColor16 background);
void DGListSetItemStyle(short dialId, short item, short row, short style);
void DGListSelectItem(short dialId, short item, short row);
void DGListDeselectItem(short dialId, short item, short row);  // DG_ALL_ROWS: every row
// The first selected row at or after `startRow`, 0 when none.
short DGListGetSelected(short dialId, short item, short startRow);
// Shows a dialog item over one tab field of the selected row; item 0 removes it.
void DGListSetDialItemOnTabField(short dialId, short item, short field, short dialItem);
void DGListRedrawItem(short dialId, short item, short row);
// Drawing of a list, list view or tree view suspended and resumed; a refill
// while suspended gives one redraw.
void DGDisableDraw(short dialId, short item);
void DGEnableDraw(short dialId, short item);

// ---- list views ----------------------------------------------------------
void DGListViewInsertItem(short dialId, short item, short pos);
void DGListViewDeleteItem(short dialId, short item, short pos);  // DG_ALL_ROWS: all
short DGListViewGetItemCount(short dialId, short item);
void DGListViewSetItemText(short dialId, short item, short pos, const GS::UniString& text);
void DGListViewSetItemUserData(short dialId, short item, short pos, long long value);
long long DGListViewGetItemUserData(short dialId, short item, short pos);
void DGListViewSetItemOwnerDrawFlag(short dialId, short item, short pos, bool ownerDraw);
void DGListViewSetImageSize(short dialId, short item, short width, short height);
void DGListViewSetItemSize(short dialId, short item, short width, short height);
void DGListViewSetViewMode(short dialId, short item, short mode);  // 0 icons, 1 rows
void DGListViewSelectItem(short dialId, short item, short pos);
short DGListViewGetSelected(short dialId, short item);
void DGListViewEnableDraw(short dialId, short item);
void DGListViewDisableDraw(short dialId, short item);

// ---- tree views ----------------------------------------------------------
constexpr int DG_TREE_ROOT = 0;
// Answers the new node's id (from 1); parent DG_TREE_ROOT for a top node.
int DGTreeViewInsertItem(short dialId, short item, int parent, const GS::UniString& text, short iconId);
void DGTreeViewDeleteAll(short dialId, short item);
short DGTreeViewGetItemCount(short dialId, short item);
void DGTreeViewSelectItem(short dialId, short item, int node);
int DGTreeViewGetSelected(short dialId, short item);
GS::UniString DGTreeViewGetItemText(short dialId, short item, int node);

// ---- rich edits and tab controls -----------------------------------------
void DGRichEditSetText(short dialId, short item, const GS::UniString& text);
void DGRichEditSetFont(short dialId, short item, const GS::UniString& family, short size);
// The page dialog id of a tab (from 1) of a tab control.
short DGTabControlGetTabPageId(short dialId, short item, short tab);

// ---- alerts, colours, mouse ----------------------------------------------
// kind -1 error, -2 question, -3 information; an empty caption is no button.
// Answers the pressed button, 1 to 3.
short DGAlert(short kind, const GS::UniString& title, const GS::UniString& large, const GS::UniString& small,
              const GS::UniString& button1, const GS::UniString& button2, const GS::UniString& button3);
// Answers 1 with the chosen colour, 0 when cancelled (colour untouched).
short DGGetColor(const GS::UniString& title, DGColor16* colour);
// The scripted modifier flags (DGModifierFlag) of the current mouse state.
void DGGetMousePosition(short dialId, DGMousePosData* pos);

// ---- number formatting ---------------------------------------------------
// Format 8 or 9: plain decimal.
GS::UniString DGLongToString(long value, short format);
// Format 3: three decimals; format 6: four.
GS::UniString DGDoubleToString(double value, short format);
GS::UniString DGDoubleToStringUnit(const DGUnitData* unit, double value, short format);
void DGGetUnit(DGUnitData* unit);
