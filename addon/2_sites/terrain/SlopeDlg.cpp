/*
 * Edits six rising limits and the seven pens of the ranges they separate, together with text,
 * layer and display settings. ShowDialog copies the record into work, SetItems shows work, and
 * GetItems reads the controls into a fresh copy and compares it with the record. ReadLimits judges
 * the limits as a set and decides whether OK may close the dialog, while ReadInto takes the values
 * without that check. Each pen has an edit and a second control, kept equal by MsgChange and
 * MsgTrack.
 */
#include "addon/2_sites/terrain/SlopeDlg.hpp"

#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

#include <cmath>

namespace {

constexpr short kDialog = 32548;
// Rows of controls have consecutive numbers: limits 20 to 25, pen edits 27 to 33, their second
// controls 34 to 40. The handlers rely on the distance of 7 between the last two rows, so
// renumbering one means changing them as well.
enum : short {
    kFirstBound = 8, kFirstLimit = 20, kLastBound = 26, kFirstPenEdit = 27, kFirstPen = 34, kShow2D = 44,
    kShow3D = 46, kRaise = 48, kTextA = 52, kTextB = 54, kTextC = 56, kFont = 58, kSize = 60, kTextPenEdit = 63,
    kTextPen = 64, kLayer = 67, kExtra = 69
};

}  // namespace

bool CSlopeDlg::ShowDialog(void* record)
{
    data = static_cast<SlopeRangeData*>(record);
    if (data == nullptr)
        return false;
    // Flags and working copy are renewed on each call, so one dialog object can serve several
    // records in turn.
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CSlopeDlg_CallBack, this);
}

void CSlopeDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 31);
    DlgFrame::SetText(d, 6, 32580, 9);
    DlgFrame::SetText(d, 41, 32540, 56);
    DlgFrame::SetText(d, 49, 32580, 10);
    DlgFrame::SetText(d, 51, 32540, 199);
    DlgFrame::SetText(d, 53, 32540, 200);
    DlgFrame::SetText(d, 55, 32540, 201);
    DGSetItemText(d, 61, GS::UniString("mm"));
    for (short k = 0; k < 7; ++k)
        DlgFrame::MakeAttributeControl(d, kFirstPen + k, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kTextPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    for (short k = 0; k < 6; ++k)
        DGSetItemValLong(d, kFirstLimit + k, work.limits[k]);
    // The first five limits appear again as texts and the sixth in a disabled item. These are
    // display only and are refreshed by ReadLimits.
    for (short k = 0; k < 5; ++k)
        DGSetItemText(d, kFirstBound + k, VF_ToUniString(VF_String::LongToString(work.limits[k], 0)));
    DGSetItemValLong(d, kLastBound, work.limits[5]);
    DGDisableItem(d, kLastBound);
    for (short k = 0; k < 7; ++k) {
        DGSetItemValLong(d, kFirstPenEdit + k, work.colours[k]);
        DGSetItemValLong(d, kFirstPen + k, work.colours[k]);
    }
    DGSetItemValLong(d, kShow2D, work.show2D);
    DGSetItemValLong(d, kShow3D, work.show3D);
    DGSetItemValDouble(d, kRaise, work.raise);
    DGSetItemText(d, kTextA, VF_ToUniString(work.textA));
    DGSetItemText(d, kTextB, VF_ToUniString(work.textB));
    DGSetItemText(d, kTextC, VF_ToUniString(work.textC));
    VF_List<VF_String> fonts;
    VF_Fonts::GetUserFonts(fonts);
    if (fonts.GetCount() == 0) {
        // No fonts to offer: the record's own stays the one choice.
        DGPopUpInsertItem(d, kFont, 1);
        DGPopUpSetItemText(d, kFont, 1, VF_ToUniString(work.font));
        DGPopUpSelectItem(d, kFont, 1);
    } else {
        VF_Fonts::SetDlgPopUp(d, kFont, work.font);
    }
    DGSetItemValDouble(d, kSize, work.textSize);
    DGSetItemValLong(d, kTextPenEdit, work.textPen);
    DGSetItemValLong(d, kTextPen, work.textPen);
    DGSetItemValLong(d, kLayer, work.layer);
    if (work.show3D != 0)
        DGEnableItem(d, kRaise);
    else
        DGDisableItem(d, kRaise);
}

// Fills limits from the edits and returns true only if all six fit and strictly rise. The set -10,
// 0, 10, 20, 30, 40 passes; 0, 10, 10, 20, 30, 40 fails at the equal pair.
bool CSlopeDlg::ReadLimits(std::int16_t (&limits)[6])
{
    const short d = base.dialId;
    bool fits = true;
    for (short k = 0; k < 6; ++k) {
        const long v = DGGetItemValLong(d, kFirstLimit + k);
        // A limit that does not fit 16 bits is refused, never wrapped round.
        if (v < -32768 || v > 32767) {
            // The loop goes on after a misfit, so each entry of limits has a value on return.
            fits = false;
            limits[k] = 0;
            continue;
        }
        limits[k] = static_cast<std::int16_t>(v);
    }
    // Leaves before the bounds are refreshed, so they keep showing the last set that fitted.
    if (!fits)
        return false;
    // Written before the order is checked, so the bounds follow even while the set is half edited
    // and not rising.
    for (short k = 0; k < 5; ++k)
        DGSetItemText(d, kFirstBound + k, VF_ToUniString(VF_String::LongToString(limits[k], 0)));
    DGSetItemValLong(d, kLastBound, limits[5]);
    for (short k = 1; k < 6; ++k)
        if (!(limits[k - 1] < limits[k]))
            return false;
    return true;
}

