// The host's system file dialogs: open one file, open several, save. Filters
// are file-type ids; a panel of the add-on's own (a dialog resource with its
// items) may ride along and hears when it opens. Headless: every dialog takes
// the next scripted answer (the chosen files and filter, or cancel), whose
// driver actions may act on the panel's items first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/io/FileTypes.hpp"
#include "host/io/Location.hpp"

namespace DG {

class SystemDialogPanel;

class FileDialog {
public:
    enum Type { OpenFile = 0, OpenMultiFile = 1, Save = 4 };

    explicit FileDialog(Type type);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Adds a filter; false for an id the registry does not know.
    bool AddFilter(FTM::GeneralID id, int extensionOption = 0);
    void SetTitle(const GS::UniString& title) { title_ = title; }
    void SetFolder(const IO::Location& folder) { folder_ = folder; }
    const IO::Location& GetFolder() const { return folder_; }
    // Proposes a file (save dialogs).
    void SelectFile(const IO::Location& file, bool select = true);
    // True when the user confirmed; on cancel the selection stays empty.
    bool Invoke();
    std::size_t GetSelectionCount() const { return selection_.size(); }
    const IO::Location& GetSelectedFile(std::size_t index) const { return selection_.at(index); }
    // The chosen filter's position, from 0 in the order added.
    std::int32_t GetSelectedFilter() const { return selectedFilter_; }
    Type GetType() const { return type_; }

private:
    friend class SystemDialogPanel;
    Type type_;
    GS::UniString title_;
    IO::Location folder_;
    IO::Location proposed_;
    std::vector<FTM::GeneralID> filters_;
    std::vector<IO::Location> selection_;
    std::int32_t selectedFilter_ = 0;
    std::vector<SystemDialogPanel*> panels_;
};

struct PanelOpenEvent {
    short panelId;
};
struct PanelResizeEvent {
    short panelId;
    short dx, dy;
};

class PanelObserver {
public:
    virtual ~PanelObserver();
    virtual void PanelOpened(const PanelOpenEvent& ev);
    virtual void PanelResized(const PanelResizeEvent& ev);
};

// Observers of compound items (panels with their items): nothing to hear
// beyond what the panel and its controls tell.
class CompoundItemObserver {
public:
    virtual ~CompoundItemObserver() = default;
};

// A panel built from a dialog resource of the add-on and added to a system
// dialog; its items live in the dialog model while the dialog shows.
class SystemDialogPanel {
public:
    SystemDialogPanel(FileDialog& dialog, GSResModule module, short resourceId);
    virtual ~SystemDialogPanel();
    SystemDialogPanel(const SystemDialogPanel&) = delete;
    SystemDialogPanel& operator=(const SystemDialogPanel&) = delete;
    short GetId() const { return resourceId_; }
    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);

private:
    friend class FileDialog;
    FileDialog* dialog_;
    short resourceId_;
    std::vector<PanelObserver*> observers_;
};

class IconItem {
public:
    IconItem(const SystemDialogPanel& panel, short item) : dialId_(panel.GetId()), item_(item) {}
    short GetId() const { return item_; }

private:
    short dialId_;
    short item_;
};

}  // namespace DG

namespace HostFileDialogs {

// What each file dialog showed, in order.
struct Shown {
    int type = 0;
    std::string title;                  // UTF-8, empty for the host's own
    std::vector<std::string> filters;   // descriptions
    std::string folder;                 // when shown
    std::string proposed;               // proposed file
    std::string folderAtEnd;            // after the panel's work
    std::vector<short> panels;
    bool confirmed = false;
};
const std::vector<Shown>& Dialogs();
void Reset();

}  // namespace HostFileDialogs
