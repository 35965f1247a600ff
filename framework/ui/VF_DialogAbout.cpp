/*
 * Runs the modal About window and reduces the way it was closed to one number. About fills a
 * record on its own stack and passes its address to the dialog as user data. The callback reads
 * the name and info text from it when the window opens, and writes a result into it when the
 * picture is clicked with a modifier key held. That result outranks the item that closed the
 * window.
 */
#include "framework/core/VF_General.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kAboutDialog = 32730;
constexpr short kAboutPicture = 32767;
// The user guide's web page.
constexpr char const* kUserGuideURL = "https://www.lantovaplus.example/guide";

}  // namespace

short VF_Dialog_AboutCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData)
{
    if (dialId != kAboutDialog)
        return 0;
    auto* data = reinterpret_cast<VF_Dialog_AboutData*>(userData);
    switch (message) {
    case DGMsg_Init: {
        VF_String title = VF_FrameworkString(7);
        if (!data->name.IsEmpty())
            title = title + " " + data->name;
        DGSetDialogTitle(dialId, VF_ToUniString(title));
        DGHideItem(dialId, 4);
        DGHideItem(dialId, 5);
        DGHideItem(dialId, 6);
        DGSetItemPicture(dialId, 7, ACAPI_GetOwnResModule(), kAboutPicture);
        DGSetDialogClientSize(dialId, 400, 436, 0, true);
        DGSetItemText(dialId, 8, VF_ToUniString(data->info));
        return 0;
    }
    case DGMsg_Click:
        switch (item) {
        case 1:
        case 2: return item;
        case 3: VF_General::LaunchURLByPath(VF_String(kUserGuideURL, VF_String::EncPlatform)); return 0;
        case 7: {
            DGMousePosData pos{};
            DGGetMousePosition(dialId, &pos);
            short result = 0;
            // The first match wins, so Shift with Control gives 10. A click without these keys
            // leaves result at 0 and the window open.
            if (pos.modifiers & DGMod_Shift)
                result = 10;
            else if (pos.modifiers & DGMod_Alternate)
                result = 11;
            else if (pos.modifiers & DGMod_Control)
                result = 12;
            if (result != 0) {
                // The abort call takes no answer, so the result has to travel back through the
                // record.
                data->result = result;
                DGAbortModalDialog(dialId);
            }
            return 0;
        }
        default: return 0;
        }
    case DGMsg_Close: return item;
    default: return 0;
    }
}

short VF_Dialog::About(VF_String const& name, VF_Location* docLocation, long value, VF_String const& version,
                       VF_String const& maker, VF_String const& date, short picture1, short picture2,
                       VF_String const& info)
{
    VF_Dialog_AboutData data;
    data.name = name;
    if (docLocation != nullptr)
        data.docLocation = *docLocation;
    data.picture1 = picture1;
    data.picture2 = picture2;
    data.value = value;
    data.version = version;
    data.maker = maker;
    data.date = date;
    data.info = info;
    // The record may live on this stack frame because the modal call returns only after the dialog
    // has ended.
    const short closedWith = DGModalDialog(ACAPI_GetOwnResModule(), kAboutDialog, ACAPI_GetOwnResModule(),
                                           VF_Dialog_AboutCallBack, reinterpret_cast<DGUserData>(&data));
    if (data.result != 0)
        return data.result;
    // Closing by anything but item 1 counts as 2, the window's close message included.
    return closedWith == 1 ? 1 : 2;
}
