/*
 * Runs the modal dialogs of a SOSI import: the type lists that settle what is taken over and with
 * which pens, line types and filter distances, the results dialog that settles origin and clip
 * window, and the settings of a coordinate locator. The three list dialogs share one
 * implementation steered by a layout of item and column numbers, where 0 means that the variant
 * has no such item or column. They edit a copy of the reader's types, `shown` maps list rows to
 * that copy, and GetItems stores it back in the reader. Some choices, such as the origin, the clip
 * window and the box for all types, go into the importer while the dialog is still open. Each
 * number field with a matching attribute control forms a pair: a change in one is copied to the
 * other, through MsgChange or MsgTrack.
 */
#include "addon/3_import/sosi/SOSIDlg.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/3_import/sosi/SOSIFile.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogDraw.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"
#include "host/types/ApiAttributes.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using DlgFrame::kIconClear;
using DlgFrame::kIconExcluded;
using DlgFrame::kIconNotApplicable;
using DlgFrame::kIconSet;
constexpr short kSOSIStrings = 32570;

GS::UniString Str(short list, long index)
{
    return VF_ToUniString(DlgFrame::GetString(list, index));
}

// Reads the bytes as UTF-8, the encoding Utf8 gives back, so a text that passes through both keeps
// its letters outside ASCII.
GS::UniString Lit(const std::string& text)
{
    return GS::UniString(text.c_str(), GS::CC_UTF8);
}

std::string Utf8(const GS::UniString& s)
{
    return s.ToCStr(GS::CC_UTF8);
}

using DlgFrame::SetText;

GS::UniString PenText(short pen)
{
    return VF_ToUniString(VF_Dialog::LongToString(pen, 9));
}

GS::UniString DistText(double d)
{
    return VF_ToUniString(VF_Dialog::DoubleToString(d, 6));
}

// The header's type and index are the key of the lookup, and the zeroing keeps leftover stack
// bytes from reaching the host as further input. False when the host has no such attribute; the
// caller then leaves the cell unpainted.
bool ReadAttr(API_AttrTypeID type, short index, API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = index;
    return ACAPI_Attribute_Get(&attr) == NoError;
}

// ---- layouts ---------------------------------------------------------------

struct Column {
    // The horizontal span of one list column, with the host's codes for alignment and truncation.
    // Columns count from 1 in the host and from 0 in the tables below, so column c is entry c - 1.
    short beg, end, justification, truncation;
};

// Both object and drawing lists: include, name, own pen, colour, number,
// pen control place, filter, distance.
const Column kListColumns[] = {{6, 26, 256, 0},    {37, 177, 0, 4096}, {188, 208, 256, 0}, {214, 236, 256, 0},
                               {237, 269, 0, 0},   {270, 290, 256, 0}, {296, 316, 256, 0}, {322, 382, 0, 0}};
// The terrain list adds break lines and line types.
const Column kMeshColumns[] = {{6, 26, 256, 0},    {37, 57, 256, 0},   {68, 208, 0, 4096}, {219, 239, 256, 0},
                               {245, 267, 256, 0}, {268, 300, 0, 0},   {301, 321, 256, 0}, {332, 352, 256, 0},
                               {358, 390, 256, 0}, {391, 411, 256, 0}, {417, 437, 256, 0}, {443, 503, 0, 0}};

// Positional values: the dialog resource and its client size, then item numbers, then column
// numbers and the column count. The count must not exceed the entries of the column table the
// variant uses, 8 here and 12 for the terrain list, since InitList and ResizeList index that table
// without a check.
const SOSIDlg::Layout kGDLLayout{32539, 555, 535, 16, 5, 6, 7, 8, 9, 6, {10, 11}, {12, 13}, {14, 15}, {0, 0},
                                 {0, 0}, 17, 19, 21, 23, 24, 0, 0, 0, 0, 0, 0,
                                 1, 0, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 8};
const SOSIDlg::Layout k2DLayout{32542, 555, 540, 16, 5, 6, 7, 8, 9, 6, {10, 11}, {12, 13}, {14, 15}, {0, 0},
                                {0, 0}, 17, 19, 21, 23, 24, 0, 0, 0, 0, 0, 0,
                                1, 0, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 8};
const SOSIDlg::Layout kMeshLayout{32543, 675, 595, 17, 6, 7, 8, 9, 10, 5, {11, 12}, {13, 14}, {15, 16}, {26, 27},
                                  {28, 29}, 18, 20, 22, 24, 25, 32, 30, 31, 34, 35, 33,
                                  1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12};

}  // namespace

// ---- the choice --------------------------------------------------------------

namespace {

constexpr ImportChooseDlg::Text kChooseTexts[] = {{4, kSOSIStrings, 26}, {5, kSOSIStrings, 27},
                                                  {6, kSOSIStrings, 28}, {8, kSOSIStrings, 2},
                                                  {9, kSOSIStrings, 3},  {7, kSOSIStrings, 4}};
constexpr ImportChooseDlg::Way kChooseWays[] = {{8, 1}, {9, 2}, {7, 3}};
constexpr ImportChooseDlg::Layout kChooseLayout{32538, 500, 181, kSOSIStrings, 1, kChooseTexts, kChooseWays};

}  // namespace

SOSIChooseDlg::SOSIChooseDlg() : ImportChooseDlg(kChooseLayout) {}

// ---- the object-type lists -----------------------------------------------------

SOSIDlg::SOSIDlg(const Layout& layout) : lay(layout)
{
    Reset();
}

SOSIGDLDlg::SOSIGDLDlg() : SOSIDlg(kGDLLayout) {}
SOSI2DDlg::SOSI2DDlg() : SOSIDlg(k2DLayout) {}
SOSIMeshDlg::SOSIMeshDlg() : SOSIDlg(kMeshLayout) {}

// Drops what an earlier showing left behind. Without it the "all" buttons would keep their last
// state, and the first press after reopening could switch a flag off instead of on.
void SOSIDlg::Reset()
{
    importer = nullptr;
    types.clear();
    shown.clear();
    for (bool& t : toggles)
        t = false;
}

