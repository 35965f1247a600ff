/*
 * Checks the font list that VF_Fonts builds from the project's font attributes, and the names and
 * pop-ups derived from it. SetFonts replaces the attributes and the default text font, and Load
 * then has to run before the list reflects them. The list and the default index are static and
 * would carry over from one test to the next, so the fixture resets them. The default font matters
 * twice: its kind decides which fonts users are offered, and its position is the fallback
 * selection in a pop-up.
 */
#include "framework/ui/VF_Fonts.hpp"
#include "host/script/SimHost.hpp"

#include <memory>
#include "tests/framework/ui/UiKitFixture.hpp"

#include <cstring>

using Act = SimHost::Act;

namespace {

// Load leaves out a font whose flags are 1; kind separates the fonts offered to users from the
// rest.
struct FontDef {
    const char* name;
    std::int32_t kind;
    std::int32_t flags;
};

// Replaces the project's fonts; the default text element uses font `def` (by index).
void SetFonts(std::initializer_list<FontDef> fonts, API_AttributeIndex def)
{
    // Old fonts go first so that the new ones are numbered from 1 in the order given. With three
    // fonts, def 3 means the last one. Names are widened character by character, which suits plain
    // ASCII names.
    auto& attrs = SimHost::Project().attributes;
    attrs.tables[API_AttrType_Font].clear();
    for (const FontDef& f : fonts) {
        SimHost::AttributeRecord rec;
        rec.attr.header.typeID = API_AttrType_Font;
        rec.attr.header.flags = f.flags;
        rec.attr.font.kind = f.kind;
        for (const char* c = f.name; *c != '\0'; ++c)
            rec.name.push_back(static_cast<char16_t>(*c));
        attrs.Add(API_AttrType_Font, rec);
    }
    SimHost::Project().defaults[{API_ElemType_Text, 0}].elem.text.font = def;
}

std::vector<std::string> Names()
{
    std::vector<std::string> out;
    for (long i = 0; i < VF_Fonts::fFonts.GetCount(); ++i)
        out.emplace_back(VF_Fonts::fFonts[i].head.name);
    return out;
}

class FontsTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        host_ = std::make_unique<SimHost>();
        // Clears what an earlier test loaded; -1 stands for no default font in the list.
        VF_Fonts::fFonts.Reset();
        VF_Fonts::fDefFontIdx = -1;
    }
    void TearDown() override
    {
        // The list is emptied while the host still exists, the reverse of the order in SetUp.
        VF_Fonts::fFonts.Reset();
        host_.reset();
        UiKitFixture::TearDown();
    }
    std::unique_ptr<SimHost> host_;
};

TEST_F(FontsTest, LoadSortsIgnoringCaseDropsDuplicatesAndSkipsFlaggedFonts)
{
    SetFonts({{"serif", 0, 0}, {"Arial", 0, 0}, {"Hidden", 0, 1}, {"arial", 0, 0}, {"Mono", 1, 0}, {"Zed", 0, 0}}, 1);
    ASSERT_TRUE(VF_Fonts::Load());
    // The flagged font is left out, and the fonts after it are still read.
    ASSERT_EQ(Names().size(), 4u);
    // Which of the two spellings survives is left open; the test asks only that one is dropped.
    EXPECT_TRUE(Names()[0] == "Arial" || Names()[0] == "arial");
    EXPECT_EQ(Names()[1], "Mono");
    EXPECT_EQ(Names()[2], "serif");
    EXPECT_EQ(Names()[3], "Zed");
    // The default is attribute 1, serif, but the index counts from 0 in the sorted list, where
    // Arial and Mono come before it.
    EXPECT_EQ(VF_Fonts::fDefFontIdx, 2);
    EXPECT_EQ(U8(VF_Fonts::GetDefaultFontName()), "serif");
}

