/*
 * Turns an error code into an alert built from resource strings. A reason left by ErrorsBecause
 * waits in gWhy until the next Errors call takes it.
 */
#include "addon/1_vocabulary/Errors.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"

CodeErrs gCodeErr = kErrNone;

namespace {
long gWhy = 0;
}

void ErrorsBecause(long why) { gWhy = why; }

void Errors(CodeErrs code, short kind)
{
    const long why = gWhy;
    // Cleared before the range check, so even a call with kErrNone drops the reason.
    gWhy = 0;
    if (code < 1 || code > kErrLast)
        return;
    const short list = static_cast<short>(kErrorStrings + gVF_Language);
    VF_String text;
    if (code <= 68)
        text = VF_Resource_GetString(list, code);
    else
        text = VF_Resource_GetString(static_cast<short>(kErrorStringsMore + gVF_Language), code == 69 ? 14 : 16);
    const VF_String title = VF_Resource_GetString(list, kErrTitle);
    const VF_String reason = why > 0 ? VF_Resource_GetString(list, why) : VF_String("", VF_String::EncPlatform);
    VF_Dialog::ShowAlert(kind, title, text, reason);
}
