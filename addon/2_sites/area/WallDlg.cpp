/*
 * Runs the modal dialog for one WallData record. ShowDialog takes a working copy, SetItems shows
 * it, and Read brings the controls back into it. GetItems compares that copy with the caller's
 * record field by field, so that only changed fields are written and flagged. The flags are what
 * WallCls later copies as its mask, which ties their numbering to the edit of placed walls.
 */
#include "addon/2_sites/area/WallDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/2_sites/area/AreaDlg.hpp"
#include "addon/2_sites/area/FillColour.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32550;

enum : short {
    kHeightItem = 9, kThick = 11, kLeftRadio = 12, kMiddleRadio = 13, kRightRadio = 14, kResol = 16,
    kPen3DEdit = 20, kPen3D = 21, kMat = 22, kPen2DEdit = 26, kPen2D = 27, kFill = 29, kLayer = 32, kIdLabel = 33,
    kId = 34, kExtra = 35,
};

void Label(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

VF_String Ascii(const char* s) { return VF_String(s, VF_String::EncASCII); }

// A wall has a height and a thickness (shown without labels of their own);
// an arc has a segment.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Named(DlgFrame::Above(kHeightItem, 0), 113),
    DlgFrame::Named(DlgFrame::Above(kThick, 0), 251),
    DlgFrame::Named(DlgFrame::Count(kResol, 0, 1), 63)};

}  // namespace

// Returns false at once for a null record. The caller's record must outlive the dialog, since data
// keeps pointing to it until GetItems has compared against it.
bool CWallDlg::ShowDialog(WallData* record)
{
    data = record;
    if (data == nullptr)
        return false;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CWallDlg_CallBack, this);
}

void CWallDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 13);
    Label(d, 6, 32580, 14);
    Label(d, 17, 32540, 72);
    Label(d, 23, 32540, 73);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kMat, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kPen2D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kFill, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValDouble(d, kHeightItem, work.height);
    DGSetItemValDouble(d, kThick, work.thickness);
    DGSetItemValLong(d, kResol, work.resolution);
    DGSetItemValLong(d, kMat, work.material);
    DGSetItemValLong(d, kFill, work.fill);
    DGSetItemValLong(d, kLayer, work.layer);
    // Any position other than "left" or "right" shows as middle, so one button is on whatever the
    // record holds. All three are set explicitly, which clears the two that do not apply.
    short radio = kMiddleRadio;
    if (VF_String::Compare(work.position, 0, Ascii("left"), 0, 0) == 0)
        radio = kLeftRadio;
    else if (VF_String::Compare(work.position, 0, Ascii("right"), 0, 0) == 0)
        radio = kRightRadio;
    for (short r : {kLeftRadio, kMiddleRadio, kRightRadio})
        DGSetItemValLong(d, r, r == radio ? 1 : 0);
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
    DGSetItemValLong(d, kPen2DEdit, work.pen2D);
    DGSetItemValLong(d, kPen2D, work.pen2D);
    // The fill control is given three pens from the record. Of these only pen2D has controls of
    // its own here; Read leaves fillPen and fillBkgPen in work as they were copied.
    SetFillColour(d, kFill, 2, work.pen2D);
    SetFillColour(d, kFill, 0, work.fillPen);
    SetFillColour(d, kFill, 1, work.fillBkgPen);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
}

void CWallDlg::Read()
{
    const short d = base.dialId;
    work.height = DGGetItemValDouble(d, kHeightItem);
    work.thickness = DGGetItemValDouble(d, kThick);
    // The buttons go back to the same words SetItems compares with, so the spellings in both
    // methods must match.
    if (DGGetItemValLong(d, kRightRadio) == 1)
        work.position = Ascii("right");
    else if (DGGetItemValLong(d, kLeftRadio) == 1)
        work.position = Ascii("left");
    else
        work.position = Ascii("middle");
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResol));
    // Pens are taken from the edit fields, not from the pen controls beside them, so a picked pen
    // has to reach its edit field before this runs.
    work.pen3D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen3DEdit));
    work.material = static_cast<std::int16_t>(DGGetItemValLong(d, kMat));
    work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen2DEdit));
    work.fill = static_cast<std::int16_t>(DGGetItemValLong(d, kFill));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
}

void CWallDlg::GetItems()
{
    Read();
    // The numbers are positions in the 12 change flags, not the order of the fields. A thickness
    // changed from 0.3 to 0.4 sets flag 2. WallCls::Edit relies on 8 for the layer and 9 for the
    // ID; 5 and 6 are not set here.
    SetDblIfChg(changes, 10, data->height, work.height, false);
    SetDblIfChg(changes, 2, data->thickness, work.thickness, false);
    ::SetStrIfChg(changes, 3, data->position, work.position);
    SetIntIfChg(changes, 11, data->resolution, work.resolution);
    SetIntIfChg(changes, 0, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 1, data->material, work.material);
    SetIntIfChg(changes, 7, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 4, data->fill, work.fill);
    SetIntIfChg(changes, 8, data->layer, work.layer);
    ::SetStrIfChg(changes, 9, data->id, work.id);
}

short CWallDlg::MsgClick(short item)
{
    // The lambda refreshes only work, so the caller's record stays as it was until GetItems runs.
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { Read(); });
}

void CWallDlg::MsgChange(short item)
{
    // The controls are passed by position: edit field and pen control of the 3D pen, the same pair
    // for the 2D pen, then the fill. MsgTrack must list them in the same order.
    AreaDlg::PenChanged(base.dialId, item, {kPen3DEdit, kPen3D, kPen2DEdit, kPen2D, kFill});
}

void CWallDlg::MsgTrack(short item)
{
    AreaDlg::PenTracked(base.dialId, item, {kPen3DEdit, kPen3D, kPen2DEdit, kPen2D, kFill});
}

short CWallDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CWallDlg>(message, dialId, item, userData, msgData);
}
