#include "host/dg/Resources.hpp"

#include "host/api/types/CallLog.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef LANTOVA_RESOURCE_DIR
#define LANTOVA_RESOURCE_DIR "resources"
#endif

namespace HostResources {

namespace {

using Json = nlohmann::json;

struct Registry {
    bool loaded = false;
    int language = InternationalLanguage;
    bool placeholders = false;
    std::map<int, std::map<int, GS::UniString>> strings;  // list number -> index -> text
    std::map<int, MenuResource> menus;                    // base + language
    std::map<int, DialogResource> dialogs[LanguageCount];
    std::map<int, ImageResource> pictures[LanguageCount];
    std::map<int, ImageResource> icons[LanguageCount];
    std::vector<std::string> notes;
};

Registry& R()
{
    static Registry registry;
    return registry;
}

const char* const kFolders[LanguageCount] = {"ita", "int", "fra", "ger", "spa", "jap", "rus"};

GS::UniString U(const std::string& utf8) { return GS::UniString(utf8.c_str(), GS::CC_UTF8); }

bool ReadText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool ParseNumber(const std::string& key, int* n)
{
    char* end = nullptr;
    const long v = std::strtol(key.c_str(), &end, 10);
    if (key.empty() || *end != 0 || v < -32768 || v > 32767)
        return false;
    *n = static_cast<int>(v);
    return true;
}

short Short(const Json& j, const char* field, short fallback = 0)
{
    auto it = j.find(field);
    return it != j.end() && it->is_number() ? static_cast<short>(it->get<double>()) : fallback;
}

// Reads the width and height of a PNG from its IHDR chunk.
bool PngSize(const std::string& path, int* width, int* height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b))
        return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, b) || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R')
        return false;
    *width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// Reads a resource file that must hold one JSON object; anything else is
// skipped with a note.
bool ReadJsonObject(const std::string& file, Json* out)
{
    std::string text;
    if (!ReadText(file, &text))
        return false;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        R().notes.push_back(file + ": not a JSON object, skipped");
        return false;
    }
    *out = std::move(j);
    return true;
}

void LoadStrings(const std::string& file, int language)
{
    Json j;
    if (!ReadJsonObject(file, &j))
        return;
    for (auto& [key, list] : j.items()) {
        int base = 0;
        if (!ParseNumber(key, &base)) {
            R().notes.push_back(file + ": list \"" + key + "\" is not a number, skipped");
            continue;
        }
        auto& target = R().strings[base + language];
        if (list.is_array()) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].is_string())
                    target[static_cast<int>(i) + 1] = U(list[i].get<std::string>());
        } else if (list.is_object()) {
            for (auto& [idx, s] : list.items()) {
                int index = 0;
                if (ParseNumber(idx, &index) && index >= 1 && s.is_string())
                    target[index] = U(s.get<std::string>());
                else
                    R().notes.push_back(file + ": entry " + key + "/" + idx + " skipped");
            }
        } else {
            R().notes.push_back(file + ": list " + key + " is neither an array nor an object, skipped");
        }
    }
}

void LoadMenus(const std::string& file, int language)
{
    Json j;
    if (!ReadJsonObject(file, &j))
        return;
    for (auto& [key, m] : j.items()) {
        int base = 0;
        if (!ParseNumber(key, &base) || !m.is_object()) {
            R().notes.push_back(file + ": menu \"" + key + "\" skipped");
            continue;
        }
        MenuResource menu;
        menu.number = static_cast<short>(base + language);
        menu.title = U(m.value("title", std::string()));
        if (auto it = m.find("items"); it != m.end() && it->is_array()) {
            for (const Json& e : *it) {
                MenuItem item;
                if (e.is_string()) {
                    item.text = U(e.get<std::string>());
                    item.separator = e.get<std::string>() == "-";
                } else if (e.is_object()) {
                    item.text = U(e.value("text", std::string()));
                    item.separator = e.value("separator", false);
                    item.disabled = e.value("disabled", false);
                    item.checked = e.value("checked", false);
                }
                menu.items.push_back(item);
            }
        }
        R().menus[menu.number] = menu;
    }
}

void LoadDialogs(const std::string& folder, int language)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path p = entry.path();
        int number = 0;
        if (p.extension() != ".json" || !ParseNumber(p.stem().string(), &number))
            continue;
        std::string text, error;
        DialogResource dialog;
        if (!ReadText(p.string(), &text) || !ParseDialog(text, static_cast<short>(number), &dialog, &error)) {
            R().notes.push_back(p.string() + ": " + error + ", skipped");
            continue;
        }
        R().dialogs[language][number] = dialog;
    }
}

void LoadImages(const std::string& folder, std::map<int, ImageResource>& target)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path p = entry.path();
        int number = 0;
        if (p.extension() != ".png" || !ParseNumber(p.stem().string(), &number))
            continue;
        ImageResource image;
        image.number = static_cast<short>(number);
        image.path = p.string();
        if (!PngSize(image.path, &image.width, &image.height))
            R().notes.push_back(image.path + ": not a PNG file, size unknown");
        target[number] = image;
    }
}

