// The library panel of the framework's file dialogs: a pop-up of the loaded
// libraries (the embedded one left out) that moves the dialog to the chosen
// library's folder.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "host/dg/FileDialog.hpp"
#include "host/dg/UserControls.hpp"
#include "host/gsroot/Memory.hpp"

constexpr short kVF_DlgSaveFileLibsPanel = 32736;

class VF_Dialog_SaveFileLibsPage : public DG::SystemDialogPanel {
public:
    explicit VF_Dialog_SaveFileLibsPage(DG::FileDialog& dialog);
    DG::IconItem icon;
    DG::UserControl libraries;
};

class VF_Dialog_SaveFileLibsObserver : public DG::PanelObserver,
                                       public DG::UserControlObserver,
                                       public DG::CompoundItemObserver {
public:
    VF_Dialog_SaveFileLibsObserver(VF_Dialog_SaveFileLibsPage& page, DG::FileDialog& dialog);
    ~VF_Dialog_SaveFileLibsObserver() override;
    void PanelOpened(DG::PanelOpenEvent const& ev) override;
    void PanelResized(DG::PanelResizeEvent const& ev) override;
    void UserControlChanged(DG::UserControl const& source) override;
    void UserControlTrackExited(DG::UserControl const& source) override;

    VF_Dialog_SaveFileLibsPage& page;
    DG::FileDialog& dialog;
    VF_List<VF_Location> libraries;

private:
    void UpdateFolder();
};

extern VF_Dialog_SaveFileLibsObserver* sDlgSaveFileLibsObserver;

void VF_Dialog_SaveFileLibs_CallBack(UC257CallBackRec* rec);
// A handle of the item numbers 1 to n of the observer's libraries (n + 1
// shorts); count n. A failed allocation frees the handle and leaves the count.
void VF_Dialog_SaveFileLibs_NeededLib(short* count, GSHandle* handle);
