// The library-part picker (dialog 32742) and, in picture mode, the picture
// picker (32737): the folders of every loaded library as a tree, the entries
// of the chosen folder as an icon list.
#include <string>

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogLibraries.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kOK = 1, kCancel = 2, kIconSize = 3, kList = 4, kTree = 5, kLabel = 6, kFormat = 7, kNote = 9;
constexpr short kFolderIcon = 5;

// The choice has to outlive the dialog: TakeResult stores it while the list can still be asked,
// and RunPicker hands it on after the dialog has gone.
struct PickerState {
    long resultIndex = 0;
    VF_String resultName;
    bool chosenByDoubleClick = false;
};

PickerState& State()
{
    static PickerState state;
    return state;
}

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 may be in a plain char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Gives the part after the last slash, so "/Libs/Doors" becomes "Doors". A path without a slash
// comes back whole and one that ends in a slash gives an empty string.
std::string LastComponent(VF_Location const& l)
{
    VF_CString c = l.GetPOSIXPath().ToCStr(VF_String::EncUTF8);
    const std::string path = c.Get() != nullptr ? c.Get() : "";
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AnyFormat() { return sDlgSelectData.imageKind < 0; }

// The entry selected in the list, when a folder is current.
VF_Dialog_TreeElementData const* SelectedEntry(short dialId)
{
    // Both the folder and the list position are checked, since either can be unset. List positions
    // count from 1 and entries from 0; the pointer must not be kept across a new scan.
    if (sDlgSelTree < 0 || sDlgSelTree >= sDlgTreeFolders.GetCount())
        return nullptr;
    const short pos = DGListViewGetSelected(dialId, kList);
    const auto& entries = sDlgTreeFolders[sDlgSelTree].entries;
    if (pos < 1 || pos > entries.GetCount())
        return nullptr;
    return &entries[pos - 1];
}

void ShowFormat(short dialId, VF_Dialog_TreeElementData const* entry)
{
    // The format is worth showing only when pictures of several formats can appear; for a fixed
    // format Init hides this item.
    if (!sDlgSelectData.imageMode || !AnyFormat())
        return;
    // The kind is used as a position in a table of six names, so a missing entry or a kind outside
    // 0 to 5 shows an empty text.
    const char* text = entry != nullptr && entry->kind >= 0 && entry->kind < 6 ? sDlgImagesFormats[entry->kind] : "";
    DGSetItemText(dialId, kFormat, GS::UniString(text));
}

// OK stays disabled until an entry is chosen, so that OK always answers a
// real choice.
void UpdateOK(short dialId) { DGSetItemEnable(dialId, kOK, SelectedEntry(dialId) != nullptr); }

// Sets up the texts, scans the libraries into sDlgTreeFolders, builds the tree from these records
// and then shows the preselected folder. The order matters, as each step reads what the one before
// it has stored.
void Init(short dialId)
{
    DGSetItemText(dialId, kOK, VF_ToUniString(VF_FrameworkString(64)));
    DGSetItemText(dialId, kCancel, VF_ToUniString(VF_FrameworkString(5)));
    const bool images = sDlgSelectData.imageMode;
    DGSetDialogTitle(dialId, VF_ToUniString(VF_FrameworkString(images ? 11 : 13)));
    if (images) {
        if (AnyFormat()) {
            DGHideItem(dialId, kNote);
            DGSetItemText(dialId, kLabel, VF_ToUniString(VF_FrameworkString(2)));
        } else {
            DGHideItem(dialId, kLabel);
            DGHideItem(dialId, kFormat);
            const long k = sDlgSelectData.imageKind;
            // Kinds 0 to 3 have strings 58 to 61 and the rest share 62: kind 2 takes string 60,
            // kinds 4 and 5 take 62.
            DGSetItemText(dialId, kNote, VF_ToUniString(VF_FrameworkString(k >= 0 && k <= 3 ? 58 + k : 62)));
        }
    }
    sDlgTreeFolders.Reset();
    DGDisableDraw(dialId, kTree);
    DGTreeViewDeleteAll(dialId, kTree);
    // Both selections are cleared before the scan because they are tested after it: a folder still
    // at -1 falls back to the first one, and an entry still at -1 leaves the list without a
    // selection.
    sDlgSelTree = -1;
    sDlgSelList = -1;
    const int root = DGTreeViewInsertItem(dialId, kTree, DG_TREE_ROOT, VF_ToUniString(VF_FrameworkString(12)),
                                          kFolderIcon);
    VF_List<VF_Location> libraries;
    VF_Library::Libraries(libraries);
    for (long i = 0; i < libraries.GetCount(); ++i) {
        if (images) {
            const std::string last = Lower(LastComponent(libraries[i]));
            // A find from the back limited to position 0 tests for a prefix. The name was put in
            // lower case first, so "[UImg]" is skipped like "[uimg]".
            if (last.rfind("[uimg]", 0) == 0 || last.rfind("[bimg]", 0) == 0)
                continue;
        }
        bool found = false;
        VF_Dialog_ScanTreeFolder(sDlgTreeFolders, &libraries[i], -1, found, sDlgSelectData.name,
                                 sDlgSelectData.index, const_cast<char*>(sDlgSelectData.subtype));
    }
    for (long i = 0; i < sDlgTreeFolders.GetCount(); ++i) {
        VF_Dialog_TreeFolderData& f = sDlgTreeFolders[i];
        // A parent is recorded before its sub-folders, so its treeItem is already set when a child
        // needs it. Top folders, and a parent that does not come earlier, go under the root node.
        const int parent = f.parent >= 0 && f.parent < i ? static_cast<int>(sDlgTreeFolders[f.parent].treeItem) : root;
        f.treeItem = DGTreeViewInsertItem(dialId, kTree, parent, VF_ToUniString(f.name), kFolderIcon);
    }
    DGEnableDraw(dialId, kTree);
    if (sDlgTreeFolders.GetCount() > 0) {
        if (sDlgSelTree < 0)
            sDlgSelTree = 0;
        DGTreeViewSelectItem(dialId, kTree, static_cast<int>(sDlgTreeFolders[sDlgSelTree].treeItem));
        VF_Dialog_SetListView(sDlgTreeFolders, dialId, kList, sDlgSelTree);
        if (sDlgSelList >= 0) {
            // sDlgSelList counts from 0, the list view from 1.
            DGListViewSelectItem(dialId, kList, static_cast<short>(sDlgSelList + 1));
            ShowFormat(dialId, SelectedEntry(dialId));
        }
    }
    DGSetItemValLong(dialId, kIconSize, 1);
    DGSetFocus(dialId, -1);
    // This comes last, as the state of OK depends on the folder and entry selected above.
    UpdateOK(dialId);
}

// Called when the dialog closes. Without confirmation, or with nothing selected, the result is
// index 0 and an empty name.
void TakeResult(short dialId, bool confirmed)
{
    PickerState& s = State();
    if (VF_Dialog_TreeElementData const* e = confirmed ? SelectedEntry(dialId) : nullptr) {
        s.resultIndex = e->index;
        s.resultName = e->name;
    } else {
        s.resultIndex = 0;
        s.resultName = VF_String("", VF_String::EncPlatform);
    }
}

// A list-view item asks to be drawn: the entry's preview, or in picture mode
// the picture file itself.
void DrawEntry(short dialId, short item, DGMessageData msgData)
{
    // Row numbers count from 1 and are checked against the current folder, so a draw request for a
    // row it does not hold is ignored.
    const auto* data = reinterpret_cast<const DGUpdateData*>(msgData);
    if (item != kList || data == nullptr || sDlgSelTree < 0 || sDlgSelTree >= sDlgTreeFolders.GetCount())
        return;
    const auto& entries = sDlgTreeFolders[sDlgSelTree].entries;
    if (data->row < 1 || data->row > entries.GetCount())
        return;
    DG::ListViewUpdateEventArg arg(dialId, item, data->row, data->rect);
    VF_Image::DlgPreview(&arg, entries[data->row - 1].index, sDlgSelectData.imageMode);
}

// Runs a picker on the request already in sDlgSelectData; true when the user
// chose an entry, whose index and name are then handed back.
bool RunPicker(short resource, long* index, VF_String* name)
{
    // Clearing the state first matters: a double-click remembered from an earlier picker would
    // turn a cancel into a choice.
    State() = PickerState();
    const short result =
        DGModalDialog(ACAPI_GetOwnResModule(), resource, ACAPI_GetOwnResModule(), VF_Dialog_SelectLibPartCallBack, 0);
    // A double-click ends the dialog by aborting it, so the flag, not the dialog's result, tells
    // that an entry was chosen.
    const bool ok = result == 1 || State().chosenByDoubleClick;
    // The subtype text belongs to the caller, so the pointer is dropped once the dialog is done.
    sDlgSelectData.subtype = nullptr;
    if (!ok)
        return false;
    if (index != nullptr)
        *index = State().resultIndex;
    if (name != nullptr)
        *name = State().resultName;
    return true;
}

// The request of a new picker: what the caller gives, nothing else.
void NewRequest(long* index, VF_String* name)
{
    // Starting from a fresh record keeps the filters of an earlier picker out of this one. A null
    // index asks for 0 and a null name for an empty string.
    sDlgSelectData = VF_Dialog_SelectData();
    sDlgSelectData.index = index != nullptr ? *index : 0;
    sDlgSelectData.name = name != nullptr ? *name : VF_String("", VF_String::EncPlatform);
}

}  // namespace