// The edits go to a copy of the reader's types, so leaving without GetItems keeps the reader's own
// list as it was. A null target shows nothing and returns false.
bool SOSIDlg::ShowDialog(void* target)
{
    Reset();
    importer = static_cast<SOSIFileCls*>(target);
    if (importer == nullptr)
        return false;
    types = importer->reader.oTypes;
    // Has to follow the copy, because it works on the local list and not on the reader's.
    SOSIFileCls::GlobalsToLocal(types);
    return DlgFrame::RunModal(lay.resource, DlgCallBack<SOSIDlg>, this);
}

// Rows count from 1, `shown` from 0, and `shown` holds positions in `types`: with shown = {0, 3},
// row 2 gives types[3]. Null when no row is selected. The pointer is good only until `types` is
// filled anew.
SOSIOType* SOSIDlg::Selected()
{
    const short row = DGListGetSelected(dialId, lay.list, 0);
    if (row < 1 || std::size_t(row) > shown.size())
        return nullptr;
    return &types[shown[std::size_t(row) - 1]];
}

void SOSIDlg::SetItems()
{
    const short d = dialId;
    if (Mesh())
        DGSetItemPicture(d, 5, ACAPI_GetOwnResModule(), (gIsACNorvegian || gIsACAustrian) ? 32524 : 32501);
    DlgFrame::SetCommonTexts(d, 1, kSOSIStrings);
    SetText(d, lay.heading, kSOSIStrings, lay.headingText);
    SetText(d, lay.generalHeading, kSOSIStrings, 11);
    if (Mesh()) {
        SetText(d, lay.note, kSOSIStrings, 30);
        SetText(d, lay.allTypesBox, kSOSIStrings, 31);
        SetText(d, lay.checkPrimsBox, kSOSIStrings, 32);
    }
    InitList();
    // The pen and line-type items are turned into attribute controls before the code below gives
    // them their values.
    DlgFrame::MakeAttributeControl(d, lay.defPenCtl, 0);
    if (lay.defLType != 0)
        DlgFrame::MakeAttributeControl(d, lay.defLType, 20);
    DGSetItemValDouble(d, lay.pointDist, importer->reader.pointDistance);
    DGSetItemValDouble(d, lay.lineDist, importer->reader.lineDistance);
    // The same pen goes into the number field and the colour control; DefaultPenChanged keeps the
    // two equal from here on.
    DGSetItemValLong(d, lay.defPenEdit, gMain.globalData.sosiPen);
    DGSetItemValLong(d, lay.defPenCtl, gMain.globalData.sosiPen);
    if (Mesh()) {
        DGSetCheckBoxState(d, lay.groupBox, importer->groupElements);
        DGSetItemValLong(d, lay.defLType, gMain.globalData.sosiLineType);
        DGSetCheckBoxState(d, lay.allTypesBox, importer->allTypes);
        DGSetCheckBoxState(d, lay.checkPrimsBox, importer->reader.heightsOnly);
    }
    DGRedrawItem(d, lay.list);
    DGSetDialogClientSize(d, lay.width, lay.height, 0, true);
}

// Builds the rows from `types`, at the start and again when a box changes while the dialog is
// open. Only `shown` and the rows are replaced, so the edits of a type that disappears from the
// list are kept and come back with it.
void SOSIDlg::InitList()
{
    const short d = dialId;
    // The terrain list shows only the terrain types unless all are asked for.
    shown.clear();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (!Mesh() || importer->allTypes || types[i].terrainType)
            shown.push_back(i);
    DlgFrame::MakeAttributeControl(d, lay.penCtl, 0);
    DlgFrame::MakeAttributeControl(d, lay.ltCtl, 20);
    UC257SetStyle(d, lay.penCtl, 19);
    UC261SetStyle(d, lay.ltCtl, 3);
    DGSetItemFont(d, lay.penEdit, 8);
    DGSetItemFont(d, lay.distEdit, 8);
    // The editors stay hidden until InstallEditors puts them on a selected row. On a rebuild this
    // also takes them off the rows that are about to be deleted.
    for (short item : {lay.penCtl, lay.penEdit, lay.ltCtl, lay.distEdit})
        DGHideItem(d, item);
    const Column* cols = Mesh() ? kMeshColumns : kListColumns;
    DGListSetItemHeight(d, lay.list, 22);
    DGListSetTabFieldCount(d, lay.list, lay.columnCount);
    for (short c = 1; c <= lay.columnCount; ++c) {
        const Column& col = cols[c - 1];
        DGListSetTabFieldData(d, lay.list, c, col.beg, col.end, col.justification, col.truncation, false, true);
    }
    // The host does not draw these two columns itself; MsgUpdate paints them. The object and
    // drawing lists have no line sample, hence the test for 0.
    for (short c : {lay.colPenColour, lay.colLTSample})
        if (c != 0)
            DGListSetTabFieldOwnerDrawFlag(d, lay.list, c, true);
    // Drawing is held back while the rows are replaced. It must be switched on again at the end,
    // so a return between the two calls would leave the list frozen.
    DGDisableDraw(d, lay.list);
    DGListDeleteItem(d, lay.list, DG_ALL_ROWS);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const SOSIOType& t = types[shown[k]];
        const short row = short(k + 1);
        DGListInsertItem(d, lay.list, DG_LIST_END);
        DGListSetTabItemText(d, lay.list, row, lay.colName, Lit(t.name));
        DGListSetTabItemText(d, lay.list, row, lay.colPenNum, PenText(t.pen));
        DGListSetTabItemText(d, lay.list, row, lay.colDist, DistText(t.filterDistance));
        // Needs the row inserted and its entry in `shown` present, because it looks the type up
        // there and sets the icons of that row.
        UpdateCB(k, row);
        DGColor16 back{65535, 65535, 65535};
        // Colours are 16 bits per channel, 65535 being full. In the terrain list the tint matters
        // only while all types are shown: grey marks the terrain types among the others. With the
        // filter on, every row is a terrain type, so all stay white.
        if (!Mesh() || importer->allTypes) {
            if (t.name == "DekTeig")
                back = {65535, 0, 0};
            else if (Mesh() && t.terrainType)
                back = {60000, 60000, 60000};
        }
        DGListSetItemBackground(d, lay.list, row, back);
    }
    DGEnableDraw(d, lay.list);
}

