// The settings dialog of basins: pens, material, line type, fill, layer and
// ID. The level comes from the clicked terrain point and is not shown.
#include "addon/2_sites/area/AreaDlg.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace Basin {

namespace {

constexpr short kDialog = 32559;
// The pens come in pairs, a plain item and a Ctl item showing the same value. ReadControls reads
// just the plain one, so a handler that lets the two drift apart would lose the user's choice.
constexpr short kPen3D = 9, kPen3DCtl = 10, kMaterial = 12, kPen2D = 16, kPen2DCtl = 17, kLineType = 19,
                kFill = 21, kShowFill = 22, kBkg = 24, kBkgCtl = 25, kFillPen = 27, kFillPenCtl = 28, kLayer = 31,
                kIdLabel = 32, kId = 33, kExtra = 34;
constexpr AreaDlg::PenItems kPens{kPen3D, kPen3DCtl, kPen2D, kPen2DCtl, kFill};

}  // namespace

bool CBasinDlg::ShowDialog(void* record)
{
    data = static_cast<BasinData*>(record);
    if (data == nullptr)
        return false;
    // Flags from an earlier run are dropped, and the controls work on a copy. The caller's record
    // changes only when GetItems carries the differences over.
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CBasinDlg_CallBack, this);
}

// Sets up the texts, turns the items into attribute controls, and then fills in the values from
// work.
void CBasinDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 17);
    DlgFrame::SetText(d, 6, 32540, 77);
    DlgFrame::SetText(d, 13, 32540, 73);
    DGSetItemText(d, kIdLabel, GS::UniString("ID:"));
    DlgFrame::MakeAttributeControl(d, kMaterial, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kPen3DCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPen2DCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLineType, APIUserControlType_LineType);
    DlgFrame::MakeAttributeControl(d, kFill, APIUserControlType_Fill);
    DlgFrame::MakeAttributeControl(d, kBkgCtl, APIUserControlType_PenWithNull);
    DlgFrame::MakeAttributeControl(d, kFillPenCtl, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    AreaDlg::Put(d, kMaterial, work.material);
    AreaDlg::Put(d, kLineType, work.lineType);
    AreaDlg::Put(d, kFill, work.fill);
    AreaDlg::Put(d, kLayer, work.layer);
    AreaDlg::Put(d, kShowFill, work.showFill);
    // Both items of a pair get the same value, so they start out in step.
    for (short item : {kPen3D, kPen3DCtl})
        AreaDlg::Put(d, item, work.pen3D);
    for (short item : {kPen2D, kPen2DCtl})
        AreaDlg::Put(d, item, work.pen2D);
    for (short item : {kFillPen, kFillPenCtl})
        AreaDlg::Put(d, item, work.fillPen);
    for (short item : {kBkg, kBkgCtl})
        AreaDlg::Put(d, item, work.fillBkgPen);
    // The second argument selects which colour of the fill preview is set: 0 for the fill pen, 1
    // for the background and 2 for the 2D pen. MsgChange and MsgTrack use the same numbers for the
    // first two.
    AreaDlg::FillColour(d, kFill, 2, work.pen2D);
    AreaDlg::FillColour(d, kFill, 0, work.fillPen);
    AreaDlg::FillColour(d, kFill, 1, work.fillBkgPen);
    DGSetItemText(d, kId, VF_ToUniString(work.id));
}

// Brings work up to date with the controls without touching the caller's record, so GetItems can
// still compare old and new. The level has no control and keeps the value copied in ShowDialog.
void CBasinDlg::ReadControls()
{
    const short d = base.dialId;
    work.pen3D = AreaDlg::Shrt(d, kPen3D);
    work.material = AreaDlg::Shrt(d, kMaterial);
    work.pen2D = AreaDlg::Shrt(d, kPen2D);
    work.fill = AreaDlg::Shrt(d, kFill);
    work.fillPen = AreaDlg::Shrt(d, kFillPen);
    work.fillBkgPen = AreaDlg::Shrt(d, kBkg);
    work.layer = AreaDlg::Long(d, kLayer);
    work.lineType = AreaDlg::Long(d, kLineType);
    work.showFill = AreaDlg::Shrt(d, kShowFill);
    work.id = VF_Dialog::GetText(d, kId);
}

// Carries over just the fields whose value differs and flags them; DlgHandleExit hands these flags
// on to the edit. A pen changed from 4 to 7 and back to 4 compares equal here and gets no flag, so
// the elements are not rewritten for it.
void CBasinDlg::GetItems()
{
    ReadControls();
    for (short id : {0, 1, 2, 4, 5, 6}) {
        const std::int16_t v = work.GetShrt(id);
        if (data->GetShrt(id) != v) {
            data->SetShrt(id, v);
            changes.Set(id);
        }
    }
    // Layer and line type are attribute indexes and need the wider accessor, so they cannot join
    // the loop above.
    for (short id : {8, 3}) {
        const std::int32_t v = work.GetAttributeIndex(id);
        if (data->GetAttributeIndex(id) != v) {
            data->SetAttributeIndex(id, v);
            changes.Set(id);
        }
    }
    if (data->showFill != work.showFill) {
        data->showFill = work.showFill;
        changes.Set(7);
    }
    ::SetStrIfChg(changes, 9, data->id, work.id);
}

short CBasinDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] { ReadControls(); });
}

void CBasinDlg::FillColour(short colour, short penItem)
{
    AreaDlg::FillColour(base.dialId, kFill, colour, DGGetItemValLong(base.dialId, penItem));
}

// Handles finished changes. A new value in a plain item is first copied to its Ctl partner and
// then falls through to recolour the preview; a change of the Ctl item only recolours, from the
// plain item that MsgTrack has filled.
void CBasinDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kBkg: DlgFrame::CopyValue(d, kBkg, kBkgCtl); [[fallthrough]];
    case kBkgCtl: FillColour(1, kBkg); break;
    case kFillPen: DlgFrame::CopyValue(d, kFillPen, kFillPenCtl); [[fallthrough]];
    case kFillPenCtl: FillColour(0, kFillPen); break;
    default: AreaDlg::PenChanged(d, item, kPens); break;
    }
}

// Works in the opposite direction while a Ctl item is being tracked: its value goes to the plain
// item, where ReadControls will find it, and colours the preview at once.
void CBasinDlg::MsgTrack(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kBkgCtl: DlgFrame::CopyValue(d, kBkgCtl, kBkg); FillColour(1, kBkgCtl); break;
    case kFillPenCtl: DlgFrame::CopyValue(d, kFillPenCtl, kFillPen); FillColour(0, kFillPenCtl); break;
    default: AreaDlg::PenTracked(d, item, kPens); break;
    }
}

short CBasinDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CBasinDlg>(message, dialId, item, userData, msgData);
}

}  // namespace Basin
