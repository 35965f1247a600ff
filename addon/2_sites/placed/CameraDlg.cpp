/*
 * Runs the dialog for the camera spacing and keeps the value between MinSpacing and the path
 * length, both when it opens and when the field is read.
 */
#include "addon/2_sites/placed/CameraDlg.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kDialog = 32558;
constexpr short kHeader = 3;
constexpr short kLabel = 6;
constexpr short kSpacing = 8;
constexpr short kExtra = 9;

}  // namespace

double CCameraDlg::MinSpacing(double length)
{
    // A length of 1000 gives 1000 / 32767, about 0.0305, which is above kMinSpacing; a length of
    // 0.005 is itself the limit, so the minimum never passes the maximum.
    const double lowest = std::max(kMinSpacing, length / static_cast<double>(kMaxIntervals));
    return std::min(lowest, length);
}

bool CCameraDlg::ShowDialog(double* maximumIn)
{
    if (maximumIn == nullptr)
        return false;
    maximum = *maximumIn;
    if (value > maximum)
        value = maximum;
    // Written as a negation so that a NaN value, which passes the test above, is replaced too.
    if (!(value >= MinSpacing(maximum)))
        value = MinSpacing(maximum);
    return DlgFrame::RunModal(kDialog, CCameraDlg_CallBack, this);
}

void CCameraDlg::SetItems()
{
    const short d = base.dialId;
    // The header depends on gDlgCmd, which the opener has to set before showing the dialog.
    DGSetItemText(d, kHeader, VF_ToUniString(DlgFrame::HeaderText(gDlgCmd, 0)));
    DlgFrame::SetCommonTexts(d, 21, 32580);
    DlgFrame::SetText(d, kLabel, 32540, 111);
    DGSetItemMinDouble(d, kSpacing, MinSpacing(maximum));
    DGSetItemMaxDouble(d, kSpacing, maximum);
    DGSetItemValDouble(d, kSpacing, value);
    DGSetFocus(d, kSpacing);
}

void CCameraDlg::GetItems()
{
    // The edit keeps its bounds; a value read past them is brought back.
    const double v = DGGetItemValDouble(base.dialId, kSpacing);
    value = std::isfinite(v) ? std::clamp(v, MinSpacing(maximum), maximum) : value;
}

short CCameraDlg::MsgClick(short item)
{
    switch (item) {
    case 1: return 1;
    case kExtra:
        // The extra button keeps the spacing shown.
        GetItems();
        return base.ExtraButton();
    // Clears the flag because CameraCls::DlgHandleExit would otherwise take the cancel for the
    // extra button.
    case 2: base.extraButton = false; return 2;
    default: return 0;
    }
}

short CCameraDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CCameraDlg>(message, dialId, item, userData, msgData);
}