// `index` is the position in `shown` and `row` the list row, one higher. An included type shows
// each flag as set or clear. An excluded one shows a single icon in all its flag columns, but its
// flags keep their values and reappear when it is included again.
void SOSIDlg::UpdateCB(std::size_t index, short row)
{
    const short d = dialId;
    const SOSIOType& t = types[shown[index]];
    auto icon = [&](short col, short id) {
        if (col != 0) {
            DGListSetTabItemIcon(d, lay.list, row, col, ACAPI_GetOwnResModule(), id);
        }
    };
    if (t.include) {
        icon(lay.colInclude, kIconSet);
        icon(lay.colOwnPen, t.ownPen ? kIconSet : kIconClear);
        icon(lay.colFilter, t.filterOn ? kIconSet : kIconClear);
        icon(lay.colBreak, t.asBreakLines ? kIconSet : kIconClear);
        // A line type of its own counts only for a type taken as break lines. Without break lines
        // the cell reads as not applicable, whatever ownLineType holds.
        icon(lay.colOwnLType, t.asBreakLines ? (t.ownLineType ? kIconSet : kIconClear) : kIconNotApplicable);
    } else {
        icon(lay.colInclude, kIconExcluded);
        const short other = Mesh() ? kIconNotApplicable : kIconExcluded;
        icon(lay.colOwnPen, other);
        icon(lay.colFilter, other);
        icon(lay.colBreak, other);
        icon(lay.colOwnLType, other);
    }
    DGListRedrawItem(d, lay.list, row);
    // Uses the selected row and not `row`: the changed flag may call for an editor or remove one
    // on the selected row, while AllOf and InitList also refresh rows that are not selected.
    InstallEditors(DGListGetSelected(d, lay.list, 0));
}

// The editors of the selected row: each is placed on its column only while
// the row's type uses it, and taken off otherwise, so an editor never shows
// (and edits) a value of a row that is no longer selected.
void SOSIDlg::InstallEditors(short row)
{
    const short d = dialId;
    // Without a selection the row is 0 and `t` stays null, so the three conditions below are false
    // and every editor is taken off.
    const SOSIOType* t = (row >= 1 && std::size_t(row) <= shown.size()) ? &types[shown[std::size_t(row) - 1]] : nullptr;
    auto place = [&](bool on, short column, short item) {
        if (column == 0)
            return;
        // Item 0 detaches whatever editor sits on the column, and the hiding below takes it off
        // the screen as well.
        DGListSetDialItemOnTabField(d, lay.list, column, on ? item : short(0));
        if (on)
            DGShowItem(d, item);
        else
            DGHideItem(d, item);
    };
    const bool pen = t != nullptr && t->include && t->ownPen;
    // The value goes in before the editor is shown, so it never appears with the pen of the row
    // selected before.
    if (pen) {
        DGSetItemValLong(d, lay.penEdit, t->pen);
        DGSetItemValLong(d, lay.penCtl, t->pen);
    }
    place(pen, lay.colPenNum, lay.penEdit);
    place(pen, lay.colPenPlace, lay.penCtl);
    const bool filter = t != nullptr && t->include && t->filterOn;
    if (filter)
        DGSetItemValDouble(d, lay.distEdit, t->filterDistance);
    place(filter, lay.colDist, lay.distEdit);
    const bool lineType = t != nullptr && t->include && t->asBreakLines && t->ownLineType;
    if (lineType)
        DGSetItemValLong(d, lay.ltCtl, t->lineType);
    place(lineType, lay.colLTPlace, lay.ltCtl);
}

// Passes the default pen on to the shown types without a pen of their own. When the default
// changes from 5 to 7, a row following it shows 7, while a row with its own pen 12 keeps 12. The
// redraw is needed for the colour cell, which MsgUpdate paints from t.pen.
void SOSIDlg::UpdatePen()
{
    const short pen = short(DGGetItemValLong(dialId, lay.defPenEdit));
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SOSIOType& t = types[shown[k]];
        if (!t.ownPen)
            t.pen = pen;
        DGListSetTabItemText(dialId, lay.list, short(k + 1), lay.colPenNum, PenText(t.pen));
        DGListRedrawItem(dialId, lay.list, short(k + 1));
    }
}

// The counterpart of UpdatePen for line types. The list has no text for them, so redrawing the row
// is enough: MsgUpdate paints the sample from t.lineType.
void SOSIDlg::UpdateLType()
{
    const short lt = short(DGGetItemValLong(dialId, lay.defLType));
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SOSIOType& t = types[shown[k]];
        if (!t.ownLineType)
            t.lineType = lt;
        DGListRedrawItem(dialId, lay.list, short(k + 1));
    }
}

// Each "all" button switches its flag on at the first press and off at the
// next, for every type (includes) or every included type (the others).
void SOSIDlg::AllOf(int which)
{
    // The state belongs to the button and is not read from the rows. If the user has ticked every
    // row by hand, the first press still means on and changes nothing, and the second clears them.
    toggles[which] = !toggles[which];
    const bool on = toggles[which];
    // The selection is dropped first, so the UpdateCB calls below find no selected row and take
    // the editors off instead of placing them while the flags change.
    DGListDeselectItem(dialId, lay.list, DG_ALL_ROWS);
    // Runs over `types` and not over `shown`, so types the terrain list hides take the flag too.
    // SOSIMeshDlg::GetItems excludes those again unless all types are asked for.
    for (SOSIOType& t : types) {
        if (which == 0)
            t.include = on;
        else if (t.include) {
            // Indexed by `which`, so the order must match `pairs` in MsgClick: 1 pens, 2 filters,
            // 3 break lines, 4 line types. Entry 0 is a null pointer because includes are handled
            // in the branch above and never reach this line.
            bool* flag[] = {nullptr, &t.ownPen, &t.filterOn, &t.asBreakLines, &t.ownLineType};
            *flag[which] = on;
        }
    }
    // When another flag than the include was switched, excluded rows were left alone above and
    // need no refresh.
    for (std::size_t k = 0; k < shown.size(); ++k)
        if (which == 0 || types[shown[k]].include)
            UpdateCB(k, short(k + 1));
}

