/*
 * Library-part lookups that report failure to the user. The search and its fallbacks run in
 * VF_LibPart; the code here stores the index, turns it into a yes or no, and shows an alert in the
 * interface language if the caller asked for one.
 */
#include "framework/core/VF_General.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"

namespace {

VF_String FrameworkString(long item) { return VF_Resource_GetString(static_cast<short>(kVF_FrameworkStrings + gVF_Language), item, false); }

void MissingPartAlert(VF_String const& message)
{
    const VF_String text = message.IsEmpty() ? FrameworkString(85) : message;
    DGAlert(-1, GS::UniString(), VF_ToUniString(text), GS::UniString(), VF_ToUniString(FrameworkString(64)), GS::UniString(), GS::UniString());
}

bool Found(long index, bool alert, VF_String const& message)
{
    // Index 0 counts as found; a failed lookup gives -1, which the caller's variable then keeps.
    if (index >= 0)
        return true;
    if (alert)
        MissingPartAlert(message);
    return false;
}

}  // namespace

bool VF_General::GetLPIdxFullLib(VF_String const& name, long& index, bool alert, VF_String const& message,
                                 API_LibTypeID type)
{
    index = VF_LibPart::IndexFullLib(name, type);
    return Found(index, alert, message);
}

bool VF_General::GetLPIdxFullLibNoCheckLibs(VF_String const& name, long& index, bool alert, VF_String const& message,
                                            API_LibTypeID type)
{
    index = VF_LibPart::IndexFullLibNoCheckLibs(name, type);
    return Found(index, alert, message);
}
