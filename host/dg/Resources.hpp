// The resource registry: the add-on's string lists, menus, dialog definitions,
// pictures and icons, read from its resource folder (format in
// resources/README.md). One block per interface language L (0 ita, 1 int,
// 2 fra, 3 ger, 4 spa, 5 jap, 6 rus): a string list or menu of base number N
// in block L is registered as N + L; dialogs, pictures and icons keep their
// numbers. Menus, dialogs, pictures and icons missing from a block come from
// "int"; string lists have no host fallback.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"

using GSResModule = std::int32_t;

namespace HostResources {

constexpr GSResModule HostModule = 0;   // the host's own resources (stock icon -4)
constexpr GSResModule AddOnModule = 1;  // the add-on's resources
constexpr int LanguageCount = 7;
constexpr int InternationalLanguage = 1;

// The folder name of a language block ("int" for 1), null outside 0 to 6.
const char* LanguageFolder(int language);

struct DialogItem {
    short number = 0;
    std::string kind;  // one of DialogItemKinds()
    short x = 0, y = 0, width = 0, height = 0;
    GS::UniString text;
    int radioGroup = 0;
    std::vector<GS::UniString> popupEntries;  // "-" is a separator
    bool enabled = true;
    bool visible = true;
    double value = 0.0;
    double minimum = 0.0, maximum = 0.0;
    short picture = 0;
    short font = 0;
    std::map<std::string, std::string> extra;  // further fields, as JSON text
};

// What opens a palette, as the add-on declares it in the palette's resource:
// an item of one of its menus (the menu's base number, registered as base +
// language) or a click on an item of another palette, perhaps only in one
// edition of the host or under a condition the add-on says in words.
struct PaletteOpener {
    short menu = 0;     // a menu's base number, or 0
    short palette = 0;  // a palette's dialog number, or 0
    short item = 0;     // from 1
    std::string edition;  // the host's edition it needs, or empty
    std::string when;     // a condition in words, or empty
};

struct DialogResource {
    short number = 0;
    short width = 0, height = 0;  // client size
    bool resizable = false;
    short minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    GS::UniString title;
    std::vector<DialogItem> items;  // in item-number order
    std::optional<PaletteOpener> opener;

    const DialogItem* Item(short number) const;
};

struct MenuItem {
    GS::UniString text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
};

struct MenuResource {
    short number = 0;  // base + language
    GS::UniString title;
    std::vector<MenuItem> items;
};

struct ImageResource {
    short number = 0;
    std::string path;  // the PNG file
    int width = 0, height = 0;
};

const std::vector<std::string>& DialogItemKinds();

// Parses one dialog definition; false with a reason on malformed text.
bool ParseDialog(const std::string& jsonText, short number, DialogResource* dialog, std::string* error);

// Loads the default folder (LANTOVA_RESOURCES, else the project's resources/)
// unless a folder or a fixture was loaded already.
void EnsureLoaded();

// The language block used for dialogs, pictures and icons (default 1).
void SetLanguage(int language);
int Language();

// Lookups. A string index counts from 1. Errors: APIERR_BADID for a list the
// registry lacks, APIERR_BADINDEX for a missing index.
GSErrCode GetString(short listNumber, short index, GS::UniString* text);
const DialogResource* GetDialog(short number, int language = -1);
const MenuResource* GetMenu(short number);
// A missing image is recorded in the notes and answers null.
const ImageResource* GetPicture(short number, int language = -1);
const ImageResource* GetIcon(short number, int language = -1);

}  // namespace HostResources

// The add-on's own resource module.
GSResModule ACAPI_GetOwnResModule();
// The string `index` (from 1) of the string list `resID` of a module.
GSErrCode ACAPI_Resource_GetLocUStr(GS::UniString* str, short resID, short index, GSResModule resModule);
