#include "FilesFixture.hpp"

#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"

namespace {

class SettingsTest : public FilesFixture {
protected:
    std::string Shared() const { return Settings("KorvaPlugins.cfg"); }
    std::string Own() const { return Settings("LantovaPlus_30.cfg"); }
    static std::string Value(VF_AddonSettings_Type type, const char* key)
    {
        VF_String v;
        return VF_AddonSettings_Get(type, S(key), &v, true) ? U8(v) : "<absent>";
    }
};

TEST_F(SettingsTest, FileNamesInTheSettingsFolder)
{
    VF_Location loc;
    ASSERT_EQ(VF_AddonSettings_GetLocation(0, loc), NoError);
    EXPECT_EQ(U8(loc), Shared());
    ASSERT_EQ(VF_AddonSettings_GetLocation(1, loc), NoError);
    EXPECT_EQ(U8(loc), Own());
    ASSERT_EQ(VF_AddonSettings_GetLocation(7, loc), NoError);  // any other type is the shared file
    EXPECT_EQ(U8(loc), Shared());
}

TEST_F(SettingsTest, LineBreaksInValuesRoundTripWithTheExactBytesOnDisk)
{
    VF_AddonSettings_Set(1, S("key"), S("a\nb"), true);
    VF_AddonSettings_Set(1, S("crlf"), S("x\r\ny"), true);
    VF_AddonSettings_Set(1, S("cr"), S("p\rq"), true);
    VF_AddonSettings_Set(1, S("empty line"), S("1\n\n2"), true);
    VF_AddonSettings_Set(1, S("last"), S("end\n"), true);
    VF_AddonSettings_Set(1, S("blank"), S(""), true);
    ASSERT_TRUE(VF_AddonSettings_Save(1));
    const std::string plain =
        "$key: a\n#b\n"
        "$crlf: x\r\n#y\n"
        "$cr: p\r#q\n"
        "$empty line: 1\n#\n#2\n"
        "$last: end\n#\n"
        "$blank: \n";
    EXPECT_EQ(Contents(Own()), Swapped(plain));
    EXPECT_EQ(static_cast<unsigned char>(Contents(Own())[0]), 0x42);  // "$" stored as 0x42

    VF_AddonSettings_Clear(1);
    ASSERT_TRUE(VF_AddonSettings_Load(1, false));
    EXPECT_EQ(VF_AddonSettings_GetCount(1), 6);
    EXPECT_EQ(Value(1, "key"), "a\nb");
    EXPECT_EQ(Value(1, "crlf"), "x\r\ny");
    EXPECT_EQ(Value(1, "cr"), "p\rq");
    EXPECT_EQ(Value(1, "empty line"), "1\n\n2");
    EXPECT_EQ(Value(1, "last"), "end\n");
    EXPECT_EQ(Value(1, "blank"), "");
}

TEST_F(SettingsTest, RecordRulesOfTheLoader)
{
    struct Case {
        const char* plain;
        bool ok;
        long count;
    } const cases[] = {
        {"", true, 0},
        {"$a: 1\n$b: 2", true, 1},            // the last record lacks its LF: dropped
        {"$a: 1\n$b:", true, 1},              // nothing after the colon: dropped
        {"$a: 1\nx\n", false, 0},             // a second line must start with "#" or "$"
        {"a: 1\n", false, 0},                 // no "$"
        {"$: 1\n", false, 0},                 // empty key
        {"$a 1\n", false, 0},                 // no colon
        {"$a: 1\n$a: 2\n", true, 2},          // duplicates kept; the first wins
    };
    for (const Case& c : cases) {
        Put(Own(), Swapped(c.plain));
        SimHost::ClearReport();
        EXPECT_EQ(VF_AddonSettings_Load(1, false), c.ok) << c.plain;
        if (c.ok) {
            EXPECT_EQ(VF_AddonSettings_GetCount(1), c.count) << c.plain;
            EXPECT_TRUE(SimHost::ReportLines().empty());
        } else {
            EXPECT_NE(ReportText().find("LantovaPlus_30.cfg\" not loaded"), std::string::npos) << ReportText();
        }
    }
    Put(Own(), Swapped("$a: 1\n$a: 2\n"));
    EXPECT_EQ(Value(1, "a"), "1");
}

// A line break right after the colon, a key across a line break or a key
// holding a NUL marks the file damaged instead of merging two records into one.
TEST_F(SettingsTest, RecordsNotInTheWrittenFormMarkTheFileDamaged)
{
    const std::string cases[] = {
        "$k:\n$j: w\n",           // read as k = "$j: w", j lost
        "$k:\r\n$j: w\n",
        "$k:\n",                   // the line break after the colon is not the space
        "$k\n$j: w\n",            // a key running over a line break
        "$k\r$j: w\n",
        std::string("$\0: v\n", 6),  // a key that is one NUL byte
        std::string("$a\0b: v\n", 8),
    };
    for (const std::string& plain : cases) {
        Put(Own(), Swapped(plain));
        SimHost::ClearReport();
        EXPECT_FALSE(VF_AddonSettings_Load(1, false)) << plain;
        EXPECT_NE(ReportText().find("LantovaPlus_30.cfg\" not loaded"), std::string::npos) << ReportText();
        // damaged: nothing saves over it
        EXPECT_FALSE(VF_AddonSettings_Save(1));
        EXPECT_EQ(Contents(Own()), Swapped(plain));
    }
    // what the writer writes still loads, an empty value included
    Put(Own(), Swapped("$k: \n$j: w\n"));
    ASSERT_TRUE(VF_AddonSettings_Load(1, false));
    EXPECT_EQ(Value(1, "k"), "");
    EXPECT_EQ(Value(1, "j"), "w");
}

// The byte after a colon is skipped whatever it is, as the file's rule says:
// a record another add-on wrote without the space costs that record its first
// byte, never the whole shared file (and with it the interface language).
TEST_F(SettingsTest, AnyByteButALineBreakAfterTheColonIsSkipped)
{
    struct Case {
        std::string plain;
        const char* other;
    } const cases[] = {
        {"$Other:x1\n$Language_str: ger\n", "1"},
        {"$Other:\tv\n$Language_str: ger\n", "v"},
        {std::string("$Other:\0v\n$Language_str: ger\n", 29), "v"},
        {"$Other::v\n#w\n$Language_str: ger\n", "v\nw"},
    };
    for (const Case& c : cases) {
        Put(Shared(), Swapped(c.plain));
        SimHost::ClearReport();
        ASSERT_TRUE(VF_AddonSettings_Load(0, false)) << c.plain;
        EXPECT_EQ(Value(0, "Other"), c.other);
        EXPECT_EQ(Value(0, "Language_str"), "ger");
        EXPECT_TRUE(SimHost::ReportLines().empty()) << ReportText();
    }
}

TEST_F(SettingsTest, AFileLargerThanTheOldFixedBufferLoadsAndSaves)
{
    // 120,000 bytes: beyond the 100,000-byte buffer of the first design.
    std::string plain;
    for (int i = 0; plain.size() < 120000; ++i)
        plain += "$k" + std::to_string(i) + ": " + std::string(90, 'v') + "\n";
    plain.resize(plain.rfind('$'));
    while (plain.size() < 120000)
        plain.insert(plain.size() - 1, "w");
    ASSERT_EQ(plain.size(), 120000u);
    Put(Own(), Swapped(plain));
    ASSERT_TRUE(VF_AddonSettings_Load(1, false));
    const long n = VF_AddonSettings_GetCount(1);
    VF_String key, value;
    ASSERT_TRUE(VF_AddonSettings_Get(1, n - 1, &key, &value));
    EXPECT_EQ(value.GetLength(), plain.size() - 1 - (plain.rfind(": ") + 2));
    ASSERT_TRUE(VF_AddonSettings_Save(1));
    EXPECT_EQ(Contents(Own()), Swapped(plain));
}

TEST_F(SettingsTest, OversizedFileIsRefusedWithoutReadingIt)
{
    Put(Own(), "");
    std::filesystem::resize_file(Own(), kMaxSettingsFileSize + 1);  // sparse: no 16 MB written
    EXPECT_FALSE(VF_AddonSettings_Load(1, false));
    EXPECT_NE(ReportText().find("too large"), std::string::npos);
    EXPECT_FALSE(VF_AddonSettings_Save(1));
    EXPECT_EQ(std::filesystem::file_size(Own()), kMaxSettingsFileSize + 1);
}

TEST_F(SettingsTest, ABrokenSharedFileSurvivesALanguageChange)
{
    // Another program wrote a record this loader cannot read.
    const std::string disk = Swapped("$OtherAddOn: 42\nnot a record\n$Language_str: ger\n");
    Put(Shared(), disk);
    gVF_Language = 2;
    VF_Language_Write();
    EXPECT_EQ(Contents(Shared()), disk);
    // A reload that fails must not leave the list counted as loaded.
    EXPECT_FALSE(VF_Language_Read(true));
    VF_AddonSettings_Set(0, S("Language_str"), S("fra"), true);
    EXPECT_FALSE(VF_AddonSettings_Save(0));
    EXPECT_FALSE(VF_AddonSettings_LoadSetSave(0, S("Language_str"), S("fra"), true));
    EXPECT_EQ(Contents(Shared()), disk);
    EXPECT_NE(ReportText().find("KorvaPlugins.cfg\" not saved"), std::string::npos);

    // Once the file is mended the language is written again, beside the other keys.
    Put(Shared(), Swapped("$OtherAddOn: 42\n"));
    gVF_Language = 2;
    VF_Language_Write();
    EXPECT_EQ(Contents(Shared()), Swapped("$OtherAddOn: 42\n$Language_str: fra\n"));
}

TEST_F(SettingsTest, AccessByKeyAndIndex)
{
    EXPECT_TRUE(VF_AddonSettings_Set(1, S("absent"), S("x"), false));
    EXPECT_EQ(VF_AddonSettings_GetCount(1), 0);
    VF_AddonSettings_SetLong(1, S("n"), -12, true);
    VF_AddonSettings_SetDouble(1, S("d"), 2.5, true);
    VF_AddonSettings_Set(1, S("Key"), S("v"), true);
    long n = 0;
    double d = 0;
    EXPECT_TRUE(VF_AddonSettings_GetLong(1, S("n"), &n, false));
    EXPECT_EQ(n, -12);
    EXPECT_TRUE(VF_AddonSettings_GetDouble(1, S("d"), &d, false));
    EXPECT_DOUBLE_EQ(d, 2.5);
    // A stored number reads back as the same double, not as its six digits.
    for (const double v : {85.85786437626905, 6543217.5, -0.1, 1e-7}) {
        VF_AddonSettings_SetDouble(1, S("d"), v, true);
        EXPECT_TRUE(VF_AddonSettings_GetDouble(1, S("d"), &d, false));
        EXPECT_EQ(d, v);
    }
    EXPECT_EQ(VF_AddonSettings_GetLong(1, S("none"), false), 0);
    EXPECT_FALSE(VF_AddonSettings_Get(1, S("key"), nullptr, false));  // keys are case-sensitive
    EXPECT_FALSE(VF_AddonSettings_Get(1, -1, nullptr, nullptr));
    EXPECT_FALSE(VF_AddonSettings_Get(1, 3, nullptr, nullptr));
    VF_String key;
    EXPECT_TRUE(VF_AddonSettings_Get(1, 2, &key, nullptr));
    EXPECT_EQ(U8(key), "Key");

    ASSERT_TRUE(VF_AddonSettings_Save(1));
    const auto before = Contents(Own()).size();
    EXPECT_TRUE(VF_AddonSettings_Remove(1, S("n")));
    EXPECT_FALSE(VF_AddonSettings_Remove(1, S("n")));
    ASSERT_TRUE(VF_AddonSettings_Save(1));
    EXPECT_LT(Contents(Own()).size(), before);
    EXPECT_EQ(Contents(Own()).find(Swapped("$n")), std::string::npos);
    EXPECT_TRUE(VF_AddonSettings_Load(1, false));
    EXPECT_EQ(VF_AddonSettings_GetCount(1), 2);
    VF_AddonSettings_Clear(1);
    EXPECT_TRUE(VF_AddonSettings_Load(1, true));  // still counted as loaded: nothing read
    EXPECT_EQ(VF_AddonSettings_GetCount(1), 0);
    EXPECT_TRUE(VF_AddonSettings_Load(1, false));
    EXPECT_EQ(VF_AddonSettings_GetCount(1), 2);
}

}  // namespace

namespace {

// Every cut and single-byte change of a valid shared file either loads or
// fails with the file left exactly as it was by a following language change.
TEST_F(SettingsTest, EveryTruncationAndByteChangeLeavesAFailedFileAlone)
{
    const std::string good = Swapped("$Language_str: ger\n$Other: a\n#b\r\n#c\n");
    std::vector<std::string> variants;
    for (std::size_t n = 0; n < good.size(); ++n)
        variants.push_back(good.substr(0, n));
    for (std::size_t i = 0; i < good.size(); ++i)
        for (char v : {'\0', '$', '#', '\n', '\r', ':'}) {
            std::string bad = good;
            bad[i] = Swapped(std::string(1, v))[0];
            variants.push_back(bad);
        }
    for (const std::string& bytes : variants) {
        Put(Shared(), bytes);
        VF_AddonSettings_Free();
        const bool loaded = VF_AddonSettings_Load(0, false);
        gVF_Language = 2;
        VF_Language_Write();
        if (!loaded) {
            EXPECT_EQ(Contents(Shared()), bytes);
        }
    }
}

}  // namespace