int LanguageOrCurrent(int language)
{
    return language >= 0 && language < LanguageCount ? language : R().language;
}

const ImageResource* GetImage(std::map<int, ImageResource>* blocks, short number, int language, const char* what)
{
    const int l = LanguageOrCurrent(language);
    for (int block : {l, InternationalLanguage}) {
        auto it = blocks[block].find(number);
        if (it != blocks[block].end())
            return &it->second;
    }
    R().notes.push_back(std::string("missing ") + what + " " + std::to_string(number));
    return nullptr;
}

}  // namespace

const char* LanguageFolder(int language)
{
    return language >= 0 && language < LanguageCount ? kFolders[language] : nullptr;
}

const DialogItem* DialogResource::Item(short n) const
{
    for (const DialogItem& item : items)
        if (item.number == n)
            return &item;
    return nullptr;
}

const std::vector<std::string>& DialogItemKinds()
{
    static const std::vector<std::string> kinds = {
        "button",   "static",   "groupbox", "checkbox", "radio",       "realedit", "intedit",  "textedit",
        "popup",    "listbox",  "listview", "treeview", "useritem",    "usercontrol", "picture", "progress",
        "richedit", "tab",      "iconbutton", "separator", "lengthedit", "angleedit", "icon"};
    return kinds;
}

