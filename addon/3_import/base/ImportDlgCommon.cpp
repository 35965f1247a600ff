/*
 * Carries the settings of a point file between a PointFileCls and the items of a dialog, and fills
 * the lists and raw text that preview its rows. Item numbers come from the caller in small
 * structs, so the same code serves dialogs with different numbering. Setting writes the record
 * into the items, getting reads them back, and the change handlers in between keep dependent items
 * in step. Popups are matched by entry position, so the order in which one is filled and the code
 * that interprets its selection must change together.
 */
#include "addon/3_import/base/ImportDlgCommon.hpp"

#include <cstdio>
#include <cstdlib>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/2_sites/terrain/PtDlg.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace ImportDlg {

namespace {

GS::UniString Uni(const std::string& platformBytes)
{
    return VF_ToUniString(VF_String(platformBytes.c_str(), static_cast<unsigned>(platformBytes.size()), VF_String::EncPlatform));
}

}  // namespace

void FillPopup(short dialId, short item, const std::vector<long>& indices)
{
    // Emptied first, so filling the popup again does not double its entries.
    DGPopUpDeleteItem(dialId, item, DG_ALL_ROWS);
    for (long index : indices) {
        DGPopUpInsertItem(dialId, item, DG_LIST_END);
        // Entries count from 1, so right after an insert at the end the item count is the number
        // of the new entry.
        DGPopUpSetItemText(dialId, item, DGPopUpGetItemCount(dialId, item), VF_ToUniString(DlgFrame::GetString(32540, index)));
    }
}

void FillUnits(short dialId, short item, short unitCode)
{
    FillPopup(dialId, item, {219, 220, 221});
    // The separator line takes up entry 4, so string 222 is entry 5 and 223 is entry 6.
    DGPopUpInsertSeparator(dialId, item, DG_LIST_END);
    for (long index : {222L, 223L}) {
        DGPopUpInsertItem(dialId, item, DG_LIST_END);
        DGPopUpSetItemText(dialId, item, DGPopUpGetItemCount(dialId, item), VF_ToUniString(DlgFrame::GetString(32540, index)));
    }
    // Code 4 and unknown codes select the last entry. Code 3 selects entry 5, not 4, because of
    // the separator line.
    short entry = 6;
    switch (unitCode) {
    case 0: entry = 1; break;
    case 1: entry = 2; break;
    case 2: entry = 3; break;
    case 3: entry = 5; break;
    default: break;
    }
    DGPopUpSelectItem(dialId, item, entry);
}

// The reverse of the selection in FillUnits: entry 5 gives code 3, while entry 6, the separator
// line and no selection give 4. A new unit needs both places changed.
short UnitOfEntry(short entry)
{
    static const short kCodes[5] = {0, 1, 2, 4, 3};
    return entry >= 1 && entry <= 5 ? kCodes[entry - 1] : 4;
}

// Gives the first character of the item, or 0 when it is empty; ShowUnsplit takes 0 as "no
// separator".
char TypedSeparator(short dialId, short item)
{
    const VF_String text = VF_Dialog::GetText(dialId, item);
    if (text.IsEmpty())
        return 0;
    return text.CharAt(0);
}

void SetRawText(short dialId, short item, const std::vector<std::string>& rows)
{
    std::string utf8;
    for (const std::string& row : rows) {
        const VF_CString c = VF_String(row.c_str(), static_cast<unsigned>(row.size()), VF_String::EncPlatform).ToCStr(VF_String::EncUTF8);
        // Going byte by byte is sound in UTF-8: the bytes of a multibyte character are all 0x80 or
        // above, so none can be mistaken for a blank or a tab. Both are replaced by visible marks
        // so the user can tell them apart.
        for (const char* p = c.Get(); p != nullptr && *p != 0; ++p) {
            if (*p == ' ')
                utf8 += "\xE2\x80\xA2";
            else if (*p == '\t')
                utf8 += "\xC2\xBB   ";
            else
                utf8 += *p;
        }
        utf8 += "\n";
    }
    DGRichEditSetText(dialId, item, GS::UniString(utf8.c_str(), GS::CC_UTF8));
}

