// The store's own dialogs: the settings dialog of the settings sub-palette
// and the information box.
#include "addon/Errors.hpp"
#include "addon/Main.hpp"
#include "dialogs/SettsDlg.hpp"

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