short VF_Dialog_SelectLibPartCallBack(short message, short dialId, short item, DGUserData, DGMessageData msgData)
{
    switch (message) {
    case DGMsg_Init: Init(dialId); return 0;
    // A returned item number ends the dialog, so just OK and Cancel are passed on; other clicks
    // answer 0 and leave it open.
    case DGMsg_Click: return item == kOK || item == kCancel ? item : 0;
    case DGMsg_Close:
        TakeResult(dialId, item == kOK || State().chosenByDoubleClick);
        return 0;
    case DGMsg_Update: DrawEntry(dialId, item, msgData); return 0;
    case DGMsg_DoubleClick:
        if (item == kList && SelectedEntry(dialId) != nullptr) {
            // The flag is set before the abort because the close message reads it to take the
            // selected entry as confirmed.
            State().chosenByDoubleClick = true;
            DGAbortModalDialog(dialId);
        }
        return 0;
    case DGMsg_Change:
        if (item == kTree) {
            const int node = DGTreeViewGetSelected(dialId, kTree);
            // The root node belongs to no record, so choosing it leaves -1, which empties the list
            // and disables OK.
            sDlgSelTree = -1;
            for (long i = 0; i < sDlgTreeFolders.GetCount(); ++i)
                if (sDlgTreeFolders[i].treeItem == node)
                    sDlgSelTree = i;
            VF_Dialog_SetListView(sDlgTreeFolders, dialId, kList, sDlgSelTree);
            // A new folder starts without a chosen entry, so the format of the previous one is
            // cleared.
            if (sDlgSelectData.imageMode && AnyFormat())
                DGSetItemText(dialId, kFormat, GS::UniString());
            UpdateOK(dialId);
        } else if (item == kList) {
            const short pos = DGListViewGetSelected(dialId, kList);
            sDlgSelList = pos - 1;
            ShowFormat(dialId, SelectedEntry(dialId));
            UpdateOK(dialId);
        } else if (item == kIconSize) {
            // Choice 1 gives 90 by 95 items with images of 60, choice 2 gives 45 by 50 with images
            // of 30, and others switch to the second view mode with wide, low items.
            const long v = DGGetItemValLong(dialId, kIconSize);
            if (v == 1 || v == 2) {
                DGListViewSetViewMode(dialId, kList, 0);
                DGListViewSetItemSize(dialId, kList, v == 1 ? 90 : 45, v == 1 ? 95 : 50);
                DGListViewSetImageSize(dialId, kList, v == 1 ? 60 : 30, v == 1 ? 60 : 30);
            } else {
                DGListViewSetViewMode(dialId, kList, 1);
                DGListViewSetItemSize(dialId, kList, 180, 30);
                DGListViewSetImageSize(dialId, kList, 24, 24);
            }
        }
        return 0;
    default: return 0;
    }
}

