/*
 * Joins the command's name to a sentence from the string list of the current interface language
 * and shows both in one alert.
 */
#include "addon/4_front/NotInThisBuild.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_Dialog.hpp"

void NotInThisBuild(const char* command)
{
    const short list = static_cast<short>(kNotInThisBuildStrings + gVF_Language);
    const VF_String name(command, VF_String::EncUTF8);
    VF_Dialog::ShowAlert(-3, VF_Resource_GetString(list, 92), name + VF_Resource_GetString(list, 91),
                         VF_String("", VF_String::EncPlatform));
}