// Flips the flag whose column was hit; a click between the flag columns or on the name does
// nothing. At the initial widths x = 200 in the object list lies in the own-pen column, 188 to
// 208, and flips ownPen.
void SOSIDlg::ListClick(short row, short x)
{
    if (row < 1 || std::size_t(row) > shown.size())
        return;
    SOSIOType& t = types[shown[std::size_t(row) - 1]];
    // The two arrays run in parallel and must keep the same order. A column number of 0 is
    // skipped, since the variant does not have that flag.
    const short order[] = {lay.colInclude, lay.colOwnPen, lay.colFilter, lay.colBreak, lay.colOwnLType};
    bool* flags[] = {&t.include, &t.ownPen, &t.filterOn, &t.asBreakLines, &t.ownLineType};
    for (int k = 0; k < 5; ++k) {
        if (order[k] == 0)
            continue;
        short beg = 0, end = 0;
        // The bounds come from the list and not from the column table, because ResizeList moves
        // the columns when the dialog changes size.
        DGListGetTabFieldBounds(dialId, lay.list, order[k], &beg, &end);
        if (x < beg || x > end)
            continue;
        // Only the include flag, k = 0, can be flipped on an excluded type; its other columns
        // ignore clicks until it is included.
        if (k > 0 && !t.include)
            return;
        *flags[k] = !*flags[k];
        UpdateCB(std::size_t(row) - 1, row);
        return;
    }
}

// Returns 1 or 2 to end the dialog with that button and 0 to keep it open.
short SOSIDlg::MsgClick(short item, long long msgData)
{
    if (item == 1 || item == 2)
        return item;
    // The position in this array is the `which` of AllOf, so a reordering here must be repeated in
    // its flag table.
    const short* pairs[] = {lay.allTypes, lay.allPens, lay.allFilters, lay.allBreaks, lay.allLTypes};
    // Pairs the variant lacks are {0, 0}; without the test for 0, a message for item 0 would match
    // them.
    for (int k = 0; k < 5; ++k)
        if (pairs[k][0] != 0 && (item == pairs[k][0] || item == pairs[k][1])) {
            AllOf(k);
            return 0;
        }
    if (item == lay.list) {
        const auto* click = reinterpret_cast<const DGListClickData*>(msgData);
        if (click != nullptr)
            ListClick(click->row, click->x);
        return 0;
    }
    // The button only flips the box beside it. The importer learns the result when
    // SOSIMeshDlg::GetItems reads the box.
    if (item != 0 && item == lay.groupButton) {
        DGSetCheckBoxState(dialId, lay.groupBox, !DGGetCheckBoxState(dialId, lay.groupBox));
        return 0;
    }
    return 0;
}

// The number field and the colour control of the selected row edit the same pen: `from` is the one
// the user changed and `to` follows. The type takes its pen from `from`, then the number cell gets
// its text and the redraw repaints the colour cell.
void SOSIDlg::PenChanged(short from, short to)
{
    const short d = dialId;
    DlgFrame::CopyValue(d, from, to);
    SOSIOType* t = Selected();
    if (t == nullptr)
        return;
    const short row = DGListGetSelected(d, lay.list, 0);
    t->pen = short(DGGetItemValLong(d, from));
    DGListSetTabItemText(d, lay.list, row, lay.colPenNum, PenText(t->pen));
    DGListRedrawItem(d, lay.list, row);
}

void SOSIDlg::DefaultPenChanged(short from, short to)
{
    DlgFrame::CopyValue(dialId, from, to);
    UpdatePen();
}

void SOSIDlg::MsgChange(short item)
{
    const short d = dialId;
    const short row = DGListGetSelected(d, lay.list, 0);
    SOSIOType* t = Selected();
    if (item == lay.penEdit) {
        PenChanged(lay.penEdit, lay.penCtl);
    } else if (item == lay.distEdit) {
        if (t != nullptr) {
            t->filterDistance = DGGetItemValDouble(d, lay.distEdit);
            DGListSetTabItemText(d, lay.list, row, lay.colDist, DistText(t->filterDistance));
        }
    } else if (item == lay.list) {
        // A new selection moves the editors to the new row and loads them with its values.
        InstallEditors(row);
    } else if (item == lay.defPenEdit) {
        DefaultPenChanged(lay.defPenEdit, lay.defPenCtl);
    } else if (item != 0 && item == lay.allTypesBox) {
        // Written to the importer at once, because InitList reads the choice from there when it
        // fills `shown`.
        importer->allTypes = DGGetCheckBoxState(d, item);
        InitList();
    } else if (item != 0 && item == lay.checkPrimsBox) {
        importer->reader.heightsOnly = DGGetCheckBoxState(d, item);
        InitList();
    }
}

// Changes made in the attribute controls arrive here, those typed into the number fields in
// MsgChange. The two methods call the same helpers with `from` and `to` exchanged.
void SOSIDlg::MsgTrack(short item)
{
    const short d = dialId;
    const short row = DGListGetSelected(d, lay.list, 0);
    SOSIOType* t = Selected();
    if (item == lay.penCtl) {
        PenChanged(lay.penCtl, lay.penEdit);
    } else if (item == lay.ltCtl && Mesh()) {
        if (t != nullptr) {
            t->lineType = short(DGGetItemValLong(d, lay.ltCtl));
            DGListRedrawItem(d, lay.list, row);
        }
    } else if (item == lay.defPenCtl) {
        DefaultPenChanged(lay.defPenCtl, lay.defPenEdit);
    } else if (item != 0 && item == lay.defLType) {
        UpdateLType();
    }
}

// Paints the colour and line-type cells that InitList marked as owner-drawn. The row is checked
// against `shown` before it serves as an index, and separators have nothing to paint.
void SOSIDlg::MsgUpdate(short item, long long msgData)
{
    const auto* data = reinterpret_cast<const DGUpdateData*>(msgData);
    if (item != lay.list || data == nullptr || data->separator || data->row < 1 ||
        std::size_t(data->row) > shown.size())
        return;
    const SOSIOType& t = types[shown[std::size_t(data->row) - 1]];
    const DG::ListBoxUpdateEventArg arg(dialId, item, *data);
    const short w = short(data->rect.right - data->rect.left), h = short(data->rect.bottom - data->rect.top);
    API_Attribute attr;
    if (data->tabField == lay.colPenColour) {
        if (!ReadAttr(API_AttrType_Pen, t.pen, attr))
            return;
        // The rectangle is given as top, left, bottom, right and centred in the cell. In a cell of
        // 22 by 22 the square runs from 3 to 19 both ways.
        const VF_Rect square{short(h / 2 - 8), short(w / 2 - 8), short(h / 2 + 8), short(w / 2 + 8)};
        VF_Attribute::DlgPenPreview(arg, attr.pen.rgb, &square);
    } else if (lay.colLTSample != 0 && data->tabField == lay.colLTSample) {
        if (!ReadAttr(API_AttrType_Linetype, t.lineType, attr))
            return;
        const VF_Rect rect{short(h / 2 - 8), short(w / 2 - 12), short(h / 2 + 8), short(w / 2 + 12)};
        VF_Attribute::DlgLineTypePreview(arg, attr.linetype, &rect);
    }
}

