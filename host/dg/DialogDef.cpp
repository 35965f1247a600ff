/*
 * Keeps dialog definitions by number and translates item kinds to and from their names. A lookup
 * tries the added definitions first and asks the installed provider only when none matches, so an
 * added one hides the resource with the same number. Both stores are shared by all callers; Clear
 * empties the added definitions but leaves the provider installed.
 */
#include "host/dg/DialogDef.hpp"

#include <map>

namespace {

struct KindName {
    DGItemKind kind;
    const char* name;
};

// Both name functions walk this table, so a new kind needs a row here; without one its name comes
// out as "?" and no name leads to it. Names must match exactly, case included.
constexpr KindName kKindNames[] = {
    {DGItemKind::Button, "button"},         {DGItemKind::StaticText, "text"},
    {DGItemKind::GroupBox, "group"},        {DGItemKind::Separator, "separator"},
    {DGItemKind::CheckBox, "check"},        {DGItemKind::Radio, "radio"},
    {DGItemKind::RealEdit, "real"},         {DGItemKind::IntEdit, "integer"},
    {DGItemKind::LengthEdit, "length"},     {DGItemKind::AngleEdit, "angle"},
    {DGItemKind::TextEdit, "edit"},         {DGItemKind::PopUp, "popup"},
    {DGItemKind::ListBox, "list"},          {DGItemKind::ListView, "listview"},
    {DGItemKind::TreeView, "tree"},         {DGItemKind::UserItem, "user"},
    {DGItemKind::Picture, "picture"},       {DGItemKind::Icon, "icon"},
    {DGItemKind::ProgressBar, "progress"},  {DGItemKind::RichEdit, "richedit"},
    {DGItemKind::TabControl, "tabs"},       {DGItemKind::UserControl, "usercontrol"},
};

// Created on the first call, so a definition can be added even while other static objects are
// still being set up.
std::map<short, DGDialogDef>& Added()
{
    static std::map<short, DGDialogDef> defs;
    return defs;
}

std::function<std::optional<DGDialogDef>(short)>& Provider()
{
    static std::function<std::optional<DGDialogDef>(short)> provider;
    return provider;
}

}  // namespace

const char* DGItemKindName(DGItemKind kind)
{
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    return "?";
}

bool DGItemKindFromName(const std::string& name, DGItemKind& kind)
{
    for (const KindName& k : kKindNames)
        if (name == k.name) {
            // Written only on a match, so the caller's value survives an unknown name.
            kind = k.kind;
            return true;
        }
    return false;
}

const DGItemDef* DGDialogDef::Item(short n) const
{
    // The result points into items and holds only while that vector is unchanged. With duplicate
    // numbers the first one wins.
    for (const DGItemDef& item : items)
        if (item.number == n)
            return &item;
    return nullptr;
}

namespace HostDialogDefs {

// Adding a number a second time replaces the earlier definition.
void Add(const DGDialogDef& def) { Added()[def.number] = def; }
void Remove(short number) { Added().erase(number); }
void Clear() { Added().clear(); }

std::optional<DGDialogDef> Find(short number)
{
    auto it = Added().find(number);
    if (it != Added().end())
        return it->second;
    // Calling an empty std::function would throw, so without a provider the answer is nullopt.
    if (Provider())
        return Provider()(number);
    return std::nullopt;
}

void SetProvider(std::function<std::optional<DGDialogDef>(short)> provider) { Provider() = std::move(provider); }

}  // namespace HostDialogDefs
