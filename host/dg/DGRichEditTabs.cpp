// Rich edits and tab controls.
#include "host/dg/DG.hpp"

#include "host/dg/DGCalls.hpp"

using namespace HostDGCalls;

// ---- rich edits and tab controls ----------------------------------------------

void DGRichEditSetText(short dialId, short item, const GS::UniString& text)
{
    if (Item* it = Req("DGRichEditSetText", dialId, item, {K::RichEdit}))
        it->text = text;
}

void DGRichEditSetFont(short dialId, short item, const GS::UniString& family, short size)
{
    if (Item* it = Req("DGRichEditSetFont", dialId, item, {K::RichEdit})) {
        it->fontFamily = family;
        it->fontSize = size;
    }
}

short DGTabControlGetTabPageId(short dialId, short item, short tab)
{
    Item* it = Req("DGTabControlGetTabPageId", dialId, item, {K::TabControl});
    if (it == nullptr)
        return 0;
    // Tabs count from 1, so a control without pages rejects each number, and the caller gets 0 as
    // the sign of failure.
    if (tab < 1 || tab > static_cast<short>(it->tabPages.size())) {
        HostLog::RecordViolation("DGTabControlGetTabPageId", "no tab " + std::to_string(tab));
        return 0;
    }
    // The page resource's number is also the id of the dialog that Open creates for the page, so
    // the result can serve as dialId for the page's items.
    return it->tabPages[tab - 1];
}
