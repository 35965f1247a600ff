/*
 * Runs a modeless palette that edits the survey point settings held in gMain.pointData. Open hands
 * the dialog manager a pointer to the palette, and the callback turns each message back into a
 * call on that object. The init message stores the dialog id and fills the controls; the close
 * message reads them back and clears the id. A zero dialId means no dialog is open, and most entry
 * points test it first. Layer choices are written to the shared data at once, while level, pen and
 * comment wait for closing.
 */
#include "addon/4_front/PointsPlt.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/terrain/PtDlg.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

PointsPlt gPointsPlt;

namespace {

constexpr short kWidth = 430;
constexpr short kHeight = 100;

// Item numbers in the dialog resource. Items 4, 7 and 9 have no constant, yet the help loop in
// Update still covers them.
constexpr short kCodeLabel = 1;
constexpr short kPrefix = 2;
constexpr short kNumber = 3;
constexpr short kLevelLabel = 5;
constexpr short kLevel = 6;
constexpr short kLayer = 8;
constexpr short kPenEdit = 10;
constexpr short kPen = 11;
constexpr short kStop = 12;
constexpr short kCommentLabel = 13;
constexpr short kComment = 14;
constexpr short kCloseBox = -1;

}  // namespace

void PointsPlt_Init() {}

void PointsPlt::Open(unsigned int arg)
{
    argument = arg;
    // A second Open keeps the existing dialog and only replaces the argument.
    if (dialId == 0)
        DGModelessInit(ACAPI_GetOwnResModule(), kPointsPltDialog, ACAPI_GetOwnResModule(), PointsPlt_CallBack,
                       reinterpret_cast<long long>(this), 1);
    Update();
}

void PointsPlt::Close()
{
    if (dialId != 0)
        DGModelessClose(dialId);
    dialId = 0;
    argument = 0;
    layerIdx = 1;
}

void PointsPlt::Update()
{
    if (dialId == 0)
        return;
    // The help index follows the language: language 0 gives index 1 on every item.
    for (short item = 1; item <= kComment; ++item)
        DGSetItemHelpIndex(dialId, item, static_cast<short>(gVF_Language + 1));
}

void PointsPlt::ShowHide()
{
    if (dialId == 0)
        return;
    if (DGIsModelessDialogVisible(dialId)) {
        DGHideModelessDialog(dialId);
    } else {
        DGShowModelessDialog(dialId, 0);
        // Project data is brought up to date only when this toggle shows the palette; ShowHideMsg
        // shows it without that step.
        gMain.UpdateProjectData();
    }
    Update();
}

void PointsPlt::ShowHideMsg(bool hide)
{
    if (dialId == 0)
        return;
    if (hide) {
        if (DGIsModelessDialogVisible(dialId))
            DGHideModelessDialog(dialId);
    } else {
        DGShowModelessDialog(dialId, 0);
    }
    Update();
}

void PointsPlt::EnableDisable(bool enable)
{
    if (dialId != 0)
        DGSetItemEnable(dialId, 0, enable);
}

void PointsPlt::SetStrs()
{
    DGSetItemText(dialId, kCodeLabel, VF_ToUniString(DlgFrame::GetString(32540, 24)));
    DGSetItemText(dialId, kLevelLabel, VF_ToUniString(DlgFrame::GetString(32540, 47)));
    DGSetItemText(dialId, kStop, VF_ToUniString(DlgFrame::GetString(32540, 232)));
    DGSetItemText(dialId, kCommentLabel, VF_ToUniString(DlgFrame::GetString(32540, 210)));
}

void PointsPlt::SetItems()
{
    PointData& r = gMain.pointData;
    // The pen and layer controls are created before any value is set in them.
    DlgFrame::MakeAttributeControl(dialId, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(dialId, kLayer, APIUserControlType_Layer);
    // layerIdx keeps the last accepted layer, which MsgChange puts back after a refused choice.
    layerIdx = r.layer;
    DGSetItemValDouble(dialId, kLevel, r.level);
    DGSetItemText(dialId, kPrefix, VF_ToUniString(r.codePrefix));
    DGSetItemValLong(dialId, kPenEdit, r.pen);
    DGSetItemValLong(dialId, kPen, r.pen);
    DGSetItemValLong(dialId, kLayer, layerIdx);
    DGSetItemText(dialId, kComment, VF_ToUniString(r.comment));
    UpdatePointCodeNum(dialId, kNumber, kPrefix, kPointCodeShow, r);
}

void PointsPlt::GetItems()
{
    PointData& r = gMain.pointData;
    r.level = DGGetItemValDouble(dialId, kLevel);
    UpdatePointCodeNum(dialId, kNumber, kPrefix, kPointCodeRead, r);
    r.layer = static_cast<std::int32_t>(DGGetItemValLong(dialId, kLayer));
    // The pen is read from the edit field alone, so MsgTrack has to copy a pick in the pen control
    // there.
    r.pen = static_cast<std::int16_t>(DGGetItemValLong(dialId, kPenEdit));
    r.comment = VF_Dialog::GetText(dialId, kComment);
}

short PointsPlt::MsgClick(short item)
{
    if (item == kStop)
        ACAPI_Interface('INCA');
    return item == kCloseBox ? -1 : 0;
}

void PointsPlt::MsgChange(short item)
{
    switch (item) {
    case kNumber:
        UpdatePointCodeNum(dialId, kNumber, kPrefix, kPointCodeNormalise, gMain.pointData);
        return;
    case kLayer: {
        const int chosen = static_cast<int>(DGGetItemValLong(dialId, kLayer));
        // With layer 3 accepted, choosing 7 stores 7 if the check passes; otherwise the control
        // returns to 3 and the shared data is untouched.
        if (VF_Attribute::CheckLayer(chosen)) {
            layerIdx = chosen;
            gMain.pointData.layer = chosen;
            DGRedrawItem(dialId, kLayer);
        } else {
            DGSetItemValLong(dialId, kLayer, layerIdx);
        }
        return;
    }
    case kPenEdit:
        // Mirrors a typed pen number into the pen control; MsgTrack does the reverse.
        DGSetItemValLong(dialId, kPen, DGGetItemValLong(dialId, kPenEdit));
        return;
    default:
        return;
    }
}

void PointsPlt::MsgTrack(short item)
{
    if (item == kPen)
        DGSetItemValLong(dialId, kPenEdit, DGGetItemValLong(dialId, kPen));
}

short PointsPlt_CallBack(short message, short dialId, short item, long long userData, long long)
{
    auto* plt = reinterpret_cast<PointsPlt*>(userData);
    if (plt == nullptr)
        return 0;
    switch (message) {
    case DGMsg_Init:
        // The id must be stored first, because SetStrs and SetItems address their controls through
        // it.
        plt->dialId = dialId;
        DGSetDialogClientSize(dialId, kWidth, kHeight, 0, true);
        plt->SetStrs();
        plt->SetItems();
        DGSetFocus(dialId, kLevel);
        return 0;
    case DGMsg_Close:
        // The controls are read while dialId is still set; clearing it earlier would leave
        // GetItems without a dialog to read from.
        plt->GetItems();
        plt->Update();
        plt->dialId = 0;
        plt->argument = 0;
        plt->layerIdx = 1;
        return 0;
    case DGMsg_Click:
        return plt->MsgClick(item);
    case DGMsg_Change:
        plt->MsgChange(item);
        return 0;
    case DGMsg_Track:
        plt->MsgTrack(item);
        return 0;
    default:
        return 0;
    }
}
