// The item kinds of the dialog manager and their names in dialog resources.
#pragma once

#include <string>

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
// The kind of a resource item kind ("realedit" -> RealEdit); false for a
// name the dialog manager does not know.
bool DGItemKindFromResource(const std::string& name, DGItemKind& kind);
