/*
 * Reads string lists, menus, dialog definitions and images from a folder tree with one block per
 * language into a single process-wide registry, and answers lookups from it. LoadFolder empties
 * the registry and fills it block by block; the lookups call EnsureLoaded first, so the default
 * folder is read on first use. A menu or dialog is stored after it has parsed whole, and a refused
 * one leaves a note while loading goes on. Lookups hand out pointers into the registry, which end
 * when LoadFolder, Clear or Unload replaces it.
 */
#include "host/dg/Resources.hpp"

#include "host/types/CallLog.hpp"
#include "host/dg/Hooks.hpp"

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

// Strings and menus carry the language in their number and share one map; dialogs, pictures and
// icons keep one number across languages and so need a map per language.
struct Registry {
    // Set by LoadFolder and Clear; while it is true EnsureLoaded leaves the registry alone, even
    // when it is empty.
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

// Indexed by language number, so the order is fixed: "int" must stay at InternationalLanguage,
// which LoadFolder compares the index with.
const char* const kFolders[LanguageCount] = {"ita", "int", "fra", "ger", "spa", "jap", "rus"};

GS::UniString U(const std::string& utf8) { return GS::UniString(utf8.c_str(), GS::CC_UTF8); }

// Binary mode keeps the bytes as they are on disk. An empty file counts as read and gives an empty
// text, which ParseJson then refuses; a file that does not open leaves `text` untouched.
bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The key must be a decimal number to its last character and fit 16 bits: "129" gives 129, while
// "12a" stops at the "a" and "40000" is above the range.
bool ParseNumber(const std::string& key, int* n)
{
    char* end = nullptr;
    const long v = std::strtol(key.c_str(), &end, 10);
    // An empty key needs its own test, because strtol then leaves `end` on the terminating zero,
    // just as it does after a good number.
    if (key.empty() || *end != 0 || v < -32768 || v > 32767)
        return false;
    *n = static_cast<int>(v);
    return true;
}

// Resource files are hostile like any file from outside: a field of the wrong
// JSON type or a number that does not fit the host's field refuses the
// resource with a reason naming the field. Nothing here throws: every value is
// checked before it is read.

// Deeper nesting than any resource needs; copying, dumping and freeing a
// value recurse once per level, so a bound keeps a small file from
// exhausting the stack.
constexpr int kMaxJsonDepth = 64;

bool ParseJson(const std::string& text, Json* out, std::string* error)
{
    bool tooDeep = false;
    // The callback keeps the parser from building anything below the bound;
    // the parser itself does not recurse.
    Json j = Json::parse(
        text,
        [&tooDeep](int depth, Json::parse_event_t event, Json&) {
            // The outermost object has depth 0, so 64 levels pass and the opening of a 65th is
            // refused.
            if (depth >= kMaxJsonDepth &&
                (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
                // Refusing a container merely leaves it out of the result, which would still look
                // like a good object; the flag is what lets the whole text be refused.
                tooDeep = true;
                return false;
            }
            return true;
        },
        false);
    if (tooDeep) {
        *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    // With exceptions switched off, bad syntax comes back as a discarded value. The callers search
    // or walk named fields, so an array at the top is refused too.
    if (j.is_discarded() || !j.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    *out = std::move(j);
    return true;
}

std::string Quoted(const char* field) { return std::string("\"") + field + "\""; }

// A number that fits a 16-bit field of the host's records.
bool ToShort(const Json& v, short* out)
{
    if (!v.is_number())
        return false;
    // Goes through double so that a large integer is tested before it is narrowed: 70000 is
    // refused here, where a direct cast to short would give 4464. A fraction is cut towards zero,
    // so 12.7 becomes 12.
    const double d = v.get<double>();
    if (!(d >= -32768.0 && d <= 32767.0))
        return false;
    *out = static_cast<short>(d);
    return true;
}

// Field readers: an absent field keeps the output; a present one of the wrong
// type or range sets `error` (with `prefix`, naming the item) and answers false.
// Finds a field and checks its kind; `value` stays null when it is absent.
bool Lookup(const Json& obj, const char* field, bool (Json::*is)() const noexcept, const char* must,
            const std::string& prefix, std::string* error, const Json** value)
{
    *value = nullptr;
    const auto it = obj.find(field);
    if (it == obj.end())
        return true;
    // `is` is a member function of Json such as is_boolean, so one lookup serves the readers of
    // different types. A JSON null counts as present and fails the test.
    if (!((*it).*is)()) {
        *error = prefix + Quoted(field) + " must be " + must;
        return false;
    }
    *value = &*it;
    return true;
}

bool ReadBool(const Json& obj, const char* field, bool* out, const std::string& prefix, std::string* error)
{
    const Json* v = nullptr;
    if (!Lookup(obj, field, &Json::is_boolean, "true or false", prefix, error, &v))
        return false;
    if (v != nullptr)
        *out = v->get<bool>();
    return true;
}

bool ReadText(const Json& obj, const char* field, GS::UniString* out, const std::string& prefix, std::string* error)
{
    const Json* v = nullptr;
    if (!Lookup(obj, field, &Json::is_string, "text", prefix, error, &v))
        return false;
    if (v != nullptr)
        *out = U(v->get<std::string>());
    return true;
}

bool ReadShort(const Json& obj, const char* field, short* out, const std::string& prefix, std::string* error)
{
    const Json* v = nullptr;
    if (!Lookup(obj, field, &Json::is_number, "a number", prefix, error, &v))
        return false;
    if (v != nullptr && !ToShort(*v, out)) {
        *error = prefix + Quoted(field) + " holds a number out of range";
        return false;
    }
    return true;
}

bool ReadDouble(const Json& obj, const char* field, double* out, const std::string& prefix, std::string* error)
{
    const Json* v = nullptr;
    if (!Lookup(obj, field, &Json::is_number, "a number", prefix, error, &v))
        return false;
    if (v != nullptr)
        *out = v->get<double>();
    return true;
}

// An array of exactly `n` numbers, each fitting a 16-bit field.
bool ReadShorts(const Json& obj, const char* field, std::size_t n, short* out[], const std::string& prefix,
                const char* shape, std::string* error, bool required = false)
{
    const auto it = obj.find(field);
    if (it == obj.end()) {
        if (required)
            *error = prefix + Quoted(field) + " must be " + shape;
        return !required;
    }
    if (!it->is_array() || it->size() != n ||
        std::any_of(it->begin(), it->end(), [](const Json& v) { return !v.is_number(); })) {
        *error = prefix + Quoted(field) + " must be " + shape;
        return false;
    }
    // The numbers are gathered here first, so that one out of range leaves the outputs untouched.
    // `n` must not exceed the four places; the callers pass 2 or 4.
    short values[4] = {};
    for (std::size_t i = 0; i < n; ++i)
        if (!ToShort((*it)[i], &values[i])) {
            *error = prefix + Quoted(field) + " holds a number out of range";
            return false;
        }
    for (std::size_t i = 0; i < n; ++i)
        *out[i] = values[i];
    return true;
}

// Reads the width and height of a PNG from its IHDR chunk.
bool PngSize(const std::string& path, int* width, int* height)
{
    std::ifstream in(path, std::ios::binary);
    // The first 24 bytes suffice: 8 of signature, 4 of chunk length, 4 of chunk type at 12, then
    // width at 16 and height at 20, four bytes each.
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b))
        return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The sizes are stored high byte first: bytes 0, 0, 1, 44 give 256 + 44 = 300. A file that
    // fails this test leaves both outputs untouched.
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
    std::string text, error;
    // A file that does not open is passed over without a note, so a block may lack strings.json or
    // menus.json.
    if (!ReadFile(file, &text))
        return false;
    if (!ParseJson(text, out, &error)) {
        R().notes.push_back(file + ": " + error + ", skipped");
        return false;
    }
    return true;
}

// Two lists that land on the same number merge, the later entry replacing the earlier, so base
// numbers must lie at least LanguageCount apart: base 100 takes 100 to 106.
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
        // The list is created before its entries are looked at, so one with no usable entry still
        // exists and GetString answers APIERR_BADINDEX for it, not APIERR_BADID. Base 100 in block
        // 3 becomes list 103.
        auto& target = R().strings[base + language];
        if (list.is_array()) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Array positions count from 0 and string indexes from 1. A skipped entry leaves a
                // gap, so those after it keep their indexes.
                if (list[i].is_string())
                    target[static_cast<int>(i) + 1] = U(list[i].get<std::string>());
                else
                    R().notes.push_back(file + ": entry " + key + "/" + std::to_string(i + 1) + " is not text, skipped");
            }
        } else if (list.is_object()) {
            for (auto& [idx, s] : list.items()) {
                int index = 0;
                // The object form names its indexes itself, which allows gaps; an index below 1 is
                // refused because GetString could not reach it.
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

bool ParseMenu(const Json& m, MenuResource* menu, std::string* error)
{
    if (!m.is_object()) {
        *error = "not an object";
        return false;
    }
    if (!ReadText(m, "title", &menu->title, "", error))
        return false;
    const auto items = m.find("items");
    if (items == m.end())
        return true;
    if (!items->is_array()) {
        *error = "\"items\" must be an array";
        return false;
    }
    for (const Json& e : *items) {
        const std::string prefix = "item " + std::to_string(menu->items.size() + 1) + ": ";
        MenuItem item;
        // A plain text is the short form of an item, and "-" there makes a separator. In the
        // object form the "separator" field decides, whatever the text.
        if (e.is_string()) {
            item.text = U(e.get<std::string>());
            item.separator = e.get<std::string>() == "-";
        } else if (!e.is_object()) {
            *error = "item " + std::to_string(menu->items.size() + 1) + " must be a text or an object";
            return false;
        } else if (!ReadText(e, "text", &item.text, prefix, error) ||
                   !ReadBool(e, "separator", &item.separator, prefix, error) ||
                   !ReadBool(e, "disabled", &item.disabled, prefix, error) ||
                   !ReadBool(e, "checked", &item.checked, prefix, error)) {
            return false;
        }
        menu->items.push_back(item);
    }
    return true;
}

void LoadMenus(const std::string& file, int language)
{
    Json j;
    if (!ReadJsonObject(file, &j))
        return;
    for (auto& [key, m] : j.items()) {
        int base = 0;
        if (!ParseNumber(key, &base)) {
            R().notes.push_back(file + ": menu \"" + key + "\" skipped");
            continue;
        }
        const std::string name = file + ": menu " + key + ": ";
        // Tested on the int sum before it is cut to a short: base 32765 in block 3 would give
        // 32768. The lower bound needs no test, as the base is at least -32768 and the language is
        // not negative.
        if (base + language > 32767) {
            R().notes.push_back(name + "the number is out of range in this block, skipped");
            continue;
        }
        MenuResource menu;
        menu.number = static_cast<short>(base + language);
        std::string error;
        if (!ParseMenu(m, &menu, &error)) {
            R().notes.push_back(name + error + ", skipped");
            continue;
        }
        R().menus[menu.number] = menu;
    }
}

void LoadDialogs(const std::string& folder, int language)
{
    std::error_code ec;
    // With an error code the iterator over a missing folder starts at its end, so a block without
    // this folder yields no dialogs and no exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path p = entry.path();
        int number = 0;
        if (p.extension() != ".json" || !ParseNumber(p.stem().string(), &number))
            continue;
        std::string text, error;
        DialogResource dialog;
        if (!ReadFile(p.string(), &text) || !ParseDialog(text, static_cast<short>(number), &dialog, &error)) {
            R().notes.push_back(p.string() + ": dialog " + std::to_string(number) + ": " + error + ", skipped");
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
        // The image is registered even then, with width and height left at 0.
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
    // The wanted block comes first, then "int"; when both are the same it is merely searched
    // twice.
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
    Json j;
    if (!ParseJson(jsonText, &j, error))
        return false;
    // Everything is read into this local value and moved to `dialog` at the end, so a refused text
    // leaves the caller's dialog untouched.
    DialogResource d;
    d.number = number;
    short* size[] = {&d.width, &d.height};
    short* minSize[] = {&d.minWidth, &d.minHeight};
    short* maxSize[] = {&d.maxWidth, &d.maxHeight};
    if (!ReadShorts(j, "size", 2, size, "", "[width, height]", error, true) ||
        !ReadBool(j, "resizable", &d.resizable, "", error) ||
        !ReadShorts(j, "minSize", 2, minSize, "", "[width, height]", error) ||
        !ReadShorts(j, "maxSize", 2, maxSize, "", "[width, height]", error) || !ReadText(j, "title", &d.title, "", error))
        return false;
    if (const auto o = j.find("opener"); o != j.end()) {
        // {"menu": base, "item": n} or {"palette": dialog, "item": n}, with
        // an optional "edition" and "when".
        PaletteOpener opener;
        if (!o->is_object()) {
            *error = "\"opener\" must be an object";
            return false;
        }
        if (!ReadShort(*o, "menu", &opener.menu, "opener: ", error) ||
            !ReadShort(*o, "palette", &opener.palette, "opener: ", error) ||
            !ReadShort(*o, "item", &opener.item, "opener: ", error))
            return false;
        // The equality is true when both numbers are set or neither is. Menu 5 without a palette
        // compares true with false and passes; menu -3 with palette 5 would pass too, hence the
        // tests for negatives. A missing "item" stays 0 and is refused.
        if ((opener.menu > 0) == (opener.palette > 0) || opener.menu < 0 || opener.palette < 0 || opener.item < 1) {
            *error = "\"opener\" must name one \"menu\" or \"palette\" and an \"item\" from 1";
            return false;
        }
        for (const auto& [field, out] : {std::pair{"edition", &opener.edition}, std::pair{"when", &opener.when}}) {
            const auto f = o->find(field);
            if (f == o->end())
                continue;
            if (!f->is_string()) {
                *error = std::string("opener: \"") + field + "\" must be text";
                return false;
            }
            *out = f->get<std::string>();
        }
        d.opener = opener;
    }
    const auto items = j.find("items");
    if (items != j.end() && !items->is_array()) {
        *error = "\"items\" must be an array";
        return false;
    }
    // The fields with a place of their own in DialogItem. Others go to `extra`, so a field newly
    // read below must be added here or it appears in both.
    static const char* const known[] = {"number", "kind", "rect", "text", "group", "entries", "enabled", "visible",
                                        "value", "min", "max", "picture", "font"};
    for (const Json& e : items != j.end() ? *items : Json::array()) {
        DialogItem item;
        const auto num = e.is_object() ? e.find("number") : e.end();
        const auto kind = e.is_object() ? e.find("kind") : e.end();
        // The object test comes first, since the two iterators mean something only for an object.
        // The number must be written as an integer: 5.0 is refused.
        if (!e.is_object() || num == e.end() || !num->is_number_integer() || kind == e.end() || !kind->is_string()) {
            *error = "an item lacks its number or kind";
            return false;
        }
        if (!ToShort(*num, &item.number)) {
            *error = "an item number is out of range";
            return false;
        }
        item.kind = kind->get<std::string>();
        const auto& kinds = DialogItemKinds();
        if (std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end()) {
            *error = "item " + std::to_string(item.number) + " has the unknown kind \"" + item.kind + "\"";
            return false;
        }
        const std::string prefix = "item " + std::to_string(item.number) + ": ";
        short* rect[] = {&item.x, &item.y, &item.width, &item.height};
        short group = 0;
        // Shape and type are settled here with reasons of their own, which leaves ReadShorts below
        // nothing to refuse but a number out of range.
        if (const auto r = e.find("rect"); r == e.end() || !r->is_array() || r->size() != 4) {
            *error = "item " + std::to_string(item.number) + " needs \"rect\": [x, y, width, height]";
            return false;
        } else if (std::any_of(r->begin(), r->end(), [](const Json& v) { return !v.is_number(); })) {
            *error = prefix + "\"rect\" holds a non-number";
            return false;
        }
        if (!ReadShorts(e, "rect", 4, rect, prefix, "[x, y, width, height]", error) ||
            !ReadText(e, "text", &item.text, prefix, error) || !ReadShort(e, "group", &group, prefix, error) ||
            !ReadBool(e, "enabled", &item.enabled, prefix, error) ||
            !ReadBool(e, "visible", &item.visible, prefix, error) ||
            !ReadDouble(e, "value", &item.value, prefix, error) ||
            !ReadDouble(e, "min", &item.minimum, prefix, error) ||
            !ReadDouble(e, "max", &item.maximum, prefix, error) ||
            !ReadShort(e, "picture", &item.picture, prefix, error) || !ReadShort(e, "font", &item.font, prefix, error))
            return false;
        item.radioGroup = group;
        if (const auto entries = e.find("entries"); entries != e.end()) {
            if (!entries->is_array() ||
                std::any_of(entries->begin(), entries->end(), [](const Json& v) { return !v.is_string(); })) {
                *error = prefix + "\"entries\" must hold texts";
                return false;
            }
            for (const Json& text : *entries)
                item.popupEntries.push_back(U(text.get<std::string>()));
        }
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            // Stored as JSON text, so a string keeps its quotes.
            if (std::none_of(std::begin(known), std::end(known), [&k](const char* n) { return k == n; }))
                item.extra[k] = it->dump();
        }
        d.items.push_back(std::move(item));
    }
    // Sorting puts equal numbers side by side, so that comparing neighbours finds a duplicate: 7,
    // 3, 7 becomes 3, 7, 7.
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

// The answer tells whether an "int" block exists, not whether everything was read; other blocks
// stay loaded when it is false.
bool LoadFolder(const std::string& folder)
{
    Registry& r = R();
    // These two are settings, not loaded data, and are carried over the reset.
    const int language = r.language;
    const bool placeholders = r.placeholders;
    r = Registry{};
    r.language = language;
    r.placeholders = placeholders;
    // Set before reading, whatever the outcome, so EnsureLoaded does not try again after a folder
    // that held nothing.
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
    // A variable that is set but empty counts as unset. The answer of LoadFolder is dropped; a
    // missing "int" block shows in the notes.
    LoadFolder(env != nullptr && *env != 0 ? env : LANTOVA_RESOURCE_DIR);
}

// Leaves an empty registry that counts as loaded, so a fixture can be added without the default
// folder coming in. The language survives; the placeholder setting does not.
void Clear()
{
    const int language = R().language;
    R() = Registry{};
    R().language = language;
    R().loaded = true;
}

// Unlike Clear, this leaves `loaded` false, so the next lookup reads the default folder. Language
// and placeholder setting fall back to their defaults.
void Unload() { R() = Registry{}; }

const std::vector<std::string>& Notes() { return R().notes; }

// A number outside 0 to 6 is ignored. Strings and menus are not affected, as their numbers already
// hold the language.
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
        // With placeholders on, entry 2 of a missing list 103 gives "103#2" and NoError.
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
        // As number = base + l, the int menu is number - l + 1. For 102 with only 101 registered,
        // l = 0 tries 103, l = 1 is passed over as the number itself, and l = 2 finds 101. The
        // menu returned keeps its own number 101.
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
    // Must come first: a load set off by a later lookup would empty the registry and lose this
    // text. The same holds for AddDialog and AddMenu.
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

// Survives LoadFolder but not Clear or Unload, so it has to be set after those.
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
    // A code other than 0 from Enter is passed straight on: no text is written and Leave is not
    // called.
    if (GSErrCode e = HostCalls::Enter("ACAPI_Resource_GetLocUStr", detail))
        return e;
    GSErrCode result = APIERR_BADID;
    if (resModule == HostResources::AddOnModule)
        result = HostResources::GetString(resID, index, str);
    HostCalls::Leave("ACAPI_Resource_GetLocUStr", result);
    return result;
}
