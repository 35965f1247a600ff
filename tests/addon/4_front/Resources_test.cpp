// The add-on's own resources and library: every dialog, menu and picture the
// palettes and the menu name is there and reads without a note.
#include <gmock/gmock.h>

#include <filesystem>

#include "addon/4_front/SubPalettes.hpp"
#include "host/dg/Hooks.hpp"
#include "host/dg/Resources.hpp"
#include "tests/addon/AddonFixture.hpp"

namespace {

class AddonResourcesTest : public AddonFixture {};

// Looks in the library folder of the source tree, not in what the host has loaded, so a picture
// that was never put on disk is found out here.
bool InLibrary(const VF_String& name)
{
    VF_CString text = name.ToCStr(VF_String::EncUTF8);
    return std::filesystem::exists(std::string(LANTOVA_SOURCE_DIR "/library/") + text.Get());
}

TEST_F(AddonResourcesTest, EveryPaletteDialogAndPictureExists)
{
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(HostResources::Notes().empty()) << HostResources::Notes().front();
    const HostResources::DialogResource* main = HostResources::GetDialog(kToolsPltDialog);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->width, 64);
    EXPECT_EQ(main->height, 395);
    for (short i = 1; i <= 14; ++i)
        EXPECT_NE(main->Item(i), nullptr) << i;
    // Five names by three endings make fifteen files, for instance Pal_Input_Dis.jpg. About
    // follows on its own because it has only the plain form.
    for (const char* base : {"Input", "Earth", "Urban", "Settings", "Update"})
        for (const char* form : {"", "_Press", "_Dis"})
            EXPECT_TRUE(InLibrary(VF_String((std::string("Pal_") + base + form + ".jpg").c_str(), VF_String::EncUTF8)));
    EXPECT_TRUE(InLibrary(VF_String("Pal_About.jpg", VF_String::EncUTF8)));

    // A generic lambda, since the sub-palettes differ in type. A failed ASSERT leaves only this
    // call, so the remaining sub-palettes are still checked.
    auto check = [](auto& plt) {
        const SubPltDef& def = plt.Def();
        const HostResources::DialogResource* d = HostResources::GetDialog(def.resId);
        ASSERT_NE(d, nullptr) << def.resId;
        EXPECT_EQ(d->width, 49);
        // Buttons sit 50 apart and the last one goes without the closing pixel: 13 buttons give
        // 649.
        EXPECT_EQ(d->height, 50 * def.count - 1);
        for (short i = 1; i <= def.count; ++i) {
            ASSERT_NE(d->Item(i), nullptr);
            EXPECT_EQ(d->Item(i)->kind, "useritem");
            // Picture names may depend on gIsXYEdit, so both modes are tried. The loop ends on
            // false, hence the reset to true below.
            for (bool xyz : {true, false}) {
                gIsXYEdit = xyz;
                EXPECT_TRUE(InLibrary(plt.GetImg(i))) << def.resId << " " << i;
                EXPECT_TRUE(InLibrary(plt.GetImgPressed(i))) << def.resId << " " << i;
                EXPECT_TRUE(InLibrary(plt.GetImgDisable(i))) << def.resId << " " << i;
            }
        }
        gIsXYEdit = true;
    };
    ForEachSubPlt(check);
    EXPECT_NE(HostResources::GetPicture(kAboutPicture), nullptr);
    // One menu per language, numbered upward from kMenuBase, each with three items.
    for (short l = 0; l < 7; ++l) {
        const HostResources::MenuResource* menu = HostResources::GetMenu(static_cast<short>(kMenuBase + l));
        ASSERT_NE(menu, nullptr) << l;
        EXPECT_EQ(menu->items.size(), 3u);
    }
    EXPECT_TRUE(std::filesystem::exists(LANTOVA_SOURCE_DIR "/Documentation/INT_LantovaPlus_31.pdf"));
}

}  // namespace
