/*
 * Runs the modal options dialog for importing a text grid and writes the user's choices into the
 * importer object passed to ShowDialog. The host drives it through CASCDlg_CallBack: init fills
 * the controls from the importer, changes refresh a preview of the grid, and closing with item 1
 * reads the controls back. Closing with another item skips that read, though a changed unit is
 * already stored in the importer by then. The methods reach the controls through base.dialId,
 * which is set on init and cleared on close.
 */
#include "dialogs/ASCDlg.hpp"

#include "dialogs/ImportDlgCommon.hpp"
#include "dialogs/PtDlg.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"
#include "import/asc/ASCFile.hpp"
#include "import/text/TextRows.hpp"

namespace {

constexpr short kDialog = 32577;
constexpr short kWidth = 480;
constexpr short kHeight = 582;

// These numbers must match the controls of the dialog resource. Items 1 and 2, which accept and
// cancel, are used below as plain numbers.
enum Item : short {
    kRaw = 4, kList = 6, kSwap = 9, kUnit = 11, kDecimal = 13, kSeparator = 15, kBlanks = 16, kOther = 17, kNear = 19,
    kNumbering = 23, kCodeLabel = 24, kPrefix = 25, kNumber = 26, kPenEdit = 28, kPen = 29, kLayer = 31,
};

void Label(short d, short item, long index) { DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(32540, index))); }

}  // namespace

bool CASCDlg::ShowDialog(void* target)
{
    importer = static_cast<ASCFile::ASCFileCls*>(target);
    if (importer == nullptr)
        return false;
    // The host hands this pointer back to the callback as userData. The modal result is the item
    // that closed the dialog, so just item 1 counts as accepted.
    return DGModalDialog(ACAPI_GetOwnResModule(), kDialog, ACAPI_GetOwnResModule(), CASCDlg_CallBack,
                         reinterpret_cast<long long>(this)) == 1;
}

void CASCDlg::SetItems()
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    // InitConfig runs first because the controls below are filled from the importer's fields.
    a.InitConfig();
    DGSetDialogTitle(d, VF_ToUniString(DlgFrame::GetString(32590, 1)));
    DGSetItemText(d, 1, VF_ToUniString(DlgFrame::GetString(32710, 64)));
    DGSetItemText(d, 2, VF_ToUniString(DlgFrame::GetString(32710, 5)));
    const std::pair<short, long> labels[] = {{3, 5},  {5, 208}, {7, 6},   {9, 11},  {10, 218}, {12, 12},
                                             {14, 15}, {18, 21}, {20, 25}, {23, 23}, {24, 24}};
    for (const auto& [item, index] : labels)
        Label(d, item, index);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGRichEditSetFont(d, kRaw, GS::UniString("Courier New", GS::CC_UTF8), 12);
    DGListSetItemHeight(d, kList, 15);
    DGSetCheckBoxState(d, kSwap, a.swapXY);
    ImportDlg::FillUnits(d, kUnit, a.unit);
    ImportDlg::FillPopup(d, kDecimal, {13, 14});
    if (a.decimalMark == 1 || a.decimalMark == 2)
        DGPopUpSelectItem(d, kDecimal, static_cast<short>(a.decimalMark));
    // Both extra fields start hidden; mode 3 shows the blank count and mode 4 the typed character.
    DGHideItem(d, kBlanks);
    DGHideItem(d, kOther);
    ImportDlg::FillPopup(d, kSeparator, {16, 17, 18, 19});
    if (a.separatorMode >= 1 && a.separatorMode <= 4)
        DGPopUpSelectItem(d, kSeparator, static_cast<short>(a.separatorMode));
    if (a.separatorMode == 3) {
        DGSetItemValLong(d, kBlanks, static_cast<long>(static_cast<std::int32_t>(a.blankCount)));
        DGShowItem(d, kBlanks);
    } else if (a.separatorMode == 4) {
        // The separator is a single char, so a zero byte is added to make it a C string.
        const char sep[2] = {a.separator, 0};
        DGSetItemText(d, kOther, VF_ToUniString(VF_String(sep, VF_String::EncPlatform)));
        DGShowItem(d, kOther);
    }
    DGSetItemValDouble(d, kNear, a.nearDistance);
    DGSetItemText(d, kPrefix, VF_ToUniString(a.pointData.codePrefix));
    DGSetItemValLong(d, kPenEdit, a.pointData.pen);
    DGSetItemValLong(d, kPen, a.pointData.pen);
    DGSetItemValLong(d, kLayer, a.pointData.layer);
    UpdatePointCodeNum(d, kNumber, 0, kPointCodeShow, a.pointData);
    DGSetCheckBoxState(d, kNumbering, a.ownNumbering);
    if (!a.ownNumbering)
        for (short item : {kCodeLabel, kPrefix, kNumber})
            DGDisableItem(d, item);
    // With init set, the preview takes the importer's separator instead of the pop-up's. This is
    // the one call that also fills the raw text.
    UpdPreview(true, true);
}

