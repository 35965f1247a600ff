/*
 * Checks how resource folders are loaded and looked up: strings, dialogs, menus and images are
 * written as files below a temporary folder, loaded with LoadFolder and then fetched by number.
 * The number asked for is the one in the file plus a language offset, and a resource the language
 * lacks is taken from "int", except for strings. Refused resources do not make the load fail; they
 * leave a line in Notes(), which the tests compare word for word. The loaded resources, the
 * language and the placeholder switch are shared by the whole process, so the fixture resets them
 * after each test.
 */
#include "host/dg/Resources.hpp"
#include "host/dg/Hooks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and puts the process-wide resource state back
// afterwards, so that tests can run in any order.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder;
        // remove_all clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("lantova-res-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override
    {
        fs::remove_all(root_);
        // A test that fails half-way may leave placeholder strings switched on, so the reset is
        // done here and not at the end of the tests themselves.
        HostResources::SetLanguage(1);
        HostResources::UsePlaceholderStrings(false);
        HostResources::Clear();
    }
    // Writes one file below root_, making its folders first because ofstream does not create them.
    // Binary mode matters for the PNG header, whose 0x0D 0x0A bytes must arrive unchanged on every
    // platform.
    void Put(const std::string& rel, const std::string& text)
    {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    // Folds every error code into "<missing>"; tests that care which error came back call
    // ACAPI_Resource_GetLocUStr themselves.
    static std::string Str(short list, short index)
    {
        GS::UniString s;
        return ACAPI_Resource_GetLocUStr(&s, list, index, ACAPI_GetOwnResModule()) == NoError
                   ? s.ToCStr(GS::CC_UTF8)
                   : "<missing>";
    }
    fs::path root_;
};

TEST_F(ResourcesTest, ProjectResourcesHoldTheFrameworkList)
{
    // LANTOVA_SOURCE_DIR has to be a string literal, since it is joined to "/resources" at compile
    // time.
    ASSERT_TRUE(HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"));
    EXPECT_TRUE(HostResources::Notes().empty());
    EXPECT_EQ(Str(32711, 64), "OK");
    EXPECT_EQ(Str(32711, 5), "Cancel");
    const HostResources::DialogResource* language = HostResources::GetDialog(32734);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->width, 483);
    EXPECT_EQ(language->height, 282);
    EXPECT_EQ(language->Item(3)->kind, "listbox");
    for (short icon = 32758; icon <= 32764; ++icon) {
        const HostResources::ImageResource* mark = HostResources::GetIcon(icon, 4);
        ASSERT_NE(mark, nullptr) << icon;
        EXPECT_EQ(mark->width, 24);
    }
}

TEST_F(ResourcesTest, StringListsShiftByLanguageAndHaveNoHostFallback)
{
    // List 100 of "int" answers to 101 and that of "ger" to 103, so the language is part of the
    // number. The object form of list 200 sets string 3 alone and leaves 1 and 2 undefined.
    Put("int/strings.json", R"({"100": ["one", "two"], "200": {"3": "three"}})");
    Put("ger/strings.json", R"({"100": ["eins"]})");
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));
    EXPECT_EQ(Str(101, 1), "one");
    EXPECT_EQ(Str(101, 2), "two");
    EXPECT_EQ(Str(103, 1), "eins");
    EXPECT_EQ(Str(201, 3), "three");
    GS::UniString s;
    // "int" does have a second string, "two", but a string missing in German is an error and is
    // not borrowed from there.
    EXPECT_EQ(ACAPI_Resource_GetLocUStr(&s, 103, 2, HostResources::AddOnModule), APIERR_BADINDEX);
    EXPECT_EQ(ACAPI_Resource_GetLocUStr(&s, 201, 1, HostResources::AddOnModule), APIERR_BADINDEX);
    // The error tells two cases apart: 102 would be the French list 100, which does not exist at
    // all, whereas 201 exists and merely has a gap at index 1.
    EXPECT_EQ(ACAPI_Resource_GetLocUStr(&s, 102, 1, HostResources::AddOnModule), APIERR_BADID);
    EXPECT_EQ(ACAPI_Resource_GetLocUStr(&s, 101, 0, HostResources::AddOnModule), APIERR_BADINDEX);
    EXPECT_EQ(ACAPI_Resource_GetLocUStr(&s, 101, 1, HostResources::HostModule), APIERR_BADID);
    // With placeholders on, a string nobody defined comes back as "list#index", so 32540 and 63
    // give "32540#63" instead of an error.
    HostResources::UsePlaceholderStrings(true);
    EXPECT_EQ(Str(32540, 63), "32540#63");
}

