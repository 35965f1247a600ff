/*
 * Translates item kinds through one table, from kind to message name and from resource name to
 * kind; both lookups scan from the top and take the first match.
 */
#include "host/dg/ItemKinds.hpp"

namespace {

struct KindName {
    DGItemKind kind;
    const char* name;      // for messages
    const char* resource;  // in dialog resources
};

// A kind may have several rows: "iconbutton" and "button" both give Button, whose message name is
// "button". Rows of one kind should agree on that name, since only the first is used. A new kind
// needs a row here, or it is named "?".
constexpr KindName kKinds[] = {
    {DGItemKind::Button, "button", "button"},
    {DGItemKind::Button, "button", "iconbutton"},
    {DGItemKind::StaticText, "static text", "static"},
    {DGItemKind::GroupBox, "group box", "groupbox"},
    {DGItemKind::Separator, "separator", "separator"},
    {DGItemKind::CheckBox, "check box", "checkbox"},
    {DGItemKind::Radio, "radio", "radio"},
    {DGItemKind::RealEdit, "real edit", "realedit"},
    {DGItemKind::IntEdit, "integer edit", "intedit"},
    {DGItemKind::LengthEdit, "length edit", "lengthedit"},
    {DGItemKind::AngleEdit, "angle edit", "angleedit"},
    {DGItemKind::TextEdit, "text edit", "textedit"},
    {DGItemKind::PopUp, "pop-up", "popup"},
    {DGItemKind::ListBox, "list box", "listbox"},
    {DGItemKind::ListView, "list view", "listview"},
    {DGItemKind::TreeView, "tree view", "treeview"},
    {DGItemKind::UserItem, "user item", "useritem"},
    {DGItemKind::Picture, "picture", "picture"},
    {DGItemKind::Icon, "icon", "icon"},
    {DGItemKind::ProgressBar, "progress bar", "progress"},
    {DGItemKind::RichEdit, "rich edit", "richedit"},
    {DGItemKind::TabControl, "tab control", "tab"},
    {DGItemKind::UserControl, "user control", "usercontrol"},
};

}  // namespace

const char* DGItemKindName(DGItemKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

bool DGItemKindFromResource(const std::string& name, DGItemKind& kind)
{
    // The match is exact, including case. On failure kind is left untouched, so callers must test
    // the result.
    for (const KindName& k : kKinds)
        if (name == k.resource) {
            kind = k.kind;
            return true;
        }
    return false;
}
