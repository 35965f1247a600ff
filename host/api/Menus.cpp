/*
 * Keeps the add-on's menus as the host sees them and delivers scripted choices to their handlers.
 * Registration copies a menu resource into the shared state, and the item selectors then change
 * that copy, not the resource. Handlers may be installed before or after registration: an early
 * one waits under its menu ID and is attached when the menu is registered. A choice passes checks
 * on the menu, handler, item and disabled flag before the handler is called.
 */
#include "host/api/Menus.hpp"

#include <map>

#include "host/types/CallLog.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/Resources.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

struct MenuItem {
    std::string text;
    std::int32_t flags = 0;
};

struct Menu {
    std::vector<MenuItem> items;
    // Null until a handler is installed; Choose refuses the menu while it is.
    APIMenuCommandProc handler = nullptr;
};

struct State {
    std::map<short, Menu> registered;
    // Handlers of menus not registered (an add-on installs one per language
    // menu and registers only its language's); they wait for the menu.
    std::map<short, APIMenuCommandProc> waiting;
};

State& S()
{
    static State state;
    return state;
}

// The item a selector addresses; a menu not registered answers BADID without
// a violation (the add-on addresses the menus of every language).
MenuItem* Target(const API_MenuItemRef* ref, GSErrCode& err)
{
    err = NoError;
    if (ref == nullptr) {
        err = APIERR_BADPARS;
        return nullptr;
    }
    auto it = S().registered.find(ref->menuResID);
    if (it == S().registered.end()) {
        err = APIERR_BADID;
        return nullptr;
    }
    auto& items = it->second.items;
    // Indexes count from 1: in a menu of three items 1 to 3 pass, and item 3 is found at position
    // 2.
    if (ref->itemIndex < 1 || ref->itemIndex > static_cast<short>(items.size())) {
        err = APIERR_BADINDEX;
        return nullptr;
    }
    // Points into the menu's own list, so it must not be kept past a new registration of that menu
    // or a Reset.
    return &items[ref->itemIndex - 1];
}

// Takes the text from the second parameter as a C string or, if that is null, from the third as a
// GS::UniString. Either way it is stored as UTF-8; with both null the old text stays.
GSErrCode SetItemText(void* p1, void* p2, void* p3)
{
    GSErrCode err;
    MenuItem* item = Target(static_cast<const API_MenuItemRef*>(p1), err);
    if (item == nullptr)
        return err;
    if (p2 != nullptr)
        item->text = GS::UniString(static_cast<const char*>(p2)).ToCStr(GS::CC_UTF8);
    else if (p3 != nullptr)
        item->text = static_cast<const GS::UniString*>(p3)->ToCStr(GS::CC_UTF8);
    else
        return APIERR_BADPARS;
    return NoError;
}

GSErrCode GetItemFlags(void* p1, void* p2, void*)
{
    GSErrCode err;
    MenuItem* item = Target(static_cast<const API_MenuItemRef*>(p1), err);
    if (item == nullptr)
        return err;
    // Tested after the item, so a bad menu or index is reported ahead of a missing output pointer.
    if (p2 == nullptr)
        return APIERR_BADPARS;
    *static_cast<std::int32_t*>(p2) = item->flags;
    return NoError;
}

