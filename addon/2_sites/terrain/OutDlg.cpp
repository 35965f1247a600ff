/*
 * Runs a modal dialog on a working copy of an outline record and gives back the band's width,
 * angle and shape in public members. ShowDialog stores the inputs before RunModal, because the
 * messages arriving through COutDlg_CallBack work on this same object. SetItems fills the
 * controls, and GetItems reads them into work and flags what differs from data. The caller must
 * keep the record alive while the dialog runs, as data only points at it.
 */
#include "addon/2_sites/terrain/OutDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32546;
constexpr short kStrip = 8;
constexpr short kRect = 9;
constexpr short kWidthItem = 13;
constexpr short kAngle = 15;
constexpr short kPenEdit = 19;
constexpr short kPen = 20;
constexpr short kLayer = 23;
constexpr short kIdLabel = 24;
constexpr short kId = 25;
constexpr short kExtra = 26;

void Label(short d, short item, short list, long index)
{
    DGSetItemText(d, item, VF_ToUniString(DlgFrame::GetString(list, index)));
}

// The search band has a width and its angular window opens at most to a
// straight line.
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Above(kWidthItem, 10),
    DlgFrame::Within(kAngle, 16, 0, 180)};

}  // namespace

bool COutDlg::ShowDialog(bool shape, bool locked, void* record, const double& w, const double& a, bool stripChoice)
{
    data = static_cast<OutlineData*>(record);
    if (data == nullptr)
        return false;
    shapeChoice = shape;
    sizeLocked = locked;
    strip = stripChoice;
    width = w;
    angle = a;
    changes.Clear();
    // The controls are read into this copy, so *data still holds the old values when GetItems
    // compares the two.
    work = *data;
    return DlgFrame::RunModal(kDialog, COutDlg_CallBack, this);
}

void COutDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 6);
    Label(d, 6, 32580, 2);
    Label(d, 10, 32540, 57);
    Label(d, 16, 32580, 3);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    // With a shape choice the two buttons are set as a pair. Without one they are disabled and not
    // set here, so the caller must not rely on strip afterwards; sizeLocked counts only in that
    // case.
    if (shapeChoice) {
        DGSetItemValLong(d, strip ? kStrip : kRect, 1);
        DGSetItemValLong(d, strip ? kRect : kStrip, 0);
    } else {
        DGDisableItem(d, kStrip);
        DGDisableItem(d, kRect);
        if (sizeLocked) {
            DGDisableItem(d, kWidthItem);
            DGDisableItem(d, kAngle);
        }
    }
    DGSetItemValDouble(d, kWidthItem, width);
    // Shown in degrees: 0.5236 radians appears as 30. ReadShape leaves degrees in angle, so the
    // caller has to convert back.
    DGSetItemValDouble(d, kAngle, angle * DlgFrame::kRadToDeg);
    DGSetItemValLong(d, kPenEdit, work.contourPen);
    DGSetItemValLong(d, kPen, work.contourPen);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
    DGSetItemValLong(d, kLayer, work.layer);
}

void COutDlg::ReadShape()
{
    const short d = base.dialId;
    strip = DGGetItemValLong(d, kStrip) == 1;
    width = DGGetItemValDouble(d, kWidthItem);
    angle = DGGetItemValDouble(d, kAngle);
}

void COutDlg::GetItems()
{
    const short d = base.dialId;
    ReadShape();
    work.contourPen = static_cast<std::int16_t>(DGGetItemValLong(d, kPen));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.id = VF_Dialog::GetText(d, kId);
    // Line type, fill, fill pen and background pen are not read from a control: work keeps the
    // values copied in ShowDialog. The number passed is the field's index in changes.
    SetIntIfChg(changes, 4, data->contourLineType, work.contourLineType);
    SetIntIfChg(changes, 3, data->fill, work.fill);
    SetIntIfChg(changes, 0, data->contourPen, work.contourPen);
    SetIntIfChg(changes, 1, data->fillPen, work.fillPen);
    SetIntIfChg(changes, 2, data->fillBkgPen, work.fillBkgPen);
    ::SetStrIfChg(changes, 6, data->id, work.id);
    SetIntIfChg(changes, 5, data->layer, work.layer);
}

short COutDlg::MsgClick(short item)
{
    // The extra button hands on the shape, width, angle, pen and layer; not the ID.
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] {
        ReadShape();
        work.contourPen = static_cast<std::int16_t>(DGGetItemValLong(base.dialId, kPen));
        work.layer = static_cast<std::int32_t>(DGGetItemValLong(base.dialId, kLayer));
    });
}

void COutDlg::MsgChange(short item)
{
    // Reading back uses kPen alone, so a pen typed into the edit field must be copied there;
    // MsgTrack does the reverse.
    if (item == kPenEdit)
        DlgFrame::CopyValue(base.dialId, kPenEdit, kPen);
}

void COutDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short COutDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<COutDlg>(message, dialId, item, userData, msgData);
}