// A limit that does not fit 16 bits leaves the earlier value in r. The order of the limits is not
// looked at here; on OK, MsgClick has ReadLimits do that first.
void CSlopeDlg::ReadInto(SlopeRangeData& r)
{
    const short d = base.dialId;
    for (short k = 0; k < 6; ++k) {
        const long v = DGGetItemValLong(d, kFirstLimit + k);
        if (v >= -32768 && v <= 32767)
            r.limits[k] = static_cast<std::int16_t>(v);
    }
    for (short k = 0; k < 7; ++k)
        r.colours[k] = static_cast<std::int16_t>(DGGetItemValLong(d, kFirstPenEdit + k));
    r.show2D = static_cast<std::int16_t>(DGGetItemValLong(d, kShow2D));
    r.show3D = static_cast<std::int16_t>(DGGetItemValLong(d, kShow3D));
    r.raise = DGGetItemValDouble(d, kRaise);
    r.textA = VF_Dialog::GetText(d, kTextA);
    r.textB = VF_Dialog::GetText(d, kTextB);
    r.textC = VF_Dialog::GetText(d, kTextC);
    // The popup's value is the position of the chosen entry, while the record keeps the font by
    // its text.
    r.font = VF_Dialog::GetPopupText(d, kFont, static_cast<short>(DGGetItemValLong(d, kFont)));
    r.textSize = DGGetItemValDouble(d, kSize);
    r.textPen = static_cast<std::int16_t>(DGGetItemValLong(d, kTextPenEdit));
    r.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
}

void CSlopeDlg::GetItems()
{
    // Starts from work, so a field that ReadInto leaves alone keeps its value there.
    SlopeRangeData r = work;
    ReadInto(r);
    // The third argument is compared with the fourth under a fixed flag number: limits use 0 to 5
    // and colours 6 to 12, so colours[2] is flag 8. The remaining numbers do not follow the order
    // of the calls; show2D is 24.
    for (short k = 0; k < 6; ++k)
        SetIntIfChg(changes, k, data->limits[k], r.limits[k]);
    for (short k = 0; k < 7; ++k)
        SetIntIfChg(changes, static_cast<short>(6 + k), data->colours[k], r.colours[k]);
    SetIntIfChg(changes, 24, data->show2D, r.show2D);
    SetIntIfChg(changes, 13, data->show3D, r.show3D);
    SetDblIfChg(changes, 14, data->raise, r.raise, false);
    ::SetStrIfChg(changes, 15, data->textA, r.textA);
    ::SetStrIfChg(changes, 16, data->textB, r.textB);
    ::SetStrIfChg(changes, 17, data->textC, r.textC);
    ::SetStrIfChg(changes, 18, data->font, r.font);
    SetDblIfChg(changes, 19, data->textSize, r.textSize, false);
    SetIntIfChg(changes, 20, data->textPen, r.textPen);
    SetIntIfChg(changes, 23, data->layer, r.layer);
}

short CSlopeDlg::MsgClick(short item)
{
    if (item == 1) {
        // The limits as a set: only rising limits that fit their field close the dialog.
        std::int16_t limits[6];
        // After the alert the dialog stays open with the typed values, so the user can correct
        // them.
        if (!ReadLimits(limits)) {
            VF_Dialog::ShowAlert(-1, DlgFrame::GetString(32520, 54), DlgFrame::GetString(32520, 71),
                                 VF_String("", VF_String::EncASCII));
            return 0;
        }
    }
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] { ReadInto(work); });
}

void CSlopeDlg::MsgChange(short item)
{
    const short d = base.dialId;
    if (item >= kFirstLimit && item < kFirstLimit + 6) {
        std::int16_t limits[6];
        ReadLimits(limits);  // only the texts of the bounds follow; the set is checked on OK
    } else if (item >= kFirstPenEdit && item < kFirstPenEdit + 7) {
        // An edit passes its pen to the control 7 numbers on, for example from item 29 to item 36.
        DlgFrame::CopyValue(d, item, static_cast<short>(item + 7));
    } else if (item == kTextPenEdit) {
        DlgFrame::CopyValue(d, kTextPenEdit, kTextPen);
    } else if (item == kShow3D) {
        // Only the access to the raise changes; its value stays and is read by ReadInto even when
        // disabled.
        if (DGGetItemValLong(d, kShow3D) != 0)
            DGEnableItem(d, kRaise);
        else
            DGDisableItem(d, kRaise);
    }
}

void CSlopeDlg::MsgTrack(short item)
{
    // The way back, for example from item 36 to item 29. ReadInto takes pens from the edits alone,
    // so without this copy a pen chosen here would not reach the record.
    if (item >= kFirstPen && item < kFirstPen + 7)
        DlgFrame::CopyValue(base.dialId, item, static_cast<short>(item - 7));
    else if (item == kTextPen)
        DlgFrame::CopyValue(base.dialId, kTextPen, kTextPenEdit);
}

short CSlopeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CSlopeDlg>(message, dialId, item, userData, msgData);
}
