/*
 * Helpers the import dialogs share: they fill pop-ups from string resources, translate between
 * unit codes and pop-up entries, and show sample rows as raw text or as a list. Texts in the rows
 * are platform-encoded bytes and are converted just before they reach a control. The two list
 * fillers each set up the columns anew, so a dialog can switch between them on the same list.
 */
#include "dialogs/ImportDlgCommon.hpp"

#include <cstdio>
#include <cstdlib>

#include "dialogs/DlgBase.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"

namespace ImportDlg {

namespace {

GS::UniString Uni(const std::string& platformBytes)
{
    return VF_ToUniString(VF_String(platformBytes.c_str(), static_cast<unsigned>(platformBytes.size()), VF_String::EncPlatform));
}

}  // namespace

// Replaces all entries. An entry is inserted at the end first, so the item count is then its index
// for setting the text.
void FillPopup(short dialId, short item, const std::vector<long>& indices)
{
    DGPopUpDeleteItem(dialId, item, DG_ALL_ROWS);
    for (long index : indices) {
        DGPopUpInsertItem(dialId, item, DG_LIST_END);
        DGPopUpSetItemText(dialId, item, DGPopUpGetItemCount(dialId, item), VF_ToUniString(DlgFrame::GetString(32540, index)));
    }
}

// The separator takes up entry 4, so unit code 3 selects entry 5, and code 4 or an unlisted code
// selects entry 6.
void FillUnits(short dialId, short item, short unitCode)
{
    FillPopup(dialId, item, {219, 220, 221});
    DGPopUpInsertSeparator(dialId, item, DG_LIST_END);
    for (long index : {222L, 223L}) {
        DGPopUpInsertItem(dialId, item, DG_LIST_END);
        DGPopUpSetItemText(dialId, item, DGPopUpGetItemCount(dialId, item), VF_ToUniString(DlgFrame::GetString(32540, index)));
    }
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

// Reverses the mapping in FillUnits: entry 5 gives code 3, while entry 6 and anything out of range
// give 4. The fourth table slot belongs to the separator line.
short UnitOfEntry(short entry)
{
    static const short kCodes[5] = {0, 1, 2, 4, 3};
    return entry >= 1 && entry <= 5 ? kCodes[entry - 1] : 4;
}

// Just the first character counts; 0 means the field is empty.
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
        // The row is converted to UTF-8 first because the replacement marks are UTF-8 bytes.
        // Comparing single bytes works, since a space or tab byte cannot occur inside a multi-byte
        // character. A blank becomes a bullet, and a tab becomes a right angle quote with three
        // spaces.
        const VF_CString c = VF_String(row.c_str(), static_cast<unsigned>(row.size()), VF_String::EncPlatform).ToCStr(VF_String::EncUTF8);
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

void FillList(short dialId, short item, const std::vector<std::pair<short, short>>& fields, const std::vector<std::string>& rows)
{
    DGListSetTabFieldCount(dialId, item, static_cast<short>(fields.size()));
    for (std::size_t f = 0; f < fields.size(); ++f)
        DGListSetTabFieldData(dialId, item, static_cast<short>(f + 1), fields[f].first, fields[f].second, DGTab_Left,
                              DGTab_EndTruncate, false, true);
    // Drawing stays off while the rows are replaced and must be switched on again before the
    // redraw.
    DGDisableDraw(dialId, item);
    DGListDeleteItem(dialId, item, DG_ALL_ROWS);
    for (const std::string& row : rows) {
        DGListInsertItem(dialId, item, DG_LIST_END);
        const short r = DGListGetItemCount(dialId, item);
        std::size_t start = 0;
        for (short f = 1; f <= static_cast<short>(fields.size()); ++f) {
            // Without a further tab, end is the row's size and the loop stops after this text. For
            // "1\t2" the fields get "1" and "2"; values beyond the last field are dropped, and
            // missing ones leave their fields unset.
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
    // One column spans the list's width less 30 pixels.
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

// Gives six significant digits, so 1234567 reads 1.23457e+06; meant for display, not for storing.
std::string General(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

void DeselectClicked(short dialId, short item, short row)
{
    if (row > 0)
        DGListDeselectItem(dialId, item, row);
    DGRedrawItem(dialId, item);
    DGSetFocus(dialId, -1);
}

}  // namespace ImportDlg
