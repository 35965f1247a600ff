// The add-on core's state from loading to unloading, and the menu behind it.
#pragma once

#include "host/types/ApiBase.hpp"

// The add-on's name, version and the texts it shows about itself.
constexpr const char* kAddonName = "LantovaPlus";
constexpr const char* kAddonDisplayName = "LantovaPlus 3.1 (ACxxx)";
constexpr short kAddonVersion1 = 3;
constexpr short kAddonVersion2 = 1;
constexpr const char* kAddonVersionText = "3.1.0";
constexpr const char* kAddonReleaseDate = "2026-12-13";
constexpr const char* kAddonMaker = "LantovaPlus";

// Menus: one per interface language, 32500 + language; the texts of their
// items come from the string list 32510 + language.
constexpr short kMenuBase = 32500;
constexpr short kMenuStrings = 32510;
constexpr short kAboutPicture = 32521;
constexpr short kLanguageCount = 7;

extern API_Guid gRdSection;      // the road whose cross-section is being placed
extern bool gIsACAustrian;       // the host's language code is "AUT"
extern bool gIsACNorvegian;      // the palette's SOSI mode
extern bool gShowForceDlg;       // ask before the forced update of all objects
extern bool gIsXYEdit;           // the coordinate editing mode
extern bool gCToolsPltClose;     // the tool palette is closed
extern long gNFixParams;         // parameter count of the library part "GIS_SUBTYPE"

// The host is the Austrian edition: its language code is exactly "AUT".
bool IsHostAustrian();