void CASCDlg::GetItems()
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    a.swapXY = DGGetCheckBoxState(d, kSwap);
    a.unit = ImportDlg::UnitOfEntry(DGPopUpGetSelected(d, kUnit));
    // Any selection other than entry 1 is stored as mark 2.
    a.decimalMark = DGPopUpGetSelected(d, kDecimal) == 1 ? 1 : 2;
    // The tab stays for modes 1 and 3; modes 2 and 4 replace it below.
    a.separator = '\t';
    switch (DGPopUpGetSelected(d, kSeparator)) {
    case 1: a.separatorMode = 1; break;
    case 3: a.separatorMode = 3; a.blankCount = DGGetItemValLong(d, kBlanks); break;
    case 2: a.separatorMode = 2; a.separator = ';'; break;
    default: a.separatorMode = 4; a.separator = ImportDlg::TypedSeparator(d, kOther); break;
    }
    a.nearDistance = DGGetItemValDouble(d, kNear);
    a.ownNumbering = DGGetCheckBoxState(d, kNumbering);
    a.pointData.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    a.pointData.pen = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    // With own numbering off, the prefix and number fields are disabled and the stored values stay
    // as they were.
    if (a.ownNumbering)
        UpdatePointCodeNum(d, kNumber, kPrefix, kPointCodeRead, a.pointData);
}

// Shows the first value of each sample row with the position it gets. After init the separator
// comes from the controls, because the importer receives it no earlier than GetItems.
void CASCDlg::UpdPreview(bool init, bool rawText)
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    std::vector<std::string> rows;
    a.ReadFile5Rows(rows);
    if (rawText)
        ImportDlg::SetRawText(d, kRaw, rows);
    char sep = a.separator;
    if (!init) {
        switch (DGPopUpGetSelected(d, kSeparator)) {
        case 1: sep = '\t'; break;
        case 2: sep = ';'; break;
        case 3: sep = ' '; break;
        default: sep = ImportDlg::TypedSeparator(d, kOther); break;
        }
    }
    // A separator of 0, which an empty field gives, matches nothing. If no row holds the
    // separator, the rows are listed unsplit in one column.
    bool found = false;
    for (const std::string& row : rows)
        found = found || (sep != 0 && row.find(sep) != std::string::npos);
    if (!found) {
        ImportDlg::FillRawList(d, kList, rows);
        return;
    }
    const bool swap = DGGetCheckBoxState(d, kSwap);
    const double f = a.GetUdmUnitFactor();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first value of grid row r, where the import places it.
        const std::string first = rows[r].substr(0, rows[r].find(sep));
        // A row without the separator is taken whole, as find then returns npos. Text that is not
        // a number is replaced by a value near the top of the double range, so the row still
        // appears.
        double z = 0;
        if (!TextFile::ReadNumber(first, z))
            z = 1.79769313486231e308;
        // Each row's first value lies in the grid's left column, so x is the same for all rows.
        // Rows run from the top down: with 4 rows, lowerLeftY 100, cellSize 10 and f 1, row 0 gets
        // y 130 and row 3 gets y 100.
        double x = a.lowerLeftX * f;
        double y = (a.lowerLeftY + static_cast<double>(a.rows - 1 - static_cast<std::int64_t>(r)) * a.cellSize) * f;
        if (swap)
            std::swap(x, y);
        rows[r] = ImportDlg::General(x) + "\t" + ImportDlg::General(y) + "\t" + ImportDlg::General(z * f);
    }
    ImportDlg::FillList(d, kList, {{1, 130}, {131, 260}, {261, 400}}, rows);
}

