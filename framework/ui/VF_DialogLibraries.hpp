// The loaded libraries in dialogs: saving a new file into one of them
// (dialog 32752), and the library folder tree that the library-part and
// picture pickers show: folders with the parts (or pictures) they hold, and
// a list view of one folder's entries.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/dg/DG.hpp"

constexpr short kVF_DlgSaveOnActiveLibraries = 32752;
constexpr short kVF_DlgSelectLibPart = 32742;
constexpr short kVF_DlgSelectImage = 32737;

struct VF_Dialog_SaveOnActiveLibrariesType {
    VF_String name;
    VF_String extension;  // without the dot
};

struct VF_Dialog_SaveOnActiveLibrariesData {
    VF_List<VF_Dialog_SaveOnActiveLibrariesType>* types = nullptr;
    VF_String path;  // in: proposed; out: the full path chosen
    long number = 0;
    void Reset();
};

struct VF_Dialog_TreeElementData {
    VF_String name;   // file name without its extension
    long index = 0;   // library-part index
    int kind = 0;     // pictures: 0 BMP, 1 GIF, 2 JPEG, 3 PICT, 4 TIFF, 5 PNG
};

struct VF_Dialog_TreeFolderData {
    VF_String name;
    VF_List<VF_Dialog_TreeElementData> entries;
    long treeItem = -1;
    long parent = -1;  // record index of the parent folder, -1 for a library's top folder
};

// What a picker asks for; the scan reads it.
struct VF_Dialog_SelectData {
    VF_String name;
    long index = -1;
    char const* subtype = nullptr;
    bool imageMode = false;
    bool followAncestry = false;
    long imageKind = -1;  // -1 any format
};

extern VF_List<VF_Dialog_TreeFolderData> sDlgTreeFolders;
extern long sDlgSelTree;
extern long sDlgSelList;
extern VF_Dialog_SelectData sDlgSelectData;
extern char const* const sDlgImagesFormats[6];

// Records `folder` and, depth first, its sub-folders that hold entries.
void VF_Dialog_ScanTreeFolder(VF_List<VF_Dialog_TreeFolderData>& folders, VF_Location* folder, long parent,
                              bool& found, VF_String const& name, long index, char* subtype);
// Shows the entries of record `record` in a list view (none for -1).
void VF_Dialog_SetListView(VF_List<VF_Dialog_TreeFolderData>& folders, short dialId, short item, long record);

// The callback of both pickers; it works on sDlgSelectData.
short VF_Dialog_SelectLibPartCallBack(short message, short dialId, short item, DGUserData userData,
                                      DGMessageData msgData);

short VF_Dialog_SaveOnActiveLibrariesCallBack(short message, short dialId, short item, DGUserData userData,
                                              DGMessageData msgData);