// index and name serve both ways: their values are the preselection, and they are overwritten only
// when an entry is chosen. One of them may be null, but not both.
bool VF_Dialog::SelectLibPartFromLoadedLibraries(long* index, VF_String* name, char* subtype, bool followAncestry)
{
    if (index == nullptr && name == nullptr)
        return false;
    NewRequest(index, name);
    sDlgSelectData.subtype = subtype;
    sDlgSelectData.followAncestry = followAncestry;
    sDlgSelectData.imageMode = false;
    sDlgSelectData.imageKind = -1;
    return RunPicker(kVF_DlgSelectLibPart, index, name);
}

bool VF_Dialog::SelectImageFromLoadedLibraries(long* index, VF_String* name, API_PictureHandle* picture, long kind)
{
    if (index == nullptr && name == nullptr && picture == nullptr)
        return false;
    NewRequest(index, name);
    sDlgSelectData.imageMode = true;
    sDlgSelectData.imageKind = kind;
    // The index is taken into a local because the picture is loaded by it even when the caller
    // passes no index.
    long chosen = 0;
    if (!RunPicker(kVF_DlgSelectImage, &chosen, name))
        return false;
    if (index != nullptr)
        *index = chosen;
    if (picture == nullptr)
        return true;
    *picture = API_PictureHandle{};
    VF_Location file;
    // From here a false answer means that the picture file could not be found or read; index and
    // name already hold the user's choice.
    if (!VF_LibPart::Location(chosen, file))
        return false;
    return VF_Image::ReadFromFile(file, *picture, true);
}
