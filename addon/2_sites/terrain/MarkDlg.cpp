/*
 * Runs the marker settings dialog on a working copy of the caller's record. ShowDialog copies the
 * record into `work`, SetItems fills the controls from it, and GetItems reads them back and
 * compares each value with the record, noting in `changes` which fields differ. Callers use those
 * flags to apply just the edited fields to several markers. The pop-up of what a marker shows
 * packs three flags into one entry, translated both ways by ShowEntry and ShowFlags.
 */
#include "addon/2_sites/terrain/MarkDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32551;
constexpr short kSize = 17;
// Each pen has two items, a number field and a pen control, which MsgChange and MsgTrack keep
// equal.
constexpr short kTextPenEdit = 19;
constexpr short kTextPen = 20;
constexpr short kAngle = 22;
constexpr short kMarkerPenEdit = 24;
constexpr short kMarkerPen = 25;
constexpr short kActive = 26;
constexpr short kToggle = 27;
constexpr short kFont = 31;
constexpr short kTextSize = 33;
constexpr short kItalic = 35;
constexpr short kShow = 36;
constexpr short kLayer = 39;
constexpr short kExtra = 40;

constexpr short kLabels = 32540;
// Level, code, comment of pop-up entries 1 to 6; entry 7 shows all three.
constexpr std::int16_t kShowLevel[6] = {1, 0, 0, 1, 1, 0};
constexpr std::int16_t kShowCode[6] = {0, 1, 0, 1, 0, 1};
constexpr std::int16_t kShowComment[6] = {0, 0, 1, 0, 1, 1};
// String numbers within kLabels, in entry order. Entry 7 has a text here but no column in the flag
// tables, because ShowFlags answers it by its fallback.
constexpr long kShowTexts[7] = {81, 82, 211, 83, 212, 213, 214};

// Types 1 to 7 sit on items 8 to 14, so type 3 is item 10; any other type selects item 15.
// ReadControls makes the reverse step.
short RadioOfType(std::int16_t type) { return type >= 1 && type <= 7 ? static_cast<short>(7 + type) : 15; }

// A marker and its text have a size (the fields have no labels of their own).
constexpr DlgFrame::ItemRange kRanges[] = {
    DlgFrame::Named(DlgFrame::Above(kSize, 0), 258),
    DlgFrame::Named(DlgFrame::Above(kTextSize, 0), 259)};

}  // namespace

// Looks the three flags up as one column of the tables: level and comment without code (1, 0, 1)
// match index 4, so entry 5. A flag counts as set only when it equals 1. With no flag set there is
// no matching column, and entry 2 is chosen.
short CMarkDlg::ShowEntry(std::int16_t level, std::int16_t code, std::int16_t comment)
{
    const bool l = level == 1, c = code == 1, m = comment == 1;
    if (!l && !c && !m)
        return 2;
    for (short k = 0; k < 6; ++k)
        if ((kShowLevel[k] == 1) == l && (kShowCode[k] == 1) == c && (kShowComment[k] == 1) == m)
            return static_cast<short>(k + 1);
    return 7;
}

// The reverse of ShowEntry: entry 4 gives level and code without comment. An entry outside 1 to 6
// sets all three flags, which covers entry 7 and also a pop-up with nothing selected.
void CMarkDlg::ShowFlags(short entry, std::int16_t& level, std::int16_t& code, std::int16_t& comment)
{
    if (entry >= 1 && entry <= 6) {
        level = kShowLevel[entry - 1];
        code = kShowCode[entry - 1];
        comment = kShowComment[entry - 1];
        return;
    }
    level = code = comment = 1;
}

// `record` must point to a MarkerData, since the cast checks nothing; null ends the call with
// false. The change flags are cleared before the dialog runs, so they describe this run alone.
bool CMarkDlg::ShowDialog(void* record, bool lvl, bool edit, bool points)
{
    data = static_cast<MarkerData*>(record);
    if (data == nullptr)
        return false;
    levelOnly = lvl;
    editing = edit;
    pointsOnly = points;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CMarkDlg_CallBack, this);
}

void CMarkDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 19);
    DlgFrame::SetText(d, 6, kLabels, 56);
    DlgFrame::SetText(d, 28, kLabels, 78);
    DGSetItemText(d, 34, GS::UniString("mm"));
    // The pop-up is emptied first so that its entry numbers are exactly the 1 to 7 that ShowEntry
    // and ShowFlags use.
    DGPopUpDeleteItem(d, kShow, DG_ALL_ROWS);
    for (short k = 0; k < 7; ++k) {
        DGPopUpInsertItem(d, kShow, DG_LIST_END);
        DGPopUpSetItemText(d, kShow, static_cast<short>(k + 1), VF_ToUniString(DlgFrame::GetString(kLabels, kShowTexts[k])));
    }
    DlgFrame::MakeAttributeControl(d, kTextPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kMarkerPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    VF_List<VF_String> fonts;
    VF_Fonts::GetUserFonts(fonts);
    if (!fonts.IsEmpty())
        VF_Fonts::SetDlgPopUp(d, kFont, work.font);
    DGSetItemValLong(d, RadioOfType(work.type), 1);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemValLong(d, kItalic, work.italic);
    DGSetItemValDouble(d, kSize, work.size);
    // The record holds the angle in radians and the field shows degrees: a quarter turn, about
    // 1.5708, appears as 90.
    DGSetItemValDouble(d, kAngle, work.textAngle * DlgFrame::kRadToDeg);
    DGSetItemValDouble(d, kTextSize, work.textSize);
    DGSetItemValLong(d, kActive, work.active);
    DGSetItemValLong(d, kTextPenEdit, work.textPen);
    DGSetItemValLong(d, kTextPen, work.textPen);
    DGSetItemValLong(d, kMarkerPenEdit, work.markerPen);
    DGSetItemValLong(d, kMarkerPen, work.markerPen);
    DGPopUpSelectItem(d, kShow, ShowEntry(work.showLevel, work.showCode, work.showComment));
    if (ShowLocked()) {
        // A selection with level markers keeps what each marker shows.
        DGDisableItem(d, kShow);
    } else if (!editing && levelOnly) {
        // A new level marker can show nothing but its level, so entry 1 is selected and entries 2
        // to 7 get another status. WriteLevelParams writes the same choice into the part.
        DGPopUpSelectItem(d, kShow, 1);
        for (short k = 2; k <= 7; ++k)
            DGPopUpSetItemStatus(d, kShow, k, 2);
    }
}

