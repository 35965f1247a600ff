// The per-add-on configuration texts of the framework.
#pragma once

extern char const* sett_ADDON_NAME;                   // the add-on's name, shown as a dialog title
extern char const* sett_ADDON_SETTINGS_FILE_NAME;     // base name of the own settings, preferences and marker files
extern char const* sett_ADDON_SUPP_EXTRA_LANGUAGES;   // suffixes of the extra interface languages allowed