// Moves the edges of a column from where they are now, not from the table, so that several resizes
// add up. Setting the bounds also sets alignment and truncation, which is why they are passed
// again from the table.
void SOSIDlg::ResizeList(short column, short dBeg, short dEnd)
{
    short beg = 0, end = 0;
    DGListGetTabFieldBounds(dialId, lay.list, column, &beg, &end);
    const Column& c = (Mesh() ? kMeshColumns : kListColumns)[column - 1];
    DGListSetTabFieldData(dialId, lay.list, column, short(beg + dBeg), short(end + dEnd), c.justification,
                          c.truncation, false, true);
}

void SOSIDlg::MsgResize(long long msgData)
{
    const auto* r = reinterpret_cast<const DGResizeData*>(msgData);
    if (r == nullptr || r->subMessage != 2)
        return;
    const short d = dialId, dx = r->dx, dy = r->dy;
    DGMoveItem(d, 1, dx, dy);
    DGMoveItem(d, 2, dx, dy);
    DGGrowItem(d, 3, 0, dy);
    if (Mesh())
        DGMoveItem(d, 5, 0, dy);
    DGGrowItem(d, lay.heading, dx, 0);
    // These buttons belong to columns right of the name and follow the right edge. Those for
    // includes and break lines belong to columns left of it and stay where they are.
    for (short item : {lay.allPens[0], lay.allPens[1], lay.allFilters[0], lay.allFilters[1], lay.allLTypes[0],
                       lay.allLTypes[1], lay.groupBox, lay.groupButton})
        if (item != 0)
            DGMoveItem(d, item, dx, 0);
    DGGrowItem(d, lay.list, dx, dy);
    DGMoveItem(d, lay.generalHeading, 0, dy);
    DGGrowItem(d, lay.generalHeading, dx, 0);
    // This loop and the next rely on consecutive item numbers: those after the heading up to the
    // line distance keep their left position, and those after it up to the pen control go right as
    // well. An item given a number in these ranges moves with them.
    for (short item = short(lay.generalHeading + 1); item <= lay.lineDist; ++item)
        DGMoveItem(d, item, 0, dy);
    for (short item = short(lay.lineDist + 1); item <= lay.defPenCtl; ++item)
        DGMoveItem(d, item, dx, dy);
    if (Mesh()) {
        DGMoveItem(d, lay.defLType, dx, dy);
        DGMoveItem(d, lay.note, 0, dy);
        DGGrowItem(d, lay.note, dx, 0);
        DGMoveItem(d, lay.allTypesBox, 0, dy);
        DGMoveItem(d, lay.checkPrimsBox, 0, dy);
    }
    DGDisableDraw(d, lay.list);
    const short nameCol = lay.colName;
    for (short c = 1; c <= lay.columnCount; ++c) {
        if (c < nameCol)
            continue;
        // The name column takes all the extra width and the columns after it shift. With dx = 40
        // the object list's name grows from 37-177 to 37-217, and the own-pen column moves from
        // 188-208 to 228-248.
        if (c == nameCol)
            ResizeList(c, 0, dx);
        else
            ResizeList(c, dx, dx);
    }
    DGEnableDraw(d, lay.list);
    DGRedrawDialog(d);
}

// Copies the edited types, the distances and the default pen from the dialog. LocalToGlobals comes
// last, when the reader already holds the new types.
void SOSIDlg::GetItems()
{
    const short d = dialId;
    importer->reader.pointDistance = DGGetItemValDouble(d, lay.pointDist);
    importer->reader.lineDistance = DGGetItemValDouble(d, lay.lineDist);
    importer->reader.oTypes = types;
    gMain.globalData.sosiPen = short(DGGetItemValLong(d, lay.defPenEdit));
    importer->LocalToGlobals();
}

void SOSIMeshDlg::GetItems()
{
    const short d = dialId;
    importer->groupElements = DGGetCheckBoxState(d, lay.groupBox);
    importer->allTypes = DGGetCheckBoxState(d, lay.allTypesBox);
    importer->reader.heightsOnly = DGGetCheckBoxState(d, lay.checkPrimsBox);
    gMain.globalData.sosiLineType = short(DGGetItemValLong(d, lay.defLType));
    // Types the list did not show must not be imported unseen, so they are excluded here. This has
    // to precede the base method, which copies `types` into the reader.
    if (!importer->allTypes)
        for (SOSIOType& t : types)
            if (!t.terrainType)
                t.include = false;
    SOSIDlg::GetItems();
}

// ---- the drawing variant's worksheet ----------------------------------------------

void SOSI2DDlg::SetItems()
{
    SOSIDlg::SetItems();
    const short d = dialId;
    SetText(d, 26, kSOSIStrings, 7);
    SetText(d, 28, kSOSIStrings, 8);
    std::string ref = SOSIUtf8(gMain.globalData.worksheetRef);
    std::string name = SOSIUtf8(gMain.globalData.worksheetName);
    // After a return from the results dialog the reference and name stay as the user left them.
    // Only on a first pass are empty ones filled with defaults and the reference counted on to an
    // unused one.
    if (!importer->readAgain) {
        if (ref.empty())
            ref = Utf8(Str(kSOSIStrings, 9));
        if (name.empty())
            name = Utf8(Str(kSOSIStrings, 29));
        // Counted on until no worksheet has both; bounded, since a host that
        // keeps answering "exists" must not hold the dialog forever.
        for (int guard = 0; guard < 10000 && SOSIFileCls::WorksheetExist(ref, name) == 1; ++guard)
            ref = SOSIFileCls::WorksheetNewRefID(ref);
    }
    DGSetItemText(d, 27, Lit(ref));
    DGSetItemText(d, 29, Lit(name));
}

