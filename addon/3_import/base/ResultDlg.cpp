/*
 * Shows the outcome of an import and lets the user move the origin or narrow the clip window
 * before going on. The importer holds the extent and the clip window in absolute coordinates,
 * while the dialog shows them less the origin; each display subtracts it and each read adds it
 * back. SetItems fills the items from the importer, MsgChange writes origin and window edits
 * straight back to it, and GetItems stores the clip settings once more through the click handling.
 * ShowDialog must set the importer first, as the other methods use it unchecked.
 */
#include "addon/3_import/base/ResultDlg.hpp"

#include <algorithm>
#include <string>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kDialog = 32569;

// These numbers must match the items of dialog resource 32569.
enum Item : short {
    kRead = 7, kKept = 9, kDropped = 11, kMany = 12, kFew1 = 13, kFew2 = 14, kBack = 15, kFromOffset = 18,
    kClip = 19, kXMin = 21, kYMin = 23, kXMax = 25, kYMax = 27, kPic1 = 28, kPic2 = 29, kClipXMin = 30,
    kClipYMin = 31, kClipXMax = 32, kClipYMax = 33, kClipButton = 34,
};

// The whole number: counts of a million and more are shown in full.
void Count(short d, short item, long value)
{
    DGSetItemText(d, item, GS::UniString(std::to_string(value).c_str(), GS::CC_UTF8));
}

}  // namespace

bool CResultDlg::ShowDialog(void* target)
{
    // The cast adjusts nothing, so the caller's void pointer must have been made from a
    // BaseFileCls pointer.
    importer = static_cast<BaseFileCls*>(target);
    if (importer == nullptr)
        return false;
    return DlgFrame::RunModal(kDialog, CResultDlg_CallBack, this);
}

// Run again whenever the origin changes as a whole: the absolute values stay, only their display
// shifts.
void CResultDlg::SetBoxes()
{
    const short d = base.dialId;
    const BaseFileCls& f = *importer;
    DGSetItemValDouble(d, kXMin, f.extent[0] - f.origin.x);
    DGSetItemValDouble(d, kYMin, f.extent[1] - f.origin.y);
    DGSetItemValDouble(d, kXMax, f.extent[2] - f.origin.x);
    DGSetItemValDouble(d, kYMax, f.extent[3] - f.origin.y);
    DGSetItemValDouble(d, kClipXMin, f.clip[0] - f.origin.x);
    DGSetItemValDouble(d, kClipYMin, f.clip[1] - f.origin.y);
    DGSetItemValDouble(d, kClipXMax, f.clip[2] - f.origin.x);
    DGSetItemValDouble(d, kClipYMax, f.clip[3] - f.origin.y);
}

// The extent and clip fields take turns, with the two pictures switched to match.
void CResultDlg::ShowClip(bool on)
{
    const short d = base.dialId;
    for (short item : {kXMin, kYMin, kXMax, kYMax}) {
        if (on)
            DGHideItem(d, item);
        else
            DGShowItem(d, item);
    }
    // The maxima are display only: MsgChange moves the origin through the minima and derives the
    // maxima from it.
    if (!on) {
        DGDisableItem(d, kXMax);
        DGDisableItem(d, kYMax);
    }
    for (short item : {kClipXMin, kClipYMin, kClipXMax, kClipYMax}) {
        if (on)
            DGShowItem(d, item);
        else
            DGHideItem(d, item);
    }
    DGSetItemPicture(d, kPic1, ACAPI_GetOwnResModule(), on ? 32537 : 32535);
    DGSetItemPicture(d, kPic2, ACAPI_GetOwnResModule(), on ? 32538 : 32536);
}

void CResultDlg::SetItems()
{
    const short d = base.dialId;
    BaseFileCls& f = *importer;
    DlgFrame::SetCommonTexts(d, 5);
    const std::pair<short, long> labels[] = {{4, 25}, {6, 26}, {8, 27}, {10, 28}, {12, 169}, {15, 29}, {16, 30}, {18, 178}};
    for (const auto& [item, index] : labels)
        DlgFrame::SetText(d, item, 32540, index);
    DlgFrame::SetText(d, kClip, 32580, 32);
    // Cleared on opening, so that it is true afterwards only if the back button was clicked.
    f.readAgain = false;
    Count(d, kRead, f.pointsRead);
    Count(d, kKept, f.pointsRetained);
    Count(d, kDropped, f.pointsRead - f.pointsRetained);
    // 5000 points kept still show the two kFew items; 5001 show kMany instead.
    if (f.pointsRetained >= 5001) {
        DGHideItem(d, kFew1);
        DGHideItem(d, kFew2);
        DGShowItem(d, kMany);
    } else {
        DGHideItem(d, kMany);
        DGShowItem(d, kFew1);
        DGShowItem(d, kFew2);
    }
    DGSetCheckBoxState(d, kClip, f.clipOn);
    SetBoxes();
    ShowClip(f.clipOn);
}

