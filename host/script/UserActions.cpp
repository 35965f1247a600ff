/*
 * Plays single user actions against the simulated dialogs, menus and palettes. Each action first
 * runs its component call and keeps the result, then passes a descriptive text to Finish, and only
 * then returns that result. A failed action is finished in the same way as a successful one. The
 * only state kept here is the after-action hook.
 */
#include "host/script/UserActions.hpp"

#include "host/api/Menus.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/answers/Answers.hpp"

namespace HostUser {

namespace {

std::function<void()>& AfterHook()
{
    static std::function<void()> hook;
    return hook;
}

void Finish(const std::string& action)
{
    HostDialogs::IdleModeless();
    // An empty std::function throws std::bad_function_call when called, so the hook is tested
    // first. It runs before the drain check, so answers it uses up are not reported.
    if (AfterHook())
        AfterHook()();
    HostScript::CheckDrained(action);
}

std::string Palette(short dialId, short item)
{
    return "palette " + std::to_string(dialId) + " item " + std::to_string(item);
}

}  // namespace

GSErrCode ChooseMenu(short menuResId, short item)
{
    const GSErrCode err = HostMenus::Choose(menuResId, item);
    Finish("menu " + std::to_string(menuResId) + " item " + std::to_string(item));
    return err;
}

bool PaletteClick(short dialId, short item, unsigned modifierKeys)
{
    const unsigned before = OS::ModifierKeys();
    // The keys are put back before Finish, so idle handlers and the hook see the earlier modifier
    // state.
    OS::SetModifierKeys(modifierKeys);
    const bool ok = HostDialogs::Click(dialId, item);
    OS::SetModifierKeys(before);
    Finish("click on " + Palette(dialId, item));
    return ok;
}

bool PaletteToggle(short dialId, short item)
{
    const bool ok = HostDialogs::Toggle(dialId, item);
    Finish("toggling " + Palette(dialId, item));
    return ok;
}

bool PaletteType(short dialId, short item, const std::string& utf8)
{
    const bool ok = HostDialogs::TypeText(dialId, item, GS::UniString(utf8.c_str(), GS::CC_UTF8));
    Finish("typing into " + Palette(dialId, item));
    return ok;
}

bool PaletteTypeReal(short dialId, short item, double value)
{
    const bool ok = HostDialogs::TypeReal(dialId, item, value);
    Finish("typing into " + Palette(dialId, item));
    return ok;
}

bool PalettePick(short dialId, short item, long value)
{
    const bool ok = HostDialogs::Pick(dialId, item, value);
    Finish("pick on " + Palette(dialId, item));
    return ok;
}

GSErrCode PaletteMessage(short dialId, API_PaletteMessageID message)
{
    const GSErrCode err = HostPalettes::SendMessage(dialId, message);
    Finish("palette message " + std::to_string(message) + " to " + std::to_string(dialId));
    return err;
}

// Replaces the previous hook; passing an empty function removes it.
void SetAfterAction(std::function<void()> hook) { AfterHook() = std::move(hook); }

}  // namespace HostUser
