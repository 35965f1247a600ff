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
    return VF_Resource_GetString(static_cast<short>(base + gVF_Language), index);
}

VF_String HeaderText(short mode, long count)
{
    if (mode == 1)
        return VF_String("Default", VF_String::EncPlatform);
    if (mode == 2)
        return GetString(kLabels, 18);
    VF_String text = GetString(kLabels, 19);
    text += VF_String::LongToString(count, 0);
    text += GetString(kLabels, 20);
    return text;
}

void SetHeader(short dialId)
{
    DGSetItemText(dialId, kHeaderItem, VF_ToUniString(HeaderText(gDlgCmd, gMain.selectionCount)));
}

void SetCommonTexts(short dialId, long titleIndex)
{
    DGSetDialogTitle(dialId, VF_ToUniString(GetString(32550, titleIndex)));
    DGSetItemText(dialId, 1, VF_ToUniString(GetString(32710, 64)));
    DGSetItemText(dialId, 2, VF_ToUniString(GetString(32710, 5)));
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
    return DGModalDialog(ACAPI_GetOwnResModule(), resource, ACAPI_GetOwnResModule(), callback,
                         reinterpret_cast<long long>(self)) == 1;
}

void InitPlain(short dialId, short width, short height)
{
    if (width != 0)
        DGSetDialogClientSize(dialId, width, height, 0, true);
    DGSetFocus(dialId, -1);
}

void InitFrame(CDlgBase& base, short width, short height)
{
    DGSetDialogClientSize(base.dialId, width, height, 0, true);
    base.SetPos();
    DGSetFocus(base.dialId, -1);
}

}  // namespace DlgFrame
