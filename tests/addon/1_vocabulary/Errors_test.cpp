/*
 * Drives Errors with status codes and compares the alerts the scripted host records with the
 * strings expected. Placeholder mode makes each resource string read as its list and index, so the
 * tests can see which entry a code picked. The mode is switched off again at the end of each test
 * that uses it, while the last test reads the real texts. Alerts gather in one log, so their order
 * and count matter.
 */
#include "addon/1_vocabulary/Errors.hpp"
#include "host/dg/Hooks.hpp"

#include <gmock/gmock.h>

#include "tests/addon/AddonFixture.hpp"

namespace {

class ErrorsTest : public AddonFixture {};

TEST_F(ErrorsTest, CodesMapToTheirStringsInTheInterfaceLanguage)
{
    gVF_Language = 3;
    HostResources::UsePlaceholderStrings(true);
    struct Case {
        int code;
        const char* text;  // empty: no alert
    };
    const Case cases[] = {{-1, ""},         {0, ""},          {71, ""},         {1, "32523#1"},
                          {10, "32523#10"}, {54, "32523#54"}, {68, "32523#68"}, {69, "32573#14"},
                          {70, "32573#16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The log grows from case to case, so a silent code is proven by an unchanged count and a
        // speaking one by exactly one more.
        const std::size_t before = HostScript::Alerts().size();
        if (*c.text != '\0')
            HostScript::ExpectAlert(1, -1);
        Errors(static_cast<CodeErrs>(c.code), -1);
        if (*c.text == '\0') {
            EXPECT_EQ(HostScript::Alerts().size(), before);
            continue;
        }
        ASSERT_EQ(HostScript::Alerts().size(), before + 1);
        const auto& alert = HostScript::Alerts().back();
        EXPECT_EQ(alert.kind, -1);
        // The title is entry 54 for whichever code is shown, so for code 54 itself title and large
        // text are the same string.
        EXPECT_EQ(alert.title, "32523#54");
        EXPECT_EQ(alert.large, c.text);
        EXPECT_EQ(alert.small, "");
    }
    HostResources::UsePlaceholderStrings(false);
}

// A reason given for a command's failure is written under the next alert
// only: every Errors call takes it, a success's too.
TEST_F(ErrorsTest, AReasonGoesUnderTheNextAlertOnly)
{
    gVF_Language = 3;
    HostResources::UsePlaceholderStrings(true);
    ErrorsBecause(81);
    HostScript::ExpectAlert(1, -1);
    Errors(kErrOperation);
    // This reason is used up by the kErrNone call, which shows nothing. The log therefore holds
    // two alerts after three Errors calls, and the second has an empty small text.
    ErrorsBecause(81);
    Errors(kErrNone);
    HostScript::ExpectAlert(1, -1);
    Errors(kErrOperation);
    ASSERT_EQ(HostScript::Alerts().size(), 2u);
    EXPECT_EQ(HostScript::Alerts()[0].small, "32523#81");
    EXPECT_EQ(HostScript::Alerts()[1].small, "");
    HostResources::UsePlaceholderStrings(false);
}

TEST_F(ErrorsTest, EveryCodeHasItsOwnTextAndTheTitleDoublesAsCode54)
{
    // Without a German block the international texts stand in.
    gVF_Language = 3;
    for (int code = 1; code <= 70; ++code) {
        HostScript::ExpectAlert(1);
        Errors(static_cast<CodeErrs>(code));
        const auto& alert = HostScript::Alerts().back();
        EXPECT_EQ(alert.title, "LantovaPlus");
        EXPECT_FALSE(alert.large.empty()) << code;
        EXPECT_EQ(alert.large.find("_ERR_NO_"), std::string::npos) << code;
    }
    // The loop starts at code 1 and raises one alert per code, so index 53 holds the alert of code
    // 54.
    EXPECT_EQ(HostScript::Alerts()[53].large, "LantovaPlus");
}

}  // namespace
