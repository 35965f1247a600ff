// What the area commands share: the selected parts of the command's kind
// edited when there are any, and the first terrain that new parts are made
// on.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "framework/core/VF_Selection.hpp"

#include <functional>

namespace AreaCommands {

// Starts a command: its counts reset, then the selected parts of the kind
// handed to `edit` when there are any. True when that ends the command (the
// parts were edited, or the selection could not be read and that was said);
// false when nothing of the kind is selected and the command goes on.
inline bool EditSelected(Main& main, Entities kind, const std::function<CodeErrs(VF_List<API_Element>&)>& edit)
{
    main.selectionCount = 0;
    main.editCount = 0;
    VF_List<API_Element> parts;
    if (!main.SelectedEntities(kind, API_ElemType_Object, true, true, parts, true)) {
        Errors(kErrNoTerrain);
        return true;
    }
    if (parts.GetCount() == 0)
        return false;
    main.editCount = parts.GetCount();
    Errors(edit(parts));
    return true;
}

// The terrains, the first of which new parts stand on; false when there is
// none, `failed` telling whether the terrains could not be read at all.
inline bool FirstTerrain(Main& main, VF_List<API_Element>& terrains, bool& failed)
{
    failed = !main.GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains);
    return !failed && terrains.GetCount() > 0;
}

// The terrains and, when there is one, the selected hatches new parts are
// made from; false (and said) when either cannot be read.
inline bool TerrainsAndHatches(Main& main, VF_List<API_Element>& terrains, VF_List<API_Element>& hatches)
{
    if (!main.GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        (terrains.GetCount() > 0 && !VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1))) {
        Errors(kErrNoTerrain);
        return false;
    }
    return true;
}

}  // namespace AreaCommands