// Handles only the confirming button and leaves all else to the base. The content of a worksheet
// is kept unless one with this reference and name exists and the user picks the answer that
// returns 2. Either answer ends the dialog with 1.
short SOSI2DDlg::MsgClick(short item, long long msgData)
{
    if (item != 1)
        return SOSIDlg::MsgClick(item, msgData);
    const std::string ref = Utf8(DGGetItemText(dialId, 27));
    const std::string name = Utf8(DGGetItemText(dialId, 29));
    importer->keepWorksheetContent = true;
    if (SOSIFileCls::WorksheetExist(ref, name) == 1) {
        const VF_String none("", VF_String::EncASCII);
        if (VF_Dialog::ShowCondition(-2, none, DlgFrame::GetString(kSOSIStrings, 12), none,
                                     DlgFrame::GetString(kSOSIStrings, 24), DlgFrame::GetString(kSOSIStrings, 25),
                                     none) == 2)
            importer->keepWorksheetContent = false;
    }
    return 1;
}

void SOSI2DDlg::GetItems()
{
    SOSIDlg::GetItems();
    gMain.globalData.worksheetRef = VF_FromUniString(DGGetItemText(dialId, 27));
    gMain.globalData.worksheetName = VF_FromUniString(DGGetItemText(dialId, 29));
    importer->newWorksheet = true;
}

void SOSI2DDlg::MsgResize(long long msgData)
{
    // The base method moves the shared items and returns silently on messages it does not handle,
    // so the same test is repeated before the worksheet fields are moved.
    SOSIDlg::MsgResize(msgData);
    const auto* r = reinterpret_cast<const DGResizeData*>(msgData);
    if (r == nullptr || r->subMessage != 2)
        return;
    for (short item = 26; item <= 29; ++item) {
        DGMoveItem(dialId, item, 0, r->dy);
        DGGrowItem(dialId, item, r->dx, 0);
    }
    DGRedrawDialog(dialId);
}

// ---- the results -------------------------------------------------------------------

namespace {

void Count(short d, short item, long value)
{
    DGSetItemText(d, item, Lit(std::to_string(value)));
}
}  // namespace

bool SOSIResultDlg::ShowDialog(void* target)
{
    importer = static_cast<SOSIFileCls*>(target);
    if (importer == nullptr)
        return false;
    // Kept so that unticking the worksheet box, item 37, can bring back the origin that held
    // before a worksheet's offset replaced it.
    savedX = importer->origin.x;
    savedY = importer->origin.y;
    return DlgFrame::RunModal(resource_, DlgCallBack<SOSIResultDlg>, this);
}

// The importer keeps extent and clip window in file coordinates, ordered x min, y min, x max, y
// max, while the fields show them less the origin. An x min of 1000 with the origin at 900 shows
// as 100. It must run after every change of the origin, or GetItems would add the new origin to
// numbers worked out with the old one.
void SOSIResultDlg::SetBoxes()
{
    const short d = dialId;
    const SOSIFileCls& f = *importer;
    DGSetItemValDouble(d, I(19), f.extent[0] - f.origin.x);
    DGSetItemValDouble(d, I(20), f.extent[1] - f.origin.y);
    DGSetItemValDouble(d, I(23), f.extent[2] - f.origin.x);
    DGSetItemValDouble(d, I(24), f.extent[3] - f.origin.y);
    DGSetItemValDouble(d, I(30), f.clip[0] - f.origin.x);
    DGSetItemValDouble(d, I(32), f.clip[1] - f.origin.y);
    DGSetItemValDouble(d, I(34), f.clip[2] - f.origin.x);
    DGSetItemValDouble(d, I(36), f.clip[3] - f.origin.y);
}

// Pop-up entries count from 1 and worksheets from 0, so entry 3 asks for index 2. An entry of 0,
// meaning none selected, is treated as the first. Call it only when there is at least one
// worksheet.
void SOSIResultDlg::OriginFromSheet(short entry)
{
    importer->origin = importer->GetWSObjOffset(std::size_t(std::max<short>(entry, 1) - 1));
}

void SOSIResultDlg::SetItems()
{
    const short d = dialId;
    SOSIFileCls& f = *importer;
    DGSetDialogClientSize(d, 510, height_, 0, true);
    DlgFrame::SetCommonTexts(d, 1, kSOSIStrings);
    SetText(d, I(5), 32550, 5);
    const std::pair<short, long> labels[] = {{6, 26}, {8, 27}, {10, 28}, {14, 29}, {15, 30}, {16, 178}, {27, 32}, {28, 33}};
    for (const auto& [item, index] : labels)
        SetText(d, I(item), 32540, index);
    const std::pair<short, const char*> lits[] = {{17, "x min:"}, {18, "y min:"}, {21, "x max:"}, {22, "y max:"},
                                                  {29, "xmin"},   {31, "ymin"},   {33, "xmax"},   {35, "ymax"}};
    for (const auto& [item, text] : lits)
        DGSetItemText(d, I(item), Lit(text));
    SetText(d, I(37), kSOSIStrings, 13);
    // Cleared on every opening, so the flag is set afterwards only if the user asks for another
    // reading in this showing.
    f.readAgain = false;
    Count(d, I(7), f.pointsRead);
    Count(d, I(9), f.pointsRetained);
    Count(d, I(11), f.pointsRead - f.pointsRetained);
    DGSetCheckBoxState(d, I(28), f.clipOn);
    // The boxes are filled with the importer's present origin first. FinishItems comes last
    // because it may take a worksheet's origin and then fills them again.
    SetBoxes();
    SetLevels();
    FinishItems();
}

// The height limits and the step can be edited only when the data has contours and the filter is
// ticked, so this runs at the opening and after each change of the box.
void SOSIMeshResultDlg::EnableLevels()
{
    const bool on = importer->reader.constantCurves > 0 && importer->reader.contourFilterOn;
    for (short item = 42; item <= 47; ++item)
        DGSetItemEnable(dialId, item, on);
}

void SOSIMeshResultDlg::SetLevels()
{
    const short d = dialId;
    DGSetItemPicture(d, 5, ACAPI_GetOwnResModule(), (gIsACNorvegian || gIsACAustrian) ? 32524 : 32501);
    SetText(d, 41, kSOSIStrings, 33);
    SetText(d, 42, kSOSIStrings, 34);
    SetText(d, 44, kSOSIStrings, 35);
    SetText(d, 46, kSOSIStrings, 36);
    // The heights start at the data's own lowest and highest contour, so
    // ticking the filter alone keeps every contour.
    DGSetItemValDouble(d, 43, importer->reader.lowestLevel);
    DGSetItemValDouble(d, 45, importer->reader.highestLevel);
    DGSetCheckBoxState(d, 41, importer->reader.contourFilterOn);
    const bool any = importer->reader.constantCurves > 0;
    DGSetItemEnable(d, 40, any);
    DGSetItemEnable(d, 41, any);
    EnableLevels();
}

