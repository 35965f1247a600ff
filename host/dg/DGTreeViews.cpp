// Tree views: nodes under parents, selection, texts.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- tree views ---------------------------------------------------------------

namespace {
Item* Tree(const char* call, short dialId, short item) { return Req(call, dialId, item, {K::TreeView}); }

// Searches the flat node list by id. The result points into that vector, so it holds only until a
// node is inserted or the tree is emptied.
const HostDialogs::TreeNode* Node(const Item* it, int id)
{
    for (const auto& n : it->nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}
}  // namespace

int DGTreeViewInsertItem(short dialId, short item, int parent, const GS::UniString& text, short iconId)
{
    Item* it = Tree("DGTreeViewInsertItem", dialId, item);
    if (it == nullptr)
        return 0;
    // A parent must exist before its children, so in the list a node comes after its parent. The
    // root is no node of its own and skips the lookup.
    if (parent != DG_TREE_ROOT && Node(it, parent) == nullptr) {
        HostLog::RecordViolation("DGTreeViewInsertItem", "no parent node " + std::to_string(parent));
        return 0;
    }
    HostDialogs::TreeNode n;
    // The counter belongs to the item, and DGTreeViewDeleteAll does not wind it back, so an id
    // given out before the tree was emptied is not reused for a new node.
    n.id = it->nextNode++;
    n.parent = parent;
    n.text = text;
    n.icon = iconId;
    it->nodes.push_back(n);
    Touch(it);
    return n.id;
}

void DGTreeViewDeleteAll(short dialId, short item)
{
    if (Item* it = Tree("DGTreeViewDeleteAll", dialId, item)) {
        it->nodes.clear();
        // The selected node went with the others, so the selection returns to 0, which means none.
        it->treeSelected = 0;
        Touch(it);
    }
}

short DGTreeViewGetItemCount(short dialId, short item)
{
    Item* it = Tree("DGTreeViewGetItemCount", dialId, item);
    // Counts nodes at every depth, since children sit in the same list as their parents.
    return it ? static_cast<short>(it->nodes.size()) : 0;
}

void DGTreeViewSelectItem(short dialId, short item, int node)
{
    Item* it = Tree("DGTreeViewSelectItem", dialId, item);
    if (it == nullptr)
        return;
    // 0 clears the selection and needs no node; another id must exist, or the old selection stays.
    if (node != 0 && Node(it, node) == nullptr) {
        HostLog::RecordViolation("DGTreeViewSelectItem", "no node " + std::to_string(node));
        return;
    }
    // Sends no message to the dialog, unlike TreeSelect, which plays the user's action.
    it->treeSelected = node;
}

int DGTreeViewGetSelected(short dialId, short item)
{
    Item* it = Tree("DGTreeViewGetSelected", dialId, item);
    return it ? it->treeSelected : 0;
}

GS::UniString DGTreeViewGetItemText(short dialId, short item, int node)
{
    Item* it = Tree("DGTreeViewGetItemText", dialId, item);
    if (it == nullptr)
        return GS::UniString();
    const HostDialogs::TreeNode* n = Node(it, node);
    if (n == nullptr) {
        HostLog::RecordViolation("DGTreeViewGetItemText", "no node " + std::to_string(node));
        return GS::UniString();
    }
    return n->text;
}