// The callback passes the result on to the host: 0 keeps the dialog open, an item number closes
// it.
short CASCDlg::MsgClick(short item, long long data)
{
    switch (item) {
    case 1:
        return DlgFrame::CheckLayerItem(base.dialId, kLayer);
    case 2:
        base.extraButton = false;
        return 2;
    case kList: {
        const auto* click = reinterpret_cast<const DGListClickData*>(data);
        // Missing click data becomes row 0, for which DeselectClicked skips the deselection.
        ImportDlg::DeselectClicked(base.dialId, kList, click != nullptr ? click->row : 0);
        return 0;
    }
    default:
        return 0;
    }
}

void CASCDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kSwap:
        UpdPreview(false, false);
        DGSetFocus(d, -1);
        break;
    case kUnit:
        // UpdPreview gets its unit factor from the importer, not from the pop-up, so the unit is
        // stored before the refresh.
        importer->unit = ImportDlg::UnitOfEntry(DGPopUpGetSelected(d, kUnit));
        UpdPreview(false, false);
        break;
    case kSeparator: {
        const short entry = DGPopUpGetSelected(d, kSeparator);
        // Hiding both first keeps the blank count from staying visible when entry 3 is left for
        // another. A selection outside 1 to 3 counts as a typed separator, as in GetItems.
        DGHideItem(d, kBlanks);
        DGHideItem(d, kOther);
        if (entry == 3)
            DGShowItem(d, kBlanks);
        else if (entry != 1 && entry != 2)
            DGShowItem(d, kOther);
        UpdPreview(false, false);
        break;
    }
    case kBlanks: case kOther: UpdPreview(false, false); break;
    case kNumbering:
        for (short it : {kCodeLabel, kPrefix, kNumber})
            DGSetItemEnable(d, it, DGGetCheckBoxState(d, kNumbering));
        break;
    case kNumber: UpdatePointCodeNum(d, kNumber, 0, kPointCodeNormalise, importer->pointData); break;
    // GetItems reads the pen from the edit field. This line and MsgTrack copy the value in
    // opposite directions to keep both controls equal.
    case kPenEdit: DGSetItemValLong(d, kPen, DGGetItemValLong(d, kPenEdit)); break;
    default: break;
    }
}

void CASCDlg::MsgTrack(short item)
{
    if (item == kPen)
        DGSetItemValLong(base.dialId, kPenEdit, DGGetItemValLong(base.dialId, kPen));
}

short CASCDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    auto* dlg = reinterpret_cast<CASCDlg*>(userData);
    if (dlg == nullptr)
        return 0;
    switch (message) {
    case DGMsg_Init:
        // The id must be stored before SetItems, which addresses its controls through it.
        dlg->base.dialId = dialId;
        dlg->SetItems();
        DlgFrame::InitFrame(dlg->base, kWidth, kHeight);
        return 0;
    case DGMsg_Close:
        if (item == 1)
            dlg->GetItems();
        // The id is cleared after GetItems has used it. The returned item becomes the result
        // ShowDialog tests.
        dlg->base.dialId = 0;
        return item;
    case DGMsg_Click:
        return dlg->MsgClick(item, messageData);
    case DGMsg_Change:
        dlg->MsgChange(item);
        return 0;
    case DGMsg_Track:
        dlg->MsgTrack(item);
        return 0;
    default:
        return 0;
    }
}
