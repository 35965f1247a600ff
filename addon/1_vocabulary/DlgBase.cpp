/*
 * Carries out the steps the settings dialogs share, from opening to closing. RunModal hands the
 * dialog object to the host as a number, and the callback turns it back into a pointer for each
 * message. While the dialog opens, its texts and header come from string lists chosen by interface
 * language, and InitFrame finishes with size, position and focus. The extra button saves the
 * position in the dialog object, from where SetPos restores it at the next opening.
 */
#include "addon/1_vocabulary/DlgBase.hpp"

#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

short gDlgCmd = 0;

namespace {
constexpr short kHeaderItem = 4;
constexpr short kLabels = 32580;
constexpr short kButtonStrings = 32710;  // 64 OK, 5 Cancel
}  // namespace

void CDlgBase::SetPos() const
{
    if (savedX != 0 || savedY != 0)
        DGSetDialogClientPosition(dialId, savedX, savedY);
}

short CDlgBase::ExtraButton()
{
    short x = 0;
    short y = 0;
    DGGetDialogClientPosition(dialId, &x, &y);
    savedX = x;
    savedY = y;
    extraButton = true;
    return 2;
}

namespace DlgFrame {

VF_String GetString(short base, long index)
{
    // Each list exists once per language: base 32580 with language 2 reads list 32582.
    return VF_Resource_GetString(static_cast<short>(base + gVF_Language), index);
}

VF_String HeaderText(short mode, long count)
{
    if (mode == 1)
        return VF_String("Default", VF_String::EncPlatform);
    if (mode == 2)
        return GetString(kLabels, 18);
    // Every mode other than 1 and 2 ends here, and only here does `count` matter.
    VF_String text = GetString(kLabels, 19);
    text += VF_String::LongToString(count, 0);
    text += GetString(kLabels, 20);
    return text;
}

void SetHeader(short dialId)
{
    DGSetItemText(dialId, kHeaderItem, VF_ToUniString(HeaderText(gDlgCmd, gMain.selectionCount)));
}

void SetText(short dialId, short item, short list, long index)
{
    if (item != 0)
        DGSetItemText(dialId, item, VF_ToUniString(GetString(list, index)));
}

void SetButtonTexts(short dialId)
{
    SetText(dialId, 1, kButtonStrings, 64);
    SetText(dialId, 2, kButtonStrings, 5);
}

void SetCommonTexts(short dialId, long titleIndex, short titleList)
{
    DGSetDialogTitle(dialId, VF_ToUniString(GetString(titleList, titleIndex)));
    SetButtonTexts(dialId);
}

void MakeAttributeControl(short dialId, short item, std::int32_t kind)
{
    API_UCCallbackType uc;
    std::memset(&uc, 0, sizeof uc);
    uc.type = kind;
    uc.dialogID = dialId;
    uc.itemID = item;
    ACAPI_Interface('SUCC', &uc, nullptr, nullptr);
}

short CheckLayerItem(short dialId, short item)
{
    const long layer = DGGetItemValLong(dialId, item);
    return VF_Attribute::CheckLayer(static_cast<int>(layer)) ? 1 : 0;
}

void CopyValue(short dialId, short from, short to) { DGSetItemValLong(dialId, to, DGGetItemValLong(dialId, from)); }

bool RunModal(short resource, short (*callback)(short, short, short, long long, long long), void* self)
{
    // `self` must be of the type the callback casts to, and only item 1 gives true; Cancel and the
    // extra button both close with 2.
    return DGModalDialog(ACAPI_GetOwnResModule(), resource, ACAPI_GetOwnResModule(), callback,
                         reinterpret_cast<long long>(self)) == 1;
}

void InitFrame(short dialId, short width, short height, const CDlgBase* saved)
{
    // Width 0 keeps the present size, whatever the height.
    if (width != 0)
        DGSetDialogClientSize(dialId, width, height, 0, true);
    if (saved != nullptr)
        saved->SetPos();
    DGSetFocus(dialId, -1);
}

}  // namespace DlgFrame