bool ParseDialog(const std::string& jsonText, short number, DialogResource* dialog, std::string* error)
{
    const Json j = Json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    DialogResource d;
    d.number = number;
    const auto size = j.find("size");
    if (size == j.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number()) {
        *error = "\"size\" must be [width, height]";
        return false;
    }
    d.width = static_cast<short>((*size)[0].get<double>());
    d.height = static_cast<short>((*size)[1].get<double>());
    d.resizable = j.value("resizable", false);
    if (auto it = j.find("minSize"); it != j.end() && it->is_array() && it->size() == 2) {
        d.minWidth = static_cast<short>((*it)[0].get<double>());
        d.minHeight = static_cast<short>((*it)[1].get<double>());
    }
    if (auto it = j.find("maxSize"); it != j.end() && it->is_array() && it->size() == 2) {
        d.maxWidth = static_cast<short>((*it)[0].get<double>());
        d.maxHeight = static_cast<short>((*it)[1].get<double>());
    }
    if (auto it = j.find("title"); it != j.end() && it->is_string())
        d.title = U(it->get<std::string>());
    const auto items = j.find("items");
    if (items != j.end() && !items->is_array()) {
        *error = "\"items\" must be an array";
        return false;
    }
    static const char* const known[] = {"number", "kind", "rect", "text", "group", "entries", "enabled", "visible",
                                        "value", "min", "max", "picture", "font"};
    for (const Json& e : items != j.end() ? *items : Json::array()) {
        DialogItem item;
        const auto num = e.find("number");
        const auto kind = e.find("kind");
        const auto rect = e.find("rect");
        if (!e.is_object() || num == e.end() || !num->is_number_integer() || kind == e.end() || !kind->is_string()) {
            *error = "an item lacks its number or kind";
            return false;
        }
        item.number = static_cast<short>(num->get<int>());
        item.kind = kind->get<std::string>();
        const auto& kinds = DialogItemKinds();
        if (std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end()) {
            *error = "item " + std::to_string(item.number) + " has the unknown kind \"" + item.kind + "\"";
            return false;
        }
        if (rect == e.end() || !rect->is_array() || rect->size() != 4) {
            *error = "item " + std::to_string(item.number) + " needs \"rect\": [x, y, width, height]";
            return false;
        }
        for (const Json& v : *rect)
            if (!v.is_number()) {
                *error = "item " + std::to_string(item.number) + ": \"rect\" holds a non-number";
                return false;
            }
        item.x = static_cast<short>((*rect)[0].get<double>());
        item.y = static_cast<short>((*rect)[1].get<double>());
        item.width = static_cast<short>((*rect)[2].get<double>());
        item.height = static_cast<short>((*rect)[3].get<double>());
        if (auto it = e.find("text"); it != e.end() && it->is_string())
            item.text = U(it->get<std::string>());
        item.radioGroup = Short(e, "group");
        if (auto it = e.find("entries"); it != e.end() && it->is_array())
            for (const Json& s : *it)
                item.popupEntries.push_back(U(s.is_string() ? s.get<std::string>() : std::string()));
        item.enabled = e.value("enabled", true);
        item.visible = e.value("visible", true);
        if (auto it = e.find("value"); it != e.end() && it->is_number())
            item.value = it->get<double>();
        if (auto it = e.find("min"); it != e.end() && it->is_number())
            item.minimum = it->get<double>();
        if (auto it = e.find("max"); it != e.end() && it->is_number())
            item.maximum = it->get<double>();
        item.picture = Short(e, "picture");
        item.font = Short(e, "font");
        for (auto& [k, v] : e.items())
            if (std::find_if(std::begin(known), std::end(known), [&](const char* n) { return k == n; }) ==
                std::end(known))
                item.extra[k] = v.dump();
        d.items.push_back(std::move(item));
    }
    std::sort(d.items.begin(), d.items.end(),
              [](const DialogItem& a, const DialogItem& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < d.items.size(); ++i)
        if (d.items[i].number == d.items[i - 1].number) {
            *error = "item " + std::to_string(d.items[i].number) + " is defined twice";
            return false;
        }
    *dialog = std::move(d);
    return true;
}

bool LoadFolder(const std::string& folder)
{
    Registry& r = R();
    const int language = r.language;
    const bool placeholders = r.placeholders;
    r = Registry{};
    r.language = language;
    r.placeholders = placeholders;
    r.loaded = true;
    bool haveInt = false;
    for (int l = 0; l < LanguageCount; ++l) {
        const std::string block = folder + "/" + kFolders[l];
        std::error_code ec;
        if (!std::filesystem::is_directory(block, ec))
            continue;
        haveInt = haveInt || l == InternationalLanguage;
        LoadStrings(block + "/strings.json", l);
        LoadMenus(block + "/menus.json", l);
        LoadDialogs(block + "/dialogs", l);
        LoadImages(block + "/pictures", r.pictures[l]);
        LoadImages(block + "/icons", r.icons[l]);
    }
    if (!haveInt)
        r.notes.push_back(folder + ": no \"int\" block");
    return haveInt;
}

void EnsureLoaded()
{
    if (R().loaded)
        return;
    const char* env = std::getenv("LANTOVA_RESOURCES");
    LoadFolder(env != nullptr && *env != 0 ? env : LANTOVA_RESOURCE_DIR);
}

void Clear()
{
    const int language = R().language;
    R() = Registry{};
    R().language = language;
    R().loaded = true;
}

const std::vector<std::string>& Notes() { return R().notes; }

void SetLanguage(int language)
{
    if (language >= 0 && language < LanguageCount)
        R().language = language;
}

int Language() { return R().language; }

GSErrCode GetString(short listNumber, short index, GS::UniString* text)
{
    EnsureLoaded();
    auto list = R().strings.find(listNumber);
    if (list == R().strings.end() || index < 1 || list->second.find(index) == list->second.end()) {
        if (R().placeholders) {
            if (text != nullptr)
                *text = GS::UniString((std::to_string(listNumber) + "#" + std::to_string(index)).c_str());
            return NoError;
        }
        return list == R().strings.end() ? APIERR_BADID : APIERR_BADINDEX;
    }
    if (text != nullptr)
        *text = list->second.at(index);
    return NoError;
}

const DialogResource* GetDialog(short number, int language)
{
    EnsureLoaded();
    const int l = LanguageOrCurrent(language);
    for (int block : {l, InternationalLanguage}) {
        auto it = R().dialogs[block].find(number);
        if (it != R().dialogs[block].end())
            return &it->second;
    }
    return nullptr;
}

const MenuResource* GetMenu(short number)
{
    EnsureLoaded();
    auto it = R().menus.find(number);
    if (it != R().menus.end())
        return &it->second;
    // A block without the menu uses the international one: try every base
    // that an int menu has and that this number could be base + L of.
    for (int l = 0; l < LanguageCount; ++l) {
        auto intMenu = R().menus.find(number - l + InternationalLanguage);
        if (l != InternationalLanguage && intMenu != R().menus.end())
            return &intMenu->second;
    }
    return nullptr;
}

const ImageResource* GetPicture(short number, int language)
{
    EnsureLoaded();
    return GetImage(R().pictures, number, language, "picture");
}

const ImageResource* GetIcon(short number, int language)
{
    EnsureLoaded();
    return GetImage(R().icons, number, language, "icon");
}

void SetString(short listNumber, short index, const GS::UniString& text)
{
    EnsureLoaded();
    R().strings[listNumber][index] = text;
}

void AddDialog(const DialogResource& dialog, int language)
{
    EnsureLoaded();
    if (language >= 0 && language < LanguageCount)
        R().dialogs[language][dialog.number] = dialog;
}

void AddMenu(const MenuResource& menu)
{
    EnsureLoaded();
    R().menus[menu.number] = menu;
}

void UsePlaceholderStrings(bool on) { R().placeholders = on; }

}  // namespace HostResources

GSResModule ACAPI_GetOwnResModule()
{
    HostCalls::Enter("ACAPI_GetOwnResModule");
    return HostResources::AddOnModule;
}

GSErrCode ACAPI_Resource_GetLocUStr(GS::UniString* str, short resID, short index, GSResModule resModule)
{
    const std::string detail = std::to_string(resID) + "#" + std::to_string(index);
    if (GSErrCode e = HostCalls::Enter("ACAPI_Resource_GetLocUStr", detail))
        return e;
    GSErrCode result = APIERR_BADID;
    if (resModule == HostResources::AddOnModule)
        result = HostResources::GetString(resID, index, str);
    HostCalls::Leave("ACAPI_Resource_GetLocUStr", result);
    return result;
}