// Replaces the whole set of flags. To change one bit, a caller reads them with 'GMIF' first:
// writing 2 over 3 leaves the item checked and no longer disabled.
GSErrCode SetItemFlags(void* p1, void* p2, void*)
{
    GSErrCode err;
    MenuItem* item = Target(static_cast<const API_MenuItemRef*>(p1), err);
    if (item == nullptr)
        return err;
    if (p2 == nullptr)
        return APIERR_BADPARS;
    item->flags = *static_cast<const std::int32_t*>(p2);
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Register_Menu(short menuResID, short, short, short)
{
    const std::string name = "ACAPI_Register_Menu";
    // A nonzero answer from Enter ends the call at once, without Leave; each later exit passes its
    // result to Leave.
    if (GSErrCode e = HostCalls::Enter(name, std::to_string(menuResID)))
        return e;
    const HostResources::MenuResource* def = HostResources::GetMenu(menuResID);
    if (def == nullptr) {
        HostLog::RecordViolation(name, "no menu resource " + std::to_string(menuResID));
        HostCalls::Leave(name, APIERR_BADID);
        return APIERR_BADID;
    }
    Menu menu;
    // Copies the items in order, so positions match the resource. A separator takes a position
    // too, with the text "-"; an item both disabled and checked gets flags 3.
    for (const HostResources::MenuItem& item : def->items)
        menu.items.push_back({item.separator ? std::string("-") : item.text.ToCStr(GS::CC_UTF8),
                              (item.disabled ? API_MenuItemDisabled : 0) | (item.checked ? API_MenuItemChecked : 0)});
    // Attaches a handler installed before the menu existed and removes it from the waiting list.
    auto waiting = S().waiting.find(menuResID);
    if (waiting != S().waiting.end()) {
        menu.handler = waiting->second;
        S().waiting.erase(waiting);
    }
    S().registered[menuResID] = std::move(menu);
    HostCalls::Leave(name, NoError);
    return NoError;
}

GSErrCode ACAPI_Install_MenuHandler(short menuResID, APIMenuCommandProc handler)
{
    const std::string name = "ACAPI_Install_MenuHandler";
    if (GSErrCode e = HostCalls::Enter(name, std::to_string(menuResID)))
        return e;
    // Answers NoError whether or not the menu is registered; a second installation for the same
    // menu replaces the first.
    auto it = S().registered.find(menuResID);
    if (it == S().registered.end()) {
        // Handlers are installed for every language's menu and only one is
        // registered: the others keep their handler for a later registration.
        S().waiting[menuResID] = handler;
        HostCalls::Leave(name, NoError);
        return NoError;
    }
    it->second.handler = handler;
    HostCalls::Leave(name, NoError);
    return NoError;
}

namespace HostMenus {

bool IsRegistered(short menuResID) { return S().registered.count(menuResID) != 0; }

// An unknown menu or item gives an empty text and records no violation.
std::string ItemText(short menuResID, short item)
{
    API_MenuItemRef ref{menuResID, item};
    GSErrCode err;
    MenuItem* it = Target(&ref, err);
    return it ? it->text : std::string();
}

// The 0 for an unknown item looks the same as an item without flags; IsRegistered tells whether
// the menu is there.
std::int32_t ItemFlags(short menuResID, short item)
{
    API_MenuItemRef ref{menuResID, item};
    GSErrCode err;
    MenuItem* it = Target(&ref, err);
    return it ? it->flags : 0;
}

// Makes its own checks rather than using Target, because here each failure is also recorded as a
// violation.
GSErrCode Choose(short menuResID, short item)
{
    auto it = S().registered.find(menuResID);
    const std::string what = "menu " + std::to_string(menuResID) + " item " + std::to_string(item);
    if (it == S().registered.end() || it->second.handler == nullptr) {
        HostLog::RecordViolation("script menu", what + ": no registered menu with a handler");
        return APIERR_BADID;
    }
    if (item < 1 || item > static_cast<short>(it->second.items.size())) {
        HostLog::RecordViolation("script menu", what + ": no such item");
        return APIERR_BADINDEX;
    }
    // A disabled item answers the same code as a missing one; only the violation text tells them
    // apart.
    if (it->second.items[item - 1].flags & API_MenuItemDisabled) {
        HostLog::RecordViolation("script menu", what + " is disabled");
        return APIERR_BADINDEX;
    }
    // Lives on the stack, so the pointer the handler gets is valid only during the call.
    API_MenuParams params{{menuResID, item}};
    return it->second.handler(&params);
}

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'SMIT', SetItemText);
    RegisterSelector(SelectorFamily::Interface, 'GMIF', GetItemFlags);
    RegisterSelector(SelectorFamily::Interface, 'SMIF', SetItemFlags);
}

void Reset()
{
    S().registered.clear();
    S().waiting.clear();
}

}  // namespace HostMenus
