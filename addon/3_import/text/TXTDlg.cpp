/*
 * Shows the options of a text point file and previews how its first rows fall into columns.
 * SetItems lets the importer guess its options, fills the dialog from them and draws the preview;
 * MsgChange redraws it as items change, and GetItems writes the choices back to the importer.
 * UpdPreview takes its rows from the importer, but header, layout and swap from the dialog items,
 * so these must be filled before it runs.
 */
#include "addon/3_import/text/TXTDlg.hpp"

#include "addon/3_import/text/TextFile.hpp"
#include "addon/3_import/text/TextRows.hpp"
#include "host/dg/DG.hpp"

namespace {

constexpr short kDialog = 32568;

enum Item : short {
    kRaw = 6, kList = 8, kHeader = 11, kSwap = 12, kUnit = 14, kLayout = 16, kDecimal = 18, kSeparator = 20,
    kBlanks = 21, kOther = 22, kNear = 24, kNumbering = 28, kCodeLabel = 29, kPrefix = 30, kNumber = 31,
    kPenEdit = 33, kPen = 34, kLayer = 36, kExtra = 37,
};

// Layout codes by pop-up entry.
constexpr int kLayouts[7] = {3, 1, 2, 4, 5, 6, 7};

constexpr ImportDlg::DlgItems kItems{kRaw,
                                     kList,
                                     {kSwap, kUnit, kDecimal, kSeparator, kBlanks, kOther},
                                     {kNear, kNumbering, kCodeLabel, kPrefix, kNumber, kPenEdit, kPen, kLayer}};
constexpr ImportDlg::Label kLabels[] = {{5, 5},   {7, 208}, {9, 6},   {11, 20}, {12, 11}, {13, 218}, {15, 7},
                                        {17, 12}, {19, 15}, {23, 21}, {25, 25}, {28, 23}, {29, 24}};

}  // namespace

CTXTDlg::CTXTDlg() : PointFileDlg(kDialog, kItems, kExtra) {}

// The pop-up's order differs from the layout codes: entry 1 is layout 3, entries 2 and 3 are
// layouts 1 and 2, and from 4 on both agree.
int CTXTDlg::GetFormat() const
{
    const short entry = DGPopUpGetSelected(base.dialId, kLayout);
    return entry >= 1 && entry <= 7 ? kLayouts[entry - 1] : 0;
}

void CTXTDlg::SetItems()
{
    const short d = base.dialId;
    TextFileCls& t = *importer;
    // The guess comes first, because the items below show the members it sets.
    t.InitConfig();
    DlgFrame::SetCommonTexts(d, 1);
    ImportDlg::OpenItems(d, kItems, kLabels);
    DGSetCheckBoxState(d, kHeader, t.headerRow);
    ImportDlg::FillPopup(d, kLayout, {10, 8, 9, 204, 205, 206, 209});
    // The inverse of kLayouts; a change to the order there must be made here and in the pop-up's
    // texts too. A code outside 1 to 7 selects nothing.
    switch (t.layout) {
    case 1: DGPopUpSelectItem(d, kLayout, 2); break;
    case 2: DGPopUpSelectItem(d, kLayout, 3); break;
    case 3: DGPopUpSelectItem(d, kLayout, 1); break;
    case 4: case 5: case 6: case 7: DGPopUpSelectItem(d, kLayout, static_cast<short>(t.layout)); break;
    default: break;
    }
    ImportDlg::SetImporterItems(d, kItems, t);
    // Last, since the preview reads the items just filled.
    UpdPreview(true, true);
}

void CTXTDlg::GetItems()
{
    const short d = base.dialId;
    TextFileCls& t = *importer;
    t.headerRow = DGGetCheckBoxState(d, kHeader);
    // With no entry selected the importer keeps the layout it has.
    if (const int layout = GetFormat(); layout != 0)
        t.layout = layout;
    PointFileDlg::GetItems();
}