TEST_F(ResourcesTest, DialogsMenusAndImagesFallBackToInt)
{
    // Item 2 stands before item 1 on purpose, to show that loading sorts the items by number.
    Put("int/dialogs/500.json", R"({"size": [300, 200], "title": "T", "items": [
        {"number": 2, "kind": "button", "rect": [1, 2, 3, 4], "text": "Cancel"},
        {"number": 1, "kind": "popup", "rect": [5, 6, 7, 8], "entries": ["a", "-", "b"], "tabs": [1, 2]}]})");
    Put("fra/dialogs/500.json", R"({"size": [310, 200], "items": []})");
    Put("int/menus.json", R"({"32500": {"title": "Site", "items": ["Open", "-", {"text": "Hide", "disabled": true}]}})");
    // Only the first 24 bytes of a PNG: the signature, then the IHDR chunk with width 40 and
    // height 20 as big-endian numbers. That is enough, because the loader is asked for nothing but
    // the size.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0,   40,  0,    0,    0,    20};
    Put("int/icons/32758.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));

    // Language 3 has no dialog 500 of its own and gets the "int" one, 300 wide; language 2 finds
    // the French one, 310 wide.
    const HostResources::DialogResource* d = HostResources::GetDialog(500, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 300);
    ASSERT_EQ(d->items.size(), 2u);
    EXPECT_EQ(d->items[0].number, 1);  // item-number order
    EXPECT_EQ(d->items[0].popupEntries.size(), 3u);
    // A field without a member of its own is kept in extra as compact JSON text, hence "[1,2]"
    // without the space written in the file.
    EXPECT_EQ(d->items[0].extra.at("tabs"), "[1,2]");
    EXPECT_EQ(d->Item(2)->height, 4);
    EXPECT_EQ(HostResources::GetDialog(500, 2)->width, 310);
    EXPECT_EQ(HostResources::GetDialog(501), nullptr);

    const HostResources::MenuResource* m = HostResources::GetMenu(32501);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->items.size(), 3u);
    EXPECT_TRUE(m->items[1].separator);
    EXPECT_TRUE(m->items[2].disabled);
    // 32504 is menu 32500 in block 4. Comparing pointers shows that the fallback hands out the
    // same "int" object that 32501 does, not a copy.
    EXPECT_EQ(HostResources::GetMenu(32504), m);  // the Spanish block has none

    const HostResources::ImageResource* icon = HostResources::GetIcon(32758, 6);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 40);
    EXPECT_EQ(icon->height, 20);
    // A lookup that finds nothing returns null and also adds a note, so Notes() can grow after
    // loading has ended.
    EXPECT_EQ(HostResources::GetPicture(32767), nullptr);
    EXPECT_EQ(HostResources::Notes().back(), "missing picture 32767");
}

TEST_F(ResourcesTest, MalformedDialogDefinitionsAreRefusedWithAReason)
{
    // Each definition breaks one rule, and the reason has to match exactly. The last one repeats
    // number 1 with another kind, which shows that the number alone makes an item a duplicate.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"[1]", "not a JSON object"},
        {"{\"items\": []}", "\"size\" must be [width, height]"},
        {"{\"size\": [1, 2], \"items\": [{\"kind\": \"button\", \"rect\": [0,0,1,1]}]}", "an item lacks its number or kind"},
        {"{\"size\": [1, 2], \"items\": [{\"number\": 1, \"kind\": \"knob\", \"rect\": [0,0,1,1]}]}",
         "item 1 has the unknown kind \"knob\""},
        {"{\"size\": [1, 2], \"items\": [{\"number\": 1, \"kind\": \"button\"}]}",
         "item 1 needs \"rect\": [x, y, width, height]"},
        {"{\"size\": [1, 2], \"items\": [{\"number\": 1, \"kind\": \"button\", \"rect\": [0,0,1,1]},"
         " {\"number\": 1, \"kind\": \"static\", \"rect\": [0,0,1,1]}]}",
         "item 1 is defined twice"},
    };
    for (const auto& c : cases) {
        HostResources::DialogResource d;
        std::string error;
        EXPECT_FALSE(HostResources::ParseDialog(c.json, 7, &d, &error)) << c.json;
        EXPECT_EQ(error, c.reason);
    }
    // One unknown item kind and one unreadable string file: LoadFolder still succeeds, and each
    // leaves one note.
    Put("int/dialogs/7.json", cases[3].json);
    Put("int/strings.json", "{not json");
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));
    EXPECT_EQ(HostResources::GetDialog(7), nullptr);
    EXPECT_EQ(HostResources::Notes().size(), 2u);
}

