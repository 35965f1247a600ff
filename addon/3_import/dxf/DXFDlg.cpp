/*
 * Fills a modal dialog from a DXF importer's settings and writes the user's choices back to it.
 * ShowDialog stores the importer and runs the dialog through CDXFDlg_CallBack; SetItems loads the
 * controls, the Msg handlers react to input, and GetItems copies scale, unit, distances, grouping
 * and pens back. Clicks in the layer list bypass GetItems: they change the importer's layers at
 * once. The code depends on list row n standing for layer n - 1.
 */
#include "addon/3_import/dxf/DXFDlg.hpp"

#include "addon/2_sites/terrain/PtDlg.hpp"
#include "addon/3_import/dxf/DXFFile.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32570;

enum Item : short {
    kGroup = 9, kInvertGroup = 10, kLayers = 11, kScale = 14, kMetric = 15, kImperial = 16, kNear = 20, kVertex = 22,
    kPrefix = 26, kNumber = 27, kPointPenEdit = 29, kPointPen = 30, kLinePenEdit = 34, kLinePen = 35, kLineType = 36,
    kExtra = 37,
};

constexpr short kIconOn = DlgFrame::kIconSet;
constexpr short kIconOff = DlgFrame::kIconClear;
constexpr short kIconNone = DlgFrame::kIconNotApplicable;

}  // namespace

bool CDXFDlg::ShowDialog(void* target)
{
    importer = static_cast<DXFFileCls*>(target);
    // Checked before the dialog opens because the other methods use the importer without testing
    // it.
    if (importer == nullptr)
        return false;
    // Both flags start true, so the first click on each "all" button switches everything on and
    // the second switches it off.
    allLayers = true;
    allBreakLines = true;
    // A false result is not always a cancel: DXFFileCls::ReadFile goes on with the import if
    // base.extraButton is set.
    return DlgFrame::RunModal(kDialog, CDXFDlg_CallBack, this);
}

// `layer` counts from 0 and `row` from 1. A layer that is not imported shows the not-applicable
// icon in column 2, but its breakLines value is kept and shows again once it is imported.
void CDXFDlg::UpdateState(long layer, short row)
{
    const short d = base.dialId;
    const DXFFileLayer& l = importer->layers[static_cast<std::size_t>(layer)];
    DGListSetTabItemIcon(d, kLayers, row, 1, ACAPI_GetOwnResModule(), l.import ? kIconOn : kIconOff);
    DGListSetTabItemIcon(d, kLayers, row, 2, ACAPI_GetOwnResModule(), l.import ? (l.breakLines ? kIconOn : kIconOff) : kIconNone);
}

void CDXFDlg::InitLayers()
{
    const short d = base.dialId;
    DGListSetItemHeight(d, kLayers, 15);
    DGListSetTabFieldCount(d, kLayers, 3);
    DGListSetTabFieldData(d, kLayers, 1, 1, 31, DGTab_Center, DGTab_NoTruncate, false, true);
    DGListSetTabFieldData(d, kLayers, 2, 32, 62, DGTab_Center, DGTab_NoTruncate, false, true);
    DGListSetTabFieldData(d, kLayers, 3, 63, 230, DGTab_Left, DGTab_EndTruncate, false, true);
    DGDisableDraw(d, kLayers);
    DGListDeleteItem(d, kLayers, DG_ALL_ROWS);
    // Rows are numbered with a short, which ends at 32767; the cap keeps the count inside that
    // range.
    for (std::size_t i = 0; i < importer->layers.size() && i < 32000; ++i) {
        DGListInsertItem(d, kLayers, DG_LIST_END);
        // The new row is the last, so the item count is its number: layer 0 gets row 1.
        const short row = DGListGetItemCount(d, kLayers);
        UpdateState(static_cast<long>(i), row);
        DGListSetTabItemText(d, kLayers, row, 3, VF_ToUniString(importer->layers[i].name));
    }
    DGEnableDraw(d, kLayers);
    DGRedrawItem(d, kLayers);
}

void CDXFDlg::SetItems()
{
    const short d = base.dialId;
    DXFFileCls& f = *importer;
    DlgFrame::SetCommonTexts(d, 2);
    const std::pair<short, long> labels[] = {{4, 48}, {13, 49}, {16, 50}, {17, 21}, {23, 22}, {25, 24}, {31, 53}};
    for (const auto& [item, index] : labels)
        DlgFrame::SetText(d, item, 32540, index);
    DGSetItemText(d, kMetric, GS::UniString("mm", GS::CC_UTF8));
    // The controls are set up before their values are written further down.
    DlgFrame::MakeAttributeControl(d, kPointPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLinePen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineType);
    InitLayers();
    DGSetItemValLong(d, f.metric ? kMetric : kImperial, 1);
    DGSetCheckBoxState(d, kGroup, f.grouping);
    DGSetItemValDouble(d, kScale, f.scale);
    DGSetItemValDouble(d, kNear, f.nearDistance);
    DGSetItemValDouble(d, kVertex, f.vertexDistance);
    DGSetItemText(d, kPrefix, VF_ToUniString(f.pointData.codePrefix));
    UpdatePointCodeNum(d, kNumber, 0, kPointCodeShow, f.pointData);
    DGSetItemValLong(d, kPointPenEdit, f.pointData.pen);
    DGSetItemValLong(d, kPointPen, f.pointData.pen);
    DGSetItemValLong(d, kLinePenEdit, f.breakPen);
    DGSetItemValLong(d, kLinePen, f.breakPen);
    DGSetItemValLong(d, kLineType, f.breakLineType);
}

