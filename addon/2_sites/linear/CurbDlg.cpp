/*
 * Lets the user edit one curb record in a modal dialog and notes which fields were changed.
 * ShowDialog keeps the caller's record, takes a working copy and runs the dialog, whose messages
 * reach the object through CCurbDlg_CallBack. SetItems fills the items from the copy; GetItems
 * reads them back, compares them with the record and marks the differences in changes. Angles are
 * shown in degrees but held in radians. Each pen appears twice, as a typed number and as a pen
 * control, and the change and track handlers keep the two equal.
 */
#include "addon/2_sites/linear/CurbDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kSimple = 8, kHeightItem = 10, kTop = 12, kLeft = 14, kRight = 16, kProfileRadio = 18;
constexpr short kProfile = 19, kMaterial = 23, kPenEdit = 25, kPen = 26, kPen3DEdit = 28, kPen3D = 29;
constexpr short kResol = 32, kLayer = 35, kIdLabel = 36, kId = 37;

// A curb has a height and a top; its faces lean at most upright. The
// dialog shows these fields without labels of their own.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Named(DlgFrame::Above(kHeightItem, 0), 113),
    DlgFrame::Named(DlgFrame::Above(kTop, 0), 252),
    DlgFrame::Named(DlgFrame::Within(kLeft, 0, 0, 90), 253),
    DlgFrame::Named(DlgFrame::Within(kRight, 0, 0, 90), 254),
    DlgFrame::Named(DlgFrame::Count(kResol, 0, 1), 116)};

}  // namespace

bool CCurbDlg::ShowDialog(CurbData* record, bool f)
{
    data = record;
    if (data == nullptr)
        return false;
    flag = f;
    // The flags start empty on every run, or marks left by an earlier run of the same object would
    // make untouched fields look edited.
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kResource, CCurbDlg_CallBack, this);
}

// Either the simple section's fields or the profile control is open, never both. The curb pen,
// resolution, layer and ID belong to both kinds and are left alone here. A disabled field keeps
// its value, and GetItems still reads it.
void CCurbDlg::Enabling()
{
    const short d = base.dialId;
    const bool simple = DGGetItemValLong(d, kSimple) == 1;
    for (short item : {kHeightItem, kTop, kLeft, kRight, kMaterial, kPen3DEdit, kPen3D})
        simple ? DGEnableItem(d, item) : DGDisableItem(d, item);
    simple ? DGDisableItem(d, kProfile) : DGEnableItem(d, kProfile);
}

void CCurbDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 35);
    DlgFrame::SetText(d, 6, 32580, 43);
    DlgFrame::SetText(d, kSimple, 32580, 48);
    DlgFrame::SetText(d, kProfileRadio, 32580, 49);
    DlgFrame::SetText(d, 20, 32540, 66);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DGSetItemValLong(d, kResol, work.resolution);
    // The plain items become attribute controls first, because the values set further down are
    // meant for the finished controls.
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen3D, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kMaterial, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DlgFrame::MakeAttributeControl(d, kProfile, APIUserControlType_Profile);
    // A useProfile of 1 selects the simple section and any other value the profile, the reverse of
    // what the field's name suggests. GetItems and Enabling follow the same reading.
    DGSetItemValLong(d, work.useProfile == 1 ? kSimple : kProfileRadio, 1);
    DGSetItemValLong(d, work.useProfile == 1 ? kProfileRadio : kSimple, 0);
    DGSetItemValLong(d, kPenEdit, work.pen2D);
    DGSetItemValLong(d, kPen, work.pen2D);
    DGSetItemValLong(d, kPen3DEdit, work.pen3D);
    DGSetItemValLong(d, kPen3D, work.pen3D);
    DGSetItemValLong(d, kMaterial, work.material);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemValLong(d, kProfile, work.profileIndex);
    DGSetItemValDouble(d, kHeightItem, work.height);
    DGSetItemValDouble(d, kTop, work.topWidth);
    DGSetItemValDouble(d, kLeft, work.leftAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kRight, work.rightAngle * DlgFrame::kRadToDeg);
    Enabling();
}

void CCurbDlg::GetItems()
{
    const short d = base.dialId;
    work.useProfile = DGGetItemValLong(d, kSimple) == 1 ? 1 : 0;
    work.id = VF_Dialog::GetText(d, kId);
    // Pens are read from the typed fields, so a choice made in a pen control counts only because
    // MsgTrack has copied it there.
    work.pen2D = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    work.pen3D = static_cast<std::int16_t>(DGGetItemValLong(d, kPen3DEdit));
    work.material = static_cast<std::int16_t>(DGGetItemValLong(d, kMaterial));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.profileIndex = static_cast<std::int16_t>(DGGetItemValLong(d, kProfile));
    work.resolution = static_cast<std::int16_t>(DGGetItemValLong(d, kResol));
    // The flag numbers are fixed positions: 0 to 9 run in the order of parameters 44 to 53 in
    // CurbLP::Data, then come the ID at 10 and the layer at 11. Code that reads the flags depends
    // on these positions.
    SetIntIfChg(changes, 0, data->useProfile, work.useProfile);
    ::SetStrIfChg(changes, 10, data->id, work.id);
    SetIntIfChg(changes, 11, data->layer, work.layer);
    SetIntIfChg(changes, 7, data->pen2D, work.pen2D);
    SetIntIfChg(changes, 8, data->pen3D, work.pen3D);
    SetIntIfChg(changes, 2, data->material, work.material);
    SetIntIfChg(changes, 1, data->profileIndex, work.profileIndex);
    SetIntIfChg(changes, 9, data->resolution, work.resolution);
    SetDblIfChg(changes, 6, data->height, DGGetItemValDouble(d, kHeightItem), false);
    SetDblIfChg(changes, 3, data->topWidth, DGGetItemValDouble(d, kTop), false);
    // The last argument is true for the two angles only, whose items hold degrees while the record
    // holds radians.
    SetDblIfChg(changes, 4, data->leftAngle, DGGetItemValDouble(d, kLeft), true);
    SetDblIfChg(changes, 5, data->rightAngle, DGGetItemValDouble(d, kRight), true);
}

short CCurbDlg::MsgClick(short item) { return DlgFrame::SettingsClick(base, item, kRanges, kLayer, 0, [] {}); }

void CCurbDlg::MsgChange(short item)
{
    switch (item) {
    case kSimple:
    case kProfileRadio: Enabling(); break;
    case kPenEdit: DlgFrame::CopyValue(base.dialId, kPenEdit, kPen); break;
    case kPen3DEdit: DlgFrame::CopyValue(base.dialId, kPen3DEdit, kPen3D); break;
    default: break;
    }
}

void CCurbDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
    else if (item == kPen3D)
        DlgFrame::CopyValue(base.dialId, kPen3D, kPen3DEdit);
}

short CCurbDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CCurbDlg>(message, dialId, item, userData, msgData);
}