// The origin is not read here, because MsgChange and MsgClick have already stored it.
void CResultDlg::GetItems()
{
    const short d = base.dialId;
    BaseFileCls& f = *importer;
    f.clipOn = DGGetCheckBoxState(d, kClip);
    f.clip[0] = DGGetItemValDouble(d, kClipXMin) + f.origin.x;
    f.clip[1] = DGGetItemValDouble(d, kClipYMin) + f.origin.y;
    f.clip[2] = DGGetItemValDouble(d, kClipXMax) + f.origin.x;
    f.clip[3] = DGGetItemValDouble(d, kClipYMax) + f.origin.y;
}

short CResultDlg::MsgClick(short item)
{
    switch (item) {
    case kBack:
        // The dialog also closes as accepted this way, so the caller needs this flag to tell back
        // from OK.
        importer->readAgain = true;
        return 1;
    case kFromOffset:
        importer->origin = gOffset;
        SetBoxes();
        return 0;
    default:
        return DlgFrame::SettingsClick(base, item, 0, kClipButton, [this] { GetItems(); });
    }
}

void CResultDlg::MsgChange(short item)
{
    const short d = base.dialId;
    BaseFileCls& f = *importer;
    switch (item) {
    case kClip:
        ShowClip(DGGetCheckBoxState(d, kClip));
        break;
    case kXMin:
    case kYMin: {
        const int k = item == kXMin ? 0 : 1;
        double& origin = k == 0 ? f.origin.x : f.origin.y;
        // The typed value is what the minimum should become: with an extent of 1000 to 1500,
        // typing 200 gives origin 800 and a maximum of 700.
        origin = f.extent[k] - DGGetItemValDouble(d, item);
        DGSetItemValDouble(d, k == 0 ? kXMax : kYMax, f.extent[k + 2] - origin);
        DGSetItemValDouble(d, k == 0 ? kClipXMin : kClipYMin, f.clip[k] - origin);
        DGSetItemValDouble(d, k == 0 ? kClipXMax : kClipYMax, f.clip[k + 2] - origin);
        break;
    }
    case kClipXMin: case kClipXMax: case kClipYMin: case kClipYMax: {
        const bool x = item == kClipXMin || item == kClipXMax;
        const short loItem = x ? kClipXMin : kClipYMin;
        const short hiItem = x ? kClipXMax : kClipYMax;
        const int k = x ? 0 : 1;
        const double origin = x ? f.origin.x : f.origin.y;
        double a = DGGetItemValDouble(d, loItem);
        double b = DGGetItemValDouble(d, hiItem);
        const double lo = f.extent[k] - origin;
        const double hi = f.extent[k + 2] - origin;
        if (a > b)
            std::swap(a, b);
        // With a shown extent of 0 to 500, typed bounds 700 and 600 are swapped to 600 and 700,
        // cut to 600 and 500, and end as 500 and 500.
        a = std::max(a, lo);
        b = std::min(b, hi);
        // A window that lies wholly beyond an edge closes onto that edge.
        a = std::min(a, hi);
        b = std::max(b, lo);
        DGSetItemValDouble(d, loItem, a);
        DGSetItemValDouble(d, hiItem, b);
        // Read back from the items, so the importer holds the value as the field keeps it.
        f.clip[k] = DGGetItemValDouble(d, loItem) + origin;
        f.clip[k + 2] = DGGetItemValDouble(d, hiItem) + origin;
        break;
    }
    default:
        break;
    }
}

short CResultDlg_CallBack(short message, short dialId, short item, long long userData, long long messageData)
{
    return DlgCallBack<CResultDlg>(message, dialId, item, userData, messageData);
}

// The result step every import that reads and asks in one shares.
bool Main::DlgHandleExitResult(void* importer)
{
    CResultDlg dlg;
    const bool ok = dlg.ShowDialog(importer);
    // True means the user gave up: neither accepted nor left through the extra button.
    return !ok && !dlg.base.extraButton;
}
