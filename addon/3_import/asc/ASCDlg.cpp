/*
 * Connects the ASCII grid importer to its dialog controls and works out sample points from the
 * grid's first rows. SetItems fills the controls from the importer and ends with the first
 * preview. UpdPreview rereads the rows through the importer and rewrites each as one tab-separated
 * x, y, z line for the list.
 */
#include "addon/3_import/asc/ASCDlg.hpp"

#include "addon/3_import/asc/ASCFile.hpp"
#include "addon/3_import/text/TextRows.hpp"
#include "host/dg/DG.hpp"

namespace {

constexpr short kDialog = 32577;

enum Item : short {
    kRaw = 4, kList = 6, kSwap = 9, kUnit = 11, kDecimal = 13, kSeparator = 15, kBlanks = 16, kOther = 17, kNear = 19,
    kNumbering = 23, kCodeLabel = 24, kPrefix = 25, kNumber = 26, kPenEdit = 28, kPen = 29, kLayer = 31,
};

constexpr ImportDlg::DlgItems kItems{kRaw,
                                     kList,
                                     {kSwap, kUnit, kDecimal, kSeparator, kBlanks, kOther},
                                     {kNear, kNumbering, kCodeLabel, kPrefix, kNumber, kPenEdit, kPen, kLayer}};
constexpr ImportDlg::Label kLabels[] = {{3, 5},   {5, 208}, {7, 6},   {9, 11},  {10, 218}, {12, 12},
                                        {14, 15}, {18, 21}, {20, 25}, {23, 23}, {24, 24}};

}  // namespace

CASCDlg::CASCDlg() : PointFileDlg(kDialog, kItems, -1) {}

void CASCDlg::SetItems()
{
    const short d = base.dialId;
    // Comes before the controls are filled, so that they open with the row options guessed from
    // the data; once guessed, it returns at once.
    importer->InitConfig();
    DlgFrame::SetCommonTexts(d, 1, 32590);
    ImportDlg::OpenItems(d, kItems, kLabels);
    ImportDlg::SetImporterItems(d, kItems, *importer);
    UpdPreview(true, true);
}

void CASCDlg::UpdPreview(bool init, bool rawText)
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    std::vector<std::string> rows;
    // Also refreshes the importer's corner, cell size and row count, which the points below need;
    // an unreadable header leaves their former values.
    a.ReadFile5Rows(rows);
    if (rawText)
        ImportDlg::SetRawText(d, kRaw, rows);
    const char sep = init ? a.separator : ImportDlg::SelectedSeparator(d, kItems.rows, ' ');
    if (ImportDlg::ShowUnsplit(d, kList, rows, sep))
        return;
    const bool swap = DGGetCheckBoxState(d, kSwap);
    const double f = a.GetUdmUnitFactor();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first value of grid row r, where the import places it.
        const std::string first = rows[r].substr(0, rows[r].find(sep));
        double z = 0;
        if (!TextFile::ReadNumber(first, z))
            z = 1.79769313486231e308;
        double x = a.lowerLeftX * f;
        // Grid rows run from the top down, so the last one lies at lowerLeftY: with 100 rows, cell
        // size 10, corner 0 and factor 1, r = 0 gives 990 and r = 1 gives 980.
        double y = (a.lowerLeftY + static_cast<double>(a.rows - 1 - static_cast<std::int64_t>(r)) * a.cellSize) * f;
        if (swap)
            std::swap(x, y);
        rows[r] = ImportDlg::General(x) + "\t" + ImportDlg::General(y) + "\t" + ImportDlg::General(z * f);
    }
    ImportDlg::FillList(d, kList, {{1, 130}, {131, 260}, {261, 400}}, rows);
}
