// The interface language: a global index into seven languages, stored in the
// settings file shared by the framework's add-ons so that all of them speak
// the same one, and the localized resource strings that follow it.
#pragma once

#include "framework/core/VF_String.hpp"

// 0 ita, 1 int (international English, the fallback), 2 fra, 3 ger, 4 spa,
// 5 jap, 6 rus. Language-dependent resources are a base number plus this index.
extern short gVF_Language;

// The framework's own localized string list (plus the interface language).
constexpr short kVF_FrameworkStrings = 32710;

// The three-letter suffixes of the seven languages, by index.
VF_String const* VF_Languages_Suffixes();

bool VF_Language_Read(bool reload);
void VF_Language_Write();
bool VF_Language_Exists();
// A language of 5 or more whose suffix is not among the add-on's extra
// languages becomes 1.
void VF_Language_CheckSupportedLanguage();

// The string `index` of the localized list `id` (base + gVF_Language); falls
// back to the international list, then to "_ERR_NO_". The flag has no effect.
VF_String VF_Resource_GetString(short id, long index, bool unused = false);