// The opening steps after the boxes: disabled fields and the worksheet
// locators.
void SOSIResultDlg::FinishItems()
{
    const short d = dialId;
    SOSIFileCls& f = *importer;
    // The upper extents, 23 and 24, follow from the origin and the data, so they are for display
    // only; the origin is changed through 19 and 20.
    for (short i : {23, 24, 30, 32, 34, 36})
        DGDisableItem(d, I(i));
    if (f.importMode == 2) {
        DGHideItem(d, I(37));
        DGHideItem(d, I(38));
        return;
    }
    DGSetCheckBoxState(d, I(37), false);
    DGDisableItem(d, I(38));
    DGPopUpDeleteItem(d, I(38), DG_ALL_ROWS);
    // Without worksheets the box is locked and unticked, and the origin stays the importer's own.
    if (f.worksheets.empty()) {
        DGDisableItem(d, I(37));
        return;
    }
    for (std::size_t k = 0; k < f.worksheets.size(); ++k) {
        DGPopUpInsertItem(d, I(38), DG_LIST_END);
        // A worksheet without a title still gets an entry, an empty one, because the entry's
        // position is what OriginFromSheet turns into the worksheet's index.
        const std::string text = k < f.worksheetTitles.size() ? f.worksheetTitles[k] : std::string();
        DGPopUpSetItemText(d, I(38), short(k + 1), Lit(text));
    }
    DGPopUpSelectItem(d, I(38), 1);
    DGEnableItem(d, I(37));
    // With worksheets present the first one is preselected. The steps that MsgChange takes when
    // the user ticks this box are done here directly: the origin fields are locked, the offset is
    // taken and the boxes are refilled.
    DGSetCheckBoxState(d, I(37), true);
    DGEnableItem(d, I(38));
    for (short i : {16, 19, 20})
        DGDisableItem(d, I(i));
    OriginFromSheet(1);
    SetBoxes();
}

void SOSIResultDlg::MsgChange(short item)
{
    const short d = dialId;
    SOSIFileCls& f = *importer;
    // Takes the variant's shift off again, so one set of case labels serves every layout; I() adds
    // it when an item is addressed.
    const short base = short(item - shift_);
    switch (base) {
    case 19:
    case 20: {
        const int k = base == 19 ? 0 : 1;
        double& origin = k == 0 ? f.origin.x : f.origin.y;
        // The typed number is where the data's lower edge shall lie, and the origin follows from
        // it. With a file x min of 1000, typing 50 gives an origin of 950, and an x max of 1200
        // then shows as 250. The clip window keeps its file coordinates; only the numbers shown
        // for it change.
        origin = f.extent[k] - DGGetItemValDouble(d, item);
        DGSetItemValDouble(d, I(k == 0 ? 23 : 24), f.extent[k + 2] - origin);
        DGSetItemValDouble(d, I(k == 0 ? 30 : 32), f.clip[k] - origin);
        DGSetItemValDouble(d, I(k == 0 ? 34 : 36), f.clip[k + 2] - origin);
        break;
    }
    case 28: {
        const bool on = DGGetCheckBoxState(d, item);
        for (short i : {30, 32, 34, 36})
            DGSetItemEnable(d, I(i), on);
        DGSetItemPicture(d, I(25), ACAPI_GetOwnResModule(), on ? 32537 : 32535);
        DGSetItemPicture(d, I(26), ACAPI_GetOwnResModule(), on ? 32538 : 32536);
        break;
    }
    // Both limits of the axis are read again whichever was edited: reversed ones are exchanged,
    // then each is held within the extent. With an extent of 0 to 100, entries of 120 and -10
    // become 0 and 100. The fields show the corrected values, and the importer stores them with
    // the origin added.
    case 30: case 34: case 32: case 36: {
        const bool x = base == 30 || base == 34;
        const short loItem = I(x ? 30 : 32), hiItem = I(x ? 34 : 36);
        const int k = x ? 0 : 1;
        const double origin = x ? f.origin.x : f.origin.y;
        double a = DGGetItemValDouble(d, loItem), b = DGGetItemValDouble(d, hiItem);
        const double lo = DGGetItemValDouble(d, I(x ? 19 : 20)), hi = DGGetItemValDouble(d, I(x ? 23 : 24));
        if (a > b)
            std::swap(a, b);
        a = std::min(std::max(a, lo), hi);
        b = std::max(std::min(b, hi), lo);
        DGSetItemValDouble(d, loItem, a);
        DGSetItemValDouble(d, hiItem, b);
        f.clip[k] = a + origin;
        f.clip[k + 2] = b + origin;
        break;
    }
    // Ticked, the origin comes from a worksheet and cannot be typed; unticked, it returns to the
    // saved one. Both ways change the origin, so the boxes are refilled at the end.
    case 37: {
        const bool on = DGGetCheckBoxState(d, item);
        for (short i : {16, 19, 20})
            DGSetItemEnable(d, I(i), !on);
        DGSetItemEnable(d, I(38), on);
        if (on) {
            DGPopUpSelectItem(d, I(38), 1);
            OriginFromSheet(1);
        } else {
            f.origin = {savedX, savedY};
        }
        SetBoxes();
        break;
    }
    case 38:
        OriginFromSheet(DGPopUpGetSelected(d, item));
        SetBoxes();
        break;
    default:
        break;
    }
}

void SOSIMeshResultDlg::MsgChange(short item)
{
    // Answered before the base method, which would take the shift off the number and look it up
    // among its own cases.
    if (item == 41) {
        importer->reader.contourFilterOn = DGGetCheckBoxState(dialId, 41);
        EnableLevels();
        return;
    }
    SOSIResultDlg::MsgChange(item);
}

short SOSIResultDlg::MsgClick(short item)
{
    if (item == 1 || item == 2)
        return item;
    // Ends the dialog with 2, the same result as the cancel button; readAgain is what tells the
    // two apart. The drawing variant's SetItems also reads it to keep the worksheet names.
    if (item == I(14)) {
        importer->readAgain = true;
        return 2;
    }
    if (item == I(16)) {
        importer->origin = gOffset;
        // The saved origin is replaced as well. Otherwise ticking and unticking the worksheet box
        // later would bring back the origin from before this button was pressed.
        savedX = gOffset.x;
        savedY = gOffset.y;
        SetBoxes();
    }
    return 0;
}

