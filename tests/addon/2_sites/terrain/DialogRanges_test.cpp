// The numeric fields of the object and terrain dialogs against their range
// tables: OK with a value outside the range keeps the dialog open and the
// alert names the field; a value inside closes it.
#include "addon/2_sites/linear/SWDlg.hpp"
#include "addon/2_sites/terrain/CLDlg.hpp"

#include "tests/addon/SettingsDialogFixture.hpp"

#include <functional>
#include <string>
#include <vector>

using namespace HostScript;

namespace {

class DialogRangesTest : public SettingsDialogFixture {};

bool ShowSidewalk()
{
    SideWalkData d{};
    d.Default();
    d.layer = 1;
    CSWDlg dlg;
    return dlg.ShowDialog(&d, false, false);
}

bool ShowContour()
{
    ContourLineData c{};
    c.layer = 1;
    c.highest = 30;
    c.step = 1;
    c.mainStep = 5;
    c.mainLines = 1;
    CCLDlg dlg;
    return dlg.ShowDialog(&c, nullptr, nullptr, false);
}

TEST_F(DialogRangesTest, OutOfRangeValuesKeepTheDialogOpenAndTheAlertNamesTheField)
{
    struct Row {
        const char* what;
        short resource;
        std::function<bool()> show;
        short item;
        double value;
        bool whole;  // an integer edit
        const char* field;  // "" when the value is taken
    };
    const Row rows[] = {
        {"sidewalk width 0", 32552, ShowSidewalk, 9, 0, false, "Width"},
        {"sidewalk width -4", 32552, ShowSidewalk, 9, -4, false, "Width"},
        {"sidewalk thickness 0", 32552, ShowSidewalk, 11, 0, false, "Thickness"},
        {"sidewalk width 2.5", 32552, ShowSidewalk, 9, 2.5, false, ""},
        {"contour step 0", 32549, ShowContour, 15, 0, false, "Step"},
        {"contour step -5", 32549, ShowContour, 15, -5, false, "Step"},
        {"contour main lines every 0th level", 32549, ShowContour, 27, 0, true, "Every n-th level"},
        {"contour step 0.5", 32549, ShowContour, 15, 0.5, false, ""},
    };
    for (const Row& r : rows) {
        const bool refused = *r.field != '\0';
        ExpectDialog(r.resource,
                     {r.whole ? Act::TypeLong(r.item, static_cast<long>(r.value)) : Act::TypeReal(r.item, r.value),
                      Act::Click(1)},
                     /*autoCancel=*/true);
        if (refused)
            ExpectAlert(1);
        const std::size_t alerts = Alerts().size();
        EXPECT_EQ(r.show(), !refused) << r.what;
        ASSERT_EQ(Alerts().size(), alerts + (refused ? 1 : 0)) << r.what;
        if (refused)
            EXPECT_NE(Alerts().back().large.find(std::string("“") + r.field + "”"), std::string::npos)
                << r.what << ": " << Alerts().back().large;
    }
}

}  // namespace
