/*
 * Runs a modal dialog over one PointData record and converts a point code between a record and two
 * dialog items. ShowDialog copies the record into work; SetItems fills the controls from work, and
 * ReadControls brings them back into it. GetItems then compares work with the record behind data,
 * field by field, using changes for the flags. The pen has two controls, and MsgChange and
 * MsgTrack copy the value of one to the other. UpdatePointCodeNum keeps no state of its own, so it
 * works with the items of another dialog too.
 */
#include "addon/2_sites/terrain/PtDlg.hpp"

#include <string>

#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

namespace {

constexpr short kDialog = 32555;

constexpr short kLevelLabel = 8;
constexpr short kLevel = 9;
constexpr short kCodeLabel = 10;
constexpr short kCode = 11;
constexpr short kNumber = 12;
constexpr short kCommentLabel = 13;
constexpr short kComment = 14;
constexpr short kPenEdit = 17;
constexpr short kPen = 18;
constexpr short kLayer = 20;
constexpr short kExtra = 21;

constexpr unsigned kNumberDigits = 5;
constexpr unsigned kPrefixLength = 20;

enum Field : short { kFPen = 0, kFLayer = 1, kFPrefix = 2, kFNumber = 3, kFComment = 4, kFLevel = 5 };

// Cuts a text to its first count characters: "1234567" with 5 gives "12345". A null or short text
// comes back as it is, and the null test comes first so that no length is asked of a null string.
VF_String Head(VF_String const& text, unsigned count)
{
    if (text.IsNull() || text.GetLength() <= count)
        return text;
    return VF_String(text.GetBuffer(), count);
}

bool IsDigit(unsigned short u) { return u >= '0' && u <= '9'; }

void SetLabel(short dialId, short item, long index)
{
    DGSetItemText(dialId, item, VF_ToUniString(DlgFrame::GetString(32540, index)));
}

}  // namespace

// The record is read in the show mode, written in the read mode and left alone in the normalise
// mode. codeItem matters only for reading, so the other calls here pass 0.
void UpdatePointCodeNum(short dialId, short numberItem, short codeItem, short mode, PointData& record)
{
    switch (mode) {
    case kPointCodeShow: {
        std::string digits = std::to_string(record.codeNumber);
        // Pads with zeros to five characters: 42 is shown as 00042. A longer number is shown
        // whole, and the test keeps the unsigned subtraction from wrapping round.
        if (digits.size() < kNumberDigits)
            digits.insert(0, kNumberDigits - digits.size(), '0');
        DGSetItemText(dialId, numberItem, VF_ToUniString(VF_String(digits.c_str(), VF_String::EncASCII)));
        return;
    }
    case kPointCodeNormalise: {
        const VF_String typed = VF_Dialog::GetText(dialId, numberItem);
        VF_String head = Head(typed, kNumberDigits);
        // An emptied item stays empty while the user types; the read mode takes it as 0.
        if (head.IsEmpty())
            return;
        bool replaced = false;
        unsigned short* units = head.GetBuffer();
        for (unsigned k = 0; k < head.GetLength(); ++k) {
            if (!IsDigit(units[k])) {
                units[k] = '0';
                replaced = true;
            }
        }
        // Rewritten only when a character was replaced, so plain digits are not disturbed during
        // typing. A rewrite also cuts the text: 12x4567 becomes 12045.
        if (replaced)
            DGSetItemText(dialId, numberItem, VF_ToUniString(head));
        return;
    }
    case kPointCodeRead: {
        record.codePrefix = Head(VF_Dialog::GetText(dialId, codeItem), kPrefixLength);
        const VF_String number = Head(VF_Dialog::GetText(dialId, numberItem), kNumberDigits);
        std::int64_t value = 0;
        for (unsigned k = 0; k < number.GetLength(); ++k) {
            const unsigned short u = number.GetBuffer()[k];
            // Only digits reach here while the user types; anything else
            // another caller leaves in the item counts as 0.
            value = value * 10 + (IsDigit(u) ? u - '0' : 0);
        }
        record.codeNumber = value;
        return;
    }
    default:
        return;
    }
}

bool CPtDlg::ShowDialog(void* record)
{
    // The cast cannot check the type, so record must point to a PointData, and it must stay valid
    // while the dialog runs.
    data = static_cast<PointData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    work = *data;
    return DlgFrame::RunModal(kDialog, CPtDlg_CallBack, this);
}

void CPtDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 3);
    SetLabel(d, kLevelLabel, 47);
    SetLabel(d, kCodeLabel, 24);
    SetLabel(d, kCommentLabel, 210);
    DlgFrame::MakeAttributeControl(d, kPen, APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    DGSetItemValDouble(d, kLevel, work.level);
    DGSetItemText(d, kCode, VF_ToUniString(work.codePrefix));
    DGSetItemValLong(d, kPenEdit, work.pen);
    DGSetItemValLong(d, kPen, work.pen);
    DGSetItemValLong(d, kLayer, work.layer);
    DGSetItemText(d, kComment, VF_ToUniString(work.comment));
    UpdatePointCodeNum(d, kNumber, 0, kPointCodeShow, work);
}

void CPtDlg::ReadControls()
{
    const short d = base.dialId;
    work.layer = static_cast<std::int32_t>(DGGetItemValLong(d, kLayer));
    // The edit is the source for the pen; a pen chosen in the other control gets here because
    // MsgTrack copies it into the edit.
    work.pen = static_cast<std::int16_t>(DGGetItemValLong(d, kPenEdit));
    work.level = DGGetItemValDouble(d, kLevel);
    PointData code;
    UpdatePointCodeNum(d, kNumber, kCode, kPointCodeRead, code);
    work.codePrefix = code.codePrefix;
    work.codeNumber = code.codeNumber;
    work.comment = VF_Dialog::GetText(d, kComment);
}

void CPtDlg::GetItems()
{
    // Must come before the comparisons: they set the record's values against work, which is stale
    // until the controls are read.
    ReadControls();
    SetIntIfChg(changes, kFLayer, data->layer, work.layer);
    SetIntIfChg(changes, kFPen, data->pen, work.pen);
    SetDblIfChg(changes, kFLevel, data->level, work.level, false);
    SetIntIfChg(changes, kFNumber, data->codeNumber, work.codeNumber);
    SetStrIfChg(kFPrefix, work.codePrefix);
    SetStrIfChg(kFComment, work.comment);
}

// This member hides the global function of the same name, which is why the calls below need the
// leading ::. An id other than the prefix or the comment does nothing.
void CPtDlg::SetStrIfChg(short id, VF_String const& value)
{
    switch (id) {
    case kFPrefix:
        ::SetStrIfChg(changes, id, data->codePrefix, value);
        return;
    case kFComment:
        ::SetStrIfChg(changes, id, data->comment, value);
        return;
    default:
        return;
    }
}

short CPtDlg::MsgClick(short item)
{
    // The lambda changes work only, so refreshing it from the controls leaves the record
    // untouched.
    return DlgFrame::SettingsClick(base, item, kLayer, kExtra, [&] { ReadControls(); });
}

void CPtDlg::MsgChange(short item)
{
    if (item == kNumber)
        UpdatePointCodeNum(base.dialId, kNumber, 0, kPointCodeNormalise, work);
    else if (item == kPenEdit)
        DlgFrame::CopyValue(base.dialId, kPenEdit, kPen);
}

void CPtDlg::MsgTrack(short item)
{
    if (item == kPen)
        DlgFrame::CopyValue(base.dialId, kPen, kPenEdit);
}

short CPtDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CPtDlg>(message, dialId, item, userData, msgData);
}
