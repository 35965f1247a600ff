// A settings dialog as the settings command opens it: not while placing, with
// nothing selected.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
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
