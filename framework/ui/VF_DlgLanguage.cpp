/*
 * Lets the user pick the interface language from a list of flag icons and previews the choice at
 * once. Selecting a row changes the global language and redraws some texts, so the language in
 * force at opening is kept in the dialog's data. Item 1 writes a changed choice through
 * VF_Language_Write, while item 2 puts the starting language back.
 */
#include "framework/ui/VF_DlgLanguage.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kLanguageDialog = 32734;
constexpr short kList = 3;
// The icons must have consecutive numbers in language order: language 0 uses 32758 and language 6
// uses 32764.
constexpr short kFirstFlagIcon = 32758;
constexpr short kLanguageCount = 7;

// Has to run again after each change of gVF_Language for the preview to show.
void SetLocalizedTexts(short dialId)
{
    DGSetItemText(dialId, 2, VF_ToUniString(VF_FrameworkString(5)));
    DGSetItemText(dialId, 6, VF_ToUniString(VF_FrameworkString(65)));
}

void FillList(short dialId)
{
    DGListSetTabFieldCount(dialId, kList, 1);
    DGListSetTabFieldData(dialId, kList, 1, 5, 285, DGTab_Left, DGTab_EndTruncate, false, true);
    DGListSetItemHeight(dialId, kList, 30);
    // Drawing is off while rows are replaced and must be turned on again after the loop.
    DGDisableDraw(dialId, kList);
    DGListDeleteItem(dialId, kList, DG_ALL_ROWS);
    for (short language = 0; language < kLanguageCount; ++language) {
        DGListInsertItem(dialId, kList, DG_LIST_END);
        // Rows count from 1 and languages from 0, so language 2 sits in row 3.
        const short row = static_cast<short>(language + 1);
        DGListSetTabItemText(dialId, kList, row, 1, GS::UniString());
        DGListSetTabItemIcon(dialId, kList, row, 1, ACAPI_GetOwnResModule(),
                             static_cast<short>(kFirstFlagIcon + language));
    }
    DGEnableDraw(dialId, kList);
    // A language outside the list selects no row.
    if (gVF_Language >= 0 && gVF_Language < kLanguageCount)
        DGListSelectItem(dialId, kList, static_cast<short>(gVF_Language + 1));
    DGSetFocus(dialId, -1);
}

// Row p holds language p - 1; no selection gives -1.
short SelectedLanguage(short dialId) { return static_cast<short>(DGListGetSelected(dialId, kList, 0) - 1); }

}  // namespace

short VF_Dlg_LanguageCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData)
{
    if (dialId != kLanguageDialog)
        return 0;
    auto* data = reinterpret_cast<VF_Dlg_LanguageData*>(userData);
    switch (message) {
    case DGMsg_Init:
        DGSetDialogClientSize(dialId, 483, 282, 0, true);
        DGSetDialogTitle(dialId, VF_ToUniString(VF_String(sett_ADDON_NAME, VF_String::EncPlatform)));
        DGSetItemText(dialId, 1, VF_ToUniString(VF_FrameworkString(64)));
        SetLocalizedTexts(dialId);
        FillList(dialId);
        return 0;
    case DGMsg_Change:
        if (item == kList) {
            const short language = SelectedLanguage(dialId);
            if (language >= 0) {  // a list without a selection previews nothing
                gVF_Language = language;
                SetLocalizedTexts(dialId);
            }
        }
        return 0;
    case DGMsg_Click:
        if (item == 1) {
            const short language = SelectedLanguage(dialId);
            // The comparison uses the starting language because the preview has already changed
            // gVF_Language. Comparing with that would make a new choice look unchanged, and it
            // would not be written.
            if (language >= 0 && language != data->startLanguage) {
                gVF_Language = language;
                VF_Language_Write();
            } else {
                gVF_Language = data->startLanguage;
            }
            return 1;
        }
        if (item == 2) {
            // Undoes any preview.
            gVF_Language = data->startLanguage;
            return 2;
        }
        return 0;
    case DGMsg_Close:
        return item;
    default:
        return 0;
    }
}

bool VF_Dlg_Language(VF_String const& text)
{
    // The starting language is captured here, before the dialog can change it.
    VF_Dlg_LanguageData data{text, gVF_Language};
    // True means the dialog ended through item 1, even if the language stayed the same.
    return DGModalDialog(ACAPI_GetOwnResModule(), kLanguageDialog, ACAPI_GetOwnResModule(), VF_Dlg_LanguageCallBack,
                         reinterpret_cast<DGUserData>(&data)) == 1;
}