// Copies the controls into `work`, leaving the record untouched. The show flags are not read here,
// because whether they may change depends on ShowLocked, which GetItems asks. The angle stays in
// degrees as typed.
void CMarkDlg::ReadControls()
{
    const short d = base.dialId;
    // Type 8 stands when none of items 8 to 14 is on, which matches item 15 in RadioOfType.
    work.type = 8;
    for (short r = 8; r <= 14; ++r)
        if (DGGetItemValLong(d, r) == 1)
            work.type = static_cast<std::int16_t>(r - 7);
    work.size = DGGetItemValDouble(d, kSize);
    work.textPen = static_cast<std::int16_t>(DGGetItemValLong(d, kTextPenEdit));
    work.textAngle = DGGetItemValDouble(d, kAngle);
    work.markerPen = static_cast<std::int16_t>(DGGetItemValLong(d, kMarkerPenEdit));
    // A project without fonts fills no pop-up: the record's font stays.
    if (DGPopUpGetItemCount(d, kFont) > 0)
        work.font = VF_Dialog::GetPopupText(d, kFont, 0);
    work.textSize = DGGetItemValDouble(d, kTextSize);
    work.italic = static_cast<std::int16_t>(DGGetItemValLong(d, kItalic));
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    work.active = static_cast<std::int16_t>(DGGetItemValLong(d, kActive));
}

void CMarkDlg::GetItems()
{
    ReadControls();
    SetIntIfChg(changes, 2, data->type, work.type);
    SetDblIfChg(changes, 3, data->size, work.size, false);
    SetIntIfChg(changes, 6, data->textPen, work.textPen);
    // `data` holds radians while `work` now holds degrees; this is the one comparison that passes
    // true.
    SetDblIfChg(changes, 5, data->textAngle, work.textAngle, true);
    SetIntIfChg(changes, 4, data->markerPen, work.markerPen);
    SetStrIfChg(7, work.font);
    SetDblIfChg(changes, 8, data->textSize, work.textSize, false);
    SetIntIfChg(changes, 9, data->italic, work.italic);
    SetIntIfChg(changes, 1, data->layer, work.layer);
    SetIntIfChg(changes, 15, data->active, work.active);
    // While the show pop-up is locked its fields 10 to 12 stay unflagged, so a mixed selection
    // keeps what each marker shows.
    if (ShowLocked())
        return;
    std::int16_t level = 0, code = 0, comment = 0;
    ShowFlags(DGPopUpGetSelected(base.dialId, kShow), level, code, comment);
    SetIntIfChg(changes, 10, data->showLevel, level);
    SetIntIfChg(changes, 11, data->showCode, code);
    SetIntIfChg(changes, 12, data->showComment, comment);
}

// Handles field 7, the font, and ignores other ids.
void CMarkDlg::SetStrIfChg(short id, VF_String const& value)
{
    if (id == 7)
        ::SetStrIfChg(changes, id, data->font, value);
}

short CMarkDlg::MsgClick(short item)
{
    // The button flips the active box: 1 becomes 0, and whatever else it holds becomes 1.
    if (item == kToggle) {
        const long on = DGGetItemValLong(base.dialId, kActive);
        DGSetItemValLong(base.dialId, kActive, on != 1 ? 1 : 0);
        return 0;
    }
    return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { ReadControls(); });
}

void CMarkDlg::MsgChange(short item)
{
    if (item == kTextPenEdit)
        DlgFrame::CopyValue(base.dialId, kTextPenEdit, kTextPen);
    else if (item == kMarkerPenEdit)
        DlgFrame::CopyValue(base.dialId, kMarkerPenEdit, kMarkerPen);
}

// ReadControls takes the pens from the number fields, so a pen picked in the control would be lost
// without this copy.
void CMarkDlg::MsgTrack(short item)
{
    if (item == kTextPen)
        DlgFrame::CopyValue(base.dialId, kTextPen, kTextPenEdit);
    else if (item == kMarkerPen)
        DlgFrame::CopyValue(base.dialId, kMarkerPen, kMarkerPenEdit);
}

short CMarkDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CMarkDlg>(message, dialId, item, userData, msgData);
}