// Fields of the wrong JSON type or out of the range of the field they go to
// refuse the resource with a reason naming the field, never end the program.
TEST_F(ResourcesTest, DialogFieldsOfTheWrongTypeOrRangeAreRefusedByName)
{
    // The fields a valid item needs, without the closing brace, so that a case can append the one
    // bad field it is about.
    const std::string item = R"("number": 1, "kind": "button", "rect": [0, 0, 1, 1])";
    // The range cases sit just past or far past a limit: 40000 is above 32767 and -40000 below
    // -32768, the bounds of a 16-bit short, while 1e10 does not fit 32 bits and -1e300 fits no
    // integer type at all.
    const struct {
        std::string json;
        const char* reason;
    } cases[] = {
        {R"({"size": [1, 2], "resizable": 1})", "\"resizable\" must be true or false"},
        {R"({"size": [1, 2], "minSize": ["a", 2]})", "\"minSize\" must be [width, height]"},
        {R"({"size": [1, 2], "maxSize": 3})", "\"maxSize\" must be [width, height]"},
        {R"({"size": [1, 2], "title": 5})", "\"title\" must be text"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "enabled": 1}]})", "item 1: \"enabled\" must be true or false"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "visible": "no"}]})", "item 1: \"visible\" must be true or false"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "text": 7}]})", "item 1: \"text\" must be text"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "entries": ["a", 2]}]})", "item 1: \"entries\" must hold texts"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "value": "1"}]})", "item 1: \"value\" must be a number"},
        {R"({"size": [40000, 2]})", "\"size\" holds a number out of range"},
        {R"({"size": [1e10, 2]})", "\"size\" holds a number out of range"},
        {R"({"size": [1, 2], "minSize": [1, -1e300]})", "\"minSize\" holds a number out of range"},
        {R"({"size": [1, 2], "items": [{"number": 1, "kind": "button", "rect": [0, 0, 40000, 1]}]})",
         "item 1: \"rect\" holds a number out of range"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "group": 1e10}]})", "item 1: \"group\" holds a number out of range"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "picture": 70000}]})",
         "item 1: \"picture\" holds a number out of range"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "font": -40000}]})", "item 1: \"font\" holds a number out of range"},
        {R"({"size": [1, 2], "items": [{)" + item + R"(, "group": "x"}]})", "item 1: \"group\" must be a number"},
        {R"({"size": [1, 2], "items": [{"number": 100000, "kind": "button", "rect": [0, 0, 1, 1]}]})",
         "an item number is out of range"},
        {R"({"size": [1, 2], "opener": 3})", "\"opener\" must be an object"},
        {R"({"size": [1, 2], "opener": {"menu": "a", "item": 1}})", "opener: \"menu\" must be a number"},
        {R"({"size": [1, 2], "opener": {"menu": 32500, "palette": 32400, "item": 1}})",
         "\"opener\" must name one \"menu\" or \"palette\" and an \"item\" from 1"},
        {R"({"size": [1, 2], "opener": {"palette": 32400}})",
         "\"opener\" must name one \"menu\" or \"palette\" and an \"item\" from 1"},
        {R"({"size": [1, 2], "opener": {"palette": 32400, "item": 2, "when": 5}})", "opener: \"when\" must be text"},
    };
    for (const auto& c : cases) {
        HostResources::DialogResource d;
        std::string error;
        EXPECT_FALSE(HostResources::ParseDialog(c.json, 7, &d, &error)) << c.json;
        EXPECT_EQ(error, c.reason) << c.json;
    }
    // through the folder: one report line naming file, dialog and field
    Put("int/dialogs/7.json", cases[0].json);
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));
    EXPECT_EQ(HostResources::GetDialog(7), nullptr);
    ASSERT_EQ(HostResources::Notes().size(), 1u);
    EXPECT_EQ(HostResources::Notes()[0],
              (root_ / "int" / "dialogs" / "7.json").string() + ": dialog 7: \"resizable\" must be true or false, skipped");
}

