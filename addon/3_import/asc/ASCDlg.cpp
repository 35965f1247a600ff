#include "addon/3_import/asc/ASCDlg.hpp"

#include "addon/2_sites/terrain/PtDlg.hpp"
#include "addon/3_import/asc/ASCFile.hpp"
#include "addon/3_import/base/ImportDlgCommon.hpp"
#include "addon/3_import/text/TextRows.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32577;

enum Item : short {
    kRaw = 4, kList = 6, kSwap = 9, kUnit = 11, kDecimal = 13, kSeparator = 15, kBlanks = 16, kOther = 17, kNear = 19,
    kNumbering = 23, kCodeLabel = 24, kPrefix = 25, kNumber = 26, kPenEdit = 28, kPen = 29, kLayer = 31,
};

constexpr ImportDlg::RowItems kRowItems{kSwap, kUnit, kDecimal, kSeparator, kBlanks, kOther};
constexpr ImportDlg::PointItems kPointItems{kNear, kNumbering, kCodeLabel, kPrefix, kNumber, kPenEdit, kPen, kLayer};

void Label(short d, short item, long index) { DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(32540, index))); }

}  // namespace

bool CASCDlg::ShowDialog(void* target)
{
    importer = static_cast<ASCFile::ASCFileCls*>(target);
    if (importer == nullptr)
        return false;
    return DlgFrame::RunModal(kDialog, CASCDlg_CallBack, this);
}

void CASCDlg::SetItems()
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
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
    ImportDlg::SetRowItems(d, kRowItems, a);
    ImportDlg::SetPointItems(d, kPointItems, a);
    UpdPreview(true, true);
}

void CASCDlg::GetItems()
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    ImportDlg::GetRowItems(d, kRowItems, a);
    ImportDlg::GetPointItems(d, kPointItems, a);
}

void CASCDlg::UpdPreview(bool init, bool rawText)
{
    const short d = base.dialId;
    ASCFile::ASCFileCls& a = *importer;
    std::vector<std::string> rows;
    a.ReadFile5Rows(rows);
    if (rawText)
        ImportDlg::SetRawText(d, kRaw, rows);
    const char sep = init ? a.separator : ImportDlg::SelectedSeparator(d, kRowItems, ' ');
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
        double y = (a.lowerLeftY + static_cast<double>(a.rows - 1 - static_cast<std::int64_t>(r)) * a.cellSize) * f;
        if (swap)
            std::swap(x, y);
        rows[r] = ImportDlg::General(x) + "\t" + ImportDlg::General(y) + "\t" + ImportDlg::General(z * f);
    }
    ImportDlg::FillList(d, kList, {{1, 130}, {131, 260}, {261, 400}}, rows);
}

short CASCDlg::MsgClick(short item, long long data)
{
    return ImportDlg::Clicked(base, item, data, kList, kLayer, -1, [] {});
}

void CASCDlg::MsgChange(short item)
{
    ImportDlg::ItemChanged(base.dialId, kRowItems, kPointItems, item, *importer, [this] { UpdPreview(false, false); });
}

void CASCDlg::MsgTrack(short item) { ImportDlg::PointItemTracked(base.dialId, kPointItems, item); }

short CASCDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    return DlgCallBack<CASCDlg>(message, dialId, item, userData, messageData);
}
