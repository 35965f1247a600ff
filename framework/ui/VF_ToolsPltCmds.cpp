// The palette's commands: the About window and the documentation.
#include "framework/core/VF_General.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_ToolsPlt.hpp"

// Works out the documentation's location with the same DocLoc call as CmdHelp, then hands it to
// the About window by address. doc is a local, so that pointer is good only until this function
// returns.
void VF_ToolsPlt::CmdAbout(VF_String const& name, short version1, short version2, long value,
                           VF_String const& version, VF_String const& maker, VF_String const& date, short picture1,
                           short picture2, VF_String const& info)
{
    VF_Location doc = VF_General::DocLoc(name, version1, version2, VF_String("", VF_String::EncPlatform));
    VF_Dialog::About(name, &doc, value, version, maker, date, picture1, picture2, info);
}

// Success is silent: subject and leadIn are used only when LaunchDocByLoc answers false, to build
// the alert's text.
void VF_ToolsPlt::CmdHelp(VF_String const& name, short version1, short version2, VF_String const& subject,
                          VF_String const& leadIn)
{
    const VF_Location doc = VF_General::DocLoc(name, version1, version2, VF_String("", VF_String::EncPlatform));
    if (!VF_General::LaunchDocByLoc(doc))
        VF_Dialog::ShowAlert(-1, VF_String("", VF_String::EncPlatform), VF_String("", VF_String::EncPlatform),
                             VF_Dialog::SetPrefixString(subject, true, leadIn, true));
}