void CDXFDlg::GetItems()
{
    const short d = base.dialId;
    DXFFileCls& f = *importer;
    // Scale and unit work together in ReadEntities: 1000 with mm gives 1000 * 0.001 = 1, and
    // without mm 1000 * 0.0254 = 25.4.
    f.scale = DGGetItemValDouble(d, kScale);
    f.nearDistance = DGGetItemValDouble(d, kNear);
    f.vertexDistance = DGGetItemValDouble(d, kVertex);
    f.grouping = DGGetCheckBoxState(d, kGroup);
    f.metric = DGGetCheckedRadio(d, 1) == kMetric;
    UpdatePointCodeNum(d, kNumber, kPrefix, kPointCodeRead, f.pointData);
    // Pens are read from the edit fields, not the pickers, so MsgTrack has to keep those fields
    // current.
    f.pointData.pen = static_cast<std::int16_t>(DGGetItemValLong(d, kPointPenEdit));
    f.breakLineType = static_cast<std::int32_t>(DGGetItemValLong(d, kLineType));
    f.breakPen = static_cast<std::int16_t>(DGGetItemValLong(d, kLinePenEdit));
}

short CDXFDlg::MsgClick(short item, long long data)
{
    const short d = base.dialId;
    DXFFileCls& f = *importer;
    switch (item) {
    case 5: case 6:
        for (auto& l : f.layers)
            l.import = allLayers;
        InitLayers();
        allLayers = !allLayers;
        return 0;
    case 7: case 8:
        // Layers that are not imported are set too; their icon stays not applicable.
        for (auto& l : f.layers)
            l.breakLines = allBreakLines;
        InitLayers();
        allBreakLines = !allBreakLines;
        return 0;
    case kInvertGroup:
        DGSetCheckBoxState(d, kGroup, !DGGetCheckBoxState(d, kGroup));
        return 0;
    case kLayers: {
        const auto* click = reinterpret_cast<const DGListClickData*>(data);
        if (click == nullptr)
            return 0;
        const short row = click->row;
        // Skips a click that hits no layer row.
        if (row >= 1 && row <= static_cast<short>(f.layers.size())) {
            DXFFileLayer& l = f.layers[static_cast<std::size_t>(row - 1)];
            short b1 = 0, e1 = 0, b2 = 0, e2 = 0;
            // Compares the click's x with the column bounds to tell which icon was hit.
            DGListGetTabFieldBounds(d, kLayers, 1, &b1, &e1);
            DGListGetTabFieldBounds(d, kLayers, 2, &b2, &e2);
            if (click->x >= b1 && click->x <= e1) {
                // The shown icon gives the old state: off becomes true, on becomes false.
                l.import = DGListGetTabItemIcon(d, kLayers, row, 1) == kIconOff;
                UpdateState(row - 1, row);
            } else if (click->x >= b2 && click->x <= e2 && l.import) {
                // Reached only for an imported layer, so the icon here is on or off, never not
                // applicable.
                l.breakLines = DGListGetTabItemIcon(d, kLayers, row, 2) == kIconOff;
                UpdateState(row - 1, row);
            }
            DGListDeselectItem(d, kLayers, row);
        }
        DGRedrawItem(d, kLayers);
        DGSetFocus(d, -1);
        return 0;
    }
    default:
        return DlgFrame::SettingsClick(base, item, 0, kExtra, [this] { GetItems(); });
    }
}

// Carries a typed pen number over to its picker; MsgTrack goes the other way.
void CDXFDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kNumber: UpdatePointCodeNum(d, kNumber, 0, kPointCodeNormalise, importer->pointData); break;
    case kPointPenEdit: DGSetItemValLong(d, kPointPen, DGGetItemValLong(d, kPointPenEdit)); break;
    case kLinePenEdit: DGSetItemValLong(d, kLinePen, DGGetItemValLong(d, kLinePenEdit)); break;
    default: break;
    }
}

// Without this copy a pen chosen in a picker would be lost, since GetItems reads the edit field.
// The line type has no edit field and needs none.
void CDXFDlg::MsgTrack(short item)
{
    const short d = base.dialId;
    if (item == kPointPen)
        DGSetItemValLong(d, kPointPenEdit, DGGetItemValLong(d, kPointPen));
    else if (item == kLinePen)
        DGSetItemValLong(d, kLinePenEdit, DGGetItemValLong(d, kLinePen));
}

short CDXFDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    return DlgCallBack<CDXFDlg>(message, dialId, item, userData, messageData);
}
