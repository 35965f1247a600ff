// A settings dialog as the settings command opens it: not while placing, with
// nothing selected.
#pragma once

#include "addon/Main.hpp"
#include "dialogs/DlgBase.hpp"
#include "tests/addon/AddonFixture.hpp"

class SettingsDialogFixture : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        gDlgCmd = 2;
        gMain.selectionCount = 0;
    }
};
