/*
 * Holds the texts that name the add-on and its settings file.
 */
#include "framework/core/VF_AddonConfig.hpp"

char const* sett_ADDON_NAME = "LantovaPlus";
char const* sett_ADDON_SETTINGS_FILE_NAME = "LantovaPlus_30";
char const* sett_ADDON_SUPP_EXTRA_LANGUAGES = "jap rus";