// The reverse of SetBoxes: the fields are relative to the origin, so it is added again, 100 with
// an origin of 900 giving 1000. The origin itself needs no reading, since the importer's copy was
// updated with each change.
void SOSIResultDlg::GetItems()
{
    const short d = dialId;
    SOSIFileCls& f = *importer;
    f.clipOn = DGGetCheckBoxState(d, I(28));
    f.clip[0] = DGGetItemValDouble(d, I(30)) + f.origin.x;
    f.clip[1] = DGGetItemValDouble(d, I(32)) + f.origin.y;
    f.clip[2] = DGGetItemValDouble(d, I(34)) + f.origin.x;
    f.clip[3] = DGGetItemValDouble(d, I(36)) + f.origin.y;
}

void SOSIMeshResultDlg::GetItems()
{
    SOSIResultDlg::GetItems();
    // With the filter off, the levels in the reader are left as they were.
    if (!DGGetCheckBoxState(dialId, 41))
        return;
    importer->reader.lowestLevel = DGGetItemValDouble(dialId, 43);
    importer->reader.highestLevel = DGGetItemValDouble(dialId, 45);
    importer->reader.levelStep = DGGetItemValDouble(dialId, 47);
}

// ---- the coordinate locator's settings -----------------------------------------------------

VF_String SOSIStyleOf(bool bold, bool italic)
{
    // These words are stored values and not display text: SOSIStyleBoxes compares against them
    // letter by letter, so a translated or respelled one would no longer be recognised.
    const char* s = bold ? (italic ? "grassetto e corsivo" : "grassetto") : (italic ? "corsivo" : "normale");
    return VF_String(s, VF_String::EncASCII);
}

// Each box is ticked unless the style is one of the two names that rule it out. "grassetto" gives
// bold only, and "grassetto e corsivo" passes both tests. A name not among the four ticks both
// boxes as well.
void SOSIStyleBoxes(const VF_String& style, bool& bold, bool& italic)
{
    const std::string s = SOSIUtf8(style);
    bold = s != "normale" && s != "corsivo";
    italic = s != "normale" && s != "grassetto";
}

// The dialog works on the caller's record directly, which must therefore outlive it. Only GetItems
// writes to the record. A null record shows nothing and returns false.
bool SOSILocSettsDlg::ShowDialog(void* record)
{
    data = static_cast<SOSICoLPData*>(record);
    if (data == nullptr)
        return false;
    return DlgFrame::RunModal(32541, DlgCallBack<SOSILocSettsDlg>, this);
}

void SOSILocSettsDlg::SetItems()
{
    const short d = dialId;
    DlgFrame::SetCommonTexts(d, 22, kSOSIStrings);
    SetText(d, 3, kSOSIStrings, 23);
    DGSetItemText(d, 4, Lit("X:"));
    DGSetItemText(d, 6, Lit("Y:"));
    DGSetItemText(d, 8, Lit("Z:"));
    SetText(d, 10, kSOSIStrings, 19);
    DGSetItemText(d, 13, Lit("mm"));
    DGSetItemText(d, 21, Lit("mm"));
    SetText(d, 25, kSOSIStrings, 20);
    SetText(d, 26, kSOSIStrings, 21);
    DlgFrame::MakeAttributeControl(d, 16, 0);
    DlgFrame::MakeAttributeControl(d, 24, 0);
    DGSetItemValDouble(d, 5, data->worldX);
    DGSetItemValDouble(d, 7, data->worldY);
    DGSetItemValDouble(d, 9, data->worldZ);
    DGSetItemValDouble(d, 12, data->markerSize);
    DGSetItemValDouble(d, 20, data->textSize);
    // Items 15 and 16 show the marker pen, 23 and 24 the text pen, each as a number field and a
    // colour control that must start equal.
    DGSetItemValLong(d, 15, data->markerPen);
    DGSetItemValLong(d, 16, data->markerPen);
    DGSetItemValLong(d, 23, data->textPen);
    DGSetItemValLong(d, 24, data->textPen);
    VF_List<VF_String> fonts;
    VF_Fonts::GetUserFonts(fonts);
    if (fonts.GetCount() > 0) {
        VF_Fonts::SetDlgPopUp(d, 18, data->font);
    } else {
        // No font to offer: the locator keeps its own.
        DGPopUpInsertItem(d, 18, DG_LIST_END);
        DGPopUpSetItemText(d, 18, 1, VF_ToUniString(data->font));
        DGPopUpSelectItem(d, 18, 1);
    }
    bool bold = false, italic = false;
    SOSIStyleBoxes(data->style, bold, italic);
    DGSetCheckBoxState(d, 25, bold);
    DGSetCheckBoxState(d, 26, italic);
}

void SOSILocSettsDlg::GetItems()
{
    const short d = dialId;
    data->worldX = DGGetItemValDouble(d, 5);
    data->worldY = DGGetItemValDouble(d, 7);
    data->worldZ = DGGetItemValDouble(d, 9);
    data->markerSize = DGGetItemValDouble(d, 12);
    data->textSize = DGGetItemValDouble(d, 20);
    // Reading the number fields is enough for both pens, because MsgTrack has already copied a
    // choice made in the colour controls into them.
    data->markerPen = short(DGGetItemValLong(d, 15));
    data->textPen = short(DGGetItemValLong(d, 23));
    data->font = VF_Dialog::GetPopupText(d, 18, 0);
    data->style = SOSIStyleOf(DGGetCheckBoxState(d, 25), DGGetCheckBoxState(d, 26));
}

// Typed pens go from the number field to the colour control; MsgTrack copies the other way.
void SOSILocSettsDlg::MsgChange(short item)
{
    if (item == 15)
        DlgFrame::CopyValue(dialId, 15, 16);
    else if (item == 23)
        DlgFrame::CopyValue(dialId, 23, 24);
}

void SOSILocSettsDlg::MsgTrack(short item)
{
    if (item == 16)
        DlgFrame::CopyValue(dialId, 16, 15);
    else if (item == 24)
        DlgFrame::CopyValue(dialId, 24, 23);
}
