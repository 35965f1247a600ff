/*
 * Shows host alerts and supplies framework texts in the interface language. Both alert calls
 * convert their strings for the host; ShowAlert fills in a single button from the framework's
 * list, while ShowCondition passes the caller's three and returns the host's answer.
 */
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"

VF_String VF_FrameworkString(long index)
{
    // Each language has its own string list, numbered from the base: language 2 reads list base +
    // 2 at the same index.
    return VF_Resource_GetString(static_cast<short>(kVF_FrameworkStrings + gVF_Language), index, true);
}

void VF_Dialog::ShowAlert(short kind, VF_String const& title, VF_String const& large, VF_String const& small)
{
    DGAlert(kind, VF_ToUniString(title), VF_ToUniString(large), VF_ToUniString(small),
            VF_ToUniString(VF_FrameworkString(64)), GS::UniString(), GS::UniString());
}

short VF_Dialog::ShowCondition(short kind, VF_String const& title, VF_String const& large, VF_String const& small,
                               VF_String const& button1, VF_String const& button2, VF_String const& button3)
{
    return DGAlert(kind, VF_ToUniString(title), VF_ToUniString(large), VF_ToUniString(small),
                   VF_ToUniString(button1), VF_ToUniString(button2), VF_ToUniString(button3));
}

VF_String VF_Dialog::SetPrefixString(VF_String const& subject, bool firstForm, VF_String const& leadIn,
                                     bool lowerCase)
{
    if (subject.IsNull() || leadIn.IsNull())
        return VF_String("", VF_String::EncPlatform);
    VF_String out = VF_FrameworkString(firstForm ? 10 : 14);
    out += leadIn;
    // Only the first character changes case, so "Door Plan" becomes "door Plan" with lowerCase
    // set. The length test keeps UCharAt(0) off an empty subject.
    if (subject.GetLength() > 0) {
        const unsigned short first = subject.UCharAt(0);
        const unsigned short cased =
            lowerCase ? VF_String::VF_CharToLowerCase(first) : VF_String::VF_CharToUpperCase(first);
        out.THIS_Append(&cased, 1);
        out += subject.Substring(1);
    }
    return out;
}