TEST_F(FontsTest, UserFontsAreThoseOfTheDefaultFontsKind)
{
    // Serif is the default and has kind 0, so Sans is offered with it, and Symbol, of kind 1, is
    // not.
    SetFonts({{"Sans", 0, 0}, {"Symbol", 1, 0}, {"Serif", 0, 0}}, 3);
    ASSERT_TRUE(VF_Fonts::Load());
    VF_List<VF_String> names;
    VF_Fonts::GetUserFonts(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(U8(names[0]), "Sans");
    EXPECT_EQ(U8(names[1]), "Serif");
    // The lookup ignores case and works on the offered fonts, so Symbol is not found although the
    // project has it.
    EXPECT_TRUE(VF_Fonts::FontExists(S("SERIF")));
    EXPECT_FALSE(VF_Fonts::FontExists(S("Symbol")));
    EXPECT_FALSE(VF_Fonts::FontExists(S("")));
}

TEST_F(FontsTest, NoFontsLeaveAnEmptyListAndAnUnreadableDefaultAnswersFalse)
{
    SetFonts({{"Sans", 0, 0}}, 1);
    ASSERT_TRUE(VF_Fonts::Load());
    SetFonts({}, 1);
    EXPECT_TRUE(VF_Fonts::Load());  // no font: an empty list
    EXPECT_EQ(VF_Fonts::fFonts.GetCount(), 0);
    // The old index now points into an empty list, so the default name below has to come back
    // empty and not be read from entry 0.
    EXPECT_EQ(VF_Fonts::fDefFontIdx, 0);  // kept from before
    EXPECT_FALSE(VF_Fonts::RefreshDefaultFont());  // the default text font cannot be read
    EXPECT_FALSE(VF_Fonts::FontExists(S("Sans")));
    EXPECT_EQ(U8(VF_Fonts::GetDefaultFontName()), "");
}

constexpr short kDlg = 6102;

TEST_F(FontsTest, PopUpSelectsTheGivenNameElseTheDefaultElseTheFirst)
{
    SetFonts({{"Sans", 0, 0}, {"Symbol", 1, 0}, {"Serif", 0, 0}}, 3);
    ASSERT_TRUE(VF_Fonts::Load());
    SimHost::DialogResource def;
    def.number = kDlg;
    // Item 1 is the button that ends the dialog; the three pop-ups take one case each: a known
    // name, an empty one and an unknown one.
    for (short n : {1, 2, 3, 4}) {
        SimHost::DialogItemResource d;
        d.number = n;
        d.kind = n == 1 ? "button" : "popup";
        def.items.push_back(d);
    }
    SimHost::AddDialogResource(def);
    SimHost::ExpectDialog(kDlg, {Act::Run([](short id) {
                                     VF_Fonts::SetDlgPopUp(id, 2, S("sans"));
                                     VF_Fonts::SetDlgPopUp(id, 3, S(""));
                                     VF_Fonts::SetDlgPopUp(id, 4, S("Unknown"));
                                     EXPECT_EQ(DGPopUpGetItemCount(id, 2), 2);
                                     EXPECT_EQ(U8(DGPopUpGetItemText(id, 2, 2)), "Serif");
                                     // The pop-up holds Sans and Serif, counted from 1. \"sans\"
                                     // matches the first despite its case; the empty and the
                                     // unknown name both fall back to the default Serif, item 2.
                                     EXPECT_EQ(DGPopUpGetSelected(id, 2), 1);
                                     EXPECT_EQ(DGPopUpGetSelected(id, 3), 2);
                                     EXPECT_EQ(DGPopUpGetSelected(id, 4), 2);
                                 }),
                                 Act::Click(1)});
    // Returning the clicked item closes the dialog; 0 for other messages keeps it open.
    DGModalDialog(0, kDlg, 0, [](short m, short, short item, DGUserData, DGMessageData) -> short {
        return m == DGMsg_Click ? item : 0;
    }, 0);
    // The default font left out of the list (flagged): item 1.
    SetFonts({{"Serif", 0, 0}, {"Hidden", 0, 1}, {"Sans", 0, 0}}, 2);
    ASSERT_TRUE(VF_Fonts::Load());
    // The default, attribute 2, is flagged and so missing from the list. The other two fonts are
    // still offered, and the first is selected.
    EXPECT_EQ(VF_Fonts::fDefFontIdx, -1);
    SimHost::ExpectDialog(kDlg, {Act::Run([](short id) {
                                     VF_Fonts::SetDlgPopUp(id, 2, S(""));
                                     EXPECT_EQ(DGPopUpGetItemCount(id, 2), 2);
                                     EXPECT_EQ(DGPopUpGetSelected(id, 2), 1);
                                 }),
                                 Act::Click(1)});
    DGModalDialog(0, kDlg, 0, [](short m, short, short item, DGUserData, DGMessageData) -> short {
        return m == DGMsg_Click ? item : 0;
    }, 0);
}

}  // namespace
