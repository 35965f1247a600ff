// The host's folder-choice dialog. Headless: every dialog takes the next
// scripted answer (a folder, or cancel); a dialog with no answer queued is a
// violation and is answered by cancel so the run goes on.
#pragma once

#include <string>
#include <vector>

#include "host/gsroot/UniString.hpp"
#include "host/io/Location.hpp"

namespace DG {

class FolderDialog {
public:
    FolderDialog() = default;
    void SetTitle(const GS::UniString& title) { title_ = title; }
    // True when the user chose a folder (OK), false on cancel.
    bool Invoke();
    IO::Location GetFolder() const { return folder_; }

private:
    GS::UniString title_;
    IO::Location folder_;
};

}  // namespace DG

namespace HostFolderDialog {

void ExpectFolder(const std::string& utf8Path);
void ExpectCancel();
std::size_t Pending();
// The titles of the folder dialogs shown so far, in order.
const std::vector<GS::UniString>& Shown();
void Reset();

}  // namespace HostFolderDialog