// With `init` the separator and blank rule come from the importer, otherwise from the dialog
// items. `rawText` also refills the box of unsplit rows.
void CTXTDlg::UpdPreview(bool init, bool rawText)
{
    const short d = base.dialId;
    TextFileCls& t = *importer;
    std::vector<std::string> rows;
    t.PreviewRows(DGGetCheckBoxState(d, kHeader), rows);
    if (rawText)
        ImportDlg::SetRawText(d, kRaw, rows);
    // The separator and the blank-run rule in force.
    char sep = t.separator;
    int mode = t.separatorMode;
    if (!init) {
        mode = DGPopUpGetSelected(d, kSeparator);
        sep = ImportDlg::SelectedSeparator(d, kItems.rows, '\t');
        // The count goes into the importer as soon as the preview is drawn, before GetItems runs.
        if (mode == 3)
            t.blankCount = DGGetItemValLong(d, kBlanks);
    }
    // Turning the runs into tabs lets the split below work with one separator character in this
    // mode too.
    if (mode == 3)
        for (std::string& row : rows)
            row = TextFile::BlanksToTab(row, t.blankCount);
    if (ImportDlg::ShowUnsplit(d, kList, rows, sep))
        return;
    const int layout = GetFormat();
    const bool swap = DGGetCheckBoxState(d, kSwap);
    const double factor = UnitFactor(t.unit);
    const TextLayoutColumns c = TextLayout(layout, swap);
    for (std::string& row : rows) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Neighbouring separators give an empty field, so "1;;3" has three. The min turns "not
        // found" into the row's end, and an empty row still gives one field.
        for (;;) {
            const std::size_t end = std::min(row.find(sep, start), row.size());
            fields.push_back(row.substr(start, end - start));
            if (end == row.size())
                break;
            start = end + 1;
        }
        // Shows "0" for a field the row lacks and for a column the layout lacks, such as z in
        // layouts 4 and 5, where the index is -1.
        const auto number = [&](int index) {
            double v = 0;
            if (index < 0 || index >= static_cast<int>(fields.size()))
                return std::string("0");
            if (!TextFile::ReadNumber(fields[index], v))
                v = 1.79769313486231e308;  // what a field without a number reads as
            return ImportDlg::General(v * factor);
        };
        const auto text = [&](int index) {
            return index >= 0 && index < static_cast<int>(fields.size()) ? fields[index] : std::string(" ");
        };
        // The columns in the order of the file's fields.
        std::vector<std::string> cols;
        // The swap is already in `c`, so the first coordinate column shows the second coordinate
        // field when it is on.
        switch (layout) {
        case 1: cols = {number(c.x), number(c.y), number(c.z), text(c.code)}; break;
        case 2: cols = {text(c.code), number(c.x), number(c.y), number(c.z)}; break;
        case 3: cols = {number(c.x), number(c.y), number(c.z)}; break;
        case 4: cols = {number(c.x), number(c.y), text(c.code), text(c.comment)}; break;
        case 5: cols = {number(c.x), number(c.y), text(c.comment), text(c.code)}; break;
        case 6: cols = {text(c.code), number(c.x), number(c.y), number(c.z), text(c.comment)}; break;
        case 7: cols = {number(c.x), number(c.y), number(c.z), text(c.code), text(c.comment)}; break;
        default: break;
        }
        // The row's text is replaced by its columns joined with tabs; with no layout selected it
        // ends up empty.
        row.clear();
        for (std::size_t k = 0; k < cols.size(); ++k)
            row += (k ? "\t" : "") + cols[k];
    }
    // Five column ranges, as the widest layouts, 6 and 7, show five columns.
    ImportDlg::FillList(d, kList, {{1, 80}, {81, 160}, {161, 240}, {241, 320}, {321, 400}}, rows);
}

// Header and layout redraw the list but leave the raw text as it is.
void CTXTDlg::MsgChange(short item)
{
    if (item == kHeader || item == kLayout)
        UpdPreview(false, false);
    else
        PointFileDlg::MsgChange(item);
}
