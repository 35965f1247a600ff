/*
 * Scripts the language dialog and checks its list, the live preview and what gets stored. Choosing
 * a row changes gVF_Language at once, so OK has only to keep it and Cancel has to put the old
 * value back. Because the global alone cannot show whether anything was saved, the tests read the
 * settings again through StoredLanguage.
 */
#include "framework/ui/VF_DlgLanguage.hpp"

#include "host/script/SimHost.hpp"
#include "tests/framework/ui/UiKitFixture.hpp"

using Act = SimHost::Act;

namespace {

constexpr short kLanguage = 32734;

class LanguageDialogTest : public UiKitFixture {
protected:
    // Whatever the dialog wrote, read back from the shared settings file.
    static short StoredLanguage()
    {
        const short current = gVF_Language;
        VF_AddonSettings_Free();
        const bool found = VF_Language_Read(true);
        const short stored = found ? gVF_Language : -1;
        gVF_Language = current;
        return stored;
    }
};

TEST_F(LanguageDialogTest, ListsTheSevenLanguagesWithTheCurrentOneSelected)
{
    gVF_Language = 2;
    SimHost::ExpectDialog(kLanguage, {Act::Run([](short id) {
                                          EXPECT_EQ(U8(DGGetDialogTitle(id)), "LantovaPlus");
                                          EXPECT_EQ(DGListGetItemCount(id, 3), 7);
                                          for (short row = 1; row <= 7; ++row)
                                              EXPECT_EQ(DGListGetTabItemIcon(id, 3, row, 1), 32757 + row);
                                          // Rows count from 1 and languages from 0, so language 2
                                          // is row 3.
                                          EXPECT_EQ(DGListGetSelected(id, 3, 0), 3);
                                          const SimHost::DialogItemState* list = SimHost::DialogItem(id, 3);
                                          EXPECT_EQ(list->rowHeight, 30);
                                          EXPECT_EQ(list->tabs[0].endPos, 285);
                                          EXPECT_EQ(list->redraws, 1);  // filled while drawing was suspended
                                          EXPECT_EQ(DGGetFocus(id), -1);
                                      }),
                                      Act::Click(2)});
    EXPECT_FALSE(VF_Dlg_Language(S("unused")));
}

TEST_F(LanguageDialogTest, ChoosingALanguagePreviewsItAndOkWritesIt)
{
    // Language 3 takes its texts from string list 32713. Two of them are replaced with German
    // words, so the preview can be recognised in items 6 and 2.
    SimHost::SetResourceString(32710 + 3, 65, GS::UniString("Sprache:"));
    SimHost::SetResourceString(32710 + 3, 5, GS::UniString("Abbrechen"));
    SimHost::ExpectDialog(kLanguage, {Act::ListSelect(3, 4), Act::Run([](short id) {
                                          // The new language is already in force here, before OK
                                          // is clicked.
                                          EXPECT_EQ(gVF_Language, 3);
                                          EXPECT_EQ(U8(DGGetItemText(id, 6)), "Sprache:");
                                          EXPECT_EQ(U8(DGGetItemText(id, 2)), "Abbrechen");
                                      }),
                                      Act::Click(1)});
    EXPECT_TRUE(VF_Dlg_Language(S("")));
    EXPECT_EQ(gVF_Language, 3);
    EXPECT_EQ(StoredLanguage(), 3);
}

TEST_F(LanguageDialogTest, CancelRestoresTheLanguageAndWritesNothing)
{
    // Row 6 makes language 5 current for the preview; Cancel has to return to 1.
    SimHost::ExpectDialog(kLanguage, {Act::ListSelect(3, 6), Act::Click(2)});
    EXPECT_FALSE(VF_Dlg_Language(S("")));
    EXPECT_EQ(gVF_Language, 1);
    EXPECT_EQ(StoredLanguage(), -1);

    // Confirming the language it opened with writes nothing either.
    SimHost::ExpectDialog(kLanguage, {Act::ListSelect(3, 5), Act::ListSelect(3, 2), Act::Click(1)});
    EXPECT_TRUE(VF_Dlg_Language(S("")));
    EXPECT_EQ(gVF_Language, 1);
    EXPECT_EQ(StoredLanguage(), -1);
}

}  // namespace
