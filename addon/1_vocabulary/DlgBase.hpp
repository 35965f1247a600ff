// What every settings dialog of the add-on shares: the head of the dialog
// object with its saved position, the header that shows the dialog mode, the
// common texts, the layer check on OK, the extra button, the host's attribute
// controls, angles in degrees and the write-only-what-changed rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/VF_String.hpp"

// The dialog mode every settings dialog reads when it opens: 1 defaults,
// 2 a new object, 3 editing the selection.
extern short gDlgCmd;

// The head of every dialog object that keeps a saved position. Its opener
// makes it zeroed.
struct CDlgBase {
    short dialId = 0;      // the open dialog's id; 0 while not shown
    short savedX = 0;      // client position saved by the extra button;
    short savedY = 0;      // both 0: none saved
    bool extraButton = false;

    // Moves the open dialog to the saved position, when one is saved.
    void SetPos() const;
    // The extra button: keeps the dialog's client position and sets the flag.
    // The dialog then closes with item 2, so nothing is written back.
    short ExtraButton();
};

namespace DlgFrame {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
// Reals closer than this count as unchanged.
constexpr double kRealTolerance = 1e-7;

// String `index` of the list `base` in the interface language.
VF_String GetString(short base, long index);
// The header text of a mode: "Default", "new" or "editing <count> ...".
VF_String HeaderText(short mode, long count);
// Item 4 from `gDlgCmd` and the settings store's selection count.
void SetHeader(short dialId);
// The list of the dialogs' titles.
constexpr short kTitleStrings = 32550;
// The icons a list row shows in its check columns: on, off, not applicable
// (the row's other choice rules it out) and excluded (the row is left out).
constexpr short kIconSet = 32713;
constexpr short kIconClear = 32714;
constexpr short kIconNotApplicable = 32715;
constexpr short kIconExcluded = 32716;
// Item `item` shows string `index` of the list `list`; item 0 stands for an
// item the dialog lacks and is left alone.
void SetText(short dialId, short item, short list, long index);
// The texts of OK (item 1) and Cancel (item 2).
void SetButtonTexts(short dialId);
// The title (string `titleIndex` of `titleList`), then the texts of OK and
// Cancel.
void SetCommonTexts(short dialId, long titleIndex, short titleList = kTitleStrings);
// Makes a user item the host's attribute control of `kind`.
void MakeAttributeControl(short dialId, short item, std::int32_t kind);
// OK's layer check on the layer control `item`: 1 closes with OK, 0 keeps
// the dialog open (the layer is missing, or hidden/locked and not released).
short CheckLayerItem(short dialId, short item);
// The rest of the initialising message every dialog answers alike: the
// client size when `width` is not 0, the position `saved` keeps (when the
// dialog keeps one), then the focus on the first item.
void InitFrame(short dialId, short width, short height, const CDlgBase* saved);

inline bool RealDiffers(double a, double b)
{
    const double d = a - b;
    return d >= kRealTolerance || d <= -kRealTolerance;
}

}  // namespace DlgFrame

namespace DlgFrame {
// Copies the value of item `from` into item `to`: a pen edit and its pen
// control are kept in step this way, each way.
void CopyValue(short dialId, short from, short to);

// The clicks every settings dialog answers alike: OK runs the layer check
// of `layerItem` (closes at once without one, 0), Cancel closes, the extra
// button reads the controls into the working copy (`read`) and closes
// keeping the position; 0 for others.
template <class Read>
short SettingsClick(CDlgBase& base, short item, short layerItem, short extraItem, Read&& read)
{
    if (item == 1)
        return layerItem != 0 ? CheckLayerItem(base.dialId, layerItem) : 1;
    if (item == 2) {
        base.extraButton = false;
        return 2;
    }
    if (item == extraItem) {
        read();
        return base.ExtraButton();
    }
    return 0;
}

// Runs the add-on's modal dialog `resource` with `self` as its user data;
// true when it closed with OK (item 1).
bool RunModal(short resource, short (*callback)(short, short, short, long long, long long), void* self);

// Where a dialog object keeps its id: in its CDlgBase when it has one.
template <class D>
short& DialIdOf(D& dlg)
{
    if constexpr (requires { dlg.base.dialId; })
        return dlg.base.dialId;
    else
        return dlg.dialId;
}

// The saved position of a dialog object that keeps one; nullptr otherwise.
template <class D>
const CDlgBase* SavedPositionOf(const D& dlg)
{
    if constexpr (requires { dlg.base.SetPos(); })
        return &dlg.base;
    else
        return nullptr;
}
}  // namespace DlgFrame