TEST_F(ResourcesTest, MenuFieldsOfTheWrongTypeOrRangeRefuseTheMenu)
{
    // Four of the five menus are wrong, each in its own way. Refusal is per menu, so 32540 has to
    // load although its neighbours in the same file do not.
    Put("int/menus.json", R"({"32500": {"title": 5, "items": []},
                              "32510": {"title": "M", "items": [{"text": "x", "disabled": 1}]},
                              "32520": {"title": "M", "items": [{"text": 3}]},
                              "32530": {"title": "M", "items": [7]},
                              "32540": {"title": "Good", "items": ["a"]}})");
    // The Spanish block adds 4, and 32767 + 4 = 32771 no longer fits a short, so the number itself
    // is refused although the menu is well formed.
    Put("spa/menus.json", R"({"32767": {"title": "M", "items": []}})");
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));
    const std::string file = (root_ / "int" / "menus.json").string();
    const std::vector<std::string> expected = {
        file + ": menu 32500: \"title\" must be text, skipped",
        file + ": menu 32510: item 1: \"disabled\" must be true or false, skipped",
        file + ": menu 32520: item 1: \"text\" must be text, skipped",
        file + ": menu 32530: item 1 must be a text or an object, skipped",
        (root_ / "spa" / "menus.json").string() + ": menu 32767: the number is out of range in this block, skipped",
    };
    // Comparing whole vectors fixes the order of the notes as well: "int" before "spa", and within
    // a file by rising menu number.
    EXPECT_EQ(HostResources::Notes(), expected);
    EXPECT_EQ(HostResources::GetMenu(32501), nullptr);
    ASSERT_NE(HostResources::GetMenu(32541), nullptr);
    EXPECT_EQ(HostResources::GetMenu(32541)->title, GS::UniString("Good"));
}

TEST_F(ResourcesTest, DeeplyNestedFilesAreRefused)
{
    // Well-formed JSON whose only fault is its depth of 10000, so a refusal can come from the
    // nesting limit alone.
    std::string deep = std::string(10000, '[') + std::string(10000, ']');  // 20 KB
    HostResources::DialogResource d;
    std::string error;
    EXPECT_FALSE(HostResources::ParseDialog(
        R"({"size": [1, 2], "items": [{"number": 1, "kind": "button", "rect": [0, 0, 1, 1], "tabs": )" + deep + "}]}",
        7, &d, &error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
    // List 100 is good and stands before the deep value, yet it must not load: the depth limit
    // refuses a file as a whole, unlike a wrong field, which costs only its own menu or dialog.
    Put("int/strings.json", R"({"100": ["one"], "200": )" + deep + "}");
    Put("int/menus.json", "{\"32500\": {\"title\": \"M\", \"items\": " + deep + "}}");
    ASSERT_TRUE(HostResources::LoadFolder(root_.string()));
    EXPECT_EQ(Str(101, 1), "<missing>");  // the whole file is refused
    EXPECT_EQ(HostResources::GetMenu(32501), nullptr);
    const std::vector<std::string> expected = {
        (root_ / "int" / "strings.json").string() + ": nested deeper than 64 levels, skipped",
        (root_ / "int" / "menus.json").string() + ": nested deeper than 64 levels, skipped",
    };
    EXPECT_EQ(HostResources::Notes(), expected);
    // nesting the resources really use still loads
    HostResources::DialogResource ok;
    // Six levels here: the outer object, the items array, the item object and three arrays in
    // "tabs", well within the 64 allowed.
    EXPECT_TRUE(HostResources::ParseDialog(
        R"({"size": [1, 2], "items": [{"number": 1, "kind": "button", "rect": [0, 0, 1, 1], "tabs": [[[1]]]}]})", 7,
        &ok, &error))
        << error;
}

}  // namespace
