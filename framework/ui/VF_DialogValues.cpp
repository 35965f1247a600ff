/*
 * Passes values between the host's dialogs and the framework: item texts and formatted numbers
 * come back as framework strings, and colours are converted to the picker's 16-bit components and
 * back. The arc segmentation callback fills its items from the caller's data on opening and writes
 * them back on closing.
 */
#include "framework/ui/VF_Dialog.hpp"

namespace {

// The negated test also sends NaN to 0. The cast drops the fraction: 0.5 gives 32767.5 and so
// 32767, which converts back to about 0.49999.
unsigned short To16(double component)
{
    // Components outside 0 to 1 would wrap; keep them at the ends.
    if (!(component > 0.0))
        return 0;
    if (component >= 1.0)
        return 65535;
    return static_cast<unsigned short>(component * 65535.0);
}

}  // namespace

VF_String VF_Dialog::GetText(short dialId, short item) { return VF_FromUniString(DGGetItemText(dialId, item)); }

VF_String VF_Dialog::GetPopupText(short dialId, short item, short index)
{
    // Index 0 stands for the currently selected entry, as the popup's entries count from 1.
    if (index == 0)
        index = DGPopUpGetSelected(dialId, item);
    return VF_FromUniString(DGPopUpGetItemText(dialId, item, index));
}

VF_String VF_Dialog::LongToString(int value, short format) { return VF_FromUniString(DGLongToString(value, format)); }

VF_String VF_Dialog::DoubleToString(double value, short format)
{
    return VF_FromUniString(DGDoubleToString(value, format));
}

VF_String VF_Dialog::DoubleToStringUnit(DGUnitData const* unit, double value, short format)
{
    return VF_FromUniString(DGDoubleToStringUnit(unit, value, format));
}

bool VF_Dialog::SystemColor(API_RGBColor& colour, VF_String* title)
{
    DGColor16 c{To16(colour.f_red), To16(colour.f_green), To16(colour.f_blue)};
    const GS::UniString caption = title != nullptr ? VF_ToUniString(*title) : GS::UniString();
    // Any answer but 1 leaves the caller's colour untouched.
    if (DGGetColor(caption, &c) != 1)
        return false;
    colour.f_red = c.red / 65535.0;
    colour.f_green = c.green / 65535.0;
    colour.f_blue = c.blue / 65535.0;
    return true;
}

short VF_Dialog_ArcSegmentationCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData)
{
    // The caller's structure must outlive the dialog, because it is used again at closing.
    auto* data = reinterpret_cast<VF_Dialog_ArcSegmentationData*>(userData);
    switch (message) {
    case DGMsg_Init:
        DGSetDialogClientSize(dialId, 343, 233, 0, true);
        DGSetDialogTitle(dialId, VF_ToUniString(VF_FrameworkString(43)));
        DGSetItemText(dialId, 1, VF_ToUniString(VF_FrameworkString(64)));
        DGSetItemText(dialId, 2, VF_ToUniString(VF_FrameworkString(5)));
        DGSetItemText(dialId, 3, VF_ToUniString(VF_FrameworkString(40)));
        DGSetItemText(dialId, 4, VF_ToUniString(VF_FrameworkString(41)));
        DGSetItemText(dialId, 8, VF_ToUniString(VF_FrameworkString(42)));
        DGSetItemText(dialId, 13, VF_ToUniString(VF_FrameworkString(44)));
        DGSetItemValLong(dialId, 6, data->nArcDiv);
        DGSetItemValLong(dialId, 12, data->nArcDivR);
        DGSetItemValDouble(dialId, 10, data->rLim);
        if (!data->optionShown) {
            DGHideItem(dialId, 13);
            DGSetItemValLong(dialId, 13, data->optionOn ? 1 : 0);
        }
        return 0;
    case DGMsg_Click:
        // A nonzero answer ends the dialog with that item's number; clicks on other items keep it
        // open.
        return (item == 1 || item == 2) ? item : 0;
    case DGMsg_Close:
        // Edits are stored only when the dialog ends through item 1, so ending it through item 2
        // leaves the numbers as they were.
        if (item == 1) {
            data->nArcDiv = DGGetItemValLong(dialId, 6);
            data->nArcDivR = DGGetItemValLong(dialId, 12);
            data->rLim = DGGetItemValDouble(dialId, 10);
            data->optionOn = DGGetItemValLong(dialId, 13) == 1;
        }
        return 0;
    default:
        return 0;
    }
}
