/*
 * Keeps the current interface language in one global index and ties it to the shared settings and
 * the localized resources. Reading turns a stored suffix or number into the index, writing stores
 * the suffix, and both end by checking that this add-on supports the language. String lookups use
 * the index to find their way back to the international list.
 */
#include "framework/core/VF_Language.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "host/dg/Resources.hpp"

short gVF_Language = 1;

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;
constexpr short kInternational = 1;
constexpr int kLanguageCount = 7;

VF_String Key(char const* text) { return VF_String(text, kPlatform); }

bool SameIgnoreCase(VF_String const& a, VF_String const& b)
{
    // Equal lengths are required first, so a longer value such as "internal" cannot pass for
    // "int".
    return a.GetLength() == b.GetLength() && VF_String::CompareIgnoreCase(a, 0, b, 0, 0) == 0;
}

}  // namespace

VF_String const* VF_Languages_Suffixes()
{
    // Built on the first call and kept, so the returned pointer stays valid. The order is the
    // language index itself and must not change.
    static VF_String const suffixes[kLanguageCount] = {
        VF_String("ita", kPlatform), VF_String("int", kPlatform), VF_String("fra", kPlatform),
        VF_String("ger", kPlatform), VF_String("spa", kPlatform), VF_String("jap", kPlatform),
        VF_String("rus", kPlatform)};
    return suffixes;
}

void VF_Language_CheckSupportedLanguage()
{
    // Indexes below 5 need no entry in the extra languages; 5 and 6 do.
    if (gVF_Language < 5)
        return;
    if (gVF_Language >= kLanguageCount) {
        gVF_Language = kInternational;
        return;
    }
    const VF_String extra(sett_ADDON_SUPP_EXTRA_LANGUAGES, kPlatform);
    if (extra.IndexOfIgnoreCase(VF_Languages_Suffixes()[gVF_Language], 0) < 0)
        gVF_Language = kInternational;
}

bool VF_Language_Read(bool reload)
{
    if (reload)
        VF_AddonSettings_Load(VF_AddonSettings_Shared, false);
    // Set before the lookup, so a missing setting, an unknown suffix or a number out of range
    // leaves language 1.
    gVF_Language = kInternational;
    VF_String value;
    if (VF_AddonSettings_Get(VF_AddonSettings_Shared, Key("Language_str"), &value, true)) {
        for (short i = 0; i < kLanguageCount; ++i) {
            if (SameIgnoreCase(value, VF_Languages_Suffixes()[i])) {
                gVF_Language = i;
                break;
            }
        }
    } else if (VF_AddonSettings_Get(VF_AddonSettings_Shared, Key("Language"), &value, true)) {
        // The older numeric form; 6 (Russian) was never written in it.
        if (VF_String::IsNumber(value) != 0) {
            const long n = VF_String::ToLong(value.ToCStr(kPlatform).Get());
            if (n >= 0 && n <= 5)
                gVF_Language = static_cast<short>(n);
        }
    } else {
        return false;
    }
    VF_Language_CheckSupportedLanguage();
    return true;
}

void VF_Language_Write()
{
    if (gVF_Language < 0 || gVF_Language >= kLanguageCount)
        gVF_Language = kInternational;
    // The suffix is stored before the support check. An add-on without Japanese thus still saves
    // "jap" for the others sharing the file, while its own index drops to 1 afterwards.
    VF_AddonSettings_LoadSetSave(VF_AddonSettings_Shared, Key("Language_str"), VF_Languages_Suffixes()[gVF_Language],
                                 true);
    VF_Language_CheckSupportedLanguage();
}

bool VF_Language_Exists()
{
    return VF_AddonSettings_Get(VF_AddonSettings_Shared, Key("Language_str"), nullptr, true) ||
           VF_AddonSettings_Get(VF_AddonSettings_Shared, Key("Language"), nullptr, true);
}

VF_String VF_Resource_GetString(short id, long index, bool)
{
    const short i = static_cast<short>(index);
    GS::UniString text;
    if (ACAPI_Resource_GetLocUStr(&text, id, i, ACAPI_GetOwnResModule()) == NoError)
        return text.IsEmpty() ? VF_String("", kPlatform) : VF_String(text.ToUStr(), text.GetLength());
    if (gVF_Language != kInternational) {
        // Takes the language offset out of the id and puts the international one in: with language
        // 4, list 32714 becomes 32711. This works only for ids built as base plus the current
        // gVF_Language.
        const short intId = static_cast<short>(id - gVF_Language + kInternational);
        if (ACAPI_Resource_GetLocUStr(&text, intId, i, ACAPI_GetOwnResModule()) == NoError)
            return text.IsEmpty() ? VF_String("", kPlatform) : VF_String(text.ToUStr(), text.GetLength());
    }
    return VF_String("_ERR_NO_", kPlatform);
}
