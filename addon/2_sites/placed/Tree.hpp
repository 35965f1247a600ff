// Procedural trees: the tree part placed at clicked points (at the terrain's
// height inside the terrain, on the current story elsewhere) with a branch
// hierarchy generated anew for every tree, and the edit of selected trees.
// Trees carry no record of the add-on and no link to the terrain.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/placed/TreeData.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

class VF_Params;

// The settings of the next tree, filled from the tree part's defaults on the
// first placement after loading; the flags of the last dialog.
extern TreeData tDati;
extern bool sFirstTree;
extern TreeDataChg treeDataChg;

// The name of the tree part.
constexpr const char* kTreePart = "KW_TREE";

// The record from a placed tree's (or the part's) parameters and element.
void InizializzaDialogoTree(VF_Params& params, TreeData* record, API_Element& element);
// The tree dialog on tDati: false to go on (OK, which takes its flags, or the
// extra button), true to stop (Cancel).
bool TreeDlgHandleExit();
// The branch arrays from the record written into the parameters; false,
// with nothing written, when the counts are refused or a write fails.
bool TreeBranchArrays(const TreeData& record, VF_Params& params);

// Places trees at clicked points; the terrain may be null.
CodeErrs Tree(API_Element* terrain);
// Edits the given trees through the tree dialog.
CodeErrs ModificaTree(VF_List<API_Element>& trees);

// Resets the module state (the add-on is loaded afresh).
void ResetTreeState();