// Shows tab-separated rows in columns; each pair in `fields` gives the start and end position of
// one column. A row with fewer parts leaves its last columns unset, and parts beyond the last
// column are dropped.
void FillList(short dialId, short item, const std::vector<std::pair<short, short>>& fields, const std::vector<std::string>& rows)
{
    DGListSetTabFieldCount(dialId, item, static_cast<short>(fields.size()));
    for (std::size_t f = 0; f < fields.size(); ++f)
        DGListSetTabFieldData(dialId, item, static_cast<short>(f + 1), fields[f].first, fields[f].second, DGTab_Left,
                              DGTab_EndTruncate, false, true);
    // Drawing stays off while the rows go in, and must be turned on again below before the redraw.
    DGDisableDraw(dialId, item);
    DGListDeleteItem(dialId, item, DG_ALL_ROWS);
    for (const std::string& row : rows) {
        DGListInsertItem(dialId, item, DG_LIST_END);
        const short r = DGListGetItemCount(dialId, item);
        std::size_t start = 0;
        for (short f = 1; f <= static_cast<short>(fields.size()); ++f) {
            // Without a further tab, find gives npos and the minimum turns it into the row's
            // length, which ends the loop. "a\t\tb" gives "a", an empty text and "b".
            const std::size_t end = std::min(row.find('\t', start), row.size());
            DGListSetTabItemText(dialId, item, r, f, Uni(row.substr(start, end - start)));
            if (end == row.size())
                break;
            start = end + 1;
        }
    }
    DGEnableDraw(dialId, item);
    DGRedrawItem(dialId, item);
}

void FillRawList(short dialId, short item, const std::vector<std::string>& rows)
{
    const DGRect r = DGGetItemRect(dialId, item);
    // The absolute difference gives a width whichever edge is the larger.
    const short width = static_cast<short>(std::abs(r.right - r.left) - 30);
    DGListSetTabFieldCount(dialId, item, 1);
    DGListSetTabFieldData(dialId, item, 1, 0, width, DGTab_Left, DGTab_EndTruncate, false, true);
    DGDisableDraw(dialId, item);
    DGListDeleteItem(dialId, item, DG_ALL_ROWS);
    for (const std::string& row : rows) {
        DGListInsertItem(dialId, item, DG_LIST_END);
        DGListSetTabItemText(dialId, item, DGListGetItemCount(dialId, item), 1, Uni(row));
    }
    DGEnableDraw(dialId, item);
    DGRedrawItem(dialId, item);
}