namespace DlgFrame {
// The messages the callback below answers between opening and closing: a
// click goes to MsgClick (with the message's data when it takes it; without
// one OK and Cancel close), a change to MsgChange, a track to MsgTrack, a
// resize to MsgResize and an update to MsgUpdate, each where D has it; any
// other message answers 0.
template <class D>
short DispatchItems(D* dlg, short message, short item, long long messageData)
{
    switch (message) {
    case 4:  // click
        if constexpr (requires { dlg->MsgClick(item, messageData); })
            return dlg->MsgClick(item, messageData);
        else if constexpr (requires { dlg->MsgClick(item); })
            return dlg->MsgClick(item);
        else
            return (item == 1 || item == 2) ? item : 0;
    case 6:  // change
        if constexpr (requires { dlg->MsgChange(item); })
            dlg->MsgChange(item);
        return 0;
    case 7:  // track
        if constexpr (requires { dlg->MsgTrack(item); })
            dlg->MsgTrack(item);
        return 0;
    case 13:  // resize
        if constexpr (requires { dlg->MsgResize(messageData); })
            dlg->MsgResize(messageData);
        return 0;
    case 16:  // update
        if constexpr (requires { dlg->MsgUpdate(item, messageData); })
            dlg->MsgUpdate(item, messageData);
        return 0;
    default:
        return 0;
    }
}
}  // namespace DlgFrame

// The callback every dialog of the add-on shares. The dialog object D keeps
// its id in its CDlgBase `base` when it keeps a saved position, else in its
// own `dialId`. It answers SetItems and, where it has them, GetItems (on OK),
// MsgClick (with the message's data when it takes it), MsgChange, MsgTrack,
// MsgResize and MsgUpdate; a dialog without MsgClick closes on OK and Cancel
// only. D::kWidth and D::kHeight, where D declares them, give its client
// size; otherwise the size of the resource stays (or SetItems sets one).
template <class D>
short DlgCallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    auto* dlg = reinterpret_cast<D*>(userData);
    if (dlg == nullptr)
        return 0;
    switch (message) {
    case 1:  // initialise
        DlgFrame::DialIdOf(*dlg) = dialId;
        dlg->SetItems();
        if constexpr (requires { D::kWidth; })
            DlgFrame::InitFrame(dialId, D::kWidth, D::kHeight, DlgFrame::SavedPositionOf(*dlg));
        else
            DlgFrame::InitFrame(dialId, 0, 0, DlgFrame::SavedPositionOf(*dlg));
        return 0;
    case 3:  // close
        if constexpr (requires { dlg->GetItems(); })
            if (item == 1)
                dlg->GetItems();
        DlgFrame::DialIdOf(*dlg) = 0;
        return item;
    default:
        return DlgFrame::DispatchItems(dlg, message, item, messageData);
    }
}

// Change flags: one per field id of a record; an id outside the array is
// written but never flagged.
template <std::size_t N>
struct ChangeFlags {
    unsigned char flag[N] = {};
    void Clear()
    {
        for (auto& f : flag)
            f = 0;
    }
    void Set(short id)
    {
        if (id >= 0 && static_cast<std::size_t>(id) < N)
            flag[id] = 1;
    }
    bool Any() const
    {
        for (auto f : flag)
            if (f != 0)
                return true;
        return false;
    }
};

// The write-if-changed operations on one field of a record.
template <std::size_t N>
void SetStrIfChg(ChangeFlags<N>& flags, short id, VF_String& field, VF_String const& value)
{
    // A record that never held a text and an empty edit say the same: no
    // change, or an untouched empty field would be written over every
    // edited object's own text. The field still takes the empty text, since
    // a string that never held one is not what the record's writers expect.
    if (field.IsEmpty() && value.IsEmpty()) {
        field = value;
        return;
    }
    if (VF_String::Compare(field, 0, value, 0, 0) != 0) {
        field = value;
        flags.Set(id);
    }
}

template <std::size_t N, class T>
void SetIntIfChg(ChangeFlags<N>& flags, short id, T& field, T value)
{
    if (field != value) {
        field = value;
        flags.Set(id);
    }
}

template <std::size_t N>
void SetDblIfChg(ChangeFlags<N>& flags, short id, double& field, double value, bool degrees)
{
    if (degrees)
        value *= DlgFrame::kDegToRad;
    if (DlgFrame::RealDiffers(value, field)) {
        field = value;
        flags.Set(id);
    }
}
