// The store's own dialogs: the settings dialog of the settings sub-palette
// and the information box.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/SettsDlg.hpp"

void Main::Settings()
{
    if (!SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42));
        return;
    }
    CSettsDlg dlg;
    dlg.ShowDialog();
}

void Main::ShowInfos()
{
    CDlgInfos dlg;
    dlg.ShowDialog();
}