std::string General(double value)
{
    // %g keeps six significant digits, so 0.5 gives "0.5" but 1234567 gives "1.23457e+06": fit for
    // display, not for storing a coordinate.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

void DeselectClicked(short dialId, short item, short row)
{
    // Row 0 stands for a click that hit no row; then there is nothing to deselect.
    if (row > 0)
        DGListDeselectItem(dialId, item, row);
    DGRedrawItem(dialId, item);
    DGSetFocus(dialId, -1);
}

void SetRowItems(short d, const RowItems& items, const PointFileCls& f)
{
    DGSetCheckBoxState(d, items.swap, f.swapXY);
    FillUnits(d, items.unit, f.unit);
    FillPopup(d, items.decimal, {13, 14});
    // The mark's number is also its entry number; a value outside 1 and 2 selects nothing here.
    if (f.decimalMark == 1 || f.decimalMark == 2)
        DGPopUpSelectItem(d, items.decimal, static_cast<short>(f.decimalMark));
    // Both extra fields are hidden first, then the one the mode needs is shown, so the two never
    // appear together.
    DGHideItem(d, items.blanks);
    DGHideItem(d, items.other);
    FillPopup(d, items.separator, {16, 17, 18, 19});
    if (f.separatorMode >= 1 && f.separatorMode <= 4)
        DGPopUpSelectItem(d, items.separator, static_cast<short>(f.separatorMode));
    if (f.separatorMode == 3) {
        DGSetItemValLong(d, items.blanks, static_cast<long>(static_cast<std::int32_t>(f.blankCount)));
        DGShowItem(d, items.blanks);
    } else if (f.separatorMode == 4) {
        // A separator of 0 makes an empty text, which TypedSeparator reads back as 0.
        const char sep[2] = {f.separator, 0};
        DGSetItemText(d, items.other, VF_ToUniString(VF_String(sep, VF_String::EncPlatform)));
        DGShowItem(d, items.other);
    }
}

void GetRowItems(short d, const RowItems& items, PointFileCls& f)
{
    f.swapXY = DGGetCheckBoxState(d, items.swap);
    f.unit = UnitOfEntry(DGPopUpGetSelected(d, items.unit));
    // Anything but the first entry, no selection included, counts as mark 2.
    f.decimalMark = DGPopUpGetSelected(d, items.decimal) == 1 ? 1 : 2;
    // Modes 1 and 3 keep this tab; the other two replace it. The blank count is read in mode 3
    // only and otherwise keeps its old value.
    f.separator = '\t';
    switch (DGPopUpGetSelected(d, items.separator)) {
    case 1: f.separatorMode = 1; break;
    case 2: f.separatorMode = 2; f.separator = ';'; break;
    case 3: f.separatorMode = 3; f.blankCount = DGGetItemValLong(d, items.blanks); break;
    default: f.separatorMode = 4; f.separator = TypedSeparator(d, items.other); break;
    }
}

void SeparatorChanged(short d, const RowItems& items)
{
    const short entry = DGPopUpGetSelected(d, items.separator);
    DGHideItem(d, items.blanks);
    DGHideItem(d, items.other);
    // The default matches GetRowItems and SelectedSeparator: an entry other than 1 to 3 means a
    // typed separator, so its field has to be visible.
    if (entry == 3)
        DGShowItem(d, items.blanks);
    else if (entry != 1 && entry != 2)
        DGShowItem(d, items.other);
}

char SelectedSeparator(short d, const RowItems& items, char blankSeparator)
{
    switch (DGPopUpGetSelected(d, items.separator)) {
    case 1: return '\t';
    case 2: return ';';
    // Blanks are described by a count, not by one character, so the caller says which character
    // stands for them.
    case 3: return blankSeparator;
    default: return TypedSeparator(d, items.other);
    }
}

// Shows the rows as one column when the separator occurs in none of them, and answers true. At the
// first row that holds it the answer is false and the list is left as it was.
bool ShowUnsplit(short d, short listItem, const std::vector<std::string>& rows, char sep)
{
    for (const std::string& row : rows)
        if (sep != 0 && row.find(sep) != std::string::npos)
            return false;
    FillRawList(d, listItem, rows);
    return true;
}

// Answers true when the item was dealt with here or among the point items. Of the row items only
// the unit is stored in `f` at once; the others stay in the dialog until GetRowItems reads them.
bool ItemChanged(short d, const RowItems& rows, const PointItems& points, short item, PointFileCls& f,
                 const std::function<void()>& preview)
{
    if (item == rows.swap) {
        preview();
        DGSetFocus(d, -1);
    } else if (item == rows.unit) {
        f.unit = UnitOfEntry(DGPopUpGetSelected(d, rows.unit));
        preview();
    } else if (item == rows.separator) {
        SeparatorChanged(d, rows);
        preview();
    } else if (item == rows.blanks || item == rows.other) {
        preview();
    } else {
        return PointItemChanged(d, points, item, f);
    }
    return true;
}

short Clicked(CDlgBase& base, short item, long long data, short listItem, short layerItem, short extraItem,
              const std::function<void()>& read)
{
    if (item == listItem) {
        // Only for the list is `data` taken as a pointer to click data; a null one counts as row
        // 0.
        const auto* click = reinterpret_cast<const DGListClickData*>(data);
        DeselectClicked(base.dialId, listItem, click != nullptr ? click->row : 0);
        return 0;
    }
    return DlgFrame::SettingsClick(base, item, layerItem, extraItem, read);
}

void OpenItems(short d, const DlgItems& items, std::span<const Label> labels)
{
    for (const Label& l : labels)
        DlgFrame::SetText(d, l.item, 32540, l.index);
    // The pen and layer controls are made here, before SetPointItems writes values into them.
    DlgFrame::MakeAttributeControl(d, items.points.pen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, items.points.layer, APIUserControlType_Layer);
    // A fixed-width font keeps the characters of successive raw rows aligned.
    DGRichEditSetFont(d, items.raw, GS::UniString("Courier New", GS::CC_UTF8), 12);
    DGListSetItemHeight(d, items.list, 15);
}

void SetImporterItems(short d, const DlgItems& items, PointFileCls& f)
{
    SetRowItems(d, items.rows, f);
    SetPointItems(d, items.points, f);
}

void GetImporterItems(short d, const DlgItems& items, PointFileCls& f)
{
    GetRowItems(d, items.rows, f);
    GetPointItems(d, items.points, f);
}

void SetPointItems(short d, const PointItems& items, PointFileCls& f)
{
    DGSetItemValDouble(d, items.near, f.nearDistance);
    DGSetItemText(d, items.prefix, VF_ToUniString(f.pointData.codePrefix));
    DGSetItemValLong(d, items.penEdit, f.pointData.pen);
    // The pen is held by two items, the edit field and the control; both start from the same
    // value.
    DGSetItemValLong(d, items.pen, f.pointData.pen);
    DGSetItemValLong(d, items.layer, f.pointData.layer);
    UpdatePointCodeNum(d, items.number, 0, kPointCodeShow, f.pointData);
    DGSetCheckBoxState(d, items.numbering, f.ownNumbering);
    // This only disables; PointItemChanged enables the three items again when the box is ticked.
    if (!f.ownNumbering)
        for (short item : {items.codeLabel, items.prefix, items.number})
            DGDisableItem(d, item);
}

void GetPointItems(short d, const PointItems& items, PointFileCls& f)
{
    f.nearDistance = DGGetItemValDouble(d, items.near);
    f.ownNumbering = DGGetCheckBoxState(d, items.numbering);
    f.pointData.layer = static_cast<std::int32_t>(DGGetItemValLong(d, items.layer));
    // The pen is read from the edit field alone, so PointItemTracked must have copied a choice
    // made in the control into it.
    f.pointData.pen = static_cast<std::int16_t>(DGGetItemValLong(d, items.penEdit));
    // Without own numbering the prefix and number in `f` keep their earlier values.
    if (f.ownNumbering)
        UpdatePointCodeNum(d, items.number, items.prefix, kPointCodeRead, f.pointData);
}

bool PointItemChanged(short d, const PointItems& items, short item, PointFileCls& f)
{
    if (item == items.numbering) {
        for (short it : {items.codeLabel, items.prefix, items.number})
            DGSetItemEnable(d, it, DGGetCheckBoxState(d, items.numbering));
    } else if (item == items.number) {
        UpdatePointCodeNum(d, items.number, 0, kPointCodeNormalise, f.pointData);
    } else if (item == items.penEdit) {
        // The typed pen goes to the control; PointItemTracked covers the opposite direction.
        DGSetItemValLong(d, items.pen, DGGetItemValLong(d, items.penEdit));
    } else {
        return false;
    }
    return true;
}

void PointItemTracked(short d, const PointItems& items, short item)
{
    if (item == items.pen)
        DGSetItemValLong(d, items.penEdit, DGGetItemValLong(d, items.pen));
}

}  // namespace ImportDlg
