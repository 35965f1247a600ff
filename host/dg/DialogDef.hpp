// Dialog definitions: what a dialog resource says about a dialog (client size,
// resizability, items with their numbers, kinds and initial state). The
// dialog manager builds every open dialog from one of these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class DGItemKind {
    Button,
    StaticText,
    GroupBox,
    Separator,
    CheckBox,
    Radio,
    RealEdit,
    IntEdit,
    LengthEdit,
    AngleEdit,
    TextEdit,
    PopUp,
    ListBox,
    ListView,
    TreeView,
    UserItem,
    Picture,
    Icon,
    ProgressBar,
    RichEdit,
    TabControl,
    UserControl,
};

const char* DGItemKindName(DGItemKind kind);
// "button" -> Button; false for an unknown name.
bool DGItemKindFromName(const std::string& name, DGItemKind& kind);

struct DGItemDef {
    short number = 0;
    DGItemKind kind = DGItemKind::StaticText;
    short radioGroup = 0;
    std::string text;  // UTF-8
    std::vector<std::string> popupEntries;
    bool enabled = true;
    bool visible = true;
    long value = 0;  // check boxes, radios, integer edits, pop-up selection
    double realValue = 0.0;
    bool hasMin = false;
    bool hasMax = false;
    double min = 0.0;
    double max = 0.0;
    short picture = 0;
    short font = 0;
    short x = 0;
    short y = 0;
    short width = 0;
    short height = 0;
    std::vector<short> tabPages;  // tab controls: the page resource of each tab
};

struct DGDialogDef {
    short number = 0;
    std::string title;  // UTF-8
    short width = 0;
    short height = 0;
    bool resizable = false;
    short minWidth = 0;
    short minHeight = 0;
    short maxWidth = 0;
    short maxHeight = 0;
    std::vector<DGItemDef> items;

    const DGItemDef* Item(short number) const;
};

namespace HostDialogDefs {

// Definitions added here (by tests) win over the resources.
void Add(const DGDialogDef& def);
void Remove(short number);
void Clear();
// The definition of a dialog resource, from the added ones first, then from
// the provider (the add-on's resources); nullopt when there is none.
std::optional<DGDialogDef> Find(short number);
// The resources' lookup, installed by whoever loads the add-on's resources.
void SetProvider(std::function<std::optional<DGDialogDef>(short)> provider);

}  // namespace HostDialogDefs
